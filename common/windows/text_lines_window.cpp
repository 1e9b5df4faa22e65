#include "common/windows/text_lines_window.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>


namespace tqc::windows {

namespace {

constexpr double kMargin = 4;
// The pixels a click on the horizontal bar's arrows moves the lines by.
constexpr int kColumnStep = 16;
constexpr tqc::draw::Rgba8 kBackground{255, 255, 255, 255};
constexpr tqc::draw::Rgba8 kInk{0, 0, 0, 255};

std::string WithoutLineBreaks(std::string line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

}  // namespace

std::vector<std::string> SplitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        if (end > start)
            lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

struct CTQTextLinesWindow::Impl final : IWindowEvents {
    Impl(IWindowBackend& backend, const TextLinesOptions& options) : backend(backend), options(options) {}

    IWindowBackend& backend;
    TextLinesOptions options;
    std::weak_ptr<Impl> self;
    Lines lines;
    std::unique_ptr<INativeWindow> window;
    std::atomic<bool> changePending{false};
    int first = 0;             // the first line shown
    int left = 0;              // the pixels the lines are shifted left by
    bool following = false;    // the view keeps to the latest line
    double lineHeight = 15;
    int widest = 0;            // the widest line's width, in pixels
    int count = 0;             // the lines drawn last

    SizeI Client() const { return window->ClientSize(); }
    int VisibleLines() const
    {
        return std::max(1, static_cast<int>((Client().height - 2 * kMargin) / lineHeight));
    }
    int TextWidth() const { return std::max(1, Client().width - static_cast<int>(2 * kMargin)); }
    int LastFirst() const { return std::max(0, count - VisibleLines()); }
    int LastLeft() const { return std::max(0, widest - TextWidth()); }

    void Paint()
    {
        if (!window)
            return;
        std::vector<std::string> all = lines ? lines() : std::vector<std::string>{};
        for (std::string& line : all)
            line = WithoutLineBreaks(std::move(line));
        count = static_cast<int>(all.size());
        window->SetScrollBar(ScrollAxis::Vertical, true,
                             ScrollBarInfo{0, std::max(0, count - 1), VisibleLines(), first, first});
        window->Draw([&](tqc::draw::CTQCanvas& canvas) {
            lineHeight = std::max(1.0, std::ceil(canvas.measureText("Xg", options.font).height));
            widest = 0;
            for (const std::string& line : all)
                widest = std::max(widest, static_cast<int>(std::ceil(canvas.measureText(line, options.font).width)));
            if (following)
                first = LastFirst();
            first = std::clamp(first, 0, LastFirst());
            left = std::clamp(left, 0, LastLeft());
            canvas.rectangle(tqc::draw::RectD{0, 0, static_cast<double>(canvas.width()),
                                              static_cast<double>(canvas.height())},
                             nullptr, kBackground);
            double y = kMargin;
            for (int i = first; i < count && y < canvas.height(); ++i, y += lineHeight)
                canvas.drawText(all[static_cast<std::size_t>(i)], options.font, kInk,
                                tqc::draw::PointD{kMargin - left, y});
        });
        window->SetScrollBar(ScrollAxis::Vertical, true,
                             ScrollBarInfo{0, std::max(0, count - 1), VisibleLines(), first, first});
        const bool wide = widest > TextWidth();
        window->SetScrollBar(ScrollAxis::Horizontal, wide,
                             ScrollBarInfo{0, std::max(0, widest - 1), TextWidth(), left, left});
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
    void OnClose() override
    {
        if (window && options.hideOnClose)
            window->SetVisible(false);
    }
    // Moves `position` as the action says, within [0, last].
    static int Scrolled(int position, ScrollAction action, int trackPos, int step, int page, int last)
    {
        switch (action) {
        case ScrollAction::LineUp: position -= step; break;
        case ScrollAction::LineDown: position += step; break;
        case ScrollAction::PageUp: position -= page; break;
        case ScrollAction::PageDown: position += page; break;
        case ScrollAction::Top: position = 0; break;
        case ScrollAction::Bottom: position = last; break;
        case ScrollAction::ThumbPosition:
        case ScrollAction::ThumbTrack: position = trackPos; break;
        case ScrollAction::EndScroll: break;
        }
        return std::clamp(position, 0, last);
    }
    void OnScroll(ScrollAxis axis, ScrollAction action, int trackPos) override
    {
        if (!window)
            return;
        if (axis == ScrollAxis::Vertical) {
            const int last = LastFirst();
            first = Scrolled(first, action, trackPos, 1, VisibleLines(), last);
            following = options.followLatest && first == last;
        } else {
            left = Scrolled(left, action, trackPos, kColumnStep, TextWidth(), LastLeft());
        }
        Paint();
    }
    void OnTimer() override {}
};

CTQTextLinesWindow::CTQTextLinesWindow(IWindowBackend& backend, const TextLinesOptions& options, Lines lines)
    : m_backend(backend), m_impl(std::make_shared<Impl>(backend, options))
{
    m_impl->self = m_impl;
    m_impl->lines = std::move(lines);
    m_impl->following = options.followLatest;
    m_backend.Invoke([&] {
        try {
            m_impl->window = m_backend.CreateNativeWindow(options.window, *m_impl);
        } catch (const std::exception&) {
            return;  // no window: the owner goes on without one
        }
        if (m_impl->window) {
            m_impl->window->SetVisible(options.shown);
            m_impl->Paint();
        }
    });
}

CTQTextLinesWindow::~CTQTextLinesWindow()
{
    std::shared_ptr<Impl> impl = std::move(m_impl);
    m_backend.Invoke([&] { impl->window.reset(); });
}

void CTQTextLinesWindow::Changed() { m_impl->Schedule(); }

void CTQTextLinesWindow::SetShown(bool shown)
{
    m_backend.Post([weak = std::weak_ptr<Impl>(m_impl), shown] {
        if (const std::shared_ptr<Impl> impl = weak.lock(); impl && impl->window) {
            impl->window->SetVisible(shown);
            if (shown)
                impl->Schedule();
        }
    });
}

INativeWindow* CTQTextLinesWindow::Window() const { return m_impl ? m_impl->window.get() : nullptr; }
int CTQTextLinesWindow::FirstLine() const { return m_impl->first; }
int CTQTextLinesWindow::LeftOffset() const { return m_impl->left; }

CTQBlockTextWindow::~CTQBlockTextWindow() { Close(); }

NativeParent CTQBlockTextWindow::Open(NativeParent parent, const RectI& rect, const std::string& title,
                                      const std::function<std::vector<std::string>()>& lines,
                                      IWindowBackend* backend)
{
    if (m_window && m_window->Window())
        return m_window->Window()->Handle();
    m_window.reset();
    if (!backend)
        backend = BlockWindowBackend(m_hosted);
    if (!backend)
        return nullptr;
    TextLinesOptions options;
    options.window.kind = parent ? WindowKind::Docked : WindowKind::Floating;
    options.window.rect = rect;
    options.window.title = title;
    options.window.parent = parent;
    options.hideOnClose = false;
    // The lines are taken once: the window shows what held when it opened.
    auto shown = std::make_shared<const std::vector<std::string>>(lines ? lines() : std::vector<std::string>{});
    m_window = std::make_unique<CTQTextLinesWindow>(*backend, options, [shown] { return *shown; });
    if (!m_window->Window()) {
        m_window.reset();
        return nullptr;
    }
    return m_window->Window()->Handle();
}

void CTQBlockTextWindow::Close()
{
    m_window.reset();
    m_hosted.reset();
}

}  // namespace tqc::windows
