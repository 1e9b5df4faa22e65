#include "hosts/editor/core/patch_document.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/files/files.h"
#include "hosts/editor/core/editor_settings.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/patch_doc_manager.h"
#include "qev/IBlockOperations.h"
#include "qev/IBlockSchedulingInfo.h"
#include "qev/IEngineStop.h"
#include "qev/IClock.h"
#include "qev/IEngineServices.h"
#include "qev/IException.h"
#include "qev/IProfiler.h"

namespace qev::editor {

namespace {

constexpr unsigned kOk = 30014;
constexpr const char* kUntitled = "QevPatch";

// Why a reload could not read the file (empty when it can): what the file
// readers tell (gone since the change, a folder, not a regular file,
// unreadable), or empty (a writer between its truncation and its write).
std::string UnreadableFile(const std::string& path)
{
    if (std::string refusal = tqc::FileReadRefusal(path); !refusal.empty())
        return refusal;
    std::error_code error;
    if (std::filesystem::file_size(path, error) == 0 && !error)
        return "the file is empty";
    return {};
}

// Runs a step; the description of what it threw, or nothing when it succeeded.
template <class Step>
std::optional<std::string> Failure(Step&& step)
{
    try {
        step();
        return std::nullopt;
    } catch (const Qev::IException& failure) {
        return std::string(failure.GetDescription() ? failure.GetDescription() : "");
    } catch (const std::exception& failure) {
        // The engine wrappers turn standard exceptions into the kernel's kind.
        return std::string(failure.what());
    }
}

}  // namespace

CPatchDocument::CPatchDocument(DocumentServices& services) : m_services(services), m_title(kUntitled)
{
    m_services.kernel.AddClient(this);
    AttachPatch();
}

CPatchDocument::CPatchDocument(DocumentServices& services, CPatchDocument& parent, Qev::IPatch* innerPatch,
                               std::string label)
    : m_services(services), m_patch(innerPatch), m_parent(&parent), m_label(std::move(label))
{
    m_services.kernel.AddClient(this);
    UpdateSubpatchTitle();
    if (parent.GetRootDocument().IsRunning())
        SetParentEngine(parent.GetEngine());
}

CPatchDocument::~CPatchDocument()
{
    m_services.kernel.RemoveClient(this);
    m_watcher.reset();
    DetachPatch();
    m_parentEngine = {};
    m_engine = {};
}

void CPatchDocument::OnKernelShutdown()
{
    // The kernel goes while the document is still open: the engine and the
    // patch go first, quietly (the program is ending).
    m_watcher.reset();
    if (m_engine) {
        if (m_view)
            m_view->CloseBlockDisplays();
        Qev::IEngine* engine = m_engine.get();
        static_cast<void>(Failure([&] { engine->Stop(); }));
        static_cast<void>(Failure([&] { engine->Deinitialize(); }));
    }
    m_engine = {};
    m_readyToRun = false;
    m_parentEngine = {};
    DetachPatch();
}

void CPatchDocument::AttachPatch()
{
    // Without a kernel (before its start, after its shut-down) there is no patch.
    if (m_patch || !m_services.kernel.GetKernel())
        return;
    m_patch = Qev::counted_ref<Qev::IPatch>(m_services.kernel.GetKernel()->CreatePatch());
    if (auto* dispatcher = m_services.kernel.GetEventDispatcher()) {
        dispatcher->RegisterMessageCallback(m_patch.get(), m_services.kernel.GetMessageSink());
        m_registered = true;
    }
}

void CPatchDocument::DetachPatch()
{
    if (!m_patch)
        return;
    if (m_parent)
        m_parent = nullptr;
    else if (m_registered && m_services.kernel.GetEventDispatcher())
        m_services.kernel.GetEventDispatcher()->UnregisterMessageCallback(m_patch.get(),
                                                                          m_services.kernel.GetMessageSink());
    m_registered = false;
    m_patch = {};
}

Qev::IEngine* CPatchDocument::GetEngine() const noexcept
{
    return m_parent ? m_parentEngine.get() : m_engine.get();
}

CPatchDocument& CPatchDocument::GetRootDocument() noexcept
{
    return m_parent ? m_parent->GetRootDocument() : *this;
}

const CPatchDocument& CPatchDocument::GetRootDocument() const noexcept
{
    return m_parent ? m_parent->GetRootDocument() : *this;
}

bool CPatchDocument::IsRunning() const noexcept
{
    return GetRootDocument().m_engine.get() != nullptr;
}

std::string CPatchDocument::GetFullPath() const
{
    if (!m_parent)
        return m_pathName;
    const std::string parent = m_parent->GetFullPath();
    return parent.empty() ? std::string() : parent + "?" + m_label;
}

std::string CPatchDocument::GetReference() const
{
    return MakeObjectReference(m_patch ? m_patch->GetInstanceID() : 0, nullptr, 0);
}

void CPatchDocument::SetModifiedFlag(bool modified)
{
    if (m_modified == modified)
        return;
    m_modified = modified;
    if (modified && m_parent) {
        if (m_parent->m_view)
            m_parent->m_view->MarkModified();
        else
            m_parent->SetModifiedFlag(true);
    }
}

StorageRef CPatchDocument::StorageForPath(const std::string& path) const
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    return m_services.kernel.FindStorageForExtension(extension);
}

