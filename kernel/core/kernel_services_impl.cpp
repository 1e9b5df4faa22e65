#include "kernel/core/kernel_services_impl.h"

#include <atomic>
#include <charconv>
#include <filesystem>
#include <vector>

#include "kernel/catalogs/catalog_inputs.h"
#include "kernel/core/block_in_hand.h"
#include "kernel/core/event_dispatcher_impl.h"
#include "kernel/core/core_messages.h"
#include "kernel/core/kernel_properties.h"
#include "kernel/core/profiler_impl.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module_shutdown.h"
#include "kernel/objects/remembered_cast.h"
#include "kernel/patch/block_layout_impl.h"
#include "kernel/patch/block_signature_impl.h"
#include "kernel/patch/profiling_statistics.h"
#include "kernel/patch/scheduling_info_impl.h"
#include "qev/IClock.h"
#include "qev/IDevice.h"
#include "qev/IPatch.h"
#include "qev/IPatchStorage.h"

namespace Qev {

namespace {

// One counter for every kernel of the process; 0 is never handed out.
std::atomic<INST_ID> g_nextInstanceID{1};

constexpr const char* kKernelCatalogID = "kernel";
constexpr const char* kTriggerClassID = "trigger";
constexpr const char* kAnyToTriggerClassID = "any-to-trigger";
constexpr int kDefaultConversionDepth = 3;

std::string TextOf(const char* text) { return text ? text : ""; }

bool IsTriggerDestination(const char* catalogID, const char* classID)
{
    return TextOf(catalogID) == kKernelCatalogID && TextOf(classID) == kTriggerClassID;
}

// The conversion operations need all four ids.
ConversionQuery QueryOf(const char* sourceCatalogID, const char* sourceClassID, const char* destCatalogID,
                        const char* destClassID)
{
    if (!sourceCatalogID || !sourceClassID || !destCatalogID || !destClassID)
        throw CLogicExceptionImpl("%s", MESSAGE_NULL_POINTER);
    return {sourceCatalogID, sourceClassID, destCatalogID, destClassID};
}

template <class Collection, class Visit>
void ForEach(Collection* collection, Visit&& visit)
{
    if (!collection)
        return;
    const std::int32_t count = collection->GetCount();
    for (std::int32_t i = 0; i < count; ++i)
        visit(collection->GetAt(i));
}

void SetConverterEnds(IDatatypeConverter& converter, const std::string& sourceCatalogID,
                      const std::string& sourceClassID, const std::string& destCatalogID,
                      const std::string& destClassID)
{
    converter.SetSourceCatalogID(sourceCatalogID.c_str());
    converter.SetSourceClassID(sourceClassID.c_str());
    converter.SetDestCatalogID(destCatalogID.c_str());
    converter.SetDestClassID(destClassID.c_str());
}

}  // namespace

// The patch model's view of the kernel profiler: infos by (object, info class
// id, name), and their statistics for the engine.
class CKernelServicesImpl::CProfilerAdapter final : public IPatchModelProfiler, public IProfilingStatisticsSource {
public:
    explicit CProfilerAdapter(IProfiler& profiler) : m_profiler(profiler) {}

