// The application object on the real kernel, with stand-ins for the platform
// and the main frame: start-up and shut-down, the Shift rules, the settings and
// the session, the shell's files and flags, commands of another instance.
#include "hosts/editor/app/qevra_gui_app.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/module_resources.h"
#include "common/files/scoped_env.h"
#include "hosts/editor/app/command_line.h"
#include "hosts/editor/app/shell_hand_over.h"
#include "hosts/editor/canvas/draw_view.h"
#include "examples/patch_builder.h"
#include "hosts/editor/app/testing_app.h"
#include "hosts/editor/core/testing_document.h"

namespace qev::editor {
namespace {

using namespace testing;
namespace fs = std::filesystem;

class QevraGUIAppTest : public AppTest {
 protected:
    std::string Demo(const std::string& name)
    {
        const fs::path path = s_folder->folder / name;
        fs::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", path, fs::copy_options::overwrite_existing);
        return path.string();
    }
};

TEST_F(QevraGUIAppTest, StartUpAndShutDownRunInTheirOrder)
{
    CTQWinAppExt ext(store);
    ext.SetBaseKeyPath("Qevra");
    ext.WriteProfileInt("EditorSettings", "GridWidth", 20);
    platform.depth = 16;
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance()) << Console();
    EXPECT_TRUE(app->IsInitialized());
    EXPECT_EQ(app->GetSettings().gridWidth, 20);
    EXPECT_FALSE(app->IsTrueColour());
    // The frame is shown before the kernel starts under the lock; the library
    // view comes after; with nothing to open, an empty document.
    EXPECT_EQ(factory.steps, (std::vector<std::string>{"show", "profiling off", "library", "open QevPatch"}));
    EXPECT_EQ(platform.steps.front(), "lock");
    EXPECT_FALSE(app->GetLock()->IsLocked());
    const std::string text = Console();
    EXPECT_EQ(text.rfind("MSG> ---------- System Initialization ----------\n", 0), 0u) << text;
    EXPECT_NE(text.find("WRN> A non-truecolor display resolution was detected."), std::string::npos) << text;
    const std::string closing = std::string("MSG> \nMSG> ") + FindEditorString(IDS_REPORT_PROBLEMS) + "MSG> \n";
    ASSERT_GE(text.size(), closing.size());
    EXPECT_EQ(text.substr(text.size() - closing.size()), closing) << text;

