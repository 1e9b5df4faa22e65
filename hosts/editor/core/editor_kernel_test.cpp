// The editor's kernel on the real kernel library, copied into a kernel folder
// of the test's own with the patch storage registered in it.
#include "hosts/editor/core/editor_kernel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "common/files/scoped_env.h"
#include "hosts/editor/core/testing_kernel.h"

namespace qev::editor {
namespace editor_kernel_test {

using namespace testing;

// A stored transcript with "<n>" for counts that follow the kernel's own
// catalog (it grows with the kernel), "<any>" for a text of the build.
std::regex TranscriptPattern(const std::string& stored)
{
    std::string pattern;
    for (std::size_t i = 0; i < stored.size();) {
        if (stored.compare(i, 3, "<n>") == 0) {
            pattern += " *[0-9]+";
            i += 3;
        } else if (stored.compare(i, 5, "<any>") == 0) {
            pattern += "[^\n]*";
            i += 5;
        } else {
            if (std::string("\\^$.|?*+()[]{}").find(stored[i]) != std::string::npos)
                pattern += '\\';
            pattern += stored[i++];
        }
    }
    return std::regex(pattern);
}


TEST_F(EditorKernelTest, TheStartUpTranscriptIsTheStoredText)
{
    CEditorKernel kernel(console, [this] { return Tick(); });
    kernel.AttachMessageSink();
    ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
    if (const char* dump = std::getenv("QEV_EDITOR_TRANSCRIPT"))
        std::ofstream(dump) << view.text;
    const std::string stored = ReadFile(std::string(QEV_EDITOR_TEST_DATA) + "/startup_transcript.txt");
    ASSERT_FALSE(stored.empty());
    EXPECT_TRUE(std::regex_match(view.text, TranscriptPattern(stored))) << view.text;
    EXPECT_NE(view.text.find("Qevra Kernel DLL path: \"" + s_folder->kernel + "\"\n"), std::string::npos);
    // Every line of the start-up is a message line; none is cut.
    for (const auto& line : view.lines)
        EXPECT_EQ(line.level, kMessage) << line.text;
    kernel.Shutdown();
    EXPECT_EQ(kernel.GetKernel(), nullptr);
    EXPECT_EQ(kernel.GetLoader(), nullptr);
}

TEST_F(EditorKernelTest, TheQevxExtensionNamesThePatchStorage)
{
    CEditorKernel kernel(console);
    ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
    const StorageRef qevx = kernel.FindStorageForExtension("qevx");
    EXPECT_FALSE(qevx.catalogID.empty());
    EXPECT_FALSE(qevx.classID.empty());
    // Exact extension: neither case nor a leading dot is forgiven.
    EXPECT_EQ(kernel.FindStorageForExtension("QEVX"), StorageRef{});
    EXPECT_EQ(kernel.FindStorageForExtension(".qevx"), StorageRef{});
    EXPECT_EQ(kernel.FindStorageForExtension(""), StorageRef{});
}

TEST_F(EditorKernelTest, AMissingLibraryFailsWithTheLoadersReason)
{
    CEditorKernel kernel(console);
    EXPECT_FALSE(kernel.Start(s_folder->folder / "no_such_kernel.so", settings));
    ASSERT_GE(view.lines.size(), 3u);
    EXPECT_EQ(view.lines.front().text, "MSG> ---------- System Initialization ----------\n");
    // "Ok" is never printed after the failing step.
    EXPECT_EQ(view.text.find("Ok\n"), std::string::npos);
    EXPECT_NE(view.text.find("CER> Error loading the Qevra Kernel: "), std::string::npos) << view.text;
    EXPECT_EQ(kernel.GetKernel(), nullptr);
}

TEST_F(EditorKernelTest, KernelMessagesReachTheConsoleOnTheAttachedThread)
{
    CEditorKernel kernel(console);
    kernel.AttachMessageSink();
    ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
    ASSERT_NE(kernel.GetEventDispatcher(), nullptr);
    view.lines.clear();
    kernel.GetEventDispatcher()->FireMessage(const_cast<Qev::IObject*>(kernel.KernelObject()), kWarning, "from the kernel\n");
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_EQ(view.lines[0].level, kWarning);
    EXPECT_EQ(view.lines[0].text, "WRN> from the kernel\n");
    kernel.Shutdown();
}

TEST_F(EditorKernelTest, KernelPropertiesAreExportedImportedAndReset)
{
    CEditorKernel kernel(console);
    ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
    const std::string file = s_folder->folder / "kernel_settings.qevl";
    kernel.ExportKernelProperties(file);
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_TRUE(fs::exists(file));
    kernel.ImportKernelProperties(file);
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_EQ(presenter.boxes[0],
              "Qevra Warning|Some kernel properties were changed. It is strongly recommended to restart the system.");

    // Reset asks first, No being the default button; No changes nothing.
    presenter.answer = IDNO;
    kernel.ResetKernelProperties();
    ASSERT_EQ(presenter.boxes.size(), 2u);
    EXPECT_EQ(presenter.types[1], MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    presenter.answer = IDYES;
    kernel.ResetKernelProperties();
    ASSERT_EQ(presenter.boxes.size(), 4u);
    EXPECT_EQ(presenter.boxes[3].rfind("Qevra Warning|", 0), 0u);

    // A file that cannot be written (a folder stands in its place): the reason
    // follows the message on a line of its own.
    const std::string folder = s_folder->folder.MakeFolder("a_folder.qevl");
    kernel.ExportKernelProperties(folder);
    ASSERT_EQ(presenter.boxes.size(), 5u);
    EXPECT_EQ(presenter.boxes[4].rfind(
                  "Qevra Error|Error saving kernel properties (may be you need administrative rights?).\r\n", 0),
              0u)
        << presenter.boxes[4];
    kernel.ImportKernelProperties(s_folder->folder / "missing.qevl");
    ASSERT_EQ(presenter.boxes.size(), 6u);
    EXPECT_EQ(presenter.boxes[5].rfind("Qevra Error|Error loading kernel properties.\r\n", 0), 0u) << presenter.boxes[5];
}

TEST_F(EditorKernelTest, ProfilingFollowsTheSettingAndTheToggle)
{
    CEditorKernel kernel(console);
    settings.profilingEnabled = 7;
    ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
    ASSERT_NE(kernel.GetProfiler(), nullptr);
    EXPECT_TRUE(kernel.GetProfiler()->IsEnabled());
    EXPECT_EQ(settings.profilingEnabled, 1);
    kernel.ToggleProfiling(settings);
    EXPECT_FALSE(kernel.GetProfiler()->IsEnabled());
    EXPECT_EQ(settings.profilingEnabled, 0);
}

TEST(EditorKernelFlags, TheSecondAndThirdCatalogClassesSelectTheInitFlags)
{
    struct Case {
        std::array<std::uint32_t, 3> enabled;
        std::int32_t flags;
    };
    for (const Case& c : {Case{{1, 1, 1}, 0x30}, Case{{1, 0, 1}, 0x20}, Case{{1, 1, 0}, 0x10},
                          Case{{0, 0, 0}, 0x00}, Case{{0, 1, 1}, 0x30}}) {
        EditorSettings settings;
        settings.catalogClassEnabled = c.enabled;
        EXPECT_EQ(KernelInitFlags(settings), c.flags);
    }
}

TEST(ProcessPriorityClasses, MapToNiceValuesOrTheRealTimeSchedulerAndOthersToNothing)
{
    struct Case {
        int priorityClass;
        bool known;
        bool realTime;
        int nice;
    };
    for (const Case& c : {Case{0, true, false, 19}, Case{1, true, false, 0}, Case{2, true, false, -10},
                          Case{3, true, true, 0}, Case{4, false, false, 0}, Case{-1, false, false, 0}}) {
        const auto priority = ProcessPriorityFor(c.priorityClass);
        ASSERT_EQ(priority.has_value(), c.known) << c.priorityClass;
        if (priority) {
            EXPECT_EQ(priority->realTime, c.realTime) << c.priorityClass;
            EXPECT_EQ(priority->nice, c.nice) << c.priorityClass;
        }
    }
}

TEST(TrueColour, BelowTwentyFourBitsOnlyWarns)
{
    TranscriptView view;
    CConsole console(&view, nullptr, nullptr);
    RegisterEditorStrings(nullptr);
    EXPECT_TRUE(CheckTrueColour(console, 24));
    EXPECT_TRUE(CheckTrueColour(console, 32));
    EXPECT_TRUE(view.lines.empty());
    EXPECT_FALSE(CheckTrueColour(console, 16));
    ASSERT_EQ(view.lines.size(), 1u);
    EXPECT_EQ(view.lines[0].text, "WRN> A non-truecolor display resolution was detected. This is not recommended.\n");
}

TEST(ObjectReference, IsWrittenInHexAndReadBackOnlyWhenWellFormed)
{
    EXPECT_EQ(MakeObjectReference(0xABCDEF0123ull, "CBlockView", 0x1Full), "ABCDEF0123:CBlockView:1F");
    EXPECT_EQ(MakeObjectReference(0, nullptr, 0), "0:NULL:0");
    const auto read = ParseObjectReference("ABCDEF0123:CBlockView:1f", "CBlockView");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->documentID, 0xABCDEF0123ull);
    EXPECT_EQ(read->objectID, 0x1Full);
    for (const char* bad : {"", "ABC", "ABC:CBlockView", "XYZ:CBlockView:1", "1:CBlockView:", ":CBlockView:1",
                            "1:CLinkView:1", "1:CBlockView:1 ", "10000000000000000:CBlockView:1", "-1:CBlockView:1"})
        EXPECT_FALSE(ParseObjectReference(bad, "CBlockView")) << bad;
}

TEST(AboutTexts, InstallInformationElseTheProgramsOwn)
{
    struct Case {
        const char* version;
        const char* edition;
        const char* shownVersion;
        const char* shownEdition;
    };
    for (const Case& c : {Case{"", "", "4.1.0 <Dev>", "Standard Edition"}, Case{"4.2", "", "4.2", "Standard Edition"},
                          Case{"", "Campus", "4.1.0 <Dev>", "Campus"}, Case{"4.2", "Campus", "4.2", "Campus"}}) {
        const AboutTexts texts = MakeAboutTexts(c.version, c.edition, "4.1.0", "kernel 4");
        EXPECT_EQ(texts.version, c.shownVersion);
        EXPECT_EQ(texts.edition, c.shownEdition);
        EXPECT_EQ(texts.kernelVersion, "kernel 4");
    }
}

// With the FreeFrame catalog registered and a plug-in folder holding one
// that crashes on any call beside a good one, the statistics of the start
// list the refused file and why, as a warning under its catalog.
class EditorKernelPluginsTest : public EditorKernelTest {
 protected:
    static void SetUpTestSuite()
    {
        EditorKernelTest::SetUpTestSuite();
        s_folder->Register(QEV_FREEFRAME_MODULE);
    }
};

TEST_F(EditorKernelPluginsTest, TheStartListsTheRefusedPluginsWithTheirReasons)
{
    tqc::testing::TestFolder plugins;
    fs::create_directories(plugins / "config/Tenquil");
    fs::create_directories(plugins / "folder");
    fs::copy_file(std::string(QEV_HOSTILE_PLUGINS) + "/crash_on_call.so", plugins / "folder/crash_on_call.so");
    fs::copy_file(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/invert.so", plugins / "folder/good.so");
    std::ofstream(plugins / "config/Tenquil/settings.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Tenquil_Settings>\n"
        << "<Key Name=\"SOFTWARE\"><Key Name=\"FreeFrame\"><Value Name=\"FreeFramePluginsPath\" Type=\"String\">"
        << plugins / "folder" << "</Value></Key></Key>\n</Tenquil_Settings>\n";
    const tqc::testing::ScopedEnv config("XDG_CONFIG_DIRS", (plugins / "config").c_str());

    CEditorKernel kernel(console);
    ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
    const std::string line = "WRN> \tRefused plug-in \"" + plugins / "folder/crash_on_call.so" +
                             "\": it crashed in the plug-in scanner (signal 11, ";
    bool listed = false;
    for (const auto& entry : Uncut(view.lines))
        listed = listed || (entry.level == kWarning && entry.text.rfind(line, 0) == 0);
    EXPECT_TRUE(listed) << view.text;
    EXPECT_NE(view.text.find("Free Frame Catalog"), std::string::npos) << view.text;
    kernel.Shutdown();
}

}  // namespace editor_kernel_test
}  // namespace qev::editor
