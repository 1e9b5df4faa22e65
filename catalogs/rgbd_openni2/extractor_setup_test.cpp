// OpenNI20Extractor's run-time set-up over the system's OpenNI 2 and its
// Dummy device (listed through QEV_OPENNI2_EXTRA_URIS): a supported mode
// brings depth and colour frames to the outputs; an unsupported one fails
// Init with the list of the modes there are; infrared, which the Dummy
// device lacks, fails; the tracker is initialised once for two blocks and
// shut down after the last; Done and Init again; the recording of its
// streams into a file that the library reads back (replacing the file there
// once it ends), and a recording run twice on threads that end with each
// run; record paths that are not regular files refused at once. Over the
// scripted layer: the installation checks as OPENNI2_REDIST and the tracker
// decide them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "catalogs/rgbd_common/datatypes/k_user_interfaces.h"
#include "catalogs/rgbd_common/sensor/synthetic_person.h"
#include "catalogs/rgbd_common/testing/frame_pairs.h"
#include "catalogs/rgbd_openni2/openni2_api.h"
#include "catalogs/rgbd_openni2/testing/recorded_frames.h"
#include "catalogs/rgbd_openni2/user_tracker_api.h"
#include "common/files/test_folder.h"
#include "qev/IImage.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IScalarDatatypes.h"
#include "qev/ISize2D.h"
#include "sdk/testing/catalog_kernel.h"
#include "sdk/testing/run_state.h"

namespace extractor_setup_test {

using namespace Qev;
using namespace Qev::testing;

constexpr const char* kCatalog = "RGB-D_OpenNI2.0";
constexpr const char* kExtractor = "OpenNI20Extractor";

std::string Joined(const std::vector<std::string>& messages)
{
    std::string all;
    for (const std::string& message : messages)
        all += message + "\n";
    return all;
}

// The Dummy device at 320 x 240, 30 frames a second, depth in millimetres
// and RGB colour, no user tracking unless asked.
void DummyModes(DrivenBlock& block, std::int32_t skeleton = 0)
{
    ASSERT_TRUE(block.SetInt("Skeleton_Type", skeleton));
    for (const char* id : {"Depth_Size", "Image_Size"})
        ASSERT_TRUE(block.SetValue(id, "size2d_int", nullptr, [](IDatatype* size) {
            dynamic_cast<ISize2DInt&>(*size).SetValue(320, 240);
        }, "base"));
}

class DummyDevice : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QEV_OPENNI2_EXTRA_URIS", "Dummy", 1);
        ::unsetenv("OPENNI2_REDIST");
        ::unsetenv("QEV_RGBD_SIMULATED");
    }
    void TearDown() override
    {
        ::unsetenv("QEV_OPENNI2_EXTRA_URIS");
        ::unsetenv("QEV_RGBD_SIMULATED");
    }
};

// Executes as the engine does on each request until both images came.
bool ImagesArrive(DrivenBlock& block)
{
    bool depth = false, colour = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(depth && colour) && std::chrono::steady_clock::now() < deadline) {
        if (!block.Execute())
            return false;
        depth = block.Renewed("Map_1") || depth;
        colour = block.Renewed("Image_1") || colour;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return depth && colour;
}

// Debian's Dummy driver crashes on its own thread when a stream of a process
// starts again after a stop (seen with a plain OpenNI program too): the test
// that streams runs in a process of its own and starts once.
TEST_F(DummyDevice, ASupportedModeBringsDepthAndColourToTheOutputs)
{
    InOwnProcess([] {
        DrivenBlock block(kExtractor, kCatalog);
        DummyModes(block);
        ASSERT_TRUE(block.Start()) << Joined(block.Messages());
        ASSERT_TRUE(ImagesArrive(block)) << Joined(block.Messages());
        auto& depth = dynamic_cast<IImage&>(*block.Output("Map_1"));
        EXPECT_EQ(depth.GetWidth(), 320);
        EXPECT_EQ(depth.GetHeight(), 240);
        EXPECT_EQ(depth.GetPixelModel(), 1);
        EXPECT_EQ(depth.GetStep(), 640);
        auto& colour = dynamic_cast<IImage&>(*block.Output("Image_1"));
        EXPECT_EQ(colour.GetColorModel(), 1);
        EXPECT_EQ(colour.GetWidth(), 320);
        block.Finish();
        // Done and Init again: the device opens anew (without streams, which
        // the driver cannot start twice).
        ASSERT_TRUE(block.SetInt("Depth_Format", 0));
        ASSERT_TRUE(block.SetInt("Image_Format", 0));
        ASSERT_TRUE(block.Start()) << Joined(block.Messages());
        const std::vector<std::string> messages = block.Messages();
        EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                                [](const std::string& m) { return m.find("Opening device Dummy") != std::string::npos; }),
                  2);
        block.Finish();
        // The driver's threads may outlive the process's static objects
        // (seen as a crash after the test, one run in six): the verdict is
        // given without them.
        ExitWithVerdict();
    });
}

