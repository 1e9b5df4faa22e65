#include "hosts/editor/widgets/gui_lock_widgets.h"

#include <QApplication>
#include <QEventLoop>
#include <QLinearGradient>
#include <QPainter>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>
#include <exception>
#include <thread>

#include "common/threads/signal_stack.h"

namespace qev::editor {

namespace {

// The dialog's size: 226 x 25 dialog units of an 8-point font, the band 212 x 12 at 7,7.
constexpr int kDialogWidth = 339;
constexpr int kDialogHeight = 41;
constexpr int kMargin = 10;

}  // namespace

CWaitDialog::CWaitDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setFixedSize(kDialogWidth, kDialogHeight);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_timer = startTimer(kWaitBandTickMs);
}

QRect CWaitDialog::BandRect() const
{
    return rect().adjusted(kMargin, kMargin, -kMargin, -kMargin);
}

void CWaitDialog::CentreOver(const QRect& frame)
{
    // Integer division towards zero, as the frame's width may be smaller.
    move(frame.left() + (frame.width() - width()) / 2, frame.top() + (frame.height() - height()) / 2);
}

void CWaitDialog::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer)
        return QDialog::timerEvent(event);
    m_offset = NextBandOffset(m_offset, BandRect().width());
    update();
}

void CWaitDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const QRect band = BandRect();
    // Blue at both ends of each repetition, white in its middle, moved by the offset.
    QLinearGradient gradient(band.left() + m_offset, 0, band.left() + m_offset + band.width(), 0);
    gradient.setColorAt(0.0, QColor(0, 0, 255));
    gradient.setColorAt(0.5, QColor(255, 255, 255));
    gradient.setColorAt(1.0, QColor(0, 0, 255));
    gradient.setSpread(QGradient::RepeatSpread);
    painter.fillRect(band, gradient);
    // The dialog's thin frame: it has no caption.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

CQtGuiLockHost::CQtGuiLockHost(QWidget* mainWindow, std::function<void(bool)> hold)
    : m_mainWindow(mainWindow), m_hold(std::move(hold))
{
}

CQtGuiLockHost::~CQtGuiLockHost()
{
    delete m_dialog.data();
}

void CQtGuiLockHost::BeginLock()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_mainWindow)
        m_mainWindow->setEnabled(false);
    if (m_hold)
        m_hold(true);
}

void CQtGuiLockHost::EndLock()
{
    if (m_mainWindow)
        m_mainWindow->setEnabled(true);
    if (m_hold)
        m_hold(false);
    QApplication::restoreOverrideCursor();
}

void CQtGuiLockHost::ShowWaitDialog()
{
    // Its own top-level window: it stays enabled over the disabled frame.
    m_dialog = new CWaitDialog(nullptr);
    if (m_mainWindow)
        m_dialog->CentreOver(m_mainWindow->frameGeometry());
    m_dialog->show();
}

void CQtGuiLockHost::HideWaitDialog()
{
    delete m_dialog.data();
}

void RunLongCall(CGuiLock& lock, const std::function<void()>& call)
{
    if (!QApplication::instance() || QThread::currentThread() != QApplication::instance()->thread()) {
        call();
        return;
    }
    CAutoLockGUI guard(lock);
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker(tqc::WithSignalStack([&] {
        try {
            call();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    }));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&lock] { lock.Poll(); });
    poll.start(10);
    // The worker's quit is queued to the loop, so it is served inside exec.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace qev::editor
