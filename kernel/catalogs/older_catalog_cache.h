#pragma once
// The description caches of the catalogs that modules of the older kind make
// themselves. When a module has made its catalog, the kernel writes what it
// made (the catalog's texts, bitmap and properties, and every class with its
// texts, records and bitmap, in the format of the user catalogs' caches) to
// "<catalog id>.older.qevc" in the catalogs folder (or a variant of it), together with the inputs
// the module read to make it (catalog_inputs.h) and the module file's size
// and time. At a later start a cache whose inputs and module file are all
// unchanged gives a stand-in catalog without loading the module: it lists
// the classes and makes every object through the class of the module's own
// catalog, which it has the module make the first time an object is asked
// for.
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/catalogs/catalog_inputs.h"
#include "kernel/catalogs/user_catalog.h"
#include "qev/IRefusedPlugins.h"

namespace Qev {

inline constexpr const char* kOlderCacheSuffix = ".older.qevc";
// Beside the user catalogs' format: one element per input and per refused
// plug-in file under the Module element, the catalog's enabled flag on it,
// and two flags of a datatype class.
inline constexpr const char* kCatalogInputElement = "Input";
inline constexpr const char* kRefusedPluginElement = "RefusedPlugin";
inline constexpr const char* kCatalogMessageElement = "Message";
inline constexpr const char* kCatalogEnabledAttribute = "Enabled";
inline constexpr const char* kModuleSDKVersionAttribute = "SDKVersion";
inline constexpr const char* kGenericDatatypeAttribute = "Generic";
inline constexpr const char* kInitInfoAttribute = "InitInfo";

// The cache's file name of a catalog id: the first of kOlderCacheVariants
// ("<id>.older.qevc", then "<id>.older.2.qevc" ...), each for what the
// process's environment gave the module (the variables it read, the user's
// settings store, the files PATH led to), so that processes of a few kinds
// that share a kernel folder each keep their catalog; processes of users and
// jobs alike in these (their own HOME and PATH, no store) share one.
inline constexpr int kOlderCacheVariants = 4;
std::string OlderCacheFileName(const std::string& catalogID, int variant = 0);

// Writes the cache of a catalog the module made (recorded inputs and log
// warnings, module identifier, module file). Nothing is written, and the reason is returned,
// when the catalog holds what the cache cannot (domain or layout classes,
// composite datatypes, a block class filed nowhere, a text the file cannot
// hold) or the file cannot be written; empty when it was written.
std::string WriteOlderCatalogCache(const std::string& catalogsFolder, ICatalog& catalog, const CUserDll& module,
                                   const std::vector<CatalogInput>& inputs,
                                   const std::vector<CatalogMessage>& messages);

// What the stand-in needs to load the module: the module and the catalog it makes.
struct OlderCatalogBinding {
    counted_ref<CUserDll> module;
    counted_ref<ICatalog> catalog;
};
using OlderCatalogBinder = std::function<OlderCatalogBinding()>;

class COlderCatalogStandIn final : public CUserCatalogImpl, public IRefusedPlugins {
public:
    // Null when the cache is missing, refused, written for another module
    // file or another catalog id, for a module whose SDK version sorts
    // before the minimum, or when one of its inputs has changed. The
    // warnings the module logged as it made the catalog are logged again.
    static counted_ref<COlderCatalogStandIn> FromCache(const CatalogKernel& kernel, const std::string& catalogID,
                                                       const std::string& catalogsFolder,
                                                       const std::string& modulePath,
                                                       const std::string& minimumSDKVersion, OlderCatalogBinder bind);
    ~COlderCatalogStandIn() override;

    // Whether the module has been loaded and its catalog made.
    bool IsBound() const;

    bool DatatypeHasInitInfo(IDatatypeClass* datatypeClass) override;
    bool IsGenericDatatype(IDatatypeClass* datatypeClass) override;
    void DestroyObject(IObject* object) override;

    IBlock* CreateBlock(IBlockClass* blockClass) override;
    IBlock* CreateSubpatch(ISignedObjectClass* subpatchClass) override;
    IDatatype* CreateDatatype(IDatatypeClass* datatypeClass) override;
    IDatatypeInitInfo* CreateDatatypeInitInfo(IDatatypeClass* datatypeClass) override;
    IDatatypeConverter* CreateDatatypeConverter(IDatatypeConverterClass* converterClass) override;
    IDevice* CreateDevice(IDeviceClass* deviceClass, const char* deviceID) override;
    IDeviceEnumerator* CreateDeviceEnumerator(IDeviceClass* deviceClass) override;
    IClock* CreateClock(ISignedObjectClass* clockClass) override;
    IPatchStorage* CreatePatchStorage(IPatchStorageClass* storageClass) override;

    std::int32_t GetRefusedPluginCount() const override { return static_cast<std::int32_t>(m_refused.size()); }
    const char* GetRefusedPluginFile(std::int32_t index) const override;
    const char* GetRefusedPluginReason(std::int32_t index) const override;

private:
    struct Extras {
        std::vector<std::pair<std::string, std::string>> refused;
        std::set<std::string> generic;
        std::set<std::string> initInfo;
        std::vector<CatalogMessage> messages;
        bool enabled = true;
    };
    COlderCatalogStandIn(const CatalogKernel& kernel, const std::string& catalogID, const std::string& catalogsFolder,
                         const std::string& cacheFileName, Extras extras, OlderCatalogBinder bind);
    // What the cache file holds beside its classes, when it is current.
    static std::optional<Extras> ReadCurrentCache(const std::string& path, const std::string& catalogID,
                                                  const std::string& catalogsFolder, const std::string& modulePath,
                                                  const std::string& minimumSDKVersion);

    // The module's catalog, made the first time; what binding throws is thrown again.
    ICatalog& Bound();
    // The class of the module's catalog that has the id of `standIn`.
    template <class T>
    T* Counterpart(IObjectClassCollection<T>* (ICatalog::*classes)(), T* standIn);

    OlderCatalogBinder m_bind;
    std::vector<std::pair<std::string, std::string>> m_refused;
    std::vector<CatalogMessage> m_said;  // logged at start, from the cache
    std::set<std::string> m_generic;
    std::set<std::string> m_initInfo;
    mutable std::recursive_mutex m_bindLock;
    // The module is released after its catalog.
    counted_ref<CUserDll> m_module;
    counted_ref<ICatalog> m_catalog;
};

}  // namespace Qev
