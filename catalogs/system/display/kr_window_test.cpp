// The lab windows in windows of their own on the Qt backend, loaded as hosts
// load it: on Qt's off-screen platform without a display, on X11 under Xvfb
// (no window manager there: frames are 0). Qt's test library plays the
// user's right button and close box.
#include <gtest/gtest.h>

#include <QWidget>
#include <QtTest/QTest>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "catalogs/system/display/kr_audio_window.h"
#include "catalogs/system/display/kr_video_window.h"
#include "common/windows/testing/test_backend.h"

namespace KRLibs {
namespace {

using tqc::windows::IWindowBackend;
using tqc::windows::SizeI;

constexpr int kFrameWidth = 160;
constexpr int kFrameHeight = 120;
// 24-bit rows padded to 4 bytes, and then some.
constexpr int kStride = kFrameWidth * 3 + 16;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// With QEV_LAB_WINDOW_PAUSE set, the windows stay on screen a while for a
// screenshot of the server.
void PauseForAScreenshot()
{
    if (std::getenv("QEV_LAB_WINDOW_PAUSE")) std::this_thread::sleep_for(std::chrono::seconds(4));
}

// A frame of blue, green, red pixels that differ by position and by `seed`.
std::vector<std::uint8_t> MakeFrame(int seed)
{
    std::vector<std::uint8_t> frame(std::size_t(kStride) * kFrameHeight, 0);
    for (int y = 0; y < kFrameHeight; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            std::uint8_t* p = frame.data() + std::size_t(y) * kStride + std::size_t(x) * 3;
            p[0] = std::uint8_t(x * 3 + seed);
            p[1] = std::uint8_t(y * 2 + seed * 7);
            p[2] = std::uint8_t((x / 8 + y / 8) % 2 ? 250 - seed : 10 + seed);
        }
    return frame;
}

// A video window that counts its drawings.
class CountingVideoWindow final : public KRVideoWindow {
public:
    void Draw() override { ++draws; }
    std::atomic<int> draws{0};
};

// A video window that records the moves and sizes reported to it.
class PlacedVideoWindow final : public KRVideoWindow {
public:
    void OnMove(int x, int y) override
    {
        movedX = x;
        movedY = y;
    }
    void OnSize(int width, int height) override
    {
        sizedWidth = width;
        sizedHeight = height;
    }
    std::atomic<int> movedX{-1}, movedY{-1}, sizedWidth{-1}, sizedHeight{-1};
};

class KRWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        backend = tqc::windows::testing::TestBackend(why);
        if (!backend) GTEST_SKIP() << "no window backend: " << why;
    }

    SizeI ClientSize(KRWindow& window)
    {
        SizeI size;
        backend->Invoke([&] {
            if (window.Window()) size = window.Window()->ClientSize();
        });
        return size;
    }
    // The screen position of the client area.
    tqc::windows::PointI ClientPosition(KRWindow& window)
    {
        tqc::windows::PointI at;
        backend->Invoke([&] {
            const tqc::windows::RectI rect = window.Window()->WindowRect();
            const tqc::windows::WindowFrame frame = window.Window()->Frame();
            at = {rect.left + frame.left, rect.top + frame.top};
        });
        return at;
    }
    bool Visible(KRWindow& window)
    {
        bool visible = false;
        backend->Invoke([&] { visible = window.Window() && window.Window()->IsVisible(); });
        return visible;
    }
    std::vector<std::uint8_t> Grab(KRWindow& window, SizeI& size)
    {
        std::vector<std::uint8_t> pixels;
        backend->Invoke([&] { pixels = window.Window()->Grab(size); });
        return pixels;
    }
    // Whether the window shows the frame, each frame pixel as a square of
    // scale x scale screen pixels.
    bool Shows(KRWindow& window, const std::vector<std::uint8_t>& frame, int scale)
    {
        SizeI size;
        const std::vector<std::uint8_t> shown = Grab(window, size);
        if (size.width != kFrameWidth * scale || size.height != kFrameHeight * scale) return false;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const std::uint8_t* s = shown.data() + (std::size_t(y) * size.width + x) * 4;
                const std::uint8_t* f = frame.data() + std::size_t(y / scale) * kStride + std::size_t(x / scale) * 3;
                if (s[0] != f[0] || s[1] != f[1] || s[2] != f[2]) return false;
            }
        return true;
    }
    QWidget* ClientWidget(KRWindow& window)
    {
        auto* top = static_cast<QWidget*>(window.Window()->Handle());
        return top->childAt(1, 1);
    }
    void OpenVideo(KRVideoWindow& window, int x, int y)
    {
        window.SetBackend(backend);
        window.SetTitle("frames");
        window.SetPlacement(x, y, kFrameWidth, kFrameHeight);
        window.CreateBuffer(kFrameWidth, kFrameHeight, kStride);
        window.Create(KRWindow::kShow);
    }

    IWindowBackend* backend = nullptr;
};