    IProfilingInfo* CreateProfilingInfo(IObject* object, const char* className, const char* infoName) override
    {
        IObjectClass* infoClass = m_profiler.GetProfilingInfoClass(className);
        return infoClass ? m_profiler.GetProfilingInfo(object, infoClass, infoName) : nullptr;
    }
    bool HasProfilingInfo(IObject* object, const char* className, const char* infoName) override
    {
        return Find(object, className, infoName) != nullptr;
    }
    // With the object's last info the profiler lets the object go: a block
    // removed from its patch, or a patch that ends, is held no longer.
    void RemoveProfilingInfo(IObject* object, const char* className, const char* infoName) override
    {
        if (IProfilingInfo* info = Find(object, className, infoName))
            m_profiler.RemoveProfilingInfo(info);
    }
    void DeclareProfilingInfos(IObject* object, std::span<const char* const> classNames,
                               std::span<const char* const> infoNames) override
    {
        if (auto* kernelProfiler = dynamic_cast<CProfilerImpl*>(&m_profiler))
            kernelProfiler->DeclareObjectProfilingInfos(object, Infos(classNames, infoNames));
        else
            IPatchModelProfiler::DeclareProfilingInfos(object, classNames, infoNames);
    }
    void ReleaseProfilingInfos(std::span<IObject* const> objects, std::span<const char* const> classNames,
                               std::span<const char* const> infoNames) override
    {
        if (auto* kernelProfiler = dynamic_cast<CProfilerImpl*>(&m_profiler))
            kernelProfiler->RemoveObjectProfilingInfos(objects, Classes(classNames), infoNames);
        else
            IPatchModelProfiler::ReleaseProfilingInfos(objects, classNames, infoNames);
    }
    IProfilingStatistics* GetProfilingStatistics(IObject* object, const char* className, const char* infoName) override
    {
        IObjectClass* infoClass = m_profiler.GetProfilingInfoClass(className);
        if (!infoClass)
            return nullptr;
        if (auto* kernelProfiler = dynamic_cast<CProfilerImpl*>(&m_profiler))
            return kernelProfiler->GetProfilingStatistics(object, infoClass, infoName);
        IProfilingInfo* info = m_profiler.GetProfilingInfo(object, infoClass, infoName);
        return info ? info->GetStatistics() : nullptr;
    }
    profiling_statistics_values* GetStatisticsValues(IProfilingStatistics* statistics) override
    {
        return dynamic_cast<CProfilerImpl*>(&m_profiler) ? CProfilerImpl::StatisticsValues(statistics) : nullptr;
    }

private:
    // The classes of those ids that the profiler knows.
    std::vector<IObjectClass*> Classes(std::span<const char* const> classNames)
    {
        std::vector<IObjectClass*> classes;
        for (const char* className : classNames)
            if (IObjectClass* infoClass = m_profiler.GetProfilingInfoClass(className))
                classes.push_back(infoClass);
        return classes;
    }
    // Every name of every known class, names first; each class looked up once.
    CProfilerImpl::DeclaredInfos Infos(std::span<const char* const> classNames,
                                       std::span<const char* const> infoNames)
    {
        const std::vector<IObjectClass*> classes = Classes(classNames);
        CProfilerImpl::DeclaredInfos infos;
        infos.reserve(classes.size() * infoNames.size());
        for (const char* infoName : infoNames)
            for (IObjectClass* infoClass : classes)
                infos.emplace_back(infoClass, infoName);
        return infos;
    }
    IProfilingInfo* Find(IObject* object, const char* className, const char* infoName)
    {
        IObjectClass* infoClass = m_profiler.GetProfilingInfoClass(className);
        return infoClass ? m_profiler.FindProfilingInfo(object, infoClass, infoName) : nullptr;
    }

