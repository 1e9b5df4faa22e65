// The window backend over Qt 6 Widgets. It runs Qt's application object and
// loop on a user-interface thread of its own, which also serves the platform's
// message queue of that thread; every window lives there.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <unistd.h>

#include "common/base/export.h"
#include "common/threads/platform/win32_api.h"
#include "common/windows/message_pump.h"
#include "common/windows/virtual_keys.h"
#include "hosts/qt_support/pooled_threads.h"
#include "hosts/window_qt/qt_window.h"
#include "hosts/window_qt/x_display_probe.h"
#include "common/threads/signal_stack.h"

namespace tqc::windows::qt {

namespace {

RectI ToRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// The virtual-key code of a key event: from the X keysym where the platform
// gives one, else letters and digits, whose Qt codes are theirs.
std::uint16_t VirtualKeyOf(const QKeyEvent& event)
{
    if (const quint32 keysym = event.nativeVirtualKey())
        return VirtualKeyOfKeysym(keysym);
    const int key = event.key();
    const bool plain = (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    return plain ? static_cast<std::uint16_t>(key) : 0;
}

// Whether a keyboard hook of this thread took the key transition. A held key
// repeats its press only, as on a desktop without release-press pairs.
bool TakenByKeyboardHooks(const QKeyEvent& event)
{
    const bool released = event.type() == QEvent::KeyRelease;
    if (released && event.isAutoRepeat())
        return false;
    const std::uint16_t virtualKey = VirtualKeyOf(event);
    if (virtualKey == 0)
        return false;
    LPARAM flags = 1;
    if (released)
        flags |= KF_PREVIOUS_DOWN | KF_RELEASE;
    else if (event.isAutoRepeat())
        flags |= KF_PREVIOUS_DOWN;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    UINT down = 0;
    if (modifiers & Qt::ShiftModifier) down |= QEV_KEY_SHIFT;
    if (modifiers & Qt::ControlModifier) down |= QEV_KEY_CONTROL;
    if (modifiers & Qt::AltModifier) down |= QEV_KEY_ALT;
    return QevCallKeyboardHooks(virtualKey, flags, down) != 0;
}

// Qt's application object, which passes every key transition of the backend's
// windows through the keyboard hooks of the user-interface thread before a
// window sees it (the application keys of the kernel's bang generators); a
// transition a hook took goes no further. A key event reaches notify once for
// the top-level window and once for the widget with the focus: the widget's
// turn is the one passed on.
class CHookedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && event->spontaneous() &&
            receiver->isWidgetType() && TakenByKeyboardHooks(*static_cast<QKeyEvent*>(event)))
            return true;
        return QApplication::notify(receiver, event);
    }
};

// Whether the GUI thread's platform queue waits (the host's lock holds it back).
std::atomic<bool> g_queueHeld{false};

// The platform's queue of the GUI thread runs from Qt's loop: when its
// descriptor turns readable, and at a short period for its timers. The notifier
// and the timer belong to the owner and go with it.
void InstallQueueDrain(QObject* owner)
{
    auto drain = [] {
        if (g_queueHeld) return;
        bool quit = false;
        DrainThreadMessages(quit);
    };
    if (const int fd = ThreadQueueDescriptor(); fd >= 0) {
        auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, owner);
        QObject::connect(notifier, &QSocketNotifier::activated, owner, drain);
    }
    auto* poll = new QTimer(owner);
    QObject::connect(poll, &QTimer::timeout, owner, drain);
    poll->start(QUEUE_POLL_INTERVAL_MS);
}

// Whether windows can have an OpenGL context (the off-screen platform has none).
bool OpenGLAvailable()
{
    if (QGuiApplication::platformName() == "offscreen") return false;
    QOpenGLContext context;
    return context.create();
}

// The process's backend: the first made and not yet destroyed.
std::atomic<IWindowBackend*> g_processBackend{nullptr};

// What both modes share: the windows, the screens, and the calls handed to a
// context object of the GUI thread.
class CQtBackendBase : public IWindowBackend {
public:
    CQtBackendBase()
    {
        IWindowBackend* none = nullptr;
        g_processBackend.compare_exchange_strong(none, this);
    }
    ~CQtBackendBase() override
    {
        IWindowBackend* self = this;
        g_processBackend.compare_exchange_strong(self, nullptr);
    }

