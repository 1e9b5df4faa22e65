// The extractor "OpenNIExtractor" made by class id in the kernel library: its
// signature and the parameters that follow others, over scripted motors (the
// fixture module's USB layer): the sensor list, the motor requests of a run
// as the bytes that go on the bus, and a selected sensor that names no motor;
// in processes of their own (the USB layer is chosen when the first block is
// made), the OpenNI 1 run time on a machine without a sensor and the
// simulated sensor.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "qev/IBlockLayoutOperations.h"
#include "qev/IBlockOperations.h"
#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_openni/openni_context.h"
#include "qev/IDatatypeLayouts.h"
#include "qev/IGeometric3D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IImage.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "catalogs/rgbd_openni/testing/block_pins.h"
#include "common/files/test_folder.h"
#include "sdk/testing/run_state.h"

namespace openni_extractor_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::testing::rgbd_openni;

constexpr const char* kFixtureCatalog = "openni1_fixture";
constexpr const char* kScripted = "ScriptedOpenNIExtractor";

// The fixture module's scripted motors.
struct Motors {
    Motors()
    {
        void* module = ::dlopen(QEV_OPENNI_FIXTURE_MODULE, RTLD_NOW | RTLD_NOLOAD);
        if (!module)
            module = ::dlopen(QEV_OPENNI_FIXTURE_MODULE, RTLD_NOW);
        script = reinterpret_cast<void (*)(std::int32_t)>(::dlsym(module, "OpenNIFixture_Script"));
        log = reinterpret_cast<std::int32_t (*)(char*, std::int32_t)>(::dlsym(module, "OpenNIFixture_Log"));
        sensors = reinterpret_cast<void (*)(std::int32_t, std::int32_t)>(::dlsym(module, "OpenNIFixture_Sensors"));
        scene = reinterpret_cast<void (*)(const openni::SimulatedPerson*, std::int32_t)>(
            ::dlsym(module, "OpenNIFixture_Scene"));
    }
    // One sensor whose scene holds these people.
    void People(const std::vector<openni::SimulatedPerson>& people)
    {
        script(1);
        scene(people.data(), static_cast<std::int32_t>(people.size()));
    }
    std::vector<std::string> Log() const
    {
        std::string text(static_cast<std::size_t>(log(nullptr, 0)) + 1, '\0');
        log(text.data(), static_cast<std::int32_t>(text.size()));
        text.pop_back();
        std::vector<std::string> lines;
        for (std::size_t from = 0, to; (to = text.find('\n', from)) != std::string::npos; from = to + 1)
            lines.push_back(text.substr(from, to - from));
        return lines;
    }
    void (*script)(std::int32_t) = nullptr;
    void (*sensors)(std::int32_t, std::int32_t) = nullptr;
    void (*scene)(const openni::SimulatedPerson*, std::int32_t) = nullptr;
    std::int32_t (*log)(char*, std::int32_t) = nullptr;
};

std::vector<std::string> ComboItems(IBlock* block, const char* id)
{
    auto* layout = dynamic_cast<IBlockLayoutOperations*>(dynamic_cast<IBlockOperations&>(*block).GetLayout());
    auto* combo = layout ? dynamic_cast<IComboDatatypeLayout*>(layout->GetParameterLayout(id)) : nullptr;
    std::vector<std::string> items;
    for (int i = 0; combo && i < combo->GetItemCount(); ++i)
        items.emplace_back(combo->GetItem(i));
    return items;
}

const std::vector<std::string> kParameters = {
    "Update_Devices_List", "Kinect_ID",          "Motor_angle",    "Depth_Format",
    "Image_Output",        "Image_Format",       "GlobalMirror",   "Align_Depth_Map_to_Image",
    "Number_Of_Users",     "Skeleton_Type",      "Output_Blob",    "Coordinate_Type",
    "Confidence_Threshold", "SkeletonSmmothing", "FilterUsers",    "MaxDistance",
    "MinArea",             "RecordCapturedStreams", "Custom_Config"};

