// The recorded-file player "OniPlayer" made by class id in the kernel library:
// its signature, the parameters that follow others, and the files it refuses
// to open (the last through the OpenNI 1 run time's player).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/files/test_folder.h"
#include "qev/IScalarDatatypes.h"
#include "sdk/testing/catalog_kernel.h"
#include "catalogs/rgbd_openni/testing/block_pins.h"
#include "sdk/testing/run_state.h"

namespace oni_player_test {

using namespace Qev;
using namespace Qev::testing;
using namespace Qev::testing::rgbd_openni;

constexpr const char* kCatalog = "RGB-D_OpenNI";
constexpr const char* kPlayer = "OniPlayer";

TEST(OniPlayer, ANewBlockShowsTheDefaults)
{
    DrivenBlock block(kPlayer, kCatalog);
    EXPECT_EQ(ParameterIDs(block.Block()),
              (std::vector<std::string>{"NominalFrequency", "File_Path", "Playback_Speed", "Repeat", "StartPlaying",
                                        "StopPlaying", "ReturnToFirstFrame", "Number_Of_Users", "Skeleton_Type",
                                        "Output_Blob", "Coordinate_Type", "Confidence_Threshold",
                                        "SkeletonSmmothing", "FilterUsers", "MaxDistance", "MinArea"}));
    EXPECT_EQ(OutputIDs(block.Block()), (std::vector<std::string>{"Userslist", "WebcamImage", "DepthMap"}));
    EXPECT_EQ(block.GetInt("NominalFrequency"), 30);
    EXPECT_EQ(block.GetInt("MaxDistance"), 10000);
    EXPECT_EQ(block.GetInt("MinArea"), 10000);
    EXPECT_EQ(block.GetInt("Skeleton_Type"), 2);
    EXPECT_TRUE(Parameter(block.Block(), "Output_Blob")->IsEnabled());
    EXPECT_FALSE(Parameter(block.Block(), "File_Path")->IsRunTime());
    EXPECT_FALSE(Parameter(block.Block(), "StartPlaying")->IsDesignTime());
    EXPECT_TRUE(Parameter(block.Block(), "StartPlaying")->IsRunTime());
    EXPECT_DOUBLE_EQ(dynamic_cast<IDouble&>(*Parameter(block.Block(), "SkeletonSmmothing")->GetDatatype()).GetValue(),
                     0.5);
}

TEST(OniPlayer, NoSkeletonDisablesTheBlobOutput)
{
    DrivenBlock block(kPlayer, kCatalog);
    const int before = block.signatureChanges;
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 0));
    EXPECT_FALSE(Parameter(block.Block(), "Output_Blob")->IsEnabled());
    ASSERT_TRUE(block.SetInt("Skeleton_Type", 3));
    EXPECT_TRUE(Parameter(block.Block(), "Output_Blob")->IsEnabled());
    EXPECT_EQ(block.signatureChanges, before + 2);
}

struct RefusedFileCase {
    const char* name;
    const char* file;  // in the test folder; "" for an empty path
    const char* contents;  // null: no such file
    bool fifo;
    const char* message;
};

void PrintTo(const RefusedFileCase& c, std::ostream* out) { *out << c.name; }

class RefusedFiles : public ::testing::TestWithParam<RefusedFileCase> {};

TEST_P(RefusedFiles, FailInitWithTheOpeningError)
{
    const RefusedFileCase& c = GetParam();
#if defined(__SANITIZE_ADDRESS__)
    // Releasing the run time's player node frees one of its events with a
    // size that does not match its allocation, which the address sanitizer
    // stops on: a fault of the run time, not of the block.
    if (c.contents)
        GTEST_SKIP() << "the OpenNI 1 run time's player release under the address sanitizer";
#endif
    tqc::testing::TestFolder folder;
    std::string path;
    if (c.file[0] != '\0') {
        path = folder / c.file;
        if (c.fifo)
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        else if (c.contents)
            std::ofstream(path, std::ios::binary) << c.contents;
    }
    DrivenBlock block(kPlayer, kCatalog);
    ASSERT_TRUE(block.SetString("File_Path", path));
    EXPECT_FALSE(block.Start());
    EXPECT_TRUE(Heard(block, "Error: Opening Recording file failed: ")) << block.Messages().size();
    EXPECT_TRUE(Heard(block, c.message));
    block.Finish();
}

INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFiles,
    ::testing::Values(RefusedFileCase{"missing", "missing.oni", nullptr, false, "missing.oni"},
                      RefusedFileCase{"fifo", "pipe.oni", nullptr, true, "is not a regular file"},
                      // Read by the OpenNI 1 run time's player.
                      RefusedFileCase{"truncated", "broken.oni", "garbagegarbage", false, "The file is corrupted!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace oni_player_test
