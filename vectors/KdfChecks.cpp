#include "Checks.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "CatalogueEngine.h"

namespace vectors {

namespace {

// PBKDF2 counts above this take seconds: rows over it are skipped.
constexpr long long kIterationBudget = 100000;

// The files write a NUL inside a pass phrase or salt as "\0" (RFC 6070 §2). The derivations take
// them in the window's buffers only.
Bytes Text(const VectorRecord& record, const char* name)
{
    const std::string& text = record.Text({name});
    Bytes bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '0') {
            bytes.push_back(0);
            ++i;
        } else {
            bytes.push_back(static_cast<uint8_t>(text[i]));
        }
    }
    if (!engine::WindowHolds(bytes.size()))
        throw Skip{"pass phrase or salt over 65534 bytes"};
    return bytes;
}

// The derivations fill the key of the bound cell. A cell with the vector's length is used when the
// catalogue has one, else the shortest longer one, whose key starts with the vector's output:
// PBKDF2 makes its output block by block, independent of the length asked for, and scrypt ends in
// PBKDF2.
Veltra::Cell CellForOutput(size_t length)
{
    std::optional<Veltra::Cell> best;
    for (const Veltra::CipherId row : Veltra::AllCiphers) {
        for (const Veltra::ModeId mode : Veltra::AllModes) {
            const Veltra::Cell cell{row, mode};
            const auto keyLength = static_cast<size_t>(engine::KeyLength(cell));
            if (keyLength >= length && (!best || keyLength < static_cast<size_t>(engine::KeyLength(*best))))
                best = cell;
        }
    }
    if (!best)
        throw Skip{"output length"};
    return *best;
}

void ExpectDerived(Tally& tally, const VectorRecord& record, const engine::Outcome& outcome,
                   const Bytes& expected)
{
    if (!outcome.ok) {
        tally.Fault(record, "derivation failed");
        return;
    }
    const size_t shown = std::min(outcome.bytes.size(), expected.size());
    ExpectBytes(tally, record, "derived key", Bytes(outcome.bytes.begin(), outcome.bytes.begin() + shown),
                expected);
}

int32_t Parameter(const VectorRecord& record, const char* name)
{
    const long long value = record.Number({name});
    if (value < 1 || value > INT32_MAX)
        throw Malformed{std::string(name) + " out of range"};
    return static_cast<int32_t>(value);
}

} // namespace

Check Pbkdf2Check(const char* digestName)
{
    return [digestName](const VectorRecord& record, Tally& tally) {
        const std::optional<Veltra::DigestId> d = engine::DigestByLibraryName(digestName);
        if (!d)
            throw Malformed{std::string("the catalogue has no digest ") + digestName};
        const int32_t iterations = Parameter(record, "ITERATIONS");
        if (iterations > kIterationBudget)
            throw Skip{"more than " + std::to_string(kIterationBudget) + " iterations"};
        const Bytes expected = record.Hex({"DERIVED_KEY"});
        if (static_cast<long long>(expected.size()) != record.Number({"LENGTH"}))
            throw Malformed{"derived key is not LENGTH bytes long"};
        const Veltra::Cell cell = CellForOutput(expected.size());
        ExpectDerived(tally, record,
                      engine::Pbkdf2(cell, Text(record, "PASSWORD"), Text(record, "SALT"), *d, iterations),
                      expected);
    };
}

Check ScryptCheck()
{
    return [](const VectorRecord& record, Tally& tally) {
        const int32_t n = Parameter(record, "N");
        const int32_t r = Parameter(record, "R");
        const int32_t p = Parameter(record, "P");
        if (!engine::ScryptFitsWindowLimit(n, r, p))
            throw Skip{"memory over the window's 512 MiB"};
        const Bytes expected = record.Hex({"DERIVED_KEY"});
        if (static_cast<long long>(expected.size()) != record.Number({"LENGTH"}))
            throw Malformed{"derived key is not LENGTH bytes long"};
        const Veltra::Cell cell = CellForOutput(expected.size());
        ExpectDerived(tally, record,
                      engine::Scrypt(cell, Text(record, "PASSWORD"), Text(record, "SALT"), n, r, p),
                      expected);
    };
}

} // namespace vectors
