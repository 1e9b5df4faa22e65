#pragma once
// The window layer: top-level, child and full-screen windows with scroll bars,
// a popup menu, a timer and two drawing paths (a canvas over the window's back
// buffer, or an OpenGL context), as the kernel and the catalogs see them. A
// backend module implements it over a toolkit; nothing here names one.
//
// Every window of a backend lives on the backend's user-interface thread: they
// are made, changed and destroyed there, and their events arrive there. Other
// threads reach that thread with Invoke (and wait) or Post. The user-interface
// thread also drains the platform's per-thread message queue, so window-message
// event sinks attached to it are served while the toolkit's loop runs.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/base/export.h"
#include "common/drawing/canvas.h"
#include "common/drawing/geometry.h"
#include "common/drawing/image_view.h"

namespace tqc::windows {

using tqc::draw::RectI;

struct PointI {
    int x = 0;
    int y = 0;
    friend bool operator==(const PointI&, const PointI&) = default;
};

struct SizeI {
    int width = 0;
    int height = 0;
    friend bool operator==(const SizeI&, const SizeI&) = default;
};

// One monitor: its whole rectangle, and the part that windows may use.
struct MonitorInfo {
    RectI full;
    RectI work;
    bool primary = false;
};

// The frame around a window's client area, and the thickness of its scroll bars.
struct WindowFrame {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int horizontalScrollBarHeight = 0;
    int verticalScrollBarWidth = 0;
};

enum class WindowKind {
    Floating,    // a top-level window, with or without a title bar
    Docked,      // a child of the parent window
    FullScreen,  // frameless and topmost over one monitor
};

// An opaque window of the host (the parent of docked windows).
using NativeParent = void*;

struct WindowSpec {
    WindowKind kind = WindowKind::Floating;
    // The outer rectangle: screen coordinates, parent client coordinates when docked.
    RectI rect;
    // A docked window's title shows nowhere: it is the window's accessible name.
    std::string title;
    bool titleBar = true;
    // Whether the title bar offers a close box (the close request still
    // reaches IWindowEvents::OnClose when the window system sends one).
    bool closable = true;
    bool openGL = false;
    NativeParent parent = nullptr;
};

enum class ScrollAxis { Horizontal, Vertical };

// The scroll requests a bar sends, as the user made them.
enum class ScrollAction { LineUp, LineDown, PageUp, PageDown, Top, Bottom, ThumbPosition, ThumbTrack, EndScroll };

// A scroll bar's range: positions run from min to max - page + 1.
struct ScrollBarInfo {
    int min = 0;
    int max = 0;
    int page = 0;
    int pos = 0;
    int trackPos = 0;
    friend bool operator==(const ScrollBarInfo&, const ScrollBarInfo&) = default;
};

enum class MouseAction { LeftDown, LeftUp, Move };

// Key-state bits carried with mouse events.
enum : unsigned {
    KEY_STATE_LEFT_BUTTON = 0x0001,
    KEY_STATE_RIGHT_BUTTON = 0x0002,
    KEY_STATE_SHIFT = 0x0004,
    KEY_STATE_CONTROL = 0x0008,
    KEY_STATE_MIDDLE_BUTTON = 0x0010,
};

// Virtual key codes the windows report.
enum : int { VIRTUAL_KEY_ESCAPE = 27 };

// An entry of a popup menu: a command, a separator (command 0, no text) or a submenu.
struct MenuItem {
    int command = 0;
    std::string text;
    bool checked = false;
    std::vector<MenuItem> submenu;
};

// A file dialog of the platform: one file to open or to save, files to
// open, or a folder.
enum class FileDialogKind { Open, Save, OpenMany, Folder };

// A type of file the dialog offers: its name and its pattern ("*.wav";
// "*.*" stands for every file).
struct FileDialogFilter {
    std::string name;
    std::string pattern;
    friend bool operator==(const FileDialogFilter&, const FileDialogFilter&) = default;
};

struct FileDialogSpec {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;
    // In order, the first one chosen; none: every file.
    std::vector<FileDialogFilter> filters;
    // A folder to start in, or a file to propose.
    std::string initialPath;
    // The window the dialog is modal over (a handle of this backend), or none.
    NativeParent parent = nullptr;
};

// What a window tells its owner, always on the user-interface thread.
class QEV_EXPORT IWindowEvents {
public:
    // The window needs drawing again.
    virtual void OnPaint() = 0;
    // The window moved or changed size (outer rectangle, client size).
    virtual void OnMovedOrSized(const RectI& window, SizeI client) = 0;
    // A point of the client area.
    virtual void OnMouse(MouseAction action, PointI client, unsigned keyState) = 0;
    virtual void OnRightButtonDown(PointI client, PointI screen) = 0;
    // The right button let go over the client area (key state after the release).
    virtual void OnRightButtonUp(PointI client, unsigned keyState) { (void)client, (void)keyState; }
    // True when the key was handled.
    virtual bool OnKeyDown(int virtualKey) = 0;
    // The user asked to close the window; it stays open unless its owner destroys it.
    virtual void OnClose() = 0;
    virtual void OnScroll(ScrollAxis axis, ScrollAction action, int trackPos) = 0;
    virtual void OnTimer() = 0;

protected:
    ~IWindowEvents() = default;
};

class QEV_EXPORT INativeWindow {
public:
    virtual ~INativeWindow() = default;

