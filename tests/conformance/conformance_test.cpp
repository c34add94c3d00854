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

CipherSpec Spec(std::vector<std::string> rows, int mode)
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

const std::vector<std::string> kAes = {"AES-128", "AES-192", "AES-256"};
const std::vector<std::string> kCamellia = {"Camellia-128", "Camellia-192", "Camellia-256"};

Check Aes(int mode)
{
    return CipherCheck(Spec(kAes, mode));
}

Check AesCfb1()
{
    CipherSpec spec = Spec(kAes, kCfb1);
    spec.bitTexts = true;
    return CipherCheck(spec);
}

Check Xts()
{
    CipherSpec spec = Spec({"AES-128", "AES-256"}, kXts);
    spec.iv = XtsTweak;
    spec.bitLength = "DATAUNITLEN";
    return CipherCheck(spec);
}

Check ChaCha20()
{
    CipherSpec spec = Spec({"ChaCha20"}, kStream);
    spec.iv = ChaCha20Iv;
    return CipherCheck(spec);
}

// The TDES validation files, run on one Triple-DES or DES row: each keying option's cell takes the
// rows whose keys it can hold. The interleaved (CBC-I, OFB-I) and pipelined (CFB-P) modes have no
// cell.
std::vector<Source> TripleDesFiles(const char* row)
{
    const int index = engine::CipherRow(row);
    const auto cell = [&](int mode) { return CipherCheck(WithKey(Spec({row}, mode), TripleDesKey(index))); };
    CipherSpec cfb1 = WithKey(Spec({row}, kCfb1), TripleDesKey(index));
    cfb1.bitTexts = true;
    return {
        Files("ciphers/3DES/ECB", R"(TECB.*\.rsp)", cell(kEcb)),
        Files("ciphers/3DES/CBC", R"(TCBC[^I].*\.rsp)", cell(kCbc)),
        Files("ciphers/3DES/OFB", R"(TOFB[^I].*\.rsp)", cell(kOfb)),
        Files("ciphers/3DES/CFB", R"(TCFB1[^0-9].*\.rsp)", CipherCheck(cfb1)),
        Files("ciphers/3DES/CFB", R"(TCFB8.*\.rsp)", cell(kCfb8)),
        Files("ciphers/3DES/CFB", R"(TCFB64.*\.rsp)", cell(kCfb)),
        Files("ciphers/3DES/CBC", R"(TCBCI.*\.rsp)", SkipAll("interleaved mode")),
        Files("ciphers/3DES/OFB", R"(TOFBI.*\.rsp)", SkipAll("interleaved mode")),
        Files("ciphers/3DES/CFB", R"(TCFBP.*\.rsp)", SkipAll("pipelined mode")),
    };
}

