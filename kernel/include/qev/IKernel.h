#pragma once
// The kernel object: what a host reaches first through the kernel library's
// exports. A host creates it (QevKernel_Create), takes the first reference,
// initialises it once, uses patches, engines and services, de-initialises it and
// releases its reference.
//
// The kernel object is also the object its own notices are fired with on the
// event dispatcher: a host that wants them registers its Message callback for
// dynamic_cast<IObject*>(kernel).
#include <cstdint>

#include "common/base/win32.h"
#include "qev/IBlockOperations.h"
#include "qev/IError.h"
#include "qev/IKernelServices.h"

namespace Qev {

class IDeviceMapper;
class IEngine;
class IPatch;

// Flags of Initialize.
inline constexpr std::int32_t KERNEL_INIT_OLDER_CATALOG_MODULES = 0x10;  // catalog_factories.qevl
inline constexpr std::int32_t KERNEL_INIT_CATALOG_LIST = 0x20;           // catalogs.qevl
inline constexpr std::int32_t KERNEL_INIT_KEEP_DEVICE_MAP = 0x40;        // no device-map reload
inline constexpr std::int32_t KERNEL_INIT_NO_REMOTE_SERVER = 0x80;       // no remote-control server

class QEV_EXPORT IKernel : public IEventSource, public tqc::I_ReferenceCountedClass {
public:
    // The kernel folder holds the settings files, the log folder and the folder
    // "Catalogs"; empty until set, and then the folder of the kernel library.
    virtual void SetKernelFolder(const char* folder) = 0;
    virtual const char* GetKernelFolder() const = 0;

    // window: the host's application window, or null for a hidden window of the
    // kernel's own message thread. flags: KERNEL_INIT_*.
    virtual void Initialize(HWND window, std::int32_t flags) = 0;
    // Harmless on a kernel that was never initialised.
    virtual void Deinitialize() = 0;

    // New objects without a reference of the caller's yet.
    virtual IPatch* CreatePatch() = 0;
    virtual IEngine* CreateEngine() = 0;

    // Null on success; otherwise an error with a reference that the caller releases.
    virtual IError* RegisterModule(const char* path) = 0;
    virtual IError* UnregisterModule(const char* path) = 0;

    virtual IKernelServices* GetKernelServices() = 0;
    virtual const IKernelServices* GetKernelServices() const = 0;
    virtual IDeviceMapper* GetDeviceMapper() = 0;
    // Writes "device_map.qevl" of the kernel folder.
    virtual void SaveDeviceMap() = 0;

    // A null or empty file name stands for the default file of the kernel folder.
    virtual void LoadKernelProperties(const char* file) = 0;
    virtual void DefineKernelProperties() = 0;
    virtual void SaveKernelProperties(const char* file) = 0;
    virtual void LoadCatalogProperties(const char* file) = 0;
    virtual void SaveCatalogProperties(const char* file) = 0;

protected:
    virtual ~IKernel() = default;
};

}  // namespace Qev

// The kernel library's exports, resolved by name.
extern "C" {
using QevKernel_CreateFunction = Qev::IKernel* (*)(const char* kernelFolder, bool flag);
using QevKernel_DestroyFunction = void (*)(Qev::IKernel* kernel);
using QevKernel_TextFunction = const char* (*)();
using QevKernel_SetLanguageFunction = void (*)(int languageID);
using QevKernel_GetLanguageFunction = unsigned short (*)();
}