// The Dummy device's frames, each stamped with its frame index in its first
// pixel (the fixture's extractor over the system's OpenNI 2), with eight
// threads keeping the cores busy: each execution gives the depth and the
// image of one index together, in order, though the device's two streams
// run on threads of their own and the image comes a frame after its depth;
// the frames a pause of the executions cost are counted and said. In a
// process of its own, as the streams start once.
//
// The driver's frame threads keep no clock: a thread the load keeps off its
// core falls behind the other for good, until the block takes the streams
// apart and says so (frame_pairs.h).
TEST_F(DummyDevice, EveryDepthFrameComesBesideItsOwnImageUnderLoad)
{
    InOwnProcess([] {
        DrivenBlock block("StampedDummyOpenNI20Extractor", "openni2_fixture");
        DummyModes(block);
        ASSERT_TRUE(block.Start()) << Joined(block.Messages());
        const auto depthIndex = [](IDatatype& datatype) {
            return std::int64_t{*static_cast<const std::uint16_t*>(dynamic_cast<IImage&>(datatype).GetRoiData())};
        };
        const auto imageIndex = [](IDatatype& datatype) {
            const auto* rgb = static_cast<const std::uint8_t*>(dynamic_cast<IImage&>(datatype).GetRoiData());
            return std::int64_t{rgb[0]} | std::int64_t{rgb[1]} << 8;
        };
        const ShownFrames shown = WatchFrames(block, {{"Map_1", depthIndex}, {"Image_1", imageIndex}});
        ExpectEveryDepthBesideItsImage(shown);
        ExitWithVerdict();
    });
}

using openni2::testing::RecordedDepthFrames;

// The recording parameters while "RecordCapturedStreams" is true, the file
// they name; a few frames more.
void Record(DrivenBlock& block, const std::string& path, bool autoStart)
{
    ASSERT_TRUE(block.SetBool("RecordCapturedStreams", true));
    ASSERT_TRUE(block.SetString("Record_Path", path));
    ASSERT_TRUE(block.SetBool("AutoStart_Recording", autoStart));
}

void MoreFrames(DrivenBlock& block, int passes)
{
    for (int i = 0; i < passes; ++i)
        ASSERT_TRUE(ImagesArrive(block)) << Joined(block.Messages());
}

TEST_F(DummyDevice, AutoStartRecordsTheStreamsAndAPathThatFailsKeepsTheOldFile)
{
    InOwnProcess([] {
        tqc::testing::TestFolder folder;
        const std::string path = folder / "auto.oni";
        // A file that is there keeps its bytes until the recording ends.
        std::ofstream(path, std::ios::binary) << "the bytes before";
        {
            DrivenBlock block(kExtractor, kCatalog);
            DummyModes(block);
            Record(block, path, true);
            ASSERT_TRUE(block.Start()) << Joined(block.Messages());
            SetRunning(block, true);
            MoreFrames(block, 3);
            const std::string during = tqc::testing::ReadAll(path);
            EXPECT_TRUE(during == "the bytes before") << during.size() << " bytes while recording";
            // A folder cannot be recorded to: reported, and the recording
            // goes on into the first file.
            ASSERT_TRUE(block.SetString("Record_Path", folder.Path()));
            EXPECT_NE(Joined(block.Messages()).find("Error: creating recorder failed: "), std::string::npos)
                << Joined(block.Messages());
            MoreFrames(block, 3);
            ASSERT_TRUE(block.FireTrigger("Start_Recording"));
            EXPECT_EQ(Joined(block.Messages()).find("not properly initialized"), std::string::npos)
                << Joined(block.Messages());
            SetRunning(block, false);
            block.Finish();
        }
        const int frames = RecordedDepthFrames(path);
        std::printf("the recording holds %d depth frames\n", frames);
        // Three passes into the file and three more after the failed change
        // (the first frame may come before the recorder starts); nothing of
        // the recording stays beside it.
        EXPECT_GE(frames, 5);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()),
                                std::filesystem::directory_iterator()),
                  1);
        ExitWithVerdict();
    });
}

