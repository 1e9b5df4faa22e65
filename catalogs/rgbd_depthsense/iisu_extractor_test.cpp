// IisuExtractor in the kernel library: without the middleware (the
// signature's error and an empty folder, Init refused with the handle's
// error), its signature as the sensor type and the things to track change
// it, and over the simulated source (QEV_RGBD_SIMULATED=1): the tracked user
// with its centre of mass, its confident joints, its centroids and its
// silhouette, and the depth and colour images.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_common/synthetic_scene.h"
#include "catalogs/rgbd_common/testing/frame_pairs.h"
#include "qev/IBlob2D.h"
#include "qev/IGeometric2D.h"
#include "qev/IGeometric3D.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/ILabelledSet.h"
#include "qev/IPoint2D.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "catalogs/rgbd_depthsense/testing/driven_sensor.h"
#include "common/files/test_folder.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/kernel_log.h"

namespace iisu_extractor_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "RGB-D_DepthSense";
constexpr const char* kClass = "IisuExtractor";
constexpr const char* kNoSdkDirLogged =
    "Could not get environment variable IISU_SDK_DIR, Iisu doesn't seems to be installed";

// The environment of the blocks made while this lives.
struct Environment {
    Environment(const char* sdk, bool simulated)
    {
        sdk ? ::setenv("IISU_SDK_DIR", sdk, 1) : ::unsetenv("IISU_SDK_DIR");
        simulated ? ::setenv("QEV_RGBD_SIMULATED", "1", 1) : ::unsetenv("QEV_RGBD_SIMULATED");
    }
    ~Environment()
    {
        ::unsetenv("IISU_SDK_DIR");
        ::unsetenv("QEV_RGBD_SIMULATED");
    }
};

int Count(const std::vector<std::string>& messages, const std::string& part)
{
    int count = 0;
    for (const std::string& message : messages)
        count += message.find(part) != std::string::npos;
    return count;
}

bool HasParameter(DrivenBlock& block, const char* id) { return Pins(block.Block()).GetParameters()->Contains(id); }

TEST(IisuExtractor, WithoutTheMiddlewareTheFolderIsEmptyAndInitFails)
{
    Environment environment(nullptr, false);
    const std::size_t before = Occurrences(KernelLog(), kNoSdkDirLogged);
    DrivenBlock block(kClass, kCatalog);
    // Posted while the block is made, before a listener can hear it: the
    // kernel's log holds it, once.
    EXPECT_EQ(Occurrences(KernelLog(), kNoSdkDirLogged), before + 1);
    std::string folder = dynamic_cast<IString&>(*Pins(block.Block()).GetParameters()->GetItem("iisuInitFolder")->GetDatatype())
                             .GetValue();
    EXPECT_EQ(folder, "");
    EXPECT_FALSE(block.Start());
    EXPECT_EQ(Count(block.Messages(), "Failed to get iisu handle: "), 1);
    block.Finish();
}

TEST(IisuExtractor, TheFolderIsTheMiddlewaresBinFolderAndAFolderWithoutItFailsInit)
{
    Environment environment("/nonexistent-iisu", false);
    const std::size_t before = Occurrences(KernelLog(), kNoSdkDirLogged);
    DrivenBlock block(kClass, kCatalog);
    EXPECT_EQ(Occurrences(KernelLog(), kNoSdkDirLogged), before);
    std::string folder = dynamic_cast<IString&>(*Pins(block.Block()).GetParameters()->GetItem("iisuInitFolder")->GetDatatype())
                             .GetValue();
    EXPECT_EQ(folder, "/nonexistent-iisu/bin");
    EXPECT_FALSE(block.Start());
    EXPECT_EQ(Count(block.Messages(), "Failed to get iisu handle: Cannot open \"/nonexistent-iisu/bin/libiisu.so\""),
              1);
    block.Finish();
}

// A FIFO or a folder in the library's place is refused, never waited on.
TEST(IisuExtractor, AFifoOrAFolderForTheLibraryIsRefused)
{
    for (bool fifo : {true, false}) {
        const tqc::testing::TestFolder folder;
        const std::string bin = folder / "bin";
        std::filesystem::create_directory(bin);
        const std::string library = bin + "/libiisu.so";
        if (fifo)
            ASSERT_EQ(::mkfifo(library.c_str(), 0600), 0);
        else
            std::filesystem::create_directory(library);
        Environment environment(folder.Path().c_str(), false);
        DrivenBlock block(kClass, kCatalog);
        EXPECT_FALSE(block.Start());
        EXPECT_EQ(Count(block.Messages(), fifo ? "is not a regular file" : "is a folder, not a file"), 1);
        block.Finish();
    }
}