    std::unique_ptr<INativeWindow> CreateNativeWindow(const WindowSpec& spec, IWindowEvents& events) override
    {
        // Without OpenGL the window draws through the canvas and DrawOpenGL fails.
        WindowSpec actual = spec;
        actual.openGL = spec.openGL && m_openGL;
        return std::make_unique<CQtNativeWindow>(actual, events);
    }

    std::vector<MonitorInfo> Monitors() override
    {
        std::vector<MonitorInfo> monitors;
        const QScreen* primary = QGuiApplication::primaryScreen();
        for (const QScreen* screen : QGuiApplication::screens())
            monitors.push_back({ToRect(screen->geometry()), ToRect(screen->availableGeometry()), screen == primary});
        return monitors;
    }

    int MonitorNearest(const RectI& rect) override
    {
        // The screen that holds most of the rectangle; with no overlap, the one
        // whose centre is closest.
        const QList<QScreen*> screens = QGuiApplication::screens();
        const QRect wanted(rect.left, rect.top, std::max(rect.width(), 1), std::max(rect.height(), 1));
        int best = 0;
        long long bestArea = 0;
        long long bestDistance = -1;
        for (int i = 0; i < screens.size(); ++i) {
            const QRect screen = screens[i]->geometry();
            const QRect shared = screen.intersected(wanted);
            const long long area = shared.isEmpty() ? 0 : (long long)shared.width() * shared.height();
            const QPoint d = screen.center() - wanted.center();
            const long long distance = (long long)d.x() * d.x() + (long long)d.y() * d.y();
            if (area > bestArea || (bestArea == 0 && area == 0 && (bestDistance < 0 || distance < bestDistance))) {
                best = i;
                bestArea = area;
                bestDistance = distance;
            }
        }
        return best;
    }

    bool MenuDropsRightAligned() override { return QGuiApplication::layoutDirection() == Qt::RightToLeft; }

    void Invoke(const std::function<void()>& call) override
    {
        if (IsUserInterfaceThread()) {
            call();
            return;
        }
        std::exception_ptr failure;
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        Post([&] {
            try {
                call();
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(mutex);
            done = true;
            finished.notify_one();
        });
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return done; });
        if (failure) std::rethrow_exception(failure);
    }

    void Post(std::function<void()> call) override
    {
        QMetaObject::invokeMethod(m_context, std::move(call), Qt::QueuedConnection);
    }

    std::vector<std::string> ChooseFiles(const FileDialogSpec& spec) override
    {
        std::vector<std::string> chosen;
        Invoke([&] {
            // Qt's own dialog, alike on every desktop.
            QFileDialog dialog(static_cast<QWidget*>(spec.parent), QString::fromStdString(spec.title));
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            switch (spec.kind) {
            case FileDialogKind::Open:
                dialog.setFileMode(QFileDialog::ExistingFile);
                break;
            case FileDialogKind::Save:
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setFileMode(QFileDialog::AnyFile);
                break;
            case FileDialogKind::OpenMany:
                dialog.setFileMode(QFileDialog::ExistingFiles);
                break;
            case FileDialogKind::Folder:
                dialog.setFileMode(QFileDialog::Directory);
                dialog.setOption(QFileDialog::ShowDirsOnly);
                break;
            }
            QStringList filters;
            for (const FileDialogFilter& filter : spec.filters) {
                // "*.*" would leave out the files without a dot.
                const QString pattern = filter.pattern == "*.*" ? QStringLiteral("*")
                                                                 : QString::fromStdString(filter.pattern);
                filters << QStringLiteral("%1 (%2)").arg(QString::fromStdString(filter.name), pattern);
            }
            if (!filters.isEmpty() && spec.kind != FileDialogKind::Folder)
                dialog.setNameFilters(filters);
            if (!spec.initialPath.empty()) {
                const QFileInfo initial(QString::fromStdString(spec.initialPath));
                if (initial.isDir())
                    dialog.setDirectory(initial.absoluteFilePath());
                else
                    dialog.selectFile(initial.absoluteFilePath());
            }
            if (dialog.exec() != QDialog::Accepted)
                return;
            for (const QString& path : dialog.selectedFiles())
                chosen.push_back(path.toStdString());
        });
        return chosen;
    }

protected:
    bool m_openGL = false;
    QObject* m_context = nullptr;
};

class CQtWindowBackend final : public CQtBackendBase {
public:
    CQtWindowBackend() = default;
    ~CQtWindowBackend() override { Stop(); }

