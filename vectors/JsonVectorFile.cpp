/*
 * Reads a JSON file holding one array of flat objects and passes the objects that have the record
 * key to the visitor as vector records. JsonReader walks the text once, and ReadJsonVectorFile
 * drives it through the array, gathering each object's fields as text under upper-case names.
 * Anything outside this small part of JSON ends the reading with Malformed; records visited before
 * that point have already been checked.
 */
#include "JsonVectorFile.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

namespace vectors {

namespace {

// The most a vector file may hold, as a guard against reading a device or a huge file whole.
constexpr std::uintmax_t kMostBytes = std::uintmax_t{64} << 20;

// A cursor over its own copy of the text. Expect and Take skip white space before looking, and
// line grows only in SkipSpace, so both must go through it.
class JsonReader
{
public:
    explicit JsonReader(std::string text_) : text(std::move(text_)) {}

    int Line() const { return line; }

    void Expect(char c)
    {
        SkipSpace();
        if (at >= text.size() || text[at] != c)
            Fail(std::string("'") + c + "' expected");
        ++at;
    }

    // Takes c when it comes next.
    bool Take(char c)
    {
        SkipSpace();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }

    std::string String()
    {
        Expect('"');
        std::string value;
        while (at < text.size() && text[at] != '"') {
            char c = text[at++];
            if (c == '\\') {
                if (at >= text.size())
                    break;
                c = text[at++];
                switch (c) {
                case 'n':
                    c = '\n';
                    break;
                case 't':
                    c = '\t';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case '"':
                case '\\':
                case '/':
                    break;
                default:
                    Fail("an escape the vector files do not use");
                }
            }
            value += c;
        }
        // The loop stops at a quote or at the end of the text, so this either takes the closing
        // quote or reports an unterminated string.
        Expect('"');
        return value;
    }

    // A string, a number, a literal, or an array of byte values (as hex).
    std::string Value()
    {
        SkipSpace();
        if (at >= text.size())
            Fail("a value expected");
        if (text[at] == '"')
            return String();
        if (Take('['))
            return ByteArray();
        std::string value;
        // Numbers and words such as true or null stay as written, for the check to interpret. A
        // nested object starts with a character not accepted here and so fails as a missing value.
        while (at < text.size() && (std::isalnum(static_cast<unsigned char>(text[at])) != 0 ||
                                    text[at] == '-' || text[at] == '+' || text[at] == '.'))
            value += text[at++];
        if (value.empty())
            Fail("a value expected");
        return value;
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        throw Malformed{"JSON, line " + std::to_string(line) + ": " + what};
    }

private:
    std::string ByteArray()
    {
        static const char digits[] = "0123456789abcdef";
        std::string hex;
        if (Take(']'))
            return hex;
        // Each element becomes two hex digits, high half first: [0, 171, 16] gives "00ab10".
        do {
            const std::string number = Value();
            int byte = -1;
            try {
                byte = std::stoi(number);
            } catch (const std::exception&) {
            }
            // stoi stops at the first character it cannot use, so "25.5" would pass as 25 without
            // the digit test. When stoi throws, byte is still -1 and is refused here.
            if (byte < 0 || byte > 255 || number.find_first_not_of("0123456789") != std::string::npos)
                Fail("an array of byte values expected");
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        } while (Take(','));
        Expect(']');
        return hex;
    }

    void SkipSpace()
    {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])) != 0) {
            if (text[at] == '\n')
                ++line;
            ++at;
        }
    }

    std::string text;
    size_t at = 0;
    int line = 1;
};

// Lets checks ask for one spelling, such as TTL_SEC, however the file writes it. Names that differ
// only in case fall together, and the later value wins.
std::string Upper(std::string name)
{
    for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

} // namespace

int ReadJsonVectorFile(const std::filesystem::path& path, const std::string& shown, const char* recordKey,
                       const std::function<void(const VectorRecord&)>& visit)
{
    std::error_code error;
    // When the size cannot be read, file_size returns the largest value of its type, so that case
    // is refused as well.
    if (!std::filesystem::is_regular_file(path, error) ||
        std::filesystem::file_size(path, error) > kMostBytes)
        throw Malformed{"not a regular file of at most 64 MiB"};
    std::ifstream file(path, std::ios::binary);
    std::ostringstream whole;
    whole << file.rdbuf();
    if (!file)
        throw Malformed{"cannot be read"};
    JsonReader reader(whole.str());

    int records = 0;
    reader.Expect('[');
    if (reader.Take(']'))
        return records;
    do {
        reader.Expect('{');
        // Taken right after the opening brace, so a record is reported at the line where its
        // object starts.
        const int line = reader.Line();
        std::map<std::string, std::string> fields;
        if (!reader.Take('}')) {
            do {
                std::string name = Upper(reader.String());
                reader.Expect(':');
                fields[name] = reader.Value();
            } while (reader.Take(','));
            reader.Expect('}');
        }
        // The names were made upper case, so recordKey must be too. Objects without it are neither
        // visited nor counted, and the result can be 0 for a well-formed file.
        if (fields.count(recordKey) > 0) {
            visit(VectorRecord(shown, line, std::move(fields)));
            ++records;
        }
    } while (reader.Take(','));
    reader.Expect(']');
    return records;
}

} // namespace vectors