TEST(OpenNIExtractor, TwoSensorsAreListedAfterNoneAndTheFirstIsSelected)
{
    Motors motors;
    motors.script(2);
    DrivenBlock block(kScripted, kFixtureCatalog);
    EXPECT_EQ(ParameterIDs(block.Block()), kParameters);
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Users_1", "Image_1", "Map_1"}));
    EXPECT_EQ(ComboItems(block.Block(), "Kinect_ID"), (std::vector<std::string>{"None", "Kinect 1", "Kinect 2"}));
    EXPECT_EQ(block.GetInt("Kinect_ID"), 1);
    EXPECT_EQ(block.GetInt("Image_Format"), 1);
    EXPECT_EQ(block.GetInt("MinArea"), 50000);
    EXPECT_FALSE(Parameter(block.Block(), "Kinect_ID")->IsRunTime());
    EXPECT_TRUE(Parameter(block.Block(), "Motor_angle")->IsRunTime());

    // A third sensor plugged in: the refreshed list offers it, the value is 1 again.
    ASSERT_TRUE(block.SetInt("Kinect_ID", 2));
    motors.script(3);
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.FireTrigger("Update_Devices_List"));
    EXPECT_EQ(ComboItems(block.Block(), "Kinect_ID"),
              (std::vector<std::string>{"None", "Kinect 1", "Kinect 2", "Kinect 3"}));
    EXPECT_EQ(block.GetInt("Kinect_ID"), 1);
    EXPECT_EQ(block.signatureChanges, before + 1);
}

TEST(OpenNIExtractor, RecordingMovesTheCustomConfigurationBehindItsPath)
{
    Motors motors;
    motors.script(1);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetBool("Custom_Config", true));
    ASSERT_TRUE(block.SetString("Custom_Path", "/data/calibration.bin"));
    ASSERT_TRUE(block.SetBool("RecordCapturedStreams", true));
    std::vector<std::string> expected(kParameters.begin(), kParameters.end() - 1);
    for (const char* id : {"Record_Path", "Custom_Config", "Custom_Path"})
        expected.emplace_back(id);
    EXPECT_EQ(ParameterIDs(block.Block()), expected);
    auto* path = dynamic_cast<IString*>(Parameter(block.Block(), "Custom_Path")->GetDatatype());
    ASSERT_NE(path, nullptr);
    EXPECT_STREQ(path->GetValue(), "/data/calibration.bin");
    auto* config = dynamic_cast<IBool*>(Parameter(block.Block(), "Custom_Config")->GetDatatype());
    ASSERT_NE(config, nullptr);
    EXPECT_TRUE(config->GetValue());

    ASSERT_TRUE(block.SetBool("RecordCapturedStreams", false));
    EXPECT_EQ(Parameter(block.Block(), "Record_Path"), nullptr);
    ASSERT_TRUE(block.SetBool("Custom_Config", false));
    EXPECT_EQ(ParameterIDs(block.Block()), kParameters);
}

TEST(OpenNIExtractor, TheImageOutputRenamesTheImageAndItsFormats)
{
    Motors motors;
    motors.script(1);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Image_Format", 2));
    ASSERT_TRUE(block.SetInt("Image_Output", 1));
    EXPECT_EQ(ComboItems(block.Block(), "Image_Format"),
              (std::vector<std::string>{"Don't Capture Infrared Image", "640 x 480"}));
    EXPECT_EQ(block.GetInt("Image_Format"), 1);
    IOutputPinSignature* image = Pins(block.Block()).GetOutputs()->GetItem("Image_1");
    EXPECT_STREQ(image->GetName(), "Infrared_IrMap_1");
    EXPECT_STREQ(image->GetDescription(), "The Infrared image generated by the Kinect sensor");
    ASSERT_TRUE(block.SetInt("Image_Output", 0));
    EXPECT_EQ(ComboItems(block.Block(), "Image_Format"),
              (std::vector<std::string>{"Don't Capture Image", "640 x 480", "1280 x 1024"}));
    EXPECT_EQ(block.GetInt("Image_Format"), 1);
    image = Pins(block.Block()).GetOutputs()->GetItem("Image_1");
    EXPECT_STREQ(image->GetName(), "Webcam_Image_1");
    EXPECT_EQ(ParameterIDs(block.Block()), kParameters);
}

TEST(OpenNIExtractor, NoSkeletonDisablesTheBlobOutput)
{
    Motors motors;
    motors.script(1);
    DrivenBlock block(kScripted, kFixtureCatalog);
    EnabledEvents events(block.Block());
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    EXPECT_FALSE(Parameter(block.Block(), "Output_Blob")->IsEnabled());
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 1));
    EXPECT_TRUE(Parameter(block.Block(), "Output_Blob")->IsEnabled());
    EXPECT_EQ(events.events, (std::vector<std::string>{"Output_Blob-", "Output_Blob+"}));
}