    app->GetSettings().snapToGrid = 0;
    factory.steps.clear();
    app->ExitInstance();
    // The documents close while the kernel still runs.
    EXPECT_EQ(factory.steps, (std::vector<std::string>{"close QevPatch"}));
    EXPECT_EQ(app->GetKernel(), nullptr);
    EXPECT_EQ(ext.GetProfileInt("EditorSettings", "SnapToGrid", 1), 0);
    EXPECT_EQ(ext.GetProfileInt("EditorSettings", "GridWidth", 0), 20);
}

TEST_F(QevraGUIAppTest, ShiftAtStartRunsOnDefaultsAndShiftAtCloseSavesNothing)
{
    CTQWinAppExt ext(store);
    ext.SetBaseKeyPath("Qevra");
    ext.WriteProfileInt("EditorSettings", "GridWidth", 20);
    const std::string path = Demo("session.qevx");
    SaveSession(ext, {path.c_str()}, path.c_str());
    struct Case {
        bool atStart, atClose;
        int grid;
        bool sessionReopened;
        int savedGrid;
    };
    for (const Case& c : std::vector<Case>{{true, true, 10, false, 20}, {false, false, 20, true, 30}}) {
        platform.shift = c.atStart;
        factory.steps.clear();
        auto app = MakeApp();
        ASSERT_TRUE(app->InitInstance());
        EXPECT_EQ(app->GetSettings().gridWidth, c.grid);
        EXPECT_EQ(app->GetDocuments()->GetDocuments().front()->GetPathName() == path, c.sessionReopened);
        app->GetSettings().gridWidth = 30;
        platform.shift = c.atClose;
        ASSERT_TRUE(app->OnMainFrameClosing());
        app->ExitInstance();
        EXPECT_EQ(ext.GetProfileInt("EditorSettings", "GridWidth", 0), c.savedGrid) << c.atStart;
    }
}

TEST_F(QevraGUIAppTest, AFailedStepShowsItsBoxAndEndsTheStartUp)
{
    factory.fails = true;
    auto noFrame = MakeApp();
    EXPECT_FALSE(noFrame->InitInstance());
    ASSERT_EQ(platform.presenter.boxes.size(), 1u);
    EXPECT_EQ(platform.presenter.boxes[0], "Qevra Critical Error|Main frame window creation failed");
    noFrame.reset();

    factory.fails = false;
    platform.presenter.boxes.clear();
    auto noKernel = MakeApp();
    noKernel->SetKernelLibraryPath((s_folder->folder / "missing.so"));
    EXPECT_FALSE(noKernel->InitInstance());
    EXPECT_NE(Console().find("CER> "), std::string::npos) << Console();
    ASSERT_EQ(platform.presenter.boxes.size(), 1u);
    EXPECT_EQ(platform.presenter.boxes[0],
              "Qevra Critical Error|Error initializing the Qevra Kernel. The program will terminate.");
    EXPECT_FALSE(noKernel->GetLock()->IsLocked());
    noKernel->ExitInstance();
}

TEST_F(QevraGUIAppTest, TheShellsFilesOpenAndAutoStartRunsThem)
{
    const std::string first = Demo("first.qevx");
    const std::string second = Demo("second.qevx");
    {
        auto app = MakeApp();
        app->SetShellCommand({{first, second}, true, false, false, false, {}});
        ASSERT_TRUE(app->InitInstance()) << Console();
        const auto documents = app->GetDocuments()->GetDocuments();
        ASSERT_EQ(documents.size(), 2u);
        for (CPatchDocument* document : documents)
            EXPECT_TRUE(document->IsRunning()) << document->GetTitle();
        // Closing stops them after one question.
        platform.presenter.answer = IDYES;
        EXPECT_TRUE(app->OnMainFrameClosing());
        EXPECT_TRUE(app->GetDocuments()->GetRunningDocuments().empty());
        app->ExitInstance();
    }
    // A file that cannot be opened ends the start-up with CloseOnFail, after the others were tried.
    factory.steps.clear();
    auto app = MakeApp();
    app->SetShellCommand({{(s_folder->folder / "missing.qevx"), first}, false, false, true, false, {}});
    EXPECT_FALSE(app->InitInstance());
    EXPECT_EQ(factory.steps.back(), "open first.qevx");
    EXPECT_EQ(app->GetFailedFiles(), std::vector<std::string>{s_folder->folder / "missing.qevx"});
}

TEST_F(QevraGUIAppTest, AutoStartWithAPatternOfThreeFilesOpensAndStartsAllThree)
{
    fs::create_directories(s_folder->folder / std::string("three"));
    for (const char* name : {"three/x.qevx", "three/y.qevx", "three/z.qevx"})
        Demo(name);
    auto app = MakeApp();
    app->SetShellCommand(ParseCommandLine({"/AUTOSTART", "three/*.qevx"}, s_folder->folder.Path()));
    ASSERT_TRUE(app->InitInstance()) << Console();
    const auto documents = app->GetDocuments()->GetDocuments();
    ASSERT_EQ(documents.size(), 3u);
    std::vector<std::string> titles;
    for (CPatchDocument* document : documents) {
        EXPECT_TRUE(document->IsRunning()) << document->GetTitle();
        titles.push_back(document->GetTitle());
    }
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"x.qevx", "y.qevx", "z.qevx"}));
    platform.presenter.answer = IDYES;
    EXPECT_TRUE(app->OnMainFrameClosing());
}

