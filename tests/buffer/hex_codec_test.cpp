/*
 * Exercises hex encoding, hex decoding and digit stripping through their raw-pointer,
 * buffer-to-buffer and in-place forms. Three tables of rows drive the parameterized tests for
 * known vectors, refused texts and stripping, while single tests pin sizes and limits. A call
 * returns the count of bytes or digits it made, 0 when it made none, so the tests also look at
 * what it left behind: length, capacity, terminating NUL and storage pointer. Raw output whose
 * untouched bytes matter is filled with 0xEE beforehand.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BufferTestSupport.h"
#include "buffer/AutoBuff.h"
#include "buffer/HexCodec.h"

namespace {

// Copies by the string's size, not up to a NUL, so bytes after an embedded zero survive.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// Vectors from RFC 4648 section 10 (Base16), plus every byte value written by hand.
struct HexCase {
    const char* name;
    // A std::string because the row for 00ABFF starts with a zero byte; a plain pointer would make
    // it look empty.
    std::string bytes;
    const char* upper;
    const char* lower;
};

const HexCase kHexCases[] = {
    {"Rfc4648_f", "f", "66", "66"},
    {"Rfc4648_foobar", "foobar", "666F6F626172", "666f6f626172"},
    {"ZeroAndExtremes", std::string("\x00\xAB\xFF", 3), "00ABFF", "00abff"},
    {"EveryNibble", "\x01\x23\x45\x67\x89\xAB\xCD\xEF", "0123456789ABCDEF", "0123456789abcdef"},
};

class HexCodecRows : public testing::TestWithParam<HexCase>
{
};

TEST_P(HexCodecRows, EncodesUpperCaseAndDecodesBothCases)
{
    const HexCase& row = GetParam();
    const std::vector<uint8_t> in = Bytes(row.bytes);
    const auto count = static_cast<int32_t>(in.size());
    // Two digits per byte plus one place for the NUL: "f" needs 3. The 0xEE fill means a missing
    // terminator makes the string comparison below fail.
    std::vector<uint8_t> out(2 * in.size() + 1, 0xEE);

    // The capacity passed in counts the NUL, the returned length does not: 6 bytes take 13 places
    // and return 12.
    ASSERT_EQ(HexEncode(out.data(), 2 * count + 1, in.data(), count), 2 * count);
    EXPECT_STREQ(reinterpret_cast<const char*>(out.data()), row.upper);

    for (const char* text : {row.upper, row.lower}) {
        AutoBuff source;
        ASSERT_TRUE(source.AssignText(text));
        AutoBuff decoded;
        ASSERT_EQ(HexDecode(decoded, source), count);
        EXPECT_EQ(Content(decoded), row.bytes);
        // Reads one byte past the decoded length on purpose: a decode into a buffer must leave a
        // NUL there, which the content comparison above would not reveal.
        EXPECT_EQ(decoded.Data()[count], '\0');
    }
}

INSTANTIATE_TEST_SUITE_P(Rfc4648, HexCodecRows, testing::ValuesIn(kHexCases), RowName());

TEST(HexCodec, DecodesEveryByteValueBack)
{
    // Covers all 256 byte values, so both digits of a pair take all 16 values and bytes from 0x80
    // up are included.
    std::vector<uint8_t> all(256);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<uint8_t>(i);
    AutoBuff buffer;
    ASSERT_TRUE(buffer.Assign(all.data(), 256));
    // Encoding must come first, since it turns the bytes into the text that the decode reads. The
    // same buffer goes from 256 bytes to 512 digits and back.
    ASSERT_EQ(HexEncode(buffer), 512);
    ASSERT_EQ(HexDecode(buffer), 256);
    EXPECT_EQ(std::memcmp(buffer.Data(), all.data(), 256), 0);
}

// Texts that must not decode; each also fails in place and into a buffer.
struct BadHexCase {
    const char* name;
    const char* text;
};

// The rows differ in where the decoder has to notice the trouble: an odd count of valid digits, a
// bad first or second digit, or a bad pair after good ones. "\xC3" is negative where char is
// signed, so it must not pass as a digit or index. The long text has 26 good pairs before "z0",
// which catches a decoder that checks the beginning of a long input more carefully than its end.
const BadHexCase kBadHexCases[] = {
    {"OneDigit", "0"},
    {"OddLength", "abc"},
    {"NotHex", "zz"},
    {"BadSecondDigit", "0g"},
    {"BadLastPair", "00aG"},
    {"Space", "00 1"},
    {"SignedByte", "0\xC3"},
    {"Prefix", "0x00"},
    {"BadPairInLongText", "000102030405060708090A0B0C0D0E0F10111213141516171819z0"},
};

class HexDecodeRejects : public testing::TestWithParam<BadHexCase>
{
};

TEST_P(HexDecodeRejects, AllForms)
{
    const char* text = GetParam().text;
    const auto count = static_cast<int32_t>(std::strlen(text));
    // More room than the decoded bytes could need, so a result of 0 comes from the text and not
    // from the capacity.
    std::vector<uint8_t> out(count + 1);
    EXPECT_EQ(HexDecode(out.data(), count + 1, reinterpret_cast<const uint8_t*>(text), count), 0);

    AutoBuff source;
    ASSERT_TRUE(source.AssignText(text));
    AutoBuff destination;
    // Old content makes the length check below meaningful: a failed decode has to empty the
    // destination rather than leave "previous" in it.
    ASSERT_TRUE(destination.AssignText("previous"));
    EXPECT_EQ(HexDecode(destination, source), 0);
    EXPECT_EQ(destination.Length(), 0);
    EXPECT_STREQ(source.Text(), text);

    // In place: emptied, storage kept.
    uint8_t* storage = source.Data();
    // Runs last because it destroys the text that the earlier checks still compare. The pointer
    // saved before the call shows that the storage was neither freed nor replaced.
    EXPECT_EQ(HexDecode(source), 0);
    EXPECT_EQ(source.Data(), storage);
    EXPECT_EQ(source.Length(), 0);
    EXPECT_EQ(source.Data()[0], '\0');
}

INSTANTIATE_TEST_SUITE_P(Rows, HexDecodeRejects, testing::ValuesIn(kBadHexCases), RowName());

TEST(HexCodec, RawDecodeWritesNulOnlyWhenThereIsRoom)
{
    const std::string full(32, 'a');
    // One byte longer than the capacity of 16 given to the decoder, so out[16] acts as a sentinel
    // for a write past the end.
    uint8_t out[17];
    std::memset(out, 0xEE, sizeof out);
    // 32 digits fill all 16 places. The decode still succeeds, without a terminator.
    ASSERT_EQ(HexDecode(out, 16, reinterpret_cast<const uint8_t*>(full.data()), 32), 16);
    EXPECT_EQ(out[15], 0xAA);
    EXPECT_EQ(out[16], 0xEE);

    std::memset(out, 0xEE, sizeof out);
    // 30 digits make 15 bytes, which leaves out[15] free for the NUL.
    ASSERT_EQ(HexDecode(out, 16, reinterpret_cast<const uint8_t*>(full.data()), 30), 15);
    EXPECT_EQ(out[14], 0xAA);
    EXPECT_EQ(out[15], 0x00);
}

TEST(HexCodec, RawEncodeWritesNulOnlyWhenThereIsRoom)
{
    const uint8_t in[] = {0x12, 0x34};
    uint8_t out[6];
    std::memset(out, 0xEE, sizeof out);
    // Two bytes make exactly four digits, so a capacity of 4 succeeds and the fifth byte stays
    // 0xEE.
    ASSERT_EQ(HexEncode(out, 4, in, 2), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "1234");
    EXPECT_EQ(out[4], 0xEE);
    // No refill is needed: out[4] is still 0xEE from the first call, so the zero found next was
    // written by this one.
    ASSERT_EQ(HexEncode(out, 5, in, 2), 4);
    EXPECT_EQ(out[4], 0x00);
}

TEST(HexCodec, RawFormsRefuseBadArgumentsAndWriteNothing)
{
    const uint8_t in[] = {'a', 'b', 'c', 'd'};
    uint8_t out[8];
    std::memset(out, 0xEE, sizeof out);
    EXPECT_EQ(HexEncode(out, 8, nullptr, 2), 0);
    EXPECT_EQ(HexEncode(nullptr, 8, in, 2), 0);
    EXPECT_EQ(HexEncode(out, 8, in, 0), 0);
    // The two bytes need four digits. With room for three the call refuses outright instead of
    // writing a partial text.
    EXPECT_EQ(HexEncode(out, 3, in, 2), 0);
    // Input and output overlap. Writing the first byte's two digits would overwrite the second
    // input byte before it was read.
    EXPECT_EQ(HexEncode(out, 8, out, 2), 0);
    EXPECT_EQ(HexDecode(nullptr, 8, in, 4), 0);
    EXPECT_EQ(HexDecode(out, 0, in, 4), 0);
    // Four digits need two bytes, so one place is refused before the first pair is stored.
    EXPECT_EQ(HexDecode(out, 1, in, 4), 0);
    EXPECT_EQ(HexDecode(out, 8, in, 0), 0);
    // All the calls above share this array, so one check at the end shows that none of them wrote
    // to it.
    for (uint8_t byte : out)
        EXPECT_EQ(byte, 0xEE);
}

TEST(HexCodec, FailedDecodeKeepsPairsWrittenBeforeTheBadOne)
{
    for (const std::string text : {"0102zz04", "000102030405060708090Azz0C0D0E0F1011"}) {
        // Turns a digit offset into a byte index: "zz" at offset 4 of "0102zz04" is byte 2, and at
        // offset 22 of the longer text it is byte 11.
        const size_t bad = text.find("zz") / 2;
        std::vector<uint8_t> out(text.size() / 2, 0xEE);
        EXPECT_EQ(HexDecode(out.data(), static_cast<int32_t>(out.size()), Bytes(text).data(),
                            static_cast<int32_t>(text.size())),
                  0);
        // Pairs before the bad one are already stored when the decode returns 0, and nothing from
        // the bad pair onward is. "0102zz04" leaves 01 02 EE EE, the valid "04" included among the
        // unwritten. Callers of the raw form can't take 0 to mean an untouched output.
        for (size_t i = 0; i < out.size(); ++i)
            EXPECT_EQ(out[i], i < bad ? std::stoi(text.substr(2 * i, 2), nullptr, 16) : 0xEE)
                << text << " " << i;
    }
}

TEST(HexCodec, DecodesInPlaceOverItsOwnText)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("48656C6C6F"));
    ASSERT_EQ(HexDecode(buffer), 5);
    EXPECT_STREQ(buffer.Text(), "Hello");
    // Ten digits plus a NUL. Decoding shortens the content to 5 bytes but does not give storage
    // back.
    EXPECT_EQ(buffer.Capacity(), 11);
}

TEST(HexCodec, InPlaceDecodeLeavesBufferWithoutContentUntouched)
{
    AutoBuff none;
    EXPECT_EQ(HexDecode(none), 0);
    EXPECT_EQ(none.Data(), nullptr);

    AutoBuff empty;
    ASSERT_TRUE(empty.Reserve(4, false));
    ASSERT_TRUE(empty.SetLength(0));
    EXPECT_EQ(HexDecode(empty), 0);
    EXPECT_EQ(empty.Capacity(), 4);
}

TEST(HexCodec, EncodeIntoReservesTwiceThePlusOne)
{
    AutoBuff source;
    ASSERT_TRUE(source.Assign("\x01\x02\x03", 3));
    AutoBuff destination;
    ASSERT_EQ(HexEncode(destination, source), 6);
    // Three bytes need 2 × 3 + 1 = 7 places, the last for the NUL.
    EXPECT_EQ(destination.Capacity(), 7);
    EXPECT_STREQ(destination.Text(), "010203");
}

TEST(HexCodec, EncodeIntoRefusesEmptySourceAndLeavesDestinationEmpty)
{
    AutoBuff none;
    AutoBuff emptyWithStorage;
    ASSERT_TRUE(emptyWithStorage.Reserve(4, false));
    // The two sources are empty in different ways: one has no storage at all, the other has
    // storage but a length of zero.
    for (AutoBuff* source : {&none, &emptyWithStorage}) {
        AutoBuff destination;
        ASSERT_TRUE(destination.AssignText("old"));
        EXPECT_EQ(HexEncode(destination, *source), 0);
        EXPECT_EQ(destination.Length(), 0);
        // "old" and its NUL took 4 bytes. The refusal clears the content and keeps that storage.
        EXPECT_EQ(destination.Capacity(), 4);
        EXPECT_EQ(destination.Data()[0], '\0');
    }
}

TEST(HexCodec, EncodeFromBytes)
{
    const uint8_t bytes[] = {0xDE, 0xAD};
    AutoBuff destination;
    ASSERT_EQ(HexEncode(destination, bytes, 2), 4);
    EXPECT_STREQ(destination.Text(), "DEAD");
    EXPECT_EQ(destination.Capacity(), 5);

    // The destination still holds "DEAD" here, so the checks below show that a refused source
    // discards the earlier result but keeps the 5 bytes of capacity.
    EXPECT_EQ(HexEncode(destination, nullptr, 2), 0);
    EXPECT_EQ(destination.Length(), 0);
    EXPECT_EQ(destination.Capacity(), 5);
    EXPECT_EQ(HexEncode(destination, bytes, 0), 0);
    EXPECT_EQ(destination.Length(), 0);
}

// 2 × 32767 + 1 = 65535 is the largest reserve the buffer grants.
TEST(HexCodec, BufferEncodingStopsAt32767SourceBytes)
{
    const std::vector<uint8_t> bytes(32768, 0x5A);
    AutoBuff destination;
    ASSERT_EQ(HexEncode(destination, bytes.data(), 32767), 65534);
    EXPECT_EQ(destination.Capacity(), AutoBuff::kMaxSize);
    EXPECT_EQ(destination.Data()[65534], '\0');

    // The from-bytes form fails through the capacity check and keeps the destination's storage.
    EXPECT_EQ(HexEncode(destination, bytes.data(), 32768), 0);
    // 32768 bytes would need 65537 places, two more than the limit, so the result is an empty
    // buffer rather than a shortened text.
    EXPECT_EQ(destination.Length(), 0);
    EXPECT_EQ(destination.Capacity(), AutoBuff::kMaxSize);

    AutoBuff source;
    ASSERT_TRUE(source.Assign(bytes.data(), 32767));
    // The in-place form has the same limit, and the decode after it must bring back all 32767
    // bytes.
    ASSERT_EQ(HexEncode(source), 65534);
    EXPECT_EQ(source.Capacity(), AutoBuff::kMaxSize);
    ASSERT_EQ(HexDecode(source), 32767);
    EXPECT_EQ(std::memcmp(source.Data(), bytes.data(), 32767), 0);
}

TEST(HexCodec, FailedInPlaceEncodeLeavesNoStorage)
{
    const std::vector<uint8_t> bytes(32768, 0x5A);
    AutoBuff buffer;
    ASSERT_TRUE(buffer.Assign(bytes.data(), 32768));
    EXPECT_EQ(HexEncode(buffer), 0);
    // Unlike a failed in-place decode, which keeps its storage, a failed in-place encode releases
    // it. The source bytes are gone afterwards, so a caller that needs them must hold a copy.
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Capacity(), 0);
    EXPECT_EQ(buffer.Length(), 0);

    AutoBuff empty;
    ASSERT_TRUE(empty.Reserve(4, false));
    EXPECT_EQ(HexEncode(empty), 0);
    // The rule holds for a buffer with nothing to encode too: its 4 reserved bytes are released.
    EXPECT_EQ(empty.Data(), nullptr);
}

struct StripCase {
    const char* name;
    std::string text;
    const char* kept;
};

// Kept digits retain their case and order. "GgXx0z" yields just "0", since the letters after F and
// the x are dropped. An embedded NUL ends the scan, so "cd" behind it is lost. The high-byte
// literal is split because a hex escape takes in all the hex digits that follow it: "\xA9a" would
// be read as one escape.
const StripCase kStripCases[] = {
    {"SpacesDashesAndLineBreaks", " 0a-1B\r\n", "0a1B"},
    {"AllDigitsKept", "0123456789abcdefABCDEF", "0123456789abcdefABCDEF"},
    {"LettersBeyondF", "GgXx0z", "0"},
    {"HighBytes",
     "\xC3\xA9"
     "a\xFF"
     "1",
     "a1"},
    {"StopsAtFirstNul", std::string("ab\0cd", 5), "ab"},
    {"NothingKept", "--", ""},
};

class StripNonHexRows : public testing::TestWithParam<StripCase>
{
};

TEST_P(StripNonHexRows, KeepsTheDigitsInPlace)
{
    const StripCase& row = GetParam();
    const auto expected = static_cast<int32_t>(std::strlen(row.kept));
    AutoBuff buffer;
    // Passes the size explicitly so that the row with an embedded NUL reaches the buffer whole,
    // including the digits behind the NUL.
    ASSERT_TRUE(buffer.Assign(row.text.data(), static_cast<int32_t>(row.text.size())));
    const int32_t capacity = buffer.Capacity();
    EXPECT_EQ(StripNonHex(buffer), expected);
    EXPECT_EQ(buffer.Length(), expected);
    EXPECT_EQ(buffer.Capacity(), capacity);
    // Comparing as a C string also checks that a NUL follows the last kept digit, including the
    // case where nothing was kept.
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.Data()), row.kept);
}

INSTANTIATE_TEST_SUITE_P(Rows, StripNonHexRows, testing::ValuesIn(kStripCases), RowName());

TEST(StripNonHex, NeverScansPastTheLength)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("ab-cd"));
    // Cuts "ab-cd" to "ab". A strip of the whole text would count 4 digits; the result must be 2.
    ASSERT_TRUE(buffer.SetLength(2));
    EXPECT_EQ(StripNonHex(buffer), 2);
    EXPECT_STREQ(buffer.Text(), "ab");
}

TEST(StripNonHex, BufferWithoutStorageOrContent)
{
    AutoBuff none;
    EXPECT_EQ(StripNonHex(none), 0);
    EXPECT_EQ(none.Data(), nullptr);

    AutoBuff empty;
    ASSERT_TRUE(empty.Reserve(3, false));
    EXPECT_EQ(StripNonHex(empty), 0);
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(empty.Capacity(), 3);
}

} // namespace
