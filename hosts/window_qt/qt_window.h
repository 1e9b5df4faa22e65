#pragma once
// One window of the Qt backend: a top-level (or child) widget holding the
// client area, a canvas area or an OpenGL widget, and two scroll bars.
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "common/windows/window_backend.h"

class QScrollBar;

namespace tqc::windows::qt {

class CClientArea;

class CQtNativeWindow final : public INativeWindow {
public:
    CQtNativeWindow(const WindowSpec& spec, IWindowEvents& events);
    ~CQtNativeWindow() override;

    void SetTitle(std::string_view title) override;
    void SetTitleBar(bool visible) override;
    void Place(const RectI& window, bool topmost) override;
    RectI WindowRect() const override;
    SizeI ClientSize() const override;
    WindowFrame Frame() const override;
    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void SetIcon(const tqc::draw::ImageView& picture) override;

    void SetScrollBar(ScrollAxis axis, bool shown, const ScrollBarInfo& info) override;
    ScrollBarInfo GetScrollBar(ScrollAxis axis) const override;
    void SetScrollPos(ScrollAxis axis, int pos) override;

    void StartTimer(int milliseconds) override;
    void StopTimer() override;

    void Draw(const std::function<void(tqc::draw::CTQCanvas&)>& paint) override;
    bool DrawOpenGL(const std::function<void()>& paint, const std::vector<RectI>& areas = {},
                    const std::function<void(tqc::draw::CTQCanvas&)>& paintAreas = {}) override;
    bool WithOpenGLContext(const std::function<void()>& call) override;

    int PopupMenu(const std::vector<MenuItem>& items, PointI screen, bool alignRight) override;
    std::vector<std::uint8_t> Grab(SizeI& size) override;
    // The top-level (or child) widget.
    NativeParent Handle() const override;
    // The client area's own X11 window on the xcb platform.
    std::uintptr_t SystemWindowId() override;

private:
    class CTopWidget;
    // The frame and scroll-bar thickness of a window now on screen, or the
    // scroll bars alone when none is.
    static WindowFrame FrameOf(const QWidget* top);
    QScrollBar* Bar(ScrollAxis axis) const;
    void ApplyFlags(Qt::WindowFlags flags);
    void OnBarAction(ScrollAxis axis, int action);

    IWindowEvents& m_events;
    std::unique_ptr<CTopWidget> m_top;
    CClientArea* m_client = nullptr;
    QScrollBar* m_horizontal = nullptr;
    QScrollBar* m_vertical = nullptr;
    QTimer m_timer;
    // The position the owner last set; a bar action never moves the bar by itself.
    int m_barPosition[2] = {0, 0};
    bool m_inBarAction = false;
};

}  // namespace tqc::windows::qt
