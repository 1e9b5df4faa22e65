#include "kernel/engine/device_mapper.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/xml_settings.h"
#include "kernel/objects/exception_impl.h"

namespace Qev {
namespace device_mapper_test {

// An enumerator that reports fixed ids, or fails after some of them.
class ListedDevices final : public CDeviceEnumeration {
public:
    explicit ListedDevices(std::vector<std::string> ids, int failAt = -1) : m_ids(std::move(ids)), m_failAt(failAt) {}
    std::int32_t GetDeviceCount() override { return static_cast<std::int32_t>(m_ids.size()); }
    std::string GetDeviceID(std::int32_t index) override
    {
        if (index == m_failAt)
            throw CLogicExceptionImpl("Catalog Error: catalog is disabled, cannot instantiate objects.\n");
        return m_ids[index];
    }

private:
    std::vector<std::string> m_ids;
    int m_failAt;
};

CDeviceMapperImpl::EnumeratorFactory Devices(std::vector<std::string> ids, int failAt = -1)
{
    return [=] { return std::make_unique<ListedDevices>(ids, failAt); };
}

std::string Description(const std::function<void()>& f)
{
    try {
        f();
    } catch (const IException& e) {
        return e.GetDescription();
    }
    return "";
}

class DeviceMapperTest : public ::testing::Test {
protected:
    // The XML library started as a host starts it around its use of the store.
    DeviceMapperTest() { tqc::XmlInitialize(); }
    ~DeviceMapperTest() override
    {
        std::remove(m_path.c_str());
        m_mapper->Release();
    }
    void Write(const std::string& text) { std::ofstream(m_path) << text; }
    std::string Read()
    {
        std::stringstream text;
        text << std::ifstream(m_path).rdbuf();
        return text.str();
    }