// One file per mode for a cipher of one catalogue row.
std::vector<Source> ModeFiles(const std::string& folder, const std::string& row,
                              std::initializer_list<std::pair<const char*, int>> files)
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
        {"AesEcb", "AES-ECB", {Files("ciphers/AES/ECB", R"(.*\.rsp)", Aes(kEcb))}},
        {"AesCbc", "AES-CBC", {Files("ciphers/AES/CBC", R"(.*\.rsp)", Aes(kCbc))}},
        {"AesCfb1", "AES-CFB1", {Files("ciphers/AES/CFB", R"(CFB1[^0-9].*\.rsp)", AesCfb1())}},
        {"AesCfb8", "AES-CFB8", {Files("ciphers/AES/CFB", R"(CFB8.*\.rsp)", Aes(kCfb8))}},
        {"AesCfb128", "AES-CFB128", {Files("ciphers/AES/CFB", R"(CFB128.*\.rsp)", Aes(kCfb))}},
        {"AesOfb", "AES-OFB", {Files("ciphers/AES/OFB", R"(.*\.rsp)", Aes(kOfb))}},
        {"AesCtr", "AES-CTR", {Files("ciphers/AES/CTR", R"(.*\.txt)", Aes(kCtr))}},
        // IEEE P1619 / SP 800-38E (XTSVS), the tweak given whole or as a data unit number.
        {"AesXts",
         "AES-XTS",
         {Files("ciphers/AES/XTS/tweak-128hexstr", R"(.*\.rsp)", Xts()),
          Files("ciphers/AES/XTS/tweak-dataunitseqno", R"(.*\.rsp)", Xts())}},
        // SP 800-38D (GCMVS), invalid tags included.
        {"AesGcm", "AES-GCM", {Files("ciphers/AES/GCM", R"(.*\.rsp)", AeadCheck(kAes, kGcm))}},
        // SP 800-38C (CCMVS); the DVPT files hold the invalid rows.
        {"AesCcm", "AES-CCM", {Files("ciphers/AES/CCM", R"(.*\.rsp)", AeadCheck(kAes, kCcm))}},
        // RFC 7253 and OpenSSL's OCB vectors.
        {"AesOcb", "AES-OCB", {Files("ciphers/AES/OCB3", R"(.*\.txt)", AeadCheck(kAes, kOcb))}},
        // SP 800-38F (KWVS). The inverse-cipher files and TDEA's TKW use functions no cell offers:
        // the catalogue's Triple-DES wrap is the RFC 3217 one.
        {"KeyWrap",
         "Key wrap (KW, TKW)",
         {Files(kw, R"(KW_A[ED]_\d+\.txt)", WrapCheck(kWrap)),
          Files(kw, R"(KW_A[ED]_\d+_inv\.txt)", SkipAll("inverse cipher")),
          Files(kw, R"(TKW_.*\.txt)", SkipAll("TKW (no catalogue cell)"))}},
        {"KeyWrapPad",
         "Key wrap with padding (KWP)",
         {Files(kw, R"(KWP_A[ED]_\d+\.txt)", WrapCheck(kWrapPad)),
          Files(kw, R"(KWP_A[ED]_\d+_inv\.txt)", SkipAll("inverse cipher")),
          Files("keywrap", R"(kwp_botan\.txt)", WrapCheck(kWrapPad))}},

        // NIST TDES validation suite (SP 800-20 known answers, multi-block files).
        {"TripleDes", "3 Keys Triple-DES", TripleDesFiles("3 Keys Triple-DES")},
        {"TripleDes2Keys", "2 Keys Triple-DES", TripleDesFiles("2 Keys Triple-DES")},
        {"Des", "DES (Triple-DES files with one key)", TripleDesFiles("DES")},

        // NTT's Camellia test vectors (ECB) and OpenSSL's (RFC 3713 keys) for the other modes.
        {"Camellia",
         "Camellia",
         {Source{"ciphers/Camellia", R"(camellia-\d+-ecb\.txt)", "C", CipherCheck(Spec(kCamellia, kEcb))},
          Files("ciphers/Camellia", R"(camellia-cbc\.txt)", CipherCheck(Spec(kCamellia, kCbc))),
          Files("ciphers/Camellia", R"(camellia-cfb\.txt)", CipherCheck(Spec(kCamellia, kCfb))),
          Files("ciphers/Camellia", R"(camellia-ofb\.txt)", CipherCheck(Spec(kCamellia, kOfb)))}},
        // RFC 4269 (ECB), RFC 4196 (CBC) and the package's own CFB and OFB files.
        {"Seed", "SEED",
         ModeFiles("ciphers/SEED", "Seed",
                   {{R"(rfc-4269\.txt)", kEcb},
                    {R"(rfc-4196\.txt)", kCbc},
                    {R"(seed-cfb\.txt)", kCfb},
                    {R"(seed-ofb\.txt)", kOfb}})},
        {"Cast5", "CAST5",
         ModeFiles("ciphers/CAST5", "Cast5",
                   {{R"(cast5-ecb\.txt)", kEcb},
                    {R"(cast5-cbc\.txt)", kCbc},
                    {R"(cast5-cfb\.txt)", kCfb},
                    {R"(cast5-ofb\.txt)", kOfb},
                    {R"(cast5-ctr\.txt)", kCtr}})},
        {"Idea", "IDEA",
         ModeFiles("ciphers/IDEA", "IDEA",
                   {{R"(idea-ecb\.txt)", kEcb},
                    {R"(idea-cbc\.txt)", kCbc},
                    {R"(idea-cfb\.txt)", kCfb},
                    {R"(idea-ofb\.txt)", kOfb}})},
        // Schneier's Blowfish vectors.
        {"Blowfish",
         "Blowfish",
         {Files("ciphers/Blowfish", R"(bf-ecb\.txt)",
                CipherCheck(WithKey(Spec({"Blowfish"}, kEcb), BlowfishKey()))),
          Files("ciphers/Blowfish", R"(bf-cbc\.txt)", CipherCheck(Spec({"Blowfish"}, kCbc))),
          Files("ciphers/Blowfish", R"(bf-cfb\.txt)", CipherCheck(Spec({"Blowfish"}, kCfb))),
          Files("ciphers/Blowfish", R"(bf-ofb\.txt)", CipherCheck(Spec({"Blowfish"}, kOfb)))}},
        // draft-ribose-cfrg-sm4-10, appendix A.
        {"Sm4", "SM4",
         ModeFiles("ciphers/SM4", "SM4",
                   {{R"(.*-ecb\.txt)", kEcb},
                    {R"(.*-cbc\.txt)", kCbc},
                    {R"(.*-cfb\.txt)", kCfb},
                    {R"(.*-ofb\.txt)", kOfb},
                    {R"(.*-ctr\.txt)", kCtr}})},

        // RFC 7539 appendix A.2, and OpenSSL's and BoringSSL's AEAD files.
        {"ChaCha20", "ChaCha20", {Files("ciphers/ChaCha20", R"(rfc7539\.txt)", ChaCha20())}},
        {"ChaCha20Poly1305",
         "ChaCha20-Poly1305",
         {Files("ciphers/ChaCha20Poly1305", R"(.*\.txt)", AeadCheck({"ChaCha20"}, kPoly1305))}},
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
