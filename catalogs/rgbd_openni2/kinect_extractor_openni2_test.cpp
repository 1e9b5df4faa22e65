// OpenNI20Extractor in the kernel library. Over the scripted OpenNI 2 layer
// of the fixture module: the "Kinect_ID" items from two devices and from
// none, a selection that falls back when its device goes, the reactions of
// its parameters at design time and while the patch runs, one OpenNI
// initialisation for all blocks, and connection notices from another thread
// while the hooks refresh the list. Over the system's OpenNI 2: the Dummy
// device listed through QEV_OPENNI2_EXTRA_URIS.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/testing/run_state.h"

namespace kinect_extractor_openni2_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kFixtureCatalog = "openni2_fixture";
constexpr const char* kScripted = "ScriptedOpenNI20Extractor";

// The scripted layer of the fixture module.
struct Layer {
    Layer()
    {
        void* module = ::dlopen(QEV_OPENNI2_FIXTURE_MODULE, RTLD_NOW);
        setDevices = reinterpret_cast<void (*)(const char* const*, const char* const*, std::int32_t)>(
            ::dlsym(module, "OpenNI2Fixture_SetDevices"));
        notify = reinterpret_cast<std::int32_t (*)(bool)>(::dlsym(module, "OpenNI2Fixture_Notify"));
        counts = reinterpret_cast<void (*)(std::int32_t*, std::int32_t*)>(::dlsym(module, "OpenNI2Fixture_Counts"));
    }
    void Devices(const std::vector<std::pair<const char*, const char*>>& devices) const
    {
        std::vector<const char*> uris, names;
        for (const auto& [uri, name] : devices) {
            uris.push_back(uri);
            names.push_back(name);
        }
        setDevices(uris.data(), names.data(), static_cast<std::int32_t>(devices.size()));
    }
    std::pair<std::int32_t, std::int32_t> Counts() const
    {
        std::int32_t initializations = 0, shutdowns = 0;
        counts(&initializations, &shutdowns);
        return {initializations, shutdowns};
    }

    void (*setDevices)(const char* const*, const char* const*, std::int32_t) = nullptr;
    std::int32_t (*notify)(bool) = nullptr;
    void (*counts)(std::int32_t*, std::int32_t*) = nullptr;
};

IComboDatatypeLayout& ComboOf(DrivenBlock& block, const char* id)
{
    auto& layout = dynamic_cast<IBlockLayoutOperations&>(*block.Operations().GetLayout());
    return dynamic_cast<IComboDatatypeLayout&>(*layout.GetParameterLayout(id));
}

std::vector<std::string> Items(DrivenBlock& block, const char* id)
{
    IComboDatatypeLayout& combo = ComboOf(block, id);
    std::vector<std::string> items;
    for (std::int32_t i = 0; i < combo.GetItemCount(); ++i)
        items.emplace_back(combo.GetItem(i));
    return items;
}

std::string ParameterDescription(DrivenBlock& block, const char* id)
{
    return Pins(block.Block()).GetParameters()->GetItem(id)->GetDescription();
}

class OpenNI2Extractor : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(layer.setDevices, nullptr) << ::dlerror();
        layer.Devices({{"usb://1/4", "Kinect A"}, {"usb://2/7", "Kinect B"}});
    }
    Layer layer;
};

// ---- Devices -------------------------------------------------------------------------------

TEST_F(OpenNI2Extractor, ListsEachDeviceByNumberNameAndUri)
{
    DrivenBlock block(kScripted, kFixtureCatalog);
    EXPECT_EQ(Items(block, "Kinect_ID"),
              (std::vector<std::string>{"Device 1: Kinect A - usb://1/4", "Device 2: Kinect B - usb://2/7"}));
    EXPECT_EQ(block.GetInt("Kinect_ID"), 0);
    EXPECT_EQ(ParameterDescription(block, "Kinect_ID"),
              "The ID of the connected Device\nWarning: if more than one Device is used ensure that the Kinects are "
              "connected on different usb buses\n");
}

TEST_F(OpenNI2Extractor, WithoutDevicesOffersNoDeviceFound)
{
    layer.Devices({});
    DrivenBlock block(kScripted, kFixtureCatalog);
    EXPECT_EQ(Items(block, "Kinect_ID"), std::vector<std::string>{"No Device Found"});
    EXPECT_EQ(block.GetInt("Kinect_ID"), 0);
    EXPECT_EQ(ParameterDescription(block, "Kinect_ID"),
              "The ID of the connected Device\nWarning: if more than one Device is used ensure that the they are "
              "connected on different usb buses\n");
}

