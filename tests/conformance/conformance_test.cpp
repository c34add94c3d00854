// Conformance of every catalogue family that Debian's python3-cryptography-vectors holds vectors
// for: NIST CAVP files (SP 800-38A/C/D/E/F, FIPS 180-4, FIPS 202, the TDES and AES validation
// suites) and the RFC and reference files the package ships, read where the package installs
// them. Rows a cell cannot take are skipped and counted; every family prints its counts.

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>

#include "CatalogueEngine.h"
#include "Checks.h"
#include "Family.h"
#include "tests/crypto/CryptoTestSupport.h"

using namespace Veltra;

namespace {

const std::filesystem::path kVectors = VARNEL_VECTORS_DIR;

// Files of one folder, all read with the record key COUNT.
Source Files(std::string folder, std::string pattern, Check check)
{
    return Source{std::move(folder), std::move(pattern), "COUNT", std::move(check)};
}

CipherSpec Spec(std::vector<CipherId> rows, ModeId mode)
{
    CipherSpec spec;
    spec.rows = std::move(rows);
    spec.mode = mode;
    return spec;
}

CipherSpec WithKey(CipherSpec spec, BytesReader key)
{
    spec.key = std::move(key);
    return spec;
}

const std::vector<CipherId> kAes = {CipherId::Aes128, CipherId::Aes192, CipherId::Aes256};
const std::vector<CipherId> kCamellia = {CipherId::Camellia128, CipherId::Camellia192, CipherId::Camellia256};

Check Aes(ModeId mode)
{
    return CipherCheck(Spec(kAes, mode));
}

Check AesCfb1()
{
    CipherSpec spec = Spec(kAes, ModeId::Cfb1);
    spec.bitTexts = true;
    return CipherCheck(spec);
}

Check Xts()
{
    CipherSpec spec = Spec({CipherId::Aes128, CipherId::Aes256}, ModeId::Xts);
    spec.iv = XtsTweak;
    spec.bitLength = "DATAUNITLEN";
    return CipherCheck(spec);
}

Check ChaCha20()
{
    CipherSpec spec = Spec({CipherId::ChaCha20}, ModeId::Stream);
    spec.iv = ChaCha20Iv;
    return CipherCheck(spec);
}

// The TDES validation files, run on one Triple-DES or DES row: each keying option's cell takes the
// rows whose keys it can hold. The interleaved (CBC-I, OFB-I) and pipelined (CFB-P) modes have no
// cell.
std::vector<Source> TripleDesFiles(CipherId row)
{
    const auto cell = [&](ModeId mode) { return CipherCheck(WithKey(Spec({row}, mode), TripleDesKey(row))); };
    CipherSpec cfb1 = WithKey(Spec({row}, ModeId::Cfb1), TripleDesKey(row));
    cfb1.bitTexts = true;
    return {
        Files("ciphers/3DES/ECB", R"(TECB.*\.rsp)", cell(ModeId::Ecb)),
        Files("ciphers/3DES/CBC", R"(TCBC[^I].*\.rsp)", cell(ModeId::Cbc)),
        Files("ciphers/3DES/OFB", R"(TOFB[^I].*\.rsp)", cell(ModeId::Ofb)),
        Files("ciphers/3DES/CFB", R"(TCFB1[^0-9].*\.rsp)", CipherCheck(cfb1)),
        Files("ciphers/3DES/CFB", R"(TCFB8.*\.rsp)", cell(ModeId::Cfb8)),
        Files("ciphers/3DES/CFB", R"(TCFB64.*\.rsp)", cell(ModeId::Cfb)),
        Files("ciphers/3DES/CBC", R"(TCBCI.*\.rsp)", SkipAll("interleaved mode")),
        Files("ciphers/3DES/OFB", R"(TOFBI.*\.rsp)", SkipAll("interleaved mode")),
        Files("ciphers/3DES/CFB", R"(TCFBP.*\.rsp)", SkipAll("pipelined mode")),
    };
}

// One file per mode for a cipher of one catalogue row.
std::vector<Source> ModeFiles(const std::string& folder, CipherId row,
                              std::initializer_list<std::pair<const char*, ModeId>> files)
{
    std::vector<Source> sources;
    for (const auto& [pattern, mode] : files)
        sources.push_back(Files(folder, pattern, CipherCheck(Spec({row}, mode))));
    return sources;
}

std::vector<Source> DigestFiles(const char* folder, const char* pattern, const char* digest)
{
    return {Source{folder, pattern, "MD", DigestCheck(digest)}};
}

Source HmacFile(const char* name, const char* digest)
{
    return Source{"HMAC", name, "MD", HmacCheck(digest)};
}

std::vector<Family> Families()
{
    const std::string kw = "keywrap/kwtestvectors";
    return {
        // NIST SP 800-38A (AESAVS known-answer and multi-block files), RFC 3686 for CTR.
        {"AesEcb", "AES-ECB", {Files("ciphers/AES/ECB", R"(.*\.rsp)", Aes(ModeId::Ecb))}},
        {"AesCbc", "AES-CBC", {Files("ciphers/AES/CBC", R"(.*\.rsp)", Aes(ModeId::Cbc))}},
        {"AesCfb1", "AES-CFB1", {Files("ciphers/AES/CFB", R"(CFB1[^0-9].*\.rsp)", AesCfb1())}},
        {"AesCfb8", "AES-CFB8", {Files("ciphers/AES/CFB", R"(CFB8.*\.rsp)", Aes(ModeId::Cfb8))}},
        {"AesCfb128", "AES-CFB128", {Files("ciphers/AES/CFB", R"(CFB128.*\.rsp)", Aes(ModeId::Cfb))}},
        {"AesOfb", "AES-OFB", {Files("ciphers/AES/OFB", R"(.*\.rsp)", Aes(ModeId::Ofb))}},
        {"AesCtr", "AES-CTR", {Files("ciphers/AES/CTR", R"(.*\.txt)", Aes(ModeId::Ctr))}},
        // IEEE P1619 / SP 800-38E (XTSVS), the tweak given whole or as a data unit number.
        {"AesXts",
         "AES-XTS",
         {Files("ciphers/AES/XTS/tweak-128hexstr", R"(.*\.rsp)", Xts()),
          Files("ciphers/AES/XTS/tweak-dataunitseqno", R"(.*\.rsp)", Xts())}},
        // SP 800-38D (GCMVS), invalid tags included.
        {"AesGcm", "AES-GCM", {Files("ciphers/AES/GCM", R"(.*\.rsp)", AeadCheck(kAes, ModeId::Gcm))}},
        // SP 800-38C (CCMVS); the DVPT files hold the invalid rows.
        {"AesCcm", "AES-CCM", {Files("ciphers/AES/CCM", R"(.*\.rsp)", AeadCheck(kAes, ModeId::Ccm))}},
        // RFC 7253 and OpenSSL's OCB vectors.
        {"AesOcb", "AES-OCB", {Files("ciphers/AES/OCB3", R"(.*\.txt)", AeadCheck(kAes, ModeId::Ocb))}},
        // SP 800-38F (KWVS). The inverse-cipher files and TDEA's TKW use functions no cell offers:
        // the catalogue's Triple-DES wrap is the RFC 3217 one.
        {"KeyWrap",
         "Key wrap (KW, TKW)",
         {Files(kw, R"(KW_A[ED]_\d+\.txt)", WrapCheck(ModeId::Wrap)),
          Files(kw, R"(KW_A[ED]_\d+_inv\.txt)", SkipAll("inverse cipher")),
          Files(kw, R"(TKW_.*\.txt)", SkipAll("TKW (no catalogue cell)"))}},
        {"KeyWrapPad",
         "Key wrap with padding (KWP)",
         {Files(kw, R"(KWP_A[ED]_\d+\.txt)", WrapCheck(ModeId::WrapPad)),
          Files(kw, R"(KWP_A[ED]_\d+_inv\.txt)", SkipAll("inverse cipher")),
          Files("keywrap", R"(kwp_botan\.txt)", WrapCheck(ModeId::WrapPad))}},

        // NIST TDES validation suite (SP 800-20 known answers, multi-block files).
        {"TripleDes", "3 Keys Triple-DES", TripleDesFiles(CipherId::TripleDes3Keys)},
        {"TripleDes2Keys", "2 Keys Triple-DES", TripleDesFiles(CipherId::TripleDes2Keys)},
        {"Des", "DES (Triple-DES files with one key)", TripleDesFiles(CipherId::Des)},

        // NTT's Camellia test vectors (ECB) and OpenSSL's (RFC 3713 keys) for the other modes.
        {"Camellia",
         "Camellia",
         {Source{"ciphers/Camellia", R"(camellia-\d+-ecb\.txt)", "C",
                 CipherCheck(Spec(kCamellia, ModeId::Ecb))},
          Files("ciphers/Camellia", R"(camellia-cbc\.txt)", CipherCheck(Spec(kCamellia, ModeId::Cbc))),
          Files("ciphers/Camellia", R"(camellia-cfb\.txt)", CipherCheck(Spec(kCamellia, ModeId::Cfb))),
          Files("ciphers/Camellia", R"(camellia-ofb\.txt)", CipherCheck(Spec(kCamellia, ModeId::Ofb)))}},
        // RFC 4269 (ECB), RFC 4196 (CBC) and the package's own CFB and OFB files.
        {"Seed", "SEED",
         ModeFiles("ciphers/SEED", CipherId::Seed,
                   {{R"(rfc-4269\.txt)", ModeId::Ecb},
                    {R"(rfc-4196\.txt)", ModeId::Cbc},
                    {R"(seed-cfb\.txt)", ModeId::Cfb},
                    {R"(seed-ofb\.txt)", ModeId::Ofb}})},
        {"Cast5", "CAST5",
         ModeFiles("ciphers/CAST5", CipherId::Cast5,
                   {{R"(cast5-ecb\.txt)", ModeId::Ecb},
                    {R"(cast5-cbc\.txt)", ModeId::Cbc},
                    {R"(cast5-cfb\.txt)", ModeId::Cfb},
                    {R"(cast5-ofb\.txt)", ModeId::Ofb},
                    {R"(cast5-ctr\.txt)", ModeId::Ctr}})},
        {"Idea", "IDEA",
         ModeFiles("ciphers/IDEA", CipherId::Idea,
                   {{R"(idea-ecb\.txt)", ModeId::Ecb},
                    {R"(idea-cbc\.txt)", ModeId::Cbc},
                    {R"(idea-cfb\.txt)", ModeId::Cfb},
                    {R"(idea-ofb\.txt)", ModeId::Ofb}})},
        // Schneier's Blowfish vectors.
        {"Blowfish",
         "Blowfish",
         {Files("ciphers/Blowfish", R"(bf-ecb\.txt)",
                CipherCheck(WithKey(Spec({CipherId::Blowfish}, ModeId::Ecb), BlowfishKey()))),
          Files("ciphers/Blowfish", R"(bf-cbc\.txt)", CipherCheck(Spec({CipherId::Blowfish}, ModeId::Cbc))),
          Files("ciphers/Blowfish", R"(bf-cfb\.txt)", CipherCheck(Spec({CipherId::Blowfish}, ModeId::Cfb))),
          Files("ciphers/Blowfish", R"(bf-ofb\.txt)", CipherCheck(Spec({CipherId::Blowfish}, ModeId::Ofb)))}},
        // draft-ribose-cfrg-sm4-10, appendix A.
        {"Sm4", "SM4",
         ModeFiles("ciphers/SM4", CipherId::Sm4,
                   {{R"(.*-ecb\.txt)", ModeId::Ecb},
                    {R"(.*-cbc\.txt)", ModeId::Cbc},
                    {R"(.*-cfb\.txt)", ModeId::Cfb},
                    {R"(.*-ofb\.txt)", ModeId::Ofb},
                    {R"(.*-ctr\.txt)", ModeId::Ctr}})},

        // RFC 7539 appendix A.2, and OpenSSL's and BoringSSL's AEAD files.
        {"ChaCha20", "ChaCha20", {Files("ciphers/ChaCha20", R"(rfc7539\.txt)", ChaCha20())}},
        {"ChaCha20Poly1305",
         "ChaCha20-Poly1305",
         {Files("ciphers/ChaCha20Poly1305", R"(.*\.txt)",
                AeadCheck({CipherId::ChaCha20}, ModeId::Poly1305))}},
        {"Poly1305", "Poly1305", {Files("poly1305", R"(rfc7539\.txt)", Poly1305Check())}},

        // FIPS 180-4 (SHAVS) and FIPS 202 (SHA3VS) byte-oriented files; RFC 1321; the RIPEMD-160
        // page's vectors; the SM3 standard's examples; the BLAKE2 reference vectors.
        {"Md5", "MD5", DigestFiles("hashes/MD5", R"(rfc-1321\.txt)", "md5")},
        {"Sha1", "SHA-1", DigestFiles("hashes/SHA1", R"(SHA1(Short|Long)Msg\.rsp)", "sha1")},
        {"Sha224", "SHA-224", DigestFiles("hashes/SHA2", R"(SHA224(Short|Long)Msg\.rsp)", "sha224")},
        {"Sha256", "SHA-256", DigestFiles("hashes/SHA2", R"(SHA256(Short|Long)Msg\.rsp)", "sha256")},
        {"Sha384", "SHA-384", DigestFiles("hashes/SHA2", R"(SHA384(Short|Long)Msg\.rsp)", "sha384")},
        {"Sha512", "SHA-512", DigestFiles("hashes/SHA2", R"(SHA512(Short|Long)Msg\.rsp)", "sha512")},
        {"Sha3_224", "SHA3-224", DigestFiles("hashes/SHA3", R"(SHA3_224(Short|Long)Msg\.rsp)", "sha3-224")},
        {"Sha3_256", "SHA3-256", DigestFiles("hashes/SHA3", R"(SHA3_256(Short|Long)Msg\.rsp)", "sha3-256")},
        {"Sha3_384", "SHA3-384", DigestFiles("hashes/SHA3", R"(SHA3_384(Short|Long)Msg\.rsp)", "sha3-384")},
        {"Sha3_512", "SHA3-512", DigestFiles("hashes/SHA3", R"(SHA3_512(Short|Long)Msg\.rsp)", "sha3-512")},
        {"Sm3", "SM3", DigestFiles("hashes/SM3", R"(oscca\.txt)", "sm3")},
        {"RipeMd160", "RIPEMD-160", DigestFiles("hashes/ripemd160", R"(ripevectors\.txt)", "ripemd160")},
        {"Blake2s", "BLAKE2s-256", DigestFiles("hashes/blake2", R"(blake2s\.txt)", "blake2s256")},
        {"Blake2b", "BLAKE2b-512", DigestFiles("hashes/blake2", R"(blake2b\.txt)", "blake2b512")},

        // RFC 2202, RFC 2286 and RFC 4231.
        {"Hmac",
         "HMAC",
         {HmacFile(R"(rfc-2202-md5\.txt)", "md5"), HmacFile(R"(rfc-2202-sha1\.txt)", "sha1"),
          HmacFile(R"(rfc-2286-ripemd160\.txt)", "ripemd160"), HmacFile(R"(rfc-4231-sha224\.txt)", "sha224"),
          HmacFile(R"(rfc-4231-sha256\.txt)", "sha256"), HmacFile(R"(rfc-4231-sha384\.txt)", "sha384"),
          HmacFile(R"(rfc-4231-sha512\.txt)", "sha512")}},
        // RFC 6070 and RFC 7914 §12.
        {"Pbkdf2", "PBKDF2", {Files("KDF", R"(rfc-6070-PBKDF2-SHA1\.txt)", Pbkdf2Check("sha1"))}},
        {"Scrypt", "scrypt", {Files("KDF", R"(scrypt\.txt)", ScryptCheck())}},
    };
}

class ConformanceTest : public ::testing::TestWithParam<Family>
{
};

TEST_P(ConformanceTest, MatchesEveryVectorItCanTake)
{
    ASSERT_TRUE(std::filesystem::is_directory(kVectors))
        << "the vector files of python3-cryptography-vectors are not at " << kVectors
        << ": install the package (scripts/install-deps.sh)";
    const Family& family = GetParam();
    Tally tally;
    RunFamily(kVectors, family, tally);

    std::cout << "[conformance] " << tally.Summary(family.title) << std::endl;
    EXPECT_GT(tally.RanCount(), 0) << "no row of " << family.title << " ran";
    constexpr size_t kListed = 25;
    const std::vector<std::string>& faults = tally.Faults();
    for (size_t i = 0; i < faults.size() && i < kListed; ++i)
        ADD_FAILURE() << faults[i];
    if (faults.size() > kListed)
        ADD_FAILURE() << "... and " << faults.size() - kListed << " more";
}

INSTANTIATE_TEST_SUITE_P(Vectors, ConformanceTest, ::testing::ValuesIn(Families()), RowName());

} // namespace
