// The Qt backend loaded as hosts load it, on Qt's off-screen platform when no
// display is set, or under Xvfb (no window manager: frames are 0).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QtTest/QTest>
#include <array>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "common/threads/platform/win32_api.h"
#include "common/windows/testing/test_backend.h"

namespace tqc::windows {
namespace {

// Records what a window reports; read on the test thread under the lock.
class RecordingEvents final : public IWindowEvents {
public:
    void OnPaint() override { Note([&] { ++paints; }); }
    void OnMovedOrSized(const RectI& window, SizeI size) override
    {
        Note([&] {
            lastRect = window;
            client = size;
        });
    }
    void OnMouse(MouseAction, PointI, unsigned) override {}
    void OnRightButtonDown(PointI, PointI) override {}
    bool OnKeyDown(int key) override
    {
        Note([&] { keys.push_back(key); });
        return true;
    }
    void OnClose() override { Note([&] { ++closes; }); }
    void OnScroll(ScrollAxis, ScrollAction action, int) override { Note([&] { scrolls.push_back(action); }); }
    void OnTimer() override { Note([&] { ++timers; }); }

    template <class Predicate>
    bool WaitFor(Predicate done)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), done);
    }

    int paints = 0;
    int closes = 0;
    int timers = 0;
    RectI lastRect;
    SizeI client;
    std::vector<int> keys;
    std::vector<ScrollAction> scrolls;

private:
    template <class Change>
    void Note(Change change)
    {
        std::lock_guard lock(m_mutex);
        change();
        m_changed.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

class QtBackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        backend = testing::TestBackend(why);
        if (!backend) GTEST_SKIP() << "no window backend: " << why;
    }
    void TearDown() override
    {
        if (backend) backend->Invoke([&] { window.reset(); });
    }

    void Open(WindowSpec spec)
    {
        backend->Invoke([&] { window = backend->CreateNativeWindow(spec, events); });
    }
    // Waits until the window's client area has the size of the outer
    // rectangle less the frame the window system gives it.
    void ExpectClientOf(const RectI& outer)
    {
        WindowFrame frame;
        backend->Invoke([&] { frame = window->Frame(); });
        ExpectClientSize({outer.width() - frame.left - frame.right, outer.height() - frame.top - frame.bottom});
    }
    // Waits until the window's client area has the size.
    void ExpectClientSize(SizeI size)
    {
        EXPECT_TRUE(events.WaitFor([&] { return events.client == size; }))
            << events.client.width << " x " << events.client.height;
    }
    std::vector<std::uint8_t> Grab(SizeI& size)
    {
        std::vector<std::uint8_t> pixels;
        backend->Invoke([&] { pixels = window->Grab(size); });
        return pixels;
    }

    IWindowBackend* backend = nullptr;
    RecordingEvents events;
    std::unique_ptr<INativeWindow> window;
};

WindowSpec Floating(RectI rect, bool openGL = false)
{
    WindowSpec spec;
    spec.rect = rect;
    spec.title = "display";
    spec.openGL = openGL;
    return spec;
}

TEST_F(QtBackendTest, AWindowOpensAndFollowsPlacement)
{
    std::vector<MonitorInfo> monitors;
    backend->Invoke([&] { monitors = backend->Monitors(); });
    ASSERT_FALSE(monitors.empty());
    EXPECT_FALSE(monitors[0].full.empty());

    Open(Floating({40, 30, 40 + 320, 30 + 240}));
    ExpectClientSize({320, 240});

    // Placement sets the outer rectangle.
    const RectI placed{50, 60, 50 + 400, 60 + 300};
    backend->Invoke([&] { window->Place(placed, false); });
    ExpectClientOf(placed);
    const SizeI client = events.client;

    // A shown scroll bar takes room from the client area; a hidden one gives it back.
    backend->Invoke([&] { window->SetScrollBar(ScrollAxis::Vertical, true, {0, 800, 300, 0, 0}); });
    EXPECT_TRUE(events.WaitFor([&] { return events.client.width < client.width && events.client.height == client.height; }));
    ScrollBarInfo bar;
    backend->Invoke([&] { bar = window->GetScrollBar(ScrollAxis::Vertical); });
    EXPECT_EQ(bar.min, 0);
    EXPECT_EQ(bar.max, 800);
    EXPECT_EQ(bar.page, 300);
    backend->Invoke([&] { window->SetScrollBar(ScrollAxis::Vertical, false, {}); });
    ExpectClientSize(client);
}

TEST_F(QtBackendTest, AFullScreenWindowCoversItsMonitor)
{
    std::vector<MonitorInfo> monitors;
    backend->Invoke([&] { monitors = backend->Monitors(); });
    ASSERT_FALSE(monitors.empty());
    WindowSpec spec = Floating(monitors[0].full);
    spec.kind = WindowKind::FullScreen;
    Open(spec);
    ExpectClientSize({monitors[0].full.width(), monitors[0].full.height()});
    int nearest = -1;
    backend->Invoke([&] { nearest = backend->MonitorNearest(window->WindowRect()); });
    EXPECT_EQ(nearest, 0);
}

