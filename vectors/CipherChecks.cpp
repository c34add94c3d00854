#include "Checks.h"

#include <algorithm>

#include "CatalogueEngine.h"

namespace vectors {

namespace {

using Veltra::CipherId;
using Veltra::ModeId;

std::string Shown(const Bytes& bytes)
{
    static const char digits[] = "0123456789abcdef";
    constexpr size_t kShown = 48;
    std::string text;
    for (size_t i = 0; i < bytes.size() && i < kShown; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    if (bytes.size() > kShown)
        text += "... (" + std::to_string(bytes.size()) + " bytes)";
    return text.empty() ? "(empty)" : text;
}

bool StartsWith(const Bytes& whole, const Bytes& start)
{
    return whole.size() >= start.size() && std::equal(start.begin(), start.end(), whole.begin());
}

// The cell among the rows that takes a key of this length; Skip when none does.
Veltra::Cell CellForKey(const std::vector<CipherId>& rows, ModeId mode, size_t keyLength)
{
    bool offered = false;
    for (const CipherId row : rows) {
        const Veltra::Cell cell{row, mode};
        offered = offered || Veltra::IsOffered(cell);
        if (Veltra::IsOffered(cell) && engine::TakesKeyLength(cell, keyLength))
            return cell;
    }
    throw Skip{offered ? "key length" : "no catalogue cell"};
}

// "0110..." as bytes, first bit the high bit; lengths that are not whole bytes are skipped.
Bytes FromBits(const std::string& bits)
{
    if (bits.size() % 8 != 0)
        throw Skip{"bit length"};
    Bytes bytes(bits.size() / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != '0' && bits[i] != '1')
            throw Malformed{"not a bit string: " + bits};
        if (bits[i] == '1')
            bytes[i / 8] = static_cast<uint8_t>(bytes[i / 8] | (0x80 >> (i % 8)));
    }
    return bytes;
}

void ExpectRefused(Tally& tally, const VectorRecord& record, const char* what, const engine::Outcome& outcome)
{
    if (outcome.ok || !outcome.bytes.empty())
        tally.Fault(record,
                    std::string(what) + " took an invalid row (code " + std::to_string(outcome.code) + ")",
                    "a refusal", Shown(outcome.bytes));
}

void ExpectSuccess(Tally& tally, const VectorRecord& record, const char* what, const engine::Outcome& outcome,
                   const Bytes& expected)
{
    if (!outcome.ok)
        tally.Fault(record, std::string(what) + " failed with code " + std::to_string(outcome.code),
                    Shown(expected), "no output");
    else
        ExpectBytes(tally, record, what, outcome.bytes, expected);
}

void CheckPlain(const CipherSpec& spec, const VectorRecord& record, Tally& tally)
{
    if (spec.bitLength != nullptr && record.Number({spec.bitLength}) % 8 != 0)
        throw Skip{"bit length"};
    const Bytes key = spec.key(record);
    const Veltra::Cell cell = CellForKey(spec.rows, spec.mode, key.size());
    const Bytes iv = spec.iv(record);
    if (iv.size() != static_cast<size_t>(engine::IvLength(cell)))
        throw Skip{"IV length"};
    const std::initializer_list<const char*> clearNames{"PLAINTEXT", "PT", "P"};
    const std::initializer_list<const char*> cipherNames{"CIPHERTEXT", "CT", "C"};
    const Bytes clear = spec.bitTexts ? FromBits(record.Text(clearNames)) : record.Hex(clearNames);
    const Bytes cipher = spec.bitTexts ? FromBits(record.Text(cipherNames)) : record.Hex(cipherNames);
    if (clear.empty())
        throw Skip{"empty input"};
    if (clear.size() != cipher.size())
        throw Malformed{"cleartext and ciphertext differ in length"};

    const bool pads = spec.mode == ModeId::Ecb || spec.mode == ModeId::Cbc;
    const size_t block = static_cast<size_t>(engine::BlockSize(cell));
    if (pads && clear.size() % block != 0)
        throw Skip{"not whole blocks"};

    // The streamed operations, padding off, give the vector's texts exactly.
    ExpectSuccess(tally, record, "streamed encryption", engine::StreamEncrypt(cell, key, iv, clear), cipher);
    ExpectSuccess(tally, record, "streamed decryption", engine::StreamDecrypt(cell, key, iv, cipher), clear);
    // A text the window's buffers cannot hold, padding included, goes through the streams alone.
    if (!engine::WindowHolds(clear.size() + (pads ? block : 0)))
        return;

    // The ECB and CBC cells always add PKCS#7 padding, a whole block here; the files' texts are
    // unpadded. The encryption must start with the vector's ciphertext and be one block longer.
    const engine::Outcome encrypted = engine::Encrypt(cell, key, iv, clear);
    const size_t expectedSize = clear.size() + (pads ? block : 0);
    if (!encrypted.ok || encrypted.bytes.size() != expectedSize || !StartsWith(encrypted.bytes, cipher))
        tally.Fault(record, "encryption (code " + std::to_string(encrypted.code) + ")",
                    Shown(cipher) + (pads ? " and a padding block" : ""), Shown(encrypted.bytes));

    // For decryption the padded cells get the vector's ciphertext followed by the encryption of the
    // padding block, taken from the encryption above. The bytes decrypted from the vector's blocks
    // do not depend on the block that follows them, and the result is compared whole, length
    // included, so that block cannot make a wrong decryption of the vector pass.
    Bytes input = cipher;
    if (pads) {
        if (encrypted.bytes.size() != expectedSize)
            return;
        input.insert(input.end(), encrypted.bytes.end() - static_cast<std::ptrdiff_t>(block),
                     encrypted.bytes.end());
    }
    ExpectSuccess(tally, record, "decryption", engine::Decrypt(cell, key, iv, input), clear);
}

bool IsInvalidRow(const VectorRecord& record)
{
    if (record.Has("FAIL"))
        return true;
    if (!record.Has("RESULT"))
        return false;
    // CCM's "Result = Fail" (DVPT), the ChaCha20-Poly1305 file's "Result = CIPHERFINAL_ERROR".
    const std::string& result = record.Text({"RESULT"});
    return result.rfind("Fail", 0) == 0 || result == "CIPHERFINAL_ERROR";
}

// CCM gives an empty AAD or cleartext as a placeholder "00" with Alen or Plen 0.
Bytes AeadField(const VectorRecord& record, const char* lengthName, std::initializer_list<const char*> names)
{
    if (record.Has(lengthName) && record.Number({lengthName}) == 0)
        return Bytes();
    return record.Hex(names);
}

void CheckAead(const std::vector<CipherId>& rows, ModeId mode, const VectorRecord& record, Tally& tally)
{
    const Bytes key = record.Hex({"KEY"});
    const Veltra::Cell cell = CellForKey(rows, mode, key.size());
    // SIV takes no nonce: its files give none.
    const Bytes nonce =
        engine::TakesNonceLength(cell, 0) ? record.HexOrEmpty({"IV", "NONCE"}) : record.Hex({"IV", "NONCE"});
    if (!engine::TakesNonceLength(cell, nonce.size()))
        throw Skip{"nonce length"};
    const Bytes aad = AeadField(record, "ALEN", {"AAD", "ADATA", "AD"});
    // SIV's associated data may be a list of strings: AAD, AAD2, AAD3, ...; the window takes one.
    std::vector<Bytes> aadList{aad};
    for (std::string more = "AAD2"; record.Has(more.c_str());
         more = "AAD" + std::to_string(aadList.size() + 1))
        aadList.push_back(record.Hex({more.c_str()}));
    // Invalid rows give no cleartext.
    const bool invalid = IsInvalidRow(record);
    const Bytes clear = invalid ? Bytes() : AeadField(record, "PLEN", {"PT", "PAYLOAD", "PLAINTEXT", "IN"});

    // GCM and ChaCha20-Poly1305 files give the tag apart; CCM (Tlen bytes) and OCB append it.
    Bytes cipher = record.Hex({"CT", "CIPHERTEXT"});
    Bytes tag;
    if (record.Has("TAG")) {
        tag = record.Hex({"TAG"});
    } else {
        const long long tagLength = record.Has("TLEN") ? record.Number({"TLEN"})
                                                       : static_cast<long long>(cipher.size() - clear.size());
        if (tagLength < 0 || static_cast<size_t>(tagLength) > cipher.size())
            throw Malformed{"ciphertext shorter than its tag"};
        tag.assign(cipher.end() - tagLength, cipher.end());
        cipher.erase(cipher.end() - tagLength, cipher.end());
    }
    // A GCM section's Taglen gives the length of its tags in bits: a row's shorter tag is a cut one.
    if (record.Has("TAGLEN") && static_cast<long long>(tag.size()) * 8 != record.Number({"TAGLEN"}))
        throw Malformed{"the tag has " + std::to_string(tag.size() * 8) +
                        " bits where its section's Taglen says " + record.Text({"TAGLEN"})};
    if (!engine::TakesTagLength(cell, tag.size()))
        throw Skip{"tag length"};
    // The window takes the cell's IV length, the 16-byte tag and a cleartext of a byte at least;
    // the streamed operations take every row.
    const bool windowTakes = Veltra::IsWindowCell(cell) && aadList.size() == 1 &&
                             nonce.size() == static_cast<size_t>(engine::IvLength(cell)) &&
                             tag.size() == 16 && !cipher.empty() && engine::WindowHolds(cipher.size()) &&
                             engine::WindowHolds(aad.size());

    if (invalid) {
        tally.RanInvalid();
        if (windowTakes)
            ExpectRefused(tally, record, "decryption",
                          engine::AeadDecrypt(cell, key, nonce, aad, cipher, tag));
        ExpectRefused(tally, record, "streamed decryption",
                      engine::StreamAeadDecrypt(cell, key, nonce, aadList, cipher, tag));
        return;
    }
    if (clear.size() != cipher.size())
        throw Malformed{"cleartext and ciphertext differ in length"};
    Bytes madeTag;
    if (windowTakes) {
        ExpectSuccess(tally, record, "encryption", engine::AeadEncrypt(cell, key, nonce, aad, clear, madeTag),
                      cipher);
        ExpectBytes(tally, record, "tag", madeTag, tag);
        ExpectSuccess(tally, record, "decryption", engine::AeadDecrypt(cell, key, nonce, aad, cipher, tag),
                      clear);
    }
    ExpectSuccess(tally, record, "streamed encryption",
                  engine::StreamAeadEncrypt(cell, key, nonce, aadList, clear, tag.size(), madeTag), cipher);
    ExpectBytes(tally, record, "streamed tag", madeTag, tag);
    ExpectSuccess(tally, record, "streamed decryption",
                  engine::StreamAeadDecrypt(cell, key, nonce, aadList, cipher, tag), clear);
}

void CheckWrap(ModeId mode, const VectorRecord& record, Tally& tally)
{
    const Bytes key = record.Hex({"K", "KEY"});
    const Veltra::Cell cell =
        CellForKey({CipherId::Aes128, CipherId::Aes192, CipherId::Aes256}, mode, key.size());
    const Bytes wrapped = record.Hex({"C", "OUTPUT"});
    // The wrapped text is the longer: one the window's buffers cannot hold goes through the streams alone.
    const bool windowTakes = engine::WindowHolds(wrapped.size());
    if (record.Has("FAIL")) {
        tally.RanInvalid();
        if (windowTakes)
            ExpectRefused(tally, record, "unwrap", engine::Decrypt(cell, key, Bytes(), wrapped));
        ExpectRefused(tally, record, "streamed unwrap", engine::StreamDecrypt(cell, key, Bytes(), wrapped));
        return;
    }
    const Bytes clear = record.Hex({"P", "INPUT"});
    if (clear.empty())
        throw Skip{"empty input"};
    if (windowTakes) {
        ExpectSuccess(tally, record, "wrap", engine::Encrypt(cell, key, Bytes(), clear), wrapped);
        ExpectSuccess(tally, record, "unwrap", engine::Decrypt(cell, key, Bytes(), wrapped), clear);
    }
    ExpectSuccess(tally, record, "streamed wrap", engine::StreamEncrypt(cell, key, Bytes(), clear), wrapped);
    ExpectSuccess(tally, record, "streamed unwrap", engine::StreamDecrypt(cell, key, Bytes(), wrapped),
                  clear);
}

} // namespace

void ExpectBytes(Tally& tally, const VectorRecord& record, const char* what, const Bytes& actual,
                 const Bytes& expected)
{
    if (actual != expected)
        tally.Fault(record, what, Shown(expected), Shown(actual));
}

Bytes PlainKey(const VectorRecord& record)
{
    return record.Hex({"KEY", "K"});
}

Bytes PlainIv(const VectorRecord& record)
{
    return record.HexOrEmpty({"IV"});
}

BytesReader TripleDesKey(CipherId row)
{
    return [row](const VectorRecord& record) {
        const bool one = record.Has("KEYS");
        const Bytes k1 = record.Hex({one ? "KEYS" : "KEY1"});
        const Bytes k2 = one ? k1 : record.Hex({"KEY2"});
        const Bytes k3 = one ? k1 : record.Hex({"KEY3"});
        Bytes key = k1;
        if (row == CipherId::Des) {
            if (k2 != k1 || k3 != k1)
                throw Skip{"keys differ (not single DES)"};
            return key;
        }
        key.insert(key.end(), k2.begin(), k2.end());
        if (row == CipherId::TripleDes2Keys) {
            if (k3 != k1)
                throw Skip{"third key differs (not two-key)"};
            return key;
        }
        key.insert(key.end(), k3.begin(), k3.end());
        return key;
    };
}

BytesReader BlowfishKey()
{
    // Blowfish's key schedule takes the key bytes cyclically over its 72-byte P-array, so a key
    // shorter than the 4 bytes the cipher's description allows is the same key as its repetition
    // to a length of at least 4 that divides 72 (1 and 2 bytes to 4, 3 to 6).
    return [](const VectorRecord& record) {
        const Bytes given = record.Hex({"KEY"});
        constexpr size_t kLeast = 4;
        constexpr size_t kPArray = 72;
        if (given.empty() || given.size() >= kLeast)
            return given;
        Bytes key;
        while (key.size() < kLeast || kPArray % key.size() != 0)
            key.insert(key.end(), given.begin(), given.end());
        return key;
    };
}

BytesReader TwoKeysAsThree()
{
    // A two-key Triple-DES key K1 K2 is the three-key key K1 K2 K1 (SP 800-67 §3.2).
    return [](const VectorRecord& record) {
        Bytes key = TripleDesKey(CipherId::TripleDes2Keys)(record);
        key.insert(key.end(), key.begin(), key.begin() + 8);
        return key;
    };
}

Bytes XtsTweak(const VectorRecord& record)
{
    if (record.Has("I"))
        return record.Hex({"I"});
    auto number = static_cast<unsigned long long>(record.Number({"DATAUNITSEQNUMBER"}));
    Bytes tweak(16, 0);
    for (size_t i = 0; i < 8; ++i, number >>= 8)
        tweak[i] = static_cast<uint8_t>(number & 0xff);
    return tweak;
}

Bytes ChaCha20Iv(const VectorRecord& record)
{
    auto counter = static_cast<unsigned long long>(record.Number({"INITIAL_BLOCK_COUNTER"}));
    Bytes iv;
    for (int i = 0; i < 4; ++i, counter >>= 8)
        iv.push_back(static_cast<uint8_t>(counter & 0xff));
    const Bytes nonce = record.Hex({"NONCE"});
    iv.insert(iv.end(), nonce.begin(), nonce.end());
    return iv;
}

Check CipherCheck(CipherSpec spec)
{
    return [spec](const VectorRecord& record, Tally& tally) { CheckPlain(spec, record, tally); };
}

Check AeadCheck(std::vector<CipherId> rows, ModeId mode)
{
    return [rows, mode](const VectorRecord& record, Tally& tally) { CheckAead(rows, mode, record, tally); };
}

Check WrapCheck(ModeId mode)
{
    return [mode](const VectorRecord& record, Tally& tally) { CheckWrap(mode, record, tally); };
}

Check SkipAll(std::string reason)
{
    return [reason](const VectorRecord&, Tally&) { throw Skip{reason}; };
}

} // namespace vectors
