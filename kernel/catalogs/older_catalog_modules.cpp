#include "kernel/catalogs/older_catalog_modules.h"

#include <filesystem>
#include <list>
#include <new>
#include <optional>

#include "common/base/exceptions.h"
#include "common/files/paths.h"
#include "common/files/plain_settings.h"
#include "common/files/xml_document.h"
#include "common/files/xml_part.h"
#include "common/files/xml_settings.h"
#include "common/files/xml_tree.h"
#include "kernel/catalogs/catalog_loading.h"
#include "kernel/catalogs/catalog_messages.h"
#include "kernel/catalogs/older_catalog_cache.h"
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
constexpr const char* kCacheNotWritten = "Catalog \"%s\" is made by its module at every start: %s.\n";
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

// One key of the list: its name and its module's stored path.
struct ListedModule {
    std::string key;
    std::string relativePath;
};

// The list's keys in document order, read as plain data: the XML part (and
// the XML library it links) is loaded only for a list the plain reader
// declines. The store's own failures, in kernel terms: a list that is not
// well formed or has no root element of the store's name is message 391, a
// list that cannot be read 392.
std::vector<ListedModule> ReadList(const std::string& path)
{
    // What is wrong with the list, read (not written) here.
    const auto unreadable = [&path](const std::string& why) {
        return CLogicExceptionImpl("The list of older catalog modules \"" + path + "\" cannot be read: " + why +
                                   "; move it away and register the older modules again (QevRegDll <module>) to "
                                   "write it anew");
    };
    std::optional<tqc::XmlTree> list;
    try {
        list.emplace(tqc::XmlTree::FromFile(path));
    } catch (const tqc::XmlSyntaxError& e) {
        throw unreadable(std::filesystem::is_regular_file(path) ? std::string("it is not well formed (") + e.what() + ")"
                                                               : std::string("it is no regular file"));
    } catch (const tqc::XmlPartUnavailable& e) {
        throw unreadable(e.what());
    }
    const tqc::XmlElement* root = list->Root();
    if (root == nullptr || !root->Is(CATALOG_FACTORIES_STORE))
        throw unreadable(std::string("its root element is not ") + CATALOG_FACTORIES_STORE);
    std::vector<ListedModule> modules;
    for (const tqc::XmlElement* child = root->FirstChild(); child; child = child->NextSibling()) {
        if (!child->Is("Key"))
            continue;
        const std::string key(child->Attribute("Name"));
        const tqc::XmlElement* found = tqc::FindSettingsKey(root, key);
        modules.push_back({key, found ? tqc::SettingsStringValue(found, "RelativePath") : std::string()});
    }
    return modules;
}

void RemoveKeysOf(const std::string& kernelFolder, const std::string& identifier)
{
    CTQXmlSettings store(CATALOG_FACTORIES_STORE, StorePath(kernelFolder).c_str());
    std::vector<std::string> removed;
    for (const CTQString& key : KeyNames(store))
        if (std::string(store.ReadString(key, "DllIdentifier", "").GetString()) == identifier) {
            store.DeleteKey(key);
            removed.emplace_back(key.GetString());
        }
    store.Close();
    // The catalogs kept for the keys go with them.
    const std::filesystem::path catalogs = std::filesystem::path(kernelFolder) / CATALOGS_FOLDER;
    for (const std::string& key : removed)
        for (int variant = 0; variant < kOlderCacheVariants; ++variant) {
            std::error_code ignored;
            if (std::filesystem::is_regular_file(catalogs / OlderCacheFileName(key, variant), ignored))
                std::filesystem::remove(catalogs / OlderCacheFileName(key, variant), ignored);
        }
}

}  // namespace

