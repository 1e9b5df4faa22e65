#pragma once
// The catalog of one catalog id whose modules are registered in the catalogs
// folder: built from the catalog's description cache alone. A module that the
// cache names is loaded when the first object of one of its classes is made,
// and then stays loaded with the catalog: every class that can be
// instantiated is made through the module that provides it, asked through its
// English signature; the objects are ended in that module's code. A module is
// loaded at once, as the cache is read, when the entry has no record of the
// module's file (a cache written by an earlier kernel) or when the file has
// changed since the entry was written: such entries are listed as stale, for
// the kernel to register the modules again.
//
// The same class writes the caches: registering a module adds (or refreshes)
// its entries in the cache of the catalog id its signature declares, and
// unregistering removes them.
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "kernel/catalogs/catalog_impl.h"
#include "kernel/catalogs/user_dll.h"
#include "kernel/patch/patch_storage_class_impl.h"
#include "qev/IEventDispatcher.h"

namespace Qev {

// Records noted as missing, by kind and name.
struct MissingRecordNotes {
    // Whether the record is noted for the first time.
    bool Note(const std::string& kindAndName)
    {
        std::lock_guard guard(lock);
        return noted.insert(kindAndName).second;
    }
    std::mutex lock;
    std::set<std::string> noted;
};

// What a catalog needs of the kernel that holds it: the services (instance
// ids, the services every made object keeps) and where its notices go (fired
// with the message source, the kernel object).
// What a cache's Module element holds beside its ID and FileName: the size
// and time of the module's file when it was registered (ModuleFileRecord),
// and one element per catalog property the module gives ("Set", "Name" and
// "Type" attributes, the value as its text), which the catalog takes without
// loading the module.
inline constexpr const char* kModuleFileSizeAttribute = "FileSize";
inline constexpr const char* kModuleFileTimeAttribute = "FileTime";
inline constexpr const char* kModuleCatalogPropertyElement = "CatalogProperty";
// A catalog property's value as that element's text.
std::string CatalogPropertyText(IProperty* property);

struct CatalogKernel {
    IKernelServices* services = nullptr;
    IEventDispatcher* dispatcher = nullptr;  // null: notices are dropped
    IObject* messageSource = nullptr;
    // The author, company and licence records that a class named and its
    // catalog does not hold, noted once (at Debug) for all the catalogs of
    // one loading; null: each catalog notes its own.
    std::shared_ptr<MissingRecordNotes> notedMissingRecords;
};

class CUserCatalogImpl : public CCatalogImpl {
public:
    // Element names of the class kinds, the keys of the module table.
    static constexpr const char* kBlockClass = "BlockClass";
    static constexpr const char* kSubpatchClass = "SubpatchClass";
    static constexpr const char* kDatatypeClass = "DatatypeClass";
    static constexpr const char* kDatatypeConverterClass = "DatatypeConverterClass";
    static constexpr const char* kDatatypeInterfaceClass = "DatatypeInterfaceClass";
    static constexpr const char* kDeviceClass = "DeviceClass";
    static constexpr const char* kClockClass = "ClockClass";
    static constexpr const char* kPatchStorageClass = "PatchStorageClass";
    // The class kinds in the order a whole cache is read.
    static constexpr const char* kKinds[] = {kBlockClass,         kSubpatchClass, kDatatypeClass,
                                             kDatatypeConverterClass, kDatatypeInterfaceClass, kDeviceClass,
                                             kClockClass,         kPatchStorageClass};
    static constexpr std::size_t kKindCount = std::size(kKinds);

    // Reads the cache (the file name in the catalogs folder). A cache that is
    // refused throws CLogicExceptionImpl or CIOExceptionImpl ("ILogicException",
    // "Error accessing file on disk.\n"); the caller reports it and goes on.
    // `lenient`: the class texts that a registered module must give (the name,
    // company and licence of some kinds) may be empty, as in the cache of a
    // catalog a module of the older kind made.
    CUserCatalogImpl(const CatalogKernel& kernel, const std::string& catalogID, const std::string& catalogsFolder,
                     const std::string& cacheFileName, bool lenient = false);
    ~CUserCatalogImpl() override;

    bool IsKernelCatalog() const override { return false; }
    bool DatatypeHasInitInfo(IDatatypeClass* datatypeClass) override;

    // A cache whose index matches its bytes is read in part as the catalog is
    // made: the modules' records are checked and the catalog properties
    // taken. The catalog's texts and its authors, companies, licences and
    // categories are read at the first ask for any of them or for a class,
    // the classes of a kind at the first ask for that kind (its collection, a
    // module of that kind, the library for blocks and subpatches), once
    // whichever thread asks; a kind the index says the cache lacks is answered
    // empty with nothing read. A fault found then is reported as a refused
    // cache is (message 302) and leaves what it concerns empty. Any other
    // cache is read whole at once.
    IObjectClassCollection<IBlockClass>* GetBlockClasses() override;
    IObjectClassCollection<ISignedObjectClass>* GetSubpatchClasses() override;
    IObjectClassCollection<IDatatypeClass>* GetDatatypeClasses() override;
    IObjectClassCollection<ISignedObjectClass>* GetDatatypeInterfaceClasses() override;
    IObjectClassCollection<IDatatypeConverterClass>* GetDatatypeConverterClasses() override;
    IObjectClassCollection<IDeviceClass>* GetDeviceClasses() override;
    IObjectClassCollection<ISignedObjectClass>* GetClockClasses() override;
    IObjectClassCollection<IPatchStorageClass>* GetPatchStorageClasses() override;
    IObjectClassCollection<IObjectClass>* GetAuthorClasses() override;
    IObjectClassCollection<IObjectClass>* GetCompanyClasses() override;
    IObjectClassCollection<IObjectClass>* GetLicenceClasses() override;
    IObjectClassCollection<ICategoryClass>* GetCategoryClasses() override;
    ILibrary* GetLibrary() override;
    const char* GetName() const override;
    const char* GetDescription() const override;
    HBITMAP GetBitmap() const override;
    const char* GetDetails() const override;
    const char* GetNotes() const override;

