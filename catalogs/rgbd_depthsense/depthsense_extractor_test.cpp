// DepthSenseExtractor in the kernel library: with no camera ("No Device
// Found", Init refused), and over the simulated camera (QEV_RGBD_SIMULATED=1):
// its defaults, the clamps of the camera settings, depth, UV and colour
// frames of the synthetic scene, motion JPEG that never publishes a stale
// picture, the refusals and switches while running, and configurations the
// camera does not list.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/rgbd_common/sensor/frame_code.h"
#include "catalogs/rgbd_common/synthetic_scene.h"
#include "catalogs/rgbd_common/testing/frame_pairs.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "catalogs/rgbd_depthsense/testing/driven_sensor.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/parameter_events.h"

namespace depthsense_extractor_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "RGB-D_DepthSense";
constexpr const char* kClass = "DepthSenseExtractor";
constexpr const char* kNotAvailable =
    "Error: error opening the device, the requested device isn't available or isn't detected\n";

IImage& AsImage(IDatatype* datatype) { return dynamic_cast<IImage&>(*datatype); }

// The simulated camera for the blocks made while this lives.
struct Simulated {
    Simulated() { ::setenv("QEV_RGBD_SIMULATED", "1", 1); }
    ~Simulated() { ::unsetenv("QEV_RGBD_SIMULATED"); }
};

std::vector<std::string> SensorItems(DrivenBlock& block)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(block.Operations().GetLayout());
    auto* combo = layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout("Sensor_ID")) : nullptr;
    std::vector<std::string> items;
    for (std::int32_t i = 0; combo && i < combo->GetItemCount(); ++i)
        items.emplace_back(combo->GetItem(i));
    return items;
}

bool HasMessage(DrivenBlock& block, const std::string& part)
{
    for (const std::string& message : block.Messages())
        if (message.find(part) != std::string::npos)
            return true;
    return false;
}

std::uint16_t DepthAt(IImage& image, int x, int y)
{
    return *reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(image.GetBuffer()) +
                                                   y * image.GetStep() + 2 * x);
}

TEST(DepthSenseExtractor, WithoutACameraOffersNoDeviceFoundAndInitFails)
{
    ::unsetenv("QEV_RGBD_SIMULATED");
    DrivenBlock block(kClass, kCatalog);
    EXPECT_EQ(SensorItems(block), std::vector<std::string>{"No Device Found"});
    EXPECT_EQ(block.GetInt("Sensor_ID"), 0);
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(HasMessage(block, kNotAvailable));
    block.Finish();
}

TEST(DepthSenseExtractor, DeclaresItsDefaultsAndListsTheSimulatedCamera)
{
    Simulated simulated;
    DrivenBlock block(kClass, kCatalog);
    EXPECT_EQ(SensorItems(block), std::vector<std::string>{"Device 1: SIM-DS325-0001"});
    const std::vector<std::pair<const char*, std::int32_t>> defaults = {
        {"Sensor_ID", 0},       {"Sensor_Mode", 1},        {"Ir_Illumination_Level", 100}, {"Depth_Format", 1},
        {"Depth_Size", 1},      {"Depth_FPS", 30},         {"Image_Format", 1},            {"Image_Size", 7},
        {"Image_FPS", 30},      {"Power_Line_Freq", 1},    {"Color_Brightness", -6},       {"Color_Contrast", 12},
        {"Color_Saturation", 3}, {"Color_Hue", 0},
    };
    for (const auto& [id, value] : defaults)
        EXPECT_EQ(block.GetInt(id), value) << id;
    block.Finish();
}

struct ClampCase {
    const char* id;
    std::int32_t set;
    std::int32_t stored;
};