    IProfiler& m_profiler;
};

CKernelServicesImpl::CKernelServicesImpl(IKernel* kernel, bool creationFlag)
    : m_kernel(kernel),
      m_creationFlag(creationFlag),
      m_catalogs(new CatalogCollection()),
      m_deviceMapper(new CDeviceMapperImpl()),
      m_converterSearch(*m_catalogs.get(), [this] { return MaxConversionDepth(); })
{
}

CKernelServicesImpl::~CKernelServicesImpl() { ReleaseSharedDevices(); }

// ---- Instance ids and destruction -------------------------------------------------

INST_ID CKernelServicesImpl::NewInstanceID() { return g_nextInstanceID.fetch_add(1, std::memory_order_relaxed); }

void CKernelServicesImpl::DestroyObject(IObject* object)
{
    if (!object)
        throw CLogicExceptionImpl("%s", MESSAGE_NULL_OBJECT);
    const IObjectClass* objectClass = object->GetClass();
    const ICatalog* owner = objectClass ? objectClass->GetCatalog() : nullptr;
    if (!owner) {
        // Made by the kernel without a catalog (patches, engines): its own code ends it.
        object->DeleteInstance();
        return;
    }
    GetCatalog(owner->GetID())->DestroyObject(object);
}

void CKernelServicesImpl::RecordCatalogInput(std::int32_t kind, const char* name)
{
    // Every kind names its input, but the user's settings store, which the
    // environment names.
    if (name && (*name || kind == CATALOG_INPUT_USER_SETTINGS))
        Qev::RecordCatalogInput(kind, name);
}

// ---- Lookup --------------------------------------------------------------------------

ICatalog* CKernelServicesImpl::GetCatalog(const char* catalogID) const
{
    return m_catalogs->GetByID(TextOf(catalogID).c_str());
}

template <class T>
T* CKernelServicesImpl::Lookup(IObjectClassCollection<T>* (ICatalog::*classes)(), const char* catalogID,
                               const char* classID)
{
    ICatalog* catalog = GetCatalog(catalogID);
    IObjectClassCollection<T>* collection = (catalog->*classes)();
    if (!collection)
        throw CCollectionExceptionImpl(TextOf(classID).c_str());
    return collection->GetByID(TextOf(classID).c_str());
}

template <class T>
T* CKernelServicesImpl::LookupRedirected(IObjectClassCollection<T>* (ICatalog::*classes)(), const ClassIdPair& ids)
{
    return Lookup(classes, ids.first.c_str(), ids.second.c_str());
}

template <class T, class R>
R* CKernelServicesImpl::Make(IObjectClassCollection<T>* (ICatalog::*classes)(), R* (ICatalog::*create)(T*),
                             const ClassIdPair& ids)
{
    T* objectClass = LookupRedirected(classes, ids);
    return (GetCatalog(ids.first.c_str())->*create)(objectClass);
}

namespace {

ClassIdPair Unchanged(const char* catalogID, const char* classID) { return {TextOf(catalogID), TextOf(classID)}; }

}  // namespace

IBlockClass* CKernelServicesImpl::GetBlockClass(const char* catalogID, const char* classID)
{
    return LookupRedirected(&ICatalog::GetBlockClasses, m_redirects.RedirectBlockClass(catalogID, classID));
}

bool CKernelServicesImpl::FindStoredBlockClass(const char* catalogID, const char* classID, const char* pinID,
                                               const char** newCatalogID, const char** newClassID)
{
    const StoredFormRedirect* row = m_redirects.FindStoredForm(catalogID, classID, pinID);
    if (!row)
        return false;
    if (newCatalogID)
        *newCatalogID = row->newCatalogID;
    if (newClassID)
        *newClassID = row->newClassID;
    return true;
}

bool CKernelServicesImpl::HasStoredBlockForms(const char* catalogID, const char* classID)
{
    return m_redirects.HasStoredForms(catalogID, classID);
}

IBlock* CKernelServicesImpl::CreateBlock(const char* catalogID, const char* classID)
{
    // The creation is the block in hand: a plug-in that crashes as its host
    // loads it is named.
    const ClassIdPair ids = m_redirects.RedirectBlockClass(catalogID, classID);
    IBlockClass* blockClass = LookupRedirected(&ICatalog::GetBlockClasses, ids);
    const HeldBlockInHand inHand(kCreateCall, ClassBlockHand(ids.first, blockClass));
    return GetCatalog(ids.first.c_str())->CreateBlock(blockClass);
}

void* CKernelServicesImpl::EnterBlockCall(IBlock* block, const IObjectClass* blockClass, const char* call)
{
    try {
        return new HeldBlockInHand(call, DescribeBlockHand(this, block, blockClass));
    } catch (...) {
        return nullptr;
    }
}

void CKernelServicesImpl::LeaveBlockCall(void* token) { delete static_cast<HeldBlockInHand*>(token); }

ISignedObjectClass* CKernelServicesImpl::GetSubpatchClass(const char* catalogID, const char* classID)
{
    return Lookup(&ICatalog::GetSubpatchClasses, catalogID, classID);
}

IBlock* CKernelServicesImpl::CreateSubpatch(const char* catalogID, const char* classID)
{
    return Make(&ICatalog::GetSubpatchClasses, &ICatalog::CreateSubpatch, Unchanged(catalogID, classID));
}

IDatatypeClass* CKernelServicesImpl::FindDatatypeClass(const char* catalogID, const char* classID)
{
    return LookupRedirected(&ICatalog::GetDatatypeClasses, m_redirects.RedirectDatatypeClass(catalogID, classID));
}

IDatatypeClass* CKernelServicesImpl::GetDatatypeClass(const char* catalogID, const char* classID)
{
    try {
        return FindDatatypeClass(catalogID, classID);
    } catch (const IException&) {
        return nullptr;
    }
}

IDatatype* CKernelServicesImpl::CreateDatatype(const char* catalogID, const char* classID)
{
    return Make(&ICatalog::GetDatatypeClasses, &ICatalog::CreateDatatype,
                m_redirects.RedirectDatatypeClass(catalogID, classID));
}

bool CKernelServicesImpl::DatatypeHasInitInfo(const char* catalogID, const char* classID)
{
    IDatatypeClass* datatypeClass = FindDatatypeClass(catalogID, classID);
    return datatypeClass->GetCatalog()->DatatypeHasInitInfo(datatypeClass);
}

IDatatypeInitInfo* CKernelServicesImpl::CreateDatatypeInitInfo(const char* catalogID, const char* classID)
{
    return Make(&ICatalog::GetDatatypeClasses, &ICatalog::CreateDatatypeInitInfo,
                m_redirects.RedirectDatatypeClass(catalogID, classID));
}

IDatatypeDomainClass* CKernelServicesImpl::GetDatatypeDomainClass(const char* catalogID, const char* classID)
{
    return Lookup(&ICatalog::GetDatatypeDomainClasses, catalogID, classID);
}

IDatatypeDomain* CKernelServicesImpl::CreateDatatypeDomain(const char* catalogID, const char* classID)
{
    return Make(&ICatalog::GetDatatypeDomainClasses, &ICatalog::CreateDatatypeDomain, Unchanged(catalogID, classID));
}

IDatatypeLayoutClass* CKernelServicesImpl::GetDatatypeLayoutClass(const char* catalogID, const char* classID)
{
    return Lookup(&ICatalog::GetDatatypeLayoutClasses, catalogID, classID);
}

IDatatypeLayout* CKernelServicesImpl::CreateDatatypeLayout(const char* catalogID, const char* classID)
{
    return Make(&ICatalog::GetDatatypeLayoutClasses, &ICatalog::CreateDatatypeLayout, Unchanged(catalogID, classID));
}

ISignedObjectClass* CKernelServicesImpl::GetDatatypeInterfaceClass(const char* catalogID, const char* classID)
{
    return Lookup(&ICatalog::GetDatatypeInterfaceClasses, catalogID, classID);
}

IDatatypeConverterClass* CKernelServicesImpl::GetDatatypeConverterClass(const char* catalogID, const char* classID)
{
    return Lookup(&ICatalog::GetDatatypeConverterClasses, catalogID, classID);
}

IDatatypeConverter* CKernelServicesImpl::CreateDatatypeConverter(const char* catalogID, const char* classID)
{
    return Make(&ICatalog::GetDatatypeConverterClasses, &ICatalog::CreateDatatypeConverter,
                Unchanged(catalogID, classID));
}

IDeviceClass* CKernelServicesImpl::GetDeviceClass(const char* catalogID, const char* classID)
{
    return Lookup(&ICatalog::GetDeviceClasses, catalogID, classID);
}

IDevice* CKernelServicesImpl::CreateDevice(const char* catalogID, const char* classID, const char* virtualDeviceID)
{
    if (!catalogID || !classID || !virtualDeviceID)
        throw CLogicExceptionImpl("%s", MESSAGE_NULL_POINTER);
    try {
        const std::string physicalID =
            TextOf(m_deviceMapper->GetPhysicalDevice(catalogID, classID, virtualDeviceID));
        ICatalog* catalog = GetCatalog(catalogID);
        IDeviceClass* deviceClass = GetDeviceClass(catalogID, classID);
        if (!deviceClass->IsShared())
            return catalog->CreateDevice(deviceClass, physicalID.c_str());
        std::lock_guard lock(m_sharedDeviceLock);
        const DeviceKey key{catalogID, classID, physicalID};
        if (const auto found = m_sharedDevices.find(key); found != m_sharedDevices.end())
            return found->second.get();
        IDevice* device = catalog->CreateDevice(deviceClass, physicalID.c_str());
        m_sharedDevices.emplace(key, counted_ref<IDevice>(device));
        return device;
    } catch (const IException&) {
        throw;
    } catch (const std::exception& e) {
        throw CLogicExceptionImpl("%s", e.what());
    }
}

bool CKernelServicesImpl::IsVirtualDeviceMapped(const char* catalogID, const char* classID,
                                                const char* virtualDeviceID)
{
    if (!catalogID || !classID || !virtualDeviceID)
        return false;
    return m_deviceMapper->IsMapped(catalogID, classID, virtualDeviceID);
}

IDeviceEnumerator* CKernelServicesImpl::CreateDeviceEnumerator(const char* catalogID, const char* classID)
{
    ICatalog* catalog = GetCatalog(catalogID);
    return catalog->CreateDeviceEnumerator(GetDeviceClass(catalogID, classID));
}

void CKernelServicesImpl::ReleaseSharedDevices()
{
    std::map<DeviceKey, counted_ref<IDevice>> released;
    {
        std::lock_guard lock(m_sharedDeviceLock);
        released.swap(m_sharedDevices);
    }
    // Outside the lock: a device may ask the services for more while it lets go.
    for (auto& [key, device] : released)
        device->ClearOwner();
}

ISignedObjectClass* CKernelServicesImpl::GetClockClass(const char* catalogID, const char* classID)
{
    return Lookup(&ICatalog::GetClockClasses, catalogID, classID);
}

IClock* CKernelServicesImpl::CreateClock(const char* catalogID, const char* classID)
{
    return Make(&ICatalog::GetClockClasses, &ICatalog::CreateClock, Unchanged(catalogID, classID));
}

ICategoryClass* CKernelServicesImpl::GetCategoryClass(const char* catalogID, const char* classID)
{
    try {
        return Lookup(&ICatalog::GetCategoryClasses, catalogID, classID);
    } catch (const IException& e) {
        throw CLogicExceptionImpl("Failed to find Category (%s,%s) due to the following error:\n%s\n",
                                  TextOf(catalogID).c_str(), TextOf(classID).c_str(), e.GetDescription());
    }
}

std::int32_t CKernelServicesImpl::GetDatatypeClassCount()
{
    std::int32_t count = 0;
    ForEach(m_catalogs.get(), [&](ICatalog* catalog) {
        if (auto* classes = catalog ? catalog->GetDatatypeClasses() : nullptr)
            count += classes->GetCount();
    });
    return count;
}

IDatatypeClass* CKernelServicesImpl::GetDatatypeClassAt(std::int32_t index)
{
    IDatatypeClass* found = nullptr;
    std::int32_t first = 0;
    ForEach(m_catalogs.get(), [&](ICatalog* catalog) {
        auto* classes = catalog ? catalog->GetDatatypeClasses() : nullptr;
        if (found || !classes)
            return;
        const std::int32_t count = classes->GetCount();
        if (index >= first && index < first + count)
            found = classes->GetAt(index - first);
        first += count;
    });
    if (!found)
        throw CCollectionExceptionImpl(index, 0, first - 1);
    return found;
}

const char* CKernelServicesImpl::GetClassCatalogID(const IObjectClass* objectClass)
{
    const ICatalog* catalog = objectClass ? objectClass->GetCatalog() : nullptr;
    return catalog ? catalog->GetID() : "";
}

// ---- Block support -------------------------------------------------------------------

IBlockSignature* CKernelServicesImpl::CreateBlockSignature(IBlock* block) { return new CBlockSignatureImpl(block); }

IBlockLayout* CKernelServicesImpl::CreateBlockLayout(IBlock* block) { return new CBlockLayoutImpl(block); }

IBlockSchedulingInfo* CKernelServicesImpl::CreateBlockSchedulingInfo(IBlock* block)
{
    return new CBlockSchedulingInfoImpl(this, block);
}

const char* CKernelServicesImpl::GetBlockLabel(IBlock* block)
{
    if (!block)
        return nullptr;
    auto* operations = remembered_cast<IBlockOperations>(block);
    auto* signature = operations ? remembered_cast<CBlockSignatureImpl>(operations->GetSignature()) : nullptr;
    auto* patch = signature ? remembered_cast<IPatch>(signature->GetPatch()) : nullptr;
    if (!patch)
        return nullptr;
    return patch->GetBlockLabel(block);
}

// ---- Profiler, logger, dispatcher ------------------------------------------------------

void CKernelServicesImpl::SetProfiler(IProfiler* profiler)
{
    m_profilerAdapter = profiler ? std::make_unique<CProfilerAdapter>(*profiler) : nullptr;
    m_profiler = counted_ref<IProfiler>(profiler);
}

IPatchModelProfiler* CKernelServicesImpl::GetProfiler() { return m_profilerAdapter.get(); }

void CKernelServicesImpl::SetKernelEventDispatcher(CEventDispatcherImpl* dispatcher)
{
    m_dispatcher = counted_ref<CEventDispatcherImpl>(dispatcher);
}

IEventDispatcher* CKernelServicesImpl::GetEventDispatcher() { return m_dispatcher.get(); }

// ---- Patch storages ------------------------------------------------------------------

std::string CKernelServicesImpl::GetDefaultPatchStorageCatalogID()
{
    return GetPropertyText(*this, KERNEL_PROPERTY_SET, "default_patch_storage_catalog_id");
}

std::string CKernelServicesImpl::GetDefaultPatchStorageClassID()
{
    return GetPropertyText(*this, KERNEL_PROPERTY_SET, "default_patch_storage_class_id");
}

IPatchStorageClass* CKernelServicesImpl::GetPatchStorageClass(const char* catalogID, const char* classID)
{
    try {
        return Lookup(&ICatalog::GetPatchStorageClasses, catalogID, classID);
    } catch (const IException& e) {
        throw CLogicExceptionImpl("Failed to find PatchStorage (%s,%s) due to the following error:\n%s\n",
                                  TextOf(catalogID).c_str(), TextOf(classID).c_str(), e.GetDescription());
    }
}

IPatchStorageClass* CKernelServicesImpl::GetDefaultPatchStorageClass()
{
    return GetPatchStorageClass(GetDefaultPatchStorageCatalogID().c_str(), GetDefaultPatchStorageClassID().c_str());
}

IPatchStorage* CKernelServicesImpl::CreatePatchStorage(const char* catalogID, const char* classID)
{
    std::string catalog = TextOf(catalogID);
    std::string storage = TextOf(classID);
    if (catalog.empty() || storage.empty()) {
        catalog = GetDefaultPatchStorageCatalogID();
        storage = GetDefaultPatchStorageClassID();
    }
    IPatchStorageClass* storageClass = Lookup(&ICatalog::GetPatchStorageClasses, catalog.c_str(), storage.c_str());
    return GetCatalog(catalog.c_str())->CreatePatchStorage(storageClass);
}

template <class Test>
IPatchStorage* CKernelServicesImpl::FindPatchStorage(Test&& canLoad)
{
    IPatchStorage* accepted = nullptr;
    ForEach(m_catalogs.get(), [&](ICatalog* catalog) {
        if (!catalog)
            return;
        ForEach(catalog->GetPatchStorageClasses(), [&](IPatchStorageClass* storageClass) {
            if (accepted)
                return;
            IPatchStorage* storage = catalog->CreatePatchStorage(storageClass);
            if (!storage)
                return;
            bool loads = false;
            try {
                loads = canLoad(*storage);
            } catch (...) {
                storage->Destroy();
                throw;
            }
            if (loads)
                accepted = storage;
            else
                storage->Destroy();
        });
    });
    return accepted;
}

IPatchStorage* CKernelServicesImpl::FindPatchStorageForFile(const char* pathname)
{
    return FindPatchStorage([&](IPatchStorage& storage) { return storage.CanLoadFile(pathname); });
}

IPatchStorage* CKernelServicesImpl::FindPatchStorageForText(const char* text)
{
    return FindPatchStorage([&](IPatchStorage& storage) { return storage.CanLoadText(text); });
}

IPatchStorage* CKernelServicesImpl::FindPatchStorageForBinary(const void* buffer, std::int32_t size)
{
    return FindPatchStorage([&](IPatchStorage& storage) { return storage.CanLoadBinary(buffer, size); });
}

// ---- Conversions ---------------------------------------------------------------------

int CKernelServicesImpl::MaxConversionDepth()
{
    constexpr const char* kProperty = "max_conversion_depth";
    if (!HasProperty(KERNEL_PROPERTY_SET, kProperty))
        return GetPropertyInt(KERNEL_PROPERTY_SET, kProperty);  // the container's missing-property exception
    const std::string text = GetPropertyText(*this, KERNEL_PROPERTY_SET, kProperty);
    int depth = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), depth);
    if (error == std::errc() && end == text.data() + text.size())
        return depth;
    if (ILogger* logger = m_logger.get())
        LogWarning(logger, "The property (" + std::string(KERNEL_PROPERTY_SET) + ", " + kProperty +
                               ") could not be converted to int. Value is " + text);
    return kDefaultConversionDepth;
}

