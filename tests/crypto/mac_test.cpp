// Digests and MACs over buffers: known answers for every digest of the catalogue, HMAC, SipHash,
// Poly1305 and CMAC, the text forms, the result codes and the verifications.

#include <gtest/gtest.h>

#include "tests/support/CryptoTestSupport.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <openssl/evp.h>

#include "buffer/AutoBuff.h"
#include "crypto/mac/Authentication.h"
#include "crypto/catalogue/CatalogueInfo.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/mac/DigestCtx.h"
#include "crypto/mac/Mac.h"
#include "crypto/mac/MacCtx.h"

namespace {

using namespace Veltra;

constexpr TextForm kRaw = TextForm::Raw;
constexpr TextForm kHex = TextForm::Hex;
constexpr TextForm kBase64 = TextForm::Base64;

// The length is passed explicitly, so zero bytes inside the buffer are kept and a comparison
// covers the whole content, not just the part before the first zero.
std::string Content(const AutoBuff& buffer)
{
    return std::string(reinterpret_cast<const char*>(buffer.Data()), static_cast<size_t>(buffer.Length()));
}

// Formats a raw result independently of the kHex form, so the streamed tests don't lean on the
// text conversion that other tests check. The digits are upper-case because callers compare the
// text with Upper(expected).
std::string ToHex(const AutoBuff& buffer)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : buffer.Bytes()) {
        // High half first: the byte 0xBA gives indexes 11 and 10, so "B" and then "A".
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

// ---------------------------------------------------------------------------------------------
// Every digest of the catalogue, looked up by the catalogue's own names.
// Sources: MD5 RFC 1321 A.5; SHA-1/224/256/384/512 FIPS 180-4 example values ("abc", and the
// two-block SHA-256 message); SHA3-* FIPS 202 example values; BLAKE2b-512 RFC 7693 appendix A;
// BLAKE2s-256 RFC 7693 appendix B; SM3 GB/T 32905-2016 example 1; RIPEMD-160 the authors' page
// (Bosselaers, "abc" and "message digest"); Whirlpool ISO/IEC 10118-3 / NESSIE test vectors.

struct DigestCase {
    // Printed by PrintTo, so a failing row can be recognised. Two rows may share a digest but need
    // different names, as with Sha256 and Sha256_TwoBlocks.
    const char* name;
    // Looked up in two ways: by EVP_get_digestbyname for the library's digest and by
    // CatalogueDigest for the catalogue's. It must therefore be spelled exactly as LibraryName
    // spells it.
    const char* digestName;
    // Read as a C string, which ends at the first zero byte, so a row can't carry a message that
    // contains one.
    const char* message;
    // Lower-case hex. The tests raise it with Upper to compare text and decode it with FillHex
    // where raw bytes are needed.
    const char* expected;
};

// EveryCatalogueDigestHasAKnownAnswer walks this table as well, so a digest added to the catalogue
// needs a row here or that test fails. Long values are split into adjacent literals, which the
// compiler joins without a separator.
const DigestCase kDigestCases[] = {
    {"Md5", "md5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"Sha1", "sha1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"Sha224", "sha224", "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {"Sha256", "sha256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"Sha256_TwoBlocks", "sha256", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"Sha384", "sha384", "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
    {"Sha512", "sha512", "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
     "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"Sha3_224", "sha3-224", "abc", "e642824c3f8cf24ad09234ee7d3c766fc9a3a5168d0c94ad73b46fdf"},
    {"Sha3_256", "sha3-256", "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {"Sha3_384", "sha3-384", "abc",
     "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376d25"},
    {"Sha3_512", "sha3-512", "abc",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e"
     "10e116e9192af3c91a7ec57647e3934057340b4cf408d5a56592f8274eec53f0"},
    {"Blake2b512", "blake2b512", "abc",
     "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
     "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923"},
    {"Blake2s256", "blake2s256", "abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
    {"Sm3", "sm3", "abc", "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0"},
    {"Ripemd160", "ripemd160", "abc", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {"Ripemd160_MessageDigest", "ripemd160", "message digest", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
    {"Whirlpool", "whirlpool", "abc",
     "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c"
     "7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d225292076d4eef5"},
};

// GoogleTest finds this overload through the argument's namespace and shows the row's name in its
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const DigestCase& c, std::ostream* out)
{
    *out << c.name;
}

// Two TEST_P bodies share this fixture, so each row runs twice: in one call through DigestBuffer
// and byte by byte through AuthStream.
class DigestKnownAnswer : public ::testing::TestWithParam<DigestCase>
{
};

// Computes the hex form, then gives the same value back to VerifyDigestBuffer. The verification
// takes the expected digest as raw bytes, not as hex text, hence the second buffer.
TEST_P(DigestKnownAnswer, HexFormMatchesPublishedValue)
{
    const DigestCase& c = GetParam();
    // The lookup gives null for a name the linked library doesn't know. The assertion then ends
    // the row with that name, before DigestBuffer could answer NothingToDo for a null digest.
    const EVP_MD* digest = EVP_get_digestbyname(c.digestName);
    ASSERT_NE(digest, nullptr) << c.digestName;
    AutoBuff data;
    AutoBuff out;
    Fill(data, c.message);
    // The requested length can be 0 because the digests in the table have a fixed size; an
    // extendable-output digest would fail with it.
    ASSERT_EQ(DigestBuffer(out, data, digest, kHex, 0), DigestResult::Ok);
    EXPECT_EQ(out.Text(), Upper(c.expected));
    AutoBuff raw;
    FillHex(raw, c.expected);
    EXPECT_TRUE(VerifyDigestBuffer(raw, data, digest, 0));
}

INSTANTIATE_TEST_SUITE_P(Published, DigestKnownAnswer, ::testing::ValuesIn(kDigestCases), RowName());

// The reverse of LibraryName: walks AllDigests until a name matches exactly, case included. The
// result is empty when none does, so the caller has to check it before dereferencing.
std::optional<DigestId> CatalogueDigest(std::string_view libraryName)
{
    for (const DigestId d : AllDigests)
        if (libraryName == LibraryName(d))
            return d;
    return std::nullopt;
}

// The streamed digest, by catalogue digest, fed a byte at a time.
std::string StreamedValue(DigestId d, std::string_view key, std::string_view message)
{
    // The order is Start, then any number of Update calls, then one Finish, which writes the raw
    // digest into the buffer.
    AuthStream stream;
    const auto* keyBytes = reinterpret_cast<const uint8_t*>(key.data());
    // The callers pass an empty key, so the value is the plain digest. The checks here are EXPECT
    // and not ASSERT because the fatal form returns without a value and compiles only in a void
    // function.
    EXPECT_TRUE(stream.Start(d, {keyBytes, key.size()}).Ok());
    // One byte for each Update means that the stream has to carry an unfinished block from call to
    // call. The 56-byte message of Sha256_TwoBlocks takes 56 calls.
    for (const char c : message)
        EXPECT_TRUE(stream.Update({reinterpret_cast<const uint8_t*>(&c), 1}).Ok());
    AutoBuff out;
    EXPECT_TRUE(stream.Finish(out).Ok());
    // An empty result becomes an empty string, which equals no published value, so the caller's
    // comparison fails as well.
    return out.IsEmpty() ? "" : ToHex(out);
}

// Starts from a DigestId instead of an EVP_MD, so a row also shows that the catalogue entry with
// this name leads to the expected algorithm.
TEST_P(DigestKnownAnswer, StreamedByteByByteMatchesPublishedValue)
{
    const DigestCase& c = GetParam();
    const std::optional<DigestId> d = CatalogueDigest(c.digestName);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(d) << c.digestName;
    EXPECT_EQ(StreamedValue(*d, "", c.message), Upper(c.expected));
}

// The empty message, which the window never digests: FIPS 180-4 and FIPS 202 (SHAVS and SHA3VS
// rows with Len = 0), RFC 1321 A.5; HMAC-SHA-256 with an empty key, as the HMAC article's example
// and Python's hmac module give it.
TEST(StreamedDigest, EmptyMessageHasItsPublishedValue)
{
    // With an empty message the loop in StreamedValue makes no Update call, so Start followed
    // directly by Finish has to give the value.
    EXPECT_EQ(StreamedValue(DigestId::Sha256, "", ""),
              Upper("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_EQ(StreamedValue(DigestId::Sha3_256, "", ""),
              Upper("a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a"));
    EXPECT_EQ(StreamedValue(DigestId::Md5, "", ""), Upper("d41d8cd98f00b204e9800998ecf8427e"));
    MacCtx mac;
    // An empty span is accepted as an HMAC key, and Finish may follow Start without an Update.
    // HMAC still hashes its padded key blocks, so the value differs from the plain SHA-256 of the
    // empty message above.
    ASSERT_EQ(mac.Start(MacType::Hmac, EVP_sha256(), nullptr, {}), MacResult::Ok);
    AutoBuff out;
    ASSERT_EQ(mac.Finish(out), MacResult::Ok);
    EXPECT_EQ(ToHex(out), Upper("b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"));
}

TEST(DigestCatalogue, EveryCatalogueDigestHasAKnownAnswer)
{
    // The SipHash and Poly1305 entries are MACs, which name no digest.
    for (const DigestId d : AllDigests) {
        // Null when the library has no digest of that name. This is required for the two MAC
        // entries and an error for the others.
        const EVP_MD* digest = EVP_get_digestbyname(LibraryName(d));
        if (d == DigestId::SipHash || d == DigestId::Poly1305) {
            EXPECT_EQ(digest, nullptr) << LibraryName(d);
            continue;
        }
        // A fatal check, because the type comparison below needs a digest. It ends the whole test
        // at the first unknown name, so later entries aren't looked at in that run.
        ASSERT_NE(digest, nullptr) << LibraryName(d);
        bool covered = false;
        // Compares the library's type numbers and not the spelling, so a row that names the digest
        // by an alias would count too. Once covered is true, the lookup is skipped for the
        // remaining rows.
        for (const DigestCase& c : kDigestCases)
            covered =
                covered || EVP_MD_get_type(EVP_get_digestbyname(c.digestName)) == EVP_MD_get_type(digest);
        EXPECT_TRUE(covered) << LibraryName(d);
    }
}

// ---------------------------------------------------------------------------------------------
// Text forms and result codes of DigestBuffer.

TEST(DigestBufferForms, Sha256InEachForm)
{
    AutoBuff data;
    AutoBuff out;
    Fill(data, "abc");
    // The same output buffer serves the calls that follow, so each form also has to replace a
    // result of another length: 64 digits, then 44 characters, then 32 bytes.
    ASSERT_EQ(DigestBuffer(out, data, EVP_sha256(), kHex, 0), DigestResult::Ok);
    // SHA-256 has 32 bytes at two digits each, hence 64. The zero at index 64 lies just past the
    // counted length and lets Text() be read as a C string.
    EXPECT_EQ(out.Length(), 64);
    EXPECT_EQ(out.Data()[64], 0);

    ASSERT_EQ(DigestBuffer(out, data, EVP_sha256(), kBase64, 0), DigestResult::Ok);
    // 32 bytes are ten groups of three and two bytes over, so the text has eleven groups of four
    // characters, 44 in all, and ends in a single "=".
    EXPECT_STREQ(out.Text(), "ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");

    // Raw: 32 bytes and a zero byte after them, not counted.
    ASSERT_EQ(DigestBuffer(out, data, EVP_sha256(), kRaw, 0), DigestResult::Ok);
    // Fatal, because the reads below rely on 32 bytes and the zero behind them.
    ASSERT_EQ(out.Length(), 32);
    // The first and last bytes of the value in the Sha256 row, ba78...15ad.
    EXPECT_EQ(out.Data()[0], 0xBA);
    EXPECT_EQ(out.Data()[31], 0xAD);
    EXPECT_EQ(out.Data()[32], 0);

    // An unknown form is raw; a longer request does not lengthen a fixed-size digest.
    ASSERT_EQ(DigestBuffer(out, data, EVP_sha256(), static_cast<TextForm>(7), 100), DigestResult::Ok);
    EXPECT_EQ(out.Length(), 32);
    EXPECT_EQ(out.Data()[0], 0xBA);
}

// Covers the two ways of having nothing to digest: empty data and a null digest. The output is
// filled before each call, since finding it empty proves that it was cleared only if it held
// something before.
TEST(DigestBufferForms, NothingToDigestClearsTheOutput)
{
    AutoBuff data;
    AutoBuff out;
    Fill(out, "old content");
    EXPECT_EQ(DigestBuffer(out, data, EVP_sha256(), kHex, 0), DigestResult::NothingToDo);
    EXPECT_TRUE(out.IsEmpty());

    Fill(data, "abc");
    Fill(out, "old content");
    EXPECT_EQ(DigestBuffer(out, data, nullptr, kHex, 0), DigestResult::NothingToDo);
    EXPECT_TRUE(out.IsEmpty());
    // The expected value is empty at this point, and there is no computed digest either. Two
    // missing values must not count as equal, so the answer is false.
    EXPECT_FALSE(VerifyDigestBuffer(out, data, nullptr, 0));
}

// SHAKE128 is not in the catalogue, but DigestCtx serves extendable-output digests: the output is
// exactly the requested length. Reference: SHAKE128("abc"), first 32 bytes, as Python's
// hashlib.shake_128 gives it; shorter outputs are its prefixes.
TEST(DigestBufferForms, ExtendableOutputHasTheRequestedLength)
{
    const std::string reference = "5881092DD818BF5CF8A3DDB793FBCBA74097D5C526A6D35F97B83351940F2CC8";
    AutoBuff data;
    AutoBuff out;
    Fill(data, "abc");
    // The requested length counts bytes, not characters: 32 gives the 64 digits of the reference.
    ASSERT_EQ(DigestBuffer(out, data, EVP_shake128(), kHex, 32), DigestResult::Ok);
    EXPECT_EQ(out.Text(), reference);
    ASSERT_EQ(DigestBuffer(out, data, EVP_shake128(), kHex, 5), DigestResult::Ok);
    // 5 bytes are the first 10 digits, 5881092DD8.
    EXPECT_EQ(out.Text(), reference.substr(0, 10));
    // 40 bytes reach beyond the 32 of the reference, so only the length is checked.
    ASSERT_EQ(DigestBuffer(out, data, EVP_shake128(), kRaw, 40), DigestResult::Ok);
    EXPECT_EQ(out.Length(), 40);
    // A length of 0, which the SHA-256 calls above pass freely, is a failure for an
    // extendable-output digest. It also clears the 40 bytes left by the previous call.
    EXPECT_EQ(DigestBuffer(out, data, EVP_shake128(), kHex, 0), DigestResult::DigestFailed);
    EXPECT_TRUE(out.IsEmpty());
    // A negative length must not reach OpenSSL as a huge size.
    EXPECT_EQ(DigestBuffer(out, data, EVP_shake128(), kHex, -1), DigestResult::DigestFailed);
}

// Compute answers with the number of bytes it wrote, and 0 stands for a refusal, so a caller can't
// mistake a refused call for a digest.
TEST(DigestCtxSteps, ComputeRefusesMissingInput)
{
    // One context serves the four calls below. After three refusals it still gives a full digest,
    // so a refusal must leave it usable.
    DigestCtx digestCtx(EVP_sha256());
    uint8_t out[32] = {};
    const uint8_t data[] = {'a', 'b', 'c'};
    // The refused inputs in turn: no output, no data with a length of 3, and a length of 0.
    EXPECT_EQ(digestCtx.Compute(data, 3, nullptr, 0), 0);
    EXPECT_EQ(digestCtx.Compute(nullptr, 3, out, 0), 0);
    EXPECT_EQ(digestCtx.Compute(data, 0, out, 0), 0);
    // Compute works without a call of Init by the user of the class.
    EXPECT_EQ(digestCtx.Compute(data, 3, out, 0), 32);
    EXPECT_EQ(out[0], 0xBA);

    // A context can be constructed without a digest. The lack shows up later, as false from Init
    // and 0 from Compute.
    DigestCtx noDigest(nullptr);
    EXPECT_FALSE(noDigest.Init());
    EXPECT_EQ(noDigest.Compute(data, 3, out, 0), 0);
}

TEST(DigestVerification, OnlyTheExactValueMatches)
{
    AutoBuff data;
    Fill(data, "abc");
    const std::vector<uint8_t> good =
        FromHex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    AutoBuff expected;
    ASSERT_TRUE(expected.Assign(good.data(), 32));
    EXPECT_TRUE(VerifyDigestBuffer(expected, data, EVP_sha256(), 0));

    // The 31 bytes all agree with the digest, so a comparison that stopped at the shorter length
    // would accept them.
    ASSERT_TRUE(expected.Assign(good.data(), 31));
    EXPECT_FALSE(VerifyDigestBuffer(expected, data, EVP_sha256(), 0)) << "prefix";

    ASSERT_TRUE(expected.Assign(good.data(), 32));
    // The length is given because the appended byte is itself zero. The value now equals the
    // digest plus the uncounted zero that DigestBuffer puts behind a raw result, so a comparison
    // reading past the counted length would accept it.
    ASSERT_TRUE(expected.Append("\0", 1));
    EXPECT_FALSE(VerifyDigestBuffer(expected, data, EVP_sha256(), 0)) << "longer";

    ASSERT_TRUE(expected.Assign(good.data(), 32));
    // Changes one bit, 0xAD to 0xAC, in the last byte, so the comparison has to reach the end to
    // notice.
    expected.Data()[31] ^= 1;
    EXPECT_FALSE(VerifyDigestBuffer(expected, data, EVP_sha256(), 0)) << "last byte changed";

    AutoBuff empty;
    EXPECT_FALSE(VerifyDigestBuffer(expected, empty, EVP_sha256(), 0)) << "computation fails";
}

// ---------------------------------------------------------------------------------------------
// MAC known answers.
// HMAC: RFC 4231 test cases 1, 2 and 6 (SHA-224/256/384/512), RFC 2202 test cases 1 and 2 (MD5,
// SHA-1). SipHash-2-4 with 128-bit output: vectors_sip128 of the authors' reference vectors.h
// (key 00..0F, message of n bytes 00..n-1, entries 0, 1, 2, 15, 16 and 63). Poly1305: RFC 8439
// section 2.5.2. CMAC (RFC 4493 section 4, AES-128, examples 1 and 2) is reached through ComputeMac.

struct MacCase {
    const char* name;
    MacType type;
    const char* digestName; // null: none
    // Hex, because keys and data contain bytes that a C string can't hold: the SipHash key begins
    // with 00.
    const char* keyHex;
    // An empty string is an empty message, as in SipHash128_Empty.
    const char* dataHex;
    // Its length also fixes the size of the result: 32 digits for the 16 bytes of SipHash and
    // Poly1305, two digits per digest byte for HMAC.
    const char* expected;
};

// 20 bytes of 0x0b. The first MD5 case uses 16 such bytes, so that row spells out its own key.
constexpr char kKey0b20[] = "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b";
constexpr char kHiThere[] = "4869205468657265";
constexpr char kJefe[] = "4a656665";
// The text "what do ya want for nothing?", 28 bytes. RawAndBase64 uses it in plain form with the
// key "Jefe".
constexpr char kWhatDoYaWant[] = "7768617420646f2079612077616e7420666f72206e6f7468696e673f";
// The 16 bytes 00 to 0F, which is the key length SipHash accepts here; MacFailure checks that 15,
// 17 and 32 are refused.
constexpr char kSipKey[] = "000102030405060708090a0b0c0d0e0f";
// Longer than the 64-byte block of SHA-256, so HMAC has to hash the key before padding it. The
// other HMAC rows have keys that fit into a block and are only padded.
constexpr char kKeyAa131[] =
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
    "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa";
// "Test Using Larger Than Block-Size Key - Hash Key First"
constexpr char kLargerThanBlock[] = "54657374205573696e67204c6172676572205468616e20426c6f636b2d53697a65204b65"
                                    "79202d2048617368204b6579204669727374";
// The bytes 00 to 3E. SipHash works on 8-byte words, so 63 bytes are seven words with seven bytes
// over.
constexpr char kSip63[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f"
                          "202122232425262728292a2b2c2d2e2f303132333435363738393a3b3c3d3e";

// The SipHash lengths lie around the word size: 15 bytes leave seven over and 16 leave none, while
// 0, 1 and 2 don't fill a single word. Rows for SipHash and Poly1305 carry no digest name.
const MacCase kMacCases[] = {
    {"Hmac_Sha224_Rfc4231_1", MacType::Hmac, "sha224", kKey0b20, kHiThere,
     "896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22"},
    {"Hmac_Sha224_Rfc4231_2", MacType::Hmac, "sha224", kJefe, kWhatDoYaWant,
     "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44"},
    {"Hmac_Sha256_Rfc4231_1", MacType::Hmac, "sha256", kKey0b20, kHiThere,
     "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
    {"Hmac_Sha256_Rfc4231_2", MacType::Hmac, "sha256", kJefe, kWhatDoYaWant,
     "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {"Hmac_Sha256_Rfc4231_6_LongKey", MacType::Hmac, "sha256", kKeyAa131, kLargerThanBlock,
     "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    {"Hmac_Sha384_Rfc4231_1", MacType::Hmac, "sha384", kKey0b20, kHiThere,
     "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
    {"Hmac_Sha384_Rfc4231_2", MacType::Hmac, "sha384", kJefe, kWhatDoYaWant,
     "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
    {"Hmac_Sha512_Rfc4231_1", MacType::Hmac, "sha512", kKey0b20, kHiThere,
     "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
     "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"},
    {"Hmac_Sha512_Rfc4231_2", MacType::Hmac, "sha512", kJefe, kWhatDoYaWant,
     "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea250554"
     "9758bf75c05a994a6d034f65f8f0e6fdcaeab1a34d4a6b4b636e070a38bce737"},
    {"Hmac_Sha1_Rfc2202_1", MacType::Hmac, "sha1", kKey0b20, kHiThere,
     "b617318655057264e28bc0b6fb378c8ef146be00"},
    {"Hmac_Sha1_Rfc2202_2", MacType::Hmac, "sha1", kJefe, kWhatDoYaWant,
     "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
    {"Hmac_Md5_Rfc2202_1", MacType::Hmac, "md5", "0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", kHiThere,
     "9294727a3638bb1c13f48ef8158bfc9d"},
    {"Hmac_Md5_Rfc2202_2", MacType::Hmac, "md5", kJefe, kWhatDoYaWant, "750c783e6ab0b503eaa86e310a5db738"},
    {"SipHash128_Empty", MacType::SipHash, nullptr, kSipKey, "", "a3817f04ba25a8e66df67214c7550293"},
    {"SipHash128_1", MacType::SipHash, nullptr, kSipKey, "00", "da87c1d86b99af44347659119b22fc45"},
    {"SipHash128_2", MacType::SipHash, nullptr, kSipKey, "0001", "8177228da4a45dc7fca38bdef60affe4"},
    {"SipHash128_15", MacType::SipHash, nullptr, kSipKey, "000102030405060708090a0b0c0d0e",
     "5493e99933b0a8117e08ec0f97cfc3d9"},
    {"SipHash128_16", MacType::SipHash, nullptr, kSipKey, "000102030405060708090a0b0c0d0e0f",
     "6ee2a4ca67b054bbfd3315bf85230577"},
    {"SipHash128_63", MacType::SipHash, nullptr, kSipKey, kSip63, "5150d1772f50834a503e069a973fbd7c"},
    // "Cryptographic Forum Research Group"
    {"Poly1305_Rfc8439_2_5_2", MacType::Poly1305, nullptr,
     "85d6be7857556d337f4452fe42d506a80103808afb0db2fd4abff6af4149f51b",
     "43727970746f6772617068696320466f72756d2052657365617263682047726f7570",
     "a8061dc1305136c6c22b8baf0c0127a9"},
};

void PrintTo(const MacCase& c, std::ostream* out)
{
    *out << c.name;
}

// As with the digests, each row runs in one call and in pieces, through MacBuffer and MacCtx.
class MacKnownAnswer : public ::testing::TestWithParam<MacCase>
{
};

TEST_P(MacKnownAnswer, MatchesPublishedValue)
{
    const MacCase& c = GetParam();
    // A row without a digest name passes a null digest on, which SipHash and Poly1305 accept; for
    // HMAC a null digest is MissingAlgorithm.
    const EVP_MD* digest = c.digestName == nullptr ? nullptr : EVP_get_digestbyname(c.digestName);
    AutoBuff data;
    AutoBuff key;
    AutoBuff out;
    FillHex(data, c.dataHex);
    FillHex(key, c.keyHex);
    ASSERT_EQ(MacBuffer(out, data, key, c.type, digest, kHex), MacResult::Ok);
    EXPECT_EQ(out.Text(), Upper(c.expected));

    AutoBuff expected;
    // The verification compares raw bytes, so the expected tag is decoded from hex first.
    FillHex(expected, c.expected);
    EXPECT_TRUE(VerifyMacBuffer(expected, data, key, c.type, digest));
}

// Feeds the message through MacCtx and formats the raw result with ToHex. It has to agree with the
// value that MacBuffer gives in one call.
TEST_P(MacKnownAnswer, InPiecesMatchesPublishedValue)
{
    const MacCase& c = GetParam();
    const EVP_MD* digest = c.digestName == nullptr ? nullptr : EVP_get_digestbyname(c.digestName);
    const std::vector<uint8_t> key = FromHex(c.keyHex);
    const std::vector<uint8_t> data = FromHex(c.dataHex);
    MacCtx mac;
    ASSERT_EQ(mac.Start(c.type, digest, nullptr, key), MacResult::Ok);
    // Pieces of 7 bytes don't line up with the 8-byte words of SipHash or the 16-byte blocks of
    // Poly1305, so the context has to keep unfinished input between calls. std::min cuts the last
    // piece: 16 bytes go in as 7, 7 and 2. An empty message makes no Update call.
    for (size_t at = 0; at < data.size(); at += 7)
        ASSERT_EQ(mac.Update(std::span(data).subspan(at, std::min<size_t>(7, data.size() - at))),
                  MacResult::Ok);
    AutoBuff out;
    ASSERT_EQ(mac.Finish(out), MacResult::Ok);
    EXPECT_EQ(ToHex(out), Upper(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Published, MacKnownAnswer, ::testing::ValuesIn(kMacCases), RowName());

TEST(MacForms, RawAndBase64)
{
    AutoBuff data;
    AutoBuff key;
    AutoBuff out;
    // The same input as the row Hmac_Sha256_Rfc4231_2, whose value begins with 5b, hence the raw
    // first byte 0x5B below.
    Fill(data, "what do ya want for nothing?");
    Fill(key, "Jefe");
    ASSERT_EQ(MacBuffer(out, data, key, MacType::Hmac, EVP_sha256(), kBase64), MacResult::Ok);
    EXPECT_STREQ(out.Text(), "W9zBRr9gdU5qBCQmCJV1x1oAPwidJzmDnexYuWTsOEM=");
    ASSERT_EQ(MacBuffer(out, data, key, MacType::Hmac, EVP_sha256(), kRaw), MacResult::Ok);
    ASSERT_EQ(out.Length(), 32);
    EXPECT_EQ(out.Data()[0], 0x5B);
    // As with DigestBuffer, a raw result has a zero byte behind its counted 32 bytes.
    EXPECT_EQ(out.Data()[32], 0);
}

TEST(MacForms, CmacThroughComputeMac)
{
    // RFC 4493 section 4, AES-128, examples 1 (empty message) and 2 (16 bytes).
    const std::vector<uint8_t> key = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::vector<uint8_t> message = FromHex("6bc1bee22e409f96e93d7e117393172a");
    AutoBuff out;
    // A null message of length 0 is a valid empty message for a MAC, whereas DigestBuffer answers
    // NothingToDo for empty data. CMAC takes a cipher and no digest, so the digest is null.
    ASSERT_EQ(ComputeMac(out, MacType::Cmac, nullptr, EVP_aes_128_cbc(), key.data(), 16, nullptr, 0, kHex),
              MacResult::Ok);
    EXPECT_STREQ(out.Text(), "BB1D6929E95937287FA37D129B756746");
    // 16 bytes are exactly one AES block. CMAC treats a whole last block with one subkey and a
    // padded one, such as that of the empty message, with another, so the two examples cover both
    // branches.
    ASSERT_EQ(
        ComputeMac(out, MacType::Cmac, nullptr, EVP_aes_128_cbc(), key.data(), 16, message.data(), 16, kHex),
        MacResult::Ok);
    EXPECT_STREQ(out.Text(), "070A16B46B4D4144F79BDD9DD04A287C");
}

TEST(MacForms, EmptyHmacKeyIsTheZeroPaddedKey)
{
    // RFC 2104 pads a key shorter than the digest's block with zero bytes, so the empty key and a
    // block of 64 zero bytes are the same HMAC-SHA-256 key.
    AutoBuff data;
    // Left as constructed: an empty buffer is a valid HMAC key, not a missing one.
    AutoBuff emptyKey;
    AutoBuff zeroKey;
    AutoBuff out;
    AutoBuff reference;
    Fill(data, "abc");
    ASSERT_TRUE(zeroKey.FillAt(0, 64, 0));
    // The reference comes from a key of full block length, which HMAC uses without padding; the
    // second call then has to reach the same block by padding alone.
    ASSERT_EQ(MacBuffer(reference, data, zeroKey, MacType::Hmac, EVP_sha256(), kHex), MacResult::Ok);
    ASSERT_EQ(MacBuffer(out, data, emptyKey, MacType::Hmac, EVP_sha256(), kHex), MacResult::Ok);
    EXPECT_EQ(Content(out), Content(reference));
}

// ---------------------------------------------------------------------------------------------
// Result codes of ComputeMac; each failure leaves the output empty.

struct MacFailureCase {
    const char* name;
    MacType type;
    // A pointer to the library's getter and not to a digest. The getter is called when the test
    // runs, so building the static table needs nothing from the library.
    const EVP_MD* (*digest)(); // null: none
    const EVP_CIPHER* (*cipher)();
    // The test makes a key of this many equal bytes; the KeyRefused rows depend on the length, not
    // on the content.
    int keyLength;
    MacResult result;
};

// The refused lengths lie around the accepted ones: 16 for SipHash, 32 for Poly1305 and 16 for
// CMAC with AES-128. The rows for a missing algorithm have a 16-byte key, so the code they expect
// names the absent digest or cipher. The cast gives a type with no key method behind it, which
// fails when the key context is made.
const MacFailureCase kMacFailureCases[] = {
    {"HmacWithoutDigest", MacType::Hmac, nullptr, nullptr, 16, MacResult::MissingAlgorithm},
    {"HmacWithExtendableOutputDigest", MacType::Hmac, EVP_shake128, nullptr, 16, MacResult::XofDigest},
    {"CmacWithoutCipher", MacType::Cmac, nullptr, nullptr, 16, MacResult::MissingAlgorithm},
    {"TypeWithoutKeyMethod", static_cast<MacType>(EVP_PKEY_NONE), nullptr, nullptr, 16,
     MacResult::NoKeyContext},
    {"SipHashKey15", MacType::SipHash, nullptr, nullptr, 15, MacResult::KeyRefused},
    {"SipHashKey17", MacType::SipHash, nullptr, nullptr, 17, MacResult::KeyRefused},
    {"SipHashKey32", MacType::SipHash, nullptr, nullptr, 32, MacResult::KeyRefused},
    {"Poly1305Key16", MacType::Poly1305, nullptr, nullptr, 16, MacResult::KeyRefused},
    {"Poly1305Key31", MacType::Poly1305, nullptr, nullptr, 31, MacResult::KeyRefused},
    {"Poly1305Key33", MacType::Poly1305, nullptr, nullptr, 33, MacResult::KeyRefused},
    {"CmacAes128Key15", MacType::Cmac, nullptr, EVP_aes_128_cbc, 15, MacResult::KeyRefused},
};

void PrintTo(const MacFailureCase& c, std::ostream* out)
{
    *out << c.name;
}

class MacFailure : public ::testing::TestWithParam<MacFailureCase>
{
};

TEST_P(MacFailure, ReportsTheStepAndLeavesNoOutput)
{
    const MacFailureCase& c = GetParam();
    const std::vector<uint8_t> key(static_cast<size_t>(c.keyLength), 0x42);
    const uint8_t data[] = {'a', 'b', 'c'};
    AutoBuff out;
    // Filled beforehand, so that the final check shows the failing call cleared the output and
    // didn't merely leave it untouched.
    Fill(out, "old content");
    // A getter is called only when the row has one; a null getter becomes a null digest or cipher.
    EXPECT_EQ(ComputeMac(out, c.type, c.digest == nullptr ? nullptr : c.digest(),
                         c.cipher == nullptr ? nullptr : c.cipher(), key.data(), c.keyLength, data, 3, kHex),
              c.result);
    EXPECT_TRUE(out.IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Codes, MacFailure, ::testing::ValuesIn(kMacFailureCases), RowName());

TEST(MacBufferRules, CmacNeedsACipherThatTheBufferFormsDoNotPass)
{
    AutoBuff data;
    AutoBuff key;
    AutoBuff out;
    Fill(data, "abc");
    FillHex(key, "2b7e151628aed2a6abf7158809cf4f3c");
    // The key has the right length for AES-128. What is lacking is the cipher, for which MacBuffer
    // has no parameter.
    EXPECT_EQ(MacBuffer(out, data, key, MacType::Cmac, nullptr, kHex), MacResult::MissingAlgorithm);
    EXPECT_TRUE(out.IsEmpty());
    // Reuses the output buffer as an expected value with the 16 bytes of a CMAC. The computation
    // can't run without a cipher, and a failed computation counts as no match.
    FillHex(out, "070A16B46B4D4144F79BDD9DD04A287C");
    EXPECT_FALSE(VerifyMacBuffer(out, data, key, MacType::Cmac, nullptr));
}

TEST(MacVerification, OnlyTheExactValueMatches)
{
    AutoBuff data;
    AutoBuff key;
    AutoBuff expected;
    FillHex(data, kHiThere);
    FillHex(key, kKey0b20);
    const char good[] = "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7";
    FillHex(expected, good);
    EXPECT_TRUE(VerifyMacBuffer(expected, data, key, MacType::Hmac, EVP_sha256()));

    // 62 of the 64 digits, so 31 bytes that agree with the tag as far as they go.
    FillHex(expected, std::string_view(good, 62));
    EXPECT_FALSE(VerifyMacBuffer(expected, data, key, MacType::Hmac, EVP_sha256())) << "prefix";

    // 33 bytes: the right tag and a zero, which a comparison of the first 32 bytes alone would
    // accept.
    FillHex(expected, std::string(good) + "00");
    EXPECT_FALSE(VerifyMacBuffer(expected, data, key, MacType::Hmac, EVP_sha256())) << "longer";

    FillHex(expected, good);
    // Changes the top bit of the first byte, 0xB0 to 0x30, and leaves the other 31 bytes equal.
    expected.Data()[0] ^= 0x80;
    EXPECT_FALSE(VerifyMacBuffer(expected, data, key, MacType::Hmac, EVP_sha256())) << "first byte changed";

    // A 16-byte SipHash value with a 15-byte key: the computation fails, so nothing matches.
    FillHex(expected, "a3817f04ba25a8e66df67214c7550293");
    FillHex(key, "000102030405060708090a0b0c0d0e");
    EXPECT_FALSE(VerifyMacBuffer(expected, data, key, MacType::SipHash, nullptr));
}

} // namespace
