#pragma once
// Stand-ins for the application's platform and main frame: the platform records
// the lock's steps and runs posted calls on demand, the frame records what the
// application asks of it and gives the documents recording views.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hosts/editor/app/qevra_gui_app.h"
#include "hosts/editor/core/testing_document.h"

namespace qev::editor::testing {

class StandInPlatform final : public IAppPlatform {
 public:
    bool IsShiftDown() const override { return shift; }
    int ColourDepth() const override { return depth; }
    std::string ProgramFolder() const override { return programFolder; }
    std::unique_ptr<IGuiLockHost> CreateLockHost(IMainFrame&) override
    {
        struct Host final : IGuiLockHost {
            explicit Host(StandInPlatform& platform) : platform(platform) {}
            void BeginLock() override { platform.steps.push_back("lock"); }
            void EndLock() override { platform.steps.push_back("unlock"); }
            void ShowWaitDialog() override {}
            void HideWaitDialog() override {}
            StandInPlatform& platform;
        };
        return std::make_unique<Host>(*this);
    }
    std::uint32_t TickCount() const override { return 1000; }
    void RunLongCall(CGuiLock& lock, const std::function<void()>& call) override
    {
        CAutoLockGUI guard(lock);
        call();
    }
    void PostToGuiThread(std::function<void()> call) override { posted.push_back(std::move(call)); }
    IMessagePresenter* GetPresenter() override { return &presenter; }
    void RunPosted()
    {
        while (!posted.empty()) {
            auto call = std::move(posted.front());
            posted.erase(posted.begin());
            call();
        }
    }

    bool shift = false;
    int depth = 24;
    std::string programFolder = "/nowhere";
    AnsweringPresenter presenter;
    std::vector<std::function<void()>> posted;
    std::vector<std::string> steps;
};

class StandInFrame final : public IMainFrame, public IDocumentFrames {
 public:
    explicit StandInFrame(std::vector<std::string>& steps) : steps(steps) {}
    IConsoleView* GetConsoleView() override { return &console; }
    IDocumentFrames* GetDocumentFrames() override { return this; }
    void ShowFrame() override { steps.push_back("show"); }
    void OnKernelStarted() override { steps.push_back("library"); }
    void ShowProfilingState(bool enabled) override { steps.push_back(enabled ? "profiling on" : "profiling off"); }
    void OpenFrame(CPatchDocument& document) override
    {
        views.push_back(std::make_unique<RecordingView>());
        views.back()->document = &document;
        document.SetView(views.back().get());
        steps.push_back("open " + document.GetTitle());
    }
    void CloseFrame(CPatchDocument& document) override
    {
        // The kernel is still there when a document closes.
        steps.push_back(std::string("close ") + (document.GetPatch() ? document.GetTitle() : "(no patch)"));
        document.SetView(nullptr);
    }
    void ActivateFrame(CPatchDocument& document) override { steps.push_back("activate " + document.GetTitle()); }

    std::vector<std::string>& steps;
    TranscriptView console;
    std::vector<std::unique_ptr<RecordingView>> views;
};

class StandInFactory final : public IMainFrameFactory {
 public:
    std::unique_ptr<IMainFrame> CreateMainFrame(CQevraGUIApp&) override
    {
        if (fails)
            return nullptr;
        auto made = std::make_unique<StandInFrame>(steps);
        frame = made.get();
        return made;
    }
    bool fails = false;
    StandInFrame* frame = nullptr;
    std::vector<std::string> steps;
};

// The application on the stand-ins and the real kernel, its settings in a store of the test's own.
class AppTest : public EditorKernelTest {
 protected:
    void SetUp() override { store.Open(std::string(s_folder->folder / "settings.xml").c_str(), true); }
    std::unique_ptr<CQevraGUIApp> MakeApp()
    {
        auto app = std::make_unique<CQevraGUIApp>(platform, factory, &store);
        app->SetKernelLibraryPath(s_folder->kernel);
        return app;
    }
    std::string Console() const { return factory.frame ? factory.frame->console.text : std::string(); }

    StandInPlatform platform;
    StandInFactory factory;
    CTQXmlSettings store;
};

}  // namespace qev::editor::testing
