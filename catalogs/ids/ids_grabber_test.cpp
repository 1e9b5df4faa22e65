// The grabber block "IDSGberrab" made by class id in the kernel library: the
// region fit, the source region parameter that follows roi_type and
// format_type, and, in processes of their own (the camera layer is chosen
// when the first device is made), the simulated camera found through the
// device mapper, its frames handed over, the frame rate it accepts written
// back, and the refusals of a name that names no camera and of a machine
// without one.
#include <gtest/gtest.h>

#include <cmath>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogs/ids/ids_grabber.h"
#include "catalogs/ids/simulated_camera.h"
#include "qev/IDeviceMapper.h"
#include "qev/IImage.h"
#include "qev/IKernel.h"
#include "qev/IRoi2D.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace ids_grabber_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kOpenFailed =
    "Error: error opening the device, the requested device isn't available or isn't detected\n";
constexpr std::int32_t kVGA = 8;
constexpr std::int32_t kVGAWidth = 640;
constexpr std::int32_t kVGAHeight = 480;
// The simulated camera's rate at its pixel clock of 40 MHz: 40e6 / (1280 x 1024).
constexpr double kSimulatedRateLimit = 40e6 / (1280.0 * 1024.0);

struct FitCase {
    IntRect region;
    IntRect fitted;
};

void PrintTo(const FitCase& c, std::ostream* out)
{
    *out << "(" << c.region.x << ", " << c.region.y << ", " << c.region.width << ", " << c.region.height << ")";
}

class RegionFit : public ::testing::TestWithParam<FitCase> {};

