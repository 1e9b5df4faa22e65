#include "hosts/window_qt/qt_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QGridLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QOpenGLPaintDevice>
#include <QOpenGLWidget>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QStyle>
#include <cstring>
#include <utility>

#include "common/drawing/image_canvas.h"
#include "hosts/window_qt/qt_scroll_actions.h"

namespace tqc::windows::qt {

namespace {

RectI ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

unsigned KeyState(const QMouseEvent& event)
{
    unsigned state = 0;
    if (event.buttons() & Qt::LeftButton) state |= KEY_STATE_LEFT_BUTTON;
    if (event.buttons() & Qt::RightButton) state |= KEY_STATE_RIGHT_BUTTON;
    if (event.buttons() & Qt::MiddleButton) state |= KEY_STATE_MIDDLE_BUTTON;
    if (event.modifiers() & Qt::ShiftModifier) state |= KEY_STATE_SHIFT;
    if (event.modifiers() & Qt::ControlModifier) state |= KEY_STATE_CONTROL;
    return state;
}

PointI ToPoint(const QPointF& p) { return {qRound(p.x()), qRound(p.y())}; }

void AddItems(QMenu& menu, const std::vector<MenuItem>& items)
{
    for (const MenuItem& item : items) {
        if (!item.submenu.empty()) {
            AddItems(*menu.addMenu(QString::fromStdString(item.text)), item.submenu);
        } else if (item.command == 0 && item.text.empty()) {
            menu.addSeparator();
        } else {
            QAction* action = menu.addAction(QString::fromStdString(item.text));
            action->setCheckable(item.checked);
            action->setChecked(item.checked);
            action->setData(item.command);
        }
    }
}

}  // namespace

// The client area: the part of the window the owner draws, in one of two kinds.
class CClientArea {
public:
    virtual ~CClientArea() = default;
    virtual QWidget* Widget() = 0;
    virtual void Draw(const std::function<void(tqc::draw::CTQCanvas&)>& paint) = 0;
    virtual bool DrawOpenGL(const std::function<void()>& paint, const std::vector<RectI>& areas,
                            const std::function<void(tqc::draw::CTQCanvas&)>& paintAreas) = 0;
    virtual bool WithOpenGLContext(const std::function<void()>& call) = 0;
};

namespace {

// Mouse input and size changes of a client area, whatever it draws with. A
// paint that the window itself asked for does not ask its owner for another.
template <class Base>
class CClientWidget : public Base {
public:
    CClientWidget(IWindowEvents& events, std::function<RectI()> windowRect)
        : m_events(events), m_windowRect(std::move(windowRect))
    {
        Base::setMouseTracking(true);
        Base::setFocusPolicy(Qt::StrongFocus);
        Base::setMinimumSize(1, 1);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_events.OnMouse(MouseAction::LeftDown, ToPoint(event->position()), KeyState(*event));
        else if (event->button() == Qt::RightButton)
            m_events.OnRightButtonDown(ToPoint(event->position()), ToPoint(event->globalPosition()));
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton)
            m_events.OnMouse(MouseAction::LeftUp, ToPoint(event->position()), KeyState(*event));
        else if (event->button() == Qt::RightButton)
            m_events.OnRightButtonUp(ToPoint(event->position()), KeyState(*event));
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        m_events.OnMouse(MouseAction::Move, ToPoint(event->position()), KeyState(*event));
    }
    void resizeEvent(QResizeEvent* event) override
    {
        Base::resizeEvent(event);
        m_events.OnMovedOrSized(m_windowRect(), {Base::width(), Base::height()});
    }
    void AskOwnerToPaint()
    {
        if (!m_selfPaint) m_events.OnPaint();
    }
    // Paints now, without asking the owner for another drawing.
    void PaintNow()
    {
        m_selfPaint = true;
        Base::repaint();
        m_selfPaint = false;
    }

    IWindowEvents& m_events;

private:
    std::function<RectI()> m_windowRect;
    bool m_selfPaint = false;
};

// Draws through a canvas into a back buffer that the widget shows.
class CCanvasArea final : public CClientWidget<QWidget>, public CClientArea {
public:
    using CClientWidget::CClientWidget;