    CDeviceMapperImpl* m_mapper = [] {
        auto* mapper = new CDeviceMapperImpl();
        mapper->AddRef();
        return mapper;
    }();
    std::string m_path = ::testing::TempDir() + "device_map_" + std::to_string(::getpid()) + ".qevl";
};

TEST_F(DeviceMapperTest, DefaultsComeFromTheFirstReportedDeviceThenTheSmallestId)
{
    m_mapper->RegisterDeviceClass("audio", "card", Devices({"B", "A"}));
    EXPECT_STREQ(m_mapper->GetDefaultPhysicalDevice("audio", "card"), "B");
    // After loading a file without defaults the smallest id of the class serves.
    CDeviceMapperImpl* empty = new CDeviceMapperImpl();
    empty->AddRef();
    empty->Save(m_path.c_str());
    empty->Release();
    m_mapper->Load(m_path.c_str());
    EXPECT_STREQ(m_mapper->GetDefaultPhysicalDevice("audio", "card"), "A");
}

TEST_F(DeviceMapperTest, VirtualDevicesMapToPhysicalOnesOrToTheClassDefault)
{
    m_mapper->RegisterDeviceClass("midi", "port", Devices({"p1", "p2"}));
    struct Step {
        const char* action;  // "map P", "remove", or "" to only look up
        const char* physical;
        const char* expected;
        bool mapped;  // whether the map then holds "V"
    } steps[] = {
        {"", nullptr, "p1", false},       {"map", "p2", "p2", true}, {"map", "p3", "p3", true},
        {"remove", nullptr, "p1", false}, {"remove", nullptr, "p1", false},
    };
    for (const Step& s : steps) {
        if (std::string(s.action) == "map")
            m_mapper->MapVirtualDevice("midi", "port", s.physical, "V");
        else if (std::string(s.action) == "remove")
            m_mapper->RemoveVirtualDevice("midi", "port", "V");
        EXPECT_STREQ(m_mapper->GetPhysicalDevice("midi", "port", "V"), s.expected) << s.action;
        EXPECT_EQ(m_mapper->IsMapped("midi", "port", "V"), s.mapped) << s.action;
        // A physical device's own id is no virtual name.
        EXPECT_FALSE(m_mapper->IsMapped("midi", "port", "p1")) << s.action;
    }
    EXPECT_EQ(Description([&] { m_mapper->GetPhysicalDevice("video", "camera", "V"); }),
              "Device (video, camera) not found");
}

// A map saved on another machine: its entries and defaults that name
// devices this machine's enumerators do not report are passed over (said
// once each), the patch's own name serving where it is one of the class's
// devices and the enumerator's first device otherwise; what is mapped
// through the interface stands as it is.
TEST_F(DeviceMapperTest, AMapFromAnotherMachineGivesWayToTheDevicesOfThisOne)
{
    {
        CDeviceMapperImpl* other = new CDeviceMapperImpl();
        other->AddRef();
        other->MapVirtualDevice("Steinberg", "asio_device", "jack:default", "asio");
        other->MapVirtualDevice("Steinberg", "asio_device", "jack:default", "jack:qev1");
        other->MapVirtualDevice("Steinberg", "asio_device", "simulated:loopback", "loop");
        other->SetDefaultPhysicalDevice("Steinberg", "asio_device", "jack:default");
        other->MapVirtualDevice("IDS", "ids_grabber", "1", "camera");
        other->Save(m_path.c_str());
        other->Release();
    }
    std::vector<std::string> said;
    m_mapper->SetWarningSink([&](const std::string& text) { said.push_back(text); });
    m_mapper->RegisterDeviceClass("Steinberg", "asio_device", Devices({"jack:qev1", "simulated:loopback"}));
    m_mapper->RegisterDeviceClass("IDS", "ids_grabber", Devices({}));
    m_mapper->Load(m_path.c_str());
    struct Lookup {
        const char* name;  // the patch's device name; null: the class default
        const char* expected;
    };
    for (int round = 0; round < 2; ++round) {
        for (const Lookup& l : {Lookup{"asio", "jack:qev1"}, Lookup{"jack:qev1", "jack:qev1"},
                                Lookup{"loop", "simulated:loopback"}, Lookup{"simulated:loopback", "simulated:loopback"},
                                Lookup{"unmapped", "jack:qev1"}, Lookup{nullptr, "jack:qev1"}}) {
            SCOPED_TRACE(l.name ? l.name : "the default");
            EXPECT_STREQ(l.name ? m_mapper->GetPhysicalDevice("Steinberg", "asio_device", l.name)
                                : m_mapper->GetDefaultPhysicalDevice("Steinberg", "asio_device"),
                         l.expected);
        }
        EXPECT_EQ(Description([&] { m_mapper->GetPhysicalDevice("IDS", "ids_grabber", "camera"); }),
                  "Device (IDS, ids_grabber) not found");
    }
    const std::vector<std::string> expected = {
        "The device map names \"jack:default\" as the default device of (Steinberg, asio_device), a device this "
        "machine does not have; \"jack:qev1\" is used instead",
        "The device map names \"jack:default\" for the device \"asio\" of (Steinberg, asio_device), a device this "
        "machine does not have; \"jack:qev1\" is used instead",
        "The device map names \"jack:default\" for the device \"jack:qev1\" of (Steinberg, asio_device), a device "
        "this machine does not have; \"jack:qev1\" is used instead",
        "The device map names \"1\" for the device \"camera\" of (IDS, ids_grabber), a device this machine does not "
        "have; the class has no device"};
    std::vector<std::string> sorted = said;
    std::sort(sorted.begin(), sorted.end());
    std::vector<std::string> sortedExpected = expected;
    std::sort(sortedExpected.begin(), sortedExpected.end());
    EXPECT_EQ(sorted, sortedExpected);
    // Mapped again here, the entry is this machine's choice.
    m_mapper->MapVirtualDevice("Steinberg", "asio_device", "jack:default", "asio");
    EXPECT_STREQ(m_mapper->GetPhysicalDevice("Steinberg", "asio_device", "asio"), "jack:default");
    m_mapper->SetDefaultPhysicalDevice("Steinberg", "asio_device", "jack:other");
    EXPECT_STREQ(m_mapper->GetDefaultPhysicalDevice("Steinberg", "asio_device"), "jack:other");
    EXPECT_EQ(said.size(), expected.size());
}

// A class is enumerated at its first lookup, once, and ends as an enumeration
// at registration would have left it whatever came in between.
TEST_F(DeviceMapperTest, AClassIsEnumeratedAtItsFirstLookupAsIfAtItsRegistration)
{
    struct Case {
        const char* between;
        std::function<void(CDeviceMapperImpl&, const std::string& path)> act;
        int enumeratedBefore;  // enumerations once the action is done, before any lookup
        const char* defaultDevice;
    } cases[] = {
        {"nothing", [](CDeviceMapperImpl&, const std::string&) {}, 0, "B"},
        {"a default set", [](CDeviceMapperImpl& m, const std::string&) { m.SetDefaultPhysicalDevice("audio", "card", "C"); },
         0, "C"},
        {"a file without defaults loaded",
         [](CDeviceMapperImpl& m, const std::string& path) {
             CDeviceMapperImpl* empty = new CDeviceMapperImpl();
             empty->AddRef();
             empty->Save(path.c_str());
             empty->Release();
             m.Load(path.c_str());
         },
         0, "A"},
        {"a legacy file loaded",
         [](CDeviceMapperImpl& m, const std::string& path) {
             std::remove(path.c_str());
             CTQXmlSettings legacy("Qevra_Device_Map", path.c_str());
             legacy.WriteString("hw:2", "audio\\card", "main out");
             legacy.Close();
             m.Load(path.c_str());
         },
         0, "B"},
        {"a virtual device mapped and looked up",
         [](CDeviceMapperImpl& m, const std::string&) {
             m.MapVirtualDevice("audio", "card", "hw:7", "V");
             EXPECT_STREQ(m.GetPhysicalDevice("audio", "card", "V"), "hw:7");
         },
         0, "B"},
        {"a save, which writes the enumerated default",
         [](CDeviceMapperImpl& m, const std::string& path) {
             m.Save(path.c_str());
             m.SetDefaultPhysicalDevice("audio", "card", "C");
             m.Load(path.c_str());
         },
         1, "B"},
        {"a clear", [](CDeviceMapperImpl& m, const std::string&) { m.Clear(); }, 0, nullptr},
    };
    for (const Case& c : cases) {
        CDeviceMapperImpl* mapper = new CDeviceMapperImpl();
        mapper->AddRef();
        int enumerations = 0;
        mapper->RegisterDeviceClass("audio", "card", [&enumerations] {
            ++enumerations;
            return std::make_unique<ListedDevices>(std::vector<std::string>{"B", "A"});
        });
        EXPECT_EQ(enumerations, 0) << c.between;
        c.act(*mapper, m_path);
        EXPECT_EQ(enumerations, c.enumeratedBefore) << c.between;
        if (c.defaultDevice) {
            EXPECT_STREQ(mapper->GetDefaultPhysicalDevice("audio", "card"), c.defaultDevice) << c.between;
            EXPECT_STREQ(mapper->GetPhysicalDevice("audio", "card", "not mapped"), c.defaultDevice) << c.between;
        } else {
            EXPECT_EQ(Description([&] { mapper->GetDefaultPhysicalDevice("audio", "card"); }),
                      "Device (audio, card) not found");
        }
        EXPECT_EQ(enumerations, c.defaultDevice ? 1 : 0) << c.between;
        mapper->Release();
    }
}

TEST_F(DeviceMapperTest, EnumeratorFailuresLeaveTheClassAsFarAsItGot)
{
    m_mapper->RegisterDeviceClass("serial", "port", Devices({"ttyS0", "ttyS1", "ttyS2"}, 1));
    m_mapper->RegisterDeviceClass("serial", "none", [] { return std::unique_ptr<CDeviceEnumeration>(); });
    EXPECT_STREQ(m_mapper->GetDefaultPhysicalDevice("serial", "port"), "ttyS0");
    EXPECT_EQ(Description([&] { m_mapper->GetDefaultPhysicalDevice("serial", "none"); }),
              "Device (serial, none) not found");
}

TEST_F(DeviceMapperTest, SaveThenLoadRestoresBothMaps)
{
    m_mapper->RegisterDeviceClass("audio", "card", Devices({"hw:0", "hw:1"}));
    m_mapper->SetDefaultPhysicalDevice("audio", "card", "hw:1");
    m_mapper->MapVirtualDevice("audio", "card", "hw:0", "main out");
    m_mapper->MapVirtualDevice("audio", "card", "hw:1", "monitor <&>");
    m_mapper->Save(m_path.c_str());
    EXPECT_NE(Read().find("<deviceMap"), std::string::npos);

    m_mapper->RemoveVirtualDevice("audio", "card", "main out");
    m_mapper->SetDefaultPhysicalDevice("audio", "card", "hw:0");
    m_mapper->Load(m_path.c_str());
    EXPECT_STREQ(m_mapper->GetPhysicalDevice("audio", "card", "main out"), "hw:0");
    EXPECT_STREQ(m_mapper->GetPhysicalDevice("audio", "card", "monitor <&>"), "hw:1");
    EXPECT_STREQ(m_mapper->GetDefaultPhysicalDevice("audio", "card"), "hw:1");

    ICollection<IVirtualDeviceInfo>* devices = m_mapper->GetVirtualDevices();
    ASSERT_EQ(devices->GetCount(), 2);
    EXPECT_STREQ(devices->GetAt(0)->GetVirtualDeviceID(), "main out");
    EXPECT_STREQ(devices->GetAt(0)->GetPhysicalDeviceID(), "hw:0");
    EXPECT_STREQ(devices->GetAt(1)->GetCatalogID(), "audio");
    devices->Destroy();
}

// An archive as an older version of the library wrote it.
constexpr const char* kVersion10Archive = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes" ?>
<!DOCTYPE boost_serialization>
<boost_serialization signature="serialization::archive" version="10">
<deviceMap class_id="0" tracking_level="0" version="0">
	<_virtualDeviceMap class_id="1" tracking_level="0" version="0">
		<count>1</count>
		<item_version>0</item_version>
		<item class_id="2" tracking_level="0" version="0">
			<first class_id="3" tracking_level="0" version="0">
				<catalog_id>audio</catalog_id>
				<class_id>card</class_id>
				<id>main out</id>
			</first>
			<second>hw:0</second>
		</item>
	</_virtualDeviceMap>
	<_defaultPhysicalDevices class_id="4" tracking_level="0" version="0">
		<count>1</count>
		<item_version>0</item_version>
		<item class_id="5" tracking_level="0" version="0">
			<first class_id="6" tracking_level="0" version="0">
				<first>audio</first>
				<second>card</second>
			</first>
			<second>hw:1</second>
		</item>
	</_defaultPhysicalDevices>
</deviceMap>
</boost_serialization>
)";

TEST_F(DeviceMapperTest, ReadsVersion10Archives)
{
    Write(kVersion10Archive);
    m_mapper->Load(m_path.c_str());
    EXPECT_STREQ(m_mapper->GetPhysicalDevice("audio", "card", "main out"), "hw:0");
    EXPECT_STREQ(m_mapper->GetDefaultPhysicalDevice("audio", "card"), "hw:1");
}

TEST_F(DeviceMapperTest, LoadOfMissingEmptyLegacyAndForeignFiles)
{
    std::vector<std::string> said;
    m_mapper->SetWarningSink([&](const std::string& text) { said.push_back(text); });
    m_mapper->SetDefaultPhysicalDevice("audio", "card", "hw:9");
    m_mapper->MapVirtualDevice("audio", "card", "hw:9", "old");

    m_mapper->Load((m_path + ".missing").c_str());
    EXPECT_STREQ(m_mapper->GetPhysicalDevice("audio", "card", "old"), "hw:9") << "a missing file changes nothing";
    EXPECT_TRUE(said.empty()) << "and is no fault";

    Write("this is neither an archive nor a settings store");
    m_mapper->Load(m_path.c_str());
    // A map there that cannot be read is said, naming the file.
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("The device map \"" + m_path + "\" cannot be read (", 0), 0u) << said[0];
    EXPECT_NE(said[0].find("): no device of it is mapped"), std::string::npos) << said[0];
    ICollection<IVirtualDeviceInfo>* left = m_mapper->GetVirtualDevices();
    EXPECT_EQ(left->GetCount(), 0) << "a file of neither format leaves no virtual device";
    left->Destroy();
    EXPECT_STREQ(m_mapper->GetDefaultPhysicalDevice("audio", "card"), "hw:9") << "and keeps the class defaults";
    m_mapper->MapVirtualDevice("audio", "card", "hw:8", "old");

