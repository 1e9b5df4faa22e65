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

#include <memory>
#include <string>

#include "common/base/win32.h"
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