TEST_F(KRWindowTest, AVideoWindowShowsFramesHandedOverStretchesAndReturnsToOneToOne)
{
    PlacedVideoWindow window;
    OpenVideo(window, 120, 90);
    ASSERT_NE(window.Window(), nullptr);
    // The client area has the requested position and size.
    EXPECT_TRUE(WaitFor([&] { return ClientSize(window) == SizeI{kFrameWidth, kFrameHeight}; }));
    EXPECT_EQ(ClientPosition(window), (tqc::windows::PointI{120, 90}));
    EXPECT_EQ(window.WindowX(), 120);
    EXPECT_EQ(window.WindowY(), 90);
    EXPECT_TRUE(Visible(window));

    // Two frames handed over by pointer, each filled after the handing over.
    std::vector<std::uint8_t> first = MakeFrame(1), second = MakeFrame(2);
    std::vector<std::uint8_t> pixels(first.size());
    const int index = window.SetFrame(pixels.data());
    EXPECT_EQ(index, 1);
    pixels = first;
    EXPECT_TRUE(WaitFor([&] { return Shows(window, first, 1); }));
    EXPECT_EQ(window.FrontIndex(), 1);
    EXPECT_EQ(window.SetFrame(second.data()), 0);
    EXPECT_TRUE(WaitFor([&] { return Shows(window, second, 1); }));

    // The buffer keeps its size: a larger window stretches the frame.
    EXPECT_EQ(window.Resize(2 * kFrameWidth, 2 * kFrameHeight), 1);
    EXPECT_TRUE(WaitFor([&] { return Shows(window, second, 2); }));
    EXPECT_EQ(window.BufferWidth(), kFrameWidth);
    EXPECT_EQ(window.sizedWidth, 2 * kFrameWidth);
    EXPECT_EQ(window.sizedHeight, 2 * kFrameHeight);

    // A right-button release sizes the window back to one pixel a frame pixel.
    backend->Invoke([&] { QTest::mouseRelease(ClientWidget(window), Qt::RightButton, {}, QPoint(20, 20)); });
    EXPECT_TRUE(WaitFor([&] { return ClientSize(window) == SizeI{kFrameWidth, kFrameHeight}; }));
    EXPECT_TRUE(WaitFor([&] { return Shows(window, second, 1); }));

    // A move puts the client area where asked.
    EXPECT_EQ(window.Move(200, 150), 1);
    EXPECT_TRUE(WaitFor([&] { return window.WindowX() == 200 && window.WindowY() == 150; }));
    EXPECT_EQ(ClientPosition(window), (tqc::windows::PointI{200, 150}));
    EXPECT_EQ(window.movedX, 200);
    EXPECT_EQ(window.movedY, 150);

    // The close box hides the window; Close ends it.
    backend->Invoke([&] { static_cast<QWidget*>(window.Window()->Handle())->close(); });
    EXPECT_TRUE(WaitFor([&] { return !Visible(window); }));
    EXPECT_NE(window.Window(), nullptr);
    window.Close();
    EXPECT_EQ(window.Window(), nullptr);
    EXPECT_EQ(window.Move(10, 10), 0);
}

