// KinectExtractorSDK in the kernel library: its signature and device list
// without a sensor and with the simulated one, the optional outputs and
// parameters, a run over the simulated sensor (depth in millimetres, the
// person as User_1 with its joints and blob), the blob refused at 640 x 480,
// a patch saved with a sensor and loaded without one, the microphone
// array's tone in each audio format (processed with its beam, raw in four
// channels converted to 16 bits), and the simulated face, single and per
// user.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/testing/extractor_fixture.h"
#include "catalogs/rgbd_kinectsdk/sensor/simulated_sensor.h"
#include "common/files/test_folder.h"
#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlob2D.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/ILabelledSet.h"
#include "qev/IPCMAudioBuffer.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"

namespace kinect_extractor_sdk_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "RGB-D_KinectSdk";
constexpr const char* kClass = "KinectExtractorSDK";

TEST(KinectExtractorSDK, WithoutASensorOffersNoneAndFailsAtInit)
{
    SimulatedSensors(false);
    DrivenBlock block(kClass, kCatalog);
    EXPECT_EQ(ComboItems(block, "Kinect_ID"), std::vector<std::string>{"No Kinect Found"});
    EXPECT_EQ(block.GetInt("Kinect_ID"), 0);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Output_users", "Output_image", "Output_deptmap",
                                                                   "Output_audio", "Audio_beam_angle"}));
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(HasMessage(block, "KinectExtractorSDK: No Kinect device detected!\n"));
    block.Finish();
}

TEST(KinectExtractorSDK, TheSimulatedSensorIsListedAndARefreshKeepsTheChoice)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    EXPECT_EQ(ComboItems(block, "Kinect_ID"), (std::vector<std::string>{"None", "Kinect 1"}));
    EXPECT_EQ(block.GetInt("Kinect_ID"), 1);
    EXPECT_TRUE(block.FireTrigger("Update_devices_list"));
    EXPECT_EQ(ComboItems(block, "Kinect_ID"), (std::vector<std::string>{"No Kinect Found", "Kinect 1"}));
    EXPECT_EQ(block.GetInt("Kinect_ID"), 1);
    SimulatedSensors(false);
    EXPECT_TRUE(block.FireTrigger("Update_devices_list"));
    EXPECT_EQ(ComboItems(block, "Kinect_ID"), std::vector<std::string>{"No Kinect Found"});
    EXPECT_EQ(block.GetInt("Kinect_ID"), 0);
}

TEST(KinectExtractorSDK, KinectIDZeroWithASensorFailsWithSensorNumberZero)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    EXPECT_TRUE(block.SetInt("Kinect_ID", 0));
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(HasMessage(block, "Kinect 0: Error initializing Kinect\n"));
    block.Finish();
    SimulatedSensors(false);
}

TEST(KinectExtractorSDK, FaceAndAudioChoicesDeclareTheirPins)
{
    SimulatedSensors(false);
    DrivenBlock block(kClass, kCatalog);
    const int before = block.signatureChanges;
    EXPECT_TRUE(block.SetInt("Face_Type", 1));
    EXPECT_EQ(OutputIDs(block.Block()).size(), 8u);
    EXPECT_EQ(OutputIDs(block.Block())[5], "Face_2D_Coords");
    EXPECT_TRUE(block.SetInt("Face_Type", 0));
    EXPECT_EQ(OutputIDs(block.Block()).size(), 5u);
    EXPECT_EQ(block.signatureChanges, before + 2);

    EXPECT_TRUE(block.SetInt("Audio_Format", 1));
    EXPECT_EQ(block.GetInt("Audio_Buffer_Size"), 1024);
    EXPECT_EQ(block.GetInt("Audio_Buffers_Number"), 2);
    EXPECT_TRUE(block.SetInt("Audio_Buffer_Size", 512));
    block.SetInt("Audio_Buffer_Size", 100);
    EXPECT_EQ(block.GetInt("Audio_Buffer_Size"), 512);
    EXPECT_TRUE(block.SetInt("Audio_Format", 0));
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("Audio_Buffer_Size"));
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("Audio_Buffers_Number"));
}

// The 16-bit sample of the depth image.
std::uint16_t DepthAt(IImage& depth, std::int32_t row, std::int32_t column)
{
    const auto* bytes = static_cast<const std::uint8_t*>(depth.GetRoiData());
    return reinterpret_cast<const std::uint16_t*>(bytes + static_cast<std::ptrdiff_t>(depth.GetStep()) * row)[column];
}