TEST_P(RegionFit, MovesAndClipsTheRegionIntoTheVGAFormat)
{
    const IntRect fitted = FitRegion(GetParam().region, kVGAWidth, kVGAHeight);
    EXPECT_EQ(fitted, GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, RegionFit,
    ::testing::Values(FitCase{{600, 400, 200, 200}, {440, 280, 200, 200}},
                      FitCase{{-10, 0, 2000, 100}, {0, 0, 640, 100}},
                      FitCase{{0, 0, 640, 480}, {0, 0, 640, 480}},
                      FitCase{{-5, -7, 10, 10}, {0, 0, 10, 10}},
                      // A corner typed far out does not wrap round.
                      FitCase{{2147483600, 2147483600, 100, 100}, {540, 380, 100, 100}}));

TEST(RegionFit, AFractionalRegionIsScaledByTheFormatThenFitted)
{
    const IntRect scaled = ScaleRect(RealRect{0.25, 0.25, 0.5, 0.5}, kVGAWidth, kVGAHeight);
    EXPECT_EQ(FitRegion(scaled, kVGAWidth, kVGAHeight), (IntRect{160, 120, 320, 240}));
}

IParameterPinSignature* Parameter(IBlock* block, const char* id)
{
    auto* parameters = Pins(block).GetParameters();
    return parameters->Contains(id) ? parameters->GetItem(id) : nullptr;
}

template <class T>
T* Value(IBlock* block, const char* id)
{
    IParameterPinSignature* parameter = Parameter(block, id);
    return parameter ? dynamic_cast<T*>(parameter->GetDatatype()) : nullptr;
}

std::vector<double> Values(IRoi2DDouble* roi) { return {roi->GetValue(), roi->GetValue() + 4}; }
std::vector<std::int32_t> Values(IRoi2DInt* roi) { return {roi->GetValue(), roi->GetValue() + 4}; }

TEST(Grabber, ANewBlockHasAFractionalWholeImageRegion)
{
    DrivenBlock grabber(kGrabberClassID, "IDS");
    const std::vector<std::string> ids = {"device_name",     "format_type",      "pixel_clock",
                                          "fps",             "exposure_time",    "vertical_mirror",
                                          "horizontal_miror", "roi_type",        "double_source_roi"};
    auto* parameters = Pins(grabber.Block()).GetParameters();
    ASSERT_EQ(parameters->GetCount(), static_cast<std::int32_t>(ids.size()));
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(parameters->GetAt(static_cast<std::int32_t>(i))->GetID(), ids[i]);
    EXPECT_EQ(OutputIDs(grabber.Block()), std::vector<std::string>{"output"});
    EXPECT_EQ(grabber.GetInt("roi_type"), 1);
    EXPECT_EQ(grabber.GetInt("format_type"), 0);
    EXPECT_EQ(grabber.GetInt("pixel_clock"), 71);
    EXPECT_EQ(Value<IDouble>(grabber.Block(), "fps")->GetValue(), 25.0);
    EXPECT_EQ(Value<IDouble>(grabber.Block(), "exposure_time")->GetValue(), 5.0);
    auto* region = Value<IRoi2DDouble>(grabber.Block(), "double_source_roi");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(Values(region), (std::vector<double>{0.0, 0.0, 1.0, 1.0}));
    EXPECT_TRUE(region->IsWholeImage());
    EXPECT_FALSE(Parameter(grabber.Block(), "format_type")->IsRunTime());
    EXPECT_FALSE(Parameter(grabber.Block(), "roi_type")->IsRunTime());
}

TEST(Grabber, IntegerCoordinatesReplaceTheRegionWithTheFormatsWholeSize)
{
    DrivenBlock grabber(kGrabberClassID, "IDS");
    const int before = grabber.signatureChanges;
    ASSERT_TRUE(grabber.SetInt("roi_type", 0));
    EXPECT_EQ(Parameter(grabber.Block(), "double_source_roi"), nullptr);
    auto* region = Value<IRoi2DInt>(grabber.Block(), "int_source_roi");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(Values(region), (std::vector<std::int32_t>{0, 0, 1280, 1024}));
    EXPECT_TRUE(region->IsWholeImage());
    EXPECT_EQ(grabber.signatureChanges, before + 1);

    // A new format makes the region afresh, of the new size.
    region->SetValue(10, 20, 30, 40);
    ASSERT_TRUE(grabber.SetInt("format_type", kVGA));
    region = Value<IRoi2DInt>(grabber.Block(), "int_source_roi");
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(Values(region), (std::vector<std::int32_t>{0, 0, 640, 480}));
    EXPECT_EQ(grabber.signatureChanges, before + 2);

    ASSERT_TRUE(grabber.SetInt("roi_type", 1));
    EXPECT_EQ(Parameter(grabber.Block(), "int_source_roi"), nullptr);
    EXPECT_NE(Value<IRoi2DDouble>(grabber.Block(), "double_source_roi"), nullptr);
}

// The frame number that the simulated camera writes in the first bytes of
// each frame, read from the output's region.
std::uint32_t FrameNumber(IImage* image)
{
    std::uint32_t frame = 0;
    std::memcpy(&frame, image->GetRoiData(), sizeof frame);
    return frame;
}

// The output's region holds the simulated sensor's pixels of the region's
// place, of the frame whose number its first bytes hold.
void ExpectSensorPixelsInTheRegion(IImage* image, ROI_2D_INT region)
{
    ROI_2D_INT roi;
    image->GetRoi(&roi);
    ASSERT_EQ(roi, region);
    const std::uint32_t frame = FrameNumber(image);
    const auto* pixels = static_cast<const unsigned char*>(image->GetRoiData());
    int wrong = 0;
    for (std::int32_t r = 0; r < region.height; ++r)
        for (std::int32_t c = r == 0 ? 4 : 0; c < region.width; ++c)
            if (pixels[r * image->GetStep() + c] != ids::SimulatedSensorPixel(region.x + c, region.y + r, frame) &&
                ++wrong <= 3)
                ADD_FAILURE() << "row " << r << ", column " << c << " of the region at (" << region.x << ", "
                              << region.y << ")";
    EXPECT_EQ(wrong, 0);
}

void Simulate(bool on)
{
    if (on)
        ::setenv("QEV_IDS_SIMULATED", "1", 1);
    else
        ::unsetenv("QEV_IDS_SIMULATED");
}

TEST(Grabber, TheMapperListsTheSimulatedCameraAsTheClassDefault)
{
    InOwnProcess([] {
        Simulate(true);
        IDeviceMapper* mapper = TestKernel().GetDeviceMapper();
        ASSERT_NE(mapper, nullptr);
        EXPECT_STREQ(mapper->GetDefaultPhysicalDevice("IDS", "ids_grabber"), "1");
        Held<IDeviceEnumerator> enumerator(Services().CreateDeviceEnumerator("IDS", "ids_grabber"));
        ASSERT_EQ(enumerator->GetDeviceCount(), 1);
        EXPECT_EQ(std::string(enumerator->GetDeviceID(0)) + ": " + enumerator->GetDeviceName(0), "1: UI-SIM");
    });
}

TEST(Grabber, FramesOfTheSimulatedCameraComeInTheRegionAndTheAcceptedRateIsWrittenBack)
{
    InOwnProcess([] {
        Simulate(true);
        TestKernel().GetDeviceMapper()->MapVirtualDevice("IDS", "ids_grabber", "1", "camera");
        DrivenBlock grabber(kGrabberClassID, "IDS");
        ASSERT_TRUE(grabber.SetString("device_name", "camera"));
        ASSERT_TRUE(grabber.SetInt("format_type", kVGA));
        ASSERT_TRUE(grabber.SetValue(
            "double_source_roi", "roi2d_double", nullptr,
            [](IDatatype* d) { dynamic_cast<IRoi2DDouble*>(d)->SetValue(0.25, 0.25, 0.5, 0.5); }, "base"));
        ASSERT_TRUE(grabber.Start()) << ::testing::PrintToString(grabber.Messages());
        SetRunning(grabber, true);
        auto* fps = Value<IDouble>(grabber.Block(), "fps");
        EXPECT_EQ(fps->GetValue(), 25.0);

        auto* image = dynamic_cast<IImage*>(grabber.Output("output"));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), kVGAWidth);
        EXPECT_EQ(image->GetHeight(), kVGAHeight);
        // Frames arrive on the camera's worker; each Execute takes the newest.
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return grabber.Execute() && FrameNumber(image) >= 2; }));
        ROI_2D_INT roi;
        image->GetRoi(&roi);
        EXPECT_EQ(roi, (ROI_2D_INT{160, 120, 320, 240}));
        // The camera's area of interest starts its memory: the sensor's
        // pixels at the area's place.
        ExpectSensorPixelsInTheRegion(image, {160, 120, 320, 240});

        grabber.Messages();
        const std::size_t before = grabber.Messages().size();
        ASSERT_TRUE(grabber.SetDouble("fps", 250.0));
        EXPECT_DOUBLE_EQ(fps->GetValue(), kSimulatedRateLimit);
        // The rate the camera took instead is told once, with both values.
        const std::vector<std::string> told = grabber.Messages();
        ASSERT_EQ(told.size(), before + 1) << ::testing::PrintToString(told);
        EXPECT_EQ(told.back().rfind("2: Block ", 0), 0u) << told.back();
        EXPECT_NE(told.back().find("the value \"250\" of parameter \"fps\" is not kept (the camera runs at "
                                   "the frame rate it can); \"30.517578125\" is used instead"),
                  std::string::npos)
            << told.back();
        // A rate that is no number is refused.
        EXPECT_FALSE(grabber.SetDouble("fps", std::nan("")));
        EXPECT_DOUBLE_EQ(fps->GetValue(), kSimulatedRateLimit);
        ASSERT_TRUE(grabber.SetDouble("fps", 10.0));
        EXPECT_DOUBLE_EQ(fps->GetValue(), 10.0);
        // A slower pixel clock bounds the rate: 20 MHz over the sensor.
        ASSERT_TRUE(grabber.SetDouble("fps", 30.0));
        ASSERT_TRUE(grabber.SetInt("pixel_clock", 20));
        EXPECT_DOUBLE_EQ(fps->GetValue(), kSimulatedRateLimit / 2);
        SetRunning(grabber, false);
        grabber.Finish();
    });
}