namespace {

// The trigger rule and the precision class around one of the two searches.
template <class Search>
bool AnswerConversion(const ConversionQuery& query, int* precision, Search&& search)
{
    if (IsTriggerDestination(query.destCatalogID.c_str(), query.destClassID.c_str()))
        return true;
    int found = PRECISION_NONE;
    const bool exists = search(found);
    if (precision)
        *precision = found;
    return exists;
}

}  // namespace

bool CKernelServicesImpl::FindConverter(const char* sourceCatalogID, const char* sourceClassID,
                                        const char* destCatalogID, const char* destClassID, int* precision)
{
    const ConversionQuery query = QueryOf(sourceCatalogID, sourceClassID, destCatalogID, destClassID);
    ConverterChain chain;
    return AnswerConversion(query, precision,
                            [&](int& found) { return m_converterSearch.FindChain(query, found, chain); });
}

bool CKernelServicesImpl::FindDirectConverter(const char* sourceCatalogID, const char* sourceClassID,
                                              const char* destCatalogID, const char* destClassID, int* precision)
{
    const ConversionQuery query = QueryOf(sourceCatalogID, sourceClassID, destCatalogID, destClassID);
    ConverterID converter;
    return AnswerConversion(query, precision,
                            [&](int& found) { return m_converterSearch.FindDirect(query, found, converter); });
}

