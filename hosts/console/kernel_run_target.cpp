#include "hosts/console/kernel_run_target.h"

#include <optional>
#include <stdexcept>

#include "kernel/core/display/block_display_manager.h"
#include "qev/IEngine.h"
#include "qev/IPatch.h"

namespace Qev::console {

namespace {

constexpr const char* KERNEL_PROPERTY_SET = "kernel";

class KernelRunEngine final : public IRunEngine {
public:
    KernelRunEngine(IEngine* engine, IPatch* patch, tqc::windows::IWindowBackend* windows)
        : m_engine(engine), m_patch(patch), m_windows(windows)
    {
        if (!m_engine)
            throw std::runtime_error("The kernel made no engine");
    }
    ~KernelRunEngine() override { HideDisplays(); }

    bool Initialize() override { return m_engine->Initialize(m_patch, nullptr, RUN_LEVEL_PRODUCTION, 0); }
    bool Check() override { return m_engine->Check(); }
    // The display windows open between the initialised patch and its start,
    // and close after it stopped, before the engine lets its blocks go.
    bool Start() override
    {
        ShowDisplays();
        return m_engine->Start();
    }
    void Stop() override
    {
        m_engine->Stop();
        HideDisplays();
    }
    void Deinitialize() override
    {
        HideDisplays();
        m_engine->Deinitialize();
    }

private:
    void ShowDisplays()
    {
        if (!m_windows || m_displays)
            return;
        m_displays.emplace();
        m_displays->Init(m_patch, m_engine.get(), m_windows);
    }
    void HideDisplays()
    {
        if (!m_displays)
            return;
        m_displays->Done();
        m_displays.reset();
    }

    counted_ref<IEngine> m_engine;
    IPatch* m_patch;  // held by the run entry for longer than its engines
    tqc::windows::IWindowBackend* m_windows;
    std::optional<block_display_manager> m_displays;
};

class KernelRunPatch final : public IRunPatch {
public:
    KernelRunPatch(IKernel& kernel, IPatch* patch, tqc::windows::IWindowBackend* windows)
        : m_kernel(kernel), m_patch(patch), m_windows(windows)
    {
        if (!m_patch)
            throw std::runtime_error("The kernel made no patch");
    }

    std::uint64_t InstanceId() const override { return m_patch->GetInstanceID(); }
    std::unique_ptr<IRunEngine> CreateEngine() override
    {
        return std::make_unique<KernelRunEngine>(m_kernel.CreateEngine(), m_patch.get(), m_windows);
    }
    void Load(const std::string& path) { m_patch->LoadPatch(path.c_str(), nullptr, nullptr); }

private:
    IKernel& m_kernel;
    counted_ref<IPatch> m_patch;
    tqc::windows::IWindowBackend* m_windows;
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
    m_kernel.Initialize(nullptr, KERNEL_INIT_OLDER_CATALOG_MODULES | KERNEL_INIT_CATALOG_LIST);
}

void KernelRunTarget::Deinitialize() { m_kernel.Deinitialize(); }

std::unique_ptr<IRunPatch> KernelRunTarget::LoadPatch(const std::string& path)
{
    auto patch = std::make_unique<KernelRunPatch>(m_kernel, m_kernel.CreatePatch(), m_windows);
    patch->Load(path);
    return patch;
}

}  // namespace Qev::console
