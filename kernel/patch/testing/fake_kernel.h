#pragma once
// The kernel as far as patches, blocks and patch storages ask of it in tests:
// its services, a kernel folder, and patches of the real patch object. Engines
// are made by a derived fake that needs them.
#include <string>

#include "kernel/patch/patch_impl.h"
#include "qev/IKernel.h"

namespace Qev::testing {

class FakeKernel : public IKernel {
public:
    explicit FakeKernel(IKernelServices* services) : m_services(services) {}
    virtual ~FakeKernel() = default;

    void Destroy() override {}
    std::int32_t AddRef() override { return 1; }
    std::int32_t Release() override { return 1; }
    void SetEventSourceParent(IEventSource*) override {}
    IEventSource* GetEventSourceParent() override { return nullptr; }
    const IEventSource* GetEventSourceParent() const override { return nullptr; }
    void SetKernelFolder(const char* folder) override { m_folder = folder ? folder : ""; }
    const char* GetKernelFolder() const override { return m_folder.c_str(); }
    void Initialize(HWND, std::int32_t) override {}
    void Deinitialize() override {}
    IPatch* CreatePatch() override { return new CPatchImpl(m_services, this); }
    IEngine* CreateEngine() override { return nullptr; }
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

protected:
    IKernelServices* Services() const { return m_services; }

private:
    IKernelServices* m_services;
    std::string m_folder;
};

}  // namespace Qev::testing