// The users set once it holds a user with its silhouette (a skeleton frame
// may come before the first depth frame), Execute after Execute (up to 20 s).
ILabelledSet& UsersOnceSeen(DrivenBlock& block)
{
    auto& users = dynamic_cast<ILabelledSet&>(*block.Output("Output_users"));
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        auto* user = users.GetCount() > 0 ? dynamic_cast<IK_User*>(users.GetItem("User_1")) : nullptr;
        return user && user->GetBlob() && user->GetBlob()->GetPixelCount() > 0;
    }));
    return users;
}

TEST(KinectExtractorSDK, TheSimulatedPersonIsUserOneWithJointsBlobAndDepth)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.Start());
    ILabelledSet& users = UsersOnceSeen(block);
    ASSERT_EQ(users.GetCount(), 1);
    auto* user = dynamic_cast<IK_User*>(users.GetItem("User_1"));
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetStatus(), kUserTracking);
    EXPECT_EQ(user->GetJointCount3D(), 20);
    EXPECT_EQ(user->GetJointCount2D(), 20);
    auto& head = dynamic_cast<IGeometricPoint3DDouble&>(*user->GetSkeleton3D()->GetItem("head"));
    EXPECT_NEAR(head.GetX(), 0.0, 1e-3);
    EXPECT_NEAR(head.GetY(), 650.0, 1e-3);
    EXPECT_NEAR(head.GetZ(), 2500.0, 1e-3);
    auto& head2D = dynamic_cast<IPoint2DDouble&>(*user->GetSkeleton2D()->GetItem("head"));
    EXPECT_NEAR(head2D.GetX(), 160 / 320.0, 1e-9);
    EXPECT_NEAR(head2D.GetY(), static_cast<int>(120.0f - 0.65f * 285.63f / 2.5f + 0.5f) / 240.0, 1e-9);
    IBlob2D* blob = user->GetBlob();
    ASSERT_NE(blob, nullptr);
    std::int32_t rect[4] = {};
    blob->GetBoundingRect(rect);
    // The scene's outline through the depth image's projection: the body's
    // left column and the head's top row.
    EXPECT_EQ(rect[0], static_cast<int>(std::ceil(160.0f - 285.63f * rgbd::kSceneBodyHalfWidth / 2.5f)));
    EXPECT_EQ(rect[1], static_cast<int>(std::ceil(120.0f - 285.63f * (0.65f + rgbd::kSceneHeadRadius) / 2.5f)));
    EXPECT_GT(blob->GetPixelCount(), 60 * 140);

    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        return DepthAt(dynamic_cast<IImage&>(*block.Output("Output_deptmap")), 120, 160) == 2500;
    }));
    auto& depth = dynamic_cast<IImage&>(*block.Output("Output_deptmap"));
    EXPECT_EQ(depth.GetWidth(), 320);
    EXPECT_EQ(DepthAt(depth, 5, 5), 3500);
    EXPECT_TRUE(HasMessage(block, "Kinect 1: New User 1\n"));
    // The colour image shows the person where the depth has it: reddish at
    // its centre, the grey wall in a corner (BGRA).
    auto& colour = dynamic_cast<IImage&>(*block.Output("Output_image"));
    ASSERT_EQ(colour.GetWidth(), 640);
    std::int32_t cx = 0, cy = 0;
    rgbd::ScenePersonCentre(kinect::SimulatedColourView(640, 480), &cx, &cy);
    const auto* pixels = static_cast<const std::uint8_t*>(colour.GetBuffer());
    const auto bgr = [&](std::int32_t x, std::int32_t y) {
        const std::uint8_t* p = pixels + static_cast<std::size_t>(y) * colour.GetStep() + static_cast<std::size_t>(x) * 4;
        return std::vector<int>{p[0], p[1], p[2]};
    };
    EXPECT_EQ(bgr(cx, cy), (std::vector<int>{rgbd::kScenePersonColour[2], rgbd::kScenePersonColour[1],
                                             rgbd::kScenePersonColour[0]}));
    EXPECT_EQ(bgr(5, 5), (std::vector<int>{128, 128, 128}));
    block.Finish();
    SimulatedSensors(false);
}

