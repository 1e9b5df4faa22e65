#include "common/system/environment.h"

#include <gtest/gtest.h>

#include <boost/algorithm/string/replace.hpp>
#include <boost/filesystem/operations.hpp>

#include "common/system/test_fixtures/scoped_state.h"

namespace environment_test {

namespace fs = boost::filesystem;
using fixture::ScopedFolder;
using fixture::ScopedVariable;
using Items = std::list<std::string>;

constexpr const char* kVariable = "QEV_SYSTEM_TEST_LIST";

// ---- Writing and reading lists ---------------------------------------------

struct ListCase {
    Items items;
    std::string text;
};

class EnvironmentList : public ::testing::TestWithParam<ListCase> {};

TEST_P(EnvironmentList, IsWrittenJoinedAndReadBack)
{
    const ListCase& c = GetParam();
    ScopedVariable variable(kVariable, std::nullopt);
    tqc::SetEnvironmentVariableList(kVariable, c.items);
    EXPECT_EQ(variable.Value(), c.text);
    EXPECT_EQ(tqc::GetEnvironmentVariableList(kVariable), c.items);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnvironmentList, ::testing::Values(
    ListCase{{}, ""},
    ListCase{{"/usr/bin", "/bin"}, "/usr/bin:/bin"},
    ListCase{{"a:b", "c*d"}, "a*:b:c**d"},
    ListCase{{"a", ""}, "a::"},
    ListCase{{""}, ":"}));

TEST(EnvironmentListReading, SplitsTextsWrittenByOthers)
{
    struct Case {
        std::optional<std::string> text;
        Items items;
    };
    const Case cases[] = {
        {std::nullopt, {}},
        {"", {}},
        {"a*b:c", {"a*b", "c"}},   // an escape before another character stays
        {"a:", {"a"}},             // a trailing separator adds no empty item
        {"::", {"", ""}},
    };
    for (const Case& c : cases) {
        ScopedVariable variable(kVariable, c.text);
        EXPECT_EQ(tqc::GetEnvironmentVariableList(kVariable), c.items) << c.text.value_or("(unset)");
    }
}

TEST(EnvironmentListWriting, RefusedNamesGiveTheVariableAndValue)
{
    const std::string names[] = {"", "BAD=NAME"};
    for (const std::string& name : names) {
        try {
            tqc::SetEnvironmentVariableList(name, {"x", "y"});
            ADD_FAILURE() << "no failure for " << name;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), "Failed to set value \"x:y\" to environment variable \"" + name + "\". ");
        }
    }
}

TEST(EnvironmentListWriting, ANulCharacterIsRefusedNotCut)
{
    ScopedVariable variable(kVariable, "before");
    EXPECT_THROW(tqc::SetEnvironmentVariableList(std::string(kVariable) + '\0' + "X", {"x"}), std::runtime_error);
    EXPECT_THROW(tqc::SetEnvironmentVariableList(kVariable, {std::string("x\0y", 3)}), std::runtime_error);
    EXPECT_EQ(variable.Value(), "before");
}

// ---- Adding values ---------------------------------------------------------

TEST(EnvironmentValues, AreAddedOnceAtEitherEnd)
{
    enum class Op { append, prepend };
    struct Step {
        Op op;
        std::string value;
        bool added;
        std::string text;
    };
    const Step steps[] = {
        {Op::append, "a", true, "a"},  // to an unset variable
        {Op::append, "a", false, "a"},
        {Op::prepend, "b", true, "b:a"},
        {Op::prepend, "a", false, "b:a"},
        {Op::append, "A", true, "b:a:A"},  // the comparison is case-sensitive
        {Op::append, "c:d", true, "b:a:A:c*:d"},
        {Op::prepend, "c:d", false, "b:a:A:c*:d"},
    };
    ScopedVariable variable(kVariable, std::nullopt);
    for (const Step& step : steps) {
        const bool added = step.op == Op::append ? tqc::AppendEnvironmentVariableValue(kVariable, step.value)
                                                 : tqc::PrependEnvironmentVariableValue(kVariable, step.value);
        EXPECT_EQ(added, step.added) << step.value;
        EXPECT_EQ(variable.Value(), step.text) << step.value;
    }
}

