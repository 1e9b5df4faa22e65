#include "hosts/controls/controls_library.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>

#include "common/base/exceptions.h"
#include "common/files/xml_settings.h"
#include "hosts/controls/logic/catch_boundary.h"
#include "hosts/controls/model/numeric.h"
#include "hosts/controls/shared_resources.h"

namespace tqc {

namespace {

// The monitors of the toolkit: its screens, the primary one first.
class ScreenMonitors final : public IMonitorSource {
 public:
    std::vector<MonitorRecord> Monitors() const override
    {
        std::vector<MonitorRecord> monitors;
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return monitors;
        const QScreen* primary = QGuiApplication::primaryScreen();
        for (QScreen* screen : QGuiApplication::screens()) {
            MonitorRecord record;
            record.handle = reinterpret_cast<HMONITOR>(screen);
            record.monitor = ToRect(screen->geometry());
            record.work = ToRect(screen->availableGeometry());
            record.primary = screen == primary;
            record.name = screen->name().toStdString();
            if (record.primary)
                monitors.insert(monitors.begin(), std::move(record));
            else
                monitors.push_back(std::move(record));
        }
        return monitors;
    }
};

// What the library sets up for the process while it is loaded.
class LoadedLibrary {
 public:
    LoadedLibrary()
    {
        m_xml = CatchBoundary("loading TQControls: XML parser", [] { XmlInitialize(); });
        RegisterSharedResources();
        m_previousSource = SetMonitorSource(&m_screens);
    }
    ~LoadedLibrary()
    {
        SetMonitorSource(m_previousSource);
        UnregisterSharedResources();
        if (m_xml)
            XmlTerminate();
    }

 private:
    bool m_xml = false;
    ScreenMonitors m_screens;
    const IMonitorSource* m_previousSource = nullptr;
};

const LoadedLibrary g_loaded;

}  // namespace

void SetSystemColorsFromPalette(const QPalette& palette)
{
    const auto set = [&](std::int32_t index, QPalette::ColorRole role,
                         QPalette::ColorGroup group = QPalette::Active) {
        SetSysColor(index, ToColorRef(palette.color(group, role)));
    };
    set(COLOR_WINDOW, QPalette::Base);
    set(COLOR_WINDOWTEXT, QPalette::Text);
    set(COLOR_WINDOWFRAME, QPalette::Shadow);
    set(COLOR_MENU, QPalette::Window);
    set(COLOR_MENUBAR, QPalette::Window);
    set(COLOR_MENUTEXT, QPalette::WindowText);
    set(COLOR_BTNFACE, QPalette::Button);
    set(COLOR_BTNTEXT, QPalette::ButtonText);
    set(COLOR_BTNHIGHLIGHT, QPalette::Light);
    set(COLOR_3DLIGHT, QPalette::Midlight);
    set(COLOR_BTNSHADOW, QPalette::Dark);
    set(COLOR_3DDKSHADOW, QPalette::Shadow);
    set(COLOR_HIGHLIGHT, QPalette::Highlight);
    set(COLOR_MENUHILIGHT, QPalette::Highlight);
    set(COLOR_HIGHLIGHTTEXT, QPalette::HighlightedText);
    set(COLOR_GRAYTEXT, QPalette::Text, QPalette::Disabled);
    set(COLOR_INFOBK, QPalette::ToolTipBase);
    set(COLOR_INFOTEXT, QPalette::ToolTipText);
    set(COLOR_HOTLIGHT, QPalette::Link);
    set(COLOR_APPWORKSPACE, QPalette::Mid);
}

CTQSystemColorEvents::CTQSystemColorEvents(QObject* application) : QObject(application)
{
    application->installEventFilter(this);
}

bool CTQSystemColorEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::ApplicationPaletteChange)
        CatchBoundary("TQControls: palette change", [&] {
            SetSystemColorsFromPalette(QGuiApplication::palette());
            emit changed();
        });
    return false;
}

namespace {
// Lives as long as the application: a new application starts again.
QPointer<CTQSystemColorEvents> g_systemColorEvents;
}  // namespace

CTQSystemColorEvents* SystemColorEvents()
{
    EnsureControlsStarted();
    return g_systemColorEvents.data();
}

void EnsureControlsStarted()
{
    if (g_systemColorEvents || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    g_systemColorEvents = new CTQSystemColorEvents(QCoreApplication::instance());
    SetSystemColorsFromPalette(QGuiApplication::palette());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const int dpi = qRound(screen->logicalDotsPerInchY());
        if (dpi > 0)
            SetScreenMetrics({dpi});
    }
}

bool UseFlatMenus() noexcept
{
    return true;
}

void GetMonitorFromWindow(const QWidget* window, CTQMonitor& monitor)
{
    if (!window)
        throw CTQWin32Exception(ERROR_INVALID_DATA);
    const QRect screenRect =
        window->isWindow() ? window->frameGeometry() : QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    monitor.FromRect(ToRect(screenRect));
}

}  // namespace tqc
