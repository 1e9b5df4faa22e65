#include "catalogs/system/display/kr_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace KRLibs {

using tqc::windows::KEY_STATE_CONTROL;
using tqc::windows::KEY_STATE_LEFT_BUTTON;
using tqc::windows::KEY_STATE_MIDDLE_BUTTON;
using tqc::windows::KEY_STATE_RIGHT_BUTTON;
using tqc::windows::KEY_STATE_SHIFT;
using tqc::windows::PointI;
using tqc::windows::RectI;
using tqc::windows::SizeI;

namespace {

// The mouse messages the window hands to its handlers.
enum MouseMessage { kMouseMove, kLeftDown, kLeftUp, kRightDown, kRightUp };

}  // namespace

void KRImage::Create(int width, int height)
{
    Release();
    if (width <= 0 || height <= 0) return;
    m_pixels.assign(std::size_t(width) * std::size_t(height) * 4, 0);
    m_canvas = std::make_unique<tqc::draw::CTQImageCanvas>();
    if (!m_canvas->attach({m_pixels.data(), width, height, width * 4, tqc::draw::PixelFormat::Bgrx32})) {
        Release();
        return;
    }
    m_canvas->setPixelGrid(tqc::draw::PixelGrid::Cells);
    m_width = width;
    m_height = height;
}

void KRImage::Release()
{
    m_canvas.reset();
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_width = m_height = 0;
}

void KRImage::CopyInto(const tqc::draw::ImageView& target)
{
    if (!target.valid() || tqc::draw::bytesPerPixel(target.format) != 4) return;
    if (m_canvas) m_canvas->flush();
    const int width = std::min(m_width, target.width);
    const int height = std::min(m_height, target.height);
    for (int y = 0; y < target.height; ++y) {
        std::uint8_t* row = target.row(y);
        int copied = 0;
        if (y < height) {
            std::memcpy(row, m_pixels.data() + std::size_t(y) * std::size_t(m_width) * 4, std::size_t(width) * 4);
            copied = width;
        }
        std::memset(row + std::size_t(copied) * 4, 0, std::size_t(target.width - copied) * 4);
    }
}

tqc::draw::FontSpec KRWindow::LabelFont()
{
    tqc::draw::FontSpec font;
    font.family = "Arial";
    font.pixelSize = 10;
    font.antialias = true;
    return font;
}

tqc::draw::Pen KRWindow::SolidPen(tqc::draw::Rgba8 colour, double width)
{
    tqc::draw::Pen pen;
    pen.color = colour;
    pen.width = width;
    return pen;
}

