// A stand-in kernel library for the tests of the loader and of the hosts. The
// build defines which exports it has (FAKE_KERNEL_INFORMATION,
// FAKE_KERNEL_DESTROY) and whether QevKernel_Create makes a kernel
// (FAKE_KERNEL_CREATES).
//
// When the environment variable QEV_FAKE_KERNEL_LOG names a file, every call
// the kernel receives is appended to it, one line each.
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/base/export.h"
#include "qev/IException.h"
#include "qev/IKernel.h"

namespace {

void Log(const std::string& line)
{
    if (const char* file = std::getenv("QEV_FAKE_KERNEL_LOG"); file != nullptr && *file != '\0')
        std::ofstream(file, std::ios::app) << line << '\n';
}

class FakeError final : public Qev::IException {
public:
    explicit FakeError(std::string text) : m_text(std::move(text)) {}
    void Destroy() override {}
    const char* GetDescription() const override { return m_text.c_str(); }

private:
    std::string m_text;
};

// Property files: "load" needs an existing file, "save" writes one line.
void LoadFile(const char* what, const char* file)
{
    Log(std::string(what) + " " + file);
    if (!std::ifstream(file))
        throw FakeError(std::string("Cannot open ") + file);
}

void SaveFile(const char* what, const char* file)
{
    Log(std::string(what) + " " + file);
    std::ofstream out(file);
    if (!out)
        throw FakeError(std::string("Cannot write ") + file);
    out << what << '\n';
}

class FakeKernel final : public Qev::IKernel {
public:
    explicit FakeKernel(std::string folder) : m_folder(std::move(folder)) {}

    void SetEventSourceParent(Qev::IEventSource*) override {}
    Qev::IEventSource* GetEventSourceParent() override { return nullptr; }
    const Qev::IEventSource* GetEventSourceParent() const override { return nullptr; }

    void Destroy() override { delete this; }
    std::int32_t AddRef() override { return ++m_count; }
    std::int32_t Release() override
    {
        const std::int32_t count = --m_count;
        if (count == 0) {
            Log("Deleted");
            delete this;
        }
        return count;
    }

    void SetKernelFolder(const char* folder) override { m_folder = folder; }
    const char* GetKernelFolder() const override { return m_folder.c_str(); }
    void Initialize(HWND, std::int32_t flags) override
    {
        Log("Initialize " + std::to_string(flags));
        // A kernel whose start fails, for the hosts' handling of its exception.
        if (const char* refuse = std::getenv("QEV_FAKE_KERNEL_REFUSE_INITIALIZE"); refuse != nullptr && *refuse != '\0')
            throw FakeError(refuse);
        m_initialized = true;
    }
    void Deinitialize() override
    {
        Log("Deinitialize");
        m_initialized = false;
    }
    Qev::IPatch* CreatePatch() override { return nullptr; }
    Qev::IEngine* CreateEngine() override { return nullptr; }
    Qev::IError* RegisterModule(const char*) override { return nullptr; }
    Qev::IError* UnregisterModule(const char*) override { return nullptr; }
    Qev::IKernelServices* GetKernelServices() override { return nullptr; }
    const Qev::IKernelServices* GetKernelServices() const override { return nullptr; }
    Qev::IDeviceMapper* GetDeviceMapper() override { return nullptr; }
    void SaveDeviceMap() override {}
    void LoadKernelProperties(const char* file) override { LoadFile("LoadKernelProperties", file); }
    void DefineKernelProperties() override {}
    void SaveKernelProperties(const char* file) override { SaveFile("SaveKernelProperties", file); }
    void LoadCatalogProperties(const char* file) override { LoadFile("LoadCatalogProperties", file); }
    void SaveCatalogProperties(const char* file) override
    {
        if (!m_initialized)
            throw FakeError("Catalog properties exist only while the kernel is initialised");
        SaveFile("SaveCatalogProperties", file);
    }

private:
    std::string m_folder;
    std::atomic<std::int32_t> m_count{0};
    bool m_initialized = false;
};

}  // namespace

extern "C" {

QEV_EXPORT Qev::IKernel* QevKernel_Create(const char* kernelFolder, bool flag)
{
    Log(std::string("Create ") + kernelFolder + (flag ? " true" : " false"));
#if FAKE_KERNEL_CREATES
    return new FakeKernel(kernelFolder);
#else
    return nullptr;
#endif
}

#if FAKE_KERNEL_DESTROY
QEV_EXPORT void QevKernel_Destroy(Qev::IKernel* kernel)
{
    if (kernel != nullptr)
        kernel->Destroy();
}
#endif

#if FAKE_KERNEL_INFORMATION
QEV_EXPORT const char* QevKernel_GetVersion() { return "9.8.7"; }
QEV_EXPORT const char* QevKernel_GetRevision() { return "42"; }
QEV_EXPORT const char* QevKernel_GetDescription() { return nullptr; }
#endif
}