void CPatchDocument::RunStopStep(Qev::IEngine& engine, const std::function<void()>& step)
{
    auto* stop = dynamic_cast<Qev::IEngineStop*>(&engine);
    if (stop)
        stop->RequestStop();
    const auto asked = std::chrono::steady_clock::now();
    bool told = false;
    m_services.lock.SetWatch([&] {
        if (told || !stop || std::chrono::steady_clock::now() - asked < std::chrono::duration<double>(kStopGraceSeconds))
            return;
        Qev::SEngineCallInProgress call{};
        if (!stop->GetCallInProgress(&call))
            return;
        told = true;
        const std::string block = Qev::EngineCallText(call);
        m_services.console.ConsolePrint(kWarning, GetReference().c_str(), 30167, block.c_str(), kStopGraceSeconds);
    });
    try {
        m_services.runLong(step);
    } catch (...) {
        m_services.lock.SetWatch({});
        throw;
    }
    m_services.lock.SetWatch({});
}

void CPatchDocument::Print(unsigned id)
{
    const std::string reference = GetReference();
    m_services.console.ConsolePrint(kMessage, reference.c_str(), id, m_title.c_str());
}

void CPatchDocument::PrintError(unsigned id)
{
    const std::string reference = GetReference();
    m_services.console.ConsolePrint(kError, reference.c_str(), id, m_title.c_str());
}

bool CPatchDocument::Open(const std::string& path)
{
    CAutoLockGUI lock(m_services.lock);
    DetachPatch();
    AttachPatch();
    SetModifiedFlag(false);
    if (!m_parent)
        EnableFileWatcher(false);
    const auto failure = Failure([&] {
        m_services.console.ConsolePrint(kMessage, nullptr, 30133, path.c_str());
        if (!m_patch)
            throw std::runtime_error("The kernel is not running");
        const StorageRef storage = StorageForPath(path);
        Qev::IPatch* patch = m_patch.get();
        m_services.runLong(
            [&] { patch->LoadPatch(path.c_str(), storage.catalogID.c_str(), storage.classID.c_str()); });
        m_services.console.ConsoleMessage(kOk);
        m_pathName = path;
        m_title = std::filesystem::path(path).filename().string();
        EnableFileWatcher(m_services.settings.detectPatchModify != 0);
    });
    if (failure) {
        m_services.console.ConsoleError(30037, path.c_str(), failure->c_str());
        return false;
    }
    return true;
}

