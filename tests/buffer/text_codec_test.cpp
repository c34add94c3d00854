/*
 * Runs one table of texts through two decoding routes, the whole-buffer call and the incremental
 * decoder, and checks the incremental encoder against the whole-buffer encoders. Incremental use
 * follows a fixed order: construct with a code, feed the pieces in sequence, each writing where
 * the previous one stopped, then finish. Trying many cut points places the piece borders inside
 * hex pairs, Base64 groups and padding, where state has to carry over from one call to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buffer/AutoBuff.h"
#include "buffer/Base64Codec.h"
#include "buffer/HexCodec.h"
#include "buffer/TextDecoder.h"
#include "buffer/TextEncoder.h"
#include "tests/buffer/BufferTestSupport.h"

namespace {

struct DecodeCase {
    const char* name;
    TextCode code;
    std::string text;
    TextFault fault;
    // Counted from 1 over the raw text, spacing included: in "41 4g 42" the g is the fifth
    // character, so the row expects 5.
    uint64_t position; // of a stray character or misplaced '='
    std::string bytes; // when the text is sound
};

// Some rows hold two faults and fix which one wins. "414z" reports the stray z, not the odd count,
// and "QQ==QUJD!" reports the stray at 9 although data already follows the padding at 5. "QQ==QUJ"
// is partial rather than misplaced padding. A colon counts as spacing in hex but is a stray in
// Base64.
const DecodeCase kDecodeCases[] = {
    {"HexPlain", TextCode::Hex, "00ff7Fa0", TextFault::None, 0, std::string("\x00\xff\x7f\xa0", 4)},
    {"HexSpacing", TextCode::Hex, " 0a:1B-2c\t3d\r\n", TextFault::None, 0, "\x0a\x1b\x2c\x3d"},
    {"HexSpacingInsideAPair", TextCode::Hex, "4 1", TextFault::None, 0, "A"},
    {"HexStray", TextCode::Hex, "41 4g 42", TextFault::Stray, 5, ""},
    {"HexStrayBeatsOddCount", TextCode::Hex, "414z", TextFault::Stray, 4, ""},
    {"HexOdd", TextCode::Hex, "414", TextFault::Partial, 0, ""},
    {"HexEmpty", TextCode::Hex, " : ", TextFault::Empty, 0, ""},
    {"Base64Plain", TextCode::Base64, "QUJD", TextFault::None, 0, "ABC"},
    {"Base64Padded", TextCode::Base64, "QUI=", TextFault::None, 0, "AB"},
    {"Base64TwoPads", TextCode::Base64, "QQ==", TextFault::None, 0, "A"},
    {"Base64Lines", TextCode::Base64, "QUJD\r\nREVG\n", TextFault::None, 0, "ABCDEF"},
    {"Base64Stray", TextCode::Base64, "QUJD:REVG", TextFault::Stray, 5, ""},
    {"Base64ColonIsNoSpacing", TextCode::Base64, "QU:JD", TextFault::Stray, 3, ""},
    {"Base64Partial", TextCode::Base64, "QUJDRE", TextFault::Partial, 0, ""},
    {"Base64PadInside", TextCode::Base64, "Q=JD", TextFault::Padding, 4, ""},
    {"Base64AfterPadding", TextCode::Base64, "QQ==QUJD", TextFault::Padding, 5, ""},
    {"Base64StrayAfterPadding", TextCode::Base64, "QQ==QUJD!", TextFault::Stray, 9, ""},
    {"Base64PartialAfterPadding", TextCode::Base64, "QQ==QUJ", TextFault::Partial, 0, ""},
    {"Base64Empty", TextCode::Base64, "\n", TextFault::Empty, 0, ""},
};

class DecodeTextRows : public testing::TestWithParam<DecodeCase>
{
};

TEST_P(DecodeTextRows, WholeTextInOnePass)
{
    const DecodeCase& row = GetParam();
    AutoBuff buffer;
    ASSERT_TRUE(buffer.Assign(row.text.data(), static_cast<int32_t>(row.text.size())));
    const TextVerdict verdict = DecodeText(buffer, row.code);
    EXPECT_EQ(verdict.fault, row.fault);
    // For the other faults the table's 0 is a filler, so the position is not compared.
    if (row.fault == TextFault::Stray || row.fault == TextFault::Padding) {
        EXPECT_EQ(verdict.position, row.position);
    }
    // A faulty text must leave the buffer empty, even when sound digits came before the fault.
    EXPECT_EQ(Content(buffer), row.fault == TextFault::None ? row.bytes : "");
}

// Every way of cutting the text in two gives the bytes, or the same fault at the same position,
// as the whole text does when it comes in pieces (which report faults in the order they come).
// Pieces leave an empty text to the caller, who sees that no digit came.
TEST_P(DecodeTextRows, PiecesAgreeWithTheWhole)
{
    const DecodeCase& row = GetParam();
    const bool empty = row.fault == TextFault::Empty;
    // Includes both ends, so the first or the second piece is empty in turn.
    for (size_t cut = 0; cut <= row.text.size(); ++cut) {
        TextDecoder decoder(row.code);
        std::vector<uint8_t> out(TextDecoder::Room(row.text.size()));
        const auto* text = reinterpret_cast<const uint8_t*>(row.text.data());
        size_t first = 0;
        size_t second = 0;
        // The && chain stops at the first failure, so nothing is fed after a fault. Finish comes
        // last because an unfinished pair or group shows only once no more text can follow.
        const bool ok = decoder.Feed({text, cut}, out.data(), first) &&
                        decoder.Feed({text + cut, row.text.size() - cut}, out.data() + first, second) &&
                        decoder.Finish();
        if (row.fault == TextFault::None || empty) {
            ASSERT_TRUE(ok) << "cut at " << cut;
            EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(first + second)),
                      row.bytes)
                << "cut at " << cut;
            // Feeding and finishing succeed on a text of pure spacing, so a zero unit count is how
            // the caller recognises an empty text.
            EXPECT_EQ(decoder.Units() == 0, empty) << "cut at " << cut;
        } else {
            EXPECT_FALSE(ok) << "cut at " << cut;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, DecodeTextRows, testing::ValuesIn(kDecodeCases), RowName());

TEST(TextDecoder, StrayByteAndPositionAreReported)
{
    TextDecoder decoder(TextCode::Hex);
    uint8_t out[16];
    size_t produced = 0;
    const std::string text = "0a0b\x01";
    EXPECT_FALSE(decoder.Feed({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, out, produced));
    EXPECT_EQ(decoder.Fault(), TextFault::Stray);
    EXPECT_EQ(decoder.FaultByte(), 0x01);
    EXPECT_EQ(decoder.Position(), 5u);
    // Units are the digits accepted, not the bytes made: "0a0b" gives 4.
    EXPECT_EQ(decoder.Units(), 4u);
}

// The encoder fed in pieces writes what the whole-buffer encoders write.
TEST(TextEncoder, PiecesGiveTheWholeText)
{
    // 50 is not a multiple of 3, so the Base64 text ends in a padded group.
    std::vector<uint8_t> bytes(50);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    for (const TextCode code : {TextCode::Hex, TextCode::Base64}) {
        AutoBuff whole;
        ASSERT_TRUE(whole.Assign(bytes.data(), static_cast<int32_t>(bytes.size())));
        // Encodes in place, which turns the copy of the input into the expected text.
        ASSERT_GT(code == TextCode::Hex ? HexEncode(whole) : Base64Encode(whole), 0);
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            // The middle piece has length 0, 7, 14 and so on. As 7 leaves 1 when divided by 3,
            // these lengths run through all the remainders a Base64 group can have, and the first
            // cut varies the starting state as well.
            for (size_t cut2 = cut; cut2 <= bytes.size(); cut2 += 7) {
                TextEncoder encoder(code);
                std::vector<uint8_t> out(TextEncoder::Room(bytes.size()) * 3);
                size_t made = encoder.Feed({bytes.data(), cut}, out.data());
                made += encoder.Feed({bytes.data() + cut, cut2 - cut}, out.data() + made);
                made += encoder.Feed({bytes.data() + cut2, bytes.size() - cut2}, out.data() + made);
                // Base64 may still be holding one or two bytes that make no full group. Without
                // this call their characters and the padding would be missing.
                made += encoder.Finish(out.data() + made);
                EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(made)),
                          Content(whole))
                    << "cuts at " << cut << " and " << cut2;
            }
        }
    }
}

} // namespace