// The editor's route refuses a value outside the range (the parameter keeps
// its value); a value that came past it (a stored patch) is clamped by Init,
// with a value-changed event, before the camera gets it.
TEST(DepthSenseExtractor, CameraSettingsAreClampedToTheirRanges)
{
    Simulated simulated;
    const std::vector<ClampCase> cases = {
        {"Ir_Illumination_Level", 150, 100}, {"Ir_Illumination_Level", -3, 0}, {"Ir_Illumination_Level", 40, 40},
        {"Color_Brightness", -12, -10},      {"Color_Brightness", 11, 10},     {"Color_Contrast", 0, 1},
        {"Color_Contrast", 40, 32},          {"Color_Saturation", 25, 20},     {"Color_Saturation", -1, 0},
        {"Color_Hue", -9, -5},               {"Color_Hue", 6, 5},              {"Color_Hue", 2, 2},
    };
    for (const ClampCase& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.set));
        const bool inside = c.set == c.stored;
        {
            DrivenBlock block(kClass, kCatalog);
            const std::int32_t before = block.GetInt(c.id);
            EXPECT_EQ(block.SetInt(c.id, c.set), inside);
            EXPECT_EQ(block.GetInt(c.id), inside ? c.set : before);
            block.Finish();
        }
        DrivenBlock block(kClass, kCatalog);
        ParameterEvents events(block.Block());
        dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem(c.id)->GetDatatype()).SetValue(c.set);
        ASSERT_TRUE(block.Start());
        EXPECT_EQ(block.GetInt(c.id), c.stored);
        EXPECT_EQ(events.Count(c.id), inside ? 0 : 1);
        block.Finish();
    }
}

TEST(DepthSenseExtractor, TheSimulatedCameraGivesDepthUvAndColourFrames)
{
    Simulated simulated;
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("UV_Capture", true));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(ExecuteUntilRenewed(block, "Map_1"));
    IImage& depth = AsImage(block.Output("Map_1"));
    EXPECT_EQ(depth.GetWidth(), 160);
    EXPECT_EQ(depth.GetHeight(), 120);
    EXPECT_EQ(depth.GetColorModel(), COLOR_MODEL_BW);
    EXPECT_EQ(depth.GetPixelModel(), PIXEL_MODEL_16U);
    EXPECT_EQ(DepthAt(depth, 80, 60), rgbd::kPersonDepth);
    EXPECT_EQ(DepthAt(depth, 2, 2), rgbd::kWallDepth);

    ASSERT_TRUE(ExecuteUntilRenewed(block, "UV_Map"));
    IImage& uv = AsImage(block.Output("UV_Map"));
    EXPECT_EQ(uv.GetPixelModel(), PIXEL_MODEL_32F);
    const float* row = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(uv.GetBuffer()) +
                                                      60 * uv.GetStep());
    EXPECT_FLOAT_EQ(row[2 * 80], 0.5f);
    EXPECT_FLOAT_EQ(row[2 * 80 + 1], 0.5f);

    ASSERT_TRUE(ExecuteUntilRenewed(block, "Image_1"));
    IImage& colour = AsImage(block.Output("Image_1"));
    EXPECT_EQ(colour.GetWidth(), 640);
    EXPECT_EQ(colour.GetHeight(), 480);
    EXPECT_EQ(colour.GetColorModel(), COLOR_MODEL_RGB);
    // The wall's left edge: luma 16 without chroma, the studio range's black.
    const auto* pixel = static_cast<const std::uint8_t*>(colour.GetBuffer()) + 10 * colour.GetStep();
    EXPECT_NEAR(pixel[0], 0, 1);
    EXPECT_NEAR(pixel[1], 0, 1);
    EXPECT_NEAR(pixel[2], 0, 1);
    block.Finish();
}

TEST(DepthSenseExtractor, YuvFormatGivesTheCamerasPixelsUnchanged)
{
    Simulated simulated;
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Image_Format", 3));
    ASSERT_TRUE(block.SetInt("Image_Size", 4));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(ExecuteUntilRenewed(block, "Image_1"));
    IImage& colour = AsImage(block.Output("Image_1"));
    EXPECT_EQ(colour.GetColorModel(), COLOR_MODEL_YUYV);
    EXPECT_EQ(colour.GetWidth(), 320);
    const auto* row = static_cast<const std::uint8_t*>(colour.GetBuffer()) + 5 * colour.GetStep();
    EXPECT_EQ(row[0], 16);   // the wall's first luma
    EXPECT_EQ(row[1], 128);  // no chroma on the wall
    block.Finish();
}