// Starts the grabber on "camera" with the integer region (440, 200, 200,
// 160) of the VGA format, running.
void StartAtTheRegion(DrivenBlock& grabber)
{
    ASSERT_TRUE(grabber.SetString("device_name", "camera"));
    ASSERT_TRUE(grabber.SetInt("format_type", kVGA));
    ASSERT_TRUE(grabber.SetInt("roi_type", 0));
    ASSERT_TRUE(grabber.SetValue(
        "int_source_roi", "roi2d_int", nullptr,
        [](IDatatype* d) { dynamic_cast<IRoi2DInt*>(d)->SetValue(440, 200, 200, 160); }, "base"));
    ASSERT_TRUE(grabber.Start()) << ::testing::PrintToString(grabber.Messages());
    SetRunning(grabber, true);
}

// An integer region at (440, 200) of the VGA format: the camera's area of
// interest there, its pixels the sensor's of that place.
TEST(Grabber, ARegionAwayFromTheCornerGivesTheSensorsPixelsOfItsPlace)
{
    InOwnProcess([] {
        Simulate(true);
        TestKernel().GetDeviceMapper()->MapVirtualDevice("IDS", "ids_grabber", "1", "camera");
        DrivenBlock grabber(kGrabberClassID, "IDS");
        StartAtTheRegion(grabber);
        auto* image = dynamic_cast<IImage*>(grabber.Output("output"));
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return grabber.Execute() && FrameNumber(image) >= 2; }));
        ExpectSensorPixelsInTheRegion(image, {440, 200, 200, 160});
        SetRunning(grabber, false);
        grabber.Finish();
    });
}