TEST_F(OpenNI2Extractor, ASelectionFallsBackToTheFirstWhenItsDeviceGoes)
{
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Kinect_ID", 1));
    layer.Devices({{"usb://1/4", "Kinect A"}, {"usb://2/7", "Kinect B"}, {"usb://3/1", "Kinect C"}});
    ASSERT_TRUE(block.FireTrigger("Update_Devices_List"));
    EXPECT_EQ(Items(block, "Kinect_ID").size(), 3u);
    EXPECT_EQ(block.GetInt("Kinect_ID"), 1) << "a selection still there stays";
    layer.Devices({{"usb://1/4", "Kinect A"}});
    ASSERT_EQ(layer.notify(false), 1);
    EXPECT_EQ(Items(block, "Kinect_ID"), std::vector<std::string>{"Device 1: Kinect A - usb://1/4"});
    EXPECT_EQ(block.GetInt("Kinect_ID"), 0);
    layer.Devices({});
    ASSERT_TRUE(block.FireTrigger("Update_Devices_List"));
    EXPECT_EQ(Items(block, "Kinect_ID"), std::vector<std::string>{"No Device Found"});
}

TEST_F(OpenNI2Extractor, AllBlocksShareOneInitialisationOfOpenNI)
{
    const auto before = layer.Counts();
    {
        auto first = std::make_unique<DrivenBlock>(kScripted, kFixtureCatalog);
        DrivenBlock second(kScripted, kFixtureCatalog);
        EXPECT_EQ(layer.Counts().first, before.first + 1);
        first.reset();
        EXPECT_EQ(layer.Counts().second, before.second) << "the second block still uses OpenNI";
        EXPECT_EQ(layer.notify(true), 1) << "the first block hears no more notices";
    }
    EXPECT_EQ(layer.Counts(), std::make_pair(before.first + 1, before.second + 1));
    EXPECT_EQ(layer.notify(true), 0);
}

// Notices come on OpenNI's thread while the hooks refresh and read the list;
// the list and the combo stay whole (the sanitizer builds watch the memory).
TEST_F(OpenNI2Extractor, NoticesFromAnotherThreadKeepTheListWhole)
{
    DrivenBlock block(kScripted, kFixtureCatalog);
    std::atomic<bool> done{false};
    std::thread openNI([&] {
        while (!done)
            layer.notify(true);
    });
    for (int round = 0; round < 200; ++round) {
        if (round % 2)
            layer.Devices({{"usb://1/4", "Kinect A"}, {"usb://2/7", "Kinect B"}});
        else
            layer.Devices({{"usb://9/9", "Kinect Z"}});
        ASSERT_TRUE(block.FireTrigger("Update_Devices_List"));
    }
    done = true;
    openNI.join();
    layer.Devices({{"usb://9/9", "Kinect Z"}});
    ASSERT_EQ(layer.notify(true), 1);
    EXPECT_EQ(Items(block, "Kinect_ID"), std::vector<std::string>{"Device 1: Kinect Z - usb://9/9"});
}

// ---- Reactions -----------------------------------------------------------------------------

struct ImageOutputCase {
    const char* name;
    std::int32_t output;
    std::int32_t format;
    const char* pinName;
    const char* pinDescription;
    const char* firstItem;
};
void PrintTo(const ImageOutputCase& c, std::ostream* out) { *out << c.name; }

class OpenNI2ImageOutput : public OpenNI2Extractor, public ::testing::WithParamInterface<ImageOutputCase> {};