TEST_F(DummyDevice, WithoutAutoStartRecordingWaitsForItsTrigger)
{
    InOwnProcess([] {
        tqc::testing::TestFolder folder;
        const std::string path = folder / "triggered.oni";
        {
            DrivenBlock block(kExtractor, kCatalog);
            DummyModes(block);
            Record(block, path, false);
            ASSERT_TRUE(block.Start()) << Joined(block.Messages());
            SetRunning(block, true);
            MoreFrames(block, 2);
            ASSERT_TRUE(block.FireTrigger("Start_Recording"));
            MoreFrames(block, 3);
            ASSERT_TRUE(block.FireTrigger("Stop_Recording"));
            SetRunning(block, false);
            block.Finish();
        }
        const int frames = RecordedDepthFrames(path);
        std::printf("the recording holds %d depth frames\n", frames);
        EXPECT_GE(frames, 2);
        ExitWithVerdict();
    });
}

// A recording patch run twice in one process, as the console repeats it:
// each run's hooks on a thread of its own that ends with the run, and
// between the runs enough threads come and go for the C library to give
// back the stacks of the threads that ended (the first recorder's among
// them). Both files hold the frames of their run.
TEST_F(DummyDevice, ARecordingRunTwiceOnThreadsThatEndWritesTwoFilesTheLibraryReads)
{
    InOwnProcess([] {
        tqc::testing::TestFolder folder;
        const std::vector<std::string> paths = {folder / "first.oni", folder / "second.oni"};
        {
            DrivenBlock block(kExtractor, kCatalog);
            DummyModes(block);
            for (const std::string& path : paths) {
                std::thread run([&] {
                    Record(block, path, true);
                    ASSERT_TRUE(block.Start()) << Joined(block.Messages());
                    SetRunning(block, true);
                    MoreFrames(block, 3);
                    SetRunning(block, false);
                    block.Finish();
                });
                run.join();
                ASSERT_FALSE(::testing::Test::HasFatalFailure());
                std::vector<std::thread> passing;
                for (int k = 0; k < 16; ++k)
                    passing.emplace_back([] {});
                for (std::thread& thread : passing)
                    thread.join();
            }
        }
        for (const std::string& path : paths) {
            const int frames = RecordedDepthFrames(path);
            std::printf("%s holds %d depth frames\n", path.c_str(), frames);
            EXPECT_GE(frames, 2) << path;
        }
        ExitWithVerdict();
    });
}

// A record path that names a folder or a FIFO fails Init at once, saying
// why, and leaves what is there as it was: the recorder never opens it (a
// FIFO without a reader would hold Init for ever).
struct UnrecordablePath {
    const char* name;
    bool fifo;
    const char* reason;
};

void PrintTo(const UnrecordablePath& path, std::ostream* out) { *out << path.name; }

class RecordPathRefused : public DummyDevice, public ::testing::WithParamInterface<UnrecordablePath> {};

TEST_P(RecordPathRefused, InitFailsAtOnceSayingWhy)
{
    tqc::testing::TestFolder folder;
    const std::string path = folder / GetParam().name;
    if (GetParam().fifo)
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    else
        std::filesystem::create_directory(path);
    DrivenBlock block(kExtractor, kCatalog);
    DummyModes(block);
    ASSERT_TRUE(block.SetInt("Depth_Format", 0));
    ASSERT_TRUE(block.SetInt("Image_Format", 0));
    Record(block, path, true);
    auto started = std::async(std::launch::async, [&] { return block.Start(); });
    if (started.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "Init still waits on " << path;
        ExitWithVerdict();
    }
    EXPECT_FALSE(started.get());
    const std::string expected =
        "Device 1 Error: creating recorder failed: \"" + path + "\" " + GetParam().reason + "\n";
    EXPECT_NE(Joined(block.Messages()).find(expected), std::string::npos) << Joined(block.Messages());
    block.Finish();
    EXPECT_EQ(GetParam().fifo, std::filesystem::is_fifo(path));
    EXPECT_EQ(!GetParam().fifo, std::filesystem::is_directory(path));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()),
              1);
}