// The start-ups a user types, each over the same recorded session of two
// patches: what is opened, what runs, whether the start-up goes on.
TEST_F(QevraGUIAppTest, TheStartUpsOfTheCommandLineOpenAndStartWhatTheirFlagsSay)
{
    fs::create_directories(s_folder->folder / std::string("three"));
    fs::create_directories(s_folder->folder / std::string("mixed"));
    for (const char* name : {"one.qevx", "s1.qevx", "s2.qevx", "three/x.qevx", "three/y.qevx", "three/z.qevx",
                             "mixed/a.qevx", "mixed/c.qevx"})
        Demo(name);
    std::ofstream(s_folder->folder / std::string("mixed/b.qevx")) << "no patch at all";
    const std::string pipe = s_folder->folder / std::string("pipe.qevx");
    ::unlink(pipe.c_str());
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<CTQString> session = {Demo("s1.qevx").c_str(), Demo("s2.qevx").c_str()};
    struct Case {
        std::vector<std::string> arguments;
        bool shift;
        bool started;
        std::vector<std::string> opened;  // file names in order, "" for a new patch
        bool running;
        std::vector<std::string> failed;
        std::string said = {};  // on the console
    } cases[] = {
        // A file with AutoStart: opened and started.
        {{"-AutoStart", "one.qevx"}, false, true, {"one.qevx"}, true, {}},
        // AutoStart alone: the last session, every reopened patch started.
        {{"/autostart"}, false, true, {"s1.qevx", "s2.qevx"}, true, {}},
        // A pattern of three: all three, nothing started.
        {{"three/*.qevx"}, false, true, {"x.qevx", "y.qevx", "z.qevx"}, false, {}},
        // CloseOnFail with one unreadable among three: all tried, then the end.
        {{"-CLOSEONFAIL", "mixed/*.qevx"}, false, false, {"a.qevx", "c.qevx"}, false, {"mixed/b.qevx"}},
        // dde in any case: nothing opened by itself, neither session nor a new patch.
        {{"-DDE"}, false, true, {}, false, {}},
        // Shift and no file: an empty new patch instead of the session.
        {{}, true, true, {""}, false, {}},
        // The framework's own switches change nothing.
        {{"-p", "/pt", "-Register", "-Embedding", "one.qevx"}, false, true, {"one.qevx"}, false, {}},
        // A folder named: not opened, and said (was: an empty patch and not a word).
        {{"three"}, true, true, {""}, false, {"three"},
         "Error loading patch \"" + std::string(s_folder->folder / std::string("three")) +
             "\": it is a folder, not a patch file"},
        // A FIFO named beside a patch: the patch opened, the FIFO not read and
        // said, and CloseOnFail ends the start.
        {{"-CloseOnFail", "pipe.qevx", "one.qevx"}, false, false, {"one.qevx"}, false, {"pipe.qevx"},
         "Error loading patch \"" + pipe + "\": it is no file of data (a FIFO, a socket or a device) and is not read"},
    };
    CTQWinAppExt ext(store);
    ext.SetBaseKeyPath("Qevra");
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.arguments)
            label += a + " ";
        SaveSession(ext, session, session[0]);
        platform.shift = c.shift;
        auto app = MakeApp();
        app->SetShellCommand(ParseCommandLine(c.arguments, s_folder->folder.Path()));
        EXPECT_EQ(app->InitInstance(), c.started) << label << Console();
        std::vector<std::string> opened;
        for (CPatchDocument* document : app->GetDocuments()->GetDocuments()) {
            opened.push_back(fs::path(document->GetPathName()).filename().string());
            EXPECT_EQ(document->IsRunning(), c.running) << label << opened.back();
        }
        std::sort(opened.begin(), opened.end());
        EXPECT_EQ(opened, c.opened) << label;
        std::vector<std::string> failed;
        for (const std::string& file : app->GetFailedFiles())
            failed.push_back(fs::relative(file, s_folder->folder.Path()).string());
        EXPECT_EQ(failed, c.failed) << label;
        if (!c.said.empty()) {
            // The console's lines joined where it cut them at its width.
            std::string joined = Console();
            for (std::size_t at = joined.find("\nERR> "); at != std::string::npos; at = joined.find("\nERR> ", at))
                joined.erase(at, 6);
            EXPECT_NE(joined.find(c.said), std::string::npos) << label << Console();
        }
        platform.shift = true;  // nothing of this start recorded for the next
        platform.presenter.answer = IDYES;
        if (c.started) {
            EXPECT_TRUE(app->OnMainFrameClosing()) << label;
        }
        app->ExitInstance();
    }
}

