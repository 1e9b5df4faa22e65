#pragma once
// The lab library's window: a drawing surface with a back buffer that either
// lives in a top-level window of its own (a window of the window layer, made,
// refreshed every 40 ms and ended on the backend's user-interface thread) or
// serves as an off-screen drawing engine for a window somebody else owns,
// whose owner sets the client size, re-creates the buffer, calls Draw and
// copies the buffer out through BufferView or Blit.
//
// The back buffer is one of two kinds of image:
// - device bitmap mode: a 32-bit image with a canvas over it, which the kinds
//   that draw their own content draw into (buffer width x buffer height);
// - device-independent mode: top-down frames of 8-bit grey, 24-bit blue,
//   green, red or 32-bit pixels with a stride, shown from the frame in front;
//   the owner may hand frames over by pointer.
//
// Not thread-safe by itself: Refresh, Draw, Blit and the window's events run
// on the user-interface thread, the owner's calls on the owner's thread; the
// kinds that draw their own content add a lock of their own.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/drawing/image_canvas.h"
#include "common/windows/window_backend.h"

namespace KRLibs {

// A 32-bit image with a canvas over it on the cell grid: the prepared
// backgrounds of the kinds that draw their own content.
class KRImage {
public:
    // A black image of the size (none when a side is 0).
    void Create(int width, int height);
    void Release();
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    tqc::draw::CTQImageCanvas* Canvas() { return m_canvas.get(); }
    // Copies the image into the top-left corner of a 32-bit `target`; what
    // the image does not cover turns black.
    void CopyInto(const tqc::draw::ImageView& target);

private:
    std::vector<std::uint8_t> m_pixels;
    std::unique_ptr<tqc::draw::CTQImageCanvas> m_canvas;
    int m_width = 0;
    int m_height = 0;
};

class KRWindow {
public:
    static constexpr const char* kDefaultTitle = "Display";
    static constexpr int kTitleCapacity = 256;
    // The refresh timer of a window of its own.
    static constexpr int kRefreshMilliseconds = 40;
    // Show modes of Create and Show.
    static constexpr int kHide = 0;
    static constexpr int kShow = 1;

    KRWindow();
    virtual ~KRWindow();
    KRWindow(const KRWindow&) = delete;
    KRWindow& operator=(const KRWindow&) = delete;

    virtual bool Reset();
    // Opens the window of its own (shown, hidden or left as made by the show
    // mode) and returns 0; without a backend, or when the window cannot be
    // made, the window handle stays null.
    virtual int Create(int showMode);
    virtual void ClearData();
    virtual void OnClose();
    // Shows the buffer when it is dirty.
    virtual void Refresh();
    // The kinds render their content into the buffer here.
    virtual void Draw();
    virtual void OnSize(int width, int height);
    virtual void OnMove(int x, int y);
    virtual void OnVScroll(int position);
    virtual void OnHScroll(int position);
    virtual void OnMouseMove(int x, int y, bool control, bool shift, bool left, bool right, bool middle);
    virtual void OnLButtonDown(int x, int y, bool control, bool shift, bool left, bool right, bool middle);
    virtual void OnLButtonUp(int x, int y, bool control, bool shift, bool left, bool right, bool middle);
    virtual void OnRButtonDown(int x, int y, bool control, bool shift, bool left, bool right, bool middle);
    virtual void OnRButtonUp(int x, int y, bool control, bool shift, bool left, bool right, bool middle);
    virtual bool OnIdle(int count);

    // (Re)creates the back buffer; a stride of 0 is the row of `width` pixels
    // rounded up to 4 bytes (device-independent mode).
    void CreateBuffer(int width, int height, int stride);
    // Copies the buffer into the whole client area of `canvas` (the window's),
    // stretched when the client size differs from a device-independent frame.
    void Blit(tqc::draw::CTQCanvas& canvas);
    void SetDirty();
    // The requested client position and size, before Create.
    void SetPlacement(int x, int y, int width, int height);
    void SetTitle(const char* title);
    // Moves the window so that its client area starts at (x, y); 0 without a window.
    int Move(int x, int y);
    // Sizes the window so that its client area is width x height; 0 without a window.
    int Resize(int width, int height);
    void Show(int mode);
    // Ends the window of its own; returns when it is gone.
    void Close();

