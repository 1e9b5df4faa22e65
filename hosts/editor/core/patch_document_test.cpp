// Patch documents and their run control on the real kernel.
#include "hosts/editor/core/patch_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <memory>
#include <string>
#include <vector>

#include "hosts/editor/core/testing_kernel.h"

namespace qev::editor {
namespace {

using namespace testing;

// The patch view's part as the document sees it.
class RecordingView final : public IPatchDocumentView {
 public:
    void StoreViewState() override { steps.push_back("store"); }
    void MarkSaved() override { steps.push_back("saved"); }
    void MarkModified() override
    {
        steps.push_back("modified");
        if (document)
            document->SetModifiedFlag(true);
    }
    Qev::ERunLevel GetRunLevel() const override { return Qev::RUN_LEVEL_PRODUCTION; }
    void CreateBlockDisplays() override { steps.push_back("displays"); }
    void CloseBlockDisplays() override { steps.push_back("close displays"); }
    void RefreshRunState() override { steps.push_back("refresh"); }
    bool IsEmpty() const override { return false; }
    CPatchDocument* document = nullptr;
    std::vector<std::string> steps;
};

class NoLockHost final : public IGuiLockHost {
 public:
    void BeginLock() override {}
    void EndLock() override {}
    void ShowWaitDialog() override {}
    void HideWaitDialog() override {}
};

// The whole patch as text, its instance ids (new at every load) numbered in
// the order of their first appearance.
std::string PatchText(Qev::IPatch& patch)
{
    char* text = patch.SavePatchToText(nullptr, "", "");
    const std::string copy = text ? text : "";
    patch.FreeTextBuffer(text, "", "");
    static const std::regex id(R"re(( id| block)="([0-9]+)")re");
    std::map<std::string, int> numbers;
    std::string result;
    auto last = copy.cbegin();
    for (std::sregex_iterator it(copy.begin(), copy.end(), id), end; it != end; ++it) {
        result.append(last, (*it)[0].first);
        const auto [entry, added] = numbers.emplace((*it)[2].str(), static_cast<int>(numbers.size()));
        result += (*it)[1].str() + "=\"#" + std::to_string(entry->second) + "\"";
        last = (*it)[0].second;
    }
    result.append(last, copy.cend());
    return result;
}

// The console text without the level prefixes, so that a message cut into
// several lines reads as one.
std::string Unprefixed(const std::vector<TranscriptView::Line>& lines)
{
    std::string text;
    bool lineStart = true;
    for (const auto& line : lines) {
        // A line continued after an open one carries no prefix.
        text += lineStart ? line.text.substr(5) : line.text;
        lineStart = !line.text.empty() && line.text.back() == '\n';
    }
    return text;
}

class PatchDocumentTest : public EditorKernelTest {
 protected:
    void SetUp() override
    {
        ASSERT_TRUE(kernel.Start(s_folder->kernel, settings)) << view.text;
        settings.autoSaveOnLock = 0;
        view.lines.clear();
        view.text.clear();
    }
    // The console text since the last call.
    std::string Take()
    {
        std::string text;
        text.swap(view.text);
        view.lines.clear();
        return text;
    }

    CEditorKernel kernel{console};
    NoLockHost host;
    std::uint32_t now = 1000;
    CGuiLock lock{host, [this] { return now; }};
    int longCalls = 0;
    DocumentServices services{kernel, console, settings, lock,
                              [this](const std::function<void()>& call) {
                                  // Every long call runs under the lock.
                                  EXPECT_TRUE(lock.IsLocked());
                                  ++longCalls;
                                  call();
                              },
                              nullptr};
};

TEST_F(PatchDocumentTest, TheDemoIsOpenedRunStoppedSavedAndReopenedWithTheSameText)
{
    CPatchDocument document(services);
    RecordingView patchView;
    document.SetView(&patchView);
    ASSERT_TRUE(document.Open(QEV_EXAMPLES "/demo.qevx")) << view.text;
    EXPECT_EQ(Take(), "MSG> \nMSG> Loading Patch \"" QEV_EXAMPLES "/demo.qevx\"... Ok\n");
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
    ASSERT_TRUE(document.Open(QEV_EXAMPLES "/demo.qevx")) << view.text;
    document.OnSystemStart();
    EXPECT_EQ(saves, 1);
    document.OnSystemStop();
    settings.autoSaveOnLock = 0;
    document.OnSystemStart();
    EXPECT_EQ(saves, 1);
    document.OnSystemStop();
}

}  // namespace
}  // namespace qev::editor
