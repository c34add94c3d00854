#include "VectorFile.h"

#include <cctype>
#include <fstream>
#include <string_view>
#include <utility>

#include "buffer/HexCodec.h"

namespace vectors {

namespace {

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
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
std::pair<std::string, std::string> ReadField(std::string_view line)
{
    const size_t equals = line.find('=');
    if (equals != std::string_view::npos)
        return {Upper(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1)))};
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
        const std::string_view left = Trim(line.substr(0, colon));
        return {Upper(left.substr(0, left.find(' '))), WithoutSpaces(line.substr(colon + 1))};
    }
    return {Upper(line), ""};
}

} // namespace

VectorRecord::VectorRecord(std::string file_, int line_, Fields fields_)
    : file(std::move(file_)), line(line_), fields(std::move(fields_))
{
}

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
    throw Malformed{"no field " + std::string(*names.begin())};
}

Bytes VectorRecord::Hex(std::initializer_list<const char*> names) const
{
    const std::string& value = Text(names);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return Bytes(value.begin() + 1, value.end() - 1);
    Bytes bytes;
    if (!DecodeHex(value, bytes))
        throw Malformed{"field " + std::string(*names.begin()) + " is not hex"};
    return bytes;
}

Bytes VectorRecord::HexOrEmpty(std::initializer_list<const char*> names) const
{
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
    if (used == 0 || used != value.size())
        throw Malformed{"field " + std::string(*names.begin()) + " is not a number"};
    return number;
}

int ReadVectorFile(const std::filesystem::path& path, const std::string& shown, const char* recordKey,
                   const std::function<void(const VectorRecord&)>& visit)
{
    std::ifstream stream(path, std::ios::binary);
    if (!stream)
        throw Malformed{"cannot read " + path.string()};

    Fields inherited;
    Fields paragraph;
    int paragraphLine = 0;
    int records = 0;
    const auto endParagraph = [&] {
        if (paragraph.empty())
            return;
        if (paragraph.count(recordKey) > 0) {
            Fields fields = paragraph;
            fields.insert(inherited.begin(), inherited.end());
            visit(VectorRecord(shown, paragraphLine, std::move(fields)));
            ++records;
        } else {
            for (auto& [name, value] : paragraph)
                inherited[name] = value;
        }
        paragraph.clear();
    };

    std::string rawLine;
    int lineNumber = 0;
    while (std::getline(stream, rawLine)) {
        ++lineNumber;
        const std::string_view line = Trim(rawLine);
        if (line.empty()) {
            endParagraph();
        } else if (line.front() == '#') {
            continue;
        } else if (line.front() == '[' && line.back() == ']') {
            endParagraph();
            ReadSection(line.substr(1, line.size() - 2), inherited);
        } else {
            auto [name, value] = ReadField(line);
            // A record that follows another without a blank line starts at its own record key.
            if (name == recordKey && paragraph.count(name) > 0)
                endParagraph();
            if (paragraph.empty())
                paragraphLine = lineNumber;
            paragraph[std::move(name)] = std::move(value);
        }
    }
    endParagraph();
    return records;
}

bool DecodeHex(const std::string& text, Bytes& out)
{
    out.clear();
    if (text.empty())
        return true;
    if (text.size() % 2 != 0 || text.size() > INT32_MAX)
        return false;
    out.resize(text.size() / 2);
    const int32_t produced =
        HexDecode(out.data(), static_cast<int32_t>(out.size()), reinterpret_cast<const uint8_t*>(text.data()),
                  static_cast<int32_t>(text.size()));
    if (produced != static_cast<int32_t>(out.size())) {
        out.clear();
        return false;
    }
    return true;
}

} // namespace vectors