    // The kernel that holds the catalog ends: what is read of the cache later
    // sends no notice (its dispatcher goes with it).
    void EndNotices();

    // Whether the cache was read in part as the catalog was made, and how many
    // parts of it (the common part, each kind of class) have been read since.
    bool IsDeferred() const { return m_deferred != nullptr; }
    std::size_t ReadParts() const;

    // The module of a class (element name of its kind, class id), loaded the
    // first time; null when the catalog has none for it. A module that cannot
    // be loaded throws what its loading threw (CStdExceptionImpl,
    // CLogicExceptionImpl), each time it is asked for.
    CUserDll* FindModule(const std::string& kind, const std::string& classID) const;
    // The modules loaded so far, in the order they were loaded.
    std::vector<counted_ref<CUserDll>> GetModules() const;
    // The files of the modules whose entries are stale: without a record of
    // the file, or written for a file of another size or time.
    const std::vector<std::string>& GetStaleModules() const { return m_staleModules; }
    // The files of every module the cache names (its Module elements), as
    // they were found when the catalog was made: what a repair of another
    // catalog's cache leaves alone.
    const std::vector<std::string>& GetNamedModules() const { return m_namedModules; }

    // Registration of one module (see the cache writer). Both throw exceptions
    // of the IException family; a failed registration leaves the cache and the
    // catalog list as they were.
    static void RegisterModule(const std::string& catalogsFolder, const std::string& modulePath);
    static void UnregisterModule(const std::string& catalogsFolder, const std::string& modulePath);
    // The catalog id made a valid file name, with "_c" appended until no cache
    // of that name exists in the folder, and ".qevc".
    static std::string MakeCacheFileName(const std::string& catalogsFolder, const std::string& catalogID);
    // The ID of a cache's Language element: "0x409" for 1033.
    static std::string LanguageElementID(LANGID language);

protected:
    // Adds a module the derived catalog loaded itself to the modules loaded so far.
    void KeepModule(const counted_ref<CUserDll>& module);

    IBlock* InstantiateBlock(IKernelServices* services, IBlockClass* blockClass) override;
    IBlock* InstantiateSubpatch(IKernelServices* services, ISignedObjectClass* subpatchClass) override;
    IDatatype* InstantiateDatatype(IKernelServices* services, IDatatypeClass* datatypeClass) override;
    IDatatypeInitInfo* InstantiateDatatypeInitInfo(IKernelServices* services, IDatatypeClass* datatypeClass) override;
    IDatatypeDomain* InstantiateDatatypeDomain(IKernelServices* services, IDatatypeDomainClass* domainClass) override;
    IDatatypeLayout* InstantiateDatatypeLayout(IKernelServices* services, IDatatypeLayoutClass* layoutClass) override;
    IDatatypeConverter* InstantiateDatatypeConverter(IKernelServices* services,
                                                     IDatatypeConverterClass* converterClass) override;
    IDevice* InstantiateDevice(IKernelServices* services, IDeviceClass* deviceClass) override;
    IDeviceEnumerator* InstantiateDeviceEnumerator(IKernelServices* services, IDeviceClass* deviceClass) override;
    IClock* InstantiateClock(IKernelServices* services, ISignedObjectClass* clockClass) override;
    IPatchStorage* InstantiatePatchStorage(IKernelServices* services, IPatchStorageClass* storageClass) override;

private:
    class CacheReader;
    struct Deferred;

    static constexpr std::size_t kCommonPart = kKindCount;  // the part every other part needs
    static std::size_t KindIndex(const std::string& kind);
    // Reads the part of a deferred cache (a kind's index, or kCommonPart) once.
    void ReadPart(std::size_t part) const;
    // Makes the catalog deferred when the cache's index matches; false when it
    // is to be read whole.
    bool Defer(const std::string& catalogsFolder, const std::string& cacheFileName);

    // Asks the English signature of the class's module to make the object.
    template <class T, class F>
    T* Instantiate(const char* kind, IKernelServices* services, IObjectClass* objectClass, F&& create);

    // One module the cache names: its file and, once loaded, its handle.
    struct ModuleEntry {
        std::string path;
        counted_ref<CUserDll> module;  // empty until loaded
    };

    std::map<std::pair<std::string, std::string>, std::shared_ptr<ModuleEntry>> m_moduleTable;
    mutable std::recursive_mutex m_loadLock;  // over the entries' handles and the list of loaded modules
    mutable std::vector<counted_ref<CUserDll>> m_modules;
    std::vector<std::string> m_staleModules;
    std::vector<std::string> m_namedModules;
    CatalogKernel m_kernel;
    mutable std::mutex m_tableLock;  // over the module table, which the kinds fill as they are read
    std::unique_ptr<Deferred> m_deferred;  // null: read whole as the catalog was made
};

}  // namespace Qev
