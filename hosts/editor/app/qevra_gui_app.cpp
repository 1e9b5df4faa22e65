#include "hosts/editor/app/qevra_gui_app.h"

#include <cctype>
#include <exception>
#include <string_view>

#include "common/files/module_resources.h"
#include "hosts/editor/canvas/draw_view.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/loader/kernel_loader.h"
#include "kernel/objects/module.h"

namespace qev::editor {

namespace {

constexpr const char* kAppTitle = "Qevra";

}  // namespace

namespace {

// Skips white space, then takes `token` (in any case) when it stands there.
bool Take(std::string_view& text, std::string_view token)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    if (text.size() < token.size())
        return false;
    for (std::size_t i = 0; i < token.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != token[i])
            return false;
    text.remove_prefix(token.size());
    return true;
}

// The same from the end, backwards.
bool TakeLast(std::string_view& text, char token)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.empty() || text.back() != token)
        return false;
    text.remove_suffix(1);
    return true;
}

}  // namespace

// The path runs from the first quote to the last one, so a path that holds a
// quote is taken whole; two commands in one are not one path. A request of
// any length is read without recursion.
std::string ParseShellOpenCommand(const std::string& command)
{
    std::string_view text(command);
    if (!Take(text, "[") || !Take(text, "open") || !Take(text, "(") || !Take(text, "\""))
        return {};
    if (!TakeLast(text, ']') || !TakeLast(text, ')') || !TakeLast(text, '"'))
        return {};
    for (std::size_t quote = text.find('"'); quote != std::string_view::npos; quote = text.find('"', quote + 1)) {
        std::string_view rest = text.substr(quote + 1);
        if (Take(rest, ")") && Take(rest, "]"))
            return {};
    }
    return std::string(text);
}

// The console's lines before the frame's console exists are kept and handed
// over when it comes.
class CQevraGUIApp::ConsoleRelay final : public IConsoleView {
 public:
    void AddConsoleLine(int level, const std::string& line, const char* reference) override
    {
        if (m_target)
            return m_target->AddConsoleLine(level, line, reference);
        m_kept.push_back({level, line, reference ? reference : ""});
    }
    void SetTarget(IConsoleView* target)
    {
        m_target = target;
        if (!m_target)
            return;
        for (const Kept& kept : m_kept)
            m_target->AddConsoleLine(kept.level, kept.line, kept.reference.empty() ? nullptr : kept.reference.c_str());
        m_kept.clear();
    }

 private:
    struct Kept {
        int level;
        std::string line;
        std::string reference;
    };
    IConsoleView* m_target = nullptr;
    std::vector<Kept> m_kept;
};

// The platform's lock host with what the application holds back itself: the
// canvas's posted calls and the commands of other instances.
class CQevraGUIApp::LockHost final : public IGuiLockHost {
 public:
    LockHost(CQevraGUIApp& app, std::unique_ptr<IGuiLockHost> inner) : m_app(app), m_inner(std::move(inner)) {}
    void BeginLock() override
    {
        m_inner->BeginLock();
        CTQPostedQueue::Instance().Hold(true);
    }
    void EndLock() override
    {
        m_inner->EndLock();
        CTQPostedQueue::Instance().Hold(false);
        m_app.OnUnlocked();
    }
    void ShowWaitDialog() override { m_inner->ShowWaitDialog(); }
    void HideWaitDialog() override { m_inner->HideWaitDialog(); }

 private:
    CQevraGUIApp& m_app;
    std::unique_ptr<IGuiLockHost> m_inner;
};

CQevraGUIApp::CQevraGUIApp(IAppPlatform& platform, IMainFrameFactory& frames, CTQXmlSettings* store)
    : m_platform(platform),
      m_frameFactory(frames),
      m_ownStore(store ? nullptr : std::make_unique<CTQXmlSettings>()),
      m_store(store ? *store : *m_ownStore),
      m_appExt(m_store),
      m_consoleView(std::make_unique<ConsoleRelay>()),
      m_log(platform.GetPresenter()),
      m_console(m_consoleView.get(), &m_log, platform.GetPresenter())
{
    RegisterEditorStrings(nullptr);
}

CQevraGUIApp::~CQevraGUIApp()
{
    ExitInstance();
}