TEST_F(QtBackendTest, AGrabOfTheWindowIsTheFrameDrawn)
{
    Open(Floating({10, 10, 10 + 64, 10 + 48}));
    ExpectClientSize({64, 48});
    backend->Invoke([&] {
        window->Draw([](tqc::draw::CTQCanvas& canvas) {
            canvas.rectangle({0, 0, 64, 48}, nullptr, tqc::draw::Rgba8{0, 0, 255, 255});
            canvas.rectangle({8, 8, 16, 16}, nullptr, tqc::draw::Rgba8{255, 255, 0, 255});
        });
    });
    SizeI size;
    const std::vector<std::uint8_t> pixels = Grab(size);
    ASSERT_EQ(size, (SizeI{64, 48}));
    const auto pixel = [&](int x, int y) {
        const std::uint8_t* p = &pixels[(std::size_t(y) * size.width + x) * 4];
        return std::array<int, 3>{p[2], p[1], p[0]};
    };
    EXPECT_EQ(pixel(0, 0), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(pixel(63, 47), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(pixel(8, 8), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(pixel(23, 23), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(pixel(24, 24), (std::array<int, 3>{0, 0, 255}));
}

TEST_F(QtBackendTest, AnOpenGLWindowDraws)
{
    Open(Floating({10, 10, 10 + 64, 10 + 48}, true));
    ExpectClientSize({64, 48});
    bool initialised = false;
    bool drawn = false;
    backend->Invoke([&] {
        window->WithOpenGLContext([&] { initialised = true; });
        drawn = window->DrawOpenGL([] {
            glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glFinish();
        });
    });
    if (!drawn) GTEST_SKIP() << "no OpenGL context on this platform";
    EXPECT_TRUE(initialised);
    SizeI size;
    const std::vector<std::uint8_t> pixels = Grab(size);
    ASSERT_EQ(size, (SizeI{64, 48}));
    const std::uint8_t* centre = &pixels[(std::size_t(24) * 64 + 32) * 4];
    EXPECT_EQ(int(centre[2]), 255);
    EXPECT_EQ(int(centre[1]), 0);
    EXPECT_EQ(int(centre[0]), 0);
}

TEST_F(QtBackendTest, ThePopupMenuReturnsTheChosenCommand)
{
    Open(Floating({10, 10, 10 + 200, 10 + 100}));
    ExpectClientSize({200, 100});
    int chosen = -1;
    backend->Invoke([&] {
        // The menu's own loop picks the second command as a user would, with the keyboard.
        QTimer::singleShot(0, [] {
            QWidget* menu = QApplication::activePopupWidget();
            if (!menu) return;
            for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                QApplication::sendEvent(menu, &press);
            }
        });
        const std::vector<MenuItem> items{{102, "Docked", false, {}}, {}, {103, "Full Screen", true, {}}};
        chosen = window->PopupMenu(items, {20, 20}, false);
    });
    EXPECT_EQ(chosen, 103);
}

TEST_F(QtBackendTest, TimersFireOnceAndCanBeStopped)
{
    Open(Floating({10, 10, 110, 110}));
    backend->Invoke([&] { window->StartTimer(1); });
    EXPECT_TRUE(events.WaitFor([&] { return events.timers == 1; }));
    backend->Invoke([&] {
        window->StartTimer(10000);
        window->StopTimer();
    });
    EXPECT_EQ(events.timers, 1);
}

namespace {

std::vector<std::pair<WPARAM, bool>> g_hookedKeys;  // on the user-interface thread only
HHOOK g_keyboardHook = nullptr;

// Takes "A", lets the other keys go on.
LRESULT TakeA(int code, WPARAM virtualKey, LPARAM flags)
{
    if (code == HC_ACTION) {
        g_hookedKeys.emplace_back(virtualKey, (flags & KF_RELEASE) != 0);
        if (virtualKey == 0x41) return 1;
    }
    return CallNextHookEx(g_keyboardHook, code, virtualKey, flags);
}

}  // namespace

// The windows' key transitions pass through the keyboard hooks of the
// user-interface thread first, as virtual keys: a key that a hook takes never
// reaches the window.
TEST_F(QtBackendTest, AKeyThatAKeyboardHookTakesNeverReachesTheWindow)
{
    Open(Floating({10, 10, 110, 110}));
    DWORD thread = 0;
    backend->Invoke([&] { thread = GetCurrentThreadId(); });
    g_keyboardHook = SetWindowsHookEx(WH_KEYBOARD, &TakeA, nullptr, thread);
    ASSERT_NE(g_keyboardHook, nullptr);
    backend->Invoke([&] {
        QWidget* top = QApplication::topLevelWidgets().value(0);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->windowTitle() == "display") top = widget;
        ASSERT_NE(top, nullptr);
        QTest::keyClick(top, Qt::Key_A);
        QTest::keyClick(top, Qt::Key_B);
    });
    UnhookWindowsHookEx(g_keyboardHook);
    std::vector<std::pair<WPARAM, bool>> hooked;
    backend->Invoke([&] { hooked = g_hookedKeys; });
    EXPECT_EQ(hooked, (std::vector<std::pair<WPARAM, bool>>{{0x41, false}, {0x41, true}, {0x42, false}, {0x42, true}}));
    EXPECT_TRUE(events.WaitFor([&] { return !events.keys.empty(); }));
    EXPECT_EQ(events.keys, std::vector<int>{Qt::Key_B});
}

}  // namespace
}  // namespace tqc::windows
