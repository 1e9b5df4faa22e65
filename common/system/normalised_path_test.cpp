#include "common/system/normalised_path.h"

#include <gtest/gtest.h>

#include <boost/filesystem/operations.hpp>

#include "common/system/test_fixtures/scoped_state.h"

namespace normalised_path_test {

namespace fs = boost::filesystem;
using Items = std::list<std::string>;

const char* const kTooManyParents = "undefined path, too many \"..\" (references to parent folder)";

// ---- Splitting -------------------------------------------------------------

struct SplitCase {
    std::string path;
    bool lower_case;
    Items items;
};

class SplitNormalisedPath : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitNormalisedPath, ResolvesDotsElementByElement)
{
    const SplitCase& c = GetParam();
    EXPECT_EQ(tqc::SplitNormalisedPath(c.path, c.lower_case), c.items);
}

INSTANTIATE_TEST_SUITE_P(Cases, SplitNormalisedPath, ::testing::Values(
    SplitCase{"/a/./b/../c", true, {"/", "a", "c"}},
    SplitCase{"/Data/A", true, {"/", "data", "a"}},
    SplitCase{"/Data/A", false, {"/", "Data", "A"}},
    SplitCase{"a/b/", false, {"a", "b"}},
    SplitCase{"a//b/.", false, {"a", "b"}},
    SplitCase{"a/..", false, {}},
    SplitCase{"//server/share/x", false, {"//server", "/", "share", "x"}},
    SplitCase{"", false, {}}));

TEST(SplitNormalisedPathErrors, TooManyParentReferencesAreRefused)
{
    for (const char* path : {"../x", "a/../..", "/..", "/a/../../b"}) {
        try {
            tqc::SplitNormalisedPath(path, false);
            ADD_FAILURE() << "no failure for " << path;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), kTooManyParents) << path;
        }
    }
}

TEST(SameNormalisedPath, ComparesTheElements)
{
    struct Case {
        std::string a;
        std::string b;
        bool lower_case;
        bool same;
    };
    const Case cases[] = {
        {"/a/b", "/a/./b/", false, true},
        {"/a/b", "/a/c/../b", false, true},
        {"/a/B", "/a/b", false, false},
        {"/a/B", "/a/b", true, true},
        {"/a/b", "/a", false, false},
        {"/a/b", "a/b", false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tqc::SameNormalisedPath(c.a, c.b, c.lower_case), c.same) << c.a << " vs " << c.b;
}

// ---- Absolute and relative paths -------------------------------------------

TEST(MakeAbsolutePath, PutsTheCurrentDirectoryBeforeARelativePath)
{
    const fs::path current = fs::current_path();
    EXPECT_EQ(tqc::MakeAbsolutePath("x/y"), current / "x/y");
    EXPECT_EQ(tqc::MakeAbsolutePath(""), current);
    EXPECT_EQ(tqc::MakeAbsolutePath("/x/../y"), fs::path("/x/../y"));
}

TEST(MakeAbsolutePath, ReportsAnUnreadableCurrentDirectory)
{
    fixture::ScopedFolder root;
    const fs::path gone = root.path() / "gone";
    fs::create_directory(gone);
    fixture::ScopedCurrentDirectory inside(gone);
    fs::remove(gone);
    try {
        tqc::MakeAbsolutePath("x");
        ADD_FAILURE() << "no failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot retrieve current directory");
    }
}

struct RelativeCase {
    std::string path;
    std::string base;
    std::string result;
};

class MakeRelativePath : public ::testing::TestWithParam<RelativeCase> {};

TEST_P(MakeRelativePath, ClimbsOutOfTheBaseAndDownToThePath)
{
    const RelativeCase& c = GetParam();
    EXPECT_EQ(tqc::MakeRelativePath(c.path, c.base), fs::path(c.result));
}

INSTANTIATE_TEST_SUITE_P(Cases, MakeRelativePath, ::testing::Values(
    RelativeCase{"/a/x/y", "/a/b/c", "../../x/y"},
    RelativeCase{"/a/b/c", "/a/b/c", "."},
    RelativeCase{"/a/b/c", "/a/b/c/", "."},
    RelativeCase{"/a/b", "/a", "b"},
    RelativeCase{"/a", "/a/b", ".."},
    RelativeCase{"/x", "/", "x"},
    RelativeCase{"x/y", "/a", "x/y"},                   // a relative path comes back unchanged
    RelativeCase{"//server/x", "/a", "//server/x"},     // no relative way to another root
    RelativeCase{"/Data/A", "/data", "../Data/A"},      // names are case-sensitive
    RelativeCase{"/data/A", "/data", "A"},
    RelativeCase{"/a/b/./c/../d", "/a/e/..", "b/d"},     // dots of both sides are resolved first
    RelativeCase{"/a/bc", "/a/b", "../bc"}));           // elements are compared whole

TEST(MakeRelativePathBase, ARelativeBaseStandsInTheCurrentDirectory)
{
    fixture::ScopedFolder root;
    fs::create_directories(root.path() / "b/c");
    fixture::ScopedCurrentDirectory inside(root.path() / "b");
    EXPECT_EQ(tqc::MakeRelativePath(root.path() / "x", "c"), fs::path("../../x"));
    EXPECT_EQ(tqc::MakeRelativePath(root.path() / "b/c/d", "."), fs::path("c/d"));
}

}  // namespace normalised_path_test