struct AudioCase {
    std::int32_t format;
    std::int32_t channels;
    bool beam;
};
void PrintTo(const AudioCase& c, std::ostream* out) { *out << "format " << c.format; }

class KinectAudio : public ::testing::TestWithParam<AudioCase> {};

// The simulated array hears 440 Hz at amplitude 0.5 from 0.5 rad: blocks of
// 1024 samples at 16 kHz (one each 64 ms, two buffers in the FIFO) whose RMS
// is the tone's, 0.5 / sqrt(2); the beam in degrees rounded to single
// precision. The raw capture gives four channels of float samples,
// converted to 16 bits, and leaves the beam alone.
TEST_P(KinectAudio, TheArraysToneComesInBlocksOfTheBufferSize)
{
    const AudioCase& c = GetParam();
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    ASSERT_TRUE(block.SetInt("Audio_Format", c.format));
    ASSERT_TRUE(block.Start());
    auto& audio = dynamic_cast<IPCMAudioBuffer&>(*block.Output("Output_audio"));
    const auto& info = dynamic_cast<const IPCMAudioBufferInitInfo&>(*audio.GetInitInfo());
    EXPECT_EQ(info.GetSampleRate(), 16000);
    EXPECT_EQ(info.GetNumberOfSamples(), 1024);
    EXPECT_EQ(info.GetChannels(), c.channels);
    EXPECT_EQ(info.GetSampleFormat(), 3);
    block.Renewed("Output_audio");
    // The second block: the first may start with the FIFO's first pass.
    int blocks = 0;
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        blocks += block.Renewed("Output_audio");
        return blocks >= 2;
    }));
    for (std::int32_t channel = 0; channel < c.channels; ++channel) {
        double squares = 0;
        for (std::int32_t i = 0; i < 1024; ++i)
            squares += std::pow(audio.GetSample(i, channel, c.channels), 2);
        EXPECT_NEAR(std::sqrt(squares / 1024), 0.5 / std::sqrt(2.0), 0.01) << "channel " << channel;
    }
    EXPECT_EQ(audio.GetDuration(), 1024 * 10000000LL / 16000);
    auto& beam = dynamic_cast<IDouble&>(*block.Output("Audio_beam_angle"));
    if (c.beam) {
        // Degrees worked out in double precision, then rounded to single
        // (the second-generation sensor's are worked out in single).
        EXPECT_EQ(beam.GetValue(), 28.647890090942383);
        EXPECT_EQ(beam.GetReliability(), 1.0);
    } else {
        EXPECT_EQ(beam.GetValue(), 0.0);
    }
    EXPECT_FALSE(HasMessage(block, "Audio Data Loss"));
    block.Finish();
    SimulatedSensors(false);
}

INSTANTIATE_TEST_SUITE_P(Formats, KinectAudio,
                         ::testing::Values(AudioCase{1, 1, true}, AudioCase{2, 1, true}, AudioCase{3, 1, true},
                                           AudioCase{4, 1, true}, AudioCase{5, 4, false}),
                         [](const auto& info) { return "Format" + std::to_string(info.param.format); });

// Without audio the output has the format of the processed source's
// default and never changes; a sensor without an audio source runs on
// without it after the error.
TEST(KinectExtractorSDK, WithoutAudioTheOutputKeepsItsFormatAndNeverChanges)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    ASSERT_TRUE(block.Start());
    const auto& info = dynamic_cast<const IPCMAudioBufferInitInfo&>(*block.Output("Output_audio")->GetInitInfo());
    EXPECT_EQ(info.GetSampleRate(), 16000);
    EXPECT_EQ(info.GetNumberOfSamples(), 1024);
    EXPECT_EQ(info.GetChannels(), 1);
    block.Renewed("Output_audio");
    // The depth map comes while the audio stays.
    block.Renewed("Output_deptmap");
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        return block.Renewed("Output_deptmap");
    }));
    EXPECT_FALSE(block.Renewed("Output_audio"));
    block.Finish();
    SimulatedSensors(false);
}