bool CKernelServicesImpl::CanConvert(const char* sourceCatalogID, const char* sourceClassID,
                                     const char* targetCatalogID, const char* targetClassID)
{
    return FindConverter(TextOf(sourceCatalogID).c_str(), TextOf(sourceClassID).c_str(),
                         TextOf(targetCatalogID).c_str(), TextOf(targetClassID).c_str());
}

namespace {

// The converters of a found chain, made and told their ends: the first takes the
// query's source, the last the query's destination, the others the ids their
// classes declare. A trigger destination is served by "any-to-trigger" alone.
template <class Services>
std::vector<counted_ref<IDatatypeConverter>> MakeConverters(Services& services, const ConversionQuery& query,
                                                            const ConverterChain& chain)
{
    std::vector<counted_ref<IDatatypeConverter>> made;
    if (IsTriggerDestination(query.destCatalogID.c_str(), query.destClassID.c_str())) {
        counted_ref<IDatatypeConverter> converter(
            services.CreateDatatypeConverter(kKernelCatalogID, kAnyToTriggerClassID));
        converter->SetDestCatalogID(kKernelCatalogID);
        converter->SetDestClassID(kTriggerClassID);
        made.push_back(std::move(converter));
        return made;
    }
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const auto& [catalogID, classID] = chain[i];
        IDatatypeConverterClass* converterClass =
            services.GetDatatypeConverterClass(catalogID.c_str(), classID.c_str());
        counted_ref<IDatatypeConverter> converter(
            services.CreateDatatypeConverter(catalogID.c_str(), classID.c_str()));
        const bool first = i == 0;
        const bool last = i + 1 == chain.size();
        SetConverterEnds(*converter.get(),
                         first ? query.sourceCatalogID : TextOf(converterClass->GetSourceCatalogID()),
                         first ? query.sourceClassID : TextOf(converterClass->GetSourceClassID()),
                         last ? query.destCatalogID : TextOf(converterClass->GetDestCatalogID()),
                         last ? query.destClassID : TextOf(converterClass->GetDestClassID()));
        made.push_back(std::move(converter));
    }
    return made;
}

}  // namespace

