// KinectExtractorSDKV2 in the kernel library: without a sensor (the list,
// Init's failure, outputs untouched), and over the simulated sensor: the
// person as User_1 with its joints and their confidences by
// "Min_Confidence", its blob, the depth and the colour converted from YUY2,
// the 2D joints over the off-stream depth size 512 x 424 when depth is off,
// and Stop joining every stream thread.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/testing/extractor_fixture.h"
#include "catalogs/rgbd_common/testing/frame_pairs.h"
#include "catalogs/rgbd_kinectsdkv2/sensor/simulated_kinect2.h"
#include "qev/IAudioBuffer.h"
#include "qev/IBlob2D.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace kinect_extractor_sdkv2_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "RGB-D_KinectSdkV2";
constexpr const char* kClass = "KinectExtractorSDKV2";

TEST(KinectExtractorSDKV2, WithoutASensorOffersNoneAndFailsAtInitPublishingNothing)
{
    SimulatedSensors(false);
    DrivenBlock block(kClass, kCatalog);
    EXPECT_EQ(ComboItems(block, "Kinect_ID"), std::vector<std::string>{"No Kinect Found"});
    EXPECT_EQ(block.GetInt("Kinect_ID"), 0);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Output_users", "Output_image", "Output_depthmap",
                                                                   "Output_irmap", "Output_audio", "Audio_beam_angle"}));
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(HasMessage(block, "Error initializing Kinect\n"));
    EXPECT_FALSE(block.Renewed("Output_users"));
    block.Finish();
}

TEST(KinectExtractorSDKV2, AudioFormatDeclaresTheBufferSize)
{
    SimulatedSensors(false);
    DrivenBlock block(kClass, kCatalog);
    EXPECT_TRUE(block.SetInt("Audio_Format", 1));
    EXPECT_EQ(block.GetInt("Audio_Buffer_Size"), 640);
    EXPECT_TRUE(block.SetInt("Audio_Format", 0));
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("Audio_Buffer_Size"));
}

// The users set once it holds a user with its silhouette (the body and the
// body-index streams come in either order), Execute after Execute (up to 20 s).
IK_User* FirstUser(DrivenBlock& block)
{
    auto& users = dynamic_cast<ILabelledSet&>(*block.Output("Output_users"));
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        auto* user = users.GetCount() > 0 ? dynamic_cast<IK_User*>(users.GetItem("User_1")) : nullptr;
        return user && user->GetBlob() && user->GetBlob()->GetPixelCount() > 0;
    }));
    return users.GetCount() == 1 ? dynamic_cast<IK_User*>(users.GetItem("User_1")) : nullptr;
}

// Where the simulated sensor maps the head (0, 0.65, 2.5) m in its depth image.
void SimulatedHead(float* x, float* y)
{
    *x = kinect2::kDepthWidth / 2.0f + 0.0f * kinect2::kSimulatedDepthFocal / 2.5f;
    *y = kinect2::kDepthHeight / 2.0f - 0.65f * kinect2::kSimulatedDepthFocal / 2.5f;
}

double Confidence(IK_User& user, const char* joint)
{
    return user.GetSkeleton3D()->GetItem(joint)->GetReliability();
}

// The simulated sensor's frames (their numbers drawn in the images) with
// eight threads keeping the cores busy: each execution gives the depth, the
// colour and the infrared image of one frame together, in order; the frames
// a pause of the executions cost are counted and said. Each stream's thread
// takes the sensor's newest frame as it wakes and converts it: one that the
// load keeps off its core (colour's conversion is the longest) hands its
// frames late, and once they are as many frames behind as the block keeps,
// the block takes the streams apart and says so (frame_pairs.h).
TEST(KinectExtractorSDKV2, EveryDepthFrameComesBesideItsOwnImagesUnderLoad)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
    const ShownFrames shown = WatchFrames(
        block, {{"Output_depthmap", ImageFrameCode}, {"Output_image", ImageFrameCode}, {"Output_irmap", ImageFrameCode}});
    ExpectEveryDepthBesideItsImage(shown);
    SimulatedSensors(false);
}