// The simulated face at the person's head (0, 0.65, 2.5) m: its position in
// millimetres, its rectangle and model points over the 640 x 480 colour
// image (focal length 531.15), and its six animation units.
TEST(KinectExtractorSDK, TheSimulatedFaceGivesItsPointSetsAndAnimationUnits)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Face_Type", 1));
    ASSERT_TRUE(block.Start());
    block.Renewed("Face_3D_Coords");
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        return block.Renewed("Face_3D_Coords");
    }));
    auto& face3D = dynamic_cast<ILabelledSet&>(*block.Output("Face_3D_Coords"));
    auto& face2D = dynamic_cast<ILabelledSet&>(*block.Output("Face_2D_Coords"));
    auto& units = dynamic_cast<ILabelledSet&>(*block.Output("Face_Animation_Units"));
    EXPECT_EQ(face3D.GetCount(), 1 + 8);
    EXPECT_EQ(face2D.GetCount(), 1 + 8);
    auto& position = dynamic_cast<IGeometricPoint3DDouble&>(*face3D.GetItem("face_position"));
    EXPECT_NEAR(position.GetX(), 0.0, 1e-3);
    EXPECT_NEAR(position.GetY(), 650.0, 1e-3);
    EXPECT_NEAR(position.GetZ(), 2500.0, 1e-3);
    auto& corner = dynamic_cast<IGeometricPoint3DDouble&>(*face3D.GetItem("Point_7"));
    EXPECT_NEAR(corner.GetX(), 80.0, 1e-3);
    EXPECT_NEAR(corner.GetY(), 730.0, 1e-3);
    EXPECT_NEAR(corner.GetZ(), 2580.0, 1e-3);
    auto& projected = dynamic_cast<IPoint2DDouble&>(*face2D.GetItem("Point_0"));
    const double focal = 531.15;
    EXPECT_NEAR(projected.GetX(), (320 + focal * -0.08 / 2.42) / 640, 1e-5);
    EXPECT_NEAR(projected.GetY(), (240 - focal * 0.57 / 2.42) / 480, 1e-5);
    EXPECT_TRUE(face2D.Contains("face_rect"));
    const std::vector<std::pair<const char*, double>> expected = {
        {"upper_lip_raiser", 0.1}, {"jaw_lowerer", -0.2}, {"lip_stretcher", 0.3},
        {"brow_lowerer", -0.4}, {"lip_corner_depressor", 0.5}, {"outer_brow_raiser", -0.6}};
    ASSERT_EQ(units.GetCount(), 6);
    for (const auto& [label, value] : expected)
        EXPECT_NEAR(dynamic_cast<IDouble&>(*units.GetItem(label)).GetValue(), value, 1e-6) << label;
    EXPECT_TRUE(HasMessage(block, "New face detected\n"));
    block.Finish();
    SimulatedSensors(false);
}

// Multiple faces: each skeleton-tracked user's face, hinted by its neck and
// head, in its K_User.
TEST(KinectExtractorSDK, MultipleFacesGoIntoTheirUsers)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Face_Type", 2));
    ASSERT_TRUE(block.Start());
    auto& users = dynamic_cast<ILabelledSet&>(*block.Output("Output_users"));
    IK_User* user = nullptr;
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        user = users.GetCount() > 0 ? dynamic_cast<IK_User*>(users.GetItem("User_1")) : nullptr;
        return user && user->GetFace3D() && user->GetFace3D()->GetCount() > 0;
    }));
    ASSERT_NE(user, nullptr);
    ILabelledSet& face3D = *user->GetFace3D();
    EXPECT_EQ(face3D.GetCount(), 1 + 8);
    auto& position = dynamic_cast<IGeometricPoint3DDouble&>(*face3D.GetItem("face_position"));
    EXPECT_NEAR(position.GetY(), 650.0, 1e-3);
    EXPECT_NEAR(position.GetZ(), 2500.0, 1e-3);
    EXPECT_EQ(user->GetFace2D()->GetCount(), 1 + 8);
    EXPECT_EQ(user->GetAnimationUnits()->GetCount(), 6);
    block.Finish();
    SimulatedSensors(false);
}

struct FaceRefusal {
    std::int32_t skeletonType;
    std::int32_t depthFormat;
    const char* message;
};
void PrintTo(const FaceRefusal& c, std::ostream* out) { *out << c.skeletonType << "/" << c.depthFormat; }

class MultipleFacesRefused : public ::testing::TestWithParam<FaceRefusal> {};