TEST_F(QevraGUIAppTest, ADdeStartThatBecomesTheEditorRunsItsOwnFilesAsRequestsOnceStarted)
{
    const std::string own = Demo("own.qevx");
    const fs::path socket = s_folder->folder / std::string("hand-over.socket");
    auto app = MakeApp();
    CShellRequestServer server;
    std::ostringstream err;
    ShellCommand first = ParseCommandLine({"-Dde", "-autostart", own}, s_folder->folder.Path());
    EXPECT_EQ(HandOverToRunningEditor(first, socket.string(), err), std::nullopt);
    TakeShellStart(*app, server, first, socket.string());
    EXPECT_TRUE(app->GetShellCommand().files.empty());
    EXPECT_TRUE(app->GetShellCommand().autoStart);
    EXPECT_EQ(app->QueuedDDECommands(), 1u);
    // A request of another start arrives through the server, on its thread.
    const std::string other = Demo("other.qevx");
    ShellCommand second = ParseCommandLine({"-dde", other}, s_folder->folder.Path());
    EXPECT_EQ(HandOverToRunningEditor(second, socket.string(), err), 0);
    server.Stop();
    platform.RunPosted();
    EXPECT_EQ(app->QueuedDDECommands(), 2u);
    EXPECT_EQ(err.str(), "");
    ASSERT_TRUE(app->InitInstance()) << Console();
    // Nothing of a session and no empty document: the requests' files, started.
    const auto documents = app->GetDocuments()->GetDocuments();
    ASSERT_EQ(documents.size(), 2u);
    EXPECT_EQ(documents[0]->GetPathName(), own);
    EXPECT_EQ(documents[1]->GetPathName(), other);
    EXPECT_TRUE(documents[0]->IsRunning());
    platform.presenter.answer = IDYES;
    EXPECT_TRUE(app->OnMainFrameClosing());
}

TEST_F(QevraGUIAppTest, TheSessionIsRecordedAtCloseAndReopenedWithItsActiveDocument)
{
    const std::string first = Demo("one.qevx");
    const std::string second = Demo("two.qevx");
    {
        auto app = MakeApp();
        app->SetShellCommand({{first, second}, false, false, false, false, {}});
        ASSERT_TRUE(app->InitInstance());
        app->GetDocuments()->OpenDocumentPath(first + "?offset");
        app->NoteActiveDocument(*app->GetDocuments()->GetDocuments().back());
        app->GetDocuments()->NewDocument();  // no file: not recorded
        // A modified document and Cancel: the close is refused.
        app->GetDocuments()->GetDocuments().front()->SetModifiedFlag(true);
        platform.presenter.answer = IDCANCEL;
        EXPECT_FALSE(app->OnMainFrameClosing());
        EXPECT_FALSE(app->IsClosing());
        platform.presenter.answer = IDNO;
        EXPECT_TRUE(app->OnMainFrameClosing());
        app->ExitInstance();
    }
    CTQWinAppExt ext(store);
    ext.SetBaseKeyPath("Qevra");
    const Session session = LoadSession(ext);
    ASSERT_EQ(session.documents.size(), 3u);
    EXPECT_EQ(std::string(session.active.GetString()), first + "?offset");

    factory.steps.clear();
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(factory.steps, (std::vector<std::string>{"show", "profiling off", "library", "open one.qevx",
                                                       "open two.qevx", "activate one.qevx", "open one.qevx - offset",
                                                       "activate one.qevx - offset"}));
}

