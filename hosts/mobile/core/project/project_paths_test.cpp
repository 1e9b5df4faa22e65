#include "hosts/mobile/core/project/project_paths.h"

#include "hosts/mobile/testing/test_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace Qev::mobile {
namespace project_paths_test {

// Real folders under a temporary root R: R/proj (the project's, with logs/),
// R/data, and R/link, a symbolic link to R/proj. The project file R/proj/a.qevrad
// itself need not exist.
class ProjectPaths : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE((root / "proj/logs").createDirectory());
        ASSERT_TRUE((root / "data").createDirectory());
        ASSERT_EQ(::symlink((root / "proj").getFullPathName().toRawUTF8(), (root / "link").getFullPathName().toRawUTF8()), 0);
    }

    juce::String at(const juce::String& relative) const { return (root / relative).getFullPathName(); }
    juce::String projectFile() const { return at("proj/a.qevrad"); }

    testing::TemporaryFolder root;
};

TEST_F(ProjectPaths, StoredFormsOfTheWorkedExamples)
{
    struct Case { juce::String path; juce::String stored; };
    const Case cases[] = {
        {at("data/log.txt"), "../data/log.txt"},
        {at("proj/logs/x.txt"), "logs/x.txt"},
        {"logs/x.txt", "relative:logs/x.txt"},
        {at("proj/log.txt"), "log.txt"},
        {at("link/logs/x.txt"), "logs/x.txt"},  // through the link: the same folder
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(makeProjectRelativePath(c.path, projectFile()), c.stored) << c.path;
    EXPECT_EQ(makeProjectRelativePath(at("data/log.txt"), ""), at("data/log.txt"));
}

TEST_F(ProjectPaths, ResolvedFormsOfTheWorkedExamples)
{
    struct Case { juce::String stored; juce::String path; };
    const Case cases[] = {
        {"relative:logs/x.txt", "logs/x.txt"},
        {"log.txt", at("proj/log.txt")},
        {at("data/log.txt"), at("data/log.txt")},
        {"../data/log.txt", at("data/log.txt")},
        {"logs\\x.txt", at("proj/logs/x.txt")},  // written elsewhere with '\'
        {"./a/../logs/./y.txt", at("proj/logs/y.txt")},
        {"missing/z.txt", at("proj/missing/z.txt")},
        {"", ""},  // no log file stays no log file, not the project's folder
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveProjectRelativePath(c.stored, projectFile()), c.path) << c.stored;
    EXPECT_EQ(resolveProjectRelativePath("log.txt", ""), "log.txt");
}

TEST_F(ProjectPaths, AStoredAbsolutePathResolvesToItself)
{
    for (const auto* relative : {"data/log.txt", "proj/logs/x.txt", "proj/a.qevrad", "x.txt"}) {
        const auto path = at(relative);
        EXPECT_EQ(resolveProjectRelativePath(makeProjectRelativePath(path, projectFile()), projectFile()), path);
    }
}

TEST_F(ProjectPaths, SharedFoldersAreTheSameExistingDirectories)
{
    struct Case { juce::String target; juce::String base; juce::String relative; };
    const Case cases[] = {
        {at("proj/logs/x.txt"), at("proj/"), "logs/x.txt"},        // trailing separator on the base
        {at("proj/logs/x.txt"), at("link"), "logs/x.txt"},
        {at("data"), at("proj/logs"), "../../data"},
        {at("proj"), at("proj"), ""},
        // A folder that does not exist ends the shared part, even under the same name.
        {at("ghost/sub/x.txt"), at("ghost/sub"), "../../ghost/sub/x.txt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(relativePath(c.target, c.base), c.relative) << c.target << " from " << c.base;
}

}  // namespace project_paths_test
}  // namespace Qev::mobile