bool CKernelServicesImpl::SearchChain(const ConversionQuery& query, int& precision, ConverterChain& chain)
{
    return m_converterSearch.FindChain(query, precision, chain);
}

ICollection<IDatatypeConverter>* CKernelServicesImpl::CreateConverterCollection(const char* sourceCatalogID,
                                                                               const char* sourceClassID,
                                                                               const char* destCatalogID,
                                                                               const char* destClassID)
{
    const ConversionQuery query = QueryOf(sourceCatalogID, sourceClassID, destCatalogID, destClassID);
    int precision = PRECISION_NONE;
    ConverterChain chain;
    if (!SearchChain(query, precision, chain))
        throw CLogicExceptionImpl("%s", MESSAGE_CANNOT_CREATE_CONVERTER);
    auto* collection = new CObjectCollectionImpl<IDatatypeConverter>();
    try {
        for (const auto& converter : MakeConverters(*this, query, chain))
            collection->Add(converter.get());
    } catch (const IException&) {
        collection->Destroy();
        return nullptr;
    } catch (const std::bad_alloc&) {
        collection->Destroy();
        return nullptr;
    }
    return collection;
}

IConverterChainFactory::Chain CKernelServicesImpl::CreateConverterChain(const char* sourceCatalogID,
                                                                       const char* sourceClassID,
                                                                       const char* targetCatalogID,
                                                                       const char* targetClassID)
{
    const ConversionQuery query{TextOf(sourceCatalogID), TextOf(sourceClassID), TextOf(targetCatalogID),
                                TextOf(targetClassID)};
    int precision = PRECISION_NONE;
    ConverterChain chain;
    IConverterChainFactory::Chain converters;
    if (!SearchChain(query, precision, chain))
        return converters;
    try {
        for (const auto& converter : MakeConverters(*this, query, chain))
            converters.emplace_back(converter.get());
    } catch (const IException&) {
        converters.clear();
    }
    return converters;
}