    {
        // The settings-store layout of older kernels.
        std::remove(m_path.c_str());
        CTQXmlSettings legacy("Qevra_Device_Map", m_path.c_str());
        legacy.WriteString("hw:2", "audio\\card", "main out");
        legacy.WriteString("/dev/ttyS0", "serial\\port", "modem");
        legacy.Close();
    }
    m_mapper->Load(m_path.c_str());
    EXPECT_STREQ(m_mapper->GetPhysicalDevice("audio", "card", "main out"), "hw:2");
    EXPECT_STREQ(m_mapper->GetPhysicalDevice("serial", "port", "modem"), "/dev/ttyS0");
    EXPECT_STREQ(m_mapper->GetPhysicalDevice("audio", "card", "old"), "hw:9")
        << "legacy reading replaces the map: the virtual device falls back to its class default";
    EXPECT_STREQ(m_mapper->GetDefaultPhysicalDevice("audio", "card"), "hw:9") << "and keeps the class defaults";

    CDeviceMapperImpl* empty = new CDeviceMapperImpl();
    empty->AddRef();
    empty->Save(m_path.c_str());
    empty->Release();
    m_mapper->Load(m_path.c_str());
    ICollection<IVirtualDeviceInfo>* devices = m_mapper->GetVirtualDevices();
    EXPECT_EQ(devices->GetCount(), 0) << "an empty archive empties both maps";
    devices->Destroy();
    EXPECT_EQ(Description([&] { m_mapper->GetDefaultPhysicalDevice("audio", "card"); }),
              "Device (audio, card) not found");
}

