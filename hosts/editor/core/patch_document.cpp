#include "hosts/editor/core/patch_document.h"

#include <exception>
#include <filesystem>
#include <utility>

#include "hosts/editor/core/editor_settings.h"
#include "qev/IException.h"
#include "qev/IProfiler.h"

namespace qev::editor {

namespace {

constexpr unsigned kOk = 30014;
constexpr const char* kUntitled = "QevPatch";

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
    AttachPatch();
}

CPatchDocument::CPatchDocument(DocumentServices& services, CPatchDocument& parent, Qev::IPatch* innerPatch,
                               std::string label)
    : m_services(services), m_patch(innerPatch), m_parent(&parent), m_label(std::move(label))
{
    m_title = parent.GetTitle() + " - " + m_label;
    if (parent.GetRootDocument().IsRunning())
        SetParentEngine(parent.GetEngine());
}

CPatchDocument::~CPatchDocument()
{
    DetachPatch();
    m_parentEngine = {};
    m_engine = {};
}

void CPatchDocument::AttachPatch()
{
    if (m_patch)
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
    const auto failure = Failure([&] {
        m_services.console.ConsolePrint(kMessage, nullptr, 30133, path.c_str());
        const StorageRef storage = StorageForPath(path);
        Qev::IPatch* patch = m_patch.get();
        m_services.runLong(
            [&] { patch->LoadPatch(path.c_str(), storage.catalogID.c_str(), storage.classID.c_str()); });
        m_services.console.ConsoleMessage(kOk);
        m_pathName = path;
        m_title = std::filesystem::path(path).filename().string();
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
    });
    if (failure) {
        m_services.console.ConsoleError(30038, path.c_str(), failure->c_str());
        return false;
    }
    return true;
}

bool CPatchDocument::DoFileSave()
{
    if (m_parent)
        return true;
    // Without a path the program asks for one (Save As) before calling Save.
    return !m_pathName.empty() && Save(m_pathName);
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
        const auto stopFailure = Failure([&] { m_services.runLong([&] { e->Stop(); }); });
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
            const auto deinitFailure = Failure([&] { m_services.runLong([&] { e->Deinitialize(); }); });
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

}  // namespace qev::editor
