/*
 * Builds the checks that compare digests and MACs with the expected values of test vector records.
 * Each factory returns a function that reads one record's fields, runs the engine and reports to
 * the Tally. A message goes through the streamed path and, where the window's buffers can take it,
 * through the buffered path too, so both must agree with the vector. Records outside a check's
 * scope throw Skip, and inconsistent ones throw Malformed.
 */
#include "Checks.h"

#include "CatalogueEngine.h"

namespace vectors {

namespace {

// Called while a record is being checked, not when the check is built, so an unknown name surfaces
// with the first record that gets this far.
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
    // A refusal is reported with its code and its bytes are not compared, so it does not show up
    // as a wrong value.
    if (!outcome.ok)
        tally.Fault(record, std::string(what) + " failed with code " + std::to_string(outcome.code));
    else
        ExpectBytes(tally, record, what, outcome.bytes, expected);
}

// The window's buffers (which take no empty message, and 65534 bytes at most) and the command
// line's stream.
bool WindowTakes(const Bytes& key, const Bytes& message)
{
    return !message.empty() && engine::WindowHolds(message.size()) && engine::WindowHolds(key.size());
}

void ExpectBoth(Tally& tally, const VectorRecord& record, const char* what, Veltra::DigestId d,
                const Bytes& key, const Bytes& message, const Bytes& expected)
{
    // The buffered run is left out quietly when the sizes do not fit; the streamed run below
    // always takes place, so no record passes without a comparison.
    if (WindowTakes(key, message))
        ExpectResult(tally, record, what, engine::Authenticate(d, key, message), expected);
    ExpectResult(tally, record, what, engine::StreamAuthenticate(d, key, message), expected);
}

} // namespace

Check DigestCheck(const char* digestName)
{
    // The lambda keeps the pointer, not a copy of the name, so digestName must outlive the check;
    // a string literal does.
    return [digestName](const VectorRecord& record, Tally& tally) {
        const long long bits = record.Number({"LEN"});
        if (bits % 8 != 0)
            throw Skip{"bit length"};
        // An empty message is written as the single byte 00 with Len = 0.
        const Bytes message = bits == 0 ? Bytes() : record.Hex({"MSG"});
        // Len counts bits: Len = 16 needs a message of 2 bytes. For Len = 0 the message was
        // replaced by an empty one above, so it passes as 0 = 0.
        if (static_cast<long long>(message.size()) * 8 != bits)
            throw Malformed{"message is not Len bits long"};
        ExpectBoth(tally, record, "digest", DigestOf(digestName), Bytes(), message, record.Hex({"MD"}));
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
        const Bytes message = record.Hex({"MSG"});
        // Streamed first because its size shows the full MAC length: 32 bytes computed against 16
        // expected is a truncated vector and is skipped. A failed run is not skipped but reported
        // below as a fault.
        const engine::Outcome streamed = engine::StreamAuthenticate(DigestOf(digestName), key, message);
        if (streamed.ok && streamed.bytes.size() > expected.size())
            throw Skip{"truncated MAC"};
        if (WindowTakes(key, message))
            ExpectResult(tally, record, "HMAC", engine::Authenticate(DigestOf(digestName), key, message),
                         expected);
        ExpectResult(tally, record, "streamed HMAC", streamed, expected);
    };
}

Check Poly1305Check()
{
    return [](const VectorRecord& record, Tally& tally) {
        ExpectBoth(tally, record, "Poly1305", DigestOf("Poly1305"), record.Hex({"KEY"}),
                   record.HexOrEmpty({"MSG"}), record.Hex({"TAG"}));
    };
}

} // namespace vectors