IDatatypeConverter* CKernelServicesImpl::CreateDirectConverter(const char* sourceCatalogID, const char* sourceClassID,
                                                               const char* destCatalogID, const char* destClassID)
{
    const ConversionQuery query = QueryOf(sourceCatalogID, sourceClassID, destCatalogID, destClassID);
    ConverterID converterID{kKernelCatalogID, kAnyToTriggerClassID};
    if (!IsTriggerDestination(destCatalogID, destClassID)) {
        int precision = PRECISION_NONE;
        if (!m_converterSearch.FindDirect(query, precision, converterID))
            throw CLogicExceptionImpl("%s", MESSAGE_CANNOT_CREATE_CONVERTER);
    }
    IDatatypeConverter* converter = CreateDatatypeConverter(converterID.first.c_str(), converterID.second.c_str());
    SetConverterEnds(*converter, query.sourceCatalogID, query.sourceClassID, query.destCatalogID,
                     query.destClassID);
    return converter;
}

// ---- Device map ------------------------------------------------------------------------

namespace {

std::string DeviceMapPath(const std::string& kernelFolder)
{
    return (std::filesystem::path(kernelFolder) / "device_map.qevl").string();
}

// A catalog's device enumerator as the device mapper reads it.
class CatalogDeviceEnumeration final : public CDeviceEnumeration {
public:
    explicit CatalogDeviceEnumeration(IDeviceEnumerator* enumerator) : m_enumerator(enumerator) {}
    std::int32_t GetDeviceCount() override { return m_enumerator->GetDeviceCount(); }
    std::string GetDeviceID(std::int32_t index) override { return TextOf(m_enumerator->GetDeviceID(index)); }

private:
    counted_ref<IDeviceEnumerator> m_enumerator;
};

}  // namespace

