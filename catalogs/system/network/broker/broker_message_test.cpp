// Map bodies in their text form, and the broker library's use count.
#include "catalogs/system/network/broker/broker_message.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "catalogs/system/network/broker/broker_connection.h"
#include "catalogs/system/network/broker/broker_library.h"

namespace Qev::system::broker {
namespace broker_message_test {

MapBody EveryType()
{
    MapBody map;
    map.Set("flag", true);
    map.Set("byte", static_cast<unsigned char>(200));
    map.Set("short", std::int16_t{-32768});
    map.Set("char", '\0');
    map.Set("int", std::numeric_limits<std::int32_t>::min());
    map.Set("long", std::numeric_limits<std::int64_t>::max());
    map.Set("float", 0.1f);
    map.Set("double", -1.0 / 3.0);
    map.Set("a name: with\\escapes\nand lines\r", std::string("value:\\\n\r with blanks "));
    map.Set("bytes", Bytes{0x00, 0xff, 0x10});
    return map;
}

TEST(MapBody, EveryTypeRoundTripsExactly)
{
    const MapBody map = EveryType();
    const std::string text = EncodeMapBody(map);
    EXPECT_EQ(text.find('\0'), std::string::npos);
    const MapBody back = DecodeMapBody(text);
    ASSERT_EQ(back.Items().size(), map.Items().size());
    for (std::size_t i = 0; i < map.Items().size(); ++i) {
        EXPECT_EQ(back.Items()[i].first, map.Items()[i].first);
        EXPECT_EQ(back.Items()[i].second, map.Items()[i].second) << map.Items()[i].first;
    }
}

TEST(MapBody, NonFiniteRealsRoundTrip)
{
    MapBody map;
    map.Set("inf", -std::numeric_limits<double>::infinity());
    map.Set("nan", std::numeric_limits<float>::quiet_NaN());
    map.Set("tiny", std::numeric_limits<double>::denorm_min());
    const MapBody back = DecodeMapBody(EncodeMapBody(map));
    EXPECT_EQ(back.GetDouble("inf"), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(back.GetFloat("nan")));
    EXPECT_EQ(back.GetDouble("tiny"), std::numeric_limits<double>::denorm_min());
}

TEST(MapBody, TheLinesAreCodeNameValue)
{
    MapBody map;
    map.Set("x", 1.5);
    map.Set("n:1", std::int64_t{-5});
    map.Set("b", Bytes{0x61, 0x0a});
    map.Set("ok", false);
    map.Set("c", 'A');
    EXPECT_EQ(EncodeMapBody(map), "7:x:0x1.8p+0\n5:n\\c1:-5\n9:b:610a\n0:ok:false\n3:c:65\n");
}

TEST(MapBody, MalformedBodiesAreRefused)
{
    for (const char* body : {"7:x", "11:x:1", "x:y:1", "1:b:256", "2:s:40000", "4:i:1.5", "0:f:yes", "9:b:abc",
                             "9:b:zz", "6:f:", "6:f:1.0x", "8:s:a\\x", "7:d: 1", "4:i:"}) {
        EXPECT_THROW(DecodeMapBody(body), BrokerError) << body;
    }
    EXPECT_TRUE(DecodeMapBody("").Items().empty());
}

TEST(MapBody, SettingANameAgainReplacesItInPlace)
{
    MapBody map;
    map.Set("a", 1.0);
    map.Set("b", 2.0);
    map.Set("a", std::string("x"));
    ASSERT_EQ(map.Items().size(), 2u);
    EXPECT_EQ(map.Items()[0].first, "a");
    EXPECT_EQ(map.GetString("a"), "x");
}

TEST(BrokerLibrary, TwoReceiversAndOneSenderStartItOnceAndStopItOnce)
{
    const BrokerLibraryHistory before = BrokerLibraryStarts();
    // The Init hooks of three blocks at once, then their Done hooks at once.
    std::vector<std::thread> hooks;
    for (int block = 0; block < 3; ++block) hooks.emplace_back(AcquireBrokerLibrary);
    for (auto& hook : hooks) hook.join();
    EXPECT_EQ(BrokerLibraryUseCount(), 3);
    EXPECT_NE(CurrentBrokerRuntime(), nullptr);
    hooks.clear();
    for (int block = 0; block < 3; ++block) hooks.emplace_back(ReleaseBrokerLibrary);
    for (auto& hook : hooks) hook.join();
    const BrokerLibraryHistory after = BrokerLibraryStarts();
    EXPECT_EQ(after.started - before.started, 1);
    EXPECT_EQ(after.stopped - before.stopped, 1);
    EXPECT_EQ(BrokerLibraryUseCount(), 0);
    EXPECT_EQ(CurrentBrokerRuntime(), nullptr);
    ReleaseBrokerLibrary();  // one too many: ignored
    EXPECT_EQ(BrokerLibraryUseCount(), 0);
}

TEST(BrokerLibrary, ConnectingNeedsIt)
{
    EXPECT_THROW(ConnectToBroker("tcp://127.0.0.1:61613", {}), BrokerError);
}

TEST(BrokerAddress, BadAddressesAreRefusedBeforeConnecting)
{
    AcquireBrokerLibrary();
    for (const char* uri : {"tcp://127.0.0.1:0", "tcp://127.0.0.1:65536", "tcp://127.0.0.1:-1", "tcp://127.0.0.1",
                            "tcp://:61613", "stomp://127.0.0.1:61613", "tcp://127.0.0.1:61613x"}) {
        EXPECT_THROW(ConnectToBroker(uri, {}), BrokerError) << uri;
    }
    ReleaseBrokerLibrary();
    EXPECT_EQ(BrokerUri(kDefaultBrokerHost, kDefaultBrokerPort), "tcp://127.0.0.1:61616");
    EXPECT_EQ(BrokerUri("broker host", -3), "tcp://broker host:-3");
}

TEST(BrokerConnection, AnEmptyDestinationNameIsRefused)
{
    BrokerConnection connection;
    try {
        connection.Open(BrokerUri(kDefaultBrokerHost, kDefaultBrokerPort), "", true);
        ADD_FAILURE();
    } catch (const BrokerError& error) {
        EXPECT_STREQ(error.what(), "Destination name cannot be empty.");
    }
    EXPECT_FALSE(connection.IsOpen());
}

}  // namespace broker_message_test
}  // namespace Qev::system::broker
