// The naming rules of the system catalog's device lists over scripted device
// layers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/system/devices/device_backends.h"
#include "catalogs/system/system_messages.h"
#include "qev/IException.h"
#include "sdk/module_resources.h"

namespace device_backends_test {

using namespace Qev::system;
using Strings = std::vector<std::string>;

TEST(DeviceLists, IndexedDevicesAreNumberedByTheirIndexAndAFailedQueryIsLeftOut)
{
    struct Case {
        std::vector<std::optional<std::string>> products;
        Strings ids;
        Strings names;
    };
    for (const Case& c : {Case{{}, {}, {}},
                          Case{{"Card"}, {"0"}, {"Card"}},
                          Case{{"A", std::nullopt, "C", "A"}, {"0", "2", "3"}, {"A", "C", "A"}},
                          Case{{std::nullopt}, {}, {}}}) {
        CScriptedIndexedBackend backend(c.products);
        const DeviceList list = ListIndexedDevices(&backend);
        EXPECT_EQ(list.ids, c.ids);
        EXPECT_EQ(list.names, c.names);
    }
    EXPECT_TRUE(ListIndexedDevices(nullptr).ids.empty());
}

MixerCapabilities Mixer(const char* name, std::uint32_t destinations) { return {name, destinations}; }

TEST(DeviceLists, MixersOfOneProductGetSuffixesInEnumerationOrderAndNamesEndInTheirDestinations)
{
    struct Case {
        std::vector<MixerCapabilities> mixers;
        Strings ids;
        Strings names;
    };
    for (const Case& c :
         {Case{{Mixer("X", 2), Mixer("X", 3), Mixer("X", 1)}, {"X", "X [1]", "X [2]"}, {"X [2]", "X [3]", "X [1]"}},
          Case{{Mixer("X", 1), Mixer("Y", 1), Mixer("X", 1)}, {"X", "Y", "X [1]"}, {"X [1]", "Y [1]", "X [1]"}},
          // A product whose own name is a suffixed one takes its place first.
          Case{{Mixer("X [1]", 0), Mixer("X", 0), Mixer("X", 0)}, {"X [1]", "X", "X [2]"}, {"X [1] [0]", "X [0]", "X [0]"}}}) {
        std::vector<CScriptedMixerBackend::Mixer> scripted;
        for (const MixerCapabilities& mixer : c.mixers)
            scripted.push_back({mixer, 0});
        CScriptedMixerBackend backend(scripted);
        const DeviceList list = ListMixers(&backend);
        EXPECT_EQ(list.ids, c.ids);
        EXPECT_EQ(list.names, c.names);
    }
}

TEST(DeviceLists, ARescanGivesTheSameIdsToTheDevicesListedAgain)
{
    CScriptedMixerBackend backend({{Mixer("X", 2), 0}, {Mixer("Y", 2), 0}, {Mixer("X", 2), 0}});
    EXPECT_EQ(ListMixers(&backend).ids, ListMixers(&backend).ids);
    CScriptedIndexedBackend wave({"A", std::nullopt, "B"});
    const Strings first = ListIndexedDevices(&wave).ids;
    EXPECT_EQ(ListIndexedDevices(&wave).ids, first);
}

TEST(DeviceLists, AMixerWhoseQueryFailsStopsTheListWithItsIndexAndErrorCode)
{
    Qev::RegisterModuleStringTable(&LookUpSystemMessage);
    CScriptedMixerBackend backend({{Mixer("X", 2), 0}, {std::nullopt, 0xB}});
    try {
        ListMixers(&backend);
        FAIL() << "no exception";
    } catch (const Qev::IException& e) {
        EXPECT_STREQ(e.GetDescription(),
                     "Failed to get the capabilities of mixer device 1. The system returned the error code 0xB.\n");
    }
}

TEST(DeviceLists, SerialPortsAreTheFortyComNamesInOrder)
{
    const DeviceList list = ListSerialPorts();
    ASSERT_EQ(list.ids.size(), 40u);
    EXPECT_EQ(list.ids.front(), "COM1");
    EXPECT_EQ(list.ids[9], "COM10");
    EXPECT_EQ(list.ids.back(), "COM40");
    EXPECT_EQ(list.names, list.ids);
}

TEST(DeviceLists, ABackendSetForAClassReplacesTheOneBefore)
{
    EXPECT_EQ(IndexedBackend(device_classes::kMidiIn), nullptr);
    SetIndexedBackend(device_classes::kMidiIn, std::make_shared<CScriptedIndexedBackend>(
                                                   std::vector<std::optional<std::string>>{"Port"}));
    EXPECT_EQ(ListIndexedDevices(IndexedBackend(device_classes::kMidiIn).get()).names, Strings{"Port"});
    SetIndexedBackend(device_classes::kMidiIn, nullptr);
    EXPECT_EQ(IndexedBackend(device_classes::kMidiIn), nullptr);
}

}  // namespace device_backends_test