void CKernelServicesImpl::ResetDeviceMap(const std::string& kernelFolder)
{
    counted_ref<CDeviceMapperImpl> mapper(new CDeviceMapperImpl());
    ForEach(m_catalogs.get(), [&](ICatalog* catalog) {
        if (!catalog)
            return;
        ForEach(catalog->GetDeviceClasses(), [&](IDeviceClass* deviceClass) {
            if (!deviceClass)
                return;
            // Enumerated on the class's first lookup, by its ids: the catalog
            // is found again then, so a catalog gone meanwhile fails the lookup
            // as a disabled one does.
            mapper->RegisterDeviceClass(
                catalog->GetID(), deviceClass->GetID(),
                [this, catalogID = TextOf(catalog->GetID()), classID = TextOf(deviceClass->GetID())] {
                    return std::make_unique<CatalogDeviceEnumeration>(
                        CreateDeviceEnumerator(catalogID.c_str(), classID.c_str()));
                });
        });
    });
    // The entries of a map from another machine that are passed over.
    mapper->SetWarningSink([this](const std::string& text) {
        if (ILogger* logger = m_logger.get())
            LogWarning(logger, text);
    });
    m_deviceMapper = mapper;
    LoadDeviceMap(kernelFolder);
}

void CKernelServicesImpl::LoadDeviceMap(const std::string& kernelFolder)
{
    m_deviceMapper->Load(DeviceMapPath(kernelFolder).c_str());
}

void CKernelServicesImpl::SaveDeviceMap(const std::string& kernelFolder)
{
    m_deviceMapper->Save(DeviceMapPath(kernelFolder).c_str());
}

void CKernelServicesImpl::ClearDeviceMap() { m_deviceMapper->Clear(); }

}  // namespace Qev