TEST(KinectExtractorSDKV2, TheSimulatedPersonIsUserOneWithTrackedJointsBlobDepthAndColour)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.Start());
    IK_User* user = FirstUser(block);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetStatus(), kUserTracking);
    EXPECT_EQ(user->GetJointCount3D(), 21);  // "Tracked": the four inferred ones left out
    EXPECT_DOUBLE_EQ(Confidence(*user, "head"), 1.0);
    auto& head = dynamic_cast<IGeometricPoint3DDouble&>(*user->GetSkeleton3D()->GetItem("head"));
    EXPECT_NEAR(head.GetY(), 650.0, 1e-3);
    EXPECT_NEAR(head.GetZ(), 2500.0, 1e-3);
    auto& head2D = dynamic_cast<IPoint2DDouble&>(*user->GetSkeleton2D()->GetItem("head"));
    float x = 0, y = 0;
    SimulatedHead(&x, &y);
    EXPECT_NEAR(head2D.GetX(), x / 512.0, 1e-9);
    EXPECT_NEAR(head2D.GetY(), y / 424.0, 1e-9);
    std::int32_t rect[4] = {};
    user->GetBlob()->GetBoundingRect(rect);
    // The scene's outline through the depth image's projection: the body's
    // left column and the head's top row.
    EXPECT_EQ(rect[0], static_cast<int>(std::ceil(256.0f - 365.0f * rgbd::kSceneBodyHalfWidth / 2.5f)));
    EXPECT_EQ(rect[1], static_cast<int>(std::ceil(212.0f - 365.0f * (0.65f + rgbd::kSceneHeadRadius) / 2.5f)));
    EXPECT_TRUE(HasMessage(block, "Kinect 1: New User 1\n"));

    auto& depth = dynamic_cast<IImage&>(*block.Output("Output_depthmap"));
    auto& color = dynamic_cast<IImage&>(*block.Output("Output_image"));
    ASSERT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        const auto* rgb = static_cast<const std::uint8_t*>(color.GetRoiData());
        return depth.GetPixel(212, 256, 0) * 65535.0 > 2499.0 && rgb[1] != 0;
    }));
    EXPECT_EQ(depth.GetWidth(), 512);
    EXPECT_EQ(depth.GetHeight(), 424);
    EXPECT_EQ(color.GetWidth(), 1920);
    EXPECT_EQ(color.GetColorModel(), COLOR_MODEL_RGB);
    // The colour image shows the person where the depth has it: reddish at
    // its centre, the grey wall in a corner (through YUY2: within a few
    // levels).
    std::int32_t cx = 0, cy = 0;
    rgbd::ScenePersonCentre(kinect2::kSimulatedColourView, &cx, &cy);
    const auto* pixels = static_cast<const std::uint8_t*>(color.GetBuffer());
    const auto expectNear = [&](std::int32_t x, std::int32_t y, const std::array<std::uint8_t, 3>& rgb) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(y) * color.GetStep() + static_cast<std::size_t>(x) * 3;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(p[c], rgb[std::size_t(c)], 4) << "channel " << c << " at " << x << ", " << y;
    };
    expectNear(cx, cy, rgbd::kScenePersonColour);
    expectNear(10, 10, rgbd::kSceneWallColour);
    block.Finish();  // Stop joins the five stream threads
    SimulatedSensors(false);
}

TEST(KinectExtractorSDKV2, InferredJointsComeWithHalfConfidenceAndDepthOffNormalisesBy512x424)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    EXPECT_TRUE(block.SetInt("Min_Confidence", 0));
    EXPECT_TRUE(block.SetInt("DepthMap_Format", 0));
    EXPECT_TRUE(block.SetInt("Image_Format", 0));
    ASSERT_TRUE(block.Start());
    IK_User* user = FirstUser(block);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetJointCount3D(), 25);
    EXPECT_DOUBLE_EQ(Confidence(*user, "left_fingertip"), 0.5);
    EXPECT_DOUBLE_EQ(Confidence(*user, "spine"), 1.0);
    auto& head2D = dynamic_cast<IPoint2DDouble&>(*user->GetSkeleton2D()->GetItem("head"));
    float x = 0, y = 0;
    SimulatedHead(&x, &y);
    EXPECT_NEAR(head2D.GetX(), x / 512.0, 1e-9);
    EXPECT_NEAR(head2D.GetY(), y / 424.0, 1e-9);
    auto& depth = dynamic_cast<IImage&>(*block.Output("Output_depthmap"));
    EXPECT_EQ(depth.GetWidth(), 512);
    EXPECT_EQ(depth.GetHeight(), 424);
    block.Finish();
    SimulatedSensors(false);
}

TEST(KinectExtractorSDKV2, BlobOnlyUsersHaveStatusThreeAndNoJoints)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    EXPECT_TRUE(block.SetInt("Skeleton_Type", 1));
    ASSERT_TRUE(block.Start());
    IK_User* user = FirstUser(block);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetStatus(), kUserDetected);
    EXPECT_EQ(user->GetJointCount3D(), 0);
    EXPECT_GT(user->GetBlob()->GetPixelCount(), 72 * 196);
    block.Finish();
    SimulatedSensors(false);
}

TEST(KinectExtractorSDKV2, TheBeamAudioIsTheToneInBuffersOfTheSizeWithItsAngleInDegrees)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    EXPECT_TRUE(block.SetInt("Audio_Format", 1));
    EXPECT_TRUE(block.SetInt("Image_Format", 0));
    ASSERT_TRUE(block.Start());
    auto& audio = dynamic_cast<IAudioBuffer&>(*block.Output("Output_audio"));
    auto& angle = dynamic_cast<IDouble&>(*block.Output("Audio_beam_angle"));
    // Two buffers published: the second holds the tone throughout.
    int published = 0;
    ASSERT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        if (block.Renewed("Output_audio"))
            ++published;
        return published >= 2;
    }));
    std::vector<double> samples(640);
    audio.GetChannelData(0, samples.data());
    double sum = 0;
    for (double sample : samples)
        sum += sample * sample;
    const double rms = std::sqrt(sum / samples.size());
    EXPECT_NEAR(rms, kinect2::kSimulatedToneAmplitude / std::sqrt(2.0), 0.01);  // 640 samples: 17.6 cycles
    EXPECT_EQ(angle.GetValue(), 28.64788818359375);
    EXPECT_DOUBLE_EQ(angle.GetReliability(), 1.0);
    block.Finish();
    SimulatedSensors(false);
}

}  // namespace kinect_extractor_sdkv2_test
