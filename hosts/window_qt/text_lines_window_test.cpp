// The window of text lines on the Qt backend (Qt's off-screen platform, or a
// screen of its own under Xvfb): docked on a host's window, its lines drawn
// one below the other, its bars moved as a user moves them, and a block's
// information window made once whatever the number of calls. The pictures
// grabbed go to QEV_SCREENSHOT_DIR when it is set.
#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QScrollBar>
#include <QWidget>

#include <string>
#include <vector>

#include "common/drawing/bitmap.h"
#include "common/files/screenshot_path.h"
#include "common/windows/text_lines_window.h"
#include "hosts/window_qt/testing/block_windows.h"

namespace tqc::windows {
namespace text_lines_window_test {

TEST(SplitTextLines, SplitsAtEveryLineBreakAndDropsEmptyPieces)
{
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"one", {"one"}},
        {"one\r\ntwo", {"one", "two"}},
        {"\r\n\r\none\n\rtwo\r\r", {"one", "two"}},
        {"a\nb\rc", {"a", "b", "c"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

class TextLinesWindowTest : public testing::BlockWindowTest {
protected:
    // Docked at the host window's top left, 320 x 240.
    TextLinesOptions Docked() const
    {
        TextLinesOptions options;
        options.window.kind = WindowKind::Docked;
        options.window.parent = host->Handle();
        options.window.rect = {0, 0, 320, 240};
        return options;
    }

    // What the window shows; kept under the name when pictures are asked for.
    draw::CTQBitmap Grabbed(INativeWindow& window, const std::string& name)
    {
        SizeI size;
        std::vector<std::uint8_t> pixels;
        backend->Invoke([&] { pixels = window.Grab(size); });
        draw::CTQBitmap picture(size.width, size.height);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const std::uint8_t* p = pixels.data() + (std::size_t(y) * size.width + x) * 4;
                picture.setPixel(x, y, draw::Rgba8{p[2], p[1], p[0], 255});
            }
        if (const std::string path = tqc::testing::ScreenshotPath(name); !path.empty())
            picture.savePng(path);
        return picture;
    }
    static int InkedRows(const draw::CTQBitmap& picture)
    {
        int rows = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (const draw::Rgba8 p = picture.pixel(x, y); p.r + p.g + p.b < 3 * 100) {
                    ++rows;
                    break;
                }
        return rows;
    }
    // Moves a bar of the window as a click on it would.
    void Trigger(INativeWindow& window, Qt::Orientation orientation, QAbstractSlider::SliderAction action)
    {
        backend->Invoke([&] {
            for (QScrollBar* bar : static_cast<QWidget*>(window.Handle())->findChildren<QScrollBar*>())
                if (bar->orientation() == orientation)
                    bar->triggerAction(action);
        });
    }

};

TEST_F(TextLinesWindowTest, DockedLinesScrollLineByLineAndBackToTheTop)
{
    std::vector<std::string> lines;
    for (int i = 0; i < 60; ++i)
        lines.push_back("Line " + std::to_string(i) + " of the report");
    CTQTextLinesWindow window(*backend, Docked(), [&] { return lines; });
    ASSERT_NE(window.Window(), nullptr);
    ScrollBarInfo bar;
    SizeI client;
    backend->Invoke([&] {
        bar = window.Window()->GetScrollBar(ScrollAxis::Vertical);
        client = window.Window()->ClientSize();
    });
    EXPECT_EQ(bar.max, 59);
    EXPECT_GT(bar.page, 5);
    EXPECT_LT(bar.page, 60);
    EXPECT_LE(client.width, 320);
    const draw::CTQBitmap top = Grabbed(*window.Window(), "text_lines_window_top.png");
    EXPECT_GT(InkedRows(top), 5 * 5);  // several lines of text

    Trigger(*window.Window(), Qt::Vertical, QAbstractSlider::SliderSingleStepAdd);
    Trigger(*window.Window(), Qt::Vertical, QAbstractSlider::SliderSingleStepAdd);
    int first = -1;
    backend->Invoke([&] { first = window.FirstLine(); });
    EXPECT_EQ(first, 2);
    Trigger(*window.Window(), Qt::Vertical, QAbstractSlider::SliderToMaximum);
    backend->Invoke([&] { first = window.FirstLine(); });
    EXPECT_EQ(first, 60 - bar.page);
    Trigger(*window.Window(), Qt::Vertical, QAbstractSlider::SliderToMinimum);
    backend->Invoke([&] { first = window.FirstLine(); });
    EXPECT_EQ(first, 0);
}

TEST_F(TextLinesWindowTest, ALineWiderThanTheWindowGetsAHorizontalBar)
{
    const std::vector<std::string> lines{"short", std::string(120, 'W')};
    CTQTextLinesWindow window(*backend, Docked(), [&] { return lines; });
    ASSERT_NE(window.Window(), nullptr);
    ScrollBarInfo bar;
    backend->Invoke([&] { bar = window.Window()->GetScrollBar(ScrollAxis::Horizontal); });
    EXPECT_GT(bar.max, 320);
    Trigger(*window.Window(), Qt::Horizontal, QAbstractSlider::SliderSingleStepAdd);
    int left = -1;
    backend->Invoke([&] { left = window.LeftOffset(); });
    EXPECT_EQ(left, 16);
    Grabbed(*window.Window(), "text_lines_window_wide.png");
}

TEST_F(TextLinesWindowTest, ABlocksWindowIsMadeOnceAndFilledOnce)
{
    CTQBlockTextWindow info;
    int filled = 0;
    const auto lines = [&] {
        ++filled;
        return std::vector<std::string>{"Plugin name: Invert", "Plugin API version: 1.5"};
    };
    NativeParent first = nullptr, second = nullptr;
    backend->Invoke([&] { first = info.Open(host->Handle(), {0, 0, 320, 240}, "About", lines); });
    ASSERT_NE(first, nullptr);
    backend->Invoke([&] { second = info.Open(host->Handle(), {0, 0, 320, 240}, "About", lines); });
    EXPECT_EQ(second, first);
    EXPECT_EQ(filled, 1);
    QString name;
    backend->Invoke([&] { name = static_cast<QWidget*>(first)->accessibleName(); });
    EXPECT_EQ(name, QString("About"));
    EXPECT_GT(InkedRows(Grabbed(*info.Window()->Window(), "block_text_window.png")), 0);
    backend->Invoke([&] { info.Close(); });
    EXPECT_EQ(info.Window(), nullptr);
    backend->Invoke([&] { first = info.Open(host->Handle(), {0, 0, 320, 240}, "About", lines); });
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(filled, 2);
    backend->Invoke([&] { info.Close(); });
}

}  // namespace text_lines_window_test
}  // namespace tqc::windows