bool CQevraGUIApp::InitInstance()
{
    m_started = true;
    m_shift.shiftAtStart = m_platform.IsShiftDown();
    m_appExt.SetBaseKeyPath(kAppTitle);
    if (!m_store.IsOpen()) {
        // A store that cannot be read is left as it is: the editor runs on the defaults.
        try {
            OpenUserStore(m_store);
        } catch (const std::exception&) {
        }
    }
    m_programFolder = m_platform.ProgramFolder();
    m_settings.lastOptSelectedPage = 0;
    if (m_shift.LoadsSettings() && m_store.IsOpen())
        m_settings.Load(m_appExt);
    for (int level = 0; level < kMessageLevels; ++level)
        m_console.SetShown(level, m_settings.messageFilter[level] != 0);

    m_log.Configure(m_settings.logging != 0, m_settings.logFolder.GetString(), m_settings.logQuota, m_programFolder);
    m_log.Open();

    m_frame = m_frameFactory.CreateMainFrame(*this);
    if (!m_frame) {
        m_console.CriticalErrorBox(30006);
        return false;
    }
    m_consoleView->SetTarget(m_frame->GetConsoleView());

    m_lockHost = std::make_unique<LockHost>(*this, m_platform.CreateLockHost(*m_frame));
    m_lock = std::make_unique<CGuiLock>(*m_lockHost, [this] { return m_platform.TickCount(); });
    CEditorKernel::LongCallRunner runLong = [this](const std::function<void()>& call) {
        m_platform.RunLongCall(*m_lock, call);
    };
    m_kernel = std::make_unique<CEditorKernel>(m_console, nullptr, runLong);
    m_kernel->SetBlockReferenceFinder([this](const Qev::IObject* block) { return FindBlockReference(block); });
    m_services = std::make_unique<DocumentServices>(DocumentServices{
        *m_kernel, m_console, m_settings, *m_lock, runLong, [this] { m_documents->SaveAllDocuments(); }});
    m_documents = std::make_unique<CPatchDocManager>(*m_services);
    m_documents->SetFrames(m_frame->GetDocumentFrames());
    m_documents->SetFileDialog([this](bool open, const std::string& filter, const std::string& title, std::string& path) {
        return m_platform.PromptFileName(open, filter, path, title);
    });

    m_frame->ShowFrame();

    // The module locks first: attaching a sink needs them.
    Qev::CreateModuleMutexes();
    m_kernel->AttachMessageSink();
    ApplyProcessPriority(m_settings.processPriorityClass);
    bool started = false;
    {
        CAutoLockGUI lock(*m_lock);
        started = m_kernel->Start(m_kernelLibrary, m_settings);
    }
    if (!started) {
        m_console.CriticalErrorBox(30011);
        return false;
    }
    m_trueColour = CheckTrueColour(m_console, m_platform.ColourDepth());
    m_frame->ShowProfilingState(m_kernel->GetProfiler() && m_kernel->GetProfiler()->IsEnabled());
    m_frame->OnKernelStarted();

    if (!ProcessShellCommand())
        return false;
    m_initialized = true;
    RunQueuedDDECommands();

    if (m_shellCommand.autoStart)
        for (CPatchDocument* document : m_documents->GetDocuments())
            if (m_documents->Contains(document))
                document->OnSystemStart();

    m_console.ConsoleMessage(IDS_EMPTY_LINE);
    m_console.ConsoleMessage(IDS_REPORT_PROBLEMS);
    m_console.ConsoleMessage(IDS_EMPTY_LINE);
    return true;
}

std::string RefusedPathReason(RefusedPath::Kind kind)
{
    switch (kind) {
    case RefusedPath::Kind::kFolder: return FormatString(30174);
    case RefusedPath::Kind::kNotAFile: break;
    }
    return FormatString(30175);
}

bool CQevraGUIApp::ProcessShellCommand()
{
    bool opened = false;
    m_failedFiles.clear();
    for (const RefusedPath& refused : m_shellCommand.refused) {
        m_console.ConsoleError(30037, refused.path.c_str(), RefusedPathReason(refused.kind).c_str());
        m_failedFiles.push_back(refused.path);
    }
    for (const std::string& file : m_shellCommand.files) {
        if (m_documents->OpenDocumentFile(file))
            opened = true;
        else
            m_failedFiles.push_back(file);
    }
    if (!m_failedFiles.empty() && m_shellCommand.closeOnFail)
        return false;
    if (opened || m_shellCommand.dde)
        return true;
    if (m_shift.ReloadsSession() && ReloadSession())
        return true;
    m_documents->NewDocument();
    return true;
}

int CQevraGUIApp::ExitInstance()
{
    if (m_exited || !m_started)
        return 0;
    m_exited = true;
    // The documents hold patches and engines of the kernel: they go first,
    // the engines' stop bounded from here on (see CEditorKernel::BeginShutdown).
    if (m_kernel)
        m_kernel->BeginShutdown();
    if (m_documents)
        m_documents->CloseAllDocuments();
    if (m_kernel)
        m_kernel->Shutdown();
    m_log.Close();
    if (m_shift.SavesOnExit() && m_store.IsOpen()) {
        m_settings.Save(m_appExt);
        try {
            m_store.Save();
        } catch (const std::exception&) {
            // A store that cannot be written loses this run's changes only.
        }
    }
    m_documents.reset();
    m_services.reset();
    m_kernel.reset();
    m_consoleView->SetTarget(nullptr);
    m_frame.reset();
    m_lock.reset();
    m_lockHost.reset();
    return 0;
}