TEST_F(QevraGUIAppTest, CommandsOfAnotherInstanceWaitForTheStartUpAndTheLock)
{
    const std::string early = Demo("early.qevx");
    const std::string late = Demo("late.qevx");
    auto app = MakeApp();
    EXPECT_TRUE(app->OnDDECommand("[open(\"" + early + "\")]"));
    EXPECT_EQ(app->QueuedDDECommands(), 1u);
    ASSERT_TRUE(app->InitInstance());
    EXPECT_EQ(app->QueuedDDECommands(), 0u);
    EXPECT_NE(app->GetDocuments()->GetDocuments().back()->GetPathName(), "");

    app->GetLock()->Lock();
    EXPECT_TRUE(app->OnDDECommand("[OPEN(\"" + late + "\")]"));
    EXPECT_EQ(app->QueuedDDECommands(), 1u);
    app->GetLock()->Unlock();
    // Run from the event loop after the unlock.
    EXPECT_EQ(app->QueuedDDECommands(), 1u);
    platform.RunPosted();
    EXPECT_EQ(app->QueuedDDECommands(), 0u);
    EXPECT_EQ(app->GetDocuments()->GetDocuments().back()->GetPathName(), late);

    EXPECT_FALSE(app->OnDDECommand("[print(\"" + late + "\")]"));
    EXPECT_FALSE(app->OnDDECommand("[open(\"" + (s_folder->folder / "missing.qevx") + "\")]"));
    struct Case {
        const char* command;
        const char* path;
    };
    for (const Case& c : std::vector<Case>{{"[open(\"a b.qevx\")]", "a b.qevx"},
                                           {" [ Open ( \"x\" ) ] ", "x"},
                                           {"[open(x)]", ""},
                                           {"[open(\"x\")][open(\"y\")]", ""},
                                           {"", ""}})
        EXPECT_EQ(ParseShellOpenCommand(c.command), c.path) << c.command;
}

TEST_F(QevraGUIAppTest, TheCanvassPostedCallsWaitForTheUnlock)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance());
    int ran = 0;
    int wakeUps = 0;
    CTQPostedQueue::Instance().SetWakeUp([&] { ++wakeUps; });
    app->GetLock()->Lock();
    CTQPostedQueue::Instance().Post([&] { ++ran; });
    CTQPostedQueue::Instance().RunPending();
    EXPECT_EQ(ran, 0);
    app->GetLock()->Unlock();
    EXPECT_EQ(wakeUps, 2);
    CTQPostedQueue::Instance().RunPending();
    EXPECT_EQ(ran, 1);
    CTQPostedQueue::Instance().SetWakeUp(nullptr);
}

TEST_F(QevraGUIAppTest, ProfilingAndSaveAllFollowTheKernelAndTheDocuments)
{
    auto app = MakeApp();
    app->SetShellCommand({{Demo("profiled.qevx")}, false, false, false, false, {}});
    ASSERT_TRUE(app->InitInstance());
    ASSERT_NE(app->GetKernel()->GetProfiler(), nullptr);
    factory.steps.clear();
    app->OnToggleProfiling();
    EXPECT_EQ(app->GetSettings().profilingEnabled, 1);
    EXPECT_TRUE(app->GetKernel()->GetProfiler()->IsEnabled());
    app->OnToggleProfiling();
    EXPECT_EQ(app->GetSettings().profilingEnabled, 0);
    EXPECT_EQ(factory.steps, (std::vector<std::string>{"profiling on", "profiling off"}));

    // Save All: offered while a document is not running; it saves unmodified ones too.
    CPatchDocument* document = app->GetDocuments()->GetDocuments().front();
    EXPECT_TRUE(app->CanSaveAll());
    factory.frame->console.text.clear();
    EXPECT_TRUE(app->OnSaveAll());
    EXPECT_NE(factory.frame->console.text.find("Saving Patch"), std::string::npos);
    document->OnSystemStart();
    EXPECT_FALSE(app->CanSaveAll());
    document->OnSystemStop();
}

