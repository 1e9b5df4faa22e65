// The command line's flags and file patterns.
#include "hosts/editor/app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace qev::editor {
namespace command_line_test {

namespace fs = std::filesystem;

class CommandLineTest : public ::testing::Test {
 protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("qev_command_line_" + std::to_string(::getpid()));
        fs::create_directories(folder / "sub.qevx");
        for (const char* name : {"a.qevx", "b.qevx", "c.qevx", "notes.txt", "take [1].qevx"})
            std::ofstream(folder / name) << "x";
        ::mkfifo((folder / "pipe.qevx").c_str(), 0600);
        fs::create_symlink(folder / "a.qevx", folder / "link.qevx");
    }
    void TearDown() override { fs::remove_all(folder); }

    static std::vector<std::string> Sorted(std::vector<std::string> files)
    {
        std::sort(files.begin(), files.end());
        return files;
    }

    fs::path folder;
};

TEST_F(CommandLineTest, TheFourFlagsAfterASlashOrADashInAnyCase)
{
    struct Case {
        std::vector<std::string> arguments;
        bool dde, autoStart, autoClose, closeOnFail;
    };
    for (const Case& c : std::vector<Case>{
             {{"-dde"}, true, false, false, false},
             {{"-DDE"}, true, false, false, false},
             {{"/Dde"}, true, false, false, false},
             {{"/autostart", "-AUTOCLOSE"}, false, true, true, false},
             {{"-CloseOnFail", "/AutoStart"}, false, true, false, true},
             // The framework's own switches and unknown ones change nothing.
             {{"-p", "/pt", "-Register", "-Unregserver", "-Embedding", "-automation", "-"}, false, false, false, false},
         }) {
        const ShellCommand command = ParseCommandLine(c.arguments, folder.string());
        EXPECT_EQ(command.dde, c.dde) << c.arguments[0];
        EXPECT_EQ(command.autoStart, c.autoStart) << c.arguments[0];
        EXPECT_EQ(command.autoClose, c.autoClose) << c.arguments[0];
        EXPECT_EQ(command.closeOnFail, c.closeOnFail) << c.arguments[0];
        EXPECT_TRUE(command.files.empty()) << c.arguments[0];
    }
}

TEST_F(CommandLineTest, PatternsAreExpandedAgainstTheCurrentFolderAndOnlyRegularFilesAreTaken)
{
    const std::string a = (folder / "a.qevx").string(), b = (folder / "b.qevx").string(),
                      c = (folder / "c.qevx").string(), link = (folder / "link.qevx").string(),
                      take = (folder / "take [1].qevx").string();
    // Longer than the system looks at: no file can be checked under it.
    const std::string tooLong = folder.string() + "/" + std::string(70 * 1024, 'd') + ".qevx";
    using Kind = RefusedPath::Kind;
    const std::string sub = (folder / "sub.qevx").string(), pipe = (folder / "pipe.qevx").string();
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> files;
        std::vector<std::pair<std::string, Kind>> refused = {};
    };
    for (const Case& test : std::vector<Case>{
             // "sub.qevx" is a folder, "pipe.qevx" a FIFO: not taken; a link to a file is.
             {{"*.qevx"}, {a, b, c, link, take}},
             {{"-AutoStart", "./b.qevx"}, {b}},
             {{a}, {a}},
             // An absolute path is a path even though it starts with "/".
             {{folder.string() + "/[ab].qevx"}, {a, b}},
             {{"../" + folder.filename().string() + "/c.qevx"}, {c}},
             // A pattern or a name that matches nothing adds nothing; a folder
             // or a FIFO is refused, to be said (was: nothing, silently).
             {{"missing*.qevx", "none.qevx"}, {}},
             {{"sub.qevx"}, {}, {{sub, Kind::kFolder}}},
             {{"pipe.qevx", "a.qevx"}, {a}, {{pipe, Kind::kNotAFile}}},
             {{"/dev/null"}, {}, {{"/dev/null", Kind::kNotAFile}}},
             // A name as it stands is not a pattern: its brackets are text (failed before the mend).
             {{"take [1].qevx"}, {take}},
             {{take}, {take}},
             {{"take [1]*"}, {}},
             // Taken as it stands, so that the hand-over refuses it aloud (was: nothing, silently).
             {{tooLong}, {tooLong}},
             {{"/dde", tooLong.substr(folder.string().size() + 1)}, {tooLong}},
         }) {
        const ShellCommand command = ParseCommandLine(test.arguments, folder.string());
        EXPECT_EQ(Sorted(command.files), test.files) << test.arguments.back();
        std::vector<std::pair<std::string, Kind>> refused;
        for (const RefusedPath& path : command.refused)
            refused.emplace_back(path.path, path.kind);
        EXPECT_EQ(refused, test.refused) << test.arguments.back();
    }
    // Each pattern's matches follow the previous pattern's.
    const ShellCommand ordered = ParseCommandLine({"c.qevx", "a.qevx", "c.qevx"}, folder.string());
    EXPECT_EQ(ordered.files, (std::vector<std::string>{c, a, c}));
}

TEST(CommandLineArgumentsTest, TheProgramsNameIsNotAnArgument)
{
    const char* argv[] = {"QevraGUI", "-dde", "x.qevx"};
    EXPECT_EQ(CommandLineArguments(3, argv), (std::vector<std::string>{"-dde", "x.qevx"}));
}

}  // namespace command_line_test
}  // namespace qev::editor
