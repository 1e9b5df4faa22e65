// The editor of the test plug-in that draws a coloured child window, in a
// frame the host makes inside a top-level window of the test on the X
// server of $DISPLAY (the test runs once more under an Xvfb of its own;
// without a display its cases skip). The frame is at the plug-in's
// rectangle, the plug-in's window is mapped in it, effEditIdle comes every
// 100 ms while it is open (counted against the ticks that fit in the time
// it was open) and never after effEditClose.
#include "catalogs/steinberg/vst/vst_editor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "catalogs/steinberg/testing/held_plugin.h"

// Last: its macros (None, Bool, Status) would change the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vst_editor_test {

using namespace Qev::steinberg::vst;
using namespace Qev::steinberg::testing;
using Clock = std::chrono::steady_clock;

// Waits up to 20 s for the condition.
template <typename Condition>
bool WaitFor(Condition condition)
{
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class VstEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !(display = XOpenDisplay(nullptr)))
            GTEST_SKIP() << "no X display";
        parent = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 300, 0, 0, 0x404040);
        XMapWindow(display, parent);
        XSync(display, False);
    }
    void TearDown() override
    {
        if (display) {
            XDestroyWindow(display, parent);
            XCloseDisplay(display);
        }
    }
    bool Viewable(unsigned long window) const
    {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
    }

    // The parent window as a PPM file in $QEV_SCREENSHOT_DIR, when set.
    void SaveScreenshot(const char* name) const
    {
        const char* folder = std::getenv("QEV_SCREENSHOT_DIR");
        if (!folder)
            return;
        XSync(display, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, parent, &attributes);
        XImage* image = XGetImage(display, parent, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
        if (!image)
            return;
        std::ofstream file(std::string(folder) + "/" + name, std::ios::binary);
        file << "P6\n" << attributes.width << " " << attributes.height << "\n255\n";
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                file.put(static_cast<char>(pixel >> 16)).put(static_cast<char>(pixel >> 8)).put(static_cast<char>(pixel));
            }
        XDestroyImage(image);
    }

    Display* display = nullptr;
    Window parent = 0;
};

TEST_F(VstEditor, OpensAtThePluginsRectangleIdlesEvery100MsAndClosesCleanly)
{
    HeldPlugin held("editor");
    OwnerForTest owner;
    VstPlugin plugin(held.path, owner);
    ASSERT_TRUE(plugin.HasEditor());

    const auto opened = Clock::now();
    auto editor = VstEditorWindow::Open(plugin, parent);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(held.log->editorOpen);
    EXPECT_EQ(held.log->parentWindow, editor->Window());

    // The host's frame: a child of the parent at the plug-in's rectangle.
    XWindowAttributes frame{};
    ASSERT_TRUE(XGetWindowAttributes(display, editor->Window(), &frame));
    EXPECT_EQ(frame.x, kEditorLeft);
    EXPECT_EQ(frame.y, kEditorTop);
    EXPECT_EQ(frame.width, kEditorWidth);
    EXPECT_EQ(frame.height, kEditorHeight);
    Window root = 0, frameParent = 0, *children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(display, editor->Window(), &root, &frameParent, &children, &count));
    EXPECT_EQ(frameParent, parent);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(children[0], held.log->editorWindow);
    XFree(children);
    EXPECT_TRUE(WaitFor([&] { return Viewable(held.log->editorWindow); }));

    // The plug-in's colour shows in the frame.
    XImage* image = XGetImage(display, held.log->editorWindow, 10, 10, 1, 1, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(XGetPixel(image, 0, 0) & 0xffffff, 0x20a050u);
    XDestroyImage(image);

    SaveScreenshot("vst_editor.ppm");

    ASSERT_TRUE(WaitFor([&] { return held.log->idles.load() >= 5; }));
    const int mark = held.Mark();
    editor.reset();
    const double openMs = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
    const int idles = held.log->idles.load();
    // Never more ticks than 100 ms periods fit in the time it was open.
    EXPECT_LE(idles, static_cast<int>(openMs / kEditorIdleMilliseconds) + 1) << openMs << " ms";
    EXPECT_FALSE(held.log->editorOpen);
    EXPECT_EQ(held.OpcodesSince(mark).back(), effEditClose);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 * kEditorIdleMilliseconds));
    EXPECT_EQ(held.log->idlesAfterClose.load(), 0);
    EXPECT_EQ(held.log->idles.load(), idles);
}

TEST(VstEditorWithout, NoEditorOrNoParentGivesNoWindowAndNoCall)
{
    const struct {
        const char* variant;
        unsigned long parent;
        bool hasEditor;
    } rows[] = {{"gain", 1, false}, {"editor", 0, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.variant);
        HeldPlugin held(row.variant);
        OwnerForTest owner;
        VstPlugin plugin(held.path, owner);
        EXPECT_EQ(plugin.HasEditor(), row.hasEditor);
        const int mark = held.Mark();
        EXPECT_EQ(VstEditorWindow::Open(plugin, row.parent), nullptr);
        EXPECT_EQ(held.Mark(), mark);
    }
}

}  // namespace vst_editor_test