TEST_P(OpenNI2ImageOutput, ResetsTheFormatAndRenamesTheImageKeepingItsId)
{
    const ImageOutputCase& c = GetParam();
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Image_Format", 5));
    ASSERT_TRUE(block.SetInt("Image_Output", 1 - c.output));
    ASSERT_TRUE(block.SetInt("Image_Format", 1));
    const int changes = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("Image_Output", c.output));
    EXPECT_EQ(block.signatureChanges, changes + 1);
    EXPECT_EQ(block.GetInt("Image_Format"), c.format);
    EXPECT_EQ(Items(block, "Image_Format")[0], c.firstItem);
    EXPECT_EQ(Items(block, "Image_Format").size(), 6u);
    IPinSignature* image = Pins(block.Block()).GetOutputs()->GetItem("Image_1");
    EXPECT_STREQ(image->GetName(), c.pinName);
    EXPECT_STREQ(image->GetDescription(), c.pinDescription);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Users_1", "Image_1", "Map_1"}));
    EXPECT_EQ(ParameterDescription(block, "Image_Format"), "The format of the image generated");
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenNI2ImageOutput,
    ::testing::Values(ImageOutputCase{"infrared", 1, 2, "Infrared_IrMap_1", "The Infrared image generated by the sensor",
                                      "Don't Capture Infrared Image"},
                      ImageOutputCase{"webcam", 0, 4, "Webcam_Image_1", "The image captured by the camera",
                                      "Don't Capture Image"}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatChangeCase {
    const char* name;
    const char* id;
    std::int32_t value;
    std::int32_t shown;  // the value the parameter shows afterwards
    const char* warning;  // none when null
};
void PrintTo(const FormatChangeCase& c, std::ostream* out) { *out << c.name; }

class OpenNI2FormatChange : public OpenNI2Extractor, public ::testing::WithParamInterface<FormatChangeCase> {};

TEST_P(OpenNI2FormatChange, WhileRunningOnlyTheFormatInUseOrNoneIsTaken)
{
    const FormatChangeCase& c = GetParam();
    DrivenBlock block(kScripted, kFixtureCatalog);
    SetRunning(block, true);
    block.SetInt(c.id, c.value);
    EXPECT_EQ(block.GetInt(c.id), c.shown);
    const std::vector<std::string> messages = block.Messages();
    if (c.warning) {
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.warning), std::string::npos) << messages[0];
        EXPECT_EQ(messages[0].rfind("2", 0), 0u) << "a Warning: " << messages[0];
    } else {
        EXPECT_TRUE(messages.empty()) << messages[0];
    }
    SetRunning(block, false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenNI2FormatChange,
    ::testing::Values(
        FormatChangeCase{"depth_other", "Depth_Format", 3, 2,
                         "DepthMap Initialized with 1 mm pixel format.\nTo change the format please stop the patch\n"},
        FormatChangeCase{"depth_none", "Depth_Format", 0, 0, nullptr},
        FormatChangeCase{"depth_same", "Depth_Format", 2, 2, nullptr},
        FormatChangeCase{"image_other", "Image_Format", 1, 4,
                         "Image Initialized with rgb 24bits pixel format.\nTo change the format please stop the patch\n"},
        FormatChangeCase{"image_none", "Image_Format", 0, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OpenNI2Extractor, AFormatChosenAtDesignTimeIsTheOneARunKeeps)
{
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Depth_Format", 1));
    SetRunning(block, true);
    block.SetInt("Depth_Format", 2);
    EXPECT_EQ(block.GetInt("Depth_Format"), 1);
    ASSERT_EQ(block.Messages().size(), 1u);
    EXPECT_NE(block.Messages()[0].find("with 100 UM pixel format"), std::string::npos);
    SetRunning(block, false);
}

TEST_F(OpenNI2Extractor, SkeletonTypeNoneDisablesTheBlobOutput)
{
    DrivenBlock block(kScripted, kFixtureCatalog);
    EnabledEvents events(block.Block());
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 5));
    EXPECT_EQ(events.events, (std::vector<std::string>{"Output_Blob-", "Output_Blob+"}));
}

TEST_F(OpenNI2Extractor, DeclaresItsParametersInOrderWithTheirDefaults)
{
    DrivenBlock block(kScripted, kFixtureCatalog);
    auto* parameters = Pins(block.Block()).GetParameters();
    std::vector<std::string> ids;
    for (std::int32_t i = 0; i < parameters->GetCount(); ++i)
        ids.emplace_back(parameters->GetAt(i)->GetID());
    EXPECT_EQ(ids, (std::vector<std::string>{"Update_Devices_List", "Kinect_ID", "Depth_Format", "Depth_Size",
                                             "Depth_FPS", "Image_Output", "Image_Format", "Image_Size", "Image_FPS",
                                             "GlobalMirror", "Align_Depth_Map_to_Image", "Number_Of_Users",
                                             "Skeleton_Type", "Output_Blob", "Confidence_Threshold",
                                             "SkeletonSmoothing", "RecordCapturedStreams"}));
    const std::pair<const char*, std::int32_t> ints[] = {{"Kinect_ID", 0},      {"Depth_Format", 2},
                                                         {"Depth_FPS", 30},     {"Image_Output", 0},
                                                         {"Image_Format", 4},   {"Image_FPS", 30},
                                                         {"Number_Of_Users", 4}, {"Skeleton_Type", 2}};
    for (const auto& [id, value] : ints)
        EXPECT_EQ(ParameterInt(block.Block(), id), value) << id;
    const std::pair<const char*, bool> bools[] = {{"GlobalMirror", true},
                                                  {"Align_Depth_Map_to_Image", false},
                                                  {"Output_Blob", true},
                                                  {"RecordCapturedStreams", false}};
    for (const auto& [id, value] : bools)
        EXPECT_EQ(dynamic_cast<IBool&>(*parameters->GetItem(id)->GetDatatype()).GetValue(), value) << id;
    EXPECT_EQ(dynamic_cast<IDouble&>(*parameters->GetItem("Confidence_Threshold")->GetDatatype()).GetValue(), 0.5);
    EXPECT_EQ(dynamic_cast<IDouble&>(*parameters->GetItem("SkeletonSmoothing")->GetDatatype()).GetValue(), 0.7);
    for (const char* id : {"Depth_Size", "Image_Size"}) {
        auto& size = dynamic_cast<ISize2DInt&>(*parameters->GetItem(id)->GetDatatype());
        EXPECT_EQ(size.GetWidth(), 640) << id;
        EXPECT_EQ(size.GetHeight(), 480) << id;
    }
    EXPECT_FALSE(block.SetInt("Number_Of_Users", 11));
    EXPECT_FALSE(block.SetDouble("Confidence_Threshold", 1.5));
}

