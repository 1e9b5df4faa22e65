// The datatype announcement and the message reader of the patch link alone,
// on blocks built from the wire layout and on hostile lengths.
#include "catalogs/system/network/patch_link/net_datatype_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "catalogs/system/network/patch_link/net_messages.h"

namespace Qev::system::patch_link {
namespace net_datatype_info_test {

using Bytes = std::vector<std::uint8_t>;

void PutWord(Bytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}
void PutText(Bytes& bytes, const std::string& text) { bytes.insert(bytes.end(), text.begin(), text.end()); }

SerializedBlock BlockOf(const Bytes& bytes)
{
    SerializedBlock block = NewBlock(bytes.size());
    if (!bytes.empty())
        std::memcpy(SerializationBufferData(block.get()), bytes.data(), bytes.size());
    return block;
}
Bytes BytesOf(const SERIALIZATION_BUFFER* block)
{
    const std::uint8_t* data = SerializationBufferData(block);
    return Bytes(data, data + block->size);
}

// A reader over bytes in memory: a read past their end meets a closed stream.
ByteSource Over(const Bytes& bytes, std::size_t& at)
{
    return [&bytes, &at](void* data, std::size_t size) {
        if (bytes.size() - at < size)
            return sockets::IoResult{sockets::IoStatus::Closed, 0};
        std::memcpy(data, bytes.data() + at, size);
        at += size;
        return sockets::IoResult{};
    };
}

TEST(NetDatatypeInfo, TheMessageHasTheWireLayoutAndReadsBackWithItsInitInfo)
{
    const Bytes initPayload = {9, 8, 7};
    Bytes initBlock;
    PutWord(initBlock, 3);
    initBlock.insert(initBlock.end(), initPayload.begin(), initPayload.end());
    const SerializedBlock initInfo = BlockOf(initPayload);

    CNetDatatypeInfo info;
    ASSERT_TRUE(info.Allocate(4, 5, 2, 7));
    info.SetCatalogId("base");
    info.SetClassId("image");
    info.SetFilter("f1");
    info.SetInitInfo(initInfo.get());
    const SerializedBlock message = info.ToMessage();

    Bytes expected;
    PutWord(expected, 4 + 5 + 2 + 7 + 16);
    PutWord(expected, 4);
    PutWord(expected, 5);
    PutWord(expected, 2);
    PutWord(expected, 7);
    PutText(expected, "baseimagef1");
    expected.insert(expected.end(), initBlock.begin(), initBlock.end());
    ASSERT_EQ(message->size, 4 + 5 + 2 + 7 + 20u);
    EXPECT_EQ(BytesOf(message.get()), expected);

    CNetDatatypeInfo read;
    ASSERT_TRUE(read.FromMessage(message.get()));
    EXPECT_EQ(read.CatalogId(), "base");
    EXPECT_EQ(read.ClassId(), "image");
    EXPECT_EQ(read.Filter(), "f1");
    const SerializedBlock payload = read.GetInitInfo();
    ASSERT_TRUE(payload);
    EXPECT_EQ(BytesOf(payload.get()), initPayload);
}

TEST(NetDatatypeInfo, WithoutInitInfoThereIsNone)
{
    CNetDatatypeInfo info;
    ASSERT_TRUE(info.Allocate(6, 3, 0, 0));
    info.SetCatalogId("kernel");
    info.SetClassId("int");
    CNetDatatypeInfo read;
    ASSERT_TRUE(read.FromMessage(info.ToMessage().get()));
    EXPECT_EQ(read.InitInfoLength(), 0u);
    EXPECT_FALSE(read.GetInitInfo());
    info.Free();
    EXPECT_EQ(info.Total(), 0u);
}

struct RefusedAnnouncement {
    const char* what;
    std::uint32_t total, catalog, kind, filter, initInfo;
    std::size_t dataBytes;
};
void PrintTo(const RefusedAnnouncement& c, std::ostream* out) { *out << c.what; }

class RefusedAnnouncements : public ::testing::TestWithParam<RefusedAnnouncement> {};

// Every length is checked against the message before anything is copied.
TEST_P(RefusedAnnouncements, AreRefusedAndLeaveTheRecordEmpty)
{
    const RefusedAnnouncement& c = GetParam();
    Bytes bytes;
    PutWord(bytes, c.total);
    PutWord(bytes, c.catalog);
    PutWord(bytes, c.kind);
    PutWord(bytes, c.filter);
    PutWord(bytes, c.initInfo);
    bytes.resize(bytes.size() + c.dataBytes, 'x');
    CNetDatatypeInfo info;
    std::string reason;
    EXPECT_FALSE(info.FromMessage(BlockOf(bytes).get(), &reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(info.Total(), 0u);
    EXPECT_EQ(info.CatalogId(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, RefusedAnnouncements,
    ::testing::Values(RefusedAnnouncement{"total not n - 4", 30, 6, 3, 0, 0, 9},
                      RefusedAnnouncement{"C + K + F + I larger than n", 25, 6, 3, 0, 1000, 9},
                      RefusedAnnouncement{"lengths that wrap in 32 bits", 25, 0xFFFFFFFF, 10, 0, 0, 9},
                      RefusedAnnouncement{"init-info block shorter than its length word", 27, 6, 3, 0, 2, 11},
                      RefusedAnnouncement{"init-info length word not I - 4", 29, 6, 3, 0, 4, 13}));

TEST(NetDatatypeInfo, AMessageShorterThanItsFieldsIsRefused)
{
    for (std::size_t size : {0u, 4u, 19u}) {
        CNetDatatypeInfo info;
        EXPECT_FALSE(info.FromMessage(BlockOf(Bytes(size, 0)).get())) << size;
    }
    CNetDatatypeInfo info;
    EXPECT_FALSE(info.FromMessage(nullptr));
}

struct ReadCase {
    const char* what;
    Bytes bytes;
    std::uint64_t cap;
    bool read;
    std::uint64_t refused;
    sockets::IoStatus status;
};
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.what; }

Bytes Framed(std::uint32_t length, std::size_t present)
{
    Bytes bytes;
    PutWord(bytes, length);
    bytes.resize(4 + present, 'v');
    return bytes;
}

class MessageReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(MessageReads, TakeWholeMessagesUnderTheCapOnly)
{
    const ReadCase& c = GetParam();
    std::size_t at = 0;
    ReadFailure failure;
    const SerializedBlock block = ReadMessage(Over(c.bytes, at), c.cap, failure);
    EXPECT_EQ(static_cast<bool>(block), c.read);
    EXPECT_EQ(failure.refusedLength, c.refused);
    EXPECT_EQ(failure.io.status, c.status);
    if (block) {
        EXPECT_EQ(block->size + 4u, c.bytes.size());
    }
    // A refused length reads nothing past its word.
    if (c.refused != 0) {
        EXPECT_EQ(at, 4u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, MessageReads,
    ::testing::Values(ReadCase{"empty", Framed(0, 0), kMessageSizeCap, true, 0, sockets::IoStatus::Done},
                      ReadCase{"whole", Framed(10, 10), kMessageSizeCap, true, 0, sockets::IoStatus::Done},
                      ReadCase{"at the cap", Framed(16, 16), 16, true, 0, sockets::IoStatus::Done},
                      ReadCase{"n = 0xFFFFFFFC", Framed(0xFFFFFFFC, 8), kMessageSizeCap, false, 0xFFFFFFFC,
                               sockets::IoStatus::Done},
                      ReadCase{"one beyond the cap", Framed(17, 17), 16, false, 17, sockets::IoStatus::Done},
                      ReadCase{"beyond 16 MiB", Framed((16u << 20) + 1, 8), kMessageSizeCap, false,
                               (16u << 20) + 1, sockets::IoStatus::Done},
                      ReadCase{"truncated value", Framed(10, 9), kMessageSizeCap, false, 0,
                               sockets::IoStatus::Closed},
                      ReadCase{"truncated length", Bytes{1, 0}, kMessageSizeCap, false, 0,
                               sockets::IoStatus::Closed}));

}  // namespace net_datatype_info_test
}  // namespace Qev::system::patch_link
