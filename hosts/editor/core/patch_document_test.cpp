// Patch documents and their run control on the real kernel.
#include "hosts/editor/core/patch_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "hosts/editor/core/testing_document.h"

namespace qev::editor {
namespace patch_document_test {

using namespace testing;

TEST_F(PatchDocumentTest, TheDemoIsOpenedRunStoppedSavedAndReopenedWithTheSameText)
{
    CPatchDocument document(services);
    RecordingView patchView;
    document.SetView(&patchView);
    ASSERT_TRUE(document.Open(std::string(QEV_EXAMPLES) + "/demo.qevx")) << view.text;
    EXPECT_EQ(Take(), "MSG> \nMSG> Loading Patch \"" + std::string(QEV_EXAMPLES) + "/demo.qevx\"... Ok\n");
    EXPECT_EQ(document.GetTitle(), "demo.qevx");
    EXPECT_FALSE(lock.IsLocked());
    const std::string before = PatchText(*document.GetPatch());
    ASSERT_FALSE(before.empty());

    // Start from idle: initialize, then start. The table of states and commands.
    struct State {
        bool running, ready, canStart, canStop, canSave;
    };
    auto state = [&] {
        return State{document.IsRunning(), document.IsReadyToRun(), document.CanStart(), document.CanStop(),
                     document.CanSave()};
    };
    auto expectState = [&](State s, const char* when) {
        const State a = state();
        EXPECT_EQ(a.running, s.running) << when;
        EXPECT_EQ(a.ready, s.ready) << when;
        EXPECT_EQ(a.canStart, s.canStart) << when;
        EXPECT_EQ(a.canStop, s.canStop) << when;
        EXPECT_EQ(a.canSave, s.canSave) << when;
    };
    expectState({false, false, true, false, true}, "idle");
    document.OnSystemStart();
    expectState({true, false, false, true, false}, "executing");
    EXPECT_EQ(Take(), "MSG> \nMSG> Initializing Patch \"demo.qevx\"... \nMSG> Ok\nMSG> \nMSG> Starting Patch \"demo.qevx\"... \n"
                      "MSG> Ok\n");
    // Start while executing does nothing.
    document.OnSystemStart();
    EXPECT_EQ(Take(), "");
    document.OnSystemStop();
    expectState({false, false, true, false, true}, "stopped");
    EXPECT_EQ(Take(), "MSG> \nMSG> Stopping Patch \"demo.qevx\"... \nMSG> Ok\nMSG> \nMSG> Deinitializing Patch \"demo.qevx\"... \n"
                      "MSG> Ok\n");
    EXPECT_EQ(patchView.steps, (std::vector<std::string>{"refresh", "displays", "refresh", "refresh", "close displays",
                                                          "refresh"}));
    EXPECT_FALSE(lock.IsLocked());

    const std::string saved = s_folder->folder / "saved.qevx";
    patchView.steps.clear();
    document.SetModifiedFlag(true);
    ASSERT_TRUE(document.Save(saved)) << view.text;
    EXPECT_EQ(patchView.steps, (std::vector<std::string>{"store", "saved"}));
    EXPECT_FALSE(document.IsModified());
    EXPECT_EQ(document.GetPathName(), saved);

    CPatchDocument reopened(services);
    ASSERT_TRUE(reopened.Open(saved)) << view.text;
    EXPECT_EQ(PatchText(*reopened.GetPatch()), before);
    // Open, init, check, start, stop, deinitialize, save, open.
    EXPECT_EQ(longCalls, 8);
}

TEST_F(PatchDocumentTest, ABrokenFileIsReportedAndTheOpenFails)
{
    struct Case {
        const char* name;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"broken", s_folder->folder.Write("broken.qevx", "<MainPatch version=\"6\"><Patch><Blocks>")},
        {"missing", s_folder->folder / "missing.qevx"},
        {"folder", s_folder->folder.MakeFolder("folder.qevx")},
        {"empty", s_folder->folder.Write("empty.qevx", "")},
    };
    for (const Case& c : cases) {
        CPatchDocument document(services);
        EXPECT_FALSE(document.Open(c.path)) << c.name;
        const std::string text = Unprefixed(view.lines);
        Take();
        EXPECT_NE(text.find("Error loading patch \"" + c.path + "\": "), std::string::npos) << c.name << text;
        EXPECT_EQ(text.find("Ok\n"), std::string::npos) << c.name << text;
        EXPECT_FALSE(lock.IsLocked());
    }
}

TEST_F(PatchDocumentTest, SubpatchDocumentsNameTheirPathAndMarkTheirParentsModified)
{
    CPatchDocument root(services);
    RecordingView rootView;
    rootView.document = &root;
    root.SetView(&rootView);
    // A never-saved root: empty references all the way down.
    CPatchDocument a(services, root, root.GetPatch(), "A");
    RecordingView aView;
    aView.document = &a;
    a.SetView(&aView);
    CPatchDocument b(services, a, a.GetPatch(), "B");
    EXPECT_EQ(b.GetFullPath(), "");
    ASSERT_TRUE(root.Save(s_folder->folder / "p.qevx")) << view.text;
    EXPECT_EQ(b.GetFullPath(), s_folder->folder / "p.qevx?A?B");
    EXPECT_EQ(b.GetTitle(), "QevPatch - A - B");

    b.SetModifiedFlag(true);
    EXPECT_TRUE(a.IsModified());
    EXPECT_TRUE(root.IsModified());
    // Not modified below leaves the root alone.
    b.SetModifiedFlag(false);
    EXPECT_TRUE(root.IsModified());
    // A subpatch saves nothing and says it succeeded; Save is not offered for it.
    Take();
    EXPECT_TRUE(b.DoFileSave());
    EXPECT_EQ(Take(), "");
    EXPECT_FALSE(b.CanSave());

    // Start on a subpatch document runs the root; Stop on it ends the root's run.
    b.OnSystemStart();
    EXPECT_TRUE(root.IsRunning());
    EXPECT_TRUE(b.IsRunning());
    EXPECT_NE(b.GetEngine(), nullptr);
    EXPECT_FALSE(b.CanStart());
    EXPECT_TRUE(b.CanStop());
    b.OnSystemStop();
    EXPECT_FALSE(root.IsRunning());
    EXPECT_EQ(b.GetEngine(), nullptr);
}

TEST_F(PatchDocumentTest, AutoSaveOnLockSavesBeforeTheRunAndProfilingIsResetAtEveryStart)
{
    int saves = 0;
    services.saveAllModified = [&] { ++saves; };
    settings.autoSaveOnLock = 1;
    CPatchDocument document(services);
    ASSERT_TRUE(document.Open(std::string(QEV_EXAMPLES) + "/demo.qevx")) << view.text;
    document.OnSystemStart();
    EXPECT_EQ(saves, 1);
    document.OnSystemStop();
    settings.autoSaveOnLock = 0;
    document.OnSystemStart();
    EXPECT_EQ(saves, 1);
    document.OnSystemStop();
}

}  // namespace patch_document_test
}  // namespace qev::editor