TEST(OpenNIExtractor, ARunSendsTheMotorRequestsInOrder)
{
    Motors motors;
    motors.script(2);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Kinect_ID", 2));
    ASSERT_TRUE(block.SetInt("Motor_angle", 10));
    // Stopped: the angle waits for the next run.
    EXPECT_TRUE(motors.Log().empty());
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    ASSERT_TRUE(block.SetInt("Motor_angle", -5));
    SetRunning(block, false);
    block.Finish();
    EXPECT_EQ(motors.Log(), (std::vector<std::string>{
                                "open scripted/motor-2",
                                "40 06 03 00 00 00 00 00 timeout 0",  // Init
                                "40 31 0a 00 00 00 00 00 timeout 0",  // tilt 10
                                "40 06 01 00 00 00 00 00 timeout 0",  // Start
                                "40 31 fb ff 00 00 00 00 timeout 0",  // tilt -5 while running
                                "40 06 04 00 00 00 00 00 timeout 0",  // Stop
                                "close scripted/motor-2",
                            }));
    EXPECT_TRUE(Heard(block, "Connecting Kinect 2 Motor....\n"));
}

TEST(OpenNIExtractor, ASensorNumberBeyondTheMotorsFailsInit)
{
    Motors motors;
    motors.script(3);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Kinect_ID", 3));
    motors.script(2);  // the third sensor unplugged
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(Heard(block, "No device found! \n"));
    EXPECT_TRUE(motors.Log().empty());
}

TEST(OpenNIExtractor, ARunningImageSizeIsKept)
{
    Motors motors;
    motors.script(1);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Image_Format", 2));
    ASSERT_TRUE(block.Start());
    SetRunning(block, true);
    block.SetInt("Image_Format", 1);
    EXPECT_TRUE(Heard(block, "Image Initialized at 1280X1024 resolution.\nTo change the resolution please stop "
                             "the patch\n"));
    EXPECT_EQ(block.GetInt("Image_Format"), 2);
    ASSERT_TRUE(block.SetInt("Image_Format", 0));
    EXPECT_EQ(block.GetInt("Image_Format"), 0);
    SetRunning(block, false);
    block.Finish();
}

constexpr const char* kNoDevice = "No device found!\n\n";
constexpr const char* kTooFewDevices =
    "Error: Not enough devices connected!\nPlease check devices connections or 'Connected Kinects' parameter\n\n";
constexpr const char* kNoUserGenerator = "No user generator found.\n";

TEST(OpenNIExtractor, TheRunTimeWithAMotorButNoCameraFindsNoDevice)
{
    Motors motors;
    motors.script(1);
    motors.sensors(-1, 0);
    DrivenBlock block(kScripted, kFixtureCatalog);
    EXPECT_FALSE(block.Start());
    const int none = MessageIndex(block, kNoDevice);
    ASSERT_GE(none, 0);
    EXPECT_GT(MessageIndex(block, kTooFewDevices), none);
    // The motor opened by Init is closed again when the run ends.
    block.Finish();
    EXPECT_EQ(motors.Log().back(), "close scripted/motor-1");
}

TEST(OpenNIExtractor, ASecondSensorWithOneCameraIsTooFewDevices)
{
    Motors motors;
    motors.script(2);
    motors.sensors(1, 1);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Kinect_ID", 2));
    EXPECT_FALSE(block.Start());
    EXPECT_LT(MessageIndex(block, kNoDevice), 0);
    EXPECT_GE(MessageIndex(block, kTooFewDevices), 0);
    block.Finish();
}

TEST(OpenNIExtractor, NoneSelectedIsRefused)
{
    Motors motors;
    motors.script(1);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Kinect_ID", 0));
    EXPECT_FALSE(block.Start());
    EXPECT_GE(MessageIndex(block, "No detected Kinect or bad 'Kinect Id' parameter setting \n"), 0);
    EXPECT_TRUE(motors.Log().empty());
}

struct UserGeneratorCase {
    std::int32_t skeletonType;
    std::int32_t userGenerators;
    bool starts;
};

void PrintTo(const UserGeneratorCase& c, std::ostream* out)
{
    *out << "skeleton " << c.skeletonType << ", " << c.userGenerators << " user generators";
}

class UserGenerators : public ::testing::TestWithParam<UserGeneratorCase> {};

