#include "hosts/editor/core/console.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "common/files/test_folder.h"
#include "hosts/editor/core/editor_strings.h"

namespace console_test {

using namespace qev::editor;
using tqc::testing::ReadAll;
using tqc::testing::TestFolder;
namespace fs = std::filesystem;

struct Line {
    int level;
    std::string text;
    std::string reference;
    bool operator==(const Line&) const = default;
};

class RecordingView : public IConsoleView {
 public:
    void AddConsoleLine(int level, const std::string& line, const char* reference) override
    {
        lines.push_back({level, line, reference ? reference : ""});
    }
    std::vector<Line> lines;
};

class RecordingPresenter : public IMessagePresenter {
 public:
    int ShowMessageBox(const std::string& text, const std::string& title, unsigned type) override
    {
        boxes.push_back({text, title, type});
        return answer;
    }
    struct Box {
        std::string text;
        std::string title;
        unsigned type;
    };
    std::vector<Box> boxes;
    int answer = IDOK;
};

// 2026-03-04 05:06:07 local time, whatever the time zone.
std::time_t FixedTime()
{
    std::tm t{};
    t.tm_year = 126;
    t.tm_mon = 2;
    t.tm_mday = 4;
    t.tm_hour = 5;
    t.tm_min = 6;
    t.tm_sec = 7;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

std::set<std::string> FilesOf(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

class ConsoleTest : public ::testing::Test {
 protected:
    static void SetUpTestSuite() { RegisterEditorStrings(nullptr); }

    RecordingView view;
    RecordingPresenter presenter;
    CConsole console{&view, nullptr, &presenter};
};

TEST_F(ConsoleTest, MessagesAreCutIntoLinesOfTheConsolesWidth)
{
    const std::string a115(115, 'a');
    const struct {
        const char* what;
        int level;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"300 characters", kMessage, std::string(300, 'x'),
         {"MSG> " + std::string(115, 'x') + "\n", "MSG> " + std::string(115, 'x') + "\n", "MSG> " + std::string(70, 'x')}},
        {"two line ends", kMessage, "A\n\nB\n", {"MSG> A\n", "MSG> \n", "MSG> B\n"}},
        {"a full line before its line end", kWarning, a115 + "\nb\n", {"WRN> " + a115 + "\n", "WRN> b\n"}},
        {"each level's prefix", kCriticalError, "end\n", {"CER> end\n"}},
        {"characters are not split", kError, std::string(114, 'e') + "\xC3\xA9\xC3\xA9\n",
         {"ERR> " + std::string(114, 'e') + "\xC3\xA9\n", "ERR> \xC3\xA9\n"}},
        // Words whole: each line ends after a word's space, and the next begins with the next word.
        {"words kept whole", kWarning, std::string(110, 'w') + " twelve chars and more\n",
         {"WRN> " + std::string(110, 'w') + " \n", "WRN> twelve chars and more\n"}},
        {"a word that ends a full line", kMessage, a115 + " next\n", {"MSG> " + a115 + "\n", "MSG>  next\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view.lines.clear();
        console.PrintMessage(c.level, c.text.c_str(), "ref");
        std::vector<std::string> texts;
        for (const Line& line : view.lines) {
            texts.push_back(line.text);
            EXPECT_EQ(line.level, c.level);
            EXPECT_EQ(line.reference, "ref");
        }
        EXPECT_EQ(texts, c.lines);
        console.PrintMessage(c.level, "\n");  // back to a line start
    }
}

TEST_F(ConsoleTest, AMessageWithoutALineEndIsContinuedByTheNext)
{
    console.ConsoleMessage(30013);
    EXPECT_EQ(console.GetColumn(), 27);
    console.ConsoleError(30014);
    EXPECT_EQ(view.lines, (std::vector<Line>{{kMessage, "MSG> Loading Kernel DLL... ", ""}, {kError, "Ok\n", ""}}));
    EXPECT_EQ(console.GetColumn(), 0);
    // An open line counts towards the width.
    view.lines.clear();
    console.PrintMessage(kMessage, std::string(100, 'a').c_str());
    console.PrintMessage(kMessage, std::string(30, 'b').c_str());
    ASSERT_EQ(view.lines.size(), 3u);
    EXPECT_EQ(view.lines[1].text, std::string(15, 'b') + "\n");
    EXPECT_EQ(view.lines[2].text, "MSG> " + std::string(15, 'b'));
}

TEST_F(ConsoleTest, AHiddenLevelLeavesNoTrace)
{
    TestFolder folder;
    CMessageLog log(&presenter, FixedTime);
    log.Configure(true, folder.Path(), 0, "/");
    log.Open();
    CConsole logged(&view, &log, &presenter);
    logged.SetShown(kDebug, false);
    logged.PrintMessage(kMessage, "open");
    logged.PrintMessage(kDebug, "hidden\n");
    logged.PrintMessage(kMessage, " line\n");
    EXPECT_EQ(view.lines, (std::vector<Line>{{kMessage, "MSG> open", ""}, {kMessage, " line\n", ""}}));
    log.Close();
    EXPECT_EQ(ReadAll(log.GetFileName()), "[2026-03-04_05.06.07] MSG> open[2026-03-04_05.06.07]  line\n");
}

TEST_F(ConsoleTest, FormattingTakesTheStringTableAndCutsLongTexts)
{
    console.ConsolePrint(kWarning, "1:View:2", 30024, "Base");
    EXPECT_EQ(view.lines.back(), (Line{kWarning, "WRN> Catalog Name:\tBase\n", "1:View:2"}));
    EXPECT_EQ(FormatString(30021, std::string(2000, 'p').c_str()).size(), 1023u);
    EXPECT_EQ(FormatString(29999), "");
}

TEST_F(ConsoleTest, MessageBoxesHaveTheirLevelsTitleAndIcon)
{
    presenter.answer = IDNO;
    EXPECT_EQ(console.QuestionBox(MB_YESNO, 30048, 3), IDNO);
    console.ErrorBox(30151);
    console.CriticalErrorBox(30011);
    console.WarningBox(30050);
    ASSERT_EQ(presenter.boxes.size(), 4u);
    EXPECT_EQ(presenter.boxes[0].text, "There are currently 3 patches running. Close them and quit?");
    EXPECT_EQ(presenter.boxes[0].title, "Qevra Question");
    EXPECT_EQ(presenter.boxes[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(presenter.boxes[1].title, "Qevra Error");
    EXPECT_EQ(presenter.boxes[1].type, MB_ICONERROR);
    EXPECT_EQ(presenter.boxes[2].title, "Qevra Critical Error");
    EXPECT_EQ(presenter.boxes[3].title, "Qevra Warning");
    EXPECT_EQ(presenter.boxes[3].type, MB_ICONWARNING);
}

TEST(MessageLog, OpensTheFirstFreeNameOfTheSecondInAFolderBesideTheProgram)
{
    RegisterEditorStrings(nullptr);
    TestFolder program;
    program.MakeFolder("Log");
    program.Write("Log/2026-03-04_05.06.07_0.txt", "older");
    CMessageLog log(nullptr, FixedTime);
    log.Configure(true, ".\\Log", 4096, program.Path());
    log.Open();
    ASSERT_TRUE(log.IsOpen());
    EXPECT_EQ(log.GetFileName(), program / "Log/2026-03-04_05.06.07_1.txt");
    EXPECT_EQ(ReadAll(program / "Log/2026-03-04_05.06.07_0.txt"), "older");
    log.Open();  // already open: nothing changes
    EXPECT_EQ(log.GetFileName(), program / "Log/2026-03-04_05.06.07_1.txt");
}

TEST(MessageLog, AFolderThatCannotBeMadeSwitchesLoggingOffWithOneBox)
{
    RegisterEditorStrings(nullptr);
    TestFolder program;
    program.Write("blocked", "a file where the folder should be");
    RecordingPresenter presenter;
    CMessageLog log(&presenter, FixedTime);
    log.Configure(true, "blocked/Log", 1, program.Path());
    log.Open();
    log.Open();
    EXPECT_FALSE(log.IsOpen());
    EXPECT_FALSE(log.IsLogging());
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0].text, "Error creating message log file. The message logging will be disabled.");
    EXPECT_EQ(presenter.boxes[0].title, "Qevra Error");
    log.WriteLine("nowhere\n");
}

TEST(MessageLog, ClosingRemovesTheOldestLogFilesUntilTheyFitTheQuota)
{
    TestFolder folder;
    for (int day = 1; day <= 5; ++day)
        folder.Write("2026-01-0" + std::to_string(day) + "_10.00.00_0.txt", std::string(400, 'o'));
    folder.Write("notes.txt", std::string(5000, 'n'));
    folder.MakeFolder("2026-01-00_10.00.00_0.txt");  // a folder, not a log file
    CMessageLog log(nullptr, FixedTime);
    log.Configure(true, folder.Path(), 1, "/");
    log.Open();
    log.Close();
    // 2000 bytes of old logs and an empty new one: the three oldest go.
    EXPECT_EQ(FilesOf(folder.Path()), (std::set<std::string>{"2026-01-00_10.00.00_0.txt", "2026-01-04_10.00.00_0.txt",
                                                            "2026-01-05_10.00.00_0.txt", "2026-03-04_05.06.07_0.txt",
                                                            "notes.txt"}));
}

TEST(MessageLog, AFileThatOutgrowsTheQuotaIsRotatedAndTheOldestRemoved)
{
    TestFolder folder;
    // A clock that moves on a minute at every reading.
    std::time_t now = FixedTime();
    CMessageLog log(nullptr, [&] { return now += 60; });
    log.Configure(true, folder.Path(), 1, "/");
    log.Open();  // 05.07
    const std::string line = std::string(200, 'x') + "\n";  // 223 bytes with its time stamp
    const auto write = [&](int count) {
        for (int i = 0; i < count; ++i)
            log.WriteLine(line);
    };
    write(5);  // 1115 bytes: rotated; the file just closed stays although it alone is over the quota
    EXPECT_EQ(FilesOf(folder.Path()), (std::set<std::string>{"2026-03-04_05.07.07_0.txt", "2026-03-04_05.13.07_0.txt"}));
    write(5);  // rotated again: the oldest goes
    EXPECT_EQ(FilesOf(folder.Path()), (std::set<std::string>{"2026-03-04_05.13.07_0.txt", "2026-03-04_05.19.07_0.txt"}));
    write(2);
    log.Close();
    EXPECT_EQ(FilesOf(folder.Path()), (std::set<std::string>{"2026-03-04_05.19.07_0.txt"}));
    EXPECT_EQ(fs::file_size(folder / "2026-03-04_05.19.07_0.txt"), 2u * 223u);

    log.Configure(true, folder.Path(), 0, "/");
    log.Open();
    write(20);
    log.Close();
    EXPECT_EQ(fs::file_size(log.GetFileName()), 20u * 223u);  // no quota: one file, all kept
    EXPECT_EQ(FilesOf(folder.Path()).size(), 2u);
}

}  // namespace console_test