// Files beside the target whose name begins with the target's.
int Leftovers(const std::string& folder, const std::string& name)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.path().filename().string().rfind(name, 0) == 0 && entry.path().filename() != name;
    return count;
}

TEST_F(DeviceMapperTest, FailedSaveLeavesNoPartialFile)
{
    m_mapper->MapVirtualDevice("audio", "card", "hw:0", "main out");
    const std::string unwritable = ::testing::TempDir() + "no_such_folder/device_map.qevl";
    try {
        m_mapper->Save(unwritable.c_str());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open output file " + unwritable);
    }
    // A target that cannot be replaced keeps what it is, and the written
    // temporary file is removed.
    const std::filesystem::path folder = std::filesystem::path(m_path).parent_path() / ("device_map_folder_" + std::to_string(::getpid()));
    const std::filesystem::path target = folder / "device_map.qevl";
    std::filesystem::create_directories(target);
    EXPECT_THROW(m_mapper->Save(target.c_str()), std::runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(target));
    EXPECT_EQ(Leftovers(folder, "device_map.qevl"), 0);
    std::filesystem::remove(target);
    m_mapper->Save(target.c_str());
    EXPECT_TRUE(std::filesystem::is_regular_file(target));
    EXPECT_EQ(Leftovers(folder, "device_map.qevl"), 0);
    std::filesystem::remove_all(folder);
}

}  // namespace device_mapper_test
}  // namespace Qev
