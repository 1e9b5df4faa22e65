#pragma once
// Runs patches with subpatches in tests: kernel blocks and the blocks of this
// folder made over the patch-model fakes, a kernel that makes the kernel's
// engines, and an outer engine that runs on the test's thread, one pass per
// call, on a clock whose time the test sets.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kernel/blocks/testing/block_fixture.h"
#include "kernel/blocks/testing/probe_block.h"
#include "kernel/patch/patch_impl.h"
#include "kernel/patch/testing/fake_patch_services.h"
#include "qev/IEngine.h"
#include "qev/IEngineNesting.h"
#include "qev/IKernel.h"

namespace Qev::testing {

// The kernel as far as blocks and engines ask: it makes the kernel's engines.
class FakeKernel final : public IKernel {
public:
    explicit FakeKernel(IKernelServices* services) : m_services(services) {}

    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    void SetEventSourceParent(IEventSource*) override {}
    IEventSource* GetEventSourceParent() override { return nullptr; }
    const IEventSource* GetEventSourceParent() const override { return nullptr; }
    void SetKernelFolder(const char*) override {}
    const char* GetKernelFolder() const override { return ""; }
    void Initialize(HWND, std::int32_t) override {}
    void Deinitialize() override {}
    IPatch* CreatePatch() override;
    IEngine* CreateEngine() override;
    IError* RegisterModule(const char*) override { return nullptr; }
    IError* UnregisterModule(const char*) override { return nullptr; }
    IKernelServices* GetKernelServices() override { return m_services; }
    const IKernelServices* GetKernelServices() const override { return m_services; }
    IDeviceMapper* GetDeviceMapper() override { return nullptr; }
    void SaveDeviceMap() override {}
    void LoadKernelProperties(const char*) override {}
    void DefineKernelProperties() override {}
    void SaveKernelProperties(const char*) override {}
    void LoadCatalogProperties(const char*) override {}
    void SaveCatalogProperties(const char*) override {}

private:
    IKernelServices* m_services;
};

class SubpatchFixture {
public:
    SubpatchFixture();
    ~SubpatchFixture();

    // A new patch (the outer one, or one to put in a subpatch).
    CPatchImpl* NewPatch();
    // A block of a kernel class (or "probe") added to the patch under the label.
    IBlockOperations* Add(CPatchImpl* patch, const std::string& classID, const std::string& label);
    template <class T>
    T* AddAs(CPatchImpl* patch, const std::string& classID, const std::string& label)
    {
        return dynamic_cast<T*>(Add(patch, classID, label));
    }
    void Link(CPatchImpl* patch, IBlockOperations* from, const char* outputID, IBlockOperations* to,
              const char* inputID);
    // Sets a parameter from its text form through the patch.
    bool SetParameter(CPatchImpl* patch, IBlockOperations* block, const char* id, const std::string& text);

    // Initialise, check and start the patch on an engine that runs each pass
    // when asked; Stop and de-initialise.
    bool StartPatch(CPatchImpl* patch);
    bool Pass(std::int32_t kind);
    void StopPatch();

    // The value's text form; a string parameter's own text.
    static std::string ParameterText(IBlockOperations* block, const char* id);
    std::vector<std::string> Messages(std::int32_t level) const;

    // The kernel blocks' string table and datatypes.
    BlockFixture blocks;
    FakePatchServices& services = blocks.services;
    FakeKernel kernel{&services};
    ManualClock& clock = blocks.clock;

private:
    std::map<std::string, std::unique_ptr<FakeBlockClass>> m_classes;
    std::vector<counted<CPatchImpl>> m_patches;
    std::vector<counted<IBlockOperations>> m_blocks;
    counted<IEngine> m_engine;
};

}  // namespace Qev::testing
