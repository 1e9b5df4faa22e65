#include "hosts/console/kernel_run_target.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "common/threads/platform/win32_api.h"
#include "hosts/console/kernel_failure.h"
#include "kernel/core/display/block_display_manager.h"
#include "qev/IEngine.h"
#include "qev/IEngineReports.h"
#include "qev/IEngineServices.h"
#include "qev/IEngineStop.h"
#include "qev/IKernelCatalogFaults.h"
#include "qev/IKernelRemoteServer.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IPatch.h"
#include "qev/IPatchModelServices.h"
#include "qev/IPropertyContainer.h"

namespace Qev::console {

namespace {

constexpr const char* KERNEL_PROPERTY_SET = "kernel";
// The end of the patch object's error when no storage recognises a file.
constexpr std::string_view NO_STORAGE_FOUND = "no suitable patchstorage found";

// A text the engine keeps, read whole.
template <class Read>
std::string EngineText(const Read& read)
{
    std::string text(1024, '\0');
    std::int32_t length = read(text.data(), static_cast<std::int32_t>(text.size()));
    if (length >= static_cast<std::int32_t>(text.size())) {
        text.assign(static_cast<std::size_t>(length) + 1, '\0');
        length = read(text.data(), static_cast<std::int32_t>(text.size()));
    }
    text.resize(static_cast<std::size_t>(std::clamp<std::int32_t>(length, 0, static_cast<std::int32_t>(text.size()) - 1)));
    return text;
}

class KernelRunEngine final : public IRunEngine {
public:
    KernelRunEngine(IKernel& kernel, IEngine* engine, IPatch* patch, tqc::windows::IWindowBackend* windows,
                    bool closable)
        : m_kernel(kernel), m_engine(engine), m_patch(patch), m_windows(windows), m_closable(closable)
    {
        if (!m_engine)
            throw std::runtime_error("The kernel made no engine");
    }
    ~KernelRunEngine() override { HideDisplays(); }

    bool Initialize() override { return m_engine->Initialize(m_patch, nullptr, RUN_LEVEL_PRODUCTION, 0); }
    // The display windows open once the patch passed its check, and close
    // after it stopped, before the engine lets its blocks go.
    bool Check() override
    {
        if (!m_engine->Check())
            return false;
        ShowDisplays();
        return true;
    }
    bool Start() override { return m_engine->Start(); }
    // A remote client may have stopped the patch and had the engine let it
    // go (its clock goes with the patch): then there is nothing to stop.
    void Stop() override
    {
        if (HoldsPatch())
            m_engine->Stop();
        HideDisplays();
    }
    void Deinitialize() override
    {
        HideDisplays();
        if (HoldsPatch())
            m_engine->Deinitialize();
    }
    void RequestStop() override
    {
        if (auto* stop = dynamic_cast<IEngineStop*>(m_engine.get()))
            stop->RequestStop();
    }
    bool PatchEnded() override
    {
        const auto* stop = dynamic_cast<const IEngineStop*>(m_engine.get());
        return stop && stop->HasPatchEnded();
    }
    std::string CallInProgress() override
    {
        auto* stop = dynamic_cast<IEngineStop*>(m_engine.get());
        SEngineCallInProgress call{};
        if (!stop || !stop->GetCallInProgress(&call))
            return {};
        return EngineCallText(call);
    }
    std::string Failure() override
    {
        const auto* reports = dynamic_cast<const IEngineReports*>(m_engine.get());
        if (!reports)
            return {};
        return EngineText([reports](char* text, std::int32_t size) { return reports->GetFailure(text, size); });
    }
    std::vector<std::string> RunErrors() override
    {
        const auto* reports = dynamic_cast<const IEngineReports*>(m_engine.get());
        std::vector<std::string> errors;
        for (std::int32_t i = 0; reports && i < reports->GetRunErrorCount(); ++i)
            if (reports->GetRunError(i, nullptr, nullptr, 0) >= 0)
                errors.push_back(EngineText(
                    [reports, i](char* text, std::int32_t size) { return reports->GetRunError(i, nullptr, text, size); }));
        return errors;
    }

private:
    bool HoldsPatch() const
    {
        auto* services = dynamic_cast<IEngineServices*>(m_engine.get());
        return !services || services->GetClock() != nullptr;
    }
    void ShowDisplays()
    {
        if (!m_windows || m_displays)
            return;
        m_displays.emplace();
        m_displays->Init(m_patch, m_engine.get(), m_windows, nullptr, m_closable);
    }
    void HideDisplays()
    {
        if (!m_displays)
            return;
        m_displays->Done();
        m_displays.reset();
    }

