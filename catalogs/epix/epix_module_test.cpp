// The module QevEpix as the kernel meets it: its exports and English-only
// signature, its catalog record, its device class and enumerator, the
// implementation part loaded with the first enumerator; and its frame
// grabber block made by class id, in processes of their own (the library
// layer is chosen when the first device is made): the simulated boards found
// through the device mapper, their frames handed over, and the refusals of a
// machine without a board, of a name of no board and of a stored patch with
// an obsolete parameter.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/epix/framegrabber.h"
#include "common/files/test_folder.h"
#include "qev/CatalogModuleExports.h"
#include "qev/IClassInfo.h"
#include "qev/IDeviceMapper.h"
#include "qev/IDllSignature.h"
#include "qev/IImage.h"
#include "qev/IKernel.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace epix_module_test {

using namespace Qev;
using namespace Qev::testing;

void Simulate(bool on)
{
    if (on)
        ::setenv("QEV_EPIX_SIMULATED", "1", 1);
    else
        ::unsetenv("QEV_EPIX_SIMULATED");
}

TEST(EpixModule, ItsExportsNameTheModuleInEnglishOnly)
{
    InOwnProcess(QEV_EPIX_MODULE, [](void* module) {
        EXPECT_STREQ(ModuleExport<QevUserDll_GetDllIdentifier_t>(module, "QevUserDll_GetDllIdentifier")(),
                     "Epix_C160098B-A7BB-4216-A668-7AC2C70E185E");
        ASSERT_NE(ModuleSignature(module, 1033), nullptr);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageIDCount_t>(module, "QevUserDll_GetDllLanguageIDCount")(), 1);
        EXPECT_EQ(ModuleExport<QevUserDll_GetDllLanguageID_t>(module, "QevUserDll_GetDllLanguageID")(0), 1033);
    });
}

TEST(EpixModule, ListsTheCatalogOneBlockOneDeviceClassAndItsUnsharedEnumerator)
{
    InOwnProcess(QEV_EPIX_MODULE, [](void* module) {
        ExpectCatalogRecord(module, "epix", 101, {1033, 1033, "Epix", "This catalog adds support for Epix framegrabbers"});
        IDllSignature* signature = ModuleSignature(module, 1033);
        ASSERT_NE(signature, nullptr);
        ASSERT_EQ(signature->GetBlockClassInfos()->GetCount(), 1);
        ISignedObjectClassInfo* block = signature->GetBlockClassInfos()->GetAt(0);
        EXPECT_STREQ(block->GetID(), "framegrabber");
        EXPECT_STREQ(block->GetName(), "Epix Frame Grabber");
        ASSERT_EQ(signature->GetDeviceClassInfos()->GetCount(), 1);
        ISignedObjectClassInfo* device = signature->GetDeviceClassInfos()->GetAt(0);
        EXPECT_STREQ(device->GetID(), "Epix_board_device");
        EXPECT_STREQ(device->GetName(), "Epix frame grabber");
        EXPECT_STREQ(device->GetDescription(), "Video Input device based on Epix device board");
        EXPECT_STREQ(device->GetCompany(), "sorvel");
        EXPECT_STREQ(device->GetLicence(), "license");
        ASSERT_EQ(signature->GetDeviceEnumeratorInfos()->GetCount(), 1);
        IDeviceEnumeratorInfo* enumerator = signature->GetDeviceEnumeratorInfos()->GetAt(0);
        EXPECT_STREQ(enumerator->GetID(), "Epix_board_device");
        EXPECT_FALSE(enumerator->GetFlag());
        EXPECT_EQ(MappedFiles().find("QevEpix_impl.so"), std::string::npos) << MappedFiles();
    });
}

IParameterPinSignature* Parameter(IBlock* block, const char* id)
{
    auto* parameters = Pins(block).GetParameters();
    return parameters->Contains(id) ? parameters->GetItem(id) : nullptr;
}

