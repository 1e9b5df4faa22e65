#pragma once
// The application's platform on Qt: the Shift key from the keyboard modifiers,
// the display depth of the primary screen, the lock's host over the main
// frame's widget with the wait dialog, long kernel calls on a worker, calls
// posted to the GUI thread's event loop, message boxes and the file dialog.
//
// While the lock holds, what must follow the operation waits: the platform
// queue of the GUI thread (the hold function of the window backend module,
// when one is set), the canvas's posted calls (the application's own lock
// host) and the editor's held timers.
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string>

#include "common/windows/window_backend.h"
#include "hosts/editor/app/qevra_gui_app.h"

namespace qev::editor {

// A main frame that is a widget.
class IQtMainFrame : public IMainFrame {
 public:
    virtual QWidget* Widget() = 0;
};

// Message boxes: the type's buttons, icon and default button; the answer's id.
class CQtMessagePresenter final : public IMessagePresenter {
 public:
    int ShowMessageBox(const std::string& text, const std::string& title, unsigned type) override;
};

// The file dialog's filter ("Name (p)|p|...||") in Qt's form ("Name (p);;...").
QString QtFileDialogFilter(const std::string& filter);

// A timer of the editor whose timeouts wait while the interface is locked: one
// that falls in a lock is delivered once after it.
class CHeldTimer final {
 public:
    explicit CHeldTimer(std::function<void()> onTimeout);
    CHeldTimer(const CHeldTimer&) = delete;
    CHeldTimer& operator=(const CHeldTimer&) = delete;
    ~CHeldTimer();
    void start(int milliseconds) { m_timer.start(milliseconds); }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }
    // Every held timer of the process.
    static void HoldAll(bool held);
    static bool IsHeld() noexcept;

 private:
    void OnTimeout();
    void Release();
    std::function<void()> m_onTimeout;
    QTimer m_timer;
    bool m_pending = false;
};

class CQtAppPlatform : public IAppPlatform {
 public:
    // The message boxes' presenter is the Qt one unless another is given.
    explicit CQtAppPlatform(IMessagePresenter* presenter = nullptr);
    // Destroys the backend (its windows' owners closed them); the host's loop goes on.
    ~CQtAppPlatform() override;

    // The window backend module's hold of the GUI thread's platform queue.
    void SetQueueHold(std::function<void(bool)> hold) { m_queueHold = std::move(hold); }
    // Loads the window backend module (a path, or a file name in the program's
    // folder) in its hosted mode on this thread, the GUI thread: its windows
    // are made here, and the application's loop drains this thread's platform
    // queue (kernel messages, the file watchers' reports), held while the
    // interface is locked. The module stays mapped for the process. False
    // with the reason when it cannot be loaded or started.
    bool LoadWindowBackend(const std::string& module, std::string* error = nullptr);
    tqc::windows::IWindowBackend* GetWindowBackend() const noexcept { return m_backend; }

    bool IsShiftDown() const override;
    int ColourDepth() const override;
    std::string ProgramFolder() const override;
    std::unique_ptr<IGuiLockHost> CreateLockHost(IMainFrame& frame) override;
    std::uint32_t TickCount() const override;
    void RunLongCall(CGuiLock& lock, const std::function<void()>& call) override;
    void PostToGuiThread(std::function<void()> call) override;
    IMessagePresenter* GetPresenter() override { return m_presenter; }
    bool PromptFileName(bool open, const std::string& filter, std::string& path, const std::string& title = {}) override;

 private:
    void Hold(bool held);
    CQtMessagePresenter m_qtPresenter;
    IMessagePresenter* m_presenter;
    std::function<void(bool)> m_queueHold;
    tqc::windows::IWindowBackend* m_backend = nullptr;
    QevWindows_DestroyBackendFunction m_destroyBackend = nullptr;
};

}  // namespace qev::editor
