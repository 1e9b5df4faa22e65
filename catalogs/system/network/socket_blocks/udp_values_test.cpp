// The datagram forms of the UDP blocks' values alone: the reader's strings
// across datagrams and its bound on a text without end, whole Integer and
// Double values with a partial one left over.
#include "catalogs/system/network/socket_blocks/udp_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Qev::system::udp {
namespace udp_values_test {

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

Values Read(CDatagramReader& reader, std::int32_t code, const std::vector<std::uint8_t>& datagram)
{
    return reader.Read(code, datagram.data(), datagram.size());
}

TEST(DatagramReader, StringsEndAtTheirNulAcrossDatagrams)
{
    CDatagramReader reader;
    EXPECT_EQ(Read(reader, kString, Bytes(std::string("a\0bc\0de", 7))).strings,
              (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(reader.PendingSize(), 2u);
    EXPECT_TRUE(Read(reader, kString, Bytes("f")).strings.empty());
    EXPECT_EQ(Read(reader, kString, Bytes(std::string("g\0", 2))).strings, (std::vector<std::string>{"defg"}));
    EXPECT_EQ(reader.PendingSize(), 0u);
}

// 10,000 datagrams of 1000 bytes without NUL: the waiting text never holds
// more than 64 KiB, and every byte comes out, in strings of 64 KiB.
TEST(DatagramReader, AFloodWithoutNulIsCutAtTheCapAndLosesNothing)
{
    CDatagramReader reader;
    const std::vector<std::uint8_t> datagram(1000, 'z');
    std::size_t taken = 0;
    std::size_t capped = 0;
    for (int i = 0; i < 10000; ++i) {
        const Values values = Read(reader, kString, datagram);
        for (const std::string& text : values.strings) {
            EXPECT_EQ(text.size(), kPendingTextCap);
            taken += text.size();
        }
        capped += values.capped ? 1 : 0;
        ASSERT_LE(reader.PendingSize(), kPendingTextCap);
    }
    EXPECT_EQ(taken + reader.PendingSize(), 10000u * 1000u);
    EXPECT_EQ(capped, 10000u * 1000u / kPendingTextCap);
}

TEST(DatagramReader, ATextOfExactlyTheCapEndedByItsNulIsOneString)
{
    CDatagramReader reader;
    std::vector<std::uint8_t> datagram(kMaxDatagram, 'q');
    std::size_t pushed = 0;
    while (reader.PendingSize() + kMaxDatagram <= kPendingTextCap) pushed += Read(reader, kString, datagram).strings.size();
    EXPECT_EQ(pushed, 0u);
    const std::size_t rest = kPendingTextCap - reader.PendingSize();
    std::vector<std::uint8_t> last(rest, 'q');
    last.push_back(0);
    const Values values = Read(reader, kString, last);
    ASSERT_EQ(values.strings.size(), 1u);
    EXPECT_EQ(values.strings[0].size(), kPendingTextCap);
    EXPECT_FALSE(values.capped);
}

TEST(DatagramReader, NumbersAreWholeLittleEndianValuesAndAPartialOneIsCounted)
{
    CDatagramReader reader;
    std::vector<std::uint8_t> integers = EncodeInteger(-2);
    const std::vector<std::uint8_t> second = EncodeInteger(70000);
    integers.insert(integers.end(), second.begin(), second.end());
    integers.push_back(0x55);
    EXPECT_EQ(EncodeInteger(-2), (std::vector<std::uint8_t>{0xFE, 0xFF, 0xFF, 0xFF}));
    Values values = Read(reader, kInteger, integers);
    EXPECT_EQ(values.integers, (std::vector<std::int32_t>{-2, 70000}));
    EXPECT_EQ(values.partialBytes, 1u);

    std::vector<std::uint8_t> doubles = EncodeDouble(-0.125);
    values = Read(reader, kDouble, doubles);
    EXPECT_EQ(values.doubles, (std::vector<double>{-0.125}));
    EXPECT_EQ(values.partialBytes, 0u);
    doubles.resize(7);
    values = Read(reader, kDouble, doubles);
    EXPECT_TRUE(values.doubles.empty());
    EXPECT_EQ(values.partialBytes, 7u);
}

}  // namespace udp_values_test
}  // namespace Qev::system::udp