bool CPatchDocument::Save(const std::string& path)
{
    CAutoLockGUI lock(m_services.lock);
    const auto failure = Failure([&] {
        m_services.console.ConsolePrint(kMessage, nullptr, 30134, path.c_str());
        // The save would trigger the watcher.
        if (!m_parent)
            EnableFileWatcher(false);
        if (m_view)
            m_view->StoreViewState();
        const StorageRef storage = StorageForPath(path);
        Qev::IPatch* patch = m_patch.get();
        m_services.runLong(
            [&] { patch->SavePatch(path.c_str(), storage.catalogID.c_str(), storage.classID.c_str()); });
        if (m_view)
            m_view->MarkSaved();
        SetModifiedFlag(false);
        m_services.console.ConsoleMessage(kOk);
        m_pathName = path;
        m_title = std::filesystem::path(path).filename().string();
        EnableFileWatcher(m_services.settings.detectPatchModify != 0);
    });
    if (failure) {
        m_services.console.ConsoleError(30038, path.c_str(), failure->c_str());
        EnableFileWatcher(m_services.settings.detectPatchModify != 0);
        return false;
    }
    return true;
}

bool CPatchDocument::DoFileSave()
{
    if (m_parent)
        return true;
    if (!m_pathName.empty())
        return Save(m_pathName);
    // Without a path the manager asks for one (Save As), and tells of the name.
    std::string path;
    if (!m_manager || !m_manager->PromptFileName(false, m_title, path) || !Save(path))
        return false;
    m_manager->DocumentNamed(*this);
    return true;
}

void CPatchDocument::SetParentEngine(Qev::IEngine* engine)
{
    m_parentEngine = Qev::counted_ref<Qev::IEngine>(engine);
}

void CPatchDocument::RefreshRunState()
{
    if (m_view)
        m_view->RefreshRunState();
}

void CPatchDocument::OnSystemStart()
{
    if (m_readyToRun)
        RunPatch();
    else if (!IsRunning() && InitializePatch())
        GetRootDocument().RunPatch();
}

void CPatchDocument::OnSystemStop()
{
    CAutoLockGUI lock(m_services.lock);
    if (m_parent)
        GetRootDocument().OnSystemStop();
    if (GetEngine()) {
        StopPatch();
        DeinitializePatch();
    }
}

bool CPatchDocument::StopIfEnded()
{
    CPatchDocument& root = GetRootDocument();
    if (&root != this)
        return root.StopIfEnded();
    const auto* stop = dynamic_cast<const Qev::IEngineStop*>(m_engine.get());
    if (m_readyToRun || !stop || !stop->HasPatchEnded())
        return false;
    OnSystemStop();
    return true;
}

bool CPatchDocument::InitializePatch()
{
    if (m_parent) {
        GetRootDocument().InitializePatch();
        // The root's run-state update hands the engine to the open subpatch documents.
        SetParentEngine(GetRootDocument().GetEngine());
        return GetEngine() != nullptr;
    }
    if (GetEngine())
        return true;
    if (m_services.settings.autoSaveOnLock && m_services.saveAllModified)
        m_services.saveAllModified();
    CAutoLockGUI lock(m_services.lock);
    bool result = false;
    const auto failure = Failure([&] {
        Print(30138);
        if (!m_services.kernel.GetKernel())
            throw std::runtime_error("The kernel is not running");
        Qev::counted_ref<Qev::IEngine> engine(m_services.kernel.GetKernel()->CreateEngine());
        Qev::IEngine* e = engine.get();
        Qev::IPatch* patch = m_patch.get();
        const Qev::ERunLevel level = m_view ? m_view->GetRunLevel() : Qev::RUN_LEVEL_DESIGN;
        bool initialized = false;
        m_services.runLong([&] { initialized = e->Initialize(patch, nullptr, level, 0); });
        if (!initialized) {
            PrintError(30042);
            return;
        }
        bool checked = false;
        m_services.runLong([&] { checked = e->Check(); });
        if (!checked) {
            PrintError(30132);
            // The engine goes with its initialization undone.
            m_services.runLong([&] { e->Deinitialize(); });
            return;
        }
        m_engine = engine;
        m_readyToRun = true;
        if (m_view && m_services.settings.savePatchInUndoOnLock)
            m_view->RecordRuntimeChanges();
        RefreshRunState();
        if (m_view)
            m_view->CreateBlockDisplays();
        Print(kOk);
        result = true;
    });
    if (failure) {
        PrintError(30046);
        return false;
    }
    return result;
}