    QWidget* Widget() override { return this; }
    void Draw(const std::function<void(tqc::draw::CTQCanvas&)>& paint) override
    {
        if (m_buffer.size() != size()) {
            m_buffer = QImage(size(), QImage::Format_RGB32);
            m_buffer.fill(Qt::black);
        }
        {
            const tqc::draw::ImageView view{m_buffer.bits(), m_buffer.width(), m_buffer.height(),
                                            m_buffer.bytesPerLine(), tqc::draw::PixelFormat::Bgrx32};
            tqc::draw::CTQImageCanvas canvas(view);
            paint(canvas);
        }
        PaintNow();
    }
    bool DrawOpenGL(const std::function<void()>&, const std::vector<RectI>&,
                    const std::function<void(tqc::draw::CTQCanvas&)>&) override
    {
        return false;
    }
    bool WithOpenGLContext(const std::function<void()>&) override { return false; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        if (m_buffer.isNull())
            painter.fillRect(rect(), Qt::black);
        else
            painter.drawImage(0, 0, m_buffer);
        AskOwnerToPaint();
    }

private:
    QImage m_buffer;
};

// Draws with OpenGL into the widget's frame buffer, which keeps the last frame.
class COpenGLArea final : public CClientWidget<QOpenGLWidget>, public CClientArea {
public:
    COpenGLArea(IWindowEvents& events, std::function<RectI()> windowRect)
        : CClientWidget(events, std::move(windowRect))
    {
        QSurfaceFormat format;
        format.setRenderableType(QSurfaceFormat::OpenGL);
        format.setProfile(QSurfaceFormat::CompatibilityProfile);
        format.setRedBufferSize(8);
        format.setGreenBufferSize(8);
        format.setBlueBufferSize(8);
        format.setDepthBufferSize(24);
        setFormat(format);
        // The frame buffer keeps the last frame: Qt repaints it without the owner.
        setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    }
    ~COpenGLArea() override { m_initCalls.clear(); }

    QWidget* Widget() override { return this; }
    void Draw(const std::function<void(tqc::draw::CTQCanvas&)>&) override {}
    bool DrawOpenGL(const std::function<void()>& paint, const std::vector<RectI>& areas,
                    const std::function<void(tqc::draw::CTQCanvas&)>& paintAreas) override
    {
        // makeCurrent binds the widget's frame buffer; Qt shows it on the next paint.
        const bool drawn = WithOpenGLContext([&] {
            paint();
            if (!areas.empty() && paintAreas) PaintAreas(areas, paintAreas);
        });
        if (!drawn) return false;
        m_ownerFrame = true;
        update();
        return true;
    }
    bool WithOpenGLContext(const std::function<void()>& call) override
    {
        if (!m_initialised) {
            // Before the first show there is no context yet.
            m_initCalls.push_back(call);
            return true;
        }
        if (!ContextReady()) return false;
        makeCurrent();
        call();
        doneCurrent();
        return true;
    }

protected:
    void initializeGL() override
    {
        m_initialised = true;
        for (const auto& call : m_initCalls) call();
        m_initCalls.clear();
    }
    // Showing a frame the owner just drew asks for no other.
    void paintGL() override
    {
        if (!std::exchange(m_ownerFrame, false)) AskOwnerToPaint();
    }

private:
    bool ContextReady() const { return m_initialised && context() && context()->isValid(); }
    // The areas painted on a canvas of the client size, then laid over the
    // bound frame buffer.
    void PaintAreas(const std::vector<RectI>& areas, const std::function<void(tqc::draw::CTQCanvas&)>& paintAreas)
    {
        if (m_areas.size() != size()) m_areas = QImage(size(), QImage::Format_RGB32);
        {
            const tqc::draw::ImageView view{m_areas.bits(), m_areas.width(), m_areas.height(), m_areas.bytesPerLine(),
                                            tqc::draw::PixelFormat::Bgrx32};
            tqc::draw::CTQImageCanvas canvas(view);
            paintAreas(canvas);
        }
        QOpenGLPaintDevice device(size() * devicePixelRatioF());
        device.setDevicePixelRatio(devicePixelRatioF());
        QPainter painter(&device);
        for (const RectI& area : areas) {
            const QRect r(area.left, area.top, area.width(), area.height());
            painter.drawImage(r, m_areas, r);
        }
    }

    bool m_initialised = false;
    bool m_ownerFrame = false;
    std::vector<std::function<void()>> m_initCalls;
    QImage m_areas;
};

}  // namespace

// The top-level (or child) widget: close requests, keys and moves.
class CQtNativeWindow::CTopWidget final : public QWidget {
public:
    CTopWidget(IWindowEvents& events, QWidget* parent, Qt::WindowFlags flags)
        : QWidget(parent, flags), m_events(events)
    {
    }
    std::function<SizeI()> clientSize;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->ignore();
        m_events.OnClose();
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key() == Qt::Key_Escape ? VIRTUAL_KEY_ESCAPE : event->key();
        if (!m_events.OnKeyDown(key)) QWidget::keyPressEvent(event);
    }
    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        m_events.OnMovedOrSized(ToRect(frameGeometry()), clientSize());
    }