bool CQevraGUIApp::OnMainFrameClosing()
{
    m_closing = true;
    m_shift.shiftAtClose = m_platform.IsShiftDown();
    if (m_documents)
        m_documents->SetQuitting(true);
    if (SaveAllModified())
        return true;
    m_closing = false;
    if (m_documents)
        m_documents->SetQuitting(false);
    return false;
}

bool CQevraGUIApp::SaveAllModified()
{
    if (m_documents && !m_documents->SaveAllModified())
        return false;
    if (m_documents && m_shift.SavesOnExit() && m_store.IsOpen()) {
        std::vector<CTQString> references;
        for (CPatchDocument* document : m_documents->GetDocuments())
            references.emplace_back(document->GetFullPath().c_str());
        SaveSession(m_appExt, references, m_activeDocument.c_str());
    }
    return true;
}

bool CQevraGUIApp::ReloadSession()
{
    if (!m_store.IsOpen())
        return false;
    const Session session = LoadSession(m_appExt);
    CPatchDocument* active = nullptr;
    bool opened = false;
    for (const CTQString& reference : session.documents) {
        CPatchDocument* document = m_documents->OpenDocumentPath(reference.GetString());
        if (!document)
            continue;
        opened = true;
        if (reference == session.active)
            active = document;
    }
    if (active && m_frame && m_frame->GetDocumentFrames())
        m_frame->GetDocumentFrames()->ActivateFrame(*active);
    return opened;
}

bool CQevraGUIApp::OnDDECommand(const std::string& command)
{
    if (!m_initialized || (m_lock && m_lock->IsLocked())) {
        m_ddeQueue.push_back(command);
        return true;
    }
    return ExecuteDDECommand(command);
}

bool CQevraGUIApp::ExecuteDDECommand(const std::string& command)
{
    if (m_ddeHandler)
        return m_ddeHandler(command);
    const std::string path = ParseShellOpenCommand(command);
    return !path.empty() && m_documents && m_documents->OpenDocumentFile(path) != nullptr;
}

void CQevraGUIApp::RunQueuedDDECommands()
{
    m_ddeDrainPosted = false;
    while (!m_ddeQueue.empty() && !(m_lock && m_lock->IsLocked())) {
        const std::string command = std::move(m_ddeQueue.front());
        m_ddeQueue.pop_front();
        ExecuteDDECommand(command);
    }
}

void CQevraGUIApp::OnUnlocked()
{
    // Run from the event loop, after the operation that held the lock.
    if (!m_initialized || m_ddeQueue.empty() || m_ddeDrainPosted)
        return;
    m_ddeDrainPosted = true;
    m_platform.PostToGuiThread([this] { RunQueuedDDECommands(); });
}

std::optional<std::string> CQevraGUIApp::FindBlockReference(const Qev::IObject* block) const
{
    if (!m_documents)
        return std::nullopt;
    // The patch that holds the block: an open document's, or one of a subpatch
    // inside it (whose document the tag's locate opens).
    const auto holds = [block](Qev::IPatch& patch) {
        auto* blocks = patch.GetBlocks();
        for (std::int32_t i = 0; blocks && i < blocks->GetSize(); ++i)
            if (static_cast<const Qev::IObject*>(blocks->GetAt(i)) == block)
                return true;
        return false;
    };
    for (CPatchDocument* document : m_documents->GetDocuments())
        if (Qev::IPatch* patch = FindNestedPatch(document->GetPatch(), holds))
            return MakeObjectReference(patch->GetInstanceID(), kBlockViewReferenceClass, block->GetInstanceID());
    return std::nullopt;
}

AboutTexts CQevraGUIApp::GetAboutTexts() const
{
    InstallInfo installed;
    ReadInstallInfo(FindEditorString(IDS_APP_TITLE), installed);
    const CTQString product = tqc::GetProductVersion(tqc::kAnyTranslation, tqc::kAnyTranslation, nullptr);
    const Qev::CKernelLoader* loader = m_kernel ? m_kernel->GetLoader() : nullptr;
    return MakeAboutTexts(installed.version.GetString(), installed.customization.GetString(), product.GetString(),
                          loader ? loader->GetVersion() : std::string());
}

void CQevraGUIApp::OnToggleProfiling()
{
    if (!m_kernel || !m_kernel->GetProfiler())
        return;
    m_kernel->ToggleProfiling(m_settings);
    if (m_frame)
        m_frame->ShowProfilingState(m_settings.profilingEnabled != 0);
}

bool CQevraGUIApp::CanSaveAll() const
{
    if (!m_documents)
        return false;
    for (CPatchDocument* document : m_documents->GetDocuments())
        if (!document->IsRunning())
            return true;
    return false;
}

}  // namespace qev::editor
