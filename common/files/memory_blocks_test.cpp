#include "common/files/memory_blocks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/base/exceptions.h"
#include "common/text/tq_string.h"

namespace memory_blocks_test {

TEST(DynamicMemGrowth, CapacityGrowsInWholeSteps)
{
    struct Case {
        std::uint32_t step;
        std::uint32_t initialSize;
        std::uint32_t written;
        std::uint32_t capacity;
    };
    const Case cases[] = {
        {0, 0, 10, 32},     // an empty stream grows by 32
        {0, 0, 31, 32},
        {0, 0, 32, 64},     // capacity + step * ((32 - 0) / 32 + 1)
        {32, 0, 100, 128},
        {0, 1000, 1, 1100},  // step 0 on 1000 bytes: a tenth, 100
        {0, 100, 1, 132},    // a tenth below 32: 32
        {7, 0, 0, 0},        // nothing written, nothing allocated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", size " << c.initialSize << ", write " << c.written);
        const std::vector<char> initial(c.initialSize, 'i');
        CTQDynamicMem stream = c.initialSize ? CTQDynamicMem(static_cast<std::int32_t>(c.initialSize), initial.data(), c.step)
                                             : CTQDynamicMem(c.step);
        stream.SeekToEnd();
        const std::vector<char> data(c.written, 'd');
        stream.Write(data.data(), c.written);
        EXPECT_EQ(stream.GetCapacity(), c.capacity);
        EXPECT_EQ(stream.GetLength(), static_cast<std::int32_t>(c.initialSize + c.written));
        EXPECT_TRUE(stream.IsAtEnd());
    }
}

TEST(DynamicMemStrings, WriteStringWritesLengthThenCharacters)
{
    CTQDynamicMem stream;
    stream.WriteString("abc");
    ASSERT_EQ(stream.GetLength(), 7);
    const unsigned char expected[] = {3, 0, 0, 0, 'a', 'b', 'c'};
    EXPECT_EQ(std::memcmp(stream.GetData(), expected, sizeof expected), 0);

    stream.WriteString(nullptr);
    EXPECT_EQ(stream.GetLength(), 11);

    stream.Rewind();
    CTQString text("old");
    stream.ReadString(text);
    EXPECT_EQ(text, "abc");
    stream.ReadString(text);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(stream.IsAtEnd());
}

TEST(DynamicMemStrings, ReadStringEndsAtFirstNul)
{
    CTQDynamicMem stream;
    const std::uint32_t length = 5;
    stream.Write(&length, sizeof length);
    stream.Write("ab\0cd", 5);
    stream.Rewind();
    CTQString text;
    stream.ReadString(text);
    EXPECT_EQ(text, "ab");
    EXPECT_TRUE(stream.IsAtEnd());
}

TEST(DynamicMemStrings, ForgedLengthIsRefusedBeforeAllocating)
{
    // Four bytes claim a 2 GiB text; only 4 bytes follow.
    CTQDynamicMem stream;
    const std::uint32_t length = 0x7FFFFFF0u;
    stream.Write(&length, sizeof length);
    stream.Write("abcd", 4);
    stream.Rewind();
    CTQString text("kept");
    try {
        stream.ReadString(text);
        FAIL() << "no exception";
    } catch (const CTQMemoryException& e) {
        EXPECT_EQ(e.GetSize(), 4u + length);
    }
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(stream.GetPosition(), 4u);
}

TEST(DynamicMemReading, ReadPastTheEndThrowsReadSomeTakesWhatRemains)
{
    CTQDynamicMem stream(3, "xyz");
    char buffer[4] = {};
    try {
        stream.Read(buffer, 4);
        FAIL() << "no exception";
    } catch (const CTQMemoryException& e) {
        EXPECT_EQ(e.GetSize(), 4u);
    }
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_EQ(stream.ReadSome(buffer, 4), 3u);
    EXPECT_EQ(std::string(buffer, 3), "xyz");
    EXPECT_EQ(stream.ReadSome(buffer, 4), 0u);
}

TEST(DynamicMemPosition, PositionStaysWithinTheLength)
{
    CTQDynamicMem stream(10, "0123456789");
    stream.SetPosition(10);
    EXPECT_TRUE(stream.IsAtEnd());
    try {
        stream.SetPosition(11);
        FAIL() << "no exception";
    } catch (const CTQIndexException& e) {
        EXPECT_EQ(e.GetIndex(), 11);
        EXPECT_EQ(e.GetLowBound(), 0);
        EXPECT_EQ(e.GetHighBound(), 10);
    }
    EXPECT_EQ(stream.GetPosition(), 10u);
}

TEST(DynamicMemAssignment, CopiesBytesStepAndPosition)
{
    CTQDynamicMem source(10, "0123456789", 16);
    source.SetPosition(5);
    CTQDynamicMem copy(64);
    copy.WriteString("something else");
    copy = source;
    EXPECT_EQ(copy.GetLength(), 10);
    EXPECT_EQ(copy.GetPosition(), 5u);
    EXPECT_EQ(copy.GetGrowthStep(), 16u);
    EXPECT_EQ(copy.GetCapacity(), 16u);  // a whole step above the length
    EXPECT_EQ(std::memcmp(copy.GetData(), source.GetData(), 10), 0);
    EXPECT_NE(copy.GetData(), source.GetData());
}

TEST(LocalMemOwnership, DetachHandsTheBlockBack)
{
    void* data = nullptr;
    {
        CTQLocalMem block(8, "12345678");
        data = block.Detach();
        EXPECT_EQ(block.GetData(), nullptr);
        EXPECT_EQ(block.GetSize(), 0);
    }  // the destructor frees nothing
    EXPECT_EQ(std::memcmp(data, "12345678", 8), 0);
    std::free(data);
}

TEST(LocalMemOwnership, AttachBlockRunsTheStreamsAttach)
{
    CTQDynamicMem stream(4, "abcd");
    stream.SeekToEnd();
    void* memory = std::malloc(6);
    std::memcpy(memory, "uvwxyz", 6);
    CTQLocalMem& base = stream;
    EXPECT_EQ(base.AttachBlock(TQMemBlock{memory, 6}), 6);
    EXPECT_EQ(stream.GetPosition(), 0u);
    EXPECT_EQ(stream.GetCapacity(), 6u);
    EXPECT_EQ(stream.GetLength(), 6);

    // Attaching the block already held keeps it.
    EXPECT_EQ(stream.Attach(stream.GetData(), 6), 6);
    EXPECT_EQ(std::memcmp(stream.GetData(), "uvwxyz", 6), 0);
}

TEST(LocalMemAllocation, NegativeSizeThrowsAndLeavesTheBlockEmpty)
{
    CTQLocalMem block(4, "abcd");
    EXPECT_THROW(block.Allocate(-1), CTQMemoryException);
    EXPECT_EQ(block.GetData(), nullptr);
    EXPECT_EQ(block.GetSize(), 0);
}

TEST(GlobalMem, LocksCountAndFailuresThrow)
{
    CTQGlobalMem block(GHND, 16);
    EXPECT_EQ(block.GetSize(), 16u);
    auto* bytes = static_cast<unsigned char*>(block.Lock());
    EXPECT_EQ(bytes[15], 0);  // zeroed
    block.Lock();
    EXPECT_EQ(block.Unlock(), 1);
    EXPECT_EQ(block.Unlock(), 0);
    try {
        block.Unlock();
        FAIL() << "no exception";
    } catch (const CTQWin32Exception& e) {
        EXPECT_EQ(e.GetErrorCode(), ERROR_NOT_LOCKED);
    }

    EXPECT_THROW(block.Attach(nullptr), CTQMemoryException);
    EXPECT_EQ(block.GetHandle(), nullptr);
    EXPECT_THROW(block.Lock(), CTQWin32Exception);

    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 3);
    block.Attach(handle);
    EXPECT_EQ(block.Detach(), handle);
    EXPECT_EQ(GlobalFree(handle), nullptr);
}

}  // namespace memory_blocks_test