TEST(FrameGrabber, DeclaresItsOutputAndTwoDesignTimeParameters)
{
    DrivenBlock grabber(kFrameGrabberClassID, "epix");
    EXPECT_EQ(OutputIDs(grabber.Block()), std::vector<std::string>{"output_video_stream"});
    auto* parameters = Pins(grabber.Block()).GetParameters();
    ASSERT_EQ(parameters->GetCount(), 2);
    EXPECT_STREQ(parameters->GetAt(0)->GetID(), "deviceid");
    EXPECT_STREQ(parameters->GetAt(1)->GetID(), "rgb");
    EXPECT_FALSE(Parameter(grabber.Block(), "deviceid")->IsRunTime());
    EXPECT_FALSE(Parameter(grabber.Block(), "rgb")->IsRunTime());
    EXPECT_TRUE(dynamic_cast<IBool*>(Parameter(grabber.Block(), "rgb")->GetDatatype())->GetValue());
}

TEST(FrameGrabber, TheSimulatedBoardsAreListedByTheKernel)
{
    InOwnProcess([] {
        Simulate(true);
        Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("epix", "Epix_board_device"));
        ASSERT_TRUE(enumerator);
        ASSERT_EQ(enumerator->GetDeviceCount(), 2);
        EXPECT_STREQ(enumerator->GetDeviceName(1), "PIXCI SV4 imaging board (2)");
        EXPECT_NE(MappedFiles().find("QevEpix_impl.so"), std::string::npos);
    });
}

// Init failures: a Debug message (level 0) with the device's text, and false.
TEST(FrameGrabber, InitFailuresArePostedAsDebugMessages)
{
    struct Case {
        const char* name;
        bool simulated;
        const char* deviceID;
        const char* physical;  // mapped to the name, when given
        const char* message;
    } cases[] = {
        {"no board, empty name", false, "", nullptr, "Device (epix, Epix_board_device) not found"},
        {"no board, a name", false, "grabber", nullptr, "Device (epix, Epix_board_device) not found"},
        {"no board, a name mapped to a unit", false, "grabber", "0", "Epix device driver could not start."},
        {"a name of no board", true, "grabber nine", "9", "Epix device initialization FAILED"},
        // Boards are there, but the device map does not hold the name: the
        // class's default board does not stand in for it.
        {"boards, an unmapped name", true, "\xc3\xa9\xc3\xa9 bogus", nullptr,
         "Device (epix, Epix_board_device) not found"},
        {"boards, an empty name", true, "", nullptr, "Device (epix, Epix_board_device) not found"},
        {"boards, a unit's number as the name", true, "0", nullptr, "Device (epix, Epix_board_device) not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InOwnProcess([&] {
            Simulate(c.simulated);
            if (c.physical)
                TestKernel().GetDeviceMapper()->MapVirtualDevice("epix", "Epix_board_device", c.physical, c.deviceID);
            DrivenBlock grabber(kFrameGrabberClassID, "epix");
            ASSERT_TRUE(grabber.SetString("deviceid", c.deviceID));
            EXPECT_FALSE(grabber.Start());
            ASSERT_FALSE(grabber.Messages().empty());
            EXPECT_EQ(grabber.Messages().front(), std::string("0: ") + c.message);
            grabber.Finish();
        });
    }
}

TEST(FrameGrabber, TwoBlocksOfOneBoardTheSecondIsRefusedUntilTheFirstIsDone)
{
    InOwnProcess([] {
        Simulate(true);
        TestKernel().GetDeviceMapper()->MapVirtualDevice("epix", "Epix_board_device", "2", "board");
        DrivenBlock first(kFrameGrabberClassID, "epix");
        DrivenBlock second(kFrameGrabberClassID, "epix");
        ASSERT_TRUE(first.SetString("deviceid", "board"));
        ASSERT_TRUE(second.SetString("deviceid", "board"));
        ASSERT_TRUE(first.Start()) << ::testing::PrintToString(first.Messages());
        EXPECT_FALSE(second.Start());
        EXPECT_EQ(second.Messages().front(), "0: Epix device already in use.");
        second.Finish();
        first.Finish();
        DrivenBlock third(kFrameGrabberClassID, "epix");
        ASSERT_TRUE(third.SetString("deviceid", "board"));
        EXPECT_TRUE(third.Start()) << ::testing::PrintToString(third.Messages());
        third.Finish();
    });
}