// Two patches, one after the other, in one process: the second finds the
// camera at its defaults (the whole sensor, the highest pixel clock), not as
// the first left it.
TEST(Grabber, EachPatchOpensTheCameraAtItsDefaults)
{
    InOwnProcess([] {
        Simulate(true);
        TestKernel().GetDeviceMapper()->MapVirtualDevice("IDS", "ids_grabber", "1", "camera");
        {
            DrivenBlock first(kGrabberClassID, "IDS");
            StartAtTheRegion(first);
            ASSERT_TRUE(first.SetInt("pixel_clock", 20));
            ASSERT_TRUE(first.SetDouble("fps", 250.0));
            EXPECT_DOUBLE_EQ(Value<IDouble>(first.Block(), "fps")->GetValue(), kSimulatedRateLimit / 2);
            SetRunning(first, false);
            first.Finish();
        }
        DrivenBlock second(kGrabberClassID, "IDS");
        ASSERT_TRUE(second.SetString("device_name", "camera"));
        ASSERT_TRUE(second.Start()) << ::testing::PrintToString(second.Messages());
        SetRunning(second, true);
        ASSERT_TRUE(second.SetDouble("fps", 250.0));
        EXPECT_DOUBLE_EQ(Value<IDouble>(second.Block(), "fps")->GetValue(), kSimulatedRateLimit);
        auto* image = dynamic_cast<IImage*>(second.Output("output"));
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(RunningPatch::WaitFor([&] { return second.Execute() && FrameNumber(image) >= 2; }));
        ExpectSensorPixelsInTheRegion(image, {0, 0, 1280, 1024});
        SetRunning(second, false);
        second.Finish();
    });
}

