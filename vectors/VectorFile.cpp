/*
 * Turns a text vector file into VectorRecord objects and hands each to a visitor; a .json path
 * goes to ReadJsonVectorFile instead. ReadVectorFile pulls lines through LineReader, has
 * ReadSection and ReadField split them, and gathers the fields into paragraphs. A paragraph with
 * the record key becomes a record, completed by the fields inherited so far; one without it adds
 * to those inherited fields. The record's getters look a field up by alternative names and convert
 * it, throwing Malformed when they cannot.
 */
#include "VectorFile.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "JsonVectorFile.h"
#include "buffer/HexCodec.h"

namespace vectors {

namespace {

std::string_view Trim(std::string_view text)
{
    // isspace is undefined for negative values other than EOF, hence the cast for characters above
    // 127 where char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

void TrimInPlace(std::string& text)
{
    size_t end = text.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    text.resize(end);
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    text.erase(0, start);
}

std::string Upper(std::string_view text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return result;
}

std::string WithoutSpaces(std::string_view text)
{
    std::string result;
    for (const char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            result += c;
    return result;
}

using Fields = std::map<std::string, std::string>;

// "[ENCRYPT]" gives SECTION = ENCRYPT; "[Alen = 0, Plen = 0, Nlen = 7]" gives three fields.
void ReadSection(std::string_view inside, Fields& into)
{
    while (!inside.empty()) {
        const size_t comma = inside.find(',');
        const std::string_view item = Trim(inside.substr(0, comma));
        const size_t equals = item.find('=');
        // An item without '=' replaces SECTION, so "[A, B]" leaves B.
        if (equals == std::string_view::npos)
            into["SECTION"] = Upper(item);
        else
            into[Upper(Trim(item.substr(0, equals)))] = std::string(Trim(item.substr(equals + 1)));
        if (comma == std::string_view::npos)
            break;
        inside.remove_prefix(comma + 1);
    }
}

// "KEY = 00ff", "KEY= 00ff", a bare "FAIL", or "K No.001 : 00 FF ..." (name up to the first space).
// The line, trimmed, becomes the value where it can, so that a long value is not copied.
void ReadField(std::string& line, std::string& name, std::string& value)
{
    // '=' is sought before ':', so "KEY = a:b" gives the value "a:b".
    const size_t equals = line.find('=');
    if (equals != std::string::npos) {
        // The name is copied out before the erase shifts the text it views.
        name = Upper(Trim(std::string_view(line).substr(0, equals)));
        line.erase(0, equals + 1);
        TrimInPlace(line);
        value = std::move(line);
        return;
    }
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        const std::string_view left = Trim(std::string_view(line).substr(0, colon));
        name = Upper(left.substr(0, left.find(' ')));
        value = WithoutSpaces(std::string_view(line).substr(colon + 1));
        return;
    }
    // A bare word is stored with an empty value, so that Has still finds it.
    name = Upper(line);
    value.clear();
}

// The lines of a regular file. A line longer than what one read gives (a message of hundreds of
// megabytes in hex) is measured first and read into a string of its length, so that it is held
// once rather than in a string that grows by copies.
class LineReader
{
public:
    // The descriptor is only borrowed; ReadVectorFile closes it.
    explicit LineReader(int descriptor) : fd(descriptor), buffer(kChunk) {}

    // The next line, without its line break; false at the end.
    bool Next(std::string& line)
    {
        line.clear();
        // Tells a last line without a line break, which still counts, from the end of the file:
        // "a\nb" gives a, then b, then false.
        bool any = false;
        for (;;) {
            if (begin == end && !Fill())
                return any;
            any = true;
            const char* start = buffer.data() + begin;
            const auto* lineBreak = static_cast<const char*>(std::memchr(start, '\n', end - begin));
            if (lineBreak != nullptr) {
                line.append(start, static_cast<size_t>(lineBreak - start));
                begin += static_cast<size_t>(lineBreak - start) + 1;
                return true;
            }
            // Only the first part of a long line gets here with line empty, so the rest is
            // measured once. With 1000 bytes buffered and 200000 to come, 201000 are reserved
            // before the first append.
            if (line.empty())
                line.reserve(end - begin + RestOfLine());
            line.append(start, end - begin);
            begin = end;
        }
    }

private:
    static constexpr size_t kChunk = 64 * 1024;

    [[noreturn]] void Failed() const
    {
        throw Malformed{std::string("cannot be read: ") + std::strerror(errno)};
    }

    // Needs room for kChunk bytes at into. May return fewer, and 0 at the end of the file; a read
    // interrupted by a signal is tried again.
    ssize_t ReadAt(char* into, off_t at) const
    {
        for (;;) {
            const ssize_t n = ::pread(fd, into, kChunk, at);
            if (n >= 0)
                return n;
            if (errno != EINTR)
                Failed();
        }
    }

    bool Fill()
    {
        const ssize_t n = ReadAt(buffer.data(), position);
        position += n;
        begin = 0;
        end = static_cast<size_t>(n);
        return n > 0;
    }

    // The bytes from the next read on to the line break or the end of the file.
    size_t RestOfLine() const
    {
        // Looks ahead into its own buffer and leaves position alone, so that Fill later reads the
        // same bytes again for the line itself.
        std::vector<char> scratch(kChunk);
        size_t length = 0;
        for (off_t at = position;;) {
            const ssize_t n = ReadAt(scratch.data(), at);
            const void* lineBreak = std::memchr(scratch.data(), '\n', static_cast<size_t>(n));
            // A break at offset 10 of the second read, after a full first one, gives 65536 + 10 =
            // 65546.
            if (lineBreak != nullptr)
                return length + static_cast<size_t>(static_cast<const char*>(lineBreak) - scratch.data());
            if (n == 0)
                return length;
            length += static_cast<size_t>(n);
            at += n;
        }
    }

    int fd;
    std::vector<char> buffer;
    // The bytes from begin up to end are read but not yet handed out. Both start equal, so the
    // first Next fills the buffer.
    size_t begin = 0;
    size_t end = 0;
    // The file offset just past the buffered bytes, where the next read starts.
    off_t position = 0;
};

// The file at path, open for reading when it is a regular file. A FIFO put in its place would hold
// the reader forever, and a device would never end: they are refused without a read.
int OpenRegularFile(const std::filesystem::path& path)
{
    // O_NONBLOCK lets the open of a FIFO without a writer return at once, so that the check below
    // can refuse it. O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw Malformed{std::string("cannot be read: ") + std::strerror(errno)};
    struct stat info {
    };
    // fstat asks about the file that was opened, whatever the path names by now. The descriptor is
    // closed by hand because no Closer holds it yet.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw Malformed{"not a regular file"};
    }
    return fd;
}

} // namespace

VectorRecord::VectorRecord(std::string file_, int line_, Fields fields_)
    : file(std::move(file_)), line(line_), fields(std::move(fields_))
{
}

// The order of names decides, not the order in the file. Names are matched exactly, so they must
// be given in upper case.
const std::string* VectorRecord::Find(std::initializer_list<const char*> names) const
{
    for (const char* name : names) {
        const auto found = fields.find(name);
        if (found != fields.end())
            return &found->second;
    }
    return nullptr;
}

std::string VectorRecord::Count() const
{
    const std::string* count = Find({"COUNT"});
    return count == nullptr ? std::string() : *count;
}

bool VectorRecord::Has(const char* name) const
{
    return fields.count(name) > 0;
}

const std::string& VectorRecord::Text(std::initializer_list<const char*> names) const
{
    if (const std::string* value = Find(names))
        return *value;
    // The message gives the first alternative only, so names must not be empty.
    throw Malformed{"no field " + std::string(*names.begin())};
}

Bytes VectorRecord::Hex(std::initializer_list<const char*> names) const
{
    const std::string& value = Text(names);
    // The text between the quotes is taken as bytes without decoding: "abc" gives three bytes. The
    // size check keeps out a lone quote, which would be both front and back.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return Bytes(value.begin() + 1, value.end() - 1);
    Bytes bytes;
    if (!DecodeHex(value, bytes))
        throw Malformed{"field " + std::string(*names.begin()) + " is not hex"};
    return bytes;
}

Bytes VectorRecord::HexOrEmpty(std::initializer_list<const char*> names) const
{
    // Only absence gives empty bytes; a field that is present but not hex still throws.
    return Find(names) == nullptr ? Bytes() : Hex(names);
}

long long VectorRecord::Number(std::initializer_list<const char*> names) const
{
    const std::string& value = Text(names);
    size_t used = 0;
    long long number = 0;
    try {
        number = std::stoll(value, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoll stops at the first character it cannot use: "12x" gives 12 with used 2, but the size
    // is 3, so it is refused.
    if (used == 0 || used != value.size())
        throw Malformed{"field " + std::string(*names.begin()) + " is not a number"};
    return number;
}

int ReadVectorFile(const std::filesystem::path& path, const std::string& shown, const char* recordKey,
                   const std::function<void(const VectorRecord&)>& visit)
{
    if (path.extension() == ".json")
        return ReadJsonVectorFile(path, shown, recordKey, visit);
    const int fd = OpenRegularFile(path);
    // Closes the descriptor on each way out, including an exception from visit.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    LineReader reader(fd);

    Fields inherited;
    Fields paragraph;
    int paragraphLine = 0;
    int records = 0;
    const auto endParagraph = [&] {
        if (paragraph.empty())
            return;
        // Field names were put in upper case, so recordKey must be too.
        if (paragraph.count(recordKey) > 0) {
            Fields fields = std::move(paragraph);
            // insert keeps names already present, so the record's own KEY wins over an inherited
            // one.
            fields.insert(inherited.begin(), inherited.end());
            visit(VectorRecord(shown, paragraphLine, std::move(fields)));
            ++records;
        } else {
            // Here the newer value replaces the inherited one, for the records that follow.
            for (auto& [name, value] : paragraph)
                inherited[name] = value;
        }
        paragraph.clear();
    };

    std::string line;
    std::string name;
    std::string value;
    int lineNumber = 0;
    while (reader.Next(line)) {
        ++lineNumber;
        TrimInPlace(line);
        if (line.empty()) {
            endParagraph();
        } else if (line.front() == '#') {
            // A '#' line counts in lineNumber but does not end the paragraph around it.
            continue;
        } else if (line.front() == '[' && line.back() == ']') {
            // The open paragraph ends first, or its record would take fields from the section that
            // follows it.
            endParagraph();
            ReadSection(std::string_view(line).substr(1, line.size() - 2), inherited);
        } else {
            ReadField(line, name, value);
            // A record that follows another without a blank line starts at its own record key.
            if (name == recordKey && paragraph.count(name) > 0)
                endParagraph();
            if (paragraph.empty())
                paragraphLine = lineNumber;
            paragraph[name] = std::move(value);
        }
    }
    // The last paragraph may have no blank line after it.
    endParagraph();
    return records;
}

bool DecodeHex(const std::string& text, Bytes& out)
{
    out.clear();
    // A field with nothing after its '=' is a valid empty value.
    if (text.empty())
        return true;
    // The upper bound keeps the casts to int32_t below in range.
    if (text.size() % 2 != 0 || text.size() > INT32_MAX)
        return false;
    out.resize(text.size() / 2);
    const int32_t produced =
        HexDecode(out.data(), static_cast<int32_t>(out.size()), reinterpret_cast<const uint8_t*>(text.data()),
                  static_cast<int32_t>(text.size()));
    // A short count means failure, and out is emptied so that no partial result stays in it.
    if (produced != static_cast<int32_t>(out.size())) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace vectors