// ---- Stored patches ------------------------------------------------------------------------

TEST_F(OpenNI2Extractor, AStoredSignatureIsKeptAndOneWithoutADepthFormatDeclaredAfresh)
{
    try {
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* block = patch.Add(kFixtureCatalog, kScripted, "sensor");
    ASSERT_TRUE(SetInt(block, "Kinect_ID", 1));
    constexpr const char* kMapDescription = "The depthmap generated by the sensor";
    const auto stored = [&](std::string text) { return ReplacedOnce(text, kMapDescription, "depth as stored"); };
    {
        const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "whole.qevx", stored);
        IBlock* back = Labelled(*loaded.get(), "sensor");
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(Pins(back).GetOutputs()->GetItem("Map_1")->GetDescription(), "depth as stored");
        EXPECT_EQ(ParameterInt(back, "Kinect_ID"), 1);
    }
    {
        // The device list shrank since the patch was saved.
        layer.Devices({{"usb://1/4", "Kinect A"}});
        const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "fewer.qevx", stored);
        IBlock* back = Labelled(*loaded.get(), "sensor");
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(Pins(back).GetOutputs()->GetItem("Map_1")->GetDescription(), "depth as stored");
        EXPECT_EQ(ParameterInt(back, "Kinect_ID"), 0);
    }
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "no_depth_format.qevx", [&](std::string text) {
        return WithoutParameter(stored(text), "Depth_Format");
    });
    IBlock* back = Labelled(*loaded.get(), "sensor");
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(Pins(back).GetOutputs()->GetItem("Map_1")->GetDescription(), kMapDescription);
    EXPECT_EQ(ParameterInt(back, "Depth_Format"), 2);
    } catch (const IException& e) { FAIL() << e.GetDescription(); }
}

struct SmoothingCase {
    const char* name;
    double stored;
    double kept;
    bool error;
};
void PrintTo(const SmoothingCase& c, std::ostream* out) { *out << c.name; }

class OpenNI2Smoothing : public OpenNI2Extractor, public ::testing::WithParamInterface<SmoothingCase> {};

// The value as a stored patch without the parameter's domain may hold it.
TEST_P(OpenNI2Smoothing, AValueOutsideTheRangeIsBroughtInAtInit)
{
    const SmoothingCase& c = GetParam();
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    auto& smoothing =
        dynamic_cast<IDouble&>(*Pins(block.Block()).GetParameters()->GetItem("SkeletonSmoothing")->GetDatatype());
    smoothing.SetValue(c.stored);
    EXPECT_FALSE(block.Start()) << "the scripted device does not open";
    EXPECT_EQ(smoothing.GetValue(), c.kept);
    const std::vector<std::string> messages = block.Messages();
    const bool error = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
        return m.rfind("3: ", 0) == 0 &&
               m.find(":\nDevice 1: The smoothing parameter value has to be between 0 and 1") != std::string::npos;
    });
    EXPECT_EQ(error, c.error) << messages.front();
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Table, OpenNI2Smoothing,
                         ::testing::Values(SmoothingCase{"above", 1.5, 0.99, true}, SmoothingCase{"one", 1.0, 0.99, true},
                                           SmoothingCase{"below", -0.5, 0.0, true},
                                           SmoothingCase{"nan", std::nan(""), 0.99, true},
                                           SmoothingCase{"inside", 0.3, 0.3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The system's OpenNI 2 -------------------------------------------------------------------

TEST(OpenNI2ExtractorOnTheSystemLibrary, ListsTheDummyDeviceThatTheSwitchNames)
{
    ::setenv("QEV_OPENNI2_EXTRA_URIS", "Dummy", 1);
    std::vector<std::string> first;
    for (int block = 0; block < 2; ++block) {
        // Once opened, OpenNI lists the device itself: it is listed once.
        DrivenBlock extractor("OpenNI20Extractor", "RGB-D_OpenNI2.0");
        const std::vector<std::string> items = Items(extractor, "Kinect_ID");
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items.back().rfind("Device " + std::to_string(items.size()) + ": ", 0), 0u) << items.back();
        EXPECT_EQ(items.back().substr(items.back().size() - 8), " - Dummy") << items.back();
        if (block == 0)
            first = items;
        else
            EXPECT_EQ(items, first);
    }
    ::unsetenv("QEV_OPENNI2_EXTRA_URIS");
}

}  // namespace kinect_extractor_openni2_test
