/*
 * Checks RC4 records in both directions: the key's keystream, advanced by the record's offset,
 * must turn cleartext into ciphertext and ciphertext back into cleartext.
 */
#include "Checks.h"

#include <string>
#include <tuple>

#include "CatalogueEngine.h"
#include "crypto/catalogue/CommandLineCiphers.h"

namespace vectors {

Check Rc4Check()
{
    return [](const VectorRecord& record, Tally& tally) {
        const Bytes key = record.Hex({"KEY"});
        if (!engine::TakesKeyLength(Veltra::kRc4, key.size()))
            throw Skip{"key length"};
        // Files without OFFSET start at the keystream's first byte.
        const long long offset = record.Has("OFFSET") ? record.Number({"OFFSET"}) : 0;
        // Must come before the unsigned cast below, which would turn -1 into 2^64 - 1 bytes to
        // drop.
        if (offset < 0)
            throw Malformed{"negative OFFSET"};
        const Bytes clear = record.Hex({"PLAINTEXT"});
        const Bytes cipher = record.Hex({"CIPHERTEXT"});
        // RC4 keeps the length, so a difference is the file's error, not the cipher's.
        if (clear.size() != cipher.size())
            throw Malformed{"cleartext and ciphertext differ in length"};
        const auto drop = static_cast<uint64_t>(offset);
        const engine::Outcome encrypted = engine::StreamEncryptDropping(Veltra::kRc4, key, drop, clear);
        const engine::Outcome decrypted = engine::StreamDecryptDropping(Veltra::kRc4, key, drop, cipher);
        // Pointers keep the tuples from copying the byte buffers; a failed encryption does not
        // stop the decryption from being judged.
        for (const auto& [what, outcome, expected] :
             {std::tuple{"streamed encryption", &encrypted, &cipher},
              std::tuple{"streamed decryption", &decrypted, &clear}}) {
            if (!outcome->ok)
                tally.Fault(record, std::string(what) + " failed with code " + std::to_string(outcome->code),
                            "output", "none");
            else
                ExpectBytes(tally, record, what, outcome->bytes, *expected);
        }
    };
}

} // namespace vectors
