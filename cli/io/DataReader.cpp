#include "cli/io/DataReader.h"

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/options/Choices.h"
#include "buffer/WipeBytes.h"

DataReader::~DataReader()
{
    if (!peeked.empty())
        WipeBytes(peeked.data(), peeked.size());
    if (!ahead.empty())
        WipeBytes(ahead.data(), ahead.size());
    if (!tail.empty())
        WipeBytes(tail.data(), tail.size());
}

bool DataReader::Open(CommandContext& context, TextForm form, Problem& problem)
{
    text = ValueOrNull(context.options.data);
    const std::string* path = ValueOrNull(context.options.in);
    if (text != nullptr && path != nullptr)
        return problem.Set(kExitUsage, "--data and --in both give the input; give one");
    if (text == nullptr && path != nullptr && *path != "-") {
        what = "the input (" + *path + ")";
        source = context.input.OpenFile("the input", *path, InputSource::Use::Data, problem);
    } else if (text == nullptr) {
        source = context.input.TakeStdin("the input", InputSource::Use::Data, problem);
    }
    if (text == nullptr && source == nullptr)
        return false;
    SetForm(form);
    return true;
}

void DataReader::SetForm(TextForm form)
{
    decoder.reset();
    if (form == TextForm::Hex)
        decoder.emplace(TextCode::Hex);
    else if (form == TextForm::Base64)
        decoder.emplace(TextCode::Base64);
    formName = TextFormName(form);
}

std::optional<uint64_t> DataReader::KnownSize() const
{
    if (decoder || count != 0 || !peeked.empty() || !ahead.empty())
        return std::nullopt;
    if (text != nullptr)
        return text->size() - textAt >= holdBack ? std::optional<uint64_t>(text->size() - textAt - holdBack)
                                                 : std::nullopt;
    struct stat status {
    };
    const int fd = source->Descriptor();
    if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at < 0 || at > status.st_size)
        return std::nullopt;
    const auto size = static_cast<uint64_t>(status.st_size - at);
    return size >= holdBack ? std::optional<uint64_t>(size - holdBack) : std::nullopt;
}

bool DataReader::Refuse(Problem& problem) const
{
    const std::string input = "the " + formName + " input";
    const bool hex = formName == TextFormName(TextForm::Hex);
    switch (decoder->Fault()) {
    case TextFault::Stray:
        return problem.Set(kExitBadInput, input + " holds " + DescribeByte(decoder->FaultByte()) +
                                              " at position " + std::to_string(decoder->Position()) +
                                              ", which is not " + (hex ? "a hex digit" : "Base64"));
    case TextFault::Partial:
        if (hex)
            return problem.Set(kExitBadInput, input + " holds an odd number of hex digits (" +
                                                  std::to_string(decoder->Units()) +
                                                  "); each byte takes two");
        return problem.Set(kExitBadInput, input +
                                              " is not valid Base64: " + std::to_string(decoder->Units()) +
                                              " characters, not a whole number of four-character groups");
    case TextFault::Padding:
    case TextFault::Empty:
    case TextFault::None:
        break;
    }
    return problem.Set(kExitBadInput, input + " is not valid Base64: '=' may only pad the last group");
}

bool DataReader::Peek(std::span<uint8_t> start, size_t& got, Problem& problem)
{
    assert(peeked.empty());
    if (!ReadRaw(start.data(), start.size(), got, problem))
        return false;
    peeked.assign(start.begin(), start.begin() + static_cast<std::ptrdiff_t>(got));
    return true;
}

bool DataReader::ReadRaw(uint8_t* into, size_t size, size_t& got, Problem& problem)
{
    got = 0;
    if (!peeked.empty()) {
        got = std::min(size, peeked.size());
        std::memcpy(into, peeked.data(), got);
        WipeBytes(peeked.data(), got);
        peeked.erase(peeked.begin(), peeked.begin() + static_cast<std::ptrdiff_t>(got));
        return true;
    }
    if (text != nullptr) {
        got = std::min(size, text->size() - textAt);
        std::memcpy(into, text->data() + textAt, got);
        textAt += got;
        return true;
    }
    // A file, pipe or terminal may give less than asked: a short read is not the end, only 0 is.
    while (got < size) {
        size_t n = 0;
        if (!source->Read(reinterpret_cast<char*>(into) + got, size - got, n))
            return problem.Set(kExitBadInput, what + ": read error: " + std::strerror(errno));
        if (n == 0)
            break;
        got += n;
    }
    return true;
}

