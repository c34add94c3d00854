/*
 * Checks how AutoBuff manages its storage: how far each call grows it, which calls put a NUL after
 * the content, and what a refused call leaves behind. Capacity counts the bytes of the block, with
 * the NUL's byte in it, while length counts content alone, so "abc" gives 4 and 3. A test of a
 * refusal takes a Snapshot first and hands it to ExpectUnchanged after the call; as the storage
 * address is compared too, a block that was quietly replaced shows up even with equal content.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BufferTestSupport.h"
#include "buffer/AutoBuff.h"

namespace {

// The NUL the buffer promises after its content.
bool NulAfterContent(const AutoBuff& buffer)
{
    // The length is compared with the capacity first, so a block filled to its last byte gives
    // false instead of a read past its end.
    return buffer.Data() != nullptr && buffer.Length() < buffer.Capacity() &&
           buffer.Data()[buffer.Length()] == '\0';
}

// The pointer is kept only to be compared, never read through, so a State may outlive the block it
// was taken from; the content is a copy of its own.
struct State {
    uint8_t* data;
    int32_t capacity;
    int32_t length;
    std::string content;
};

State Snapshot(const AutoBuff& buffer)
{
    return {buffer.Data(), buffer.Capacity(), buffer.Length(), Content(buffer)};
}

// Uses EXPECT and not ASSERT, so one run reports each property that changed.
void ExpectUnchanged(const AutoBuff& buffer, const State& before)
{
    EXPECT_EQ(buffer.Data(), before.data);
    EXPECT_EQ(buffer.Capacity(), before.capacity);
    EXPECT_EQ(buffer.Length(), before.length);
    EXPECT_EQ(Content(buffer), before.content);
}

TEST(AutoBuff, NewBufferIsEmptyAndTerminateGivesOneNulByte)
{
    AutoBuff buffer;
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_STREQ(buffer.Text(), "");
    // Without storage even length 0 is refused, while Terminate below allocates the one byte it
    // needs.
    EXPECT_FALSE(buffer.SetLength(0));

    ASSERT_TRUE(buffer.Terminate());
    EXPECT_EQ(buffer.Capacity(), 1);
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(buffer.Data()[0], '\0');
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_STREQ(buffer.Text(), "");
}

TEST(AutoBuff, AppendGrowsExactlyAndKeepsNulAfterContent)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.Append("abc", 3));
    EXPECT_EQ(buffer.Capacity(), 4);
    EXPECT_EQ(buffer.Length(), 3);
    EXPECT_TRUE(NulAfterContent(buffer));

    ASSERT_TRUE(buffer.Append("de", 2));
    // Growth is exact, with no spare room: 3 + 2 bytes of content and the NUL make 6.
    EXPECT_EQ(buffer.Capacity(), 6);
    EXPECT_STREQ(buffer.Text(), "abcde");

    // AppendText measures up to the first NUL, so only "fg" is added: 5 + 2 + 1 = 8.
    ASSERT_TRUE(buffer.AppendText("fg\0hidden"));
    EXPECT_EQ(buffer.Capacity(), 8);
    EXPECT_STREQ(buffer.Text(), "abcdefg");
}

TEST(AutoBuff, AppendRefusesNothingToAppendAndLeavesBufferUnchanged)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.Assign("xy", 2));
    const State before = Snapshot(buffer);
    // An append of nothing reports failure, unlike Assign, which takes the same arguments as a
    // request to empty the buffer.
    EXPECT_FALSE(buffer.Append(nullptr, 2));
    EXPECT_FALSE(buffer.Append("z", 0));
    EXPECT_FALSE(buffer.Append("z", -1));
    ExpectUnchanged(buffer, before);
}

TEST(AutoBuff, ContentMayHoldNulBytes)
{
    AutoBuff buffer;
    const uint8_t bytes[] = {'a', 0, 'b'};
    ASSERT_TRUE(buffer.Assign(bytes, 3));
    // The explicit count of 3 matters: a string built from the literal alone would end at the
    // inner NUL.
    EXPECT_EQ(Content(buffer), std::string("a\0b", 3));
    EXPECT_TRUE(NulAfterContent(buffer));
}

// Zero, negative count and null source all count as success and give the block back, so true from
// Assign does not mean there is storage to read.
TEST(AutoBuff, AssignOfNothingReleasesStorage)
{
    for (int32_t count : {0, -5}) {
        AutoBuff buffer;
        ASSERT_TRUE(buffer.Assign("data", 4));
        EXPECT_TRUE(buffer.Assign("data", count));
        EXPECT_EQ(buffer.Data(), nullptr);
        EXPECT_EQ(buffer.Capacity(), 0);
        EXPECT_EQ(buffer.Length(), 0);
    }
    AutoBuff buffer;
    ASSERT_TRUE(buffer.Assign("data", 4));
    EXPECT_TRUE(buffer.Assign(nullptr, 4));
    EXPECT_EQ(buffer.Capacity(), 0);
    ASSERT_TRUE(buffer.Assign("data", 4));
    EXPECT_TRUE(buffer.AssignText(nullptr));
    EXPECT_EQ(buffer.Capacity(), 0);
}

TEST(AutoBuff, AssignReusesLargeEnoughStorageAndGrowsOtherwise)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("longer text"));
    uint8_t* storage = buffer.Data();
    ASSERT_TRUE(buffer.AssignText("short"));
    EXPECT_EQ(buffer.Data(), storage);
    // Still the 11 characters of "longer text" and their NUL: a shorter assignment reuses the
    // block and does not shrink it.
    EXPECT_EQ(buffer.Capacity(), 12);
    EXPECT_STREQ(buffer.Text(), "short");

    ASSERT_TRUE(buffer.AssignText("a text longer than before"));
    EXPECT_EQ(buffer.Capacity(), 26);
    EXPECT_STREQ(buffer.Text(), "a text longer than before");
}

// A failed Assign loses the old content, where a failed Append keeps it. The source here is
// kMaxSize bytes, which fit the cap by themselves but not with the NUL.
TEST(AutoBuff, FailedAssignLeavesBufferEmptyWithItsStorage)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("kept storage"));
    uint8_t* storage = buffer.Data();
    const std::vector<uint8_t> tooBig(AutoBuff::kMaxSize, 'x');
    EXPECT_FALSE(buffer.Assign(tooBig.data(), AutoBuff::kMaxSize));
    EXPECT_EQ(buffer.Data(), storage);
    EXPECT_EQ(buffer.Capacity(), 13);
    EXPECT_EQ(buffer.Length(), 0);
    EXPECT_EQ(buffer.Data()[0], '\0');
}

TEST(AutoBuff, CapIsSixtyFiveThousandFiveHundredThirtyFiveBytes)
{
    AutoBuff buffer;
    EXPECT_FALSE(buffer.Reserve(AutoBuff::kMaxSize + 1, false));
    EXPECT_EQ(buffer.Data(), nullptr);
    // The cap applies to the whole block, so exactly kMaxSize can be reserved, although text with
    // its NUL reaches only one byte less.
    EXPECT_TRUE(buffer.Reserve(AutoBuff::kMaxSize, false));
    EXPECT_EQ(buffer.Capacity(), AutoBuff::kMaxSize);
    EXPECT_EQ(buffer.Length(), 0);
}

TEST(AutoBuff, AppendBuildsAtMost65534BytesOfTerminatedContent)
{
    const std::vector<uint8_t> block(AutoBuff::kMaxSize, 'x');
    AutoBuff buffer;
    ASSERT_TRUE(buffer.Append(block.data(), AutoBuff::kMaxSize - 2));
    const State before = Snapshot(buffer);
    // 65,533 bytes are held; two more and the NUL would need 65,536, one over the cap. A single
    // byte still fits and fills the block to the last byte.
    EXPECT_FALSE(buffer.Append(block.data(), 2));
    ExpectUnchanged(buffer, before);

    ASSERT_TRUE(buffer.Append(block.data(), 1));
    EXPECT_EQ(buffer.Length(), AutoBuff::kMaxSize - 1);
    EXPECT_EQ(buffer.Capacity(), AutoBuff::kMaxSize);
    EXPECT_TRUE(NulAfterContent(buffer));
    EXPECT_FALSE(buffer.Append(block.data(), 1));
    EXPECT_FALSE(buffer.FillAt('y', 1, buffer.Length()));
    EXPECT_EQ(buffer.Length(), AutoBuff::kMaxSize - 1);
}

TEST(AutoBuff, ReserveNeverShrinksOrDropsContent)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("abc"));
    const State before = Snapshot(buffer);
    // None of these sizes exceeds the present capacity of 4, so the call succeeds without doing
    // anything, and the false flag does not drop the content.
    for (int32_t size : {4, 2, 0, -1}) {
        EXPECT_TRUE(buffer.Reserve(size, false));
        ExpectUnchanged(buffer, before);
    }
    ASSERT_TRUE(buffer.Reserve(10, true));
    EXPECT_EQ(buffer.Capacity(), 10);
    EXPECT_EQ(Content(buffer), "abc");
}

// Here size and keep are the arguments of Reallocate; capacity and content are what the buffer
// must hold afterwards.
struct ReallocateCase {
    const char* name;
    int32_t size;
    bool keep;
    int32_t capacity;
    std::string content;
};

class AutoBuffReallocate : public testing::TestWithParam<ReallocateCase>
{
};

// Starts from "abcdef" (length 6) in a 7-byte block.
TEST_P(AutoBuffReallocate, SizesExactlyAndKeepsWhatFits)
{
    const ReallocateCase& row = GetParam();
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("abcdef"));
    ASSERT_TRUE(buffer.Reallocate(row.size, row.keep));
    EXPECT_EQ(buffer.Capacity(), row.capacity);
    EXPECT_EQ(Content(buffer), row.content);
    // Storage is absent exactly when the expected capacity is 0.
    EXPECT_EQ(buffer.Data() == nullptr, row.capacity == 0);
}

// With size 7, the block's own, the content stays even though keep is false. A cut to 4 bytes
// keeps "abcd" and leaves no room for a NUL.
const ReallocateCase kReallocateCases[] = {
    {"SmallerKeepTruncates", 4, true, 4, "abcd"},
    {"SmallerDropEmpties", 4, false, 4, ""},
    {"LargerKeepCopies", 20, true, 20, "abcdef"},
    {"LargerDropEmpties", 20, false, 20, ""},
    {"SameSizeDropKeepsContent", 7, false, 7, "abcdef"},
    {"ZeroReleases", 0, true, 0, ""},
    {"NegativeReleases", -3, false, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, AutoBuffReallocate, testing::ValuesIn(kReallocateCases), RowName());

TEST(AutoBuff, ReallocateWritesNoNul)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("abcdef"));
    // The three kept bytes fill the block, so Text() is not read as a string until Terminate has
    // grown it to 4.
    ASSERT_TRUE(buffer.Reallocate(3, true));
    EXPECT_EQ(buffer.Length(), 3);
    EXPECT_EQ(buffer.Capacity(), 3);
    ASSERT_TRUE(buffer.Terminate());
    EXPECT_EQ(buffer.Capacity(), 4);
    EXPECT_STREQ(buffer.Text(), "abc");
}

TEST(AutoBuff, FailedReallocateLeavesBufferUnchanged)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("abc"));
    const State before = Snapshot(buffer);
    EXPECT_FALSE(buffer.Reallocate(AutoBuff::kMaxSize + 1, true));
    ExpectUnchanged(buffer, before);
}

TEST(AutoBuff, SetLengthStaysWithinStorageAndWritesNoNul)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("abcd"));
    EXPECT_FALSE(buffer.SetLength(-1));
    // "abcd" sits in 5 bytes, so lengths up to 5 are accepted and 6 is refused: SetLength does not
    // grow the block.
    EXPECT_FALSE(buffer.SetLength(6));
    EXPECT_EQ(buffer.Length(), 4);

    ASSERT_TRUE(buffer.SetLength(2));
    EXPECT_EQ(buffer.Data()[2], 'c');
    // Length 5 turns the old NUL into content, so Terminate has to add a sixth byte for a new one.
    ASSERT_TRUE(buffer.SetLength(5));
    EXPECT_EQ(buffer.Capacity(), 5);
    ASSERT_TRUE(buffer.Terminate());
    EXPECT_EQ(buffer.Capacity(), 6);
    EXPECT_EQ(buffer.Data()[5], '\0');
}

TEST(AutoBuff, TerminateAtTheCapWritesNothing)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.Reserve(AutoBuff::kMaxSize, false));
    // Fills 65,534 bytes and puts the NUL in the last byte of the block. SetLength then counts
    // that NUL as content, so another one would need a byte beyond the cap.
    ASSERT_TRUE(buffer.FillAt('x', AutoBuff::kMaxSize - 1, 0));
    ASSERT_TRUE(buffer.SetLength(AutoBuff::kMaxSize));
    const State before = Snapshot(buffer);
    EXPECT_FALSE(buffer.Terminate());
    ExpectUnchanged(buffer, before);
    EXPECT_EQ(buffer.Data()[AutoBuff::kMaxSize - 1], '\0');
}

TEST(AutoBuff, ClearKeepsStorage)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("abc"));
    uint8_t* storage = buffer.Data();
    buffer.Clear();
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_EQ(buffer.Data(), storage);
    EXPECT_EQ(buffer.Capacity(), 4);
    EXPECT_EQ(buffer.Data()[0], '\0');
    EXPECT_STREQ(buffer.Text(), "");

    buffer.Release();
    EXPECT_EQ(buffer.Data(), nullptr);
    EXPECT_EQ(buffer.Capacity(), 0);
    // Clear on a released buffer allocates nothing, unlike Terminate.
    buffer.Clear();
    EXPECT_EQ(buffer.Data(), nullptr);
}

TEST(AutoBuff, FillAtBeyondContentStartsAtItsEnd)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("ab"));
    // The arguments are value, count and position. Position 10 is pulled back to the length, 2, so
    // no gap of unset bytes arises: 2 + 4 + 1 = 7.
    ASSERT_TRUE(buffer.FillAt('0', 4, 10));
    EXPECT_EQ(Content(buffer), "ab0000");
    EXPECT_EQ(buffer.Capacity(), 7);
    EXPECT_TRUE(NulAfterContent(buffer));
}

TEST(AutoBuff, FillAtInsideContentKeepsLength)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("abcdef"));
    ASSERT_TRUE(buffer.FillAt('*', 2, 1));
    EXPECT_EQ(Content(buffer), "a**def");
    EXPECT_EQ(buffer.Capacity(), 7);

    // Overwrites indexes 4 and 5 and appends one byte, so the length goes from 6 to 7.
    ASSERT_TRUE(buffer.FillAt('+', 3, 4));
    EXPECT_EQ(Content(buffer), "a**d+++");
    EXPECT_TRUE(NulAfterContent(buffer));
}

TEST(AutoBuff, FillAtRefusesBadArgumentsUnchanged)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.AssignText("abc"));
    const State before = Snapshot(buffer);
    EXPECT_FALSE(buffer.FillAt('x', 0, 0));
    EXPECT_FALSE(buffer.FillAt('x', 1, -1));
    // The count alone is within the cap, but the NUL after it is not.
    EXPECT_FALSE(buffer.FillAt('x', AutoBuff::kMaxSize, 0));
    ExpectUnchanged(buffer, before);
}

TEST(AutoBuff, SwapMovesStorageBetweenBuffers)
{
    AutoBuff filled;
    ASSERT_TRUE(filled.AssignText("content"));
    const State before = Snapshot(filled);
    AutoBuff fresh;
    fresh.Swap(filled);
    EXPECT_EQ(filled.Data(), nullptr);
    EXPECT_EQ(filled.Capacity(), 0);
    EXPECT_EQ(filled.Length(), 0);
    // The snapshot was taken from the other buffer, so an equal address proves that the block
    // moved and was not copied.
    ExpectUnchanged(fresh, before);

    // Each keeps its own cap after the exchange.
    EXPECT_FALSE(filled.Reserve(AutoBuff::kMaxSize + 1, false));
    EXPECT_TRUE(filled.Reserve(AutoBuff::kMaxSize, false));
}

TEST(AutoBuff, IsEmptyWithStorageButNoContent)
{
    AutoBuff buffer;
    ASSERT_TRUE(buffer.Reserve(8, false));
    EXPECT_TRUE(buffer.IsEmpty());
    EXPECT_STREQ(buffer.Text(), "");
}

TEST(AutoBuff, AssignTextStopsAtTheTerminator)
{
    AutoBuff buffer;
    // The second argument ends the text in place of the NUL and is not copied itself; "+rest;more"
    // below stops before the semicolon in the same way.
    ASSERT_TRUE(buffer.AssignText("key=value", '='));
    EXPECT_EQ(Content(buffer), "key");
    ASSERT_TRUE(buffer.AppendText("+rest;more", ';'));
    EXPECT_STREQ(buffer.Text(), "key+rest");
}

} // namespace