TEST_P(UserGenerators, AreNeededOnlyForUsers)
{
    Motors motors;
    motors.script(1);
    motors.sensors(1, GetParam().userGenerators);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_Type", GetParam().skeletonType));
    EXPECT_EQ(block.Start(), GetParam().starts);
    EXPECT_EQ(MessageIndex(block, kNoUserGenerator) >= 0, !GetParam().starts);
    EXPECT_EQ(MessageIndex(block, "Kinect 1: Connecting user generator\n") >= 0,
              GetParam().skeletonType != 0 && GetParam().userGenerators > 0);
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(Middleware, UserGenerators,
                         ::testing::Values(UserGeneratorCase{0, 0, true}, UserGeneratorCase{2, 0, false},
                                           UserGeneratorCase{1, 0, false}, UserGeneratorCase{0, 1, true},
                                           UserGeneratorCase{2, 1, true}));

struct ImageGeneratorCase {
    std::int32_t output;
    std::int32_t format;
    const char* connecting;
    std::int32_t width;
    std::int32_t height;
};

void PrintTo(const ImageGeneratorCase& c, std::ostream* out) { *out << c.output << ", " << c.format; }

class ImageGenerators : public ::testing::TestWithParam<ImageGeneratorCase> {};

TEST_P(ImageGenerators, FollowTheImageOutputAndFormat)
{
    Motors motors;
    motors.script(1);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Image_Output", GetParam().output));
    ASSERT_TRUE(block.SetInt("Image_Format", GetParam().format));
    EXPECT_TRUE(block.Start());
    EXPECT_GE(MessageIndex(block, GetParam().connecting), 0);
    auto& image = dynamic_cast<IImage&>(*block.Output("Image_1"));
    EXPECT_EQ(image.GetWidth(), GetParam().width);
    EXPECT_EQ(image.GetHeight(), GetParam().height);
    EXPECT_EQ(image.GetColorModel(), GetParam().output == 1 ? 0 : 1);
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageGenerators,
    ::testing::Values(ImageGeneratorCase{0, 1, "Kinect 1: connecting image generator\n", 640, 480},
                      // The large image at 15 frames/s, which the simulated sensor offers.
                      ImageGeneratorCase{0, 2, "Kinect 1: connecting image generator\n", 1280, 1024},
                      ImageGeneratorCase{1, 1, "Kinect 1: connecting ir generator\n", 640, 480}));

// The 16-bit value of a one-channel image at (row, column) of its whole frame.
double Sample(DrivenBlock& block, const char* output, std::int32_t row, std::int32_t column)
{
    auto& image = dynamic_cast<IImage&>(*block.Output(output));
    ROI_2D_INT region;
    image.GetRoi(&region);
    EXPECT_EQ(region, (ROI_2D_INT{0, 0, image.GetWidth(), image.GetHeight()}));
    const auto* row0 = static_cast<const std::uint8_t*>(image.GetRoiData());
    return reinterpret_cast<const std::uint16_t*>(row0 + static_cast<std::ptrdiff_t>(row) * image.GetStep())[column];
}

TEST(OpenNIExtractor, ExecuteCopiesTheDepthMapAndTheWidenedInfraredMap)
{
    Motors motors;
    motors.script(1);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    ASSERT_TRUE(block.SetInt("Image_Output", 1));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    EXPECT_TRUE(block.Renewed("Map_1"));
    EXPECT_TRUE(block.Renewed("Image_1"));
    auto& depth = dynamic_cast<IImage&>(*block.Output("Map_1"));
    EXPECT_EQ(depth.GetWidth(), 640);
    EXPECT_EQ(depth.GetPixelModel(), 1);
    // The simulated depth: 500 + (x + y + frame) mod 4000 millimetres.
    const double origin = Sample(block, "Map_1", 0, 0);
    EXPECT_GE(origin, 500.0);
    EXPECT_EQ(Sample(block, "Map_1", 10, 20) - origin, 30.0);
    EXPECT_EQ(Sample(block, "Map_1", 479, 639) - origin, 1118.0);
    // The simulated 10-bit infrared (x + frame) mod 1024, widened by 6 bits.
    const double first = Sample(block, "Image_1", 0, 0);
    EXPECT_EQ(static_cast<std::int64_t>(first) % 64, 0);
    EXPECT_EQ(Sample(block, "Image_1", 7, 1) - first, first < 1023 * 64 ? 64.0 : -1023.0 * 64);

    // Depth_Format 0: the depth map is no longer written.
    SetRunning(block, true);
    ASSERT_TRUE(block.SetInt("Depth_Format", 0));
    ASSERT_TRUE(block.Execute());
    EXPECT_FALSE(block.Renewed("Map_1"));
    EXPECT_TRUE(block.Renewed("Image_1"));
    SetRunning(block, false);
    block.Finish();
}

TEST(OpenNIExtractor, ExecuteCopiesTheWebcamImage)
{
    Motors motors;
    motors.script(1);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Image_Format", 2));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    auto& image = dynamic_cast<IImage&>(*block.Output("Image_1"));
    EXPECT_EQ(image.GetWidth(), 1280);
    EXPECT_EQ(image.GetHeight(), 1024);
    // The simulated image: red x, green y (mod 256).
    EXPECT_NEAR(image.GetPixel(300, 700, 0) * 255.0, 700 % 256, 1e-9);
    EXPECT_NEAR(image.GetPixel(300, 700, 1) * 255.0, 300 % 256, 1e-9);
    block.Finish();
}

// In the kernel's engine: the simulated sensor's new-data notices activate
// the block, frame after frame.
TEST(OpenNIExtractor, TheSensorsNoticesActivateTheBlockInARunningPatch)
{
    Motors motors;
    motors.script(1);
    RunningPatch patch;
    IBlock* sensor = patch.Add(kFixtureCatalog, kScripted, "sensor");
    dynamic_cast<IInt&>(*Pins(sensor).GetParameters()->GetItem("Skeleton_Type")->GetDatatype()).SetValue(0);
    ASSERT_TRUE(patch.Start());
    std::vector<TIME> seen;
    EXPECT_TRUE(RunningPatch::WaitFor([&] {
        IDatatype* depth = Pins(sensor).GetOutputs()->GetItem("Map_1")->GetDatatype();
        const TIME created = depth ? depth->GetCreationTime() : 0;
        if (created != 0 && (seen.empty() || seen.back() != created))
            seen.push_back(created);
        return seen.size() >= 3;
    }));
    patch.Stop();
    const std::vector<std::string> log = motors.Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "close scripted/motor-1");
}