    bool Start(std::string& error)
    {
        if (!qt::DisplayAvailable(error)) return false;
        if (QCoreApplication::instance()) {
            error = "a Qt application object exists already in this process";
            return false;
        }
        m_thread = std::thread(tqc::WithSignalStack([this] {
            Run();
            SetState(State::Stopped);
            // Qt destroys its platform plugins when the process ends, and their
            // destructors reach the data of the thread that made the application
            // object: that thread stays, parked, until the process ends.
            for (;;) ::pause();
        }));
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_state != State::Starting; });
        if (m_state == State::Running) return true;
        error = "Qt could not start";
        m_changed.wait(lock, [this] { return m_state == State::Stopped; });
        lock.unlock();
        m_thread.detach();
        return false;
    }

    bool IsUserInterfaceThread() const override { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    enum class State { Starting, Running, Failed, Stopped };

    void Run()
    {
        int argc = 1;
        char name[] = "qevra";
        char* argv[] = {name, nullptr};
        CHookedApplication application(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        QObject context;
        m_context = &context;

        {
            QObject drainOwner;
            InstallQueueDrain(&drainOwner);
            m_openGL = OpenGLAvailable();
            SetState(State::Running);
            QApplication::exec();
        }
        m_context = nullptr;
        tqc::qt::EndPooledThreads();
    }

    void Stop()
    {
        if (!m_thread.joinable()) return;
        if (m_state == State::Running) QMetaObject::invokeMethod(m_context, [] { QCoreApplication::quit(); });
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_state == State::Stopped; });
        lock.unlock();
        m_thread.detach();
    }

    void SetState(State state)
    {
        std::lock_guard lock(m_mutex);
        m_state = state;
        m_changed.notify_all();
    }

    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Starting;
};

// The backend of a host that owns the application object: its GUI thread is
// the host's, calls go to a context object there, and the queue drain is
// installed once on the application. Going away it drops the calls still
// pending and leaves the host's loop running.
class CHostedQtWindowBackend final : public CQtBackendBase {
public:
    CHostedQtWindowBackend() : m_thread(std::this_thread::get_id())
    {
        m_context = new QObject;
        QCoreApplication* application = QCoreApplication::instance();
        if (!application->property(kDrainProperty).toBool()) {
            InstallQueueDrain(application);
            application->setProperty(kDrainProperty, true);
        }
        m_openGL = OpenGLAvailable();
    }
    ~CHostedQtWindowBackend() override { delete m_context; }

    bool IsUserInterfaceThread() const override { return std::this_thread::get_id() == m_thread; }

private:
    static constexpr const char* kDrainProperty = "qevThreadQueueDrain";
    std::thread::id m_thread;
};

}  // namespace

}  // namespace tqc::windows::qt

QEV_EXTERN_C tqc::windows::IWindowBackend* QevWindows_CreateBackend(std::string* error)
{
    // The user-interface thread outlives the backend (see Start), so this
    // module's code stays mapped until the process ends.
    Dl_info self{};
    if (::dladdr(reinterpret_cast<void*>(&QevWindows_CreateBackend), &self) && self.dli_fname)
        ::dlopen(self.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
    auto backend = std::make_unique<tqc::windows::qt::CQtWindowBackend>();
    std::string reason;
    if (!backend->Start(reason)) {
        if (error) *error = reason;
        return nullptr;
    }
    return backend.release();
}

QEV_EXTERN_C tqc::windows::IWindowBackend* QevWindows_CreateHostedBackend(std::string* error)
{
    const QCoreApplication* application = QCoreApplication::instance();
    const char* reason = nullptr;
    if (!qobject_cast<const QApplication*>(application))
        reason = "the host has no Qt application object";
    else if (QThread::currentThread() != application->thread())
        reason = "the hosted backend is made on the thread of the host's application object";
    if (reason) {
        if (error) *error = reason;
        return nullptr;
    }
    return new tqc::windows::qt::CHostedQtWindowBackend();
}

QEV_EXTERN_C tqc::windows::IWindowBackend* QevWindows_ProcessBackend()
{
    return tqc::windows::qt::g_processBackend.load();
}

QEV_EXTERN_C void QevWindows_HoldThreadQueue(bool held) { tqc::windows::qt::g_queueHeld = held; }

QEV_EXTERN_C void QevWindows_DestroyBackend(tqc::windows::IWindowBackend* backend) { delete backend; }