TEST(IisuExtractor, TheSensorTypeAddsItsParametersAndTheThingsToTrackEnableTheCentroids)
{
    Environment environment(nullptr, false);
    DrivenBlock block(kClass, kCatalog);
    for (const char* id : {"GlobalMirror", "AlignDepthMaptoImage", "FrameSync"})
        EXPECT_FALSE(HasParameter(block, id)) << id;
    ASSERT_TRUE(block.SetInt("SensorType", 1));
    EXPECT_EQ(block.signatureChanges, 1);
    for (const char* id : {"GlobalMirror", "AlignDepthMaptoImage", "FrameSync"}) {
        ASSERT_TRUE(HasParameter(block, id)) << id;
        EXPECT_FALSE(dynamic_cast<IBool&>(*Pins(block.Block()).GetParameters()->GetItem(id)->GetDatatype()).GetValue());
    }
    const std::vector<std::pair<const char*, std::int32_t>> groups = {
        {"iisuInitFolder", 0}, {"SensorType", 2}, {"DepthFPS", 2}, {"Number_Of_Users", 4},
        {"SkeletonSmoothing", 4}, {"GlobalMirror", 3}, {"FrameSync", 3},
    };
    for (const auto& [id, group] : groups)
        EXPECT_EQ(Pins(block.Block()).GetParameters()->GetItem(id)->GetGroupIndex(), group) << id;
    ASSERT_TRUE(block.SetInt("SensorType", 0));
    EXPECT_FALSE(HasParameter(block, "GlobalMirror"));

    EnabledEvents enabled(block.Block());
    for (std::int32_t things : {3, 4, 0, 1, 2})
        ASSERT_TRUE(block.SetInt("ThingsToTrack", things));
    EXPECT_EQ(enabled.events, (std::vector<std::string>{"CentroidsNumber+", "CentroidsNumber+", "CentroidsNumber-",
                                                        "CentroidsNumber-", "CentroidsNumber-"}));
    const std::vector<std::string> outputs = {"Users_1", "Image_1", "Map_1"};
    auto* pins = Pins(block.Block()).GetOutputs();
    ASSERT_EQ(pins->GetCount(), 3);
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(pins->GetAt(i)->GetID(), outputs[static_cast<std::size_t>(i)]);
    block.Finish();
}

IK_User& UserOf(DrivenBlock& block, const char* label)
{
    auto& users = dynamic_cast<ILabelledSet&>(*block.Output("Users_1"));
    return dynamic_cast<IK_User&>(*users.GetItem(label));
}

// The simulated source's frames (their numbers drawn in the depth, and so in
// the grey image made of it) with eight threads keeping the cores busy:
// each execution gives the depth map and the image of one frame together,
// in order; the frames a pause of the executions cost are counted and said.
TEST(IisuExtractor, EveryDepthFrameComesBesideItsOwnImageUnderLoad)
{
    Environment environment(nullptr, true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.Start()) << ::testing::PrintToString(block.Messages());
    const ShownFrames shown = WatchFrames(block, {{"Map_1", ImageFrameCode}, {"Image_1", ImageFrameCode}});
    ExpectEveryDepthBesideItsImage(shown);
}

TEST(IisuExtractor, TheSimulatedSourceGivesItsUserWithJointsCentroidsAndSilhouette)
{
    Environment environment(nullptr, true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetInt("ThingsToTrack", 4));
    ASSERT_TRUE(block.SetInt("CoordsReference", 0));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(ExecuteUntilRenewed(block, "Users_1"));
    auto& users = dynamic_cast<ILabelledSet&>(*block.Output("Users_1"));
    ASSERT_EQ(users.GetCount(), 1);
    ASSERT_TRUE(users.Contains("User 1"));
    IK_User& user = UserOf(block, "User 1");
    EXPECT_EQ(user.GetStatus(), 5);
    // The centre of mass, 20 confident joints (not the left foot), 3 centroids.
    EXPECT_EQ(user.GetJointCount3D(), 24);
    EXPECT_EQ(user.GetJointCount2D(), 24);
    auto* centre = dynamic_cast<IPoint2D_T<double>*>(user.GetSkeleton2D()->GetItem("center_of_mass"));
    ASSERT_NE(centre, nullptr);
    // The centre of mass is the synthetic scene's person's torso, in the
    // camera's coordinates (the camera stands 1 m above the floor).
    const rgbd::ScenePoint torso = rgbd::ScenePersonPoint(rgbd::kSceneSpineMid);
    EXPECT_NEAR(centre->GetX(), 0.5, 1e-6);
    EXPECT_NEAR(centre->GetY(), 0.5 - 1.4 * torso.y / torso.z, 1e-6);
    auto* centre3 = dynamic_cast<IGeometricPoint3D_T<double>*>(user.GetSkeleton3D()->GetItem("center_of_mass"));
    ASSERT_NE(centre3, nullptr);
    EXPECT_NEAR(centre3->GetY(), torso.z * 1000, 1e-3);
    EXPECT_NEAR(centre3->GetZ(), torso.y * 1000, 1e-2);
    EXPECT_FALSE(user.GetSkeleton3D()->Contains("left_foot"));
    EXPECT_TRUE(user.GetSkeleton3D()->Contains("head"));
    EXPECT_TRUE(user.GetSkeleton3D()->Contains("centroid2"));
    // The silhouette: the scene's person, in the middle of the 160 x 120 map.
    IBlob2D* blob = user.GetBlob();
    ASSERT_NE(blob, nullptr);
    EXPECT_GT(blob->GetPixelCount(), 1000);
    std::int32_t box[4] = {};
    blob->GetBoundingRect(box);
    EXPECT_LT(box[0], 80);
    EXPECT_GT(box[0] + box[2], 80);

    ASSERT_TRUE(ExecuteUntilRenewed(block, "Map_1"));
    auto& depth = dynamic_cast<IImage&>(*block.Output("Map_1"));
    EXPECT_EQ(depth.GetWidth(), 160);
    EXPECT_EQ(*reinterpret_cast<const std::uint16_t*>(static_cast<const std::uint8_t*>(depth.GetBuffer()) +
                                                      60 * depth.GetStep() + 2 * 80),
              rgbd::kPersonDepth);
    ASSERT_TRUE(ExecuteUntilRenewed(block, "Image_1"));
    EXPECT_EQ(dynamic_cast<IImage&>(*block.Output("Image_1")).GetColorModel(), COLOR_MODEL_BGRA);
    block.Finish();
}

