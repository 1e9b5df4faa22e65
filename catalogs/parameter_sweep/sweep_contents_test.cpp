// The depth recordings the sweep makes: its valid sample passes the walk of
// a recording's structure that the players make before their device layer
// opens the file, and each damaged one is refused there, at an offset
// within the file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "catalogs/parameter_sweep/sweep_contents.h"
#include "common/files/test_folder.h"
#include "common/media/oni_recording.h"

namespace Qev::sweep {

namespace sweep_contents_test {

TEST(SweepContents, TheDepthRecordingSampleIsSoundAndEachDamagedOneIsRefused)
{
    const tqc::testing::TestFolder folder;
    ASSERT_TRUE(HasContents("oni"));
    const std::string sample = MakeValidSample("oni", folder.Path());
    ASSERT_FALSE(sample.empty());
    const tqc::OniRecordingCheck sound = tqc::CheckOniRecording(sample);
    EXPECT_TRUE(sound.sound) << tqc::OniRecordingDamageText(sample, sound);
    const std::vector<HostileContent> damaged = MakeHostileContents("oni", folder.Path());
    EXPECT_GE(damaged.size(), 10u);
    for (const HostileContent& content : damaged) {
        struct stat file {};
        ASSERT_EQ(::stat(content.path.c_str(), &file), 0) << content.label;
        const tqc::OniRecordingCheck check = tqc::CheckOniRecording(content.path);
        EXPECT_FALSE(check.sound) << content.label;
        EXPECT_GE(check.offset, 0) << content.label;
        EXPECT_LE(check.offset, static_cast<std::int64_t>(file.st_size)) << content.label;
        EXPECT_FALSE(check.reason.empty()) << content.label;
    }
}

// The second player's file dialog lists every file: the sweep still gives it
// depth recordings.
TEST(SweepContents, TheSecondRecordingPlayerIsGivenDepthRecordings)
{
    EXPECT_EQ(ExtensionsReadBeyondTheFilter("RGB-D_OpenNI2.0", "OniPlayer2", "File_Path"),
              std::vector<std::string>{"oni"});
    EXPECT_TRUE(ExtensionsReadBeyondTheFilter("RGB-D_OpenNI2.0", "OniPlayer2", "other").empty());
}

}  // namespace sweep_contents_test

}  // namespace Qev::sweep
