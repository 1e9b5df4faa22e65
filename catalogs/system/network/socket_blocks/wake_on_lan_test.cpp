// WakeOnLAN made in the test program over the patch model's test services,
// its packets sent to a datagram socket of the test on loopback in place of
// the broadcast address: the packet of an address, one packet a trigger, and
// nothing but the Error for an address that is not valid.
#include "catalogs/system/network/socket_blocks/wake_on_lan.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "catalogs/system/system_messages.h"
#include "kernel/datatypes/scalar_datatypes.h"
#include "kernel/datatypes/string_datatypes.h"
#include "kernel/objects/module.h"
#include "sdk/testing/catalog_block_fixture.h"

namespace Qev {
namespace wake_on_lan_test {

using Bytes = std::vector<std::uint8_t>;

class WakeOnLanLoopback : public testing::CatalogBlockTest {
protected:
    WakeOnLanLoopback()
    {
        services.RegisterDatatype<CStringImpl>("kernel", "string");
        services.RegisterDatatype<CTriggerImpl>("kernel", "trigger");
        // The module's texts, as the module's start-up makes them reachable.
        static int instance = 0;
        if (!GetModuleInstance())
            InitModule(&instance, "QevSystem");
        SetModuleStringTable(&system::LookUpSystemMessage);
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        m_address.sin_family = AF_INET;
        m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_socket, reinterpret_cast<const sockaddr*>(&m_address), sizeof m_address), 0);
        socklen_t length = sizeof m_address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&m_address), &length);
    }
    ~WakeOnLanLoopback() override { ::close(m_socket); }

    // A block that sends to the test's socket, started with the address.
    counted<CWakeOnLanImpl> Started(const char* address)
    {
        counted<CWakeOnLanImpl> block = MakeBlock<CWakeOnLanImpl>();
        block->SetDestination(m_address);
        if (address) {
            counted<IDatatype> text(services.CreateDatatype("kernel", "string"));
            dynamic_cast<IString*>(text.get())->SetValue(address);
            EXPECT_TRUE(block->SetParameterValue(Parameter(*block, "ether_addr"), text.get()));
        }
        int clockTag = 0;
        int engineTag = 0;
        EXPECT_TRUE(block->Init(reinterpret_cast<IClock*>(&clockTag), reinterpret_cast<IEngineServices*>(&engineTag),
                                0, 0));
        SetRunning(block.get(), true);
        return block;
    }
    // A trigger of "wake_bang", then the activation it asked for.
    void Wake(CWakeOnLanImpl& block)
    {
        counted<IDatatype> trigger(services.CreateDatatype("kernel", "trigger"));
        EXPECT_TRUE(block.SetParameterValue(Parameter(block, "wake_bang"), trigger.get()));
        EXPECT_TRUE(block.Execute());
    }
    std::optional<Bytes> Received(int milliseconds = 2000)
    {
        pollfd polled{m_socket, POLLIN, 0};
        if (::poll(&polled, 1, milliseconds) <= 0)
            return std::nullopt;
        Bytes bytes(2048);
        const ssize_t got = ::recv(m_socket, bytes.data(), bytes.size(), 0);
        bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return bytes;
    }
    void Finish(CWakeOnLanImpl& block)
    {
        SetRunning(&block, false);
        block.Done();
    }

private:
    static IParameterPinSignature* Parameter(CWakeOnLanImpl& block, const char* id)
    {
        return dynamic_cast<IBlockSignatureOperations&>(*block.GetSignature()).GetParameters()->GetItem(id);
    }

    int m_socket = -1;
    sockaddr_in m_address{};
};

Bytes Packet(const Bytes& mac)
{
    Bytes packet(6, 0xFF);
    for (int i = 0; i < 16; ++i) packet.insert(packet.end(), mac.begin(), mac.end());
    return packet;
}

TEST_F(WakeOnLanLoopback, TheDefaultAddressGivesAPacketEndingInNinetySixZeros)
{
    counted<CWakeOnLanImpl> block = Started(nullptr);
    Wake(*block);
    const std::optional<Bytes> packet = Received();
    ASSERT_TRUE(packet.has_value());
    ASSERT_EQ(packet->size(), 102u);
    EXPECT_EQ(*packet, Packet(Bytes(6, 0)));
    EXPECT_TRUE(Posted(3).empty());
    Finish(*block);
}

// Upper and lower case digits, colons or none: the same packet.
TEST_F(WakeOnLanLoopback, TwelveDigitsWithoutColonsGiveThePacketOfTheColonForm)
{
    const Bytes expected = Packet({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E});
    for (const char* address : {"00:1a:2b:3c:4d:5e", "001A2B3C4D5E", "001a2B3c4D5e"}) {
        SCOPED_TRACE(address);
        counted<CWakeOnLanImpl> block = Started(address);
        Wake(*block);
        const std::optional<Bytes> packet = Received();
        ASSERT_TRUE(packet.has_value());
        EXPECT_EQ(*packet, expected);
        Finish(*block);
    }
    EXPECT_TRUE(Posted(3).empty());
}

TEST_F(WakeOnLanLoopback, EachTriggerWithAnActivationSendsOnePacket)
{
    counted<CWakeOnLanImpl> block = Started("01:23:45:67:89:ab");
    Wake(*block);
    Wake(*block);
    for (int i = 0; i < 2; ++i) {
        const std::optional<Bytes> packet = Received();
        ASSERT_TRUE(packet.has_value()) << i;
        EXPECT_EQ(*packet, Packet({0x01, 0x23, 0x45, 0x67, 0x89, 0xAB}));
    }
    EXPECT_FALSE(Received(100).has_value());
    Finish(*block);
}

struct InvalidCase {
    const char* address;
    const char* error;
};

// The Error names the address (and the character, with its position from
// 1); nothing is sent, and the block goes on.
TEST_F(WakeOnLanLoopback, AnAddressThatIsNotValidPostsItsErrorAndSendsNothing)
{
    const InvalidCase cases[] = {
        {"01:02:03:04:05", "The MAC address \"01:02:03:04:05\" is not valid.\n"},
        {"", "The MAC address \"\" is not valid.\n"},
        {"01-02-03-04-05-06", "The MAC address \"01-02-03-04-05-06\" is not valid. Invalid character - at pos 3.\n"},
        {"01:02:0g:04:05:06", "The MAC address \"01:02:0g:04:05:06\" is not valid. Invalid character g at pos 8.\n"},
        {"01:02:03:04:05:\xE9\x39", "The MAC address \"01:02:03:04:05:\xE9\x39\" is not valid. Invalid character \xE9 at "
                                    "pos 16.\n"},
    };
    std::size_t posted = 0;
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.address);
        counted<CWakeOnLanImpl> block = Started(c.address);
        Wake(*block);
        EXPECT_FALSE(Received(100).has_value());
        const std::vector<std::string> errors = Posted(3);
        ASSERT_EQ(errors.size(), posted + 1);
        EXPECT_EQ(errors.back(), c.error);
        posted = errors.size();
        Finish(*block);
    }
}

// A pair cut short by the end of the text names the terminator at the
// position after the digit: the text stops at that NUL.
TEST_F(WakeOnLanLoopback, AnAddressEndingInsideAPairNamesTheTerminator)
{
    counted<CWakeOnLanImpl> block = Started("01:02:03:04:05:0");
    Wake(*block);
    EXPECT_FALSE(Received(100).has_value());
    const std::vector<std::string> errors = Posted(3);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "The MAC address \"01:02:03:04:05:0\" is not valid. Invalid character ");
    Finish(*block);
}

}  // namespace wake_on_lan_test
}  // namespace Qev
