#include "hosts/editor/widgets/gui_lock_widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "common/files/screenshot_path.h"

namespace qev::editor {
namespace gui_lock_widgets_test {

struct LockedWindow {
    LockedWindow()
    {
        window.setWindowTitle("Qevra");
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel("demo.qevx"));
        window.resize(640, 420);
        window.move(60, 40);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        clock.start();
    }
    QWidget window;
    QElapsedTimer clock;
    int holds = 0;
    CQtGuiLockHost host{&window, [this](bool held) { holds += held ? 1 : -1; }};
    CGuiLock lock{host, [this] { return static_cast<std::uint32_t>(clock.elapsed()) + 100000u; }};
};

TEST(QtGuiLock, ALongCallShowsTheWaitDialogOverTheDisabledWindow)
{
    LockedWindow f;
    bool sawDialog = false;
    bool wasDisabled = false;
    bool held = false;
    QRect dialogRect;
    // Looked at from inside the waiting loop, once the dialog is due.
    QTimer::singleShot(800, [&] {
        CWaitDialog* dialog = f.host.WaitDialog();
        sawDialog = dialog && dialog->isVisible();
        wasDisabled = !f.window.isEnabled();
        held = f.holds == 1;
        if (dialog)
            dialogRect = dialog->frameGeometry();
        if (const std::string path = tqc::testing::ScreenshotPath("wait_dialog.png"); !path.empty())
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromStdString(path));
    });
    int served = 0;
    RunLongCall(f.lock, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1200));
        served = 1;
    });
    EXPECT_EQ(served, 1);
    EXPECT_TRUE(sawDialog);
    EXPECT_TRUE(wasDisabled);
    EXPECT_TRUE(held);
    // Centred over the frame (to within the rounding of the division).
    const QRect frame = f.window.frameGeometry();
    EXPECT_LE(std::abs(dialogRect.center().x() - frame.center().x()), 1);
    EXPECT_LE(std::abs(dialogRect.center().y() - frame.center().y()), 1);
    // After the unlock: enabled, no dialog, queues released.
    EXPECT_TRUE(f.window.isEnabled());
    EXPECT_EQ(f.host.WaitDialog(), nullptr);
    EXPECT_EQ(f.holds, 0);
    EXPECT_FALSE(f.lock.IsLocked());
}

TEST(QtGuiLock, AShortCallShowsNoDialogAndPostedCallsAreServedMeanwhile)
{
    LockedWindow f;
    int posted = 0;
    RunLongCall(f.lock, [&] {
        // What the window backend's Invoke does from a worker: a call queued to
        // the GUI thread, waited for.
        std::atomic<bool> done{false};
        QMetaObject::invokeMethod(qApp, [&] {
            ++posted;
            done = true;
        }, Qt::QueuedConnection);
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(f.host.WaitDialog(), nullptr);
    EXPECT_TRUE(f.window.isEnabled());
}

TEST(QtGuiLock, WhatTheCallThrowsComesBackAfterTheUnlock)
{
    LockedWindow f;
    EXPECT_THROW(RunLongCall(f.lock, [] { throw std::runtime_error("engine failed"); }), std::runtime_error);
    EXPECT_FALSE(f.lock.IsLocked());
    EXPECT_TRUE(f.window.isEnabled());
}

}  // namespace gui_lock_widgets_test
}  // namespace qev::editor
