/*
 * Turns option values, files and standard input into bytes, either copied whole into a buffer or
 * handed out as a source to read in pieces. Files and standard input are reached through OpenFile
 * and TakeStdin, which record the identity of what they hand out. CheckOutput later compares an
 * output with those records, so it can only refuse inputs that were taken before it is called.
 * Literal and environment values leave no record.
 */
#include "cli/io/InputSource.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "buffer/AutoBuff.h"
#include "buffer/WipeBytes.h"

namespace {

std::string TooLarge(const std::string& what)
{
    return what + " is larger than " + std::to_string(InputSource::kMaxInput) +
           " bytes, the most a 65535-byte buffer holds; nothing was done";
}

void DropLineBreak(AutoBuff& buffer)
{
    // Takes off one line break at most: "key\r\n" becomes "key", while "key\n\n" keeps its first
    // break. A single '\r' at the end goes too, even without '\n' after it.
    int32_t length = buffer.Length();
    if (length > 0 && buffer.Data()[length - 1] == '\n')
        --length;
    if (length > 0 && buffer.Data()[length - 1] == '\r')
        --length;
    buffer.SetLength(length);
    buffer.Terminate();
}

} // namespace

InputSource::OpenedFile::~OpenedFile()
{
    ::close(fd);
}

InputSource::~InputSource() = default;

bool InputSource::ReadOption(const std::string& what, const std::string& value, AutoBuff& out,
                             Problem& problem)
{
    // The forms are told apart by their start alone, so a literal value cannot be "-" or begin
    // with "file:" or "env:". Such a value has to come from a file or a variable.
    if (value == "-") {
        if (!ReadStdin(what, out, problem))
            return false;
    } else if (value.compare(0, 5, "file:") == 0) {
        if (!ReadFile(what, value.substr(5), out, problem))
            return false;
    } else if (value.compare(0, 4, "env:") == 0) {
        const std::string name = value.substr(4);
        const char* text = std::getenv(name.c_str());
        if (text == nullptr)
            return problem.Set(kExitBadInput, what + ": the environment variable " + name + " is not set");
        if (!ReadText(what, text, std::strlen(text), out, problem))
            return false;
    } else {
        // Returns before DropLineBreak: a literal value keeps its trailing line break.
        return ReadText(what, value.data(), value.size(), out, problem);
    }
    DropLineBreak(out);
    return true;
}

bool InputSource::ReadText(const std::string& what, const char* text, size_t size, AutoBuff& out,
                           Problem& problem)
{
    out.Clear();
    // Compared as size_t, before the cast to int32_t below could change a huge size. Empty text
    // passes, and leaves out cleared.
    if (size > static_cast<size_t>(kMaxInput))
        return problem.Set(kExitBadInput, TooLarge(what));
    if (size > 0 && !out.Assign(text, static_cast<int32_t>(size)))
        return problem.Set(kExitFailed, what + ": out of memory");
    return true;
}

ByteSource* InputSource::TakeStdin(const std::string& what, Use use, Problem& problem)
{
    // Standard input can be read once; two options cannot both come from it.
    if (!stdinTakenBy.empty()) {
        problem.Set(kExitUsage, what + " and " + stdinTakenBy + " cannot both read standard input");
        return nullptr;
    }
    // The name doubles as the mark that standard input is taken, so what must not be empty.
    stdinTakenBy = what;
    FileIdentity identity;
    if (IdentifyDescriptor(in.Descriptor(), identity))
        Remember(identity, what + " (standard input)", use);
    return &in;
}

ByteSource* InputSource::OpenFile(const std::string& what, const std::string& path, Use use, Problem& problem)
{
    // Settled by name before open, which for /dev/stdin could start the file anew instead of
    // continuing at the descriptor's offset.
    if (NamedDescriptor(path) == STDIN_FILENO)
        return TakeStdin(what, use, problem);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        problem.Set(kExitBadInput, what + ": cannot read " + path + ": " + std::strerror(errno));
        return nullptr;
    }
    FileIdentity identity;
    FileIdentity standardInput;
    IdentifyDescriptor(fd, identity);
    // Catches a file given by its ordinary path while standard input is redirected from it: both
    // then share the one reader, and a second claim is refused.
    if (IdentifyDescriptor(in.Descriptor(), standardInput) && identity.Same(standardInput)) {
        ::close(fd);
        return TakeStdin(what, use, problem);
    }
    // Each file is allocated on its own, so the pointer returned here stays good when the vector
    // grows.
    opened.push_back(std::unique_ptr<OpenedFile>(new OpenedFile{fd, FdSource(fd)}));
    Remember(identity, what + " (" + path + ")", use);
    return &opened.back()->source;
}

bool InputSource::ReadStdin(const std::string& what, AutoBuff& out, Problem& problem)
{
    // Whatever is read whole into a buffer is recorded as a secret, so no output may replace its
    // file.
    ByteSource* source = TakeStdin(what, Use::Secret, problem);
    return source != nullptr && ReadSource(what, *source, out, problem);
}

bool InputSource::ReadFile(const std::string& what, const std::string& path, AutoBuff& out, Problem& problem)
{
    ByteSource* source = OpenFile(what, path, Use::Secret, problem);
    return source != nullptr && ReadSource(what + " (" + path + ")", *source, out, problem);
}

void InputSource::Remember(const FileIdentity& identity, const std::string& what, Use use)
{
    files.push_back({identity, what, use == Use::Secret});
}

bool InputSource::CheckOutput(const std::string& target, const FileIdentity& identity, bool replacedWhole,
                              Problem& problem) const
{
    if (!identity.Storage())
        return true;
    for (const InputFile& file : files) {
        // Skips this record but goes on looking: the same file may be listed once as data and
        // again as a secret, and the secret must still refuse the output.
        if (!file.identity.Same(identity) || (replacedWhole && !file.secret))
            continue;
        if (file.secret)
            return problem.Set(kExitUsage, target + " is the same file as " + file.what +
                                               ": writing it would lose the secret");
        return problem.Set(kExitUsage, target + " is the same file as " + file.what +
                                           ": writing it would destroy the input while it is read");
    }
    return true;
}

bool InputSource::ReadSource(const std::string& what, ByteSource& source, AutoBuff& out, Problem& problem)
{
    out.Clear();
    char chunk[4096];
    bool ok = true;
    // got starts at 1 only to enter the loop; a read that gives 0 bytes is the end. Errors set ok
    // instead of returning, so that control reaches the wipe of chunk below.
    for (size_t got = 1; ok && got > 0;) {
        if (!source.Read(chunk, sizeof chunk, got))
            ok = problem.Set(kExitBadInput, what + ": read error: " + std::strerror(errno));
        else if (out.Length() + static_cast<int32_t>(got) > kMaxInput)
            ok = problem.Set(kExitBadInput, TooLarge(what));
        else if (got > 0 && !out.Append(chunk, static_cast<int32_t>(got)))
            ok = problem.Set(kExitFailed, what + ": out of memory");
    }
    WipeBytes(chunk, sizeof chunk);
    if (!ok)
        out.Release();
    return ok;
}