void DataReader::HoldBack(size_t bytes, std::string description)
{
    holdBack = bytes;
    heldName = std::move(description);
}

bool DataReader::Read(std::span<uint8_t> buffer, size_t& got, Problem& problem)
{
    if (holdBack == 0)
        return ReadDecoded(buffer, got, problem);
    // What is read joins the held bytes, and all but the last holdBack of them go out: never more
    // than was read, so the buffer holds them.
    got = 0;
    while (got == 0) {
        size_t read = 0;
        if (!ReadDecoded(buffer, read, problem))
            return false;
        if (read == 0) {
            if (tail.size() < holdBack)
                return problem.Set(kExitBadInput, "the input is too short: it has " +
                                                      ByteCount(static_cast<int64_t>(count + tail.size())) +
                                                      " after the parts before the ciphertext, and " +
                                                      heldName);
            return true;
        }
        tail.insert(tail.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(read));
        got = tail.size() > holdBack ? tail.size() - holdBack : 0;
        std::memcpy(buffer.data(), tail.data(), got);
        WipeBytes(tail.data(), got);
        tail.erase(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(got));
        count -= read - got;
        if (got < read)
            WipeBytes(buffer.data() + got, read - got);
    }
    return true;
}

bool DataReader::ReadDecoded(std::span<uint8_t> buffer, size_t& got, Problem& problem)
{
    assert(buffer.size() > 3);
    got = 0;
    if (!ahead.empty()) {
        got = std::min(ahead.size(), buffer.size());
        std::memcpy(buffer.data(), ahead.data(), got);
        WipeBytes(ahead.data(), got);
        ahead.erase(ahead.begin(), ahead.begin() + static_cast<std::ptrdiff_t>(got));
        count += got;
        return true;
    }
    if (!decoder) {
        if (!ReadRaw(buffer.data(), buffer.size(), got, problem))
            return false;
        count += got;
        return true;
    }
    // A piece of text may decode to nothing (white space), so pieces are read until one gives
    // bytes or the text ends. Text decodes to fewer bytes than it has characters, and Base64 may
    // add 3 held from the piece before; a large buffer is filled in pieces of at most kLargePiece
    // characters, so that memory stays the size of the decoded data.
    raw.Resize(std::min(buffer.size() - 3, kLargePiece));
    while (got == 0) {
        size_t read = 0;
        const bool ok = ReadRaw(raw.Data(), raw.Size(), read, problem);
        raw.Use(read);
        if (!ok)
            return false;
        if (read == 0)
            return decoder->Finish() || Refuse(problem);
        if (!decoder->Feed({raw.Data(), read}, buffer.data(), got))
            return Refuse(problem);
    }
    count += got;
    return true;
}

bool DataReader::ReadExactly(std::span<uint8_t> out, size_t& got, Problem& problem)
{
    got = 0;
    uint8_t piece[64];
    bool ok = true;
    while (ok && got < out.size()) {
        size_t n = 0;
        ok = Read(piece, n, problem);
        if (!ok || n == 0)
            break;
        const size_t take = std::min(n, out.size() - got);
        std::memcpy(out.data() + got, piece, take);
        got += take;
        // What is left of the piece comes before anything still ahead.
        ahead.insert(ahead.begin(), piece + take, piece + n);
        count -= n;
    }
    WipeBytes(piece, sizeof piece);
    return ok;
}

bool DataReader::ReadAll(PieceBuffer& all, size_t limit, size_t& length, const std::string& why,
                         Problem& problem)
{
    // Room for all at once, and then some: a longer input shows, every Read has more than 3
    // bytes, and a cipher that works in place has room for what it adds. The data is read where
    // the cipher takes it, never copied or moved.
    all.Resize(limit + kFirstPiece);
    length = 0;
    for (;;) {
        size_t got = 0;
        // A failed read still says how far it wrote.
        const bool read = Read(all.Span().subspan(length), got, problem);
        all.Use(length + got);
        if (!read)
            return false;
        length += got;
        if (length > limit)
            return problem.Set(kExitBadInput, "the input is longer than " + std::to_string(limit) +
                                                  " bytes, the most " + why + " takes; nothing was done");
        if (got == 0)
            return true;
    }
}