// The extractor over the simulated sensor saved in a patch and run twice by
// the console host, which loads the module from the build's kernel folder.
TEST(OpenNIExtractor, TheSimulatedSensorRunsInQevConsole)
{
    InOwnProcess([] {
        ::setenv("QEV_RGBD_SIMULATED", "1", 1);
        const tqc::testing::TestFolder folder;
        const std::string path = folder / "openni1.qevx";
        {
            RunningPatch patch;
            patch.Add("RGB-D_OpenNI", "OpenNIExtractor", "sensor");
            patch.Patch().SavePatch(path.c_str(), "base", "qevx");
        }
        ExpectRunsInConsole(QEV_CONSOLE, path, folder);
    });
}

TEST(OpenNIExtractor, WithTheRunTimeAndNoSensorNoKinectIsFound)
{
    InOwnProcess([] {
        ::unsetenv("QEV_RGBD_SIMULATED");
        DrivenBlock block("OpenNIExtractor", "RGB-D_OpenNI");
        EXPECT_NE(MappedFiles().find("libOpenNI.so.0"), std::string::npos) << "the OpenNI 1 run time is missing";
        EXPECT_EQ(ComboItems(block.Block(), "Kinect_ID"), std::vector<std::string>{"No Kinect Found"});
        EXPECT_EQ(block.GetInt("Kinect_ID"), 0);
        // No sensor listed: Init refuses before it looks for a motor.
        EXPECT_FALSE(block.Start());
        EXPECT_TRUE(Heard(block, "No detected Kinect or bad 'Kinect Id' parameter setting \n"));
    });
}

TEST(OpenNIExtractor, TheSimulatedSensorHasAMotor)
{
    InOwnProcess([] {
        ::setenv("QEV_RGBD_SIMULATED", "1", 1);
        DrivenBlock block("OpenNIExtractor", "RGB-D_OpenNI");
        EXPECT_EQ(ComboItems(block.Block(), "Kinect_ID"), (std::vector<std::string>{"None", "Kinect 1"}));
        EXPECT_EQ(block.GetInt("Kinect_ID"), 1);
        EXPECT_TRUE(block.Start());
        block.Finish();
    });
}

// ---- Users ---------------------------------------------------------------------------------

