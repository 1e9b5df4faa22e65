#include "catalogs/system/network/sockets/socket_window.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace Qev::system::sockets {

namespace {

using namespace tqc::windows;

// Where the window opens, and how large.
constexpr RectI kDefaultRect{80, 80, 80 + 560, 80 + 320};
constexpr double kFontPixels = 12;
constexpr double kMargin = 4;
constexpr tqc::draw::Rgba8 kBackground{255, 255, 255, 255};
constexpr tqc::draw::Rgba8 kInk{0, 0, 0, 255};

tqc::draw::FontSpec Face()
{
    tqc::draw::FontSpec font;
    font.family = "Liberation Mono";
    font.pixelSize = kFontPixels;
    return font;
}

}  // namespace

struct CSocketWindow::Impl final : tqc::windows::IWindowEvents {
    explicit Impl(tqc::windows::IWindowBackend& backend) : backend(backend) {}

    tqc::windows::IWindowBackend& backend;
    std::weak_ptr<Impl> self;
    Lines lines;
    std::unique_ptr<tqc::windows::INativeWindow> window;
    std::atomic<bool> changePending{false};
    int first = 0;         // the first line shown
    bool following = true; // the view follows the latest line
    double lineHeight = kFontPixels + 3;

    int VisibleLines() const
    {
        const SizeI client = window->ClientSize();
        return std::max(1, static_cast<int>((client.height - 2 * kMargin) / lineHeight));
    }

    void Paint()
    {
        if (!window)
            return;
        const std::vector<std::string> all = lines();
        const int count = static_cast<int>(all.size());
        const int visible = VisibleLines();
        const int last = std::max(0, count - visible);
        if (following)
            first = last;
        first = std::clamp(first, 0, last);
        window->SetScrollBar(ScrollAxis::Vertical, true,
                             tqc::windows::ScrollBarInfo{0, std::max(0, count - 1), visible, first, first});
        window->Draw([&](tqc::draw::CTQCanvas& canvas) {
            canvas.rectangle(tqc::draw::RectD{0, 0, static_cast<double>(canvas.width()),
                                              static_cast<double>(canvas.height())},
                             nullptr, kBackground);
            const tqc::draw::FontSpec font = Face();
            lineHeight = std::max(1.0, std::ceil(canvas.measureText("Xg", font).height));
            double y = kMargin;
            for (int i = first; i < count && y < canvas.height(); ++i, y += lineHeight) {
                std::string line = all[static_cast<std::size_t>(i)];
                while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                    line.pop_back();
                canvas.drawText(line, font, kInk, tqc::draw::PointD{kMargin, y});
            }
        });
    }

    // Drawn again later on the user-interface thread, once however often asked.
    void Schedule()
    {
        if (changePending.exchange(true))
            return;
        backend.Post([weak = self] {
            if (const std::shared_ptr<Impl> impl = weak.lock()) {
                impl->changePending = false;
                impl->Paint();
            }
        });
    }

    // The back buffer keeps the drawing; a new size wants one of its own.
    void OnPaint() override {}
    void OnMovedOrSized(const RectI&, SizeI) override { Schedule(); }
    void OnMouse(MouseAction, PointI, unsigned) override {}
    void OnRightButtonDown(PointI, PointI) override {}
    bool OnKeyDown(int) override { return false; }
    // The close box hides the window; it stays the block's until Done.
    void OnClose() override
    {
        if (window)
            window->SetVisible(false);
    }
    void OnScroll(ScrollAxis axis, ScrollAction action, int trackPos) override
    {
        if (axis != ScrollAxis::Vertical || !window)
            return;
        const int visible = VisibleLines();
        switch (action) {
        case ScrollAction::LineUp: --first; break;
        case ScrollAction::LineDown: ++first; break;
        case ScrollAction::PageUp: first -= visible; break;
        case ScrollAction::PageDown: first += visible; break;
        case ScrollAction::Top: first = 0; break;
        case ScrollAction::Bottom: first = 1 << 30; break;
        case ScrollAction::ThumbPosition:
        case ScrollAction::ThumbTrack: first = trackPos; break;
        case ScrollAction::EndScroll: break;
        }
        const int last = std::max(0, static_cast<int>(lines().size()) - visible);
        first = std::clamp(first, 0, last);
        following = first == last;
        Paint();
    }
    void OnTimer() override {}
};

CSocketWindow::CSocketWindow(tqc::windows::IWindowBackend& backend, const std::string& title, bool shown,
                             Lines lines)
    : m_backend(backend), m_impl(std::make_shared<Impl>(backend))
{
    m_impl->self = m_impl;
    m_impl->lines = std::move(lines);
    m_backend.Invoke([&] {
        tqc::windows::WindowSpec spec;
        spec.kind = tqc::windows::WindowKind::Floating;
        spec.rect = kDefaultRect;
        spec.title = title;
        try {
            m_impl->window = m_backend.CreateNativeWindow(spec, *m_impl);
        } catch (const std::exception&) {
            return;  // no window: the log goes on without one
        }
        if (m_impl->window) {
            m_impl->window->SetVisible(shown);
            m_impl->Schedule();
        }
    });
}

CSocketWindow::~CSocketWindow()
{
    std::shared_ptr<Impl> impl = std::move(m_impl);
    m_backend.Invoke([&] { impl->window.reset(); });
}

void CSocketWindow::Changed() { m_impl->Schedule(); }

void CSocketWindow::SetShown(bool shown)
{
    m_backend.Post([weak = std::weak_ptr<Impl>(m_impl), shown] {
        if (const std::shared_ptr<Impl> impl = weak.lock(); impl && impl->window) {
            impl->window->SetVisible(shown);
            if (shown)
                impl->Schedule();
        }
    });
}

tqc::windows::INativeWindow* CSocketWindow::Window() const { return m_impl ? m_impl->window.get() : nullptr; }

}  // namespace Qev::system::sockets