TEST(IisuExtractor, WithoutBlobOutputTheUserCarriesAnEmptyBlob)
{
    Environment environment(nullptr, true);
    DrivenBlock block(kClass, kCatalog);
    ASSERT_TRUE(block.SetBool("Output_Blob", false));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(ExecuteUntilRenewed(block, "Users_1"));
    IK_User& user = UserOf(block, "User 1");
    EXPECT_EQ(user.GetBlob()->GetPixelCount(), 0);
    EXPECT_EQ(user.GetBlob()->GetWidth(), 0);
    // Skeleton alone (the default): no centroids.
    EXPECT_FALSE(user.GetSkeleton3D()->Contains("centroid0"));
    block.Finish();
}

}  // namespace iisu_extractor_test

namespace iisu_extractor_test {

// Stored patches: one saved with the PrimeSense sensor loads its three
// parameters back with their values; one saved with the DepthSense sensor
// has none of them.
TEST(StoredIisuExtractor, ThePrimeSenseParametersAreLoadedBackWithTheirSensorType)
{
    Environment environment(nullptr, false);
    const tqc::testing::TestFolder folder;
    for (std::int32_t sensor : {1, 0}) {
        SCOPED_TRACE(sensor);
        RunningPatch patch;
        IBlock* tracker = patch.Add(kCatalog, kClass, "tracker");
        ASSERT_TRUE(SetInt(tracker, "SensorType", sensor));
        ASSERT_TRUE(SetInt(tracker, "ThingsToTrack", 3));
        if (sensor == 1) {
            ASSERT_TRUE(SetParameter(tracker, "GlobalMirror", "bool", [](IDatatype* d) {
                dynamic_cast<IBool&>(*d).SetValue(true);
            }));
        }
        Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / ("tracker" + std::to_string(sensor) + ".qevx"));
        IBlock* copy = Labelled(*loaded.get(), "tracker");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(ParameterInt(copy, "SensorType"), sensor);
        EXPECT_EQ(ParameterInt(copy, "ThingsToTrack"), 3);
        auto* parameters = Pins(copy).GetParameters();
        EXPECT_EQ(parameters->Contains("GlobalMirror"), sensor == 1);
        EXPECT_EQ(parameters->Contains("FrameSync"), sensor == 1);
        if (sensor == 1) {
            EXPECT_TRUE(dynamic_cast<IBool&>(*parameters->GetItem("GlobalMirror")->GetDatatype()).GetValue());
        }
    }
}

// A stored DepthSense extractor keeps its formats and settings.
TEST(StoredDepthSenseExtractor, ItsSettingsAreLoadedBack)
{
    ::unsetenv("QEV_RGBD_SIMULATED");
    const tqc::testing::TestFolder folder;
    RunningPatch patch;
    IBlock* camera = patch.Add(kCatalog, "DepthSenseExtractor", "camera");
    ASSERT_TRUE(SetInt(camera, "Image_Format", 3));
    ASSERT_TRUE(SetInt(camera, "Color_Hue", -4));
    ASSERT_TRUE(SetInt(camera, "Depth_Size", 4));
    Held<IPatch> loaded = SavedAndLoaded(patch.Patch(), folder / "camera.qevx");
    IBlock* copy = Labelled(*loaded.get(), "camera");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(ParameterInt(copy, "Image_Format"), 3);
    EXPECT_EQ(ParameterInt(copy, "Color_Hue"), -4);
    EXPECT_EQ(ParameterInt(copy, "Depth_Size"), 4);
    EXPECT_EQ(ParameterInt(copy, "Sensor_ID"), 0);
}

}  // namespace iisu_extractor_test