openni::SimulatedPerson Person(std::uint16_t id, std::int32_t x, std::int32_t y, std::int32_t width,
                               std::int32_t height, float z)
{
    openni::SimulatedPerson person;
    person.id = id;
    person.x = x;
    person.y = y;
    person.width = width;
    person.height = height;
    person.centre = {100.0f, -50.0f, z};
    return person;
}

IK_User* User(DrivenBlock& block, const char* label)
{
    auto& users = dynamic_cast<ILabelledSet&>(*block.Output("Users_1"));
    return users.Contains(label) ? dynamic_cast<IK_User*>(users.GetItem(label)) : nullptr;
}

std::int32_t UserCount(DrivenBlock& block)
{
    return dynamic_cast<ILabelledSet&>(*block.Output("Users_1")).GetCount();
}

IGeometricPoint3DDouble* Joint3D(IK_User& user, const char* label)
{
    ILabelledSet* skeleton = user.GetSkeleton3D();
    return skeleton && skeleton->Contains(label) ? dynamic_cast<IGeometricPoint3DDouble*>(skeleton->GetItem(label))
                                                 : nullptr;
}

TEST(OpenNIExtractorUsers, ANewUserIsCalibratedThenTrackedWithItsJoints)
{
    Motors motors;
    motors.People({Person(1, 240, 60, 160, 400, 2000.0f)});
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());  // the new user, admitted: its calibration asked for
    IK_User* user = User(block, "User 1");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetStatus(), 2);
    EXPECT_EQ(user->GetBlob()->GetPixelCount(), 160 * 400);
    EXPECT_EQ(user->GetJointCount3D(), 1);
    ASSERT_TRUE(block.Execute());  // calibrated, tracked
    user = User(block, "User 1");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetStatus(), 5);
    // The simulated middleware's full body: 15 joints and the centre of mass.
    EXPECT_EQ(user->GetJointCount3D(), 16);
    EXPECT_EQ(user->GetJointCount2D(), 16);
    IGeometricPoint3DDouble* shoulder = Joint3D(*user, "left_shoulder");
    ASSERT_NE(shoulder, nullptr);
    // Joint 6, the scene's person's left shoulder moved with its torso onto the centre.
    EXPECT_DOUBLE_EQ(shoulder->GetY(), openni::SimulatedJointPosition({100.0f, -50.0f, 2000.0f}, 6).y);
    const int fresh = MessageIndex(block, "Kinect 1: New User 1\n");
    const int started = MessageIndex(block, "Kinect 1: Calibration started for user 1\n");
    const int complete = MessageIndex(block, "Kinect 1: Calibration complete, start tracking user 1\n");
    ASSERT_GE(fresh, 0);
    EXPECT_GT(started, fresh);
    EXPECT_GT(complete, started);
    block.Finish();
}

TEST(OpenNIExtractorUsers, WithoutTheMirrorLeftAndRightExchangeTheirLabels)
{
    Motors motors;
    motors.People({Person(1, 240, 60, 160, 400, 2000.0f)});
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetBool("GlobalMirror", false));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Execute());
    IK_User* user = User(block, "User 1");
    ASSERT_NE(user, nullptr);
    // OpenNI's left shoulder (joint 6) is output as the right one, its right hip (21) as the left one.
    IGeometricPoint3DDouble* shoulder = Joint3D(*user, "right_shoulder");
    ASSERT_NE(shoulder, nullptr);
    EXPECT_DOUBLE_EQ(shoulder->GetY(), openni::SimulatedJointPosition({100.0f, -50.0f, 2000.0f}, 6).y);
    EXPECT_DOUBLE_EQ(shoulder->GetX(), openni::SimulatedJointPosition({100.0f, -50.0f, 2000.0f}, 6).x);
    IGeometricPoint3DDouble* hip = Joint3D(*user, "left_hip");
    ASSERT_NE(hip, nullptr);
    EXPECT_DOUBLE_EQ(hip->GetY(), openni::SimulatedJointPosition({100.0f, -50.0f, 2000.0f}, 21).y);
    block.Finish();
}