    IKernel& m_kernel;
    counted_ref<IEngine> m_engine;
    IPatch* m_patch;  // held by the run entry for longer than its engines
    tqc::windows::IWindowBackend* m_windows;
    bool m_closable;
    std::optional<block_display_manager> m_displays;
};

class KernelRunPatch final : public IRunPatch {
public:
    KernelRunPatch(IKernel& kernel, IPatch* patch, tqc::windows::IWindowBackend* windows, bool closable)
        : m_kernel(kernel), m_patch(patch), m_windows(windows), m_closable(closable)
    {
        if (!m_patch)
            throw std::runtime_error("The kernel made no patch");
    }

    std::uint64_t InstanceId() const override { return m_patch->GetInstanceID(); }
    std::unique_ptr<IRunEngine> CreateEngine() override
    {
        return std::make_unique<KernelRunEngine>(m_kernel, m_kernel.CreateEngine(), m_patch.get(), m_windows, m_closable);
    }
    void Load(const std::string& path, const char* catalogID = nullptr, const char* classID = nullptr)
    {
        m_patch->LoadPatch(path.c_str(), catalogID, classID);
    }
    IPatch* Patch() const { return m_patch.get(); }
    std::vector<std::string> Placeholders() const override
    {
        std::vector<std::string> warnings;
        auto* model = dynamic_cast<IPatchModelServices*>(m_kernel.GetKernelServices());
        IObjectCollection<IBlock>* blocks = m_patch->GetBlocks();
        for (std::int32_t i = 0; model && blocks && i < blocks->GetCount(); ++i) {
            IBlock* block = blocks->GetAt(i);
            const IObjectClass* type = block ? block->GetClass() : nullptr;
            const char* catalog = type ? model->GetClassCatalogID(type) : nullptr;
            auto* properties = dynamic_cast<IPropertyContainer*>(block);
            if (!type || !catalog || std::string_view(catalog) != "kernel" || !type->GetID() ||
                std::string_view(type->GetID()) != "block_placeholder" || !properties)
                continue;
            char originalCatalog[256] = {};
            char originalClass[256] = {};
            properties->GetPropertyString(KERNEL_PROPERTY_SET, "original-catalog-id", originalCatalog,
                                          sizeof originalCatalog);
            properties->GetPropertyString(KERNEL_PROPERTY_SET, "original-class-id", originalClass, sizeof originalClass);
            const char* label = model->GetBlockLabel(block);
            warnings.push_back("the block \"" + std::string(label ? label : "") + "\" (" + originalCatalog + ", " +
                               originalClass +
                               ") cannot be made and does not run: a placeholder keeps its place (the kernel log says "
                               "why)");
        }
        return warnings;
    }

private:
    IKernel& m_kernel;
    counted_ref<IPatch> m_patch;
    tqc::windows::IWindowBackend* m_windows;
    bool m_closable;
};

}  // namespace

IPropertyContainer& KernelRunTarget::Properties()
{
    IKernelServices* services = m_kernel.GetKernelServices();
    if (services == nullptr)
        throw std::runtime_error("The kernel has no services");
    return *services;
}

void KernelRunTarget::SetPropertyBool(const char* name, bool value)
{
    Properties().SetPropertyBool(KERNEL_PROPERTY_SET, name, value);
}

void KernelRunTarget::SetPropertyInt(const char* name, std::int32_t value)
{
    Properties().SetPropertyInt(KERNEL_PROPERTY_SET, name, value);
}

void KernelRunTarget::SetPropertyString(const char* name, const std::string& value)
{
    Properties().SetPropertyString(KERNEL_PROPERTY_SET, name, value.c_str());
}

void KernelRunTarget::Initialize()
{
    if (m_windows && !m_hostWindow)
        m_windows->Invoke([this] { m_hostWindow = QevCreateWindow(nullptr, nullptr, nullptr); });
    try {
        m_kernel.Initialize(m_hostWindow, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST);
    } catch (...) {
        DestroyHostWindow();
        throw;
    }
}

void KernelRunTarget::Deinitialize()
{
    m_kernel.Deinitialize();
    DestroyHostWindow();
}

void KernelRunTarget::DestroyHostWindow()
{
    if (m_windows && m_hostWindow)
        m_windows->Invoke([this] { DestroyWindow(m_hostWindow); });
    m_hostWindow = nullptr;
}

std::string KernelRunTarget::KernelProperty(const char* name)
{
    char text[256] = {};
    Properties().GetPropertyString(KERNEL_PROPERTY_SET, name, text, sizeof text);
    return text;
}

std::unique_ptr<IRunPatch> KernelRunTarget::LoadPatch(const std::string& path)
{
    const auto failure = [&path](std::string_view what) {
        while (!what.empty() && what.back() == '\n')
            what.remove_suffix(1);
        return KernelFailure("Cannot load the patch \"" + path + "\": " + std::string(what));
    };
    // Only a regular file is handed to the storages: a FIFO or a device could
    // block whoever opens it, and a folder is no patch.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        throw failure("The specified patch file doesn't exist");
    if (!S_ISREG(status.st_mode))
        throw failure("The specified patch file is not a regular file");

    auto patch = std::make_unique<KernelRunPatch>(m_kernel, m_kernel.CreatePatch(), m_windows, m_closableWindows);
    // The patch that CancelLoad reaches, until the load has ended one way or
    // the other (before the patch goes).
    struct Loading {
        KernelRunTarget& target;
        explicit Loading(KernelRunTarget& t, IPatch* patch) : target(t)
        {
            const std::lock_guard lock(target.m_loadingLock);
            target.m_loading = patch;
        }
        ~Loading()
        {
            const std::lock_guard lock(target.m_loadingLock);
            target.m_loading = nullptr;
        }
    } loading(*this, patch->Patch());
    try {
        patch->Load(path);
    } catch (const IException& error) {
        const std::string_view description = error.GetDescription() ? error.GetDescription() : "";
        if (description.find(NO_STORAGE_FOUND) == std::string_view::npos)
            throw failure(description);
        // No storage took the file: the default one says what is wrong with it.
        const std::string catalogID = KernelProperty("default_patch_storage_catalog_id");
        const std::string classID = KernelProperty("default_patch_storage_class_id");
        try {
            patch->Load(path, catalogID.c_str(), classID.c_str());
        } catch (const IException& refusal) {
            throw failure(refusal.GetDescription() ? refusal.GetDescription() : "");
        }
    }
    return patch;
}

}  // namespace Qev::console

