// Known-answer vectors for every cipher of the catalogue and every mode family, run through the
// cipher context and the buffer-level operations the window uses.
#include <gtest/gtest.h>

#include "tests/support/CryptoTestSupport.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "buffer/AutoBuff.h"
#include "buffer/HexCodec.h"
#include "crypto/ciphers/BufferCipher.h"
#include "crypto/catalogue/CipherTable.h"
#include "crypto/ciphers/SymCryptoCtx.h"

using namespace Veltra;

namespace {

using enum CipherId;
using enum ModeId;
using enum CipherResult;

struct Vector {
    const char* name;
    Cell cell;
    const char* key;
    const char* iv;
    const char* clear;
    // ECB and CBC always pad, so their expected text is the start of the ciphertext.
    const char* cipher;
};

// Every row's source is cited above it.
const Vector kVectors[] = {
    // NIST SP 800-38A, Appendix F (F.1.1, F.2.1, F.3.1, F.3.7, F.3.13, F.4.1, F.5.1), AES-128.
    {"Aes128EcbSp80038aF11",
     {Aes128, Ecb},
     "2b7e151628aed2a6abf7158809cf4f3c",
     nullptr,
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
     "3AD77BB40D7A3660A89ECAF32466EF97F5D3D58503B9699DE785895A96FDBAAF"},
    {"Aes128CbcSp80038aF21",
     {Aes128, Cbc},
     "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
     "7649ABAC8119B246CEE98E9B12E9197D5086CB9B507219EE95DB113A917678B2"},
    {"Aes128Cfb1Sp80038aF31",
     {Aes128, Cfb1},
     "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f",
     "6bc1",
     "68B3"},
    {"Aes128Cfb8Sp80038aF37",
     {Aes128, Cfb8},
     "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d",
     "3B79424C9C0DD436BACE9E0ED4586A4F32B9"},
    {"Aes128Cfb128Sp80038aF313",
     {Aes128, Cfb},
     "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
     "3B3FD92EB72DAD20333449F8E83CFB4AC8A64537A0B3A93FCDE3CDAD9F1CE58B"},
    {"Aes128OfbSp80038aF41",
     {Aes128, Ofb},
     "2b7e151628aed2a6abf7158809cf4f3c",
     "000102030405060708090a0b0c0d0e0f",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
     "3B3FD92EB72DAD20333449F8E83CFB4A7789508D16918F03F53C52DAC54ED825"},
    {"Aes128CtrSp80038aF51",
     {Aes128, Ctr},
     "2b7e151628aed2a6abf7158809cf4f3c",
     "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff",
     "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51",
     "874D6191B620E3261BEF6864990DB6CE9806F66B7970FDFF8617187BB9FFFDFF"},

    // RFC 3394 §4.1 (128-bit KEK) and §4.6 (256-bit KEK, 256-bit key data); the IV is the
    // default one, whatever the context holds.
    {"Aes128WrapRfc3394",
     {Aes128, Wrap},
     "000102030405060708090A0B0C0D0E0F",
     "ffffffffffffffffffffffffffffffff",
     "00112233445566778899AABBCCDDEEFF",
     "1FA68B0A8112B447AEF34BD8FB5A7B829D3E862371D2CFE5"},
    {"Aes256WrapRfc3394",
     {Aes256, Wrap},
     "000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F",
     nullptr,
     "00112233445566778899AABBCCDDEEFF000102030405060708090A0B0C0D0E0F",
     "28C9F404C4B810F4CBCCB35CFB87F8263F5786E2D80ED326CBC7F0E71A99F43BFB988B9B7A02DD21"},
    // RFC 5649 §6, both examples (192-bit KEK).
    {"Aes192WrapPadRfc5649Twenty",
     {Aes192, WrapPad},
     "5840df6e29b02af1ab493b705bf16ea1ae8338f4dcc176a8",
     nullptr,
     "c37b7e6492584340bed12207808941155068f738",
     "138BDEAA9B8FA7FC61F97742E72248EE5AE6AE5360D1AE6A5F54F373FA543B6A"},
    {"Aes192WrapPadRfc5649Seven",
     {Aes192, WrapPad},
     "5840df6e29b02af1ab493b705bf16ea1ae8338f4dcc176a8",
     nullptr,
     "466f7250617369",
     "AFBEB0F07DFBF5419200F2CCB50BB24F"},

    // IEEE 1619-2007, Annex B, vector 2 (XTS-AES-128, data unit 0x3333333333).
    {"Aes128XtsIeee1619Vector2",
     {Aes128, Xts},
     "1111111111111111111111111111111122222222222222222222222222222222",
     "33333333330000000000000000000000",
     "4444444444444444444444444444444444444444444444444444444444444444",
     "C454185E6A16936E39334038ACEF838BFB186FFF7480ADC4289382ECD6D394F0"},

    // RFC 8439 §2.4.2; OpenSSL's 16-byte IV is the block counter (1, little-endian) and the nonce.
    {"ChaCha20Rfc8439",
     {ChaCha20, Stream},
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "01000000000000000000004a00000000",
     "4c616469657320616e642047656e746c656d656e206f662074686520636c617373206f66202739393a204966204920636f756c"
     "64206f6666657220796f75206f6e6c79206f6e652074697020666f7220746865206675747572652c2073756e73637265656e20"
     "776f756c642062652069742e",
     "6E2E359A2568F98041BA0728DD0D6981E97E7AEC1D4360C20A27AFCCFD9FAE0BF91B65C5524733AB8F593DABCD62B3571639D6"
     "24E65152AB8F530C359F0861D807CA0DBF500D6A6156A38E088A22B65E52BC514D16CCF806818CE91AB77937365AF90BBF74A3"
     "5BE6B40B8EEDF2785E42874D"},

    // RFC 5794, Appendix A.1 to A.3.
    {"Aria128Rfc5794",
     {Aria128, Ecb},
     "000102030405060708090a0b0c0d0e0f",
     nullptr,
     "00112233445566778899aabbccddeeff",
     "D718FBD6AB644C739DA95F3BE6451778"},
    {"Aria192Rfc5794",
     {Aria192, Ecb},
     "000102030405060708090a0b0c0d0e0f1011121314151617",
     nullptr,
     "00112233445566778899aabbccddeeff",
     "26449C1805DBE7AA25A468CE263A9E79"},
    {"Aria256Rfc5794",
     {Aria256, Ecb},
     "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     nullptr,
     "00112233445566778899aabbccddeeff",
     "F92BD7C79FB72E2F2B8F80C1972D24FC"},

    // RFC 3713, Appendix A.
    {"Camellia128Rfc3713",
     {Camellia128, Ecb},
     "0123456789abcdeffedcba9876543210",
     nullptr,
     "0123456789abcdeffedcba9876543210",
     "67673138549669730857065648EABE43"},
    {"Camellia192Rfc3713",
     {Camellia192, Ecb},
     "0123456789abcdeffedcba98765432100011223344556677",
     nullptr,
     "0123456789abcdeffedcba9876543210",
     "B4993401B3E996F84EE5CEE7D79B09B9"},
    {"Camellia256Rfc3713",
     {Camellia256, Ecb},
     "0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff",
     nullptr,
     "0123456789abcdeffedcba9876543210",
     "9ACC237DFF16D76C20EF7C919E3A7509"},

    // RFC 4269, Appendix B, first two examples.
    {"SeedRfc4269ZeroKey",
     {Seed, Ecb},
     "00000000000000000000000000000000",
     nullptr,
     "000102030405060708090A0B0C0D0E0F",
     "5EBAC6E0054E166819AFF1CC6D346CDB"},
    {"SeedRfc4269ZeroText",
     {Seed, Ecb},
     "000102030405060708090A0B0C0D0E0F",
     nullptr,
     "00000000000000000000000000000000",
     "C11F22F20140505084483597E4370F43"},

    // GB/T 32907-2016 example 1 (also draft-ribose-cfrg-sm4, A.1).
    {"Sm4GbT32907",
     {Sm4, Ecb},
     "0123456789abcdeffedcba9876543210",
     nullptr,
     "0123456789abcdeffedcba9876543210",
     "681EDF34D206965E86B3E94F536E4246"},

    // RFC 2144, Appendix B.1 (128-bit key).
    {"Cast5Rfc2144",
     {Cast5, Ecb},
     "0123456712345678234567893456789A",
     nullptr,
     "0123456789ABCDEF",
     "238B4FE5847E44B2"},

    // Schneier's Blowfish test vectors (ECB, all-zero and all-one key and data). OpenSSL takes 16
    // key bytes; repeating the 8-byte key gives the same key schedule, which cycles the key.
    {"BlowfishSchneierZero",
     {Blowfish, Ecb},
     "00000000000000000000000000000000",
     nullptr,
     "0000000000000000",
     "4EF997456198DD78"},
    {"BlowfishSchneierOnes",
     {Blowfish, Ecb},
     "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF",
     nullptr,
     "FFFFFFFFFFFFFFFF",
     "51866FD5B85ECB8A"},

    // The IDEA test vector of Lai's thesis ("On the design and security of block ciphers", 1992).
    {"IdeaLai",
     {Idea, Ecb},
     "00010002000300040005000600070008",
     nullptr,
     "0000000100020003",
     "11FBED2B01986DE5"},

    // FIPS 81, Appendix B (ECB) and C (CBC): "Now is the time for all ".
    {"DesEcbFips81",
     {Des, Ecb},
     "0123456789abcdef",
     nullptr,
     "4e6f77206973207468652074696d6520666f7220616c6c20",
     "3FA40E8A984D48156A271787AB8883F9893D51EC4B563B53"},
    {"DesCbcFips81",
     {Des, Cbc},
     "0123456789abcdef",
     "1234567890abcdef",
     "4e6f77206973207468652074696d6520666f7220616c6c20",
     "E5C7CDDE872BF27C43E934008C389C0F683788499A7C05F6"},

    // NIST SP 800-67 Rev. 1, the three-key example ("The qufck brown fox jump").
    {"Tdes3Sp80067",
     {TripleDes3Keys, Ecb},
     "0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123",
     nullptr,
     "54686520717566636B2062726F776E20666F78206A756D70",
     "A826FD8CE53B855FCCE21C8112256FE668D5C05DD9B6B900"},
    // Two-key triple-DES with K1 = K2 collapses to single DES (E(K) D(K) E(K)), so FIPS 81's
    // first block is the answer.
    {"Tdes2EqualKeysIsDes",
     {TripleDes2Keys, Ecb},
     "0123456789abcdef0123456789abcdef",
     nullptr,
     "4e6f772069732074",
     "3FA40E8A984D4815"},
    // DESX from its definition C = K2 xor DES_K(P xor K1) with the FIPS 81 block: K1 is "Now is t"
    // so DES sees FIPS 81's first plaintext block under K; K2 = 0123456789ABCDEF; zero IV and text.
    {"DesxFromDefinition",
     {Desx, Cbc},
     "0123456789abcdef4e6f7720697320740123456789abcdef",
     "0000000000000000",
     "0000000000000000",
     "3E874BED11E685FA"},
};

std::string Upper(const char* hex)
{
    std::string text = hex;
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool Decode(AutoBuff& out, const char* hex)
{
    AutoBuff text;
    return text.AssignText(hex) && HexDecode(out, text) > 0;
}

void PrintTo(const Vector& v, std::ostream* out)
{
    *out << v.name;
}

class CipherVectorTest : public testing::TestWithParam<Vector>
{
protected:
    void SetUp() override
    {
        const Vector& v = GetParam();
        ASSERT_TRUE(IsOffered(v.cell));
        ASSERT_TRUE(ctx.SelectCipher(v.cell));
        ASSERT_TRUE(ctx.SetKey(FromHex(v.key)));
        if (v.iv != nullptr) {
            ASSERT_TRUE(ctx.SetIv(FromHex(v.iv)));
        }
        ASSERT_EQ(static_cast<int>(std::strlen(v.key)), 2 * ctx.KeyLength());
    }

    SymCryptoCtx ctx;
};

TEST_P(CipherVectorTest, EncryptsToTheKnownAnswerAndBack)
{
    const Vector& v = GetParam();
    AutoBuff clear, cipherText, back;
    ASSERT_TRUE(Decode(clear, v.clear));
    ASSERT_EQ(EncryptBuffer(ctx, clear, cipherText, TextForm::Hex), Ok);
    const std::string produced = cipherText.Text();
    const std::string expected = Upper(v.cipher);
    const bool pads = v.cell.mode == Ecb || v.cell.mode == Cbc;
    EXPECT_EQ(pads ? produced.substr(0, expected.size()) : produced, expected);
    if (pads) {
        EXPECT_EQ(produced.size(), expected.size() + 2 * static_cast<size_t>(ctx.BlockSize()));
    }

    ASSERT_EQ(DecryptBuffer(ctx, cipherText, back, TextForm::Hex), Ok);
    EXPECT_EQ(back.Length(), clear.Length());
    EXPECT_EQ(0, std::memcmp(back.Data(), clear.Data(), static_cast<size_t>(clear.Length())));
}

INSTANTIATE_TEST_SUITE_P(Published, CipherVectorTest, testing::ValuesIn(kVectors),
                         [](const testing::TestParamInfo<Vector>& row) {
                             return std::string(row.param.name);
                         });

struct AeadVector {
    const char* name;
    Cell cell;
    const char* key;
    const char* iv;
    const char* aad;
    const char* clear;
    const char* cipher;
    const char* tag;
};

const AeadVector kAeadVectors[] = {
    // The Galois/Counter Mode of Operation (McGrew, Viega), Appendix B, test case 4.
    {"Aes128GcmMcGrewViega4",
     {Aes128, Gcm},
     "feffe9928665731c6d6a8f9467308308",
     "cafebabefacedbaddecaf888",
     "feedfacedeadbeeffeedfacedeadbeefabaddad2",
     "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf"
     "5aa0d"
     "e657ba637b39",
     "42831EC2217774244B7221B784D0D49CE3AA212F2C02A4E035C17E2329ACA12E21D514B25466931C7D8F6A5AAC84AA051BA30B3"
     "96A0A"
     "AC973D58E091",
     "5BC94FBC3221A5DB94FAE95AE7121A47"},
    // NIST SP 800-38C, Appendix C, example 3: a 12-byte nonce, all of whose bytes count.
    {"Aes128CcmSp80038cExample3",
     {Aes128, Ccm},
     "404142434445464748494a4b4c4d4e4f",
     "101112131415161718191a1b",
     "000102030405060708090a0b0c0d0e0f10111213",
     "202122232425262728292a2b2c2d2e2f3031323334353637",
     "E3B201A9F5B71A7A9B1CEAECCD97E70B6176AAD9A4428AA5",
     "484392FBC1B09951"},
    // NIST CAVS 11.0 CCM-VNT, AES-128, Nlen = 12, Count = 50: the window's 16-byte tag.
    {"Aes128CcmCavsVnt50",
     {Aes128, Ccm},
     "005e8f4d8e0cbf4e1ceeb5d87a275848",
     "0ec3ac452b547b9062aac8fa",
     "2f1821aa57e5278ffd33c17d46615b77363149dbc98470413f6543a6b749f2ca",
     "b6f345204526439daf84998f380dcfb4b4167c959c04ff65",
     "9575E16F35DA3C88A19C26A7B762044F4D7BBBAFEFF05D75",
     "4829E2A7752FA3A14890972884B511D8"},
    // RFC 7253, Appendix A, second sample (N = BBAA99887766554433221101).
    {"Aes128OcbRfc7253",
     {Aes128, Ocb},
     "000102030405060708090A0B0C0D0E0F",
     "BBAA99887766554433221101",
     "0001020304050607",
     "0001020304050607",
     "6820B3657B6F615A",
     "5725BDA0D3B4EB3A257C9AF1F8F03009"},
    // RFC 8439 §2.8.2.
    {"ChaCha20Poly1305Rfc8439",
     {ChaCha20, Poly1305},
     "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f",
     "070000004041424344454647",
     "50515253c0c1c2c3c4c5c6c7",
     "4c616469657320616e642047656e746c656d656e206f662074686520636c617373206f66202739393a204966204920636f756c"
     "64206f6666657220796f75206f6e6c79206f6e652074697020666f7220746865206675747572652c2073756e73637265656e20"
     "776f756c642062652069742e",
     "D31A8D34648E60DB7B86AFBC53EF7EC2A4ADED51296E08FEA9E2B5A736EE62D63DBEA45E8CA9671282FAFB69DA92728B1A71DE0"
     "A"
     "9E060B2905D6A5B67ECD3B3692DDBD7F2D778B8C9803AEE328091B58FAB324E4FAD675945585808B4831D7BC3FF4DEF08E4B7A"
     "9DE576D26586CEC64B6116",
     "1AE10B594F09E26A7E902ECBD0600691"},
};

std::string HexOf(const AutoBuff& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < bytes.Length(); ++i) {
        text += digits[bytes.Data()[i] >> 4];
        text += digits[bytes.Data()[i] & 15];
    }
    return text;
}

void PrintTo(const AeadVector& v, std::ostream* out)
{
    *out << v.name;
}

class AeadVectorTest : public testing::TestWithParam<AeadVector>
{
};

TEST_P(AeadVectorTest, SealsToTheKnownAnswerAndOpens)
{
    const AeadVector& v = GetParam();
    SymCryptoCtx ctx;
    ASSERT_TRUE(ctx.SelectCipher(v.cell));
    ASSERT_TRUE(ctx.SetKey(FromHex(v.key)));
    ASSERT_TRUE(ctx.SetIv(FromHex(v.iv)));
    ASSERT_EQ(static_cast<int>(std::strlen(v.iv)), 2 * ctx.IvLength());
    AutoBuff clear, aad, cipherText, tag, back;
    ASSERT_TRUE(Decode(clear, v.clear));
    ASSERT_TRUE(Decode(aad, v.aad));
    const int tagLength = static_cast<int>(std::strlen(v.tag)) / 2;
    ASSERT_EQ(AeadEncryptBuffer(ctx, clear, cipherText, tag, aad, tagLength), Ok);
    EXPECT_EQ(HexOf(cipherText), v.cipher);
    EXPECT_EQ(HexOf(tag), v.tag);

    ASSERT_EQ(AeadDecryptBuffer(ctx, cipherText, back, tag, aad), Ok);
    EXPECT_EQ(HexOf(back), Upper(v.clear));
}

INSTANTIATE_TEST_SUITE_P(Published, AeadVectorTest, testing::ValuesIn(kAeadVectors),
                         [](const testing::TestParamInfo<AeadVector>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
