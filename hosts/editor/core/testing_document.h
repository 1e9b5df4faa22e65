#pragma once
// The tests' documents on the real kernel: a view that records what the
// document asks of it, a lock host that shows nothing, and a fixture with a
// started kernel whose long calls check that they run under the lock.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "hosts/editor/core/patch_document.h"
#include "hosts/editor/core/testing_kernel.h"

namespace qev::editor::testing {

// The console text without the level prefixes, so that a message cut into
// several lines (at the console's width, or where a line was left open) reads
// as one.
inline std::string Unprefixed(const std::vector<TranscriptView::Line>& lines)
{
    std::string text;
    bool lineStart = true;
    for (const auto& line : Uncut(lines)) {
        // A line continued after an open one carries no prefix.
        text += lineStart ? line.text.substr(5) : line.text;
        lineStart = !line.text.empty() && line.text.back() == '\n';
    }
    return text;
}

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
    bool IsEmpty() const override { return empty; }
    void RecordRuntimeChanges() override { ++runtimeChanges; }
    bool empty = false;
    int runtimeChanges = 0;
    CPatchDocument* document = nullptr;
    std::vector<std::string> steps;
};

// Serves this thread's platform queue (the watchers' reports, the kernel's
// messages) at least once, then until the condition holds or two seconds went by.
template <class Condition>
bool PumpThreadQueueUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (;;) {
        MSG message;
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&message);
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The whole patch as text, its instance ids (new at every load) numbered in
// the order of their first appearance.
inline std::string PatchText(Qev::IPatch& patch)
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

class NoLockHost final : public IGuiLockHost {
 public:
    void BeginLock() override {}
    void EndLock() override {}
    void ShowWaitDialog() override {}
    void HideWaitDialog() override {}
};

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

}  // namespace qev::editor::testing
