// Key derivations of the cipher context: known answers from the standards, the scrypt limits,
// the BytesToKey salt rules, and what each method leaves in the key and IV arrays.

#include <gtest/gtest.h>

#include "tests/support/CryptoTestSupport.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <span>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

#include "buffer/AutoBuff.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/kdf/KeyGeneration.h"
#include "crypto/ciphers/SymCryptoCtx.h"

namespace {

using Veltra::SymCryptoCtx;

constexpr int32_t kScryptMemoryLimit = 0x20000000; // what the window passes: 512 MiB

std::string ToHex(const uint8_t* bytes, int count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

class DerivationTest : public ::testing::Test
{
protected:
    void Select(const EVP_CIPHER* cipher) { ASSERT_TRUE(ctx.SelectCipher(cipher)); }
    std::string Key() const { return ToHex(ctx.KeyBytes(), ctx.KeyLength()); }
    std::string Iv() const { return ToHex(ctx.IvBytes(), ctx.IvLength()); }
    std::string WholeKey() const { return ToHex(ctx.KeyBytes(), SymCryptoCtx::kKeySize); }
    std::string WholeIv() const { return ToHex(ctx.IvBytes(), SymCryptoCtx::kIvSize); }

    SymCryptoCtx ctx;
};

// Raw output of DeriveBytes, as long as asked, in upper-case hex; empty on a failure.
std::string RawOutput(Veltra::KeyGenParams params, Veltra::KeyMethod method, std::string_view passBytes,
                      std::string_view saltBytes, size_t length)
{
    params.method = method;
    AutoBuff pass;
    AutoBuff salt;
    pass.Assign(passBytes.data(), static_cast<int32_t>(passBytes.size()));
    salt.Assign(saltBytes.data(), static_cast<int32_t>(saltBytes.size()));
    std::vector<uint8_t> out(length);
    if (Veltra::DeriveBytes(params, pass, salt, out) != Veltra::KeyGenStatus::Ok)
        return "";
    return ToHex(out.data(), static_cast<int>(out.size()));
}

Veltra::DigestId CatalogueDigest(std::string_view libraryName)
{
    for (const Veltra::DigestId d : Veltra::AllDigests)
        if (libraryName == Veltra::LibraryName(d))
            return d;
    ADD_FAILURE() << libraryName << " is no catalogue digest";
    return Veltra::DigestId::Sha256;
}

std::string Bytes(std::string_view hex)
{
    const std::vector<uint8_t> bytes = FromHex(hex);
    return std::string(bytes.begin(), bytes.end());
}

const std::string kZeroKey(2 * SymCryptoCtx::kKeySize, '0');
const std::string kZeroIv(2 * SymCryptoCtx::kIvSize, '0');

// ---------------------------------------------------------------------------------------------
// scrypt known answers: RFC 7914 section 12. The key is as long as the cipher's key, so the 64-byte
// vectors are checked in full with AES-256 XTS (64-byte key) and by prefix with AES-256 CBC (32):
// scrypt ends in PBKDF2, whose output blocks do not depend on the requested length.

struct ScryptCase {
    const char* name;
    std::string_view pass;
    std::string_view salt;
    int32_t n, r, p;
    const EVP_CIPHER* (*cipher)();
    const char* expected;
};

const ScryptCase kScryptCases[] = {
    {"EmptyPassAndSalt_N16", "", "", 16, 1, 1, EVP_aes_256_xts,
     "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442"
     "fcd0069ded0948f8326a753a0fc81f17e8d3e0fb2e0d3628cf35e20c38d18906"},
    {"Password_NaCl_N1024_r8_p16", "password", "NaCl", 1024, 8, 16, EVP_aes_256_xts,
     "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b373162"
     "2eaf30d92e22a3886ff109279d9830dac727afb94a83ee6d8360cbdfa2cc0640"},
    // N = 2^14, r = 8, p = 1 are also the window's defaults.
    {"PleaseLetMeIn_N16384_r8_p1", "pleaseletmein", "SodiumChloride", 16384, 8, 1, EVP_aes_256_cbc,
     "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2"},
};

void PrintTo(const ScryptCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScryptKnownAnswer : public DerivationTest, public ::testing::WithParamInterface<ScryptCase>
{
};

TEST_P(ScryptKnownAnswer, MatchesRfc7914)
{
    const ScryptCase& c = GetParam();
    Select(c.cipher());
    AutoBuff pass;
    AutoBuff salt;
    Fill(pass, c.pass);
    Fill(salt, c.salt);
    ASSERT_TRUE(ctx.DeriveScrypt(pass, salt, c.n, c.r, c.p, kScryptMemoryLimit));
    EXPECT_EQ(Key(), Upper(c.expected));
    EXPECT_EQ(WholeKey().substr(Key().size()), kZeroKey.substr(Key().size()));
}

TEST_P(ScryptKnownAnswer, RawOutputOfTheVectorsLength)
{
    const ScryptCase& c = GetParam();
    Veltra::KeyGenParams params;
    params.scryptExponent = 0;
    while ((int32_t{1} << params.scryptExponent) < c.n)
        ++params.scryptExponent;
    params.scryptR = c.r;
    params.scryptP = c.p;
    const std::string expected = Upper(c.expected);
    EXPECT_EQ(RawOutput(params, Veltra::KeyMethod::Scrypt, c.pass, c.salt, expected.size() / 2), expected);
}

INSTANTIATE_TEST_SUITE_P(Rfc7914, ScryptKnownAnswer, ::testing::ValuesIn(kScryptCases), RowName());

// ---------------------------------------------------------------------------------------------
// scrypt parameters against the 512 MiB limit and OpenSSL's rules. OpenSSL needs
// 128·r·(N + 2) + 128·r·p bytes: N = 2^18, r = 8 fits (about 256 MiB), 2^19 does not.

struct ScryptLimitCase {
    const char* name;
    int32_t n, r, p;
    bool derives;
};

const ScryptLimitCase kScryptLimitCases[] = {
    {"N2e18_r8_FitsTheLimit", 1 << 18, 8, 1, true},
    {"N2e19_r8_ExceedsTheLimit", 1 << 19, 8, 1, false},
    {"N1_Refused", 1, 8, 1, false},
    {"NotAPowerOfTwo_Refused", 3, 8, 1, false},
    // 2^31 computed in floating point and truncated to 32 bits arrives as INT_MIN; sign extension
    // makes it 0xFFFFFFFF80000000, not a power of two.
    {"Exponent31_Refused", INT_MIN, 8, 1, false},
    {"r1_N2e15_BelowTwoToThe16r", 1 << 15, 1, 1, true},
    {"r1_N2e16_Refused", 1 << 16, 1, 1, false},
    {"r0_Refused", 16, 0, 1, false},
    {"p0_Refused", 16, 1, 0, false},
    {"NegativeR_Refused", 16, -1, 1, false},
};

void PrintTo(const ScryptLimitCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScryptLimits : public DerivationTest, public ::testing::WithParamInterface<ScryptLimitCase>
{
};

TEST_P(ScryptLimits, DerivesOnlyWithinOpenSslRules)
{
    const ScryptLimitCase& c = GetParam();
    Select(EVP_aes_256_cbc());
    // An earlier key must not survive a refused derivation.
    ASSERT_TRUE(ctx.GenerateRandom(false));
    AutoBuff pass;
    AutoBuff salt;
    Fill(pass, "pass");
    Fill(salt, "salt");
    EXPECT_EQ(ctx.DeriveScrypt(pass, salt, c.n, c.r, c.p, kScryptMemoryLimit), c.derives);
    if (c.derives)
        EXPECT_NE(Key(), kZeroKey.substr(0, 64));
    else
        EXPECT_EQ(WholeKey(), kZeroKey);
}

INSTANTIATE_TEST_SUITE_P(Parameters, ScryptLimits, ::testing::ValuesIn(kScryptLimitCases), RowName());

// ---------------------------------------------------------------------------------------------
// PBKDF2 known answers: RFC 6070 (HMAC-SHA-1) and RFC 7914 section 11 (HMAC-SHA-256). Compared as
// a prefix of the 64-byte AES-256 XTS key: each PBKDF2 output block is independent of the length.

struct Pbkdf2Case {
    const char* name;
    const char* digest;
    std::string_view pass;
    std::string_view salt;
    int32_t iterations;
    const char* expected;
};

using namespace std::string_view_literals;

const Pbkdf2Case kPbkdf2Cases[] = {
    {"Rfc6070_Sha1_c1", "sha1", "password", "salt", 1, "0c60c80f961f0e71f3a9b524af6012062fe037a6"},
    {"Rfc6070_Sha1_c2", "sha1", "password", "salt", 2, "ea6c014dc72d6f8ccd1ed92ace1d41f0d8de8957"},
    {"Rfc6070_Sha1_c4096", "sha1", "password", "salt", 4096, "4b007901b765489abead49d926f721d065a429c1"},
    {"Rfc6070_Sha1_LongPassAndSalt", "sha1", "passwordPASSWORDpassword",
     "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
    // Zero bytes inside pass phrase and salt count.
    {"Rfc6070_Sha1_ZeroBytesInside", "sha1", "pass\0word"sv, "sa\0lt"sv, 4096,
     "56fa6aa75548099dcc37d7f03425e0c3"},
    {"Rfc7914_Sha256_c1", "sha256", "passwd", "salt", 1,
     "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
     "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    {"Rfc7914_Sha256_c80000", "sha256", "Password", "NaCl", 80000,
     "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
     "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
};

void PrintTo(const Pbkdf2Case& c, std::ostream* out)
{
    *out << c.name;
}

class Pbkdf2KnownAnswer : public DerivationTest, public ::testing::WithParamInterface<Pbkdf2Case>
{
};

TEST_P(Pbkdf2KnownAnswer, MatchesPublishedVector)
{
    const Pbkdf2Case& c = GetParam();
    Select(EVP_aes_256_xts());
    AutoBuff pass;
    AutoBuff salt;
    Fill(pass, c.pass);
    Fill(salt, c.salt);
    ASSERT_TRUE(ctx.DerivePbkdf2(pass, salt, EVP_get_digestbyname(c.digest), c.iterations));
    const std::string expected = Upper(c.expected);
    EXPECT_EQ(Key().substr(0, expected.size()), expected);
}

TEST_P(Pbkdf2KnownAnswer, RawOutputOfTheVectorsLength)
{
    const Pbkdf2Case& c = GetParam();
    Veltra::KeyGenParams params;
    params.digest = CatalogueDigest(c.digest);
    params.iterations = c.iterations;
    const std::string expected = Upper(c.expected);
    EXPECT_EQ(RawOutput(params, Veltra::KeyMethod::Pbkdf2, c.pass, c.salt, expected.size() / 2), expected);
}

INSTANTIATE_TEST_SUITE_P(Published, Pbkdf2KnownAnswer, ::testing::ValuesIn(kPbkdf2Cases), RowName());

// ---------------------------------------------------------------------------------------------
// PKCS#12 key generation (RFC 7292 appendix B.2) with SHA-1: the vectors of the Bouncy Castle test
// suite, also in OpenSSL's evpkdf_pkcs12.txt. Their passwords are given already BMP-encoded with
// the terminating zero pair ("smeg", "queeg"), which is exactly how our pass bytes enter as they are.
// Compared as a prefix of the 32-byte AES-256 CBC key.

struct Pkcs12Case {
    const char* name;
    const char* passHex;
    const char* saltHex;
    int32_t id;
    int32_t iterations;
    const char* expected;
};

const Pkcs12Case kPkcs12Cases[] = {
    {"Smeg_Key_c1", "0073006D006500670000", "0A58CF64530D823F", 1, 1,
     "8AAAE6297B6CB04642AB5B077851284EB7128F1A2A7FBCA3"},
    {"Smeg_Iv_c1", "0073006D006500670000", "0A58CF64530D823F", 2, 1, "79993DFE048D3B76"},
    {"Smeg_Mac_c1", "0073006D006500670000", "3D83C0E4546AC140", 3, 1,
     "8D967D88F6CAA9D714800AB3D48051D63F73A312"},
    {"Queeg_Key_c1000", "007100750065006500670000", "1682C0FC5B3F7EC5", 1, 1000,
     "483DD6E919D7DE2E8E648BA8F862F3FBFBDC2BCB2C02957F"},
    {"Queeg_Iv_c1000", "007100750065006500670000", "1682C0FC5B3F7EC5", 2, 1000, "9D461D1B00355C50"},
    {"Queeg_Mac_c1000", "007100750065006500670000", "263216FCC2FAB31C", 3, 1000,
     "5EC4C7A80DF652294C3925B6489A7AB857C83476"},
};

void PrintTo(const Pkcs12Case& c, std::ostream* out)
{
    *out << c.name;
}

class Pkcs12KnownAnswer : public DerivationTest, public ::testing::WithParamInterface<Pkcs12Case>
{
};

TEST_P(Pkcs12KnownAnswer, MatchesPublishedVectorWithEncodedPassword)
{
    const Pkcs12Case& c = GetParam();
    Select(EVP_aes_256_cbc());
    AutoBuff pass;
    AutoBuff salt;
    FillHex(pass, c.passHex);
    FillHex(salt, c.saltHex);
    ASSERT_TRUE(ctx.DerivePkcs12(pass, salt, EVP_sha1(), c.iterations, c.id));
    const std::string expected = c.expected;
    EXPECT_EQ(Key().substr(0, expected.size()), expected);
}

TEST_P(Pkcs12KnownAnswer, RawOutputOfTheVectorsLength)
{
    const Pkcs12Case& c = GetParam();
    Veltra::KeyGenParams params;
    params.digest = Veltra::DigestId::Sha1;
    params.iterations = c.iterations;
    params.pkcs12Id = c.id;
    const std::string expected = c.expected;
    EXPECT_EQ(
        RawOutput(params, Veltra::KeyMethod::Pkcs12, Bytes(c.passHex), Bytes(c.saltHex), expected.size() / 2),
        expected);
}

INSTANTIATE_TEST_SUITE_P(BouncyCastle, Pkcs12KnownAnswer, ::testing::ValuesIn(kPkcs12Cases), RowName());

TEST_F(DerivationTest, Pkcs12DoesNotEncodeThePassPhrase)
{
    // "smeg" as typed must not give the key of its BMP form (first vector above).
    Select(EVP_aes_256_cbc());
    AutoBuff pass;
    AutoBuff salt;
    Fill(pass, "smeg");
    FillHex(salt, "0A58CF64530D823F");
    ASSERT_TRUE(ctx.DerivePkcs12(pass, salt, EVP_sha1(), 1, 1));
    EXPECT_NE(Key().substr(0, 48), "8AAAE6297B6CB04642AB5B077851284EB7128F1A2A7FBCA3");
}

TEST_F(DerivationTest, EmptyPassPhraseAndSaltDerive)
{
    Select(EVP_aes_256_cbc());
    AutoBuff empty;
    // PBKDF2-HMAC-SHA-256 of ("", "", 1, 32), as Python's hashlib.pbkdf2_hmac gives it.
    ASSERT_TRUE(ctx.DerivePbkdf2(empty, empty, EVP_sha256(), 1));
    EXPECT_EQ(Key(), Upper("f7ce0b653d2d72a4108cf5abe912ffdd777616dbbb27a70e8204f3ae2d0f6fad"));
    // RFC 7292 B.2 with both empty: I is empty, so every block is H(D), D being SHA-256's 64-byte
    // block of the id byte 1: SHA-256 of 64 bytes 01, as Python's hashlib gives it. OpenSSL's own
    // generator refuses this (it cannot allocate their empty concatenation).
    ASSERT_TRUE(ctx.DerivePkcs12(empty, empty, EVP_sha256(), 1, 1));
    EXPECT_EQ(Key(), "7C8975E1E60A5C8337F28EDF8C33C3B180360B7279644A9BC1AF3C51E6220BF5");
    AutoBuff some;
    Fill(some, "x");
    ASSERT_TRUE(ctx.DerivePkcs12(empty, some, EVP_sha256(), 1, 1));
    EXPECT_NE(Key(), kZeroKey.substr(0, 64));
    ASSERT_TRUE(ctx.DerivePkcs12(some, empty, EVP_sha256(), 1, 1));
    EXPECT_NE(Key(), kZeroKey.substr(0, 64));
}

TEST_F(DerivationTest, DerivationsOfTheKeyAloneKeepTheIv)
{
    Select(EVP_aes_256_cbc());
    ASSERT_TRUE(ctx.GenerateRandomIv());
    const std::string iv = WholeIv();
    ASSERT_NE(iv, kZeroIv);
    AutoBuff pass;
    AutoBuff salt;
    Fill(pass, "pass");
    Fill(salt, "salt");
    ASSERT_TRUE(ctx.DeriveScrypt(pass, salt, 16, 1, 1, kScryptMemoryLimit));
    EXPECT_EQ(WholeIv(), iv);
    ASSERT_TRUE(ctx.DerivePbkdf2(pass, salt, EVP_sha256(), 1));
    EXPECT_EQ(WholeIv(), iv);
    ASSERT_TRUE(ctx.DerivePkcs12(pass, salt, EVP_sha256(), 1, 1));
    EXPECT_EQ(WholeIv(), iv);
    ASSERT_TRUE(ctx.DeriveSimple(pass, salt));
    EXPECT_EQ(WholeIv(), iv);
}

// ---------------------------------------------------------------------------------------------
// BytesToKey, checked against the OpenSSL command line (count 1):
//   openssl enc -aes-256-cbc -P -md sha256 -S 0102030405060708 -pass pass:secret
//   openssl enc -aes-256-cbc -P -md sha256 -S 0A0B0C -pass pass:secret   (pads the salt with zeros)
//   openssl enc -aes-256-cbc -P -md sha256 -nosalt -pass pass:secret
//   openssl enc -aes-128-cbc -P -md md5 -S 0102030405060708 -pass pass:secret
//   openssl enc -aes-128-ecb -P -md sha256 -S 0102030405060708 -pass pass:secret   (no IV)
// The command line cannot take a zero byte in a pass phrase; that row comes from the definition,
// D1 = SHA-256(pass || salt), D2 = SHA-256(D1 || pass || salt), key || IV = D1 || D2, worked out
// with Python's hashlib.

struct BytesToKeyCase {
    const char* name;
    const EVP_CIPHER* (*cipher)();
    const char* digest;
    std::string_view pass; // zero bytes included
    const char* saltHex;   // null: no salt pointer at all
    const char* key;
    const char* iv;
};

const char kSaltedKey[] = "03B375940CB96C16F84FAA87F5EF39CC0BC7066CCD3E14456D9D74E438E35832";
const char kSaltedIv[] = "904AEBC6E588FDB49FD15806BB4FEE6F";
const char kUnsaltedKey[] = "2BB80D537B1DA3E38BD30361AA855686BDE0EACD7162FEF6A25FE97BF527A25B";
const char kUnsaltedIv[] = "015E42FF678B2B90B743111A396EF850";

const BytesToKeyCase kBytesToKeyCases[] = {
    {"EightByteSalt", EVP_aes_256_cbc, "sha256", "secret", "0102030405060708", kSaltedKey, kSaltedIv},
    {"TenByteSaltUsesFirstEight", EVP_aes_256_cbc, "sha256", "secret", "0102030405060708AABB", kSaltedKey,
     kSaltedIv},
    {"ShortSaltPaddedWithZeros", EVP_aes_256_cbc, "sha256", "secret", "0A0B0C",
     "2499F17FCA61B51EED9C9241DED37AB619361CDC6BE297C1CD94717849C52D6F", "3BC8D33B034A99C84C5489EF9946A625"},
    {"NoSalt", EVP_aes_256_cbc, "sha256", "secret", nullptr, kUnsaltedKey, kUnsaltedIv},
    {"EmptySaltMeansNoSalt", EVP_aes_256_cbc, "sha256", "secret", "", kUnsaltedKey, kUnsaltedIv},
    {"ZeroByteInPassPhraseCounts", EVP_aes_256_cbc, "sha256", "secret\0ignored"sv, "0102030405060708",
     "9C7981CF48F9CCEA51A26F813F6F1C65AA0AC167370C1130C4DF979A3313DF7C", "5B62D0FB4B08B797B54C3A2479317CD2"},
    {"Aes128Md5", EVP_aes_128_cbc, "md5", "secret", "0102030405060708", "C9E5A1BD216DBE1317E230CEF48F38EE",
     "7F0E17AD64022144BCCEC4A1AA2879AB"},
    {"EcbHasNoIv", EVP_aes_128_ecb, "sha256", "secret", "0102030405060708",
     "03B375940CB96C16F84FAA87F5EF39CC", ""},
};

void PrintTo(const BytesToKeyCase& c, std::ostream* out)
{
    *out << c.name;
}

class BytesToKeyKnownAnswer : public DerivationTest, public ::testing::WithParamInterface<BytesToKeyCase>
{
};

TEST_P(BytesToKeyKnownAnswer, MatchesOpenSslCommandLine)
{
    const BytesToKeyCase& c = GetParam();
    Select(c.cipher());
    ASSERT_TRUE(ctx.GenerateRandom(true)); // to see that both arrays are cleared first
    AutoBuff pass;
    Fill(pass, c.pass);
    // The salt lives in storage of exactly its own length, so a read past it is caught by ASan.
    std::vector<uint8_t> salt;
    if (c.saltHex != nullptr)
        salt = FromHex(c.saltHex);
    const uint8_t* saltBytes = c.saltHex == nullptr ? nullptr : salt.data();
    ASSERT_TRUE(ctx.DeriveBytesToKey(pass, EVP_get_digestbyname(c.digest), saltBytes,
                                     static_cast<int32_t>(salt.size()), 1));
    EXPECT_EQ(Key(), c.key);
    EXPECT_EQ(Iv(), c.iv);
    EXPECT_EQ(WholeKey().substr(Key().size()), kZeroKey.substr(Key().size()));
    EXPECT_EQ(WholeIv().substr(Iv().size()), kZeroIv.substr(Iv().size()));
}

// The raw output is the key and IV as one stream of bytes.
TEST_P(BytesToKeyKnownAnswer, RawOutputIsTheKeyThenTheIv)
{
    const BytesToKeyCase& c = GetParam();
    Veltra::KeyGenParams params;
    params.digest = CatalogueDigest(c.digest);
    params.iterations = 1;
    const std::string expected = std::string(c.key) + c.iv;
    const std::string salt = c.saltHex == nullptr ? "" : Bytes(c.saltHex);
    EXPECT_EQ(RawOutput(params, Veltra::KeyMethod::BytesToKey, c.pass, salt, expected.size() / 2), expected);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, BytesToKeyKnownAnswer, ::testing::ValuesIn(kBytesToKeyCases),
                         RowName());

// XChaCha20-Poly1305's 24-byte nonce, longer than the 16 IV bytes of OpenSSL's own function:
// the chain goes on, D2 = SHA-256(D1 || pass), as Python's hashlib gives it (pass "x", no salt).
TEST_F(DerivationTest, BytesToKeyGivesALongIvByItsOwnChain)
{
    ASSERT_TRUE(ctx.SelectCipher(Veltra::Cell{Veltra::CipherId::XChaCha20, Veltra::ModeId::Poly1305}));
    AutoBuff pass;
    Fill(pass, "x");
    ASSERT_TRUE(ctx.DeriveBytesToKey(pass, EVP_sha256(), nullptr, 0, 1));
    EXPECT_EQ(Key(), "2D711642B726B04401627CA9FBAC32F5C8530FB1903CC4DB02258717921A4881");
    EXPECT_EQ(Iv(), "0742D6DB19CFED9D218152083A6D5C4A8A7FD31D8E8DD367");
}

// Every cell, the command line's too, with every method: the key and the IV have the cell's
// lengths, nothing lies beyond them, and no part of the IV is a part of the key. (An IV array too
// short for a cell's IV put XChaCha20-Poly1305's nonce over the key's first 8 bytes.)
TEST(EveryCellAndMethod, FillsTheCellsLengthsAndTheIvNeverRepeatsTheKey)
{
    using namespace Veltra;
    std::vector<Cell> cells;
    for (const std::string& name : kOfferedCellNames)
        cells.push_back(*FindCellByLibraryName(name.c_str()));
    cells.insert(cells.end(), std::begin(CommandLineCells), std::end(CommandLineCells));
    AutoBuff pass;
    Fill(pass, "pass phrase");
    AutoBuff salt;
    Fill(salt, "salt");
    for (const Cell cell : cells) {
        for (const KeyMethod method : AllKeyMethods) {
            SCOPED_TRACE(CellTestName(cell) + " " + DisplayName(method));
            SymCryptoCtx ctx;
            ASSERT_TRUE(ctx.SelectCipher(cell));
            KeyGenParams params;
            params.method = method;
            params.scryptExponent = 4;
            params.iterations = 2;
            ASSERT_EQ(GenerateKey(ctx, params, pass, salt, CellTakesIv(cell)), KeyGenStatus::Ok);
            ASSERT_EQ(ctx.KeyLength(), CellKeyLength(cell));
            ASSERT_EQ(ctx.IvLength(), CellIvLength(cell));
            const auto key = std::span(ctx.KeyBytes(), static_cast<size_t>(ctx.KeyLength()));
            const auto iv = std::span(ctx.IvBytes(), static_cast<size_t>(ctx.IvLength()));
            const auto zero = [](uint8_t b) { return b == 0; };
            EXPECT_TRUE(
                std::all_of(ctx.KeyBytes() + key.size(), ctx.KeyBytes() + SymCryptoCtx::kKeySize, zero));
            EXPECT_TRUE(std::all_of(ctx.IvBytes() + iv.size(), ctx.IvBytes() + SymCryptoCtx::kIvSize, zero));
            // Four bytes of the IV found in the key would be chance once in millions of runs.
            for (size_t at = 0; CellTakesIv(cell) && at + 4 <= iv.size(); ++at) {
                EXPECT_EQ(std::search(key.begin(), key.end(), iv.begin() + at, iv.begin() + at + 4),
                          key.end())
                    << "the IV's bytes " << at << " to " << at + 4 << " are in the key";
            }
        }
    }
}

// Past the 48 bytes the command line shows, and with a count of 2: from the definition,
// Di = SHA-256(SHA-256(D(i-1) || pass || salt)), worked out with Python's hashlib. Simple folds the
// pass phrase into as many bytes as asked; Random draws them.
TEST(DeriveBytes, AnyLengthOfBytesToKeySimpleAndRandom)
{
    Veltra::KeyGenParams params;
    params.digest = Veltra::DigestId::Sha256;
    params.iterations = 2;
    EXPECT_EQ(RawOutput(params, Veltra::KeyMethod::BytesToKey, "secret", Bytes("0102030405060708"), 40),
              "3655A920551BB4E8D5B14193E34E3479AB2946BAD866DEB36A53D0CC3E4DAD95F15A9C2804AFC3F4");
    EXPECT_EQ(RawOutput(params, Veltra::KeyMethod::Simple, "abcdefg", "", 5), "0705636465");
    const std::string random = RawOutput(params, Veltra::KeyMethod::Random, "", "", 32);
    EXPECT_EQ(random.size(), 64U);
    EXPECT_NE(random, RawOutput(params, Veltra::KeyMethod::Random, "", "", 32));
}

TEST_F(DerivationTest, BytesToKeyRefusesWhatOpenSslCannotTake)
{
    AutoBuff pass;
    Fill(pass, "secret");
    // Without a cipher OpenSSL would read its lengths through a null pointer.
    EXPECT_FALSE(ctx.DeriveBytesToKey(pass, EVP_sha256(), nullptr, 0, 1));
    Select(EVP_aes_256_cbc());
    // A negative count would run about four billion rounds.
    EXPECT_FALSE(ctx.DeriveBytesToKey(pass, EVP_sha256(), nullptr, 0, -1));
    EXPECT_FALSE(ctx.DeriveBytesToKey(pass, nullptr, nullptr, 0, 1));
    EXPECT_EQ(WholeKey(), kZeroKey);
}

// ---------------------------------------------------------------------------------------------
// Random key and IV.

TEST_F(DerivationTest, RandomWithoutIvLeavesTheIvZero)
{
    Select(EVP_aes_256_gcm());
    ASSERT_TRUE(ctx.GenerateRandomIv());
    ASSERT_NE(WholeIv(), kZeroIv);
    ASSERT_TRUE(ctx.GenerateRandom(false));
    EXPECT_EQ(WholeIv(), kZeroIv);
    const std::string first = Key();
    EXPECT_NE(first, kZeroKey.substr(0, 64));
    ASSERT_TRUE(ctx.GenerateRandom(false));
    EXPECT_NE(Key(), first);
}

TEST_F(DerivationTest, RandomIvFillsOnlyTheCiphersIvLength)
{
    Select(EVP_aes_256_gcm()); // 12-byte IV
    ASSERT_TRUE(ctx.GenerateRandom(true));
    EXPECT_NE(Iv(), kZeroIv.substr(0, 24));
    EXPECT_EQ(WholeIv().substr(24), kZeroIv.substr(24));
    const std::string first = Iv();
    ASSERT_TRUE(ctx.GenerateRandomIv());
    EXPECT_NE(Iv(), first);
    EXPECT_EQ(WholeIv().substr(24), kZeroIv.substr(24));

    Select(EVP_aes_128_ecb()); // no IV: the array is cleared and stays zero
    ASSERT_TRUE(ctx.GenerateRandomIv());
    EXPECT_EQ(WholeIv(), kZeroIv);
}

// ---------------------------------------------------------------------------------------------
// Simple exclusive-or folding: byte i of pass phrase then salt goes into key byte i mod K.

struct SimpleCase {
    const char* name;
    std::string_view pass; // zero bytes included
    std::string_view salt;
    const char* key; // AES-128, K = 16
};

const SimpleCase kSimpleCases[] = {
    {"ShortPassPhrase", "abc", "", "61626300000000000000000000000000"},
    {"EmptyPassPhrase", "", "", "00000000000000000000000000000000"},
    // Bytes 17 to 20 ("QRST") fold into key bytes 1 to 4 ("ABCD"): 0x41 ^ 0x51 = 0x10.
    {"LongPassPhraseWraps", "ABCDEFGHIJKLMNOPQRST", "", "1010101045464748494A4B4C4D4E4F50"},
    // A pass phrase given in hex may hold zero bytes; the bytes after one still count.
    {"ZeroByteKeepsItsPlace", "a\0b"sv, "", "61006200000000000000000000000000"},
    // The salt continues the index: "de" lands after "abc", not on top of it.
    {"SaltContinuesTheIndex", "abc", "de", "61626364650000000000000000000000"},
    {"SaltWraps", "ABCDEFGHIJKLMNO", "PQ", "1042434445464748494A4B4C4D4E4F50"},
};

void PrintTo(const SimpleCase& c, std::ostream* out)
{
    *out << c.name;
}

class SimpleFolding : public DerivationTest, public ::testing::WithParamInterface<SimpleCase>
{
};

TEST_P(SimpleFolding, FoldsWithOneRunningIndex)
{
    const SimpleCase& c = GetParam();
    Select(EVP_aes_128_cbc());
    ASSERT_TRUE(ctx.GenerateRandom(false));
    AutoBuff pass;
    AutoBuff salt;
    Fill(pass, c.pass);
    Fill(salt, c.salt);
    EXPECT_TRUE(ctx.DeriveSimple(pass, salt));
    EXPECT_EQ(Key(), c.key);
    EXPECT_EQ(WholeKey().substr(32), kZeroKey.substr(32));
}

INSTANTIATE_TEST_SUITE_P(Table, SimpleFolding, ::testing::ValuesIn(kSimpleCases), RowName());

TEST_F(DerivationTest, SimpleWithoutCipherClearsTheKeyAndSucceeds)
{
    AutoBuff pass;
    AutoBuff salt;
    Fill(pass, "abc");
    Fill(salt, "de");
    EXPECT_TRUE(ctx.DeriveSimple(pass, salt));
    EXPECT_EQ(WholeKey(), kZeroKey);
}

} // namespace