namespace Qev::console {

void KernelRunTarget::CancelLoad()
{
    const std::lock_guard lock(m_loadingLock);
    if (m_loading)
        m_loading->CancelLoad();
}

void KernelRunTarget::RequestStopOfEngines()
{
    if (auto* engines = dynamic_cast<IKernelEngineStop*>(&m_kernel))
        engines->RequestStopOfAllEngines();
}

std::string KernelRunTarget::ServerFailure()
{
    const auto* server = dynamic_cast<const IKernelRemoteServer*>(&m_kernel);
    if (!server)
        return {};
    return EngineText([server](char* text, std::int32_t size) { return server->GetRemoteServerFailure(text, size); });
}

std::vector<std::string> KernelRunTarget::CatalogFaults()
{
    std::vector<std::string> faults;
    const auto* catalogs = dynamic_cast<const IKernelCatalogFaults*>(&m_kernel);
    for (std::int32_t i = 0; catalogs && i < catalogs->GetCatalogFaultCount(); ++i) {
        std::string text =
            EngineText([catalogs, i](char* buffer, std::int32_t size) { return catalogs->GetCatalogFault(i, buffer, size); });
        while (!text.empty() && text.back() == '\n')
            text.pop_back();
        faults.push_back(std::move(text));
    }
    return faults;
}

std::string KernelRunTarget::EngineCallInProgress()
{
    auto* engines = dynamic_cast<IKernelEngineStop*>(&m_kernel);
    SEngineCallInProgress call{};
    if (!engines || !engines->GetAnyEngineCallInProgress(&call))
        return {};
    return EngineCallText(call);
}

}  // namespace Qev::console