// Two blocks on one camera: in one format both grab its frames; a second one
// in another format is refused at its Init with both formats named, and the
// first goes on grabbing without an error at any frame.
TEST(Grabber, TwoBlocksOnOneCameraShareItsFormatOrTheSecondIsRefused)
{
    for (const std::int32_t secondFormat : {kVGA, std::int32_t{0}}) {
        SCOPED_TRACE(secondFormat);
        InOwnProcess([secondFormat] {
            Simulate(true);
            TestKernel().GetDeviceMapper()->MapVirtualDevice("IDS", "ids_grabber", "1", "camera");
            DrivenBlock first(kGrabberClassID, "IDS");
            DrivenBlock second(kGrabberClassID, "IDS");
            for (DrivenBlock* grabber : {&first, &second})
                ASSERT_TRUE(grabber->SetString("device_name", "camera"));
            ASSERT_TRUE(first.SetInt("format_type", kVGA));
            ASSERT_TRUE(second.SetInt("format_type", secondFormat));
            ASSERT_TRUE(first.Start()) << ::testing::PrintToString(first.Messages());
            SetRunning(first, true);
            const bool shared = secondFormat == kVGA;
            EXPECT_EQ(second.Start(), shared);
            const std::vector<std::string> refused = second.Messages();
            if (shared) {
                EXPECT_TRUE(refused.empty()) << ::testing::PrintToString(refused);
                SetRunning(second, true);
            } else {
                ASSERT_FALSE(refused.empty());
                EXPECT_EQ(refused.front(),
                          "3: IDSFrameGrabber: the camera \"camera\" is grabbed by another block in the format "
                          "\"VGA 640x480\"; this block asks for \"1.3M SXGA 1280x1024\", and a camera gives one "
                          "format: give both blocks the same one\n")
                    << ::testing::PrintToString(refused);
            }
            auto* image = dynamic_cast<IImage*>(first.Output("output"));
            ASSERT_TRUE(RunningPatch::WaitFor([&] { return first.Execute() && FrameNumber(image) >= 2; }));
            EXPECT_EQ(image->GetWidth(), kVGAWidth);
            if (shared) {
                auto* other = dynamic_cast<IImage*>(second.Output("output"));
                ASSERT_TRUE(RunningPatch::WaitFor([&] { return second.Execute() && FrameNumber(other) >= 2; }));
            }
            EXPECT_TRUE(first.Messages().empty()) << ::testing::PrintToString(first.Messages());
            for (DrivenBlock* grabber : {&second, &first}) {
                SetRunning(*grabber, false);
                grabber->Finish();
            }
        });
    }
}

// Init fails with the message for a name mapped to no connected camera, and
// for names the device map does not hold, though the simulated camera is
// there to be the class's default.
TEST(Grabber, ANameOfNoCameraOrNotMappedFailsInitWithTheMessage)
{
    for (const char* name : {"camera seven", "no such camera", "", "\xc3\xa9\xc3\xa9 bogus", "1"}) {
        SCOPED_TRACE(name);
        InOwnProcess([name] {
            Simulate(true);
            TestKernel().GetDeviceMapper()->MapVirtualDevice("IDS", "ids_grabber", "7", "camera seven");
            TestKernel().GetDeviceMapper()->MapVirtualDevice("IDS", "ids_grabber", "1", "camera");
            DrivenBlock grabber(kGrabberClassID, "IDS");
            ASSERT_TRUE(grabber.SetString("device_name", name));
            EXPECT_FALSE(grabber.Start());
            ASSERT_FALSE(grabber.Messages().empty());
            EXPECT_EQ(grabber.Messages().front(), std::string("3: ") + kOpenFailed);
            grabber.Finish();
        });
    }
}

TEST(Grabber, WithoutACameraInitFailsWithTheMessage)
{
    InOwnProcess([] {
        Simulate(false);
        DrivenBlock grabber(kGrabberClassID, "IDS");
        ASSERT_TRUE(grabber.SetString("device_name", "camera"));
        EXPECT_FALSE(grabber.Start());
        ASSERT_FALSE(grabber.Messages().empty());
        EXPECT_EQ(grabber.Messages().front(), std::string("3: ") + kOpenFailed);
        grabber.Finish();
    });
}

}  // namespace ids_grabber_test
