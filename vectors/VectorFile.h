#pragma once

// A reader of published vector files: NIST CAVP response files and the text files of Debian's
// python3-cryptography-vectors in the same "NAME = value" form, with "[section]" lines, bare
// "FAIL" lines and, in a few files, "NAME No.001 : 00 01 ..." lines.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace vectors {

using Bytes = std::vector<uint8_t>;

// A row that the catalogue cannot take; the reason is counted.
struct Skip {
    std::string reason;
};

// A record that does not hold what its family needs: a fault of the reader or of the file.
struct Malformed {
    std::string what;
};

// One vector: its own fields and those it inherits from the section lines and context paragraphs
// before it. Field names are in upper case.
class VectorRecord
{
public:
    VectorRecord(std::string file, int line, std::map<std::string, std::string> fields);

    const std::string& File() const { return file; }
    int Line() const { return line; }
    // The record's COUNT field, empty when it has none.
    std::string Count() const;

    bool Has(const char* name) const;
    // The value of the first name the record holds; Malformed when it holds none.
    const std::string& Text(std::initializer_list<const char*> names) const;
    // The value as bytes: hex digits, or a "quoted" text taken as it stands. Malformed when missing
    // or not hex.
    Bytes Hex(std::initializer_list<const char*> names) const;
    // Like Hex, but an absent field is empty.
    Bytes HexOrEmpty(std::initializer_list<const char*> names) const;
    long long Number(std::initializer_list<const char*> names) const;

private:
    const std::string* Find(std::initializer_list<const char*> names) const;

    std::string file;
    int line;
    std::map<std::string, std::string> fields;
};

// Reads the file at path and calls visit for each record, whose File() is shown. A paragraph (lines up to a
// blank line or a section line) is a record when it holds recordKey; a paragraph without it (the
// CCM files' "Key = ..." before their records, an NTT key line) is context that the following
// records inherit until a later paragraph or section line sets the same name. Returns the number of
// records; a file that cannot be read, or is no regular file, gives Malformed. A line is held once
// however long it is: the record's value is the line's own text.
int ReadVectorFile(const std::filesystem::path& path, const std::string& shown, const char* recordKey,
                   const std::function<void(const VectorRecord&)>& visit);

// Strict hex decoding: false on an odd count or a non-hex character.
bool DecodeHex(const std::string& text, Bytes& out);

} // namespace vectors