INSTANTIATE_TEST_SUITE_P(Table, RecordPathRefused,
                         ::testing::Values(UnrecordablePath{"fifo.oni", true, "is not a regular file (a FIFO, a device or a socket)"},
                                           UnrecordablePath{"folder.oni", false, "is a folder, not a file"}),
                         [](const auto& info) { return info.param.fifo ? "Fifo" : "Folder"; });

TEST_F(DummyDevice, AnEmptyRecordPathFailsInitAndTheParametersComeAndGoWithTheFlag)
{
    DrivenBlock block(kExtractor, kCatalog);
    DummyModes(block);
    ASSERT_TRUE(block.SetInt("Depth_Format", 0));
    ASSERT_TRUE(block.SetInt("Image_Format", 0));
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetBool("RecordCapturedStreams", true));
    EXPECT_EQ(block.signatureChanges, before + 1);
    auto* parameters = Pins(block.Block()).GetParameters();
    const int count = parameters->GetCount();
    ASSERT_GE(count, 4);
    EXPECT_EQ(std::string(parameters->GetAt(count - 4)->GetID()), "Record_Path");
    EXPECT_EQ(std::string(parameters->GetAt(count - 3)->GetID()), "AutoStart_Recording");
    EXPECT_EQ(std::string(parameters->GetAt(count - 2)->GetID()), "Start_Recording");
    EXPECT_EQ(std::string(parameters->GetAt(count - 1)->GetID()), "Stop_Recording");
    EXPECT_FALSE(block.Start());
    EXPECT_NE(Joined(block.Messages()).find(":\nDevice 1 Error: creating recorder failed: "), std::string::npos)
        << Joined(block.Messages());
    block.Finish();
    ASSERT_TRUE(block.SetBool("RecordCapturedStreams", false));
    EXPECT_EQ(Pins(block.Block()).GetParameters()->GetCount(), count - 4);
    EXPECT_FALSE(Pins(block.Block()).GetParameters()->Contains("Record_Path"));
}

TEST_F(DummyDevice, AnUnsupportedModeFailsListingTheModesThereAre)
{
    DrivenBlock block(kExtractor, kCatalog);
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    EXPECT_FALSE(block.Start());
    const std::string messages = Joined(block.Messages());
    EXPECT_NE(messages.find("Error: depth with resolution 640x480 @30 FPS pixelformat: 1 mm is not supported\n"
                            "Supported values are:\n"),
              std::string::npos)
        << messages;
    EXPECT_NE(messages.find("\t320x240 @30 FPS Pixel format 1 mm\n"), std::string::npos) << messages;
    block.Finish();
}

TEST_F(DummyDevice, InfraredFailsOnADeviceWithoutIt)
{
    DrivenBlock block(kExtractor, kCatalog);
    DummyModes(block);
    ASSERT_TRUE(block.SetInt("Image_Output", 1));
    EXPECT_FALSE(block.Start());
    EXPECT_NE(Joined(block.Messages()).find("Device 1: Error connecting ir stream, the selected device doesn't "
                                            "support ir streams\n"),
              std::string::npos)
        << Joined(block.Messages());
    block.Finish();
}

TEST_F(DummyDevice, TwoBlocksShareOneTrackerInitialisation)
{
    ::setenv("QEV_RGBD_SIMULATED", "1", 1);
    DrivenBlock first(kExtractor, kCatalog);
    DrivenBlock second(kExtractor, kCatalog);
    for (DrivenBlock* block : {&first, &second}) {
        DummyModes(*block, 2);
        ASSERT_TRUE(block->SetInt("Depth_Format", 0));
        ASSERT_TRUE(block->SetInt("Image_Format", 0));
    }
    ASSERT_TRUE(first.Start()) << Joined(first.Messages());
    ASSERT_TRUE(second.Start()) << Joined(second.Messages());
    EXPECT_NE(Joined(first.Messages()).find("Initializing NITE \n"), std::string::npos);
    EXPECT_EQ(Joined(second.Messages()).find("Initializing NITE"), std::string::npos);
    first.Finish();
    EXPECT_EQ(Joined(first.Messages()).find("Shutting down NITE"), std::string::npos);
    second.Finish();
    EXPECT_NE(Joined(second.Messages()).find("Shutting down NITE...\n"), std::string::npos);
}