// The frames of the simulated board: grey or colour by "rgb", each new
// frame's counter in its first pixel; an Execute without a new frame leaves
// the output and its creation time as they were.
TEST(FrameGrabber, FramesOfTheSimulatedBoardComeGreyOrInColour)
{
    struct Case {
        bool rgb;
        std::int32_t colourModel, samplesPerPixel;
    } cases[] = {{false, 0, 1}, {true, 2, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rgb ? "rgb" : "grey");
        InOwnProcess([&] {
            Simulate(true);
            TestKernel().GetDeviceMapper()->MapVirtualDevice("epix", "Epix_board_device", "0", "board");
            DrivenBlock grabber(kFrameGrabberClassID, "epix");
            ASSERT_TRUE(grabber.SetString("deviceid", "board"));
            ASSERT_TRUE(grabber.SetBool("rgb", c.rgb));
            ASSERT_TRUE(grabber.Start()) << ::testing::PrintToString(grabber.Messages());
            SetRunning(grabber, true);
            auto* image = dynamic_cast<IImage*>(grabber.Output("output_video_stream"));
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->GetWidth(), 640);
            EXPECT_EQ(image->GetHeight(), 480);
            EXPECT_EQ(image->GetStep(), 640 * c.samplesPerPixel);
            const auto counter = [&] { return static_cast<const std::uint8_t*>(image->GetRoiData())[0]; };
            // Frames: the counter moves on, each new frame stamped afresh.
            TIME firstTime = 0;
            ASSERT_TRUE(RunningPatch::WaitFor([&] {
                firstTime = image->GetCreationTime();
                return grabber.Execute() && image->GetCreationTime() != firstTime;
            }));
            const int firstCounter = counter();
            firstTime = image->GetCreationTime();
            ASSERT_TRUE(RunningPatch::WaitFor([&] { return grabber.Execute() && counter() != firstCounter; }));
            EXPECT_GT(image->GetCreationTime(), firstTime);
            const auto* pixels = static_cast<const std::uint8_t*>(image->GetRoiData());
            const int f = pixels[0];
            // (x + y + f) in grey, (x + f) as blue in colour.
            EXPECT_EQ(pixels[3 * image->GetStep() + 4 * c.samplesPerPixel], (f + (c.rgb ? 4 : 7)) % 256);
            // An activation without a new frame: nothing changes (a frame that
            // came in between moves the counter, and the check runs again).
            bool unchanged = false;
            for (int attempt = 0; attempt < 20 && !unchanged; ++attempt) {
                ASSERT_TRUE(grabber.Execute());
                const TIME taken = image->GetCreationTime();
                const int seen = counter();
                ASSERT_TRUE(grabber.Execute());
                unchanged = counter() == seen && image->GetCreationTime() == taken;
            }
            EXPECT_TRUE(unchanged);
            SetRunning(grabber, false);
            grabber.Finish();
        });
    }
}

TEST(FrameGrabber, AStoredPatchWithAnObsoleteParameterIsDeclaredAfresh)
{
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* grabber = patch.Add("epix", kFrameGrabberClassID, "grabber");
    ASSERT_TRUE(SetBool(grabber, "rgb", false));
    bool edited = false;
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "obsolete.qevx", [&](std::string text) {
        const std::string::size_type start = text.find("<Parameter catalog=\"kernel\" class-id=\"bool\"");
        const std::string::size_type end = text.find("</Parameter>", start);
        if (start == std::string::npos || end == std::string::npos) return text;
        std::string copy = text.substr(start, end + 12 - start);
        copy = ReplacedOnce(copy, "id=\"rgb\"", "id=\"contrast_id\"");
        text.insert(start, copy);
        edited = true;
        return text;
    });
    ASSERT_TRUE(edited);
    IBlock* copy = Labelled(*loaded.get(), "grabber");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Parameter(copy, "contrast_id"), nullptr);
    ASSERT_NE(Parameter(copy, "rgb"), nullptr);
    EXPECT_FALSE(dynamic_cast<IBool*>(Parameter(copy, "rgb")->GetDatatype())->GetValue());
}

}  // namespace epix_module_test