namespace {

// Binds the module of a key and has it make the key's catalog (what Load all
// does for each key), into `binding` as far as it gets; its failures are thrown.
void BindOlderCatalog(const CatalogKernel& kernel, const std::string& modulePath, const std::string& key,
                      const std::string& minimumSDKVersion, OlderCatalogBinding& binding)
{
    binding.module = counted_ref<CUserDll>(new CUserDll(modulePath, QEV_USERDLL_CATALOG_FACTORY, minimumSDKVersion));
    ICatalogFactory* factory = binding.module->GetCatalogFactory();
    if (factory == nullptr)
        throw CLogicExceptionImpl(std::string(kNullFactory));
    ICatalog* catalog = factory->CreateCatalog(factory->GetCatalogIndex(key.c_str()), kernel.services);
    if (catalog == nullptr)
        throw CLogicExceptionImpl(std::string(kNullCatalog));
    binding.catalog = counted_ref<ICatalog>(catalog);
}

}  // namespace

void LoadOlderCatalogModules(const CatalogKernel& kernel, const std::string& kernelFolder,
                             const std::string& minimumSDKVersion, OlderCatalogModules& loaded)
{
    const std::string path = StorePath(kernelFolder);
    // A kernel folder without older modules has no list yet.
    if (!std::filesystem::exists(path))
        return;
    const std::string catalogsFolder = PrepareCatalogsFolder(kernelFolder);
    for (const ListedModule& listed : ReadList(path)) {
        if (listed.relativePath.empty())
            continue;
        const char* key = listed.key.c_str();
        try {
            const std::string modulePath = ResolveStoredModulePath(kernelFolder, listed.relativePath);
            // A catalog whose cache is current is served from it; the module
            // is loaded with the first object made of one of its classes.
            const counted_ref<COlderCatalogStandIn> standIn = COlderCatalogStandIn::FromCache(
                kernel, listed.key, catalogsFolder, modulePath, minimumSDKVersion,
                [kernel, modulePath, key = listed.key, minimumSDKVersion] {
                    OlderCatalogBinding binding;
                    BindOlderCatalog(kernel, modulePath, key, minimumSDKVersion, binding);
                    return binding;
                });
            if (standIn) {
                loaded.catalogs.emplace_back(standIn.get());
                continue;
            }
            // Otherwise the module makes it, and what it read to make it is
            // kept with it in the cache for the next start.
            std::optional<CatalogInputRecording> recording;
            recording.emplace();
            OlderCatalogBinding binding;
            try {
                BindOlderCatalog(kernel, modulePath, listed.key, minimumSDKVersion, binding);
            } catch (...) {
                if (binding.module)
                    loaded.modules.push_back(binding.module);
                throw;
            }
            const std::vector<CatalogInput> inputs = recording->Take();
            const std::vector<CatalogMessage> messages = recording->TakeMessages();
            recording.reset();
            loaded.modules.push_back(binding.module);
            loaded.catalogs.push_back(binding.catalog);
            const std::string problem =
                WriteOlderCatalogCache(catalogsFolder, *binding.catalog.get(), *binding.module.get(), inputs, messages);
            if (!problem.empty())
                NotifyEventDispatcherDebug(kernel.dispatcher, kernel.messageSource, kCacheNotWritten, key,
                                           problem.c_str());
        } catch (const IException& e) {
            NotifyEventDispatcherDebug(kernel.dispatcher, kernel.messageSource, kCatalogFailed, key,
                                       e.GetDescription());
        } catch (const std::bad_alloc&) {
            NotifyEventDispatcherDebug(kernel.dispatcher, kernel.messageSource, kCatalogOutOfMemory, key);
            throw CLogicExceptionImpl(std::string(kOutOfMemory));
        }
    }
}

std::vector<std::string> OlderCatalogModuleFiles(const std::string& kernelFolder)
{
    std::vector<std::string> files;
    try {
        const std::string path = StorePath(kernelFolder);
        if (!std::filesystem::exists(path))
            return files;
        for (const ListedModule& listed : ReadList(path))
            if (!listed.relativePath.empty())
                files.push_back(ResolveStoredModulePath(kernelFolder, listed.relativePath));
    } catch (const IException&) {
    }
    return files;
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
