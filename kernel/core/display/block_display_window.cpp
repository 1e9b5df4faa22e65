#include "kernel/core/display/block_display_window.h"

#include <cmath>
#include <ctime>
#include <stdexcept>

#include "common/threads/precise_time.h"
#include "kernel/core/block_access.h"
#include "kernel/core/display/block_display_manager.h"
#include "kernel/objects/module_bitmaps.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IStringDatatypes.h"

namespace Qev {

using tqc::windows::INativeWindow;
using tqc::windows::MenuItem;
using tqc::windows::PointI;
using tqc::windows::ScrollAxis;
using tqc::windows::SizeI;
using tqc::windows::WindowKind;
using tqc::windows::WindowSpec;

namespace {

constexpr const char* P_TITLE = "kernel::window_title";
constexpr const char* P_X = "kernel::window_rect_x";
constexpr const char* P_Y = "kernel::window_rect_y";
constexpr const char* P_WIDTH = "kernel::window_rect_width";
constexpr const char* P_HEIGHT = "kernel::window_rect_height";
constexpr const char* P_DOCKED = "kernel::window_docked";
constexpr const char* P_FULL_SCREEN = "kernel::window_full_screen";
constexpr const char* P_MONITOR = "kernel::window_full_screen_monitor_index";
constexpr const char* P_ZOOM = "kernel::window_zoom";
constexpr const char* P_KEEP_ASPECT = "kernel::window_keep_aspect_ratio";
constexpr const char* P_HSCROLL = "kernel::window_horizontal_scroll_pos";
constexpr const char* P_VSCROLL = "kernel::window_vertical_scroll_pos";
constexpr const char* P_TITLE_VISIBLE = "kernel::window_title_visible";
constexpr const char* P_REFRESH_MODE = "kernel::window_refresh_rate_mode";
constexpr const char* P_MIN_INTERVAL = "kernel::window_refresh_rate_min_interval";
constexpr const char* P_MAX_FREQUENCY = "kernel::window_refresh_rate_max_frequency";
constexpr const char* P_FIT_MODE = "kernel::fit_mode";
constexpr const char* P_ACTIVE = "kernel::active_status";

constexpr double MENU_ZOOMS[] = {0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 4.0, 8.0};

TIME Now() { return tqc::xtime_to_ticks(tqc::precise_now()); }

IBlockDisplayLayout* DisplayLayoutOf(IBlock* block)
{
    auto* operations = dynamic_cast<IBlockOperations*>(block);
    auto* layout = operations ? dynamic_cast<IBlockLayoutOperations*>(operations->GetLayout()) : nullptr;
    return layout ? layout->GetBlockDisplayLayout() : nullptr;
}

tqc::draw::RectD ToBlockRect(const RectI& r)
{
    return {double(r.left), double(r.top), double(r.width()), double(r.height())};
}

}  // namespace

// Passes a native window's events to its display window until it is retired,
// so that a window being replaced never reaches the new state.
class block_display_window::CEventRelay final : public tqc::windows::IWindowEvents {
public:
    explicit CEventRelay(block_display_window* owner) : m_owner(owner) {}
    void Retire() { m_owner = nullptr; }