bool CPatchDocument::RunPatch()
{
    CPatchDocument& root = GetRootDocument();
    if (&root != this)
        return root.RunPatch();
    if (!m_engine)
        return false;
    CAutoLockGUI lock(m_services.lock);
    bool result = false;
    const auto failure = Failure([&] {
        if (m_services.settings.profilingDataAutoreset)
            if (Qev::IProfiler* profiler = m_services.kernel.GetProfiler())
                profiler->ResetStatistics();
        Print(30124);
        Qev::IEngine* e = m_engine.get();
        bool started = false;
        m_services.runLong([&] { started = e->Start(); });
        if (!started) {
            PrintError(30043);
            StopPatch();
            DeinitializePatch();
            return;
        }
        m_readyToRun = false;
        RefreshRunState();
        Print(kOk);
        result = true;
    });
    if (failure) {
        PrintError(30046);
        return false;
    }
    return result;
}

void CPatchDocument::StopPatch()
{
    CPatchDocument& root = GetRootDocument();
    if (&root != this)
        return root.StopPatch();
    if (!m_engine)
        return;
    CAutoLockGUI lock(m_services.lock);
    const auto failure = Failure([&] {
        Print(30125);
        Qev::IEngine* e = m_engine.get();
        const auto stopFailure = Failure([&] { RunStopStep(*e, [e] { e->Stop(); }); });
        if (stopFailure) {
            // The flag and the command states stay; no "Ok" after a failed step.
            PrintError(30044);
            return;
        }
        m_readyToRun = true;
        RefreshRunState();
        Print(kOk);
    });
    if (failure)
        PrintError(30047);
}

void CPatchDocument::DeinitializePatch()
{
    CPatchDocument& root = GetRootDocument();
    if (&root != this) {
        root.DeinitializePatch();
        m_parentEngine = {};
        return;
    }
    if (!GetEngine())
        return;
    CAutoLockGUI lock(m_services.lock);
    const auto failure = Failure([&] {
        Print(30139);
        Qev::counted_ref<Qev::IEngine> engine = std::move(m_engine);
        m_engine = {};
        m_parentEngine = {};
        m_readyToRun = false;
        if (m_view)
            m_view->CloseBlockDisplays();
        bool succeeded = true;
        if (Qev::IEngine* e = engine.get()) {
            const auto deinitFailure = Failure([&] { RunStopStep(*e, [e] { e->Deinitialize(); }); });
            if (deinitFailure) {
                PrintError(30045);
                succeeded = false;
            }
        }
        // Views, titles and command states follow the new state either way.
        RefreshRunState();
        if (succeeded)
            Print(kOk);
    });
    if (failure)
        PrintError(30140);
}

void CPatchDocument::SetLabel(std::string label)
{
    m_label = std::move(label);
    UpdateSubpatchTitle();
}

void CPatchDocument::UpdateSubpatchTitle()
{
    if (m_parent)
        m_title = m_parent->GetTitle() + " - " + m_label;
}

Qev::TIME CPatchDocument::GetRunTime() const
{
    const CPatchDocument& root = GetRootDocument();
    auto* services = dynamic_cast<Qev::IEngineServices*>(root.m_engine.get());
    Qev::IClock* clock = services ? services->GetClock() : nullptr;
    return clock ? clock->GetTime() : 0;
}

