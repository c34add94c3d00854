/*
 * Checks Base64 in three forms: raw pointers with a capacity, one AutoBuff into another, and one
 * AutoBuff in place. Each returns the length of its output without the NUL, and 0 when it refuses.
 * Room is reckoned in whole groups of 4 characters and 3 bytes, so "YQ==" needs 3 bytes of room
 * although it decodes to one. The raw tests fill their output with 0xEE beforehand, which shows
 * the bytes a call did not touch.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "BufferTestSupport.h"
#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"

namespace {

// Only changes the pointer's type; the length is passed separately, because the data may hold
// NULs.
const uint8_t* Bytes(const char* text)
{
    return reinterpret_cast<const uint8_t*>(text);
}

TEST(Base64Sizes, RoundUpToWholeGroups)
{
    // Both sizes round up: 5 bytes take two groups, 8 characters, and 5 characters count as two
    // groups, 6 bytes. Zero and negative counts give 0.
    const struct {
        int32_t n, encoded, decoded;
    } rows[] = {{-1, 0, 0}, {0, 0, 0}, {1, 4, 3}, {2, 4, 3}, {3, 4, 3}, {4, 8, 3}, {5, 8, 6}, {8, 12, 6}};
    for (const auto& row : rows) {
        EXPECT_EQ(Base64EncodedSize(row.n), row.encoded) << row.n;
        EXPECT_EQ(Base64DecodedSize(row.n), row.decoded) << row.n;
    }
    // Adding 3 before dividing by 4 would overflow here. Dividing first gives 536,870,911, plus
    // one for the remainder, and three times that still fits in 32 bits.
    EXPECT_EQ(Base64DecodedSize(INT32_MAX), 3 * (INT32_MAX / 4 + 1));
}

// RFC 4648 section 10 test vectors, and every sextet value.
struct Base64Case {
    const char* name;
    // A std::string carries its own length, which rows with zero bytes need.
    std::string bytes;
    const char* text;
};

// For example "f" is 01100110: the first six bits are 25, "Z", and the last two, filled up with
// zeros, are 32, "g"; two pads complete the group. The alphabet row passes its length, 49, because
// its first byte is a NUL.
const Base64Case kBase64Cases[] = {
    {"Rfc4648_f", "f", "Zg=="},
    {"Rfc4648_fo", "fo", "Zm8="},
    {"Rfc4648_foo", "foo", "Zm9v"},
    {"Rfc4648_foob", "foob", "Zm9vYg=="},
    {"Rfc4648_fooba", "fooba", "Zm9vYmE="},
    {"Rfc4648_foobar", "foobar", "Zm9vYmFy"},
    {"OneByteA", "a", "YQ=="},
    {"HighBytes", "\xFF\xFE\xFD\xFC", "//79/A=="},
    {"ZeroBytes", std::string(5, '\0'), "AAAAAAA="},
    {"WholeAlphabet",
     std::string(
         "\x00\x10\x83\x10\x51\x87\x20\x92\x8b\x30\xd3\x8f\x41\x14\x93\x51\x55\x97\x61\x96\x9b\x71\xd7\x9f"
         "\x82\x18\xa3\x92\x59\xa7\xa2\x9a\xab\xb2\xdb\xaf\xc3\x1c\xb3\xd3\x5d\xb7\xe3\x9e\xbb\xf3\xdf\xbf"
         "x",
         49),
     "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/eA=="},
};

class Base64Rows : public testing::TestWithParam<Base64Case>
{
};

TEST_P(Base64Rows, EncodesAndDecodesInEveryForm)
{
    const Base64Case& row = GetParam();
    const auto count = static_cast<int32_t>(row.bytes.size());
    const auto length = static_cast<int32_t>(std::strlen(row.text));

    // One byte more than the text, for the NUL; if it were not written, the 0xEE there would make
    // the string comparison fail.
    std::vector<uint8_t> out(static_cast<size_t>(length) + 1, 0xEE);
    ASSERT_EQ(Base64Encode(out.data(), length + 1, Bytes(row.bytes.c_str()), count), length);
    EXPECT_STREQ(reinterpret_cast<const char*>(out.data()), row.text);

    AutoBuff buffer;
    ASSERT_TRUE(buffer.Assign(row.bytes.data(), count));
    AutoBuff text;
    ASSERT_EQ(Base64Encode(text, buffer), length);
    EXPECT_STREQ(text.Text(), row.text);
    // From here the buffer holds the text in place of its bytes, ready for the in-place decode at
    // the end.
    ASSERT_EQ(Base64Encode(buffer), length);
    EXPECT_STREQ(buffer.Text(), row.text);

    AutoBuff decoded;
    ASSERT_EQ(Base64Decode(decoded, text), count);
    EXPECT_EQ(Content(decoded), row.bytes);
    EXPECT_EQ(decoded.Data()[count], '\0');
    // The capacity comes from the text's length before the padding is known: "Zg==" reserves 3 + 1
    // bytes for a single one.
    EXPECT_EQ(decoded.Capacity(), Base64DecodedSize(length) + 1);

    ASSERT_EQ(Base64Decode(buffer), count);
    EXPECT_EQ(Content(buffer), row.bytes);
    EXPECT_EQ(buffer.Data()[count], '\0');
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, Base64Rows, testing::ValuesIn(kBase64Cases), RowName());

// "=" is padding of the last group only: a decoder that takes it as the value 0 anywhere would
// turn two pasted texts, or a stray "=", into wrong bytes reported as success.
struct BadBase64Case {
    const char* name;
    std::string text;
};

// Some rows fail by length alone, such as "YQ" and "Zm9vY", since unpadded text is not accepted.
// The two long rows have a valid length of 48 and their fault near the middle, where a check of
// just the last group would miss it.
const BadBase64Case kBadBase64Cases[] = {
    {"ShortPadding", "YQ="},
    {"NoPadding", "YQ"},
    {"NotInAlphabet", "Y!=="},
    {"TwoPastedTexts", "YQ==YQ=="},
    {"PaddingFirst", "=AAA"},
    {"PaddingInsideGroup", "Y=Q="},
    {"DataAfterPadding", "YQ=A"},
    {"ThreePads", "A==="},
    {"OnlyPadding", "===="},
    {"PaddingBeforeLastGroup", "Zg==Zm9v"},
    {"LineBreak", "Zm9v\r\nYg=="},
    {"Space", "Zm9 "},
    {"UrlAlphabet", "-_-_"},
    {"HighByte", "Zm9\xC3"},
    {"NulInside", std::string("Zm\0v", 4)},
    {"FiveChars", "Zm9vY"},
    {"BadCharInLongText", "Zm9vZm9vZm9vZm9vZm9vZm9vZm!vZm9vZm9vZm9vZm9vZm9v"},
    {"PaddingInLongText", "Zm9vZm9vZm9vZm9vZm9vZm9vZm9=Zm9vZm9vZm9vZm9vZm9v"},
};

class Base64DecodeRejects : public testing::TestWithParam<BadBase64Case>
{
};

TEST_P(Base64DecodeRejects, AllForms)
{
    const std::string& text = GetParam().text;
    const auto count = static_cast<int32_t>(text.size());
    // Larger than any row's decoded size, so a 0 can only come from the text and not from a lack
    // of room.
    std::vector<uint8_t> out(static_cast<size_t>(count) + 4);
    EXPECT_EQ(Base64Decode(out.data(), count + 4, Bytes(text.c_str()), count), 0);

    AutoBuff source;
    ASSERT_TRUE(source.Assign(text.data(), count));
    AutoBuff destination;
    ASSERT_TRUE(destination.AssignText("previous"));
    // A failed decode into another buffer drops what that buffer held, but leaves the source text
    // as it was.
    EXPECT_EQ(Base64Decode(destination, source), 0);
    EXPECT_EQ(destination.Length(), 0);
    EXPECT_EQ(Content(source), text);

    uint8_t* storage = source.Data();
    // In place the text is lost on failure, while its block is kept and starts with a NUL.
    EXPECT_EQ(Base64Decode(source), 0);
    EXPECT_EQ(source.Data(), storage);
    EXPECT_EQ(source.Length(), 0);
    EXPECT_EQ(source.Data()[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(Rows, Base64DecodeRejects, testing::ValuesIn(kBadBase64Cases), RowName());

// Every length up to a few of the encoder's wide steps, against OpenSSL's encoder, and back: the
// wide steps and the group-at-a-time tail meet at a different place for each length.
TEST(Base64Codec, EncodesAsOpenSslAtEveryLength)
{
    std::vector<uint8_t> bytes(100);
    // The multiplier is odd, so the 100 values are all different (7, 158, 53 and so on) and a
    // swapped or repeated byte shows.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 151 + 7);
    for (int32_t n = 1; n <= static_cast<int32_t>(bytes.size()); ++n) {
        std::vector<uint8_t> ours(static_cast<size_t>(Base64EncodedSize(n)) + 1);
        std::vector<uint8_t> theirs(ours.size());
        const int32_t length = Base64Encode(ours.data(), static_cast<int32_t>(ours.size()), bytes.data(), n);
        // EVP_EncodeBlock also returns the length without the NUL it writes, so the comparison of
        // the whole vectors below covers the terminator too.
        ASSERT_EQ(length, EVP_EncodeBlock(theirs.data(), bytes.data(), n)) << n << " bytes";
        EXPECT_EQ(ours, theirs) << n << " bytes";
        std::vector<uint8_t> back(static_cast<size_t>(Base64DecodedSize(length)) + 1);
        const int32_t decoded =
            Base64Decode(back.data(), static_cast<int32_t>(back.size()), ours.data(), length);
        ASSERT_EQ(decoded, n) << n << " bytes";
        EXPECT_EQ(std::memcmp(back.data(), bytes.data(), static_cast<size_t>(n)), 0) << n << " bytes";
    }
}

TEST(Base64Codec, RawDecodeWritesWholeGroupsAndNulOnlyWhenThereIsRoom)
{
    uint8_t out[5];
    std::memset(out, 0xEE, sizeof out);
    // The group takes all 3 bytes of the capacity, so no NUL is written, although only one byte is
    // content.
    ASSERT_EQ(Base64Decode(out, 3, Bytes("YQ=="), 4), 1);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[3], 0xEE);

    std::memset(out, 0xEE, sizeof out);
    ASSERT_EQ(Base64Decode(out, 5, Bytes("YWI="), 4), 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "ab");
    // The NUL comes after the whole group, at index 3, and not just after the two decoded bytes.
    EXPECT_EQ(out[3], 0x00);
    EXPECT_EQ(out[4], 0xEE);
}

TEST(Base64Codec, RawEncodeWritesNulOnlyWhenThereIsRoom)
{
    uint8_t out[6];
    std::memset(out, 0xEE, sizeof out);
    // Four bytes of room are enough for the text itself; the fifth, in the next call, is what
    // allows the NUL.
    ASSERT_EQ(Base64Encode(out, 4, Bytes("ab"), 2), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "YWI=");
    EXPECT_EQ(out[4], 0xEE);
    ASSERT_EQ(Base64Encode(out, 5, Bytes("ab"), 2), 4);
    EXPECT_EQ(out[4], 0x00);
}

TEST(Base64Codec, RawFormsRefuseBadArgumentsAndWriteNothing)
{
    uint8_t out[8];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(Base64Encode(out, 8, nullptr, 2), 0);
    EXPECT_EQ(Base64Encode(nullptr, 8, Bytes("ab"), 2), 0);
    EXPECT_EQ(Base64Encode(out, 8, Bytes("ab"), 0), 0);
    EXPECT_EQ(Base64Encode(out, 3, Bytes("ab"), 2), 0);
    // The raw encoder refuses to write over its own source; encoding in place is left to the
    // AutoBuff form.
    EXPECT_EQ(Base64Encode(out, 8, out, 2), 0);
    EXPECT_EQ(Base64Decode(nullptr, 8, Bytes("Zm9v"), 4), 0);
    EXPECT_EQ(Base64Decode(out, 0, Bytes("Zm9v"), 4), 0);
    EXPECT_EQ(Base64Decode(out, 2, Bytes("Zm9v"), 4), 0);
    // The text decodes to 4 bytes, yet 5 are too few, since two whole groups need 6.
    EXPECT_EQ(Base64Decode(out, 5, Bytes("Zm9vYg=="), 8), 0);
    EXPECT_EQ(Base64Decode(out, 8, Bytes(""), 0), 0);
    // The calls share one output, so this single pass covers each of them that was given it.
    for (uint8_t byte : out)
        EXPECT_EQ(byte, 0xEE);
}

TEST(Base64Codec, EncodeIntoReservesTheSizeOfOneMoreByte)
{
    AutoBuff two;
    ASSERT_TRUE(two.Assign("ab", 2));
    AutoBuff destination;
    ASSERT_EQ(Base64Encode(destination, two), 4);
    // 4 reserved, then one more for the NUL.
    EXPECT_EQ(destination.Capacity(), 5);
    EXPECT_STREQ(destination.Text(), "YWI=");

    AutoBuff three;
    ASSERT_TRUE(three.Assign("abc", 3));
    AutoBuff other;
    ASSERT_EQ(Base64Encode(other, three), 4);
    // The reserve is the size for 3 + 1 bytes, two groups, so the 4 characters and the NUL fit
    // without further growth.
    EXPECT_EQ(other.Capacity(), 8);
}

TEST(Base64Codec, EncodeIntoRefusesEmptySourceAndLeavesDestinationEmpty)
{
    AutoBuff none;
    AutoBuff emptyWithStorage;
    ASSERT_TRUE(emptyWithStorage.Reserve(4, false));
    // A buffer without storage and one with storage but no content are refused alike.
    for (AutoBuff* source : {&none, &emptyWithStorage}) {
        AutoBuff destination;
        ASSERT_TRUE(destination.AssignText("old"));
        EXPECT_EQ(Base64Encode(destination, *source), 0);
        EXPECT_EQ(Base64Decode(destination, *source), 0);
        EXPECT_EQ(destination.Length(), 0);
        EXPECT_EQ(destination.Capacity(), 4);
        EXPECT_EQ(destination.Data()[0], '\0');
    }
}

// For 49149 bytes the reserve, the encoded size of 49150 bytes, is 65536.
TEST(Base64Codec, BufferEncodingStopsAt49148SourceBytes)
{
    // 49,149 bytes would encode to 65,532 characters, which fit with their NUL; it is the reserve
    // for one byte more that passes the cap of 65,535. For 49,148 bytes the reserve is 65,532.
    const std::vector<uint8_t> bytes(49149, 0xA5);
    AutoBuff source;
    ASSERT_TRUE(source.Assign(bytes.data(), 49148));
    AutoBuff destination;
    ASSERT_EQ(Base64Encode(destination, source), 65532);
    EXPECT_EQ(destination.Data()[65532], '\0');
    ASSERT_EQ(Base64Decode(destination), 49148);
    EXPECT_EQ(std::memcmp(destination.Data(), bytes.data(), bytes.size() - 1), 0);

    ASSERT_TRUE(source.Assign(bytes.data(), 49149));
    AutoBuff refused;
    ASSERT_TRUE(refused.AssignText("old"));
    EXPECT_EQ(Base64Encode(refused, source), 0);
    EXPECT_EQ(refused.Length(), 0);
    EXPECT_EQ(refused.Capacity(), 4);

    // A failed encode in place releases the source's block, where a failed decode keeps it, so the
    // caller loses the bytes.
    EXPECT_EQ(Base64Encode(source), 0);
    EXPECT_EQ(source.Data(), nullptr);
    EXPECT_EQ(source.Capacity(), 0);
    EXPECT_EQ(source.Length(), 0);
}

TEST(Base64Codec, DecodesInPlaceOverItsOwnText)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("Zm9vYmE="));
    // Four characters become three bytes, so the output cannot overtake the text still to be read.
    // The block keeps its size: 8 characters and the NUL.
    ASSERT_EQ(Base64Decode(buffer), 5);
    EXPECT_STREQ(buffer.Text(), "fooba");
    EXPECT_EQ(buffer.Capacity(), 9);
}

TEST(Base64Codec, InPlaceFormsOnBufferWithoutContent)
{
    AutoBuff none;
    EXPECT_EQ(Base64Decode(none), 0);
    EXPECT_EQ(none.Data(), nullptr);

    AutoBuff empty;
    ASSERT_TRUE(empty.Reserve(4, false));
    EXPECT_EQ(Base64Decode(empty), 0);
    EXPECT_EQ(empty.Capacity(), 4);

    // Encoding a buffer without content also gives up its storage, while the decode above left it
    // alone.
    EXPECT_EQ(Base64Encode(empty), 0);
    EXPECT_EQ(empty.Data(), nullptr);
}

} // namespace
