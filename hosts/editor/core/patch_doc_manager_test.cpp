// The documents of the editor on the real kernel: closing and reopening, the
// questions before a close, the file watcher's reports, "path?A?B" references,
// the file dialogs' filter, and documents that outlive the kernel.
#include "hosts/editor/core/patch_doc_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "hosts/editor/core/testing_document.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"

namespace qev::editor {
namespace patch_doc_manager_test {

using namespace testing;
namespace fs = std::filesystem;

// Frames that record what the manager asks of them; each document gets a view.
class RecordingFrames final : public IDocumentFrames {
 public:
    void OpenFrame(CPatchDocument& document) override
    {
        auto& view = views.emplace_back(std::make_unique<RecordingView>());
        view->document = &document;
        document.SetView(view.get());
        steps.push_back("open " + document.GetTitle());
    }
    void CloseFrame(CPatchDocument& document) override
    {
        document.SetView(nullptr);
        steps.push_back("close " + document.GetTitle());
    }
    void ActivateFrame(CPatchDocument& document) override { steps.push_back("activate " + document.GetTitle()); }
    std::vector<std::unique_ptr<RecordingView>> views;
    std::vector<std::string> steps;
};

class PatchDocManagerTest : public PatchDocumentTest {
 protected:
    // A copy of the demo in the test's folder.
    std::string Demo(const std::string& name)
    {
        const fs::path path = s_folder->folder / name;
        fs::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", path, fs::copy_options::overwrite_existing);
        return path.string();
    }
    // The frames outlive the manager, whose destructor closes what is open.
    RecordingFrames frames;
    CPatchDocManager manager{services};
    void SetUp() override
    {
        PatchDocumentTest::SetUp();
        manager.SetFrames(&frames);
    }
};

TEST_F(PatchDocManagerTest, DocumentsStillOpenWhenTheKernelGoesAreLetGoFirst)
{
    CPatchDocument* root = manager.OpenDocumentFile(Demo("kept.qevx"));
    ASSERT_NE(root, nullptr) << view.text;
    CPatchDocument* inner = manager.OpenDocumentPath(root->GetPathName() + "?offset");
    ASSERT_NE(inner, nullptr) << view.text;
    root->OnSystemStart();
    ASSERT_TRUE(root->IsRunning()) << view.text;
    auto standalone = std::make_unique<CPatchDocument>(services);

    kernel.Shutdown();
    EXPECT_EQ(root->GetPatch(), nullptr);
    EXPECT_EQ(inner->GetPatch(), nullptr);
    EXPECT_FALSE(root->IsRunning());
    // Closing after the kernel's code went crashed in the patch's release.
    manager.CloseAllDocuments();
    standalone.reset();
    // Nothing is made without a kernel: an open fails with the reason.
    CPatchDocument late(services);
    EXPECT_FALSE(late.Open(std::string(QEV_EXAMPLES) + "/demo.qevx"));
    // Read as one text: the console cuts the message where the path's length puts its width.
    EXPECT_NE(Unprefixed(view.lines).find("The kernel is not running"), std::string::npos) << view.text;
}

TEST_F(PatchDocManagerTest, SaveModifiedAsksWhatTheStateCallsFor)
{
    struct Case {
        const char* name;
        bool modified, running, confirm;
        int answer;
        bool agreed, stillRunning;
        std::vector<std::string> boxes;
    };
    const std::string ask = "Qevra Question|Save changes to ask.qevx?";
    const std::string stop = "Qevra Question|The patch is running, close it?";
    const std::vector<Case> cases = {
        {"unmodified", false, false, true, IDYES, true, false, {}},
        {"modified, yes saves", true, false, true, IDYES, true, false, {ask}},
        {"modified, no", true, false, true, IDNO, true, false, {ask}},
        {"modified, cancel", true, false, true, IDCANCEL, false, false, {ask}},
        {"running, no", false, true, true, IDNO, false, true, {stop}},
        {"running, yes", false, true, true, IDYES, true, false, {stop}},
        {"running, not confirmed", false, true, false, IDNO, true, false, {}},
    };
    for (const Case& c : cases) {
        const std::string path = Demo("ask.qevx");
        CPatchDocument* document = manager.OpenDocumentFile(path);
        ASSERT_NE(document, nullptr) << c.name << view.text;
        settings.confirmQuitIfLocked = c.confirm;
        if (c.running)
            document->OnSystemStart();
        document->SetModifiedFlag(c.modified);
        const auto written = fs::last_write_time(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        presenter.boxes.clear();
        presenter.answer = c.answer;
        EXPECT_EQ(document->SaveModified(), c.agreed) << c.name;
        EXPECT_EQ(presenter.boxes, c.boxes) << c.name;
        EXPECT_EQ(document->IsRunning(), c.stillRunning) << c.name;
        EXPECT_EQ(fs::last_write_time(path) != written, c.modified && c.answer == IDYES) << c.name;
        document->OnSystemStop();
        manager.CloseDocument(*document);
    }
}

TEST_F(PatchDocManagerTest, QuittingAsksOnceForAllRunningPatches)
{
    for (int running : {1, 2}) {
        std::vector<CPatchDocument*> documents;
        for (int i = 0; i < running; ++i) {
            documents.push_back(manager.OpenDocumentFile(Demo("quit" + std::to_string(i) + ".qevx")));
            ASSERT_NE(documents.back(), nullptr) << view.text;
            documents.back()->OnSystemStart();
        }
        manager.NewDocument();
        manager.SetQuitting(true);
        presenter.boxes.clear();
        presenter.answer = IDYES;
        EXPECT_TRUE(manager.SaveAllModified());
        EXPECT_EQ(presenter.boxes, (std::vector<std::string>{
                                       running == 1 ? "Qevra Question|There is currently a patch running. Close it and quit?"
                                                    : "Qevra Question|There are currently 2 patches running. Close them and quit?"}));
        EXPECT_TRUE(manager.GetRunningDocuments().empty());
        manager.SetQuitting(false);
        manager.CloseAllDocuments();
    }
}

TEST_F(PatchDocManagerTest, ReloadReplacesTheDocumentAndAsksOnlyWhenItWasModified)
{
    CPatchDocument* document = manager.OpenDocumentFile(Demo("reload.qevx"));
    ASSERT_NE(document, nullptr);
    document->SetModifiedFlag(true);
    presenter.answer = IDNO;
    EXPECT_FALSE(document->Reload());
    ASSERT_EQ(presenter.boxes.size(), 1u);
    EXPECT_NE(presenter.boxes[0].find("The file you want to reload was modified."), std::string::npos);
    EXPECT_EQ(presenter.types[0], MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    EXPECT_EQ(manager.GetDocuments().front(), document);

    document->SetModifiedFlag(false);
    presenter.boxes.clear();
    frames.steps.clear();
    EXPECT_TRUE(document->Reload());
    EXPECT_TRUE(presenter.boxes.empty());
    EXPECT_EQ(frames.steps, (std::vector<std::string>{"close reload.qevx", "open reload.qevx"}));
    ASSERT_EQ(manager.GetDocuments().size(), 1u);
    EXPECT_EQ(manager.GetDocuments().front()->GetPathName(), s_folder->folder / "reload.qevx");
}

// A file that cannot be read at the reload (gone since the change, or a
// writer between its truncation and its write): the document stays, the
// reason told, where closing it first would lose it.
TEST_F(PatchDocManagerTest, AReloadOfAFileThatCannotBeReadKeepsTheDocument)
{
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* reason;
    } cases[] = {
        {"gone", [](const std::string& path) { fs::remove(path); }, "No such file or directory"},
        {"empty", [](const std::string& path) { std::ofstream{path, std::ios::trunc}; }, "the file is empty"},
        {"a folder", [](const std::string& path) { fs::remove(path), fs::create_directory(path); }, "it is a folder, not a file"},
    };
    for (const auto& c : cases) {
        const std::string path = Demo(std::string("unreadable ") + c.name + ".qevx");
        CPatchDocument* document = manager.OpenDocumentFile(path);
        ASSERT_NE(document, nullptr) << c.name << view.text;
        c.make(path);
        Take();
        frames.steps.clear();
        EXPECT_FALSE(document->Reload()) << c.name;
        ASSERT_EQ(manager.GetDocuments().size(), 1u) << c.name;
        EXPECT_EQ(manager.GetDocuments().front(), document) << c.name;
        EXPECT_NE(document->GetPatch(), nullptr) << c.name;
        EXPECT_TRUE(frames.steps.empty()) << c.name;
        EXPECT_NE(Unprefixed(view.lines).find("Error loading patch \"" + path + "\": " + c.reason), std::string::npos)
            << c.name << view.text;
        manager.CloseDocument(*document);
    }
}

TEST_F(PatchDocManagerTest, AnOutsideChangeIsReportedAndReloadsTheDocument)
{
    const std::string path = Demo("watched.qevx");
    settings.autoReloadPatch = 1;
    CPatchDocument* document = manager.OpenDocumentFile(path);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->IsWatchingFile());
    // Turning it on again makes no second watcher; a subpatch document never watches.
    document->EnableFileWatcher(true);
    CPatchDocument* inner = manager.OpenDocumentPath(path + "?offset");
    ASSERT_NE(inner, nullptr);
    inner->EnableFileWatcher(true);
    EXPECT_FALSE(inner->IsWatchingFile());
    manager.CloseDocument(*inner);

    Take();
    fs::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", path, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(PumpThreadQueueUntil([&] { return view.text.find("Loading Patch") != std::string::npos; })) << view.text;
    EXPECT_NE(Unprefixed(view.lines).find("\nDetected external modification for patch \"" + path + "\""),
              std::string::npos)
        << view.text;
    ASSERT_EQ(manager.GetDocuments().size(), 1u);
    CPatchDocument* reloaded = manager.GetDocuments().front();
    EXPECT_TRUE(reloaded->IsWatchingFile());

    // Asked, and answered No: the document stays.
    settings.autoReloadPatch = 0;
    presenter.answer = IDNO;
    Take();
    fs::copy_file(std::string(QEV_EXAMPLES) + "/demo.qevx", path, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(PumpThreadQueueUntil([&] { return !presenter.boxes.empty(); }));
    EXPECT_EQ(presenter.boxes.back(),
              "Qevra Question|The file was modified outside the environment, do you want to reload it?");
    EXPECT_EQ(presenter.types.back(), MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
    EXPECT_EQ(manager.GetDocuments().front(), reloaded);

    // A file that went away is reported but not reloaded: the document is its only copy.
    presenter.boxes.clear();
    presenter.answer = IDYES;
    Take();
    fs::remove(path);
    ASSERT_TRUE(PumpThreadQueueUntil([&] { return view.text.find("Detected external") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PumpThreadQueueUntil([] { return true; });
    EXPECT_TRUE(presenter.boxes.empty());
    ASSERT_EQ(manager.GetDocuments().size(), 1u);
    EXPECT_NE(manager.GetDocuments().front()->GetPatch(), nullptr);
}

TEST_F(PatchDocManagerTest, APathWithSubpatchNamesOpensEachLevel)
{
    const std::string path = Demo("nested.qevx");
    CPatchDocument* inner = manager.OpenDocumentPath(path + "?offset");
    ASSERT_NE(inner, nullptr) << view.text;
    EXPECT_EQ(inner->GetFullPath(), path + "?offset");
    EXPECT_EQ(inner->GetTitle(), "nested.qevx - offset");
    // Asked again: the open documents are activated, nothing new.
    EXPECT_EQ(manager.OpenDocumentPath(path + "?offset"), inner);
    EXPECT_EQ(frames.steps, (std::vector<std::string>{"open nested.qevx", "open nested.qevx - offset",
                                                      "activate nested.qevx", "activate nested.qevx - offset"}));
    // A level that is not there: null, what opened stays open.
    EXPECT_EQ(manager.OpenDocumentPath(path + "?offset?nothing"), nullptr);
    EXPECT_EQ(manager.OpenDocumentPath(path + "?generator"), nullptr);
    EXPECT_EQ(manager.GetDocuments().size(), 2u);
    EXPECT_EQ(manager.OpenDocumentPath(s_folder->folder / "missing.qevx?offset"), nullptr);
    // Closing the root closes its subpatch document first.
    frames.steps.clear();
    manager.CloseDocument(*manager.GetDocuments(false).front());
    EXPECT_EQ(frames.steps, (std::vector<std::string>{"close nested.qevx - offset", "close nested.qevx"}));
    EXPECT_TRUE(manager.GetDocuments().empty());
}

TEST_F(PatchDocManagerTest, TheFileDialogsListTheStoragesThatCanLoadOrSave)
{
    for (bool open : {true, false}) {
        const std::string filter = BuildPatchFileFilter(kernel.GetServices(), open);
        EXPECT_NE(filter.find("(*.qevx)|*.qevx|"), std::string::npos) << filter;
        EXPECT_EQ(filter.substr(filter.size() - 21), "All Files (*.*)|*.*||") << filter;
    }
    struct Case {
        const char* extensions;
        const char* patterns;
    };
    for (const Case& c : std::vector<Case>{{"qevx", "*.qevx"},
                                           {"a;b", "*.a; *.b"},
                                           {"a\\;b;c", "*.a;b; *.c"},
                                           {"a;", "*.a"},
                                           {"", ""}})
        EXPECT_EQ(PatchFilePatterns(c.extensions), c.patterns) << c.extensions;

    // Save As for a document without a file goes through the dialog.
    std::string offered;
    manager.SetFileDialog([&](bool open, const std::string& filter, const std::string& /*title*/, std::string& path) {
        EXPECT_FALSE(open);
        offered = filter;
        path = s_folder->folder / "chosen.qevx";
        return true;
    });
    CPatchDocument* fresh = manager.NewDocument();
    EXPECT_TRUE(fresh->DoFileSave()) << view.text;
    EXPECT_EQ(fresh->GetPathName(), s_folder->folder / "chosen.qevx");
    EXPECT_EQ(offered, BuildPatchFileFilter(kernel.GetServices(), false));
}

TEST_F(PatchDocManagerTest, SaveAllSavesTheModifiedDocumentsThatAreNeitherRunningNorEmpty)
{
    CPatchDocument* modified = manager.OpenDocumentFile(Demo("all0.qevx"));
    CPatchDocument* unmodified = manager.OpenDocumentFile(Demo("all1.qevx"));
    CPatchDocument* running = manager.OpenDocumentFile(Demo("all2.qevx"));
    CPatchDocument* empty = manager.OpenDocumentFile(Demo("all3.qevx"));
    for (CPatchDocument* document : {modified, running, empty})
        document->SetModifiedFlag(true);
    running->OnSystemStart();
    frames.views[3]->empty = true;
    Take();
    EXPECT_TRUE(manager.SaveAllDocuments());
    EXPECT_EQ(Unprefixed(view.lines), "\nSaving Patch \"" + modified->GetPathName() + "\"... Ok\n");
    EXPECT_FALSE(modified->IsModified());
    EXPECT_TRUE(running->IsModified());
    EXPECT_TRUE(empty->IsModified());
    EXPECT_FALSE(unmodified->IsModified());
    running->OnSystemStop();
}

TEST_F(PatchDocManagerTest, EditableBlocksWhileRunningAndTheRuntimeChangesPoint)
{
    CPatchDocument* document = manager.OpenDocumentFile(Demo("run.qevx"));
    ASSERT_NE(document, nullptr);
    Qev::IBlock* generator = document->GetPatch()->GetBlock("generator");
    auto* scheduling = dynamic_cast<Qev::IBlockOperations&>(*generator).GetSchedulingInfo();
    EXPECT_EQ(document->GetRunTime(), 0);
    scheduling->SetRunLevel(Qev::RUN_LEVEL_DESIGN);
    EXPECT_TRUE(document->IsBlockEditable(generator));

    for (int savePatchInUndo : {1, 0}) {
        settings.savePatchInUndoOnLock = savePatchInUndo;
        frames.views[0]->runtimeChanges = 0;
        document->OnSystemStart();
        ASSERT_TRUE(document->IsRunning());
        EXPECT_EQ(frames.views[0]->runtimeChanges, savePatchInUndo);
        // Below the view's run level (production) while running: not editable.
        EXPECT_FALSE(document->IsBlockEditable(generator));
        document->OnSystemStop();
    }
    scheduling->SetRunLevel(Qev::RUN_LEVEL_PRODUCTION);
    document->OnSystemStart();
    EXPECT_TRUE(document->IsBlockEditable(generator));
    document->OnSystemStop();
    EXPECT_EQ(document->GetRunTime(), 0);
}

TEST_F(PatchDocManagerTest, TheRunTimeGrowsWhileTheTreeRunsAndEndsWithItsStop)
{
    CPatchDocument* root = manager.OpenDocumentFile(Demo("time.qevx"));
    ASSERT_NE(root, nullptr) << view.text;
    CPatchDocument* inner = manager.OpenDocumentPath(root->GetPathName() + "?offset");
    ASSERT_NE(inner, nullptr) << view.text;
    EXPECT_EQ(root->GetRunTime(), 0);

    inner->OnSystemStart();
    ASSERT_TRUE(root->IsRunning()) << view.text;
    const Qev::TIME first = root->GetRunTime();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    const Qev::TIME later = root->GetRunTime();
    EXPECT_GT(first, 0);
    EXPECT_GE(later - first, 600000);  // 60 ms in 100-ns ticks
    // A subpatch document shows its tree's time.
    EXPECT_GE(inner->GetRunTime(), later);

    // Stopped, still initialised: the clock no longer runs.
    root->StopPatch();
    ASSERT_TRUE(root->IsRunning());
    EXPECT_EQ(root->GetRunTime(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(inner->GetRunTime(), 0);
    // A new start counts from its own beginning.
    ASSERT_TRUE(root->RunPatch());
    EXPECT_GT(root->GetRunTime(), 0);
    EXPECT_LT(root->GetRunTime(), later);
    root->OnSystemStop();
    EXPECT_FALSE(root->IsRunning());
    EXPECT_EQ(root->GetRunTime(), 0);
}

}  // namespace patch_doc_manager_test
}  // namespace qev::editor
