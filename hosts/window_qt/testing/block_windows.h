#pragma once
// For tests of the windows blocks make on the Qt backend of the test process
// (common/windows/testing/test_backend.h): a top-level window standing for
// the host's window a block docks its windows on, and what a window a block
// handed over shows (a window of this backend is known to its host by its
// widget).
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/base/win32.h"
#include "common/drawing/bitmap.h"
#include "common/files/screenshot_path.h"
#include "common/windows/testing/quiet_events.h"
#include "common/windows/testing/test_backend.h"
#include "common/windows/window_backend.h"

namespace tqc::windows::testing {

// A shown top-level window of 400 x 300 pixels.
class HostWindow {
public:
    explicit HostWindow(IWindowBackend& backend) : m_backend(backend)
    {
        m_backend.Invoke([&] {
            WindowSpec spec;
            spec.rect = {40, 40, 40 + 400, 40 + 300};
            spec.title = "Host";
            m_window = m_backend.CreateNativeWindow(spec, m_events);
        });
    }
    ~HostWindow()
    {
        m_backend.Invoke([&] { m_window.reset(); });
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    NativeParent Handle() const { return m_window->Handle(); }

private:
    IWindowBackend& m_backend;
    QuietEvents m_events;
    std::unique_ptr<INativeWindow> m_window;
};

// A shown top-level window without a title bar whose client area is
// width x height pixels, painted through its canvas and read back as the
// screen shows it.
class PaintedWindow {
public:
    PaintedWindow(IWindowBackend& backend, int width, int height, const std::string& title)
        : m_backend(backend), m_size{width, height}
    {
        m_backend.Invoke([&] {
            WindowSpec spec;
            spec.rect = {20, 20, 20 + width, 20 + height};
            spec.title = title;
            spec.titleBar = false;
            m_window = m_backend.CreateNativeWindow(spec, m_events);
            m_window->SetVisible(true);
        });
    }
    ~PaintedWindow()
    {
        m_backend.Invoke([&] { m_window.reset(); });
    }
    PaintedWindow(const PaintedWindow&) = delete;
    PaintedWindow& operator=(const PaintedWindow&) = delete;

    // Whether the client area reached its size within 20 seconds.
    bool Shown()
    {
        SizeI client;
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
            m_backend.Invoke([&] { client = m_window->ClientSize(); });
            if (client == m_size)
                return true;
        }
        return false;
    }
    HWND Handle() const { return static_cast<HWND>(m_window->Handle()); }
    void Paint(const std::function<void(tqc::draw::CTQCanvas&)>& paint)
    {
        m_backend.Invoke([&] { m_window->Draw(paint); });
    }
    // What the window shows (blue, green, red, unused byte a pixel), kept as
    // a picture under the name when pictures are asked for
    // (QEV_SCREENSHOT_DIR); empty when its size is not the client size.
    std::vector<std::uint8_t> Grab(const std::string& name)
    {
        SizeI size;
        std::vector<std::uint8_t> pixels;
        m_backend.Invoke([&] { pixels = m_window->Grab(size); });
        if (size != m_size)
            return {};
        if (const std::string path = tqc::testing::ScreenshotPath(name); !path.empty())
            tqc::draw::CTQBitmap::copyOf(tqc::draw::ImageView{pixels.data(), size.width, size.height,
                                                              std::ptrdiff_t(size.width) * 4,
                                                              tqc::draw::PixelFormat::Bgrx32})
                .savePng(path);
        return pixels;
    }
    // The red, green and blue of a grabbed pixel.
    std::array<int, 3> At(const std::vector<std::uint8_t>& pixels, int x, int y) const
    {
        const std::uint8_t* p = &pixels[(std::size_t(y) * std::size_t(m_size.width) + std::size_t(x)) * 4];
        return {p[2], p[1], p[0]};
    }

private:
    IWindowBackend& m_backend;
    SizeI m_size;
    QuietEvents m_events;
    std::unique_ptr<INativeWindow> m_window;
};

// A test with the backend and a host window; skipped when the backend
// cannot start.
class BlockWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        backend = TestBackend(why);
        if (!backend)
            GTEST_SKIP() << why;
        host = std::make_unique<HostWindow>(*backend);
    }
    void TearDown() override { host.reset(); }
    // The host window as a block's hooks get it.
    HWND Parent() const { return static_cast<HWND>(host->Handle()); }

    IWindowBackend* backend = nullptr;
    std::unique_ptr<HostWindow> host;
};

// The rows of the picture that have dark pixels (text) in them.
inline int InkedRows(const QImage& picture)
{
    int rows = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 100) {
                ++rows;
                break;
            }
    return rows;
}

// The rows of what the window of the handle shows that have dark pixels
// (text) in them; the picture kept under the name when pictures are asked
// for (QEV_SCREENSHOT_DIR).
inline int InkedRows(IWindowBackend& backend, NativeParent handle, const std::string& name)
{
    QImage picture;
    backend.Invoke([&] { picture = static_cast<QWidget*>(handle)->grab().toImage(); });
    if (const std::string path = tqc::testing::ScreenshotPath(name); !path.empty())
        picture.save(QString::fromStdString(path));
    return InkedRows(picture);
}

}  // namespace tqc::windows::testing
