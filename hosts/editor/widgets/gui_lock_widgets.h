#pragma once
// The GUI lock on the toolkit: the wait dialog with its moving band, the
// interface side of the lock (main window disabled, wait cursor, queues held
// back), and the runner of long kernel calls.
//
// Qt has one GUI thread, so the lock is turned round: the long kernel call
// runs on a worker, one at a time, while the GUI thread waits in a local event
// loop that takes no user input, keeps the wait dialog painted and serves the
// window backend's calls (its Invoke and Post go to a context object of this
// thread). What must follow the operation waits for the unlock: the host's
// hold function stops it (the platform queue of this thread, posted commands,
// timers).
#include <QDialog>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "hosts/editor/core/gui_lock.h"

namespace qev::editor {

// The caption-less dialog with a blue band that moves while it exists.
class CWaitDialog final : public QDialog {
 public:
    explicit CWaitDialog(QWidget* parent = nullptr);
    int BandOffset() const noexcept { return m_offset; }
    // Centres the dialog over a rectangle without changing its size.
    void CentreOver(const QRect& frame);

 protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

 private:
    QRect BandRect() const;
    int m_offset = 0;
    int m_timer = 0;
};

class CQtGuiLockHost final : public IGuiLockHost {
 public:
    // hold(true) holds back what must follow the operation, hold(false) lets it go.
    CQtGuiLockHost(QWidget* mainWindow, std::function<void(bool)> hold = nullptr);
    ~CQtGuiLockHost() override;

    void BeginLock() override;
    void EndLock() override;
    void ShowWaitDialog() override;
    void HideWaitDialog() override;

    CWaitDialog* WaitDialog() const { return m_dialog.data(); }

 private:
    QPointer<QWidget> m_mainWindow;
    std::function<void(bool)> m_hold;
    QPointer<CWaitDialog> m_dialog;
};

// Runs a long call on a worker while the GUI thread waits in a local loop that
// excludes user input and polls the lock for its dialog; rethrows what the
// call threw. Calls made on another thread than the GUI thread run in place.
void RunLongCall(CGuiLock& lock, const std::function<void()>& call);

}  // namespace qev::editor
