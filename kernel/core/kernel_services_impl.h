#pragma once
// The kernel services: the one object through which every part of the system
// finds classes and makes objects by (catalog id, class id). It holds the
// collection of loaded catalogs (the kernel catalog first), the device mapper,
// the shared devices, the converter search and counted references to the
// profiler, the logger and the event dispatcher; it is also the kernel's
// property container (property set "kernel").
//
// Block and datatype ids pass once through the class-id redirect tables before
// they are looked up; every other kind is looked up unchanged. A class that is
// not registered raises the catalog collection's not-found exception, naming
// the id that was looked up.
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "kernel/core/class_redirects.h"
#include "kernel/core/converter_search.h"
#include "kernel/core/counted_ref.h"
#include "kernel/engine/block_run_state.h"
#include "kernel/engine/device_mapper.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/property_container_impl.h"
#include "qev/ICatalog.h"
#include "qev/IBlockCalls.h"
#include "qev/ICatalogInputs.h"
#include "qev/IKernel.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelDeviceMap.h"
#include "qev/IKernelServices.h"
#include "qev/IPatchModelServices.h"

namespace Qev {

class CEventDispatcherImpl;
class CProfilerImpl;
class IClock;
class IDevice;
class IDeviceEnumerator;

class CKernelServicesImpl final
    : public tqc::default_delete<tqc::default_destroy<tqc::reference_counted_class_impl<
          CPropertyContainerImpl<IKernelServices>>>>,
      public IPatchModelServices,
      public IKernelCatalogs,
      public IKernelDeviceMap,
      public IConverterChainFactory,
      public ICatalogInputs,
      public IBlockCallRecord {
public:
    using CatalogCollection = CObjectClassCollectionImpl<IObjectClassCollection<ICatalog>>;

    // The creation flag is stored for the hosts; the services give it no meaning.
    CKernelServicesImpl(IKernel* kernel, bool creationFlag);
    ~CKernelServicesImpl() override;

    // ---- IKernelServices ----------------------------------------------------------
    INST_ID NewInstanceID() override;
    // Ends the object through the catalog of its class, in the module that made it.
    void DestroyObject(IObject* object) override;
    IDatatype* CreateDatatype(const char* catalogID, const char* classID) override;
    IDatatypeInitInfo* CreateDatatypeInitInfo(const char* catalogID, const char* classID) override;
    IDatatypeDomain* CreateDatatypeDomain(const char* catalogID, const char* classID) override;
    IBlock* CreateBlock(const char* catalogID, const char* classID) override;
    IBlockSignature* CreateBlockSignature(IBlock* block) override;
    IBlockLayout* CreateBlockLayout(IBlock* block) override;

    // ---- IBlockCallRecord ---------------------------------------------------------
    void* EnterBlockCall(IBlock* block, const IObjectClass* blockClass, const char* call) override;
    void LeaveBlockCall(void* token) override;

    // ---- ICatalogInputs -----------------------------------------------------------
    // Kept by the recording of the catalog being built (kernel/catalogs/catalog_inputs.h).
    void RecordCatalogInput(std::int32_t kind, const char* name) override;

    // ---- IPatchModelServices ------------------------------------------------------
    ILogger* GetLogger() override { return m_logger.get(); }
    IEventDispatcher* GetEventDispatcher() override;
    // Null when the class is unknown (the patch model's contract).
    IDatatypeClass* GetDatatypeClass(const char* catalogID, const char* classID) override;
    IDatatypeLayout* CreateDatatypeLayout(const char* catalogID, const char* classID) override;
    IBlockSchedulingInfo* CreateBlockSchedulingInfo(IBlock* block) override;
    const char* GetBlockLabel(IBlock* block) override;
    const char* GetClassCatalogID(const IObjectClass* objectClass) override;
    bool CanConvert(const char* sourceCatalogID, const char* sourceClassID, const char* targetCatalogID,
                    const char* targetClassID) override;
    IPatchModelProfiler* GetProfiler() override;
    // Empty ids (either of them) take the two default properties.
    IPatchStorage* CreatePatchStorage(const char* catalogID, const char* classID) override;
    IPatchStorageClass* GetPatchStorageClass(const char* catalogID, const char* classID) override;
    IPatchStorageClass* GetDefaultPatchStorageClass() override;
    IPatchStorage* FindPatchStorageForFile(const char* pathname) override;
    IPatchStorage* FindPatchStorageForText(const char* text) override;
    IPatchStorage* FindPatchStorageForBinary(const void* buffer, std::int32_t size) override;
    std::int32_t GetDatatypeClassCount() override;
    IDatatypeClass* GetDatatypeClassAt(std::int32_t index) override;

    // ---- IConverterChainFactory (the engine's links) ------------------------------
    IConverterChainFactory::Chain CreateConverterChain(const char* sourceCatalogID, const char* sourceClassID,
                                                       const char* targetCatalogID,
                                                       const char* targetClassID) override;

    // ---- IKernelCatalogs (hosts) ----------------------------------------------------
    CatalogCollection* GetCatalogs() const override { return m_catalogs.get(); }

    // ---- IKernelDeviceMap (catalogs) ----------------------------------------------
    bool IsVirtualDeviceMapped(const char* catalogID, const char* classID, const char* virtualDeviceID) override;

    // ---- Lookup and creation by (catalog id, class id) ----------------------------
    ICatalog* GetKernelCatalog() const override { return m_kernelCatalog.get(); }
    ICatalog* GetCatalog(const char* catalogID) const;

    IBlockClass* GetBlockClass(const char* catalogID, const char* classID) override;
    bool FindStoredBlockClass(const char* catalogID, const char* classID, const char* pinID,
                              const char** newCatalogID, const char** newClassID) override;
    bool HasStoredBlockForms(const char* catalogID, const char* classID) override;
    IBlock* CreateSubpatch(const char* catalogID, const char* classID) override;
    ISignedObjectClass* GetSubpatchClass(const char* catalogID, const char* classID) override;
    // Throws the not-found exception for an unknown class.
    IDatatypeClass* FindDatatypeClass(const char* catalogID, const char* classID);
    bool DatatypeHasInitInfo(const char* catalogID, const char* classID) override;
    IDatatypeDomainClass* GetDatatypeDomainClass(const char* catalogID, const char* classID) override;
    IDatatypeLayoutClass* GetDatatypeLayoutClass(const char* catalogID, const char* classID) override;
    ISignedObjectClass* GetDatatypeInterfaceClass(const char* catalogID, const char* classID) override;
    IDatatypeConverterClass* GetDatatypeConverterClass(const char* catalogID, const char* classID) override;
    IDatatypeConverter* CreateDatatypeConverter(const char* catalogID, const char* classID) override;
    IDeviceClass* GetDeviceClass(const char* catalogID, const char* classID) override;
    // A shared device class gives one device per physical device.
    IDevice* CreateDevice(const char* catalogID, const char* classID, const char* virtualDeviceID) override;
    IDeviceEnumerator* CreateDeviceEnumerator(const char* catalogID, const char* classID) override;
    ISignedObjectClass* GetClockClass(const char* catalogID, const char* classID) override;
    IClock* CreateClock(const char* catalogID, const char* classID) override;
    ICategoryClass* GetCategoryClass(const char* catalogID, const char* classID) override;

    // ---- Conversions (qev/IKernelServices.h) ----------------------------------------
    using IKernelServices::FindConverter;
    using IKernelServices::FindDirectConverter;
    bool FindConverter(const char* sourceCatalogID, const char* sourceClassID, const char* destCatalogID,
                       const char* destClassID, int* precision) override;
    bool FindDirectConverter(const char* sourceCatalogID, const char* sourceClassID, const char* destCatalogID,
                             const char* destClassID, int* precision) override;
    ICollection<IDatatypeConverter>* CreateConverterCollection(const char* sourceCatalogID, const char* sourceClassID,
                                                              const char* destCatalogID,
                                                              const char* destClassID) override;
    IDatatypeConverter* CreateDirectConverter(const char* sourceCatalogID, const char* sourceClassID,
                                              const char* destCatalogID, const char* destClassID) override;

    // ---- What the kernel object sets and reads --------------------------------------
    void SetProfiler(IProfiler* profiler);
    IProfiler* GetKernelProfiler() const override { return m_profiler.get(); }
    void SetLogger(ILogger* logger) { m_logger = counted_ref<ILogger>(logger); }
    void SetKernelEventDispatcher(CEventDispatcherImpl* dispatcher);
    CEventDispatcherImpl* GetKernelEventDispatcher() const { return m_dispatcher.get(); }
    void SetKernelCatalog(ICatalog* catalog) { m_kernelCatalog = counted_ref<ICatalog>(catalog); }
    void SetMainWindow(HWND window) { m_mainWindow = window; }
    HWND GetMainWindow() const override { return m_mainWindow; }
    void SetHostWindow(HWND window) { m_hostWindow = window; }
    HWND GetHostWindow() const override { return m_hostWindow; }
    bool GetCreationFlag() const override { return m_creationFlag; }
    IKernel* GetKernel() const { return m_kernel; }

    CDeviceMapperImpl& GetDeviceMapper() { return *m_deviceMapper.get(); }
    // Rebuilds the device mapper's physical devices from the loaded catalogs and
    // loads "device_map.qevl" of the kernel folder into it.
    void ResetDeviceMap(const std::string& kernelFolder);
    void LoadDeviceMap(const std::string& kernelFolder);
    void SaveDeviceMap(const std::string& kernelFolder);
    void ClearDeviceMap();
    // Takes the shared devices out, tells each to forget its owner and releases them.
    void ReleaseSharedDevices();
    // Forgets every converter search answer; run when the loaded catalogs change.
    void ClearConverterMemos() { m_converterSearch.Clear(); }

    // The kernel properties "default_patch_storage_catalog_id" and
    // "default_patch_storage_class_id" ("" when they are not defined).
    std::string GetDefaultPatchStorageCatalogID();
    std::string GetDefaultPatchStorageClassID();

private:
    class CProfilerAdapter;
    using DeviceKey = std::tuple<std::string, std::string, std::string>;

    // Finds the class of a kind: the catalog by id, then its collection's class.
    template <class T>
    T* Lookup(IObjectClassCollection<T>* (ICatalog::*classes)(), const char* catalogID, const char* classID);
    template <class T>
    T* LookupRedirected(IObjectClassCollection<T>* (ICatalog::*classes)(), const ClassIdPair& ids);
    // Looks the class up and has its catalog make an instance.
    template <class T, class R>
    R* Make(IObjectClassCollection<T>* (ICatalog::*classes)(), R* (ICatalog::*create)(T*), const ClassIdPair& ids);
    template <class Test>
    IPatchStorage* FindPatchStorage(Test&& canLoad);
    int MaxConversionDepth();
    bool SearchChain(const ConversionQuery& query, int& precision, ConverterChain& chain);

    IKernel* m_kernel;
    bool m_creationFlag;
    HWND m_hostWindow = nullptr;
    HWND m_mainWindow = nullptr;
    counted_ref<IProfiler> m_profiler;
    std::unique_ptr<CProfilerAdapter> m_profilerAdapter;
    counted_ref<ILogger> m_logger;
    counted_ref<CEventDispatcherImpl> m_dispatcher;
    counted_ref<CatalogCollection> m_catalogs;
    counted_ref<ICatalog> m_kernelCatalog;
    counted_ref<CDeviceMapperImpl> m_deviceMapper;
    std::recursive_mutex m_sharedDeviceLock;
    std::map<DeviceKey, counted_ref<IDevice>> m_sharedDevices;
    const ClassRedirects m_redirects;
    CConverterSearch m_converterSearch;
};

}  // namespace Qev