    // The window layer the window of its own is made on (before Create).
    void SetBackend(tqc::windows::IWindowBackend* backend) { m_backend = backend; }
    tqc::windows::IWindowBackend* Backend() const { return m_backend; }
    // The size of the area the buffer is shown in, for a drawing engine.
    void SetClientSize(int width, int height);

    // The window handle: null until the window of its own exists.
    tqc::windows::INativeWindow* Window() const { return m_window.get(); }
    // The buffer's image: the whole 32-bit image in device bitmap mode, else
    // the frame in front (invalid while there is no buffer).
    tqc::draw::ImageView BufferView() const;
    // The canvas over the device bitmap (null in device-independent mode or
    // without a buffer).
    tqc::draw::CTQImageCanvas* BufferCanvas() { return m_bitmapCanvas.get(); }

    const char* Title() const { return m_title; }
    int WindowX() const { return m_windowX; }
    int WindowY() const { return m_windowY; }
    int ClientWidth() const { return m_clientWidth; }
    int ClientHeight() const { return m_clientHeight; }
    int BufferWidth() const { return m_bufferWidth; }
    int BufferHeight() const { return m_bufferHeight; }
    bool IsDirty() const { return m_dirty; }
    int FrontIndex() const { return m_front; }

protected:
    // The labels' font: "Arial" of a 10-pixel character height, anti-aliased.
    static tqc::draw::FontSpec LabelFont();
    static tqc::draw::Pen SolidPen(tqc::draw::Rgba8 colour, double width);
    // A one-pixel pen that lights every other pixel.
    static tqc::draw::Pen DottedPen(tqc::draw::Rgba8 colour);
    // A label's text: one value through a printf format.
    static std::string FormatLabel(const char* format, double value);
    static constexpr tqc::draw::Rgba8 kWhite{255, 255, 255, 255};
    // Labels keep this far from the edges of the area.
    static constexpr int kTextInset = 5;

    int BytesPerPixel() const { return m_grey ? 1 : 3 + m_extraBytePerPixel; }

    bool m_deviceBitmapMode = false;
    int m_showMode = kHide;
    int m_windowX = 0;
    int m_windowY = 0;
    int m_clientWidth = 0;
    int m_clientHeight = 0;
    int m_bufferWidth = 0;
    int m_bufferHeight = 0;
    int m_viewportX = 0;
    int m_viewportY = 0;
    int m_viewportWidth = 0;
    int m_viewportHeight = 0;
    std::atomic<bool> m_dirty{false};
    bool m_fixedBufferSize = false;
    int m_extraBytePerPixel = 0;
    bool m_grey = false;
    int m_stride = 0;
    char m_title[kTitleCapacity];
    // Pixel rows of frame 0 and frame 1, and which one is shown.
    std::atomic<std::uint8_t*> m_frames[2] = {nullptr, nullptr};
    std::atomic<int> m_front{0};
    // A frame was handed over since the last refresh: the next one brings it to the front.
    std::atomic<bool> m_frameHandedOver{false};
    tqc::windows::NativeParent m_ownerWindow = nullptr;
    bool m_captureOnLeftButton = false;
    bool m_adjustPosition = false;
    bool m_adjustSize = false;

private:
    class CEvents;
    friend class CEvents;

    void ReleaseBuffer();
    void OnWindowMovedOrSized(const tqc::windows::RectI& window, tqc::windows::SizeI client);
    void OnWindowMoved(int x, int y);
    void OnWindowSized(int width, int height);
    void OnWindowTimer();
    void OnWindowClose();
    void OnWindowMouse(int message, tqc::windows::PointI at, unsigned keyState);
    // The client area placed at (x, y) with the size, through the window's frame.
    void PlaceClient(int x, int y, int width, int height);
    // Draw, then Blit into the window.
    void Paint();
    void StartIdle();
    void DestroyWindow();

    tqc::windows::IWindowBackend* m_backend = nullptr;
    std::unique_ptr<CEvents> m_events;
    std::unique_ptr<tqc::windows::INativeWindow> m_window;
    // Posted idle passes of a window that is gone find this expired.
    std::shared_ptr<int> m_alive;
    bool m_repaint = false;
    // Device bitmap mode.
    std::vector<std::uint8_t> m_bitmap;
    std::unique_ptr<tqc::draw::CTQImageCanvas> m_bitmapCanvas;
    // Device-independent mode: the pixel block and the width its rows hold.
    std::vector<std::uint8_t> m_pixels;
    int m_frameWidth = 0;
};

}  // namespace KRLibs