// ---- Folders in PATH -------------------------------------------------------

// A folder tree for the PATH cases: {m} and {other} exist, {link} is a
// symbolic link to {m}, {missing} does not exist.
class PathFolders : public ::testing::Test {
protected:
    PathFolders()
    {
        fs::create_directory(root_.path() / "m");
        fs::create_directory(root_.path() / "other");
        fs::create_directory_symlink(root_.path() / "m", root_.path() / "link");
    }

    std::string Expand(std::string text) const
    {
        for (const char* name : {"m", "other", "link", "missing"})
            boost::replace_all(text, std::string("{") + name + "}", (root_.path() / name).string());
        return text;
    }

    ScopedFolder root_;
};

TEST_F(PathFolders, AreAddedUnlessTheSameFolderIsThere)
{
    enum class Op { append, prepend };
    struct Case {
        std::optional<std::string> path;
        Op op;
        std::string folder;
        bool added;
        std::string result;
    };
    const Case cases[] = {
        {"{other}:{missing}", Op::append, "{m}", true, "{other}:{missing}:{m}"},
        {"{other}:{missing}", Op::prepend, "{m}", true, "{m}:{other}:{missing}"},
        {std::nullopt, Op::append, "{m}", true, "{m}"},
        {"{other}:{m}/", Op::append, "{m}", false, "{other}:{m}/"},   // trailing separator
        {"{m}//.", Op::prepend, "{m}", false, "{m}//."},
        {"{other}/../m", Op::append, "{m}", false, "{other}/../m"},
        {"{link}", Op::append, "{m}", false, "{link}"},                // the same folder through a link
        {"'{m}'", Op::append, "{m}", false, "'{m}'"},                  // quotes are not part of the folder
        {"\"{other}\"", Op::append, "{m}", true, "\"{other}\":{m}"},   // and are written back unchanged
        {"{missing}", Op::append, "{missing}", true, "{missing}:{missing}"},  // cannot be compared
        // The other entries stay byte for byte: PATH escapes nothing, and an
        // empty entry (the current folder) is an entry.
        {"{other}*x:{missing}**:", Op::append, "{m}", true, "{other}*x:{missing}**::{m}"},
        {":{other}", Op::prepend, "{m}", true, "{m}::{other}"},
        {"{other}::{missing}*:{missing}", Op::append, "{m}", true, "{other}::{missing}*:{missing}:{m}"},
        {"", Op::append, "{m}", true, "{m}"},
        {"{other}", Op::append, "{m}:x", false, "{other}"},  // PATH cannot hold a ':' in a folder
    };
    for (const Case& c : cases) {
        ScopedVariable path("PATH", c.path ? std::optional<std::string>(Expand(*c.path)) : std::nullopt);
        const fs::path folder(Expand(c.folder));
        const bool added = c.op == Op::append ? tqc::AppendFolderToPath(folder) : tqc::PrependFolderToPath(folder);
        EXPECT_EQ(added, c.added) << c.path.value_or("(unset)");
        EXPECT_EQ(path.Value(), Expand(c.result)) << c.path.value_or("(unset)");
    }
}

TEST_F(PathFolders, AreListedWithoutQuotes)
{
    ScopedVariable path("PATH", Expand("'{m}':\"/usr/local/my bin\":relative:/a'b\""));
    const std::list<fs::path> expected = {root_.path() / "m", "/usr/local/my bin", "relative", "/ab"};
    EXPECT_EQ(tqc::GetPathFolders(), expected);
    ScopedVariable starred("PATH", "/a*b::/c*:");
    EXPECT_EQ(tqc::GetPathFolders(), (std::list<fs::path>{"/a*b", "", "/c*", ""}));
}

}  // namespace environment_test
