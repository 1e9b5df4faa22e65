#include "kernel/catalogs/older_catalog_modules.h"

#include <filesystem>
#include <list>
#include <new>

#include "common/base/exceptions.h"
#include "common/files/paths.h"
#include "common/files/xml_document.h"
#include "common/files/xml_settings.h"
#include "common/files/xml_tree.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/sdk_utilities.h"

namespace Qev {

namespace xml = tqc::xml;

namespace {

// 391 to 397
constexpr const char* kStoreXmlFailed = "Failed to write catalog factories info.\n";
constexpr const char* kStoreFailed = "Failed to load catalog factory Dll.\n";
constexpr const char* kOutOfMemory = "Out of memory.\n";
constexpr const char* kNullFactory = "Null pointer to catalog factory.\n";
constexpr const char* kNullCatalog = "Failed to istantiate a catalog.\n";
constexpr const char* kCatalogFailed = "Failed to load catalog \"%s\". The following exception occurred: \"%s\"\n";
constexpr const char* kCatalogOutOfMemory = "Failed to load catalog \"%s\" -- Out of memory\n";
constexpr const char* kRegistrationFailed = "Exception while loading catalog factory dll '%s': %s\n";

std::string Text(const char* text) { return text ? text : ""; }

std::string StorePath(const std::string& kernelFolder)
{
    return tqc::CombinePath(kernelFolder.c_str(), CATALOG_FACTORIES_FILE).GetString();
}

// Runs an operation on the store, with the store's failures in kernel terms.
template <class F>
void WithStore(F&& operation)
{
    try {
        operation();
    } catch (const CTQXmlException&) {
        throw CLogicExceptionImpl(std::string(kStoreXmlFailed));
    } catch (const CTQException&) {
        throw CLogicExceptionImpl(std::string(kStoreFailed));
    }
}

std::list<CTQString> KeyNames(CTQXmlSettings& store)
{
    std::list<CTQString> names;
    store.GetSubKeyNames("", names);
    return names;
}

// Whether the list holds its root element alone, as every registration of a
// current module leaves it: such a list is read without the settings store
// (and without the XML library it needs).
bool ListsNoModule(const std::string& path)
{
    try {
        const tqc::XmlTree list = tqc::XmlTree::FromFile(path);
        const tqc::XmlElement* root = list.Root();
        return root && root->Is(CATALOG_FACTORIES_STORE) && !root->FirstChild();
    } catch (const std::exception&) {
        return false;  // the store reads it and reports what it finds
    }
}

void RemoveKeysOf(const std::string& kernelFolder, const std::string& identifier)
{
    CTQXmlSettings store(CATALOG_FACTORIES_STORE, StorePath(kernelFolder).c_str());
    for (const CTQString& key : KeyNames(store))
        if (std::string(store.ReadString(key, "DllIdentifier", "").GetString()) == identifier)
            store.DeleteKey(key);
    store.Close();
}

}  // namespace

void LoadOlderCatalogModules(const CatalogKernel& kernel, const std::string& kernelFolder,
                             const std::string& minimumSDKVersion, OlderCatalogModules& loaded)
{
    const std::string path = StorePath(kernelFolder);
    // A kernel folder without older modules has no list yet, or an empty one.
    if (!std::filesystem::exists(path) || ListsNoModule(path))
        return;
    WithStore([&] {
        CTQXmlSettings store(CATALOG_FACTORIES_STORE);
        store.Load(path.c_str());
        for (const CTQString& key : KeyNames(store)) {
            const std::string relative = store.ReadString(key, "RelativePath", "").GetString();
            if (relative.empty())
                continue;
            try {
                counted_ref<CUserDll> module(new CUserDll(ResolveStoredModulePath(kernelFolder, relative),
                                                          QEV_USERDLL_CATALOG_FACTORY, minimumSDKVersion));
                loaded.modules.push_back(module);
                ICatalogFactory* factory = module->GetCatalogFactory();
                if (factory == nullptr)
                    throw CLogicExceptionImpl(std::string(kNullFactory));
                ICatalog* catalog = factory->CreateCatalog(factory->GetCatalogIndex(key), kernel.services);
                if (catalog == nullptr)
                    throw CLogicExceptionImpl(std::string(kNullCatalog));
                loaded.catalogs.emplace_back(catalog);
            } catch (const IException& e) {
                NotifyEventDispatcherDebug(kernel.dispatcher, kernel.messageSource, kCatalogFailed,
                                           key.GetString(), e.GetDescription());
            } catch (const std::bad_alloc&) {
                NotifyEventDispatcherDebug(kernel.dispatcher, kernel.messageSource, kCatalogOutOfMemory,
                                           key.GetString());
                throw CLogicExceptionImpl(std::string(kOutOfMemory));
            }
        }
    });
}

void RemoveOlderCatalogModule(const std::string& kernelFolder, const std::string& modulePath)
{
    try {
        const counted_ref<CUserDll> module(new CUserDll(modulePath, QEV_USERDLL_BASIC, "0"));
        WithStore([&] { RemoveKeysOf(kernelFolder, module->GetDllIdentifier()); });
    } catch (const IException& e) {
        throw CLogicExceptionImpl(kRegistrationFailed, modulePath.c_str(), e.GetDescription());
    }
}

void AddOlderCatalogModule(const std::string& kernelFolder, const std::string& modulePath)
{
    try {
        RemoveOlderCatalogModule(kernelFolder, modulePath);
    } catch (const IException&) {
        // A module that was never added has nothing to remove.
    }
    try {
        const counted_ref<CUserDll> module(new CUserDll(modulePath, QEV_USERDLL_CATALOG_FACTORY, "0"));
        const std::string identifier = module->GetDllIdentifier();
        ICatalogFactory* factory = module->GetCatalogFactory();
        if (factory == nullptr)
            throw CLogicExceptionImpl(std::string(kNullFactory));
        const std::string relative = StoredModulePath(kernelFolder, modulePath);
        // The store holds only texts an XML document can hold.
        std::vector<std::string> catalogIDs;
        for (std::int32_t i = 0; i < factory->GetCatalogCount(); ++i)
            catalogIDs.push_back(Text(factory->GetCatalogID(i)));
        try {
            xml::RequireWritable("DllIdentifier", identifier);
            xml::RequireWritable("RelativePath", relative);
            for (const std::string& catalogID : catalogIDs)
                xml::RequireWritable("catalog id", catalogID);
        } catch (const xml::UnwritableText& e) {
            throw CLogicExceptionImpl(MESSAGE_TEXT_REFUSED, xml::Printable(modulePath).c_str(), e.name.c_str(),
                                      "the module", e.problem.c_str(), e.shown.c_str());
        }
        WithStore([&] {
            CTQXmlSettings store(CATALOG_FACTORIES_STORE, StorePath(kernelFolder).c_str());
            for (const std::string& id : catalogIDs) {
                const char* catalogID = id.c_str();
                try {
                    store.DeleteKey(catalogID);
                } catch (const CTQXmlException&) {
                    // No key of that name yet.
                }
                store.WriteString(identifier.c_str(), catalogID, "DllIdentifier");
                store.WriteString(relative.c_str(), catalogID, "RelativePath");
            }
            store.Close();
        });
    } catch (const IException& e) {
        throw CLogicExceptionImpl(kRegistrationFailed, modulePath.c_str(), e.GetDescription());
    }
}

}  // namespace Qev
