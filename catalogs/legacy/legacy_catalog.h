#pragma once
// The catalog "legacy" that the module QevLegacy builds itself: five
// companies, a class for every component of the previous generation that is
// registered (legacy_discovery.cpp), the generic legacy datatype and the
// converters between legacy and current datatypes.
//
// The previous generation's kernel library ("QevKernel.so", else
// "Legacy/QevKernel.so", looked for beside the module and in the folders of
// PATH, which gets the binaries folder of the settings store) must be there:
// without it the catalog lists its classes but is disabled. All work with
// components runs on the catalog's COM thread, the creation hooks included.
// The kernel library and the component libraries are first asked in the
// plug-in scanner's process (sdk/plugin_scan.h): one the scanner refused is
// never loaded here (a refused kernel library counts as not found), and is
// kept with the reason and logged as a warning.
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "catalogs/legacy/legacy_thread_context.h"
#include "catalogs/legacy/legacy_timer_service.h"
#include "qev/IBlockCalls.h"
#include "sdk/older_catalog.h"
#include "sdk/plugin_scan.h"
#include "sdk/refused_plugins.h"

namespace Qev {

inline constexpr const char* kLegacyCatalogID = "legacy";
inline constexpr std::uint32_t kLegacyCatalogBitmap = 106;
inline constexpr std::uint32_t kLegacyBlockBitmap = 138;
// The text of the null CLSID, the class id of the generic ("any") datatype.
inline constexpr const char* kLegacyAnyDatatypeID = "{00000000-0000-0000-0000-000000000000}";
// How long the legacy GUI thread waits, in ticks of 100 ns.
inline constexpr TIME kLegacyGUIThreadTimeout = 1200000000000;
inline constexpr const char* kLegacyKernelLibrary = "QevKernel.so";
inline constexpr const char* kLegacyKernelLibraryInFolder = "Legacy/QevKernel.so";

// The class of a component block, with the library the registry names for
// it: a fatal signal in one of its blocks' calls names the library.
class CLegacyBlockClass final : public CBlockClassImpl, public IThirdPartyLibraryClass {
public:
    CLegacyBlockClass(ICatalog* catalog, const char* id, const char* name, std::string library)
        : CBlockClassImpl(catalog, id, name, ""), m_library(std::move(library))
    {
    }
    const char* GetThirdPartyLibrary() const override { return m_library.c_str(); }

private:
    std::string m_library;
};

class CLegacyCatalogImpl final : public COlderCatalogImpl, public CRefusedPluginList {
public:
    // Throws the logic exception 314 when the COM thread, the GUI thread or
    // the discovery fails with a common-library exception.
    CLegacyCatalogImpl(IKernelServices* services, const std::string& id, const std::string& name,
                       const std::string& description);
    ~CLegacyCatalogImpl() override;

    bool DatatypeHasInitInfo(IDatatypeClass*) override { return true; }
    bool IsGenericDatatype(IDatatypeClass* datatypeClass) override;

    // The timers of the catalog's blocks (legacy_timer_service.h).
    std::uint32_t AddTimer(std::uint32_t interval, std::uint32_t resolution, std::uintptr_t callback,
                           std::uintptr_t user, std::uint32_t flags, std::uint32_t firstDelay)
    {
        return m_timers.AddTimer(interval, resolution, callback, user, flags, firstDelay);
    }
    void ChangeTimer(std::uint32_t timerID, std::uint32_t resolution, std::uint32_t alarmTime)
    {
        m_timers.ChangeTimer(timerID, resolution, alarmTime);
    }
    void RemoveTimer(std::uint32_t timerID) { m_timers.RemoveTimer(timerID); }
    legacy::CLegacyTimerService& Timers() { return m_timers; }

    CLegacyThreadContext* GetThreadContext() { return m_context; }
    tqc::worker_thread* GetComThread() { return m_comThread.get(); }
    // Whether the caller runs on the COM thread (where work for it runs at once).
    bool IsComThread() const { return std::this_thread::get_id() == m_comThreadID; }
    // Whether the previous generation's kernel library was found.
    bool HasLegacyKernel() const { return m_legacyKernel != nullptr; }

    // The libraries asked through the plug-in scanner, and a library refused
    // (`what` names it in the warning), for the discovery on the COM thread.
    std::vector<PluginProbeResult> ProbeLibraries(const std::vector<PluginProbeRequest>& requests) const
    {
        return m_prober(requests);
    }
    void RefuseLibrary(const std::string& library, const std::string& reason, const std::string& what);

    // Registration, for the discovery on the COM thread.
    using COlderCatalogImpl::AddBlockClass;
    using COlderCatalogImpl::AddDatatypeClass;
    using COlderCatalogImpl::AddDatatypeConverterClass;

protected:
    IBlock* InstantiateBlock(IKernelServices* services, IBlockClass* blockClass) override;
    IDatatype* InstantiateDatatype(IKernelServices* services, IDatatypeClass* datatypeClass) override;
    IDatatypeInitInfo* InstantiateDatatypeInitInfo(IKernelServices* services, IDatatypeClass* datatypeClass) override;
    IDatatypeConverter* InstantiateDatatypeConverter(IKernelServices* services,
                                                     IDatatypeConverterClass* converterClass) override;

private:
    void AddCompanies();
    void AddBinariesFolderToPath();
    void LoadLegacyKernel();
    void StartComThread();
    void EndComThread() noexcept;
    // Runs the factory on the COM thread with the class's creation context;
    // null when a common-library exception escapes it.
    template <class R>
    R* OnComThread(IKernelServices* services, IObjectClass* objectClass,
                   R* (*factory)(CLegacyThreadContext&, const OBJECT_CREATIONCTX&));

    legacy::CLegacyTimerService m_timers;
    std::unique_ptr<tqc::worker_thread> m_comThread;
    std::thread::id m_comThreadID;
    CLegacyThreadContext* m_context = nullptr;
    TIME m_guiThreadTimeout = kLegacyGUIThreadTimeout;
    void* m_legacyKernel = nullptr;
    PluginProber m_prober;
};

// The create function of the catalog info "legacy".
ICatalog* CreateLegacyCatalog(IKernelServices* services, const std::string& catalogID);

}  // namespace Qev
