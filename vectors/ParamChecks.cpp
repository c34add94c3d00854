#include <memory>
#include <string>

#include "CatalogueEngine.h"
#include "Checks.h"

// The checks of the command line's MACs, digests and derivations, and of the hash Monte Carlo
// files.
namespace vectors {

namespace {

using Veltra::CipherId;
using Veltra::DigestId;

DigestId DigestNamed(const std::string& libraryName)
{
    const std::optional<DigestId> d = engine::DigestByLibraryName(libraryName.c_str());
    if (!d)
        throw Malformed{"the catalogue has no digest " + libraryName};
    return *d;
}

// "SHA-256", "SHA256", "SHA-1" as the files name them: the library's "sha256", "sha1".
DigestId ShaNamed(const std::string& name)
{
    std::string library;
    for (const char c : name)
        if (c != '-' && c != '_')
            library += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return DigestNamed(library);
}

void ExpectOutcome(Tally& tally, const VectorRecord& record, const char* what, const engine::Outcome& outcome,
                   const Bytes& expected)
{
    if (!outcome.ok)
        tally.Fault(record, std::string(what) + " failed with code " + std::to_string(outcome.code));
    else
        ExpectBytes(tally, record, what, outcome.bytes, expected);
}

// A length in bits that must be whole bytes.
size_t Bytes8(long long bits)
{
    if (bits % 8 != 0)
        throw Skip{"bit length"};
    if (bits < 0)
        throw Malformed{"negative length"};
    return static_cast<size_t>(bits / 8);
}

// The CMAC cipher of a file's key: AES by its length, Triple-DES with three keys.
CipherId CmacCipher(size_t keyLength, bool tripleDes)
{
    if (tripleDes)
        return CipherId::TripleDes3Keys;
    if (keyLength == 16)
        return CipherId::Aes128;
    if (keyLength == 24)
        return CipherId::Aes192;
    if (keyLength == 32)
        return CipherId::Aes256;
    throw Skip{"key length"};
}

Veltra::KeyGenParams Method(Veltra::KeyMethod method)
{
    Veltra::KeyGenParams params;
    params.method = method;
    return params;
}

// The state a Monte Carlo file's check carries from one record to the next: each record's value
// starts the next one's chain. A record out of order starts again from the seed.
struct Chain {
    std::string file;
    long long count = -1;
    Bytes value;
    size_t length = 0; // SHAKE's output length for the next step
};

// Brings the chain to the record's COUNT, each step from the last, and gives the value reached.
template <typename Step>
const Bytes& Follow(Chain& chain, const VectorRecord& record, const Bytes& seed, size_t seedLength, Step step)
{
    const long long count = record.Number({"COUNT"});
    if (chain.file != record.File() || count != chain.count + 1 || count == 0) {
        chain.file = record.File();
        chain.count = -1;
        chain.value = seed;
        chain.length = seedLength;
        if (count > 1000)
            throw Malformed{"COUNT out of range"};
    }
    while (chain.count < count) {
        step(chain);
        ++chain.count;
    }
    return chain.value;
}

Bytes Digest(DigestId d, const Bytes& message, size_t length = 0)
{
    Veltra::MacParams params;
    params.length = static_cast<int32_t>(length);
    engine::Outcome outcome = engine::WholeMac(d, Bytes(), message, params);
    if (!outcome.ok)
        throw Malformed{"the digest failed with code " + std::to_string(outcome.code)};
    return std::move(outcome.bytes);
}

} // namespace

Check CmacCheck()
{
    return [](const VectorRecord& record, Tally& tally) {
        const bool tripleDes = record.Has("KEY1");
        const Bytes key = tripleDes ? TripleDesKey(CipherId::TripleDes3Keys)(record) : record.Hex({"KEY"});
        Veltra::MacParams params;
        params.cipher = CmacCipher(key.size(), tripleDes);
        ExpectOutcome(tally, record, "CMAC",
                      engine::StreamMac(DigestId::Cmac, key, record.HexOrEmpty({"MESSAGE"}), params),
                      record.Hex({"OUTPUT"}));
    };
}

Check HkdfCheck()
{
    return [](const VectorRecord& record, Tally& tally) {
        Veltra::KeyGenParams params = Method(Veltra::KeyMethod::Hkdf);
        params.digest = ShaNamed(record.Text({"HASH"}));
        const Bytes ikm = record.Hex({"IKM"});
        const Bytes salt = record.HexOrEmpty({"SALT"});
        const Bytes info = record.HexOrEmpty({"INFO"});
        const Bytes okm = record.Hex({"OKM"});
        if (static_cast<long long>(okm.size()) != record.Number({"L"}))
            throw Malformed{"OKM is not L bytes long"};
        params.info = info;
        ExpectOutcome(tally, record, "HKDF", engine::DeriveRaw(params, ikm, salt, okm.size()), okm);
        if (!record.Has("PRK"))
            return;
        // The two steps apart: extract gives PRK, and expand makes OKM of it.
        const Bytes prk = record.Hex({"PRK"});
        params.method = Veltra::KeyMethod::HkdfExtract;
        ExpectOutcome(tally, record, "HKDF-Extract", engine::DeriveRaw(params, ikm, salt, prk.size()), prk);
        params.method = Veltra::KeyMethod::HkdfExpand;
        ExpectOutcome(tally, record, "HKDF-Expand", engine::DeriveRaw(params, prk, Bytes(), okm.size()), okm);
    };
}

Check KbkdfCheck()
{
    return [](const VectorRecord& record, Tally& tally) {
        // OpenSSL 3.0's KBKDF puts a 32-bit counter before the fixed input data.
        if (record.Text({"CTRLOCATION"}) != "BEFORE_FIXED" || record.Text({"RLEN"}) != "32_BITS")
            throw Skip{
                "counter of 8 to 24 bits or after the fixed data (OpenSSL 3.0 has a 32-bit one first)"};
        Veltra::KeyGenParams params = Method(Veltra::KeyMethod::Kbkdf);
        const std::string prf = record.Text({"PRF"});
        if (prf == "CMAC_AES128")
            params.cmacCipher = CipherId::Aes128;
        else if (prf == "CMAC_AES192")
            params.cmacCipher = CipherId::Aes192;
        else if (prf == "CMAC_AES256")
            params.cmacCipher = CipherId::Aes256;
        else if (prf == "CMAC_TDES2")
            params.cmacCipher = CipherId::TripleDes2Keys;
        else if (prf == "CMAC_TDES3")
            params.cmacCipher = CipherId::TripleDes3Keys;
        else if (prf.rfind("HMAC_", 0) == 0)
            params.digest = ShaNamed(prf.substr(5));
        else
            throw Malformed{"unknown PRF " + prf};
        const Bytes fixed = record.Hex({"FIXEDINPUTDATA"});
        params.info = fixed;
        const Bytes expected = record.Hex({"KO"});
        if (expected.size() != Bytes8(record.Number({"L"})))
            throw Malformed{"KO is not L bits long"};
        ExpectOutcome(tally, record, "KBKDF",
                      engine::DeriveRaw(params, record.Hex({"KI"}), Bytes(), expected.size()), expected);
    };
}

Check X963Check()
{
    return [](const VectorRecord& record, Tally& tally) {
        Veltra::KeyGenParams params = Method(Veltra::KeyMethod::X963);
        params.digest = ShaNamed(record.Text({"SECTION"}));
        const Bytes info = record.HexOrEmpty({"SHAREDINFO"});
        params.info = info;
        const Bytes expected = record.Hex({"KEY_DATA"});
        if (expected.size() != Bytes8(record.Number({"KEY DATA LENGTH"})))
            throw Malformed{"key_data is not its length"};
        ExpectOutcome(tally, record, "X9.63",
                      engine::DeriveRaw(params, record.Hex({"Z"}), Bytes(), expected.size()), expected);
    };
}

Check ShakeCheck(const char* digestName)
{
    return [digestName](const VectorRecord& record, Tally& tally) {
        const size_t outputLength = Bytes8(record.Number({"OUTPUTLEN"}));
        // ShortMsg and LongMsg give the length in bits and an empty message as 00; VariableOut
        // gives its messages whole.
        Bytes message = record.Hex({"MSG"});
        if (record.Has("LEN") && record.Number({"LEN"}) == 0)
            message.clear();
        else if (record.Has("LEN") && message.size() != Bytes8(record.Number({"LEN"})))
            throw Malformed{"message is not Len bits long"};
        Veltra::MacParams params;
        params.length = static_cast<int32_t>(outputLength);
        ExpectOutcome(tally, record, "SHAKE",
                      engine::StreamMac(DigestNamed(digestName), Bytes(), message, params),
                      record.Hex({"OUTPUT"}));
    };
}

// SHAVS §6.4: each record's digest ends a chain of 1000 steps over the last three digests.
Check ShaMonteCheck(const char* digestName)
{
    auto chain = std::make_shared<Chain>();
    return [digestName, chain](const VectorRecord& record, Tally& tally) {
        const DigestId d = DigestNamed(digestName);
        const Bytes& reached = Follow(*chain, record, record.Hex({"SEED"}), 0, [d](Chain& at) {
            Bytes a = at.value;
            Bytes b = at.value;
            Bytes c = at.value;
            for (int i = 3; i < 1003; ++i) {
                Bytes message = a;
                message.insert(message.end(), b.begin(), b.end());
                message.insert(message.end(), c.begin(), c.end());
                a = std::move(b);
                b = std::move(c);
                c = Digest(d, message);
            }
            at.value = std::move(c);
        });
        ExpectBytes(tally, record, "Monte Carlo digest", reached, record.Hex({"MD"}));
    };
}

Check MonteStepCheck(const char* digestName)
{
    return [digestName](const VectorRecord& record, Tally& tally) {
        ExpectBytes(tally, record, "Monte Carlo step", Digest(DigestNamed(digestName), record.Hex({"M"})),
                    record.Hex({"MDI"}));
    };
}

// SHA3VS §6.2.3: each record's digest is the seed hashed 1000 times over.
Check Sha3MonteCheck(const char* digestName)
{
    auto chain = std::make_shared<Chain>();
    return [digestName, chain](const VectorRecord& record, Tally& tally) {
        const DigestId d = DigestNamed(digestName);
        const Bytes& reached = Follow(*chain, record, record.Hex({"SEED"}), 0, [d](Chain& at) {
            for (int i = 0; i < 1000; ++i)
                at.value = Digest(d, at.value);
        });
        ExpectBytes(tally, record, "Monte Carlo digest", reached, record.Hex({"MD"}));
    };
}

// SHA3VS §6.3.3: 1000 steps each, each hashing the last output's first 16 bytes to an output
// whose length the last output's final two bytes choose.
Check ShakeMonteCheck(const char* digestName)
{
    auto chain = std::make_shared<Chain>();
    return [digestName, chain](const VectorRecord& record, Tally& tally) {
        const DigestId d = DigestNamed(digestName);
        const size_t least = static_cast<size_t>(record.Number({"MINIMUM OUTPUT LENGTH (BITS)"}) / 8);
        const size_t most = static_cast<size_t>(record.Number({"MAXIMUM OUTPUT LENGTH (BITS)"}) / 8);
        if (least < 1 || most < least)
            throw Malformed{"output lengths out of order"};
        const Bytes& reached = Follow(*chain, record, record.Hex({"MSG"}), most, [d, least, most](Chain& at) {
            for (int i = 0; i < 1000; ++i) {
                Bytes message = at.value;
                message.resize(16, 0);
                at.value = Digest(d, message, at.length);
                const size_t last = (size_t{at.value[at.value.size() - 2]} << 8) | at.value.back();
                at.length = least + last % (most - least + 1);
            }
        });
        ExpectBytes(tally, record, "Monte Carlo output", reached, record.Hex({"OUTPUT"}));
    };
}

} // namespace vectors