TEST_P(MultipleFacesRefused, WithTheirMessageAndTheRestRuns)
{
    const FaceRefusal& c = GetParam();
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Face_Type", 2));
    ASSERT_TRUE(block.SetInt("Skeleton_Type", c.skeletonType));
    ASSERT_TRUE(block.SetInt("DepthMap_Format", c.depthFormat));
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(HasMessage(block, c.message));
    block.Finish();
    SimulatedSensors(false);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MultipleFacesRefused,
    ::testing::Values(FaceRefusal{1, 2, "Kinect 1: Error Initializing face tracker, multiple face tracking requires "
                                        "the skeleton tracking to be enabled\n"},
                      FaceRefusal{3, 3, "Kinect 1: Error initializing face tracker: to use multiple face tracking "
                                        "the depthmap has to include users blobs (esr 320X240 or 80X60)\n"}),
    [](const auto& info) { return "Skeleton" + std::to_string(info.param.skeletonType); });

// Without the colour stream there is no face; the rest runs.
TEST(KinectExtractorSDK, FaceTrackingOnTheInfraredStreamIsRefused)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("Face_Type", 1));
    ASSERT_TRUE(block.SetInt("Image_Format", 2));
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(HasMessage(block, "Kinect 1: Error Initializing face tracker, Face tracking requires the rgb stream\n"));
    block.Renewed("Face_3D_Coords");
    block.Renewed("Output_deptmap");
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        return block.Renewed("Output_deptmap");
    }));
    EXPECT_FALSE(block.Renewed("Face_3D_Coords"));
    block.Finish();
    SimulatedSensors(false);
}

TEST(KinectExtractorSDK, NoBlobAt640x480AndTheDepthStaysRaw)
{
    SimulatedSensors(true);
    DrivenBlock block(kClass, kCatalog);
    block.SetInt("DepthMap_Format", 3);
    block.SetInt("Skeleton_Type", 1);
    block.SetInt("Image_Format", 0);
    ASSERT_TRUE(block.Start());
    EXPECT_TRUE(HasMessage(block, "Kinect 1: Can not extract users blob while depth resolution is 640X480"));
    auto& depth = dynamic_cast<IImage&>(*block.Output("Output_deptmap"));
    ASSERT_TRUE(RunningPatch::WaitFor([&] {
        block.Execute();
        return DepthAt(depth, 240, 320) == 2500;
    }));
    EXPECT_EQ(depth.GetWidth(), 640);
    EXPECT_EQ(dynamic_cast<ILabelledSet&>(*block.Output("Output_users")).GetCount(), 0);
    block.Finish();
    SimulatedSensors(false);
}

TEST(KinectExtractorSDK, APatchSavedWithASensorKeepsItsValuesWithoutOne)
{
    tqc::testing::TestFolder folder;
    SimulatedSensors(true);
    RunningPatch patch;
    IBlock* block = patch.Add(kCatalog, kClass, "kinect");
    EXPECT_TRUE(SetInt(block, "DepthMap_Format", 1));
    EXPECT_TRUE(SetInt(block, "Image_Format", 3));
    EXPECT_TRUE(SetInt(block, "Skeleton_Type", 2));
    EXPECT_TRUE(SetInt(block, "Smooth_quantity", 4));
    EXPECT_TRUE(SetInt(block, "Motor_angle", -12));
    EXPECT_TRUE(SetInt(block, "Audio_Format", 3));
    EXPECT_TRUE(SetInt(block, "Audio_Buffer_Size", 2048));
    SimulatedSensors(false);
    const Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "kinect.qevx");
    IBlock* reloaded = Labelled(*loaded.get(), "kinect");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(ParameterInt(reloaded, "DepthMap_Format"), 1);
    EXPECT_EQ(ParameterInt(reloaded, "Image_Format"), 3);
    EXPECT_EQ(ParameterInt(reloaded, "Skeleton_Type"), 2);
    EXPECT_EQ(ParameterInt(reloaded, "Smooth_quantity"), 4);
    EXPECT_EQ(ParameterInt(reloaded, "Motor_angle"), -12);
    EXPECT_EQ(ParameterInt(reloaded, "Audio_Format"), 3);
    EXPECT_EQ(ParameterInt(reloaded, "Audio_Buffer_Size"), 2048);
    EXPECT_EQ(ParameterInt(reloaded, "Kinect_ID"), 0);  // no sensor now
}

}  // namespace kinect_extractor_sdk_test