// The About box's texts: the machine store's install information where it has
// them, else the program's version record with " <Dev>" and the standard
// edition; the kernel's version from the loader.
TEST_F(QevraGUIAppTest, TheAboutTextsComeFromTheInstallInformationElseTheProgramsVersion)
{
    static const tqc::VersionTranslation versions[] = {{0x0409, 0x04B0, "5, 5, 0"}};
    static const tqc::ModuleResourceTable program = {nullptr, 0, versions, 1};
    tqc::RegisterModuleResources(nullptr, &program);
    const fs::path machine = s_folder->folder / "machine";
    fs::create_directories(machine / "Tenquil");
    std::ofstream(machine / "Tenquil/settings.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
           "<Tenquil_Settings><Key Name=\"Software\"><Key Name=\"Tenquil\"><Key Name=\"Qevra\">"
           "<Key Name=\"InstallInfo\"><Value Name=\"Version\" Type=\"String\">5.6.2</Value>"
           "<Value Name=\"Customization\" Type=\"String\">Studio Edition</Value></Key>"
           "</Key></Key></Key></Tenquil_Settings>\n";
    auto app = MakeApp();
    {
        tqc::testing::ScopedEnv none("XDG_CONFIG_DIRS", (s_folder->folder / "no_machine_store").c_str());
        const AboutTexts texts = app->GetAboutTexts();
        EXPECT_EQ(texts.version, "5.5.0 <Dev>");
        EXPECT_EQ(texts.edition, "Standard Edition");
        EXPECT_EQ(texts.kernelVersion, "");
    }
    ASSERT_TRUE(app->InitInstance());
    tqc::testing::ScopedEnv installed("XDG_CONFIG_DIRS", machine.c_str());
    const AboutTexts texts = app->GetAboutTexts();
    EXPECT_EQ(texts.version, "5.6.2");
    EXPECT_EQ(texts.edition, "Studio Edition");
    ASSERT_NE(app->GetKernel()->GetLoader(), nullptr);
    EXPECT_EQ(texts.kernelVersion, app->GetKernel()->GetLoader()->GetVersion());
    EXPECT_FALSE(texts.kernelVersion.empty());
    tqc::UnregisterModuleResources(nullptr);
}

// A real block's messages, fired on the engine's thread, reach the console on
// this thread with the reference of the document that holds the block while
// the sink is registered for the block, as its view does while it is on a
// canvas; the patch's registration alone does not carry them.
TEST_F(QevraGUIAppTest, ABlocksMessagesReachTheConsoleWithItsReferenceWhileRegisteredForTheBlock)
{
    auto app = MakeApp();
    ASSERT_TRUE(app->InitInstance()) << Console();
    CEditorKernel& kernel = *app->GetKernel();
    CPatchDocument* document = app->GetDocuments()->GetDocuments().front();
    Qev::IPatch& patch = *document->GetPatch();
    Qev::examples::PatchBuilder builder(*kernel.GetKernel());
    Qev::IBlock* generator = builder.Add(patch, "double_generator", "generator");
    Qev::IBlock* sum = builder.Add(patch, "weighted_sum", "sum");
    builder.Link(patch, generator, "output", sum, "input");
    // Weights of two rows: the sum reports them at its Init, and the run fails.
    builder.SetDoubleMatrix(patch, sum, "paramWeights", 2, 2, [](std::int32_t, std::int32_t) { return 1.0; });

    const std::vector<TranscriptView::Line>& lines = factory.frame->console.lines;
    // The lines of the sum's two messages (its own, the engine's about it).
    const auto sumLines = [&] {
        std::vector<TranscriptView::Line> found;
        for (const TranscriptView::Line& line : lines)
            if (line.text.find("single row") != std::string::npos || line.text.find("Block sum:") != std::string::npos)
                found.push_back(line);
        return found;
    };
    // The failure's own lines come first; the block's were posted to this
    // thread's queue before the run's failure returned.
    const auto run = [&] {
        factory.frame->console.lines.clear();
        document->OnSystemStart();
        EXPECT_FALSE(document->IsRunning());
        PumpThreadQueueUntil([] { return true; });
    };

    run();
    EXPECT_TRUE(sumLines().empty()) << Console();

    kernel.RegisterBlockMessages(sum);
    run();
    const auto found = sumLines();
    ASSERT_EQ(found.size(), 2u) << Console();
    EXPECT_EQ(found[0].text, "ERR> The weight matrix must have a single row (row vector).");
    EXPECT_EQ(found[1].text, "Block sum: error in method Init\n");
    // Each carries the tag of the block's view: the patch, the view class, the block.
    for (const TranscriptView::Line& line : found)
        EXPECT_EQ(line.reference,
                  MakeObjectReference(patch.GetInstanceID(), kBlockViewReferenceClass, sum->GetInstanceID()));

    kernel.UnregisterBlockMessages(sum);
    run();
    EXPECT_TRUE(sumLines().empty()) << Console();
    app->ExitInstance();
}

}  // namespace
}  // namespace qev::editor