std::string KRWindow::FormatLabel(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

tqc::draw::Pen KRWindow::DottedPen(tqc::draw::Rgba8 colour)
{
    tqc::draw::Pen pen;
    pen.color = colour;
    pen.style = tqc::draw::PenStyle::Alternate;
    pen.cosmetic = true;
    return pen;
}

// The window layer's events of the window of its own, on the user-interface thread.
class KRWindow::CEvents final : public tqc::windows::IWindowEvents {
public:
    explicit CEvents(KRWindow& owner) : m_owner(owner) {}

    void OnPaint() override { m_owner.m_repaint = true; }
    void OnMovedOrSized(const RectI& window, SizeI client) override
    {
        m_owner.OnWindowMovedOrSized(window, client);
        m_owner.StartIdle();
    }
    void OnMouse(tqc::windows::MouseAction action, PointI client, unsigned keyState) override
    {
        switch (action) {
        case tqc::windows::MouseAction::LeftDown:
            m_owner.OnWindowMouse(kLeftDown, client, keyState);
            break;
        case tqc::windows::MouseAction::LeftUp:
            m_owner.OnWindowMouse(kLeftUp, client, keyState);
            break;
        case tqc::windows::MouseAction::Move:
            m_owner.OnWindowMouse(kMouseMove, client, keyState);
            return;  // moves leave the idle state alone
        }
        m_owner.StartIdle();
    }
    void OnRightButtonDown(PointI client, PointI) override
    {
        m_owner.OnWindowMouse(kRightDown, client, KEY_STATE_RIGHT_BUTTON);
        m_owner.StartIdle();
    }
    void OnRightButtonUp(PointI client, unsigned keyState) override
    {
        m_owner.OnWindowMouse(kRightUp, client, keyState);
        m_owner.StartIdle();
    }
    bool OnKeyDown(int) override
    {
        m_owner.StartIdle();
        return false;
    }
    void OnClose() override
    {
        m_owner.OnWindowClose();
        m_owner.StartIdle();
    }
    void OnScroll(tqc::windows::ScrollAxis, tqc::windows::ScrollAction, int) override {}
    void OnTimer() override { m_owner.OnWindowTimer(); }

private:
    KRWindow& m_owner;
};

KRWindow::KRWindow() { std::strcpy(m_title, kDefaultTitle); }

KRWindow::~KRWindow()
{
    if (m_window) DestroyWindow();
    ReleaseBuffer();
}

bool KRWindow::Reset() { return true; }

int KRWindow::Create(int showMode)
{
    m_showMode = showMode;
    if (!m_backend || m_window) return 0;
    m_backend->Invoke([&] {
        tqc::windows::WindowSpec spec;
        spec.kind = tqc::windows::WindowKind::Floating;
        spec.rect = {m_windowX, m_windowY, m_windowX + m_clientWidth, m_windowY + m_clientHeight};
        spec.title = m_title;
        spec.parent = m_ownerWindow;
        auto events = std::make_unique<CEvents>(*this);
        std::unique_ptr<tqc::windows::INativeWindow> window;
        try {
            window = m_backend->CreateNativeWindow(spec, *events);
        } catch (const std::exception&) {
            return;  // no window: the handle stays null
        }
        if (!window) return;
        m_events = std::move(events);
        m_window = std::move(window);
        m_alive = std::make_shared<int>(0);
        if (m_showMode == kHide)
            m_window->SetVisible(false);
        else if (m_showMode == kShow)
            m_window->SetVisible(true);
        // The first move and the first resize put the client area where and
        // as large as it was asked for; a window already placed so is taken
        // as reported.
        m_adjustPosition = m_adjustSize = true;
        const RectI rect = m_window->WindowRect();
        const tqc::windows::WindowFrame frame = m_window->Frame();
        const int x = rect.left + frame.left;
        const int y = rect.top + frame.top;
        if (x == m_windowX && y == m_windowY) m_adjustPosition = false;
        OnWindowMoved(x, y);
        const SizeI client = m_window->ClientSize();
        if (client.width == m_clientWidth && client.height == m_clientHeight) m_adjustSize = false;
        OnWindowSized(client.width, client.height);
        m_window->StartTimer(kRefreshMilliseconds);
    });
    return 0;
}

void KRWindow::ClearData() {}

void KRWindow::OnClose() {}

void KRWindow::Refresh()
{
    if (!m_window || !m_dirty) return;
    // A frame handed over comes to the front; other changes draw the same frame again.
    if (m_frameHandedOver.exchange(false)) m_front = 1 - m_front;
    Paint();
}

void KRWindow::Draw() {}

void KRWindow::OnSize(int, int) {}

void KRWindow::OnMove(int, int) {}

void KRWindow::OnVScroll(int) {}

void KRWindow::OnHScroll(int) {}

void KRWindow::OnMouseMove(int, int, bool, bool, bool, bool, bool) {}

void KRWindow::OnLButtonDown(int, int, bool, bool, bool, bool, bool) {}

void KRWindow::OnLButtonUp(int, int, bool, bool, bool, bool, bool) {}

void KRWindow::OnRButtonDown(int, int, bool, bool, bool, bool, bool) {}

void KRWindow::OnRButtonUp(int, int, bool, bool, bool, bool, bool) {}

bool KRWindow::OnIdle(int) { return false; }

void KRWindow::ReleaseBuffer()
{
    m_bitmapCanvas.reset();
    m_bitmap.clear();
    m_bitmap.shrink_to_fit();
    m_pixels.clear();
    m_pixels.shrink_to_fit();
    m_frames[0] = m_frames[1] = nullptr;
}

void KRWindow::CreateBuffer(int width, int height, int stride)
{
    ReleaseBuffer();
    if (m_deviceBitmapMode) {
        m_bufferWidth = std::max(width, 0);
        m_bufferHeight = std::max(height, 0);
        if (m_bufferWidth > 0 && m_bufferHeight > 0) {
            m_bitmap.assign(std::size_t(m_bufferWidth) * std::size_t(m_bufferHeight) * 4, 0);
            m_bitmapCanvas = std::make_unique<tqc::draw::CTQImageCanvas>();
            if (m_bitmapCanvas->attach({m_bitmap.data(), m_bufferWidth, m_bufferHeight, m_bufferWidth * 4,
                                        tqc::draw::PixelFormat::Bgrx32}))
                m_bitmapCanvas->setPixelGrid(tqc::draw::PixelGrid::Cells);
            else
                ReleaseBuffer();
        }
    } else {
        width = std::max(width, 1);
        height = std::max(height, 1);
        const int bytes = BytesPerPixel();
        if (stride > 0) {
            m_stride = stride;
            m_frameWidth = stride / bytes;
        } else {
            m_stride = (width * bytes + 3) / 4 * 4;
            m_frameWidth = width;
        }
        m_bufferWidth = width;
        m_bufferHeight = height;
        m_pixels.assign(std::size_t(height) * std::size_t(m_stride), 0);
        m_frames[0] = m_frames[1] = m_pixels.data();
    }
    m_viewportX = m_viewportY = 0;
    m_viewportWidth = m_bufferWidth;
    m_viewportHeight = m_bufferHeight;
}

tqc::draw::ImageView KRWindow::BufferView() const
{
    if (m_deviceBitmapMode) {
        if (m_bitmap.empty()) return {};
        return {const_cast<std::uint8_t*>(m_bitmap.data()), m_bufferWidth, m_bufferHeight, m_bufferWidth * 4,
                tqc::draw::PixelFormat::Bgrx32};
    }
    std::uint8_t* front = m_frames[m_front];
    if (m_pixels.empty() || !front) return {};
    const tqc::draw::PixelFormat format = m_grey                   ? tqc::draw::PixelFormat::Gray8
                                          : m_extraBytePerPixel != 0 ? tqc::draw::PixelFormat::Bgrx32
                                                                     : tqc::draw::PixelFormat::Bgr24;
    // The frame's own width: padding at the end of longer rows is never shown.
    return {front, std::min(m_bufferWidth, m_frameWidth), m_bufferHeight, m_stride, format};
}

void KRWindow::Blit(tqc::draw::CTQCanvas& canvas)
{
    const tqc::draw::ImageView view = BufferView();
    if (!view.valid()) {
        if (m_deviceBitmapMode) m_dirty = false;
        return;
    }
    if (m_deviceBitmapMode) {
        if (m_bitmapCanvas) m_bitmapCanvas->flush();
        canvas.blit(view, {0, 0, view.width, view.height}, {0, 0, double(view.width), double(view.height)});
    } else if (m_clientWidth == m_bufferWidth && m_clientHeight == m_bufferHeight) {
        canvas.blit(view, {0, 0, view.width, view.height}, {0, 0, double(view.width), double(view.height)});
    } else {
        canvas.blit(view, {0, 0, view.width, view.height}, {0, 0, double(m_clientWidth), double(m_clientHeight)},
                    tqc::draw::Filter::Nearest);
    }
    m_dirty = false;
}

void KRWindow::SetDirty() { m_dirty = true; }

void KRWindow::SetPlacement(int x, int y, int width, int height)
{
    m_windowX = x;
    m_windowY = y;
    m_clientWidth = width;
    m_clientHeight = height;
}

void KRWindow::SetClientSize(int width, int height)
{
    m_clientWidth = width;
    m_clientHeight = height;
}

void KRWindow::SetTitle(const char* title)
{
    std::strncpy(m_title, title ? title : "", kTitleCapacity - 1);
    m_title[kTitleCapacity - 1] = '\0';
    if (!m_window) return;
    m_backend->Invoke([&] {
        if (m_window) m_window->SetTitle(m_title);
    });
}

void KRWindow::PlaceClient(int x, int y, int width, int height)
{
    const tqc::windows::WindowFrame frame = m_window->Frame();
    m_window->Place({x - frame.left, y - frame.top, x + width + frame.right, y + height + frame.bottom}, false);
}

int KRWindow::Move(int x, int y)
{
    if (!m_window) return 0;
    int result = 0;
    m_backend->Invoke([&] {
        if (!m_window) return;
        const RectI rect = m_window->WindowRect();
        const int dx = x - m_windowX, dy = y - m_windowY;
        m_window->Place({rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy}, false);
        result = 1;
    });
    return result;
}

int KRWindow::Resize(int width, int height)
{
    if (!m_window) return 0;
    int result = 0;
    m_backend->Invoke([&] {
        if (!m_window) return;
        const RectI rect = m_window->WindowRect();
        m_window->Place({rect.left, rect.top, rect.right + width - m_clientWidth, rect.bottom + height - m_clientHeight},
                        false);
        result = 1;
    });
    return result;
}

void KRWindow::Show(int mode)
{
    if (!m_window || (mode != kHide && mode != kShow)) return;
    m_backend->Invoke([&] {
        if (m_window) m_window->SetVisible(mode == kShow);
    });
}

void KRWindow::Close()
{
    m_showMode = kHide;
    if (!m_window) return;
    DestroyWindow();
}

void KRWindow::DestroyWindow()
{
    m_backend->Invoke([&] {
        if (!m_window) return;
        m_window->StopTimer();
        ClearData();
        OnClose();
        m_alive.reset();
        m_window.reset();
        m_events.reset();
    });
}

void KRWindow::OnWindowMovedOrSized(const RectI& window, SizeI client)
{
    if (!m_window) return;  // still being made: Create takes the first placement
    const tqc::windows::WindowFrame frame = m_window->Frame();
    const int x = window.left + frame.left;
    const int y = window.top + frame.top;
    if (x != m_windowX || y != m_windowY) OnWindowMoved(x, y);
    if (client.width != m_clientWidth || client.height != m_clientHeight)
        OnWindowSized(client.width, client.height);
}

void KRWindow::OnWindowMoved(int x, int y)
{
    if (m_adjustPosition) {
        m_adjustPosition = false;
        PlaceClient(m_windowX, m_windowY, m_clientWidth, m_clientHeight);
        return;
    }
    m_windowX = x;
    m_windowY = y;
    OnMove(x, y);
}

void KRWindow::OnWindowSized(int width, int height)
{
    if (m_adjustSize) {
        m_adjustSize = false;
        PlaceClient(m_windowX, m_windowY, m_clientWidth, m_clientHeight);
        return;
    }
    m_clientWidth = width;
    m_clientHeight = height;
    if (!m_fixedBufferSize) CreateBuffer(width, height, 0);
    OnSize(width, height);
    SetDirty();
}

void KRWindow::Paint()
{
    Draw();
    m_window->Draw([this](tqc::draw::CTQCanvas& canvas) { Blit(canvas); });
}

void KRWindow::OnWindowTimer()
{
    if (!m_window) return;
    if (m_dirty) {
        Refresh();
    } else if (m_repaint) {
        Paint();
    }
    m_repaint = false;
    if (m_window) m_window->StartTimer(kRefreshMilliseconds);
}

void KRWindow::OnWindowClose()
{
    ClearData();
    OnClose();
}

void KRWindow::OnWindowMouse(int message, PointI at, unsigned keyState)
{
    const bool control = keyState & KEY_STATE_CONTROL;
    const bool shift = keyState & KEY_STATE_SHIFT;
    const bool left = keyState & KEY_STATE_LEFT_BUTTON;
    const bool right = keyState & KEY_STATE_RIGHT_BUTTON;
    const bool middle = keyState & KEY_STATE_MIDDLE_BUTTON;
    switch (message) {
    case kMouseMove:
        OnMouseMove(at.x, at.y, control, shift, left, right, middle);
        break;
    case kLeftDown:
        OnLButtonDown(at.x, at.y, control, shift, left, right, middle);
        break;
    case kLeftUp:
        OnLButtonUp(at.x, at.y, control, shift, left, right, middle);
        break;
    case kRightDown:
        OnRButtonDown(at.x, at.y, control, shift, left, right, middle);
        break;
    case kRightUp:
        OnRButtonUp(at.x, at.y, control, shift, left, right, middle);
        break;
    default:
        break;
    }
}

// After a message other than a move of the mouse, a paint or a tick, the idle
// handler runs with counts 0, 1, 2, ... between the window's messages until
// it answers false.
void KRWindow::StartIdle()
{
    if (!m_window) return;
    std::weak_ptr<int> alive = m_alive;
    struct Pass {
        KRWindow* window;
        std::weak_ptr<int> alive;
        int count;
        void operator()() const
        {
            if (alive.expired()) return;
            if (window->OnIdle(count)) window->m_backend->Post(Pass{window, alive, count + 1});
        }
    };
    m_backend->Post(Pass{this, alive, 0});
}

}  // namespace KRLibs