bool CPatchDocument::IsBlockEditable(Qev::IBlock* block) const
{
    const CPatchDocument& root = GetRootDocument();
    if (!root.m_engine)
        return true;
    if (Qev::IObjectCollection<Qev::IBlock>* run = root.m_engine->GetBlocks()) {
        for (std::int32_t i = 0; i < run->GetSize(); ++i)
            if (run->GetAt(i) == block)
                return false;
    }
    const Qev::ERunLevel viewLevel = m_view ? m_view->GetRunLevel() : Qev::RUN_LEVEL_DESIGN;
    auto* operations = dynamic_cast<Qev::IBlockOperations*>(block);
    const Qev::IBlockSchedulingInfo* scheduling = operations ? operations->GetSchedulingInfo() : nullptr;
    return !(scheduling && scheduling->GetRunLevel() < viewLevel);
}

bool CPatchDocument::StopForClose()
{
    CConsole& console = m_services.console;
    const bool confirm = m_services.settings.confirmQuitIfLocked != 0;
    if (m_manager && m_manager->IsQuitting()) {
        const std::vector<CPatchDocument*> running = m_manager->GetRunningDocuments(false);
        if (confirm) {
            const int answer = running.size() == 1
                                   ? console.QuestionBox(MB_YESNO, 30135)
                                   : console.QuestionBox(MB_YESNO, 30048, static_cast<int>(running.size()));
            if (answer == IDNO)
                return false;
        }
        for (CPatchDocument* document : running)
            document->OnSystemStop();
        // The question is asked once: the other running documents are stopped now.
        return true;
    }
    if (confirm && console.QuestionBox(MB_YESNO, 30075) == IDNO)
        return false;
    OnSystemStop();
    return true;
}

bool CPatchDocument::SaveModified()
{
    if (m_parent)
        return true;
    if (IsRunning() && !StopForClose())
        return false;
    if (!m_modified)
        return true;
    switch (m_services.console.QuestionBox(MB_YESNOCANCEL | MB_ICONWARNING, IDS_ASK_TO_SAVE, m_title.c_str())) {
        case IDYES: return DoFileSave();
        case IDNO: return true;
        default: return false;
    }
}

bool CPatchDocument::Reload()
{
    bool closed = false;
    return Reload(closed);
}

bool CPatchDocument::Reload(bool& closed)
{
    if (m_modified && m_services.console.QuestionBox(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, 30145) == IDNO)
        return false;
    if (!m_manager || m_pathName.empty())
        return false;
    // Closed first and opened again, the document would be lost with a file
    // that cannot be read: it stays as it is, and the reason is told.
    if (const std::string why = UnreadableFile(m_pathName); !why.empty()) {
        m_services.console.ConsoleError(30037, m_pathName.c_str(), why.c_str());
        return false;
    }
    if (!m_parent)
        EnableFileWatcher(false);
    CPatchDocManager* manager = m_manager;
    const std::string path = m_pathName;
    manager->CloseDocument(*this);
    // This document is gone.
    closed = true;
    return manager->OpenDocumentFile(path) != nullptr;
}

void CPatchDocument::EnableFileWatcher(bool on)
{
    if (m_parent || on == (m_watcher != nullptr))
        return;
    if (!on) {
        m_watcher.reset();
        return;
    }
    if (!m_manager || m_pathName.empty())
        return;
    m_watcher = std::make_unique<CTQFileWatcher>();
    if (!m_manager->StartWatching(*this, *m_watcher))
        m_watcher.reset();
}

void CPatchDocument::OnExternalModification(int code)
{
    if (m_handlingModification)
        return;
    m_handlingModification = true;
    m_services.console.ConsolePrint(kMessage, nullptr, 30147, m_pathName.c_str());
    if (code == CTQFileWatcher::kMissing) {
        m_handlingModification = false;
        return;
    }
    if (m_services.settings.autoReloadPatch ||
        m_services.console.QuestionBox(MB_YESNO | MB_DEFBUTTON2, 30146) != IDNO) {
        // A reload replaces this document (also when reopening fails).
        bool closed = false;
        Reload(closed);
        if (closed)
            return;
    }
    m_handlingModification = false;
}

}  // namespace qev::editor