    void OnPaint() override { Relay([&](auto& w) { w.OnPaint(); }); }
    void OnMovedOrSized(const RectI& window, SizeI client) override
    {
        Relay([&](auto& w) { w.OnMovedOrSized(window, client); });
    }
    void OnMouse(tqc::windows::MouseAction action, PointI client, unsigned keyState) override
    {
        Relay([&](auto& w) { w.OnMouse(action, client, keyState); });
    }
    void OnRightButtonDown(PointI client, PointI screen) override
    {
        Relay([&](auto& w) { w.OnRightButtonDown(screen); });
    }
    bool OnKeyDown(int key) override
    {
        bool handled = false;
        Relay([&](auto& w) { handled = w.OnKeyDown(key); });
        return handled;
    }
    void OnClose() override { Relay([&](auto& w) { w.OnClose(); }); }
    void OnScroll(ScrollAxis axis, tqc::windows::ScrollAction action, int trackPos) override
    {
        Relay([&](auto& w) { w.OnScroll(axis, action, trackPos); });
    }
    void OnTimer() override { Relay([&](auto& w) { w.OnTimer(); }); }

private:
    template <class Call>
    void Relay(Call call)
    {
        if (!m_owner) return;
        block_display_window& owner = *m_owner;
        const bool outer = !owner.m_inWindowEvent;
        owner.m_inWindowEvent = true;
        call(owner);
        if (outer) owner.m_inWindowEvent = false;
    }
    block_display_window* m_owner;
};

struct block_display_window::NativeHandle {
    std::unique_ptr<CEventRelay> relay;
    std::unique_ptr<INativeWindow> window;
};

block_display_window::block_display_window(block_display_manager& manager, IBlock* block)
    : m_manager(manager), m_block(block)
{
    m_display = DisplayLayoutOf(block);
    if (!m_display)
        throw std::runtime_error("creating a block_display_window for a non-display block (GetBlockDisplayLayout() is 0)");
    m_openGL = dynamic_cast<IBlockOpenGLDisplayLayout*>(block);
}

block_display_window::~block_display_window() = default;

INativeWindow* block_display_window::NativeWindow() const { return m_native ? m_native->window.get() : nullptr; }

bool block_display_window::IsDocked() const
{
    return m_active && m_docked && !m_fullScreen && m_manager.IsDockingAllowed();
}

bool block_display_window::IsFloating() const
{
    return m_active && !m_docked && !m_fullScreen && m_manager.IsFloatingAllowed();
}

bool block_display_window::IsFullScreen() const
{
    return m_active && m_fullScreen && m_manager.IsFloatingAllowed();
}

// ---- Life ----------------------------------------------------------------------------

void block_display_window::Create(const DockedPlacement* docked)
{
    if (docked) {
        m_dockedRect = docked->rect;
        m_hostZoom = docked->hostZoom;
        m_rotation = docked->rotation & 3;
    }
    ReadParameters();
    Recreate();
    AttachToCurrentThread();
    if (IKernelEventDispatcher* dispatcher = m_manager.GetEventDispatcher()) {
        const IObject* source = m_block.get();
        dispatcher->RegisterParameterValueChangedCallback(source, this);
        dispatcher->RegisterBitmapChangedCallback(source, this);
        dispatcher->RegisterOwnerDrawnAreaChangedCallback(source, this);
        dispatcher->RegisterDocumentSizeChangedCallback(source, this);
        m_registered = true;
    }
}

void block_display_window::Destroy()
{
    if (m_registered) {
        if (IKernelEventDispatcher* dispatcher = m_manager.GetEventDispatcher()) {
            const IObject* source = m_block.get();
            dispatcher->UnregisterParameterValueChangedCallback(source, this);
            dispatcher->UnregisterBitmapChangedCallback(source, this);
            dispatcher->UnregisterOwnerDrawnAreaChangedCallback(source, this);
            dispatcher->UnregisterDocumentSizeChangedCallback(source, this);
        }
        m_registered = false;
    }
    DetachFromThread();
    m_placing = true;
    DestroyNative();
    m_placing = false;
}

void block_display_window::Recreate()
{
    if (m_native) {
        m_placing = true;
        DestroyNative();
        m_placing = false;
    }
    if (!m_active) return;

    WindowSpec spec;
    spec.kind = IsFullScreen() ? WindowKind::FullScreen : IsDocked() ? WindowKind::Docked : WindowKind::Floating;
    spec.rect = spec.kind == WindowKind::Docked ? m_dockedRect : m_floatingRect;
    spec.title = m_title;
    spec.titleBar = m_titleVisible;
    spec.closable = m_manager.IsClosable();
    spec.openGL = m_openGL != nullptr;
    spec.parent = m_manager.GetParentWindow();
    auto handle = std::make_unique<NativeHandle>();
    handle->relay = std::make_unique<CEventRelay>(this);
    handle->window = m_manager.GetBackend()->CreateNativeWindow(spec, *handle->relay);
    if (!handle->window) return;
    m_native = std::move(handle);
    m_barShown[0] = m_barShown[1] = false;
    m_timerPending = false;

    PlaceByMode(LayoutReason::Created);
    UpdateIcon();
    m_clientSize = m_native->window->ClientSize();
    m_userWindowRect = m_native->window->WindowRect();
    m_display->OnOwnerDrawnAreaSize(m_clientSize.width, m_clientSize.height);
    SetUpDrawing();
    m_monitorRect = m_manager.GetBackend()->Monitors().at(
        m_manager.GetBackend()->MonitorNearest(m_native->window->WindowRect())).full;
}

void block_display_window::DestroyNative()
{
    if (!m_native) return;
    TearDownDrawing();
    m_monitorRect.reset();
    m_native->relay->Retire();
    if (m_inWindowEvent) {
        // The toolkit is still inside one of this window's handlers: let it go later.
        auto* retired = m_native.release();
        m_manager.GetBackend()->Post([retired] { delete retired; });
    } else {
        m_native.reset();
    }
}

void block_display_window::SetUpDrawing()
{
    if (m_openGL) {
        IBlockOpenGLDisplayLayout* gl = m_openGL;
        m_native->window->WithOpenGLContext([gl] { gl->InitOpenGL(); });
    } else {
        m_display->InvalidateDrawingResources(0);
    }
}

void block_display_window::TearDownDrawing()
{
    m_native->window->StopTimer();
    m_timerPending = false;
    if (m_openGL) {
        IBlockOpenGLDisplayLayout* gl = m_openGL;
        m_native->window->WithOpenGLContext([gl] { gl->DoneOpenGL(); });
    } else {
        m_display->ReleaseDrawingResources();
    }
}

// ---- Placement -------------------------------------------------------------------------

void block_display_window::PlaceByMode(LayoutReason reason)
{
    if (IsFullScreen())
        PlaceFullScreen(reason);
    else if (IsDocked())
        PlaceDocked(reason);
    else
        PlaceFloating(reason);
}

void block_display_window::Place(const RectI& rect, bool topmost, LayoutReason reason)
{
    if (!m_active || !m_native) return;
    m_placing = true;
    m_native->window->Place(rect, topmost);
    m_placing = false;
    LayOut(reason);
}

void block_display_window::PlaceDocked(LayoutReason reason) { Place(m_dockedRect, false, reason); }

RectI block_display_window::WorkAreaNear(const RectI& rect) const
{
    tqc::windows::IWindowBackend* backend = m_manager.GetBackend();
    const auto monitors = backend->Monitors();
    return monitors.at(backend->MonitorNearest(rect)).work;
}

void block_display_window::PlaceFloating(LayoutReason reason)
{
    if (!m_active || !m_native) return;
    if (m_floatingRect.width() == 0 || m_floatingRect.height() == 0) {
        const RectI work = WorkAreaNear(m_native->window->WindowRect());
        CRandom15 random(static_cast<std::uint32_t>(std::time(nullptr)));
        const int first = random.Next();
        const int second = random.Next();
        m_floatingRect =
            FirstPlacement(DocumentWidth(), DocumentHeight(), m_native->window->Frame(), work, first, second);
        WriteRect();
    }
    Place(m_floatingRect, false, reason);
}

void block_display_window::PlaceFullScreen(LayoutReason reason)
{
    if (!m_active || !m_native) return;
    tqc::windows::IWindowBackend* backend = m_manager.GetBackend();
    const auto monitors = backend->Monitors();
    const int index = ChooseFullScreenMonitor(m_monitorIndex, int(monitors.size()),
                                              backend->MonitorNearest(m_native->window->WindowRect()));
    Place(monitors.at(index).full, true, reason);
}

void block_display_window::ApplyTitleBar()
{
    if (!IsFloating() || !m_native) return;
    m_placing = true;
    m_native->window->SetTitleBar(m_titleVisible);
    m_placing = false;
    LayOut(LayoutReason::UserMovedOrSized);
}

// ---- Layout -----------------------------------------------------------------------------

int block_display_window::DocumentWidth() const
{
    return (m_rotation & 1) ? m_documentHeight : m_documentWidth;
}

int block_display_window::DocumentHeight() const
{
    return (m_rotation & 1) ? m_documentWidth : m_documentHeight;
}

void block_display_window::LayOut(LayoutReason reason, bool nested)
{
    if (!m_active || !m_native) return;
    INativeWindow& window = *m_native->window;
    FitAction fit = DecideFit(m_fitMode, reason);
    if (fit == FitAction::WindowToDocument) {
        // Fitting the window moves it, which lays out once more; a toolkit that
        // does not give the asked size ends that round instead of repeating it.
        if (IsFloating() && !m_fittingWindow) {
            const RectI current = window.WindowRect();
            const auto fitted = FitWindowToDocument(DocumentWidth(), DocumentHeight(), m_zoom, window.Frame(),
                                                    m_barShown[0], m_barShown[1], WorkAreaNear(current), current);
            if (fitted) {
                m_floatingRect = *fitted;
                m_fittingWindow = true;
                Place(m_floatingRect, false, LayoutReason::WindowFitted);
                m_fittingWindow = false;
                return;
            }
        }
        fit = FitAction::None;
    }

    const SizeI client = window.ClientSize();
    LayoutInput in;
    in.fit = fit;
    in.documentWidth = DocumentWidth();
    in.documentHeight = DocumentHeight();
    in.clientWidth = client.width;
    in.clientHeight = client.height;
    in.zoom = m_zoom;
    in.hostZoom = m_hostZoom;
    in.docked = IsDocked();
    in.keepAspectRatio = m_keepAspectRatio;
    in.horizontalScrollPos = m_horizontalScrollPos;
    in.verticalScrollPos = m_verticalScrollPos;
    in.horizontalScrollStep = m_horizontalScrollStep;
    in.verticalScrollStep = m_verticalScrollStep;
    m_layout = ComputeLayout(in);

    const bool shown[2] = {m_layout.horizontal.scrollBar, m_layout.vertical.scrollBar};
    window.SetScrollBar(ScrollAxis::Horizontal, shown[0], m_layout.HorizontalBar());
    window.SetScrollBar(ScrollAxis::Vertical, shown[1], m_layout.VerticalBar());
    if (shown[0] != m_barShown[0] || shown[1] != m_barShown[1]) {
        m_barShown[0] = shown[0];
        m_barShown[1] = shown[1];
        // The bars changed the client area: lay out once more for it.
        if (!nested) {
            LayOut(reason, true);
            return;
        }
    }
    if (m_layout.fittedZoom && *m_layout.fittedZoom != m_zoom) {
        m_zoom = *m_layout.fittedZoom;
        WriteDouble(P_ZOOM, m_zoom);
    }
    RequestRefresh();
}

void block_display_window::ApplyScrollPosition(ScrollAxis axis)
{
    if (!m_native) return;
    INativeWindow& window = *m_native->window;
    const tqc::windows::ScrollBarInfo bar = window.GetScrollBar(axis);
    const bool horizontal = axis == ScrollAxis::Horizontal;
    const double fraction = horizontal ? m_horizontalScrollPos : m_verticalScrollPos;
    const int offset = ScrollOffset(fraction, bar);
    window.SetScrollPos(axis, offset);
    (horizontal ? m_layout.horizontal : m_layout.vertical).scrollOffset = offset;
    WriteDouble(horizontal ? P_HSCROLL : P_VSCROLL, fraction);
    RequestRefresh();
}

// ---- Refresh and drawing ---------------------------------------------------------------

void block_display_window::RequestRefresh()
{
    if (!m_native || m_timerPending) return;
    const TIME delay = RefreshDelay(m_refreshInterval, m_lastDrawing, Now());
    m_native->window->StartTimer(static_cast<int>(delay / 10000));
    m_timerPending = true;
}

void block_display_window::OnTimer()
{
    m_timerPending = false;
    m_lastDrawing = Now();
    DrawNow();
}

void block_display_window::DrawNow()
{
    if (!m_native) return;
    const DrawRects rects = ComputeDrawRects(m_layout, DocumentWidth(), DocumentHeight());
    const std::int32_t rotation = m_rotation;
    // The margins around the document are the block's to paint, over either kind of drawing.
    const auto drawMargins = [&](tqc::draw::CTQCanvas& canvas) {
        if (m_layout.margins.empty()) return;
        std::vector<BlockRect> margins;
        for (const RectI& m : m_layout.margins) margins.push_back(ToBlockRect(m));
        m_display->DrawNCAreas(&canvas, margins.data(), std::int32_t(margins.size()), rotation);
    };
    if (m_openGL) {
        IBlockOpenGLDisplayLayout* gl = m_openGL;
        m_native->window->DrawOpenGL([&] { gl->DrawOpenGL(rects.source, rects.destination, rotation); },
                                     m_layout.margins, drawMargins);
        return;
    }
    m_native->window->Draw([&](tqc::draw::CTQCanvas& canvas) {
        drawMargins(canvas);
        m_display->DrawOwnerDrawnArea(&canvas, rects.source, rects.destination, rotation);
    });
}

// ---- Window events ---------------------------------------------------------------------

void block_display_window::OnPaint() { RequestRefresh(); }

void block_display_window::OnMovedOrSized(const RectI& window, SizeI client)
{
    if (!m_native) return;
    tqc::windows::IWindowBackend* backend = m_manager.GetBackend();
    const RectI monitor = backend->Monitors().at(backend->MonitorNearest(window)).full;
    if (m_monitorRect && *m_monitorRect != monitor) {
        TearDownDrawing();
        SetUpDrawing();
    }
    m_monitorRect = monitor;

    const bool resized = client != m_clientSize;
    m_clientSize = client;
    if (m_placing) {
        m_userWindowRect = window;
    } else {
        if (IsDocked()) {
            m_dockedRect = window;
        } else if (!IsFullScreen()) {
            m_floatingRect = window;
            WriteRect();
        }
        // Scroll bars that come or go change the client area inside the same
        // window: that is no resize of the user's.
        if (resized && window != m_userWindowRect) {
            m_userWindowRect = window;
            LayOut(LayoutReason::UserMovedOrSized);
        }
    }
    if (resized) m_display->OnOwnerDrawnAreaSize(client.width, client.height);
}

void block_display_window::OnMouse(tqc::windows::MouseAction action, PointI client, unsigned keyState)
{
    static constexpr unsigned kinds[] = {0x100, 0x200, 0x400};  // down, up, move
    const tqc::draw::PointD at = ClientToDocument(m_layout, client.x, client.y);
    m_display->OnOwnerDrawnAreaEvent(std::int32_t(at.x), std::int32_t(at.y),
                                     std::int32_t(keyState + kinds[int(action)]));
}

void block_display_window::OnRightButtonDown(PointI screen)
{
    if (!m_native) return;
    // The menu's right edge stands at the point unless the desktop drops menus right-aligned.
    const bool alignRight = !m_manager.GetBackend()->MenuDropsRightAligned();
    const int command = m_native->window->PopupMenu(ContextMenu(), screen, alignRight);
    if (command != 0) RunCommand(command);
}

bool block_display_window::OnKeyDown(int key)
{
    if (key != tqc::windows::VIRTUAL_KEY_ESCAPE || !m_fullScreen) return false;
    LeaveFullScreen();
    return true;
}

void block_display_window::OnClose()
{
    if (!m_manager.IsClosable()) return;
    if (m_fullScreen)
        LeaveFullScreen();
    else
        ToggleDocked();
}

void block_display_window::OnScroll(ScrollAxis axis, tqc::windows::ScrollAction action, int trackPos)
{
    if (!m_native) return;
    tqc::windows::ScrollBarInfo bar = m_native->window->GetScrollBar(axis);
    bar.trackPos = trackPos;
    const bool horizontal = axis == ScrollAxis::Horizontal;
    const int step = horizontal ? m_layout.horizontal.lineStep : m_layout.vertical.lineStep;
    const auto target = ScrollTarget(action, bar, step);
    if (!target) return;
    double& stored = horizontal ? m_horizontalScrollPos : m_verticalScrollPos;
    const double fraction = ScrollFraction(*target, bar);
    if (fraction == stored) return;
    stored = fraction;
    ApplyScrollPosition(axis);
}

void block_display_window::LeaveFullScreen()
{
    m_fullScreen = false;
    Recreate();
    WriteBool(P_FULL_SCREEN, m_fullScreen);
}

void block_display_window::ToggleDocked()
{
    m_docked = !m_docked;
    if (!m_fullScreen) Recreate();
    WriteBool(P_DOCKED, m_docked);
}

// ---- Context menu ----------------------------------------------------------------------

std::vector<MenuItem> block_display_window::ContextMenu() const
{
    static const char* zoomTexts[] = {"25%", "50%", "75%", "100%", "150%", "200%", "400%", "800%"};
    std::vector<MenuItem> zooms;
    for (int i = 0; i < 8; ++i) {
        if (i == 3 || i == 4) zooms.push_back({});
        zooms.push_back({DISPLAY_COMMAND_ZOOM_FIRST + i, zoomTexts[i], m_zoom == MENU_ZOOMS[i], {}});
    }
    static const char* fitTexts[] = {"No Fit", "Document to Window", "Window to Document", "Automatic"};
    std::vector<MenuItem> fits;
    for (int i = 0; i < 4; ++i) fits.push_back({DISPLAY_COMMAND_FIT_FIRST + i, fitTexts[i], m_fitMode == i, {}});
    static const char* refreshTexts[] = {"Unlimited", "Limit Time", "Limit Frequency"};
    std::vector<MenuItem> refresh;
    for (int i = 0; i < 3; ++i)
        refresh.push_back({DISPLAY_COMMAND_REFRESH_FIRST + i, refreshTexts[i], m_refreshMode == i, {}});
    return {
        {DISPLAY_COMMAND_DOCKED, "Docked", m_docked, {}},
        {DISPLAY_COMMAND_FULL_SCREEN, "Full Screen", m_fullScreen, {}},
        {0, "Zoom", false, zooms},
        {0, "Fit Mode", false, fits},
        {DISPLAY_COMMAND_KEEP_ASPECT, "Mantain Aspect Ratio", m_keepAspectRatio, {}},
        {},
        {DISPLAY_COMMAND_TITLE_VISIBLE, "Title Visible", m_titleVisible, {}},
        {},
        {0, "Refresh Rate", false, refresh},
    };
}

void block_display_window::RunCommand(int command)
{
    if (command == DISPLAY_COMMAND_DOCKED) {
        ToggleDocked();
    } else if (command == DISPLAY_COMMAND_FULL_SCREEN) {
        m_fullScreen = !m_fullScreen;
        Recreate();
        WriteBool(P_FULL_SCREEN, m_fullScreen);
    } else if (command >= DISPLAY_COMMAND_ZOOM_FIRST && command < DISPLAY_COMMAND_ZOOM_FIRST + 8) {
        m_zoom = MENU_ZOOMS[command - DISPLAY_COMMAND_ZOOM_FIRST];
        LayOut(LayoutReason::ZoomOrDocument);
        WriteDouble(P_ZOOM, m_zoom);
    } else if (command >= DISPLAY_COMMAND_FIT_FIRST && command < DISPLAY_COMMAND_FIT_FIRST + 4) {
        m_fitMode = command - DISPLAY_COMMAND_FIT_FIRST;
        LayOut(LayoutReason::FitModeChanged);
        WriteInt(P_FIT_MODE, m_fitMode);
    } else if (command == DISPLAY_COMMAND_KEEP_ASPECT) {
        m_keepAspectRatio = !m_keepAspectRatio;
        LayOut(LayoutReason::AspectChanged);
        WriteBool(P_KEEP_ASPECT, m_keepAspectRatio);
    } else if (command == DISPLAY_COMMAND_TITLE_VISIBLE) {
        m_titleVisible = !m_titleVisible;
        ApplyTitleBar();
        WriteBool(P_TITLE_VISIBLE, m_titleVisible);
    } else if (command >= DISPLAY_COMMAND_REFRESH_FIRST && command < DISPLAY_COMMAND_REFRESH_FIRST + 3) {
        m_refreshMode = command - DISPLAY_COMMAND_REFRESH_FIRST;
        ReadRefreshSettings(false);
        WriteInt(P_REFRESH_MODE, m_refreshMode);
    }
}

// ---- Docking host ----------------------------------------------------------------------

void block_display_window::SetDockedRect(const RectI& rect)
{
    m_dockedRect = rect;
    if (IsDocked()) PlaceDocked(LayoutReason::UserMovedOrSized);
}

void block_display_window::SetHostZoom(double zoom)
{
    m_hostZoom = zoom;
    if (IsDocked()) LayOut(LayoutReason::ZoomOrDocument);
}

void block_display_window::SetRotation(int rotation)
{
    m_rotation = rotation & 3;
    LayOut(LayoutReason::ZoomOrDocument);
}

void block_display_window::SetDockedPlacement(const DockedPlacement& placement)
{
    m_dockedRect = placement.rect;
    m_hostZoom = placement.hostZoom;
    m_rotation = placement.rotation & 3;
    if (IsDocked()) PlaceDocked(LayoutReason::UserMovedOrSized);
}

// ---- Parameters ------------------------------------------------------------------------

IDatatype* block_display_window::Parameter(const char* id) const
{
    auto* operations = dynamic_cast<IBlockOperations*>(m_block.get());
    auto* signature = operations ? dynamic_cast<IBlockSignatureOperations*>(operations->GetSignature()) : nullptr;
    IParameterPinSignature* parameter = signature ? signature->GetParameter(id) : nullptr;
    return parameter ? parameter->GetDatatype() : nullptr;
}

namespace {

// A parameter's value of the expected datatype; a value of another datatype
// throws the cast exception, a missing parameter keeps the window's value.
template <class Datatype, class Value>
void ReadInto(IDatatype* datatype, Value& into)
{
    if (datatype) into = static_cast<Value>(GuardedCast<Datatype>(datatype)->GetValue());
}

}  // namespace

void block_display_window::ReadDocument()
{
    const SIZE size = m_display->GetDocumentSize();
    m_documentWidth = size.cx;
    m_documentHeight = size.cy;
}

void block_display_window::ReadRefreshSettings(bool withMode)
{
    if (withMode) ReadInto<IInt>(Parameter(P_REFRESH_MODE), m_refreshMode);
    ReadInto<ITime>(Parameter(P_MIN_INTERVAL), m_minInterval);
    ReadInto<IDouble>(Parameter(P_MAX_FREQUENCY), m_maxFrequency);
    m_refreshInterval = RefreshInterval(m_refreshMode, m_minInterval, m_maxFrequency);
}

void block_display_window::ReadParameters()
{
    if (IDatatype* title = Parameter(P_TITLE)) {
        const char* text = GuardedCast<IString>(title)->GetValue();
        m_title = text ? text : "";
    }
    int x = m_floatingRect.left;
    int y = m_floatingRect.top;
    int width = m_floatingRect.width();
    int height = m_floatingRect.height();
    ReadInto<IInt>(Parameter(P_X), x);
    ReadInto<IInt>(Parameter(P_Y), y);
    ReadInto<IInt>(Parameter(P_WIDTH), width);
    ReadInto<IInt>(Parameter(P_HEIGHT), height);
    m_floatingRect = {x, y, x + width, y + height};
    ReadInto<IBool>(Parameter(P_DOCKED), m_docked);
    ReadInto<IBool>(Parameter(P_FULL_SCREEN), m_fullScreen);
    ReadInto<IInt>(Parameter(P_MONITOR), m_monitorIndex);
    ReadInto<IDouble>(Parameter(P_ZOOM), m_zoom);
    m_zoom = ClampZoom(m_zoom);
    ReadInto<IBool>(Parameter(P_KEEP_ASPECT), m_keepAspectRatio);
    ReadInto<IDouble>(Parameter(P_HSCROLL), m_horizontalScrollPos);
    ReadInto<IDouble>(Parameter(P_VSCROLL), m_verticalScrollPos);
    m_horizontalScrollPos = ClampScrollPosition(m_horizontalScrollPos);
    m_verticalScrollPos = ClampScrollPosition(m_verticalScrollPos);
    ReadInto<IBool>(Parameter(P_TITLE_VISIBLE), m_titleVisible);
    ReadRefreshSettings(true);
    ReadInto<IInt>(Parameter(P_FIT_MODE), m_fitMode);
    ReadDocument();
    m_horizontalScrollStep = std::max(1, int(m_display->GetOwnerDrawnValue1()));
    m_verticalScrollStep = std::max(1, int(m_display->GetOwnerDrawnValue2()));
    ReadInto<IBool>(Parameter(P_ACTIVE), m_active);
}

void block_display_window::WriteValue(const char* id, const char* classID,
                                      const std::function<bool(IDatatype*)>& same,
                                      const std::function<void(IDatatype*)>& set)
{
    IDatatype* current = Parameter(id);
    if (!current || same(current)) return;
    IKernelServices* services = m_manager.GetKernelServices();
    IPatch* patch = m_manager.GetPatch();
    if (!services || !patch) return;
    counted_ref<IDatatype> value(services->CreateDatatype("kernel", classID));
    if (!value) return;
    set(value.get());
    m_echoes.Add(id);
    patch->SetBlockParameterValue(m_block.get(), id, value.get());
}

void block_display_window::WriteInt(const char* id, int v)
{
    WriteValue(
        id, "int", [v](IDatatype* d) { return GuardedCast<IInt>(d)->GetValue() == v; },
        [v](IDatatype* d) { GuardedCast<IInt>(d)->SetValue(v); });
}

void block_display_window::WriteBool(const char* id, bool v)
{
    WriteValue(
        id, "bool", [v](IDatatype* d) { return GuardedCast<IBool>(d)->GetValue() == v; },
        [v](IDatatype* d) { GuardedCast<IBool>(d)->SetValue(v); });
}

void block_display_window::WriteDouble(const char* id, double v)
{
    WriteValue(
        id, "double", [v](IDatatype* d) { return GuardedCast<IDouble>(d)->GetValue() == v; },
        [v](IDatatype* d) { GuardedCast<IDouble>(d)->SetValue(v); });
}

void block_display_window::WriteRect()
{
    WriteInt(P_X, m_floatingRect.left);
    WriteInt(P_Y, m_floatingRect.top);
    WriteInt(P_WIDTH, m_floatingRect.width());
    WriteInt(P_HEIGHT, m_floatingRect.height());
}

// ---- Block events ----------------------------------------------------------------------

void block_display_window::HandleParameterValueChanged(const IObject*,
                                                       counted_ref<const IParameterPinSignature> parameter,
                                                       counted_ref<const IDatatype> value)
{
    if (!parameter || !value) return;
    const std::string id = parameter->GetID() ? parameter->GetID() : "";
    if (m_echoes.TakeEcho(id)) return;
    const IDatatype* v = value.get();
    // Stores a new value; true when it differed.
    const auto store = [](auto& field, auto* typed) {
        using Field = std::remove_reference_t<decltype(field)>;
        const Field next = static_cast<Field>(typed->GetValue());
        if (next == field) return false;
        field = next;
        return true;
    };
    // The same for a double held to what the window can show.
    const auto storeHeld = [v](double& field, double (*hold)(double)) {
        const double next = hold(GuardedCast<IDouble>(v)->GetValue());
        if (next == field) return false;
        field = next;
        return true;
    };
    const auto asInt = [v] { return GuardedCast<IInt>(v); };
    const auto asBool = [v] { return GuardedCast<IBool>(v); };

    if (id == P_TITLE) {
        const char* text = GuardedCast<IString>(v)->GetValue();
        const std::string title = text ? text : "";
        if (title != m_title) {
            m_title = title;
            if (m_native) m_native->window->SetTitle(m_title);
        }
    } else if (id == P_X || id == P_Y || id == P_WIDTH || id == P_HEIGHT) {
        const int next = asInt()->GetValue();
        RectI r = m_floatingRect;
        if (id == P_X) r = {next, r.top, next + r.width(), r.bottom};
        if (id == P_Y) r = {r.left, next, r.right, next + r.height()};
        if (id == P_WIDTH) r.right = r.left + next;
        if (id == P_HEIGHT) r.bottom = r.top + next;
        if (r != m_floatingRect) {
            m_floatingRect = r;
            if (IsFloating()) PlaceFloating(LayoutReason::UserMovedOrSized);
        }
    } else if (id == P_DOCKED) {
        if (store(m_docked, asBool()) && !m_fullScreen) Recreate();
    } else if (id == P_FULL_SCREEN) {
        if (store(m_fullScreen, asBool())) Recreate();
    } else if (id == P_MONITOR) {
        if (store(m_monitorIndex, asInt()) && m_fullScreen) Recreate();
    } else if (id == P_ZOOM) {
        if (storeHeld(m_zoom, &ClampZoom)) LayOut(LayoutReason::ZoomOrDocument);
    } else if (id == P_KEEP_ASPECT) {
        if (store(m_keepAspectRatio, asBool())) LayOut(LayoutReason::AspectChanged);
    } else if (id == P_HSCROLL) {
        if (storeHeld(m_horizontalScrollPos, &ClampScrollPosition))
            ApplyScrollPosition(ScrollAxis::Horizontal);
    } else if (id == P_VSCROLL) {
        if (storeHeld(m_verticalScrollPos, &ClampScrollPosition))
            ApplyScrollPosition(ScrollAxis::Vertical);
    } else if (id == P_TITLE_VISIBLE) {
        if (store(m_titleVisible, asBool())) ApplyTitleBar();
    } else if (id == P_REFRESH_MODE || id == P_MIN_INTERVAL || id == P_MAX_FREQUENCY) {
        ReadRefreshSettings(true);
    } else if (id == P_ACTIVE) {
        if (store(m_active, asBool())) Recreate();
    } else if (id == P_FIT_MODE) {
        if (store(m_fitMode, asInt())) LayOut(LayoutReason::FitModeChanged);
    }
}

// Window icons are the toolkit's own: block bitmaps do not become icons yet.
void block_display_window::HandleBitmapChanged(const IObject*, counted_ref<const IBlockLayout>) { UpdateIcon(); }

void block_display_window::UpdateIcon()
{
    if (!m_native || !IsFloating()) return;
    // The block's own bitmap, else its class's; the key colour is see-through.
    constexpr tqc::draw::Rgba8 TRANSPARENCY_KEY{0, 128, 128, 255};
    auto* operations = dynamic_cast<IBlockOperations*>(m_block.get());
    auto* layout = operations ? dynamic_cast<IBlockLayoutOperations*>(operations->GetLayout()) : nullptr;
    HBITMAP bitmap = layout ? layout->GetBitmap() : nullptr;
    if (!bitmap && m_block->GetClass()) bitmap = m_block->GetClass()->GetBitmap();
    if (!bitmap || bitmap->picture.empty()) return;
    tqc::draw::CTQBitmap icon = bitmap->picture;
    icon.makeTransparent(TRANSPARENCY_KEY);
    m_native->window->SetIcon(icon.view());
}

void block_display_window::HandleOwnerDrawnAreaChanged(const IObject*) { RequestRefresh(); }

void block_display_window::HandleDocumentSizeChanged(const IObject*)
{
    ReadDocument();
    LayOut(LayoutReason::ZoomOrDocument);
}

}  // namespace Qev
