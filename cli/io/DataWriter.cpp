#include "cli/io/DataWriter.h"

#include <algorithm>
#include <cstring>

#include "cli/io/FileIdentity.h"
#include "buffer/WipeBytes.h"

namespace {

// Small output gathers into pieces of this size before it goes to standard output or the file
// (and nothing of a run that fails before a piece is full goes out); large bytes are encoded in
// pieces of this size.
constexpr size_t kPiece = 64 * 1024;
// Output at least this large goes out as it is: copying it into a piece first would only touch
// more memory.
constexpr size_t kDirect = 4 * 1024;

// Appends without leaving an unwiped copy behind when the storage grows.
void AppendWiping(std::vector<uint8_t>& to, const uint8_t* bytes, size_t size)
{
    if (to.size() + size > to.capacity()) {
        std::vector<uint8_t> larger;
        larger.reserve(std::max(2 * to.capacity(), to.size() + size));
        larger.assign(to.begin(), to.end());
        WipeBytes(to.data(), to.size());
        to.clear();
        to.swap(larger);
    }
    to.insert(to.end(), bytes, bytes + size);
}

} // namespace

// Gathered output is at most a piece and one small output.
DataWriter::DataWriter() : pending(kPiece + kDirect) {}

DataWriter::~DataWriter()
{
    WipeBytes(kept.data(), kept.size());
    kept.clear();
}

bool DataWriter::Open(CommandContext& context, const std::string* outPath, TextForm textForm, size_t width,
                      Mode mode, std::string tooLongText, Problem& problem)
{
    out = &context.reporter.Out();
    reporter = &context.reporter;
    form = textForm;
    if (form == TextForm::Hex)
        encoder.emplace(TextCode::Hex);
    else if (form == TextForm::Base64)
        encoder.emplace(TextCode::Base64);
    lineWidth = form == TextForm::Base64 ? width : 0;
    tooLong = std::move(tooLongText);
    toFile = outPath != nullptr && mode != Mode::Collect;
    if (toFile) {
        path = *outPath;
        if (!file.Open("--out", path, out->Descriptor(), context.input, problem))
            return false;
        toFile = file.Where() != OutputFile::Kind::StandardOutput;
        if (!toFile && reporter->Json())
            return problem.Set(kExitUsage, JsonBesideStandardOutput("--out " + path));
    }
    if (!toFile && !CheckStandardOutput(context, outPath ? "--out " + *outPath : "standard output", problem))
        return false;
    collecting = mode == Mode::Collect;
    spillable = mode == Mode::HoldWhileItFits;
    const bool holding = mode == Mode::Hold || spillable;
    inMemory = collecting || (holding && (!toFile || file.Where() == OutputFile::Kind::Direct));
    return true;
}

bool DataWriter::CheckStandardOutput(CommandContext& context, const std::string& target, Problem& problem)
{
    FileIdentity identity;
    return !IdentifyDescriptor(out->Descriptor(), identity) ||
           context.input.CheckOutput(target, identity, false, problem);
}

bool DataWriter::Write(std::span<const uint8_t> bytes, Problem& problem)
{
    dataBytes += bytes.size();
    if (inMemory && dataBytes > kMostHeld) {
        if (!spillable) {
            Abandon();
            return problem.Set(kExitBadInput, tooLong);
        }
        // Too long to hold back: what was held goes out, and the rest as it comes.
        inMemory = false;
        if (!SendKept(problem))
            return false;
    }
    return Encode(bytes, problem);
}

bool DataWriter::Encode(std::span<const uint8_t> bytes, Problem& problem)
{
    if (!encoder)
        return Emit(bytes.data(), bytes.size(), problem);
    text.Resize(TextEncoder::Room(kPiece));
    for (size_t at = 0; at < bytes.size(); at += kPiece) {
        const size_t n = std::min(kPiece, bytes.size() - at);
        const size_t made = encoder->Feed(bytes.subspan(at, n), text.Data());
        text.Use(made);
        if (!EmitLines(text.Data(), made, problem))
            return false;
    }
    return true;
}

bool DataWriter::EmitLines(const uint8_t* chars, size_t size, Problem& problem)
{
    if (lineWidth == 0)
        return Emit(chars, size, problem);
    static const uint8_t kBreak = '\n';
    while (size > 0) {
        const size_t n = std::min(size, lineWidth - column);
        if (!Emit(chars, n, problem))
            return false;
        chars += n;
        size -= n;
        column += n;
        if (column == lineWidth) {
            if (!Emit(&kBreak, 1, problem))
                return false;
            column = 0;
        }
    }
    return true;
}

bool DataWriter::Emit(const uint8_t* bytes, size_t size, Problem& problem)
{
    if (inMemory) {
        AppendWiping(kept, bytes, size);
        return true;
    }
    if (size >= kDirect)
        return Flush(problem) && Send(bytes, size, problem);
    std::memcpy(pending.Data() + pendingSize, bytes, size);
    pendingSize += size;
    pending.Use(pendingSize);
    return pendingSize < kPiece || Flush(problem);
}

bool DataWriter::Flush(Problem& problem)
{
    if (pendingSize == 0)
        return true;
    if (!Send(pending.Data(), pendingSize, problem))
        return false;
    WipeBytes(pending.Data(), pendingSize);
    pendingSize = 0;
    return true;
}

// What was held in memory goes out, after anything gathered, and is wiped.
bool DataWriter::SendKept(Problem& problem)
{
    const bool sent = kept.empty() || (Flush(problem) && Send(kept.data(), kept.size(), problem));
    WipeBytes(kept.data(), kept.size());
    kept.clear();
    return sent;
}

bool DataWriter::Send(const uint8_t* bytes, size_t size, Problem& problem)
{
    if (!toFile || file.Where() == OutputFile::Kind::Direct)
        released += size;
    if (toFile)
        return file.Write({bytes, size}, problem);
    // Gathered here already: the console does not gather it again.
    if (!out->WriteDirect(reinterpret_cast<const char*>(bytes), size))
        return problem.Set(kExitFailed, "cannot write standard output");
    return true;
}

bool DataWriter::Finish(Problem& problem)
{
    if (encoder) {
        text.Resize(TextEncoder::Room(kPiece));
        const size_t made = encoder->Finish(text.Data());
        text.Use(made);
        if (!EmitLines(text.Data(), made, problem))
            return false;
    }
    if (collecting) {
        // Collected text goes into JSON as it was made, without the break this writer put after a
        // full last line (Base64 in lines); a line break of the result itself stays.
        if (lineWidth > 0 && column == 0 && !kept.empty())
            kept.pop_back();
        return true;
    }
    static const uint8_t kBreak = '\n';
    const bool textual = form == TextForm::Hex || form == TextForm::Base64;
    if (textual && (lineWidth == 0 || column > 0) && !Emit(&kBreak, 1, problem))
        return false;
    return inMemory ? SendKept(problem) : Flush(problem);
}

bool DataWriter::Commit(Problem& problem)
{
    if (!out->Flush()) {
        Abandon();
        return problem.Set(kExitFailed, "cannot write standard output");
    }
    if (!toFile)
        return true;
    if (!file.Commit(problem))
        return false;
    if (file.ReplacedLinks() > 1)
        reporter->Note("--out " + path + " had " + std::to_string(file.ReplacedLinks()) +
                       " names (hard links); a new file took this one, and the others keep what it held");
    return true;
}

void DataWriter::Abandon()
{
    file.Abandon();
    WipeBytes(pending.Data(), pendingSize);
    pendingSize = 0;
    WipeBytes(kept.data(), kept.size());
    kept.clear();
}
