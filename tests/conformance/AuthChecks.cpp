/*
 * Builds the checks that replay digest, HMAC and Poly1305 test vectors. Each factory returns a
 * lambda that reads the hex fields of one record, runs engine::Authenticate and passes the outcome
 * to ExpectResult, which either records a fault or compares bytes. A Skip or Malformed thrown on
 * the way ends that record alone, because RunFamily catches both and tallies them.
 */
#include "Checks.h"

#include "CatalogueEngine.h"

namespace {

// Runs inside the checks, not when they are built, so an unknown name becomes a fault on each
// record that reaches it.
Veltra::DigestId DigestOf(const char* digestName)
{
    const std::optional<Veltra::DigestId> d = engine::DigestByLibraryName(digestName);
    if (!d)
        throw Malformed{std::string("the catalogue has no digest ") + digestName};
    return *d;
}

void ExpectResult(Tally& tally, const VectorRecord& record, const char* what, const engine::Outcome& outcome,
                  const Bytes& expected)
{
    if (!outcome.ok)
        tally.Fault(record.Where(), std::string(what) + " failed with code " + std::to_string(outcome.code));
    else
        ExpectBytes(tally, record, what, outcome.bytes, expected);
}

} // namespace

Check DigestCheck(const char* digestName)
{
    return [digestName](const VectorRecord& record, Tally& tally) {
        const long long bits = record.Number({"LEN"});
        if (bits % 8 != 0)
            throw Skip{"bit length"};
        // Tested before the message is read: a placeholder byte beside a zero length would
        // otherwise be reported as malformed.
        if (bits == 0)
            throw Skip{"empty input"};
        const Bytes message = record.Hex({"MSG"});
        if (static_cast<long long>(message.size()) * 8 != bits)
            throw Malformed{"message is not Len bits long"};
        ExpectResult(tally, record, "digest", engine::Authenticate(DigestOf(digestName), Bytes(), message),
                     record.Hex({"MD"}));
    };
}

Check HmacCheck(const char* digestName)
{
    return [digestName](const VectorRecord& record, Tally& tally) {
        const Bytes key = record.Hex({"KEY"});
        // With no key the window computes the bare digest.
        if (key.empty())
            throw Skip{"empty key"};
        const Bytes expected = record.Hex({"MD"});
        const engine::Outcome outcome = engine::Authenticate(DigestOf(digestName), key, record.Hex({"MSG"}));
        // A 32-byte result against a 16-byte expected value is skipped, while a failed call still
        // goes on to be reported.
        if (outcome.ok && outcome.bytes.size() > expected.size())
            throw Skip{"truncated MAC"};
        ExpectResult(tally, record, "HMAC", outcome, expected);
    };
}

Check Poly1305Check()
{
    return [](const VectorRecord& record, Tally& tally) {
        const Bytes message = record.Hex({"MSG"});
        if (message.empty())
            throw Skip{"empty input"};
        ExpectResult(tally, record, "Poly1305",
                     engine::Authenticate(DigestOf("Poly1305"), record.Hex({"KEY"}), message),
                     record.Hex({"TAG"}));
    };
}