// The simulated tracker's person on the Dummy device: new in its first
// frame, then calibrated and tracked, one user per frame with its head where
// the synthetic scene puts it.
TEST_F(DummyDevice, TheSimulatedTrackerGivesOneTrackedUserPerFrame)
{
    ::setenv("QEV_RGBD_SIMULATED", "1", 1);
    DrivenBlock block(kExtractor, kCatalog);
    DummyModes(block, 2);
    ASSERT_TRUE(block.SetInt("Depth_Format", 0));
    ASSERT_TRUE(block.SetInt("Image_Format", 0));
    ASSERT_TRUE(block.Start()) << Joined(block.Messages());
    IK_User* tracked = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!tracked && std::chrono::steady_clock::now() < deadline) {
        ASSERT_TRUE(block.Execute());
        if (block.Renewed("Users_1")) {
            auto& users = dynamic_cast<ILabelledSet&>(*block.Output("Users_1"));
            ASSERT_EQ(users.GetCount(), 1);
            auto& user = dynamic_cast<IK_User&>(*users.GetItem("User 1"));
            if (user.GetStatus() == kUserTracking && user.GetSkeleton2D()->Contains("head"))
                tracked = &user;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_NE(tracked, nullptr) << Joined(block.Messages());
    EXPECT_EQ(tracked->GetSkeleton3D()->GetCount(), 16);
    const auto& head = dynamic_cast<const IPoint2DDouble&>(*tracked->GetSkeleton2D()->GetItem("head"));
    // The synthetic scene's person's head, seen by the tracker's 320 x 240 depth.
    const rgbd::ScenePoint sceneHead = rgbd::ScenePersonPoint(rgbd::kSceneHead);
    EXPECT_NEAR(head.GetY(), (120.0 - openni2::SimulatedFocalLength(320) * sceneHead.y / sceneHead.z) / 240.0, 1e-4);
    EXPECT_GT(tracked->GetBlob()->GetPixelCount(), 0);
    EXPECT_TRUE(block.WaitForMessage("Device 1: New User 1\n"));
    EXPECT_TRUE(block.WaitForMessage("Device 1: Tracking User 1\n"));
    block.Finish();
}

TEST_F(DummyDevice, WithoutATrackerOnlySkeletonTypeNoneRuns)
{
    DrivenBlock block(kExtractor, kCatalog);
    DummyModes(block, 2);
    EXPECT_FALSE(block.Start());
    EXPECT_NE(Joined(block.Messages()).find(":\nNiTE2 is not installed! \n"), std::string::npos)
        << Joined(block.Messages());
    block.Finish();
}

struct RedistCase {
    const char* name;
    const char* value;  // unset when null
    bool passes;
};
void PrintTo(const RedistCase& c, std::ostream* out) { *out << c.name; }

class OpenNI2Redist : public DummyDevice, public ::testing::WithParamInterface<RedistCase> {};

TEST_P(OpenNI2Redist, TheVariableMustNameAFolderHoldingTheLibrary)
{
    const RedistCase& c = GetParam();
    if (c.value)
        ::setenv("OPENNI2_REDIST", c.value, 1);
    DrivenBlock block(kExtractor, kCatalog);
    DummyModes(block);
    ASSERT_TRUE(block.SetInt("Depth_Format", 0));
    ASSERT_TRUE(block.SetInt("Image_Format", 0));
    EXPECT_EQ(block.Start(), c.passes) << Joined(block.Messages());
    const std::string messages = Joined(block.Messages());
    EXPECT_EQ(messages.find("Could not find OpenNi files in the default path, please check OpenNi installation or "
                            "edit "),
              c.passes ? std::string::npos : messages.find("Could not find"))
        << messages;
    if (!c.passes) {
        EXPECT_NE(messages.find("/OpenNI.ini file to point OpenNi redist folder\n"), std::string::npos) << messages;
    }
    block.Finish();
    ::unsetenv("OPENNI2_REDIST");
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenNI2Redist,
    ::testing::Values(RedistCase{"unset", nullptr, true}, RedistCase{"system_folder", QEV_OPENNI2_LIBRARY_FOLDER, true},
                      RedistCase{"windows_folder", "C:/Program Files/OpenNI2/", false},
                      RedistCase{"windows_redist", "C:/Program Files/OpenNI2/Redist/", false},
                      RedistCase{"missing_folder", "/nonexistent/OpenNI2", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace extractor_setup_test