TEST(OpenNIExtractorUsers, ImageCoordinatesNormaliseTheCentreAndItsDepth)
{
    Motors motors;
    motors.People({Person(1, 240, 60, 160, 400, 2700.0f)});
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("Coordinate_Type", 0));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IK_User* user = User(block, "User 1");
    ASSERT_NE(user, nullptr);
    IGeometricPoint3DDouble* centre = Joint3D(*user, "center_of_mass");
    ASSERT_NE(centre, nullptr);
    // The simulated projection: 320 + 525 x / z, 240 - 525 y / z, over 640 x 480.
    EXPECT_FLOAT_EQ(static_cast<float>(centre->GetX()), (320.0f + 525.0f * 100.0f / 2700.0f) / 640.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(centre->GetY()), (240.0f + 525.0f * 50.0f / 2700.0f) / 480.0f);
    EXPECT_DOUBLE_EQ(centre->GetZ(), 0.5);  // (2700 - 200) / 5000
    block.Finish();
}

TEST(OpenNIExtractorUsers, AUserInOneRowGetsABlobOnePixelHigh)
{
    Motors motors;
    motors.People({Person(3, 100, 200, 50, 1, 1500.0f)});
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    IK_User* user = User(block, "User 3");
    ASSERT_NE(user, nullptr);
    std::int32_t rect[4] = {};
    user->GetBlob()->GetBoundingRect(rect);
    EXPECT_EQ(rect[0], 100);
    EXPECT_EQ(rect[1], 200);
    EXPECT_EQ(rect[2], 50);
    EXPECT_EQ(rect[3], 1);
    EXPECT_EQ(user->GetBlob()->GetPixelCount(), 50);
    block.Finish();
}

TEST(OpenNIExtractorUsers, ACalibrationPathThatIsNoFileFallsBackToACalibrationRequest)
{
    Motors motors;
    motors.People({Person(1, 240, 60, 160, 400, 2000.0f)});
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetBool("Custom_Config", true));
    ASSERT_TRUE(block.SetString("Custom_Path", "/"));  // a folder
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Execute());
    EXPECT_GE(MessageIndex(block, "Kinect 1: Loading Custom Calibration for user 1\n"), 0);
    EXPECT_GE(MessageIndex(block, "is a folder, not a file"), 0);
    IK_User* user = User(block, "User 1");
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetStatus(), 5);
    block.Finish();
}

TEST(OpenNIExtractor, RecordingWithoutARecorderFailsInit)
{
    Motors motors;
    motors.script(1);
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetBool("RecordCapturedStreams", true));
    ASSERT_TRUE(block.SetString("Record_Path", "/tmp/never-written.oni"));
    EXPECT_FALSE(block.Start());
    EXPECT_GE(MessageIndex(block, "Kinect 1 Error: creating recorder failed: "), 0);
    block.Finish();
}

struct FilterRunCase {
    const char* name;
    std::int32_t filter;
    openni::SimulatedPerson person;
    bool output;
};

void PrintTo(const FilterRunCase& c, std::ostream* out) { *out << c.name; }

class UserFilterRuns : public ::testing::TestWithParam<FilterRunCase> {};

TEST_P(UserFilterRuns, LeaveOutWhatTheFilterNames)
{
    Motors motors;
    motors.People({GetParam().person});
    DrivenBlock block(kScripted, kFixtureCatalog);
    ASSERT_TRUE(block.SetInt("FilterUsers", GetParam().filter));
    ASSERT_TRUE(block.Start());
    ASSERT_TRUE(block.Execute());
    ASSERT_TRUE(block.Execute());
    EXPECT_EQ(UserCount(block), GetParam().output ? 1 : 0);
    EXPECT_EQ(block.Renewed("Users_1"), GetParam().output);
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Filters, UserFilterRuns,
    ::testing::Values(FilterRunCase{"none_far", 0, Person(1, 240, 60, 160, 400, 9000.0f), true},
                      FilterRunCase{"distance_far", 1, Person(1, 240, 60, 160, 400, 5001.0f), false},
                      FilterRunCase{"distance_near", 1, Person(1, 240, 60, 160, 400, 4999.0f), true},
                      FilterRunCase{"area_small", 2, Person(1, 240, 60, 100, 100, 2000.0f), false},
                      FilterRunCase{"area_large", 2, Person(1, 240, 60, 160, 400, 9000.0f), true},
                      FilterRunCase{"both_far", 3, Person(1, 240, 60, 160, 400, 9000.0f), false},
                      FilterRunCase{"both_small", 3, Person(1, 240, 60, 100, 100, 2000.0f), false},
                      FilterRunCase{"both_pass", 3, Person(1, 240, 60, 160, 400, 2000.0f), true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace openni_extractor_test