private:
    IWindowEvents& m_events;
};

CQtNativeWindow::CQtNativeWindow(const WindowSpec& spec, IWindowEvents& events) : m_events(events)
{
    QWidget* parent = spec.kind == WindowKind::Docked ? static_cast<QWidget*>(spec.parent) : nullptr;
    Qt::WindowFlags flags = parent ? Qt::Widget : Qt::Window;
    if (spec.kind == WindowKind::FullScreen) flags |= Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
    if (spec.kind == WindowKind::Floating && !spec.titleBar) flags |= Qt::FramelessWindowHint;
    // A title bar of our own choice of buttons: all but the close box.
    if (spec.kind == WindowKind::Floating && !spec.closable)
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
    m_top = std::make_unique<CTopWidget>(events, parent, flags);
    m_top->setWindowTitle(QString::fromStdString(spec.title));
    // A docked window shows no title: its title names it to assistive tools.
    if (parent) m_top->setAccessibleName(QString::fromStdString(spec.title));

    auto windowRect = [this] { return WindowRect(); };
    if (spec.openGL)
        m_client = new COpenGLArea(events, windowRect);
    else
        m_client = new CCanvasArea(events, windowRect);
    m_top->clientSize = [this] { return ClientSize(); };

    m_horizontal = new QScrollBar(Qt::Horizontal);
    m_vertical = new QScrollBar(Qt::Vertical);
    for (QScrollBar* bar : {m_horizontal, m_vertical}) {
        bar->hide();
        const ScrollAxis axis = bar == m_horizontal ? ScrollAxis::Horizontal : ScrollAxis::Vertical;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, [this, axis](int action) { OnBarAction(axis, action); });
    }
    auto* layout = new QGridLayout(m_top.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_client->Widget(), 0, 0);
    layout->addWidget(m_vertical, 0, 1);
    layout->addWidget(m_horizontal, 1, 0);

    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { m_events.OnTimer(); });

    const RectI& r = spec.rect;
    m_top->setGeometry(r.left, r.top, std::max(r.width(), 1), std::max(r.height(), 1));
    m_top->show();
    m_client->Widget()->setFocus();
}

CQtNativeWindow::~CQtNativeWindow()
{
    m_timer.stop();
    m_top.reset();  // the client area and the bars go with it
}

NativeParent CQtNativeWindow::Handle() const { return static_cast<QWidget*>(m_top.get()); }

std::uintptr_t CQtNativeWindow::SystemWindowId()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return 0;
    // Asking makes the client area a native window of its own.
    return static_cast<std::uintptr_t>(m_client->Widget()->winId());
}

void CQtNativeWindow::SetTitle(std::string_view title)
{
    m_top->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
}

void CQtNativeWindow::ApplyFlags(Qt::WindowFlags flags)
{
    if (flags == m_top->windowFlags()) return;
    const QRect geometry = m_top->geometry();
    m_top->setWindowFlags(flags);  // hides a top-level window
    m_top->setGeometry(geometry);
    m_top->show();
}

void CQtNativeWindow::SetTitleBar(bool visible)
{
    if (!m_top->isWindow()) return;
    ApplyFlags(m_top->windowFlags().setFlag(Qt::FramelessWindowHint, !visible));
}

void CQtNativeWindow::Place(const RectI& window, bool topmost)
{
    if (m_top->isWindow()) ApplyFlags(m_top->windowFlags().setFlag(Qt::WindowStaysOnTopHint, topmost));
    // The outer rectangle less the frame the window system gives it.
    const WindowFrame frame = FrameOf(m_top.get());
    m_top->setGeometry(window.left + frame.left, window.top + frame.top,
                       std::max(window.width() - frame.left - frame.right, 1),
                       std::max(window.height() - frame.top - frame.bottom, 1));
}

RectI CQtNativeWindow::WindowRect() const
{
    return ToRect(m_top->isWindow() ? m_top->frameGeometry() : m_top->geometry());
}

SizeI CQtNativeWindow::ClientSize() const { return {m_client->Widget()->width(), m_client->Widget()->height()}; }

WindowFrame CQtNativeWindow::FrameOf(const QWidget* top)
{
    WindowFrame frame;
    if (top && top->isWindow() && top->isVisible()) {
        const QRect outer = top->frameGeometry();
        const QRect inner = top->geometry();
        frame.left = inner.left() - outer.left();
        frame.top = inner.top() - outer.top();
        frame.right = outer.right() - inner.right();
        frame.bottom = outer.bottom() - inner.bottom();
    }
    QScrollBar probe(Qt::Horizontal);
    frame.horizontalScrollBarHeight = probe.sizeHint().height();
    frame.verticalScrollBarWidth = probe.style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return frame;
}