    virtual void SetTitle(std::string_view title) = 0;
    virtual void SetTitleBar(bool visible) = 0;
    // Moves and sizes the outer rectangle; topmost keeps it over other windows.
    virtual void Place(const RectI& window, bool topmost) = 0;
    virtual RectI WindowRect() const = 0;
    virtual SizeI ClientSize() const = 0;
    // The frame this window has now.
    virtual WindowFrame Frame() const = 0;
    // Hides or shows the window again; a hidden window keeps its place, size and back buffer.
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetIcon(const tqc::draw::ImageView& picture) = 0;

    // A hidden bar takes no room in the window.
    virtual void SetScrollBar(ScrollAxis axis, bool shown, const ScrollBarInfo& info) = 0;
    virtual ScrollBarInfo GetScrollBar(ScrollAxis axis) const = 0;
    virtual void SetScrollPos(ScrollAxis axis, int pos) = 0;

    // One timer per window: it fires OnTimer once after the delay, unless stopped.
    virtual void StartTimer(int milliseconds) = 0;
    virtual void StopTimer() = 0;

    // Draws into the window's back buffer through a canvas of the client size
    // and shows the result.
    virtual void Draw(const std::function<void(tqc::draw::CTQCanvas&)>& paint) = 0;
    // With the window's OpenGL context current: runs the call, then paints the
    // client areas given (the margins around a document) through a canvas of
    // the client size over the frame, then shows the frame. False when the
    // window has no OpenGL context.
    virtual bool DrawOpenGL(const std::function<void()>& paint, const std::vector<RectI>& areas = {},
                            const std::function<void(tqc::draw::CTQCanvas&)>& paintAreas = {}) = 0;
    // Runs the call with the OpenGL context current (set-up and tear-down). The
    // context may come into being only when the window is first shown; a call
    // made before that runs then.
    virtual bool WithOpenGLContext(const std::function<void()>& call) = 0;

    // Shows the menu at a screen point and returns the chosen command, 0 for none.
    // alignRight puts the menu's right edge at the point.
    virtual int PopupMenu(const std::vector<MenuItem>& items, PointI screen, bool alignRight) = 0;

    // What the window shows now, client area only, as 32-bit B, G, R, x pixels
    // (rows top-down, width x 4 bytes each).
    virtual std::vector<std::uint8_t> Grab(SizeI& size) = 0;

    // The window as the host's windows know it: the parent a docked window of
    // it is made on, and what a block hands its host for a window it made. In a
    // host that owns the toolkit, the hosted backend's handle is the window's
    // widget.
    virtual NativeParent Handle() const = 0;
    // The client area's window in the display server (an X11 window id), in
    // which code outside the toolkit may make windows of its own; 0 where the
    // platform has none (off-screen).
    virtual std::uintptr_t SystemWindowId() = 0;
};

class QEV_EXPORT IWindowBackend {
public:
    virtual ~IWindowBackend() = default;

    // On the user-interface thread. Never null; the window is shown.
    virtual std::unique_ptr<INativeWindow> CreateNativeWindow(const WindowSpec& spec, IWindowEvents& events) = 0;
    // Monitors in the backend's order; the first primary one is the primary monitor.
    virtual std::vector<MonitorInfo> Monitors() = 0;
    // The index of the monitor that holds most of the rectangle (the nearest when none does).
    virtual int MonitorNearest(const RectI& rect) = 0;
    // Whether the desktop drops menus right-aligned (right-to-left desktops).
    virtual bool MenuDropsRightAligned() = 0;

    // Runs the call on the user-interface thread and waits for it; an exception
    // it throws is thrown again here. Called on that thread, it runs at once.
    virtual void Invoke(const std::function<void()>& call) = 0;
    virtual void Post(std::function<void()> call) = 0;
    virtual bool IsUserInterfaceThread() const = 0;

    // Runs the modal file dialog on the user-interface thread (another thread
    // waits for it): the full paths the user chose, none when cancelled.
    virtual std::vector<std::string> ChooseFiles(const FileDialogSpec& spec) = 0;
};

}  // namespace tqc::windows

// The entry points of a backend module.
extern "C" {
// A new backend whose user-interface thread is running; null when the toolkit
// cannot start (no display). The text of the failure goes to `error` (may be null).
using QevWindows_CreateBackendFunction = tqc::windows::IWindowBackend* (*)(std::string* error);
// Ends the user-interface thread and every window still open.
using QevWindows_DestroyBackendFunction = void (*)(tqc::windows::IWindowBackend* backend);
// For a host that owns the toolkit's application object ("QevWindows_CreateHostedBackend"),
// made on the host's GUI thread: that thread is the user-interface thread, and
// destroying the backend leaves the host's loop running.
using QevWindows_CreateHostedBackendFunction = tqc::windows::IWindowBackend* (*)(std::string* error);
// The backend the process runs ("QevWindows_ProcessBackend"): the first one
// made of this module and not yet destroyed, whether a host made it or a
// hosted one; null while there is none. Blocks that open windows of their
// own open them there, on the host's user-interface thread.
using QevWindows_ProcessBackendFunction = tqc::windows::IWindowBackend* (*)();
// While held ("QevWindows_HoldThreadQueue"), the GUI thread's platform queue
// waits: the host's lock holds kernel sink calls back until it unlocks.
using QevWindows_HoldThreadQueueFunction = void (*)(bool held);
}