TEST_F(KRWindowTest, TwoWindowsOpenAtOnce)
{
    KRVideoWindow one, two;
    OpenVideo(one, 40, 40);
    OpenVideo(two, 400, 300);
    ASSERT_NE(one.Window(), nullptr);
    ASSERT_NE(two.Window(), nullptr);
    EXPECT_TRUE(Visible(one));
    EXPECT_TRUE(Visible(two));
    std::vector<std::uint8_t> a = MakeFrame(3), b = MakeFrame(4);
    one.SetFrame(a.data());
    two.SetFrame(b.data());
    EXPECT_TRUE(WaitFor([&] { return Shows(one, a, 1) && Shows(two, b, 1); }));
    EXPECT_EQ(ClientPosition(two), (tqc::windows::PointI{400, 300}));
    PauseForAScreenshot();
    one.Close();
    two.Close();
}

TEST_F(KRWindowTest, ARefreshWithNothingNewDrawsNothing)
{
    CountingVideoWindow window;
    OpenVideo(window, 60, 60);
    ASSERT_NE(window.Window(), nullptr);
    // The first drawing after the window got its size.
    EXPECT_TRUE(WaitFor([&] { return window.draws > 0 && !window.IsDirty(); }));
    const int settled = window.draws;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // several ticks of 40 ms
    EXPECT_EQ(window.draws, settled);
    backend->Invoke([&] { window.Refresh(); });
    EXPECT_EQ(window.draws, settled);
    window.SetDirty();
    EXPECT_TRUE(WaitFor([&] { return window.draws == settled + 1; }));
    window.Close();
}

TEST_F(KRWindowTest, AHiddenWindowShowsAgainAndKeepsItsTitle)
{
    KRVideoWindow window;
    window.SetBackend(backend);
    window.SetPlacement(80, 80, 100, 100);
    window.Create(KRWindow::kHide);
    ASSERT_NE(window.Window(), nullptr);
    EXPECT_FALSE(Visible(window));
    window.Show(KRWindow::kShow);
    EXPECT_TRUE(Visible(window));
    window.SetTitle("renamed");
    QString title;
    backend->Invoke([&] { title = static_cast<QWidget*>(window.Window()->Handle())->windowTitle(); });
    EXPECT_EQ(title.toStdString(), "renamed");
    window.Close();
}

TEST_F(KRWindowTest, AWaveformWindowOfItsOwnDrawsEveryTickWithNewData)
{
    KRAudioWindow window;
    window.SetBackend(backend);
    window.SetTitle("waveform");
    window.SetPlacement(300, 200, 480, 240);
    window.Configure(4800, 100, 2, false);
    window.Create(KRWindow::kShow);
    ASSERT_NE(window.Window(), nullptr);
    EXPECT_TRUE(WaitFor([&] { return ClientSize(window) == SizeI{480, 240}; }));
    EXPECT_EQ(window.BufferWidth(), 480);
    std::vector<double> samples(4800);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = (i / 300) % 2 ? 0.8 : -0.4;
    window.SetChannelData(samples.data(), 0);
    window.SetChannelData(samples.data(), 1);
    window.SetTimeLabel(1234.5);
    window.SetDirty();
    // The shown client area equals the back buffer once drawn.
    EXPECT_TRUE(WaitFor([&] {
        if (window.IsDirty()) return false;
        SizeI size;
        const std::vector<std::uint8_t> shown = Grab(window, size);
        const tqc::draw::ImageView buffer = window.BufferView();
        if (size.width != buffer.width || size.height != buffer.height) return false;
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x)
                for (int c = 0; c < 3; ++c)
                    if (shown[(std::size_t(y) * size.width + x) * 4 + c] != buffer.pixel(x, y)[c]) return false;
        return true;
    }));
    PauseForAScreenshot();
    window.Close();
}

}  // namespace
}  // namespace KRLibs
