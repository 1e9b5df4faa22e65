#include "hosts/editor/app/qt_app_platform.h"

#include <QApplication>
#include <QFileDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "common/threads/platform/win32_api.h"
#include "common/text/escaped_list.h"
#include "hosts/controls/model/compound_properties.h"
#include "hosts/editor/core/static_tables.h"
#include "hosts/editor/widgets/gui_lock_widgets.h"

namespace qev::editor {

namespace {

// Whether the font database has the face, or the font configuration maps it
// to a family of its own choosing rather than to the fallback every unknown
// face gets.
bool HasFaceOrItsSubstitute(const QString& face)
{
    if (QFontDatabase::hasFamily(face))
        return true;
    const QString resolved = QFontInfo(QFont(face)).family();
    const QString fallback = QFontInfo(QFont(QStringLiteral("qev-no-such-face"))).family();
    return !resolved.isEmpty() && resolved != fallback;
}

std::vector<CHeldTimer*>& HeldTimers()
{
    static std::vector<CHeldTimer*> timers;
    return timers;
}

bool g_timersHeld = false;

constexpr unsigned kButtonsMask = 0xFu;
constexpr unsigned kIconMask = 0xF0u;
constexpr unsigned kDefaultMask = 0xF00u;

}  // namespace

int CQtMessagePresenter::ShowMessageBox(const std::string& text, const std::string& title, unsigned type)
{
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    switch (type & kIconMask) {
        case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
        case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
        case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
        default: break;
    }
    struct Button {
        QMessageBox::StandardButton button;
        int answer;
    };
    std::vector<Button> buttons;
    switch (type & kButtonsMask) {
        case MB_YESNOCANCEL:
            buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
            break;
        case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
        default: buttons = {{QMessageBox::Ok, IDOK}}; break;
    }
    for (const Button& button : buttons)
        box.addButton(button.button);
    const std::size_t defaultIndex = (type & kDefaultMask) == MB_DEFBUTTON2 ? 1 : 0;
    box.setDefaultButton(buttons[std::min(defaultIndex, buttons.size() - 1)].button);
    const int pressed = box.exec();
    for (const Button& button : buttons)
        if (button.button == pressed)
            return button.answer;
    // Closed without a button: the box's way out.
    return buttons.size() == 1 ? IDOK : (type & kButtonsMask) == MB_YESNOCANCEL ? IDCANCEL : IDNO;
}

QString QtFileDialogFilter(const std::string& filter)
{
    // Pairs of name and patterns, the list ended by an empty piece.
    QStringList filters;
    const std::vector<std::string> pieces = tqc::SplitEscaped(filter, '|', '\0');
    for (std::size_t i = 0; i + 1 < pieces.size(); i += 2) {
        if (pieces[i].empty())
            break;
        // The name already carries its patterns; Qt reads them from the parentheses.
        QString name = QString::fromStdString(pieces[i]);
        name.replace("; ", " ");
        filters << name;
    }
    return filters.join(";;");
}

CHeldTimer::CHeldTimer(std::function<void()> onTimeout) : m_onTimeout(std::move(onTimeout))
{
    QObject::connect(&m_timer, &QTimer::timeout, [this] { OnTimeout(); });
    HeldTimers().push_back(this);
}

CHeldTimer::~CHeldTimer()
{
    std::erase(HeldTimers(), this);
}

void CHeldTimer::OnTimeout()
{
    if (g_timersHeld) {
        m_pending = true;
        return;
    }
    if (m_onTimeout)
        m_onTimeout();
}

void CHeldTimer::Release()
{
    if (!m_pending)
        return;
    m_pending = false;
    // From the event loop, after the unlock's own work.
    QTimer::singleShot(0, &m_timer, [this] {
        if (m_onTimeout)
            m_onTimeout();
    });
}

void CHeldTimer::HoldAll(bool held)
{
    g_timersHeld = held;
    if (!held)
        for (CHeldTimer* timer : HeldTimers())
            timer->Release();
}

bool CHeldTimer::IsHeld() noexcept
{
    return g_timersHeld;
}

CQtAppPlatform::CQtAppPlatform(IMessagePresenter* presenter) : m_presenter(presenter ? presenter : &m_qtPresenter)
{
    // The property controls' questions and tests on this platform: a matrix
    // growing to 4096 elements or more asks with Yes and No, and a font record
    // makes a font when its face is one the font database has, one of the
    // faces the editor itself writes (its views' "Tahoma" and "MS Sans Serif",
    // drawn with the system's substitutes where it lacks them: a patch the
    // editor saved always opens without a warning), a face the system's font
    // configuration gives a substitute of its own (Liberation Serif for
    // "Times New Roman", say), or none is named.
    CTQProperty_MatrixInt::SetSizeQuestion([this](const char* text, const char* title) {
        return m_presenter->ShowMessageBox(text, title, MB_YESNO | MB_ICONWARNING) == IDYES;
    });
    CTQProperty_Font::SetFontTest([](const LOGFONTA& font) {
        const std::string face(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
        return face.empty() || std::find(qev::editor::kFontNames.begin(), qev::editor::kFontNames.end(), face) != qev::editor::kFontNames.end() ||
               HasFaceOrItsSubstitute(QString::fromStdString(face));
    });
}

CQtAppPlatform::~CQtAppPlatform()
{
    CTQProperty_MatrixInt::SetSizeQuestion(nullptr);
    CTQProperty_Font::SetFontTest(nullptr);
    if (m_backend && m_destroyBackend)
        m_destroyBackend(m_backend);
}

bool CQtAppPlatform::LoadWindowBackend(const std::string& module, std::string* error)
{
    const auto fail = [&](const std::string& reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (m_backend)
        return fail("a window backend is loaded already");
    std::filesystem::path path(module);
    if (!path.has_parent_path())
        path = std::filesystem::path(ProgramFolder()) / path;
    // Never unloaded: the queue's drain it installs on the application stays.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library)
        return fail(::dlerror());
    auto create = reinterpret_cast<QevWindows_CreateHostedBackendFunction>(
        ::dlsym(library, "QevWindows_CreateHostedBackend"));
    m_destroyBackend =
        reinterpret_cast<QevWindows_DestroyBackendFunction>(::dlsym(library, "QevWindows_DestroyBackend"));
    auto hold = reinterpret_cast<QevWindows_HoldThreadQueueFunction>(::dlsym(library, "QevWindows_HoldThreadQueue"));
    if (!create || !m_destroyBackend || !hold)
        return fail("the window backend " + path.string() + " has no hosted entry points");
    std::string reason;
    m_backend = create(&reason);
    if (!m_backend)
        return fail("the window backend " + path.string() + " could not start: " + reason);
    m_queueHold = hold;
    return true;
}

bool CQtAppPlatform::IsShiftDown() const
{
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

int CQtAppPlatform::ColourDepth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : 0;
}

std::string CQtAppPlatform::ProgramFolder() const
{
    return QCoreApplication::applicationDirPath().toStdString();
}

std::unique_ptr<IGuiLockHost> CQtAppPlatform::CreateLockHost(IMainFrame& frame)
{
    auto* qtFrame = dynamic_cast<IQtMainFrame*>(&frame);
    return std::make_unique<CQtGuiLockHost>(qtFrame ? qtFrame->Widget() : nullptr, [this](bool held) { Hold(held); });
}

void CQtAppPlatform::Hold(bool held)
{
    if (m_queueHold)
        m_queueHold(held);
    CHeldTimer::HoldAll(held);
}

std::uint32_t CQtAppPlatform::TickCount() const
{
    return GetTickCount();
}

void CQtAppPlatform::RunLongCall(CGuiLock& lock, const std::function<void()>& call)
{
    qev::editor::RunLongCall(lock, call);
}

void CQtAppPlatform::PostToGuiThread(std::function<void()> call)
{
    QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
}

bool CQtAppPlatform::PromptFileName(bool open, const std::string& filter, std::string& path, const std::string& title)
{
    const QString qtFilter = QtFileDialogFilter(filter);
    const QString proposed = QString::fromStdString(path);
    const QString caption = QString::fromStdString(title);
    const QString chosen = open ? QFileDialog::getOpenFileName(nullptr, caption, proposed, qtFilter)
                                : QFileDialog::getSaveFileName(nullptr, caption, proposed, qtFilter);
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}

}  // namespace qev::editor
