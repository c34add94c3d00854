/*
 * Loads command input and option values into an AutoBuff, from a literal, the environment, a file
 * or standard input. ReadOption picks the source by the value's prefix; files and standard input
 * then share ReadStream, while text already in memory goes through ReadText. Both enforce
 * kMaxInput. The object remembers who took standard input, so one instance must serve all inputs
 * of a run for the conflict to be noticed.
 */
#include "InputSource.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "buffer/AutoBuff.h"
#include "crypto/WipeBytes.h"

namespace {

std::string TooLarge(const std::string& what)
{
    return what + " is larger than " + std::to_string(InputSource::kMaxInput) +
           " bytes, the most a 65535-byte buffer holds; nothing was done";
}

// Removes one "\n", "\r\n" or lone "\r", so "a\n\n" keeps its first break. The length checks let
// an empty buffer through, and Terminate follows the new length.
void DropLineBreak(AutoBuff& buffer)
{
    int32_t length = buffer.Length();
    if (length > 0 && buffer.Data()[length - 1] == '\n')
        --length;
    if (length > 0 && buffer.Data()[length - 1] == '\r')
        --length;
    buffer.SetLength(length);
    buffer.Terminate();
}

} // namespace

bool InputSource::ReadOption(const std::string& what, const std::string& value, AutoBuff& out,
                             Problem& problem)
{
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
        // A literal returns here and keeps its line break; the other sources go on to
        // DropLineBreak.
        return ReadText(what, value.data(), value.size(), out, problem);
    }
    DropLineBreak(out);
    return true;
}

bool InputSource::ReadText(const std::string& what, const char* text, size_t size, AutoBuff& out,
                           Problem& problem)
{
    out.Clear();
    // The size is compared before it is narrowed to int32_t, so a huge one cannot wrap past the
    // limit.
    if (size > static_cast<size_t>(kMaxInput))
        return problem.Set(kExitBadInput, TooLarge(what));
    if (size > 0 && !out.Assign(text, static_cast<int32_t>(size)))
        return problem.Set(kExitFailed, what + ": out of memory");
    return true;
}

std::istream* InputSource::TakeStdin(const std::string& what, Problem& problem)
{
    // Standard input can be read once; two options cannot both come from it.
    if (!stdinTakenBy.empty()) {
        problem.Set(kExitUsage, what + " and " + stdinTakenBy + " cannot both read standard input");
        return nullptr;
    }
    // The claim is made before reading and is not released, even if the read then fails.
    stdinTakenBy = what;
    return &in;
}

bool InputSource::ReadStdin(const std::string& what, AutoBuff& out, Problem& problem)
{
    std::istream* stream = TakeStdin(what, problem);
    return stream != nullptr && ReadStream(what, *stream, out, problem);
}

bool InputSource::ReadFile(const std::string& what, const std::string& path, AutoBuff& out, Problem& problem)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return problem.Set(kExitBadInput, what + ": cannot read " + path + ": " + std::strerror(errno));
    return ReadStream(what + " (" + path + ")", file, out, problem);
}

bool InputSource::ReadStream(const std::string& what, std::istream& stream, AutoBuff& out, Problem& problem)
{
    out.Clear();
    char chunk[4096];
    bool ok = true;
    while (ok && stream) {
        stream.read(chunk, sizeof chunk);
        // A short last read puts the stream in a failed state but still delivers bytes, so gcount
        // decides whether there is data. With 61440 bytes held, a final 4094 reach exactly 65534
        // and fit; a full 4096 would be refused.
        const auto count = static_cast<int32_t>(stream.gcount());
        if (count < 1)
            break;
        if (out.Length() + count > kMaxInput)
            ok = problem.Set(kExitBadInput, TooLarge(what));
        else if (!out.Append(chunk, count))
            ok = problem.Set(kExitFailed, what + ": out of memory");
    }
    Veltra::WipeBytes(chunk, sizeof chunk);
    // Reaching the end sets the fail bit too, so only bad() tells a real read error.
    if (ok && stream.bad())
        ok = problem.Set(kExitBadInput, what + ": read error");
    if (!ok)
        out.Release();
    return ok;
}