TEST(DepthSenseExtractor, MotionJpegNeverPublishesAStalePicture)
{
    Simulated simulated;
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Image_Format", 2));
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(HasMessage(block, "M-Jpeg color images are not decoded"));
    block.Renewed("Image_1");
    // Depth frames keep coming; the compressed colour frames of the same
    // instants never renew the image.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(ExecuteUntilRenewed(block, "Map_1"));
        EXPECT_FALSE(block.Renewed("Image_1"));
    }
    block.Finish();
}

TEST(DepthSenseExtractor, FormatChangesWhileRunningAreRefusedOrSwitchTheStream)
{
    Simulated simulated;
    DrivenBlock block(kClass, kCatalog);
    ParameterEvents events(block.Block());
    ASSERT_TRUE(block.Start());
    block.SetInt("Image_Format", 3);
    EXPECT_EQ(block.GetInt("Image_Format"), 1);
    EXPECT_EQ(events.Count("Image_Format"), 1);
    EXPECT_TRUE(HasMessage(block, "Device 1: Image Initialized with YUV4:2:2 format.\nTo change the format please "
                                  "stop the patch\n"));
    // Depth switched off: no new maps; on again: they come back, no warning.
    ASSERT_TRUE(ExecuteUntilRenewed(block, "Map_1"));
    block.SetInt("Depth_Format", 0);
    EXPECT_EQ(block.GetInt("Depth_Format"), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ExecuteUntilRenewed(block, "Image_1"));
    block.Renewed("Map_1");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(ExecuteUntilRenewed(block, "Image_1"));
        EXPECT_FALSE(block.Renewed("Map_1"));
    }
    block.SetInt("Depth_Format", 1);
    EXPECT_TRUE(ExecuteUntilRenewed(block, "Map_1"));
    EXPECT_FALSE(HasMessage(block, "DepthMap Initialized"));
    block.Finish();
}

// The UV map's frame number: u of the last row's code pixels at 1 or 0.
std::int64_t UvFrameCode(IDatatype& datatype)
{
    IImage& uv = AsImage(&datatype);
    const auto* row = reinterpret_cast<const float*>(static_cast<const std::uint8_t*>(uv.GetBuffer()) +
                                                     static_cast<std::size_t>(uv.GetHeight() - 1) * uv.GetStep());
    return rgbd::ReadFrameCode(uv.GetWidth(), [&](std::int32_t x) { return row[2 * x] > 0.5f; });
}

// The simulated camera's frames (their numbers drawn in the maps and the
// image) with eight threads keeping the cores busy: each execution gives the
// depth map, the UV map and the colour image of one frame together, in
// order; the frames a pause of the executions cost are counted and said.
TEST(DepthSenseExtractor, EveryDepthFrameComesBesideItsOwnImageUnderLoad)
{
    Simulated simulated;
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("UV_Capture", true));
    ASSERT_TRUE(block.Start());
    const ShownFrames shown =
        WatchFrames(block, {{"Map_1", ImageFrameCode}, {"UV_Map", UvFrameCode}, {"Image_1", ImageFrameCode}});
    ExpectEveryDepthBesideItsImage(shown);
}

TEST(DepthSenseExtractor, ACameraThatIsNotThereOrAnUnlistedConfigurationFailsInit)
{
    Simulated simulated;
    {
        DrivenBlock block(kClass, kCatalog);
        // The editor offers one camera; a stored patch may name a second.
        EXPECT_FALSE(block.SetInt("Sensor_ID", 1));
        dynamic_cast<IInt&>(*Pins(block.Block()).GetParameters()->GetItem("Sensor_ID")->GetDatatype()).SetValue(1);
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(HasMessage(block, kNotAvailable));
        block.Finish();
    }
    {
        DrivenBlock block(kClass, kCatalog);
        ASSERT_TRUE(block.SetInt("Depth_FPS", 31));
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(HasMessage(block, "Device 1: Error connecting depth stream, the device doesn't support the "
                                      "selected configuartion\n"));
        EXPECT_TRUE(HasMessage(block, "Device 1: the supported configurations are:\n"));
        EXPECT_TRUE(HasMessage(block, "QQVGA@30FPS CAMERA_MODE_LONG_RANGE Saturation enabled\n"));
        block.Finish();
    }
}

}  // namespace depthsense_extractor_test