WindowFrame CQtNativeWindow::Frame() const { return FrameOf(m_top.get()); }

void CQtNativeWindow::SetVisible(bool visible) { m_top->setVisible(visible); }

bool CQtNativeWindow::IsVisible() const { return m_top->isVisible(); }

void CQtNativeWindow::SetIcon(const tqc::draw::ImageView& picture)
{
    if (!picture.valid() || picture.format != tqc::draw::PixelFormat::Bgra32) return;
    const QImage image(picture.data, picture.width, picture.height, picture.stride, QImage::Format_ARGB32);
    m_top->setWindowIcon(QIcon(QPixmap::fromImage(image.copy())));
}

QScrollBar* CQtNativeWindow::Bar(ScrollAxis axis) const
{
    return axis == ScrollAxis::Horizontal ? m_horizontal : m_vertical;
}

void CQtNativeWindow::SetScrollBar(ScrollAxis axis, bool shown, const ScrollBarInfo& info)
{
    QScrollBar* bar = Bar(axis);
    const QSignalBlocker block(bar);
    bar->setRange(info.min, std::max(info.min, info.max - info.page + 1));
    bar->setPageStep(std::max(info.page, 1));
    bar->setValue(info.pos);
    m_barPosition[int(axis)] = info.pos;
    if (bar->isVisibleTo(m_top.get()) == shown) return;
    bar->setVisible(shown);
    // The client area gets its new size now, not on the next pass of the loop.
    m_top->layout()->activate();
}

ScrollBarInfo CQtNativeWindow::GetScrollBar(ScrollAxis axis) const
{
    const QScrollBar* bar = Bar(axis);
    return {bar->minimum(), bar->maximum() + bar->pageStep() - 1, bar->pageStep(), m_barPosition[int(axis)],
            bar->sliderPosition()};
}

void CQtNativeWindow::SetScrollPos(ScrollAxis axis, int pos)
{
    QScrollBar* bar = Bar(axis);
    const QSignalBlocker block(bar);
    m_barPosition[int(axis)] = pos;
    bar->setSliderPosition(pos);
    bar->setValue(pos);
}

void CQtNativeWindow::OnBarAction(ScrollAxis axis, int action)
{
    if (m_inBarAction) return;  // the slider position set below
    const QScopedValueRollback guard(m_inBarAction, true);
    QScrollBar* bar = Bar(axis);
    if (const auto scroll = ToScrollAction(action)) m_events.OnScroll(axis, *scroll, bar->sliderPosition());
    // The owner decides where the bar stands; Qt applies the slider position next.
    bar->setSliderPosition(m_barPosition[int(axis)]);
}

void CQtNativeWindow::StartTimer(int milliseconds) { m_timer.start(std::max(milliseconds, 0)); }

void CQtNativeWindow::StopTimer() { m_timer.stop(); }

void CQtNativeWindow::Draw(const std::function<void(tqc::draw::CTQCanvas&)>& paint) { m_client->Draw(paint); }

bool CQtNativeWindow::DrawOpenGL(const std::function<void()>& paint, const std::vector<RectI>& areas,
                                 const std::function<void(tqc::draw::CTQCanvas&)>& paintAreas)
{
    return m_client->DrawOpenGL(paint, areas, paintAreas);
}

bool CQtNativeWindow::WithOpenGLContext(const std::function<void()>& call)
{
    return m_client->WithOpenGLContext(call);
}

int CQtNativeWindow::PopupMenu(const std::vector<MenuItem>& items, PointI screen, bool alignRight)
{
    QMenu menu(m_top.get());
    AddItems(menu, items);
    QPoint at(screen.x, screen.y);
    if (alignRight) at.rx() -= menu.sizeHint().width();
    const QAction* chosen = menu.exec(at);
    return chosen ? chosen->data().toInt() : 0;
}

std::vector<std::uint8_t> CQtNativeWindow::Grab(SizeI& size)
{
    QWidget* widget = m_client->Widget();
    QImage image;
    if (auto* gl = dynamic_cast<QOpenGLWidget*>(widget))
        image = gl->grabFramebuffer();
    else
        image = widget->grab().toImage();
    image = image.convertToFormat(QImage::Format_RGB32);
    size = {image.width(), image.height()};
    std::vector<std::uint8_t> pixels(std::size_t(size.width) * size.height * 4);
    for (int y = 0; y < size.height; ++y)
        std::memcpy(pixels.data() + std::size_t(y) * size.width * 4, image.constScanLine(y), std::size_t(size.width) * 4);
    return pixels;
}

}  // namespace tqc::windows::qt
