#include "catalogs/legacy/com/component_registry.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <list>
#include <map>
#include <mutex>

#include "common/files/plain_settings.h"
#include "common/files/settings_locations.h"
#include "common/files/xml_part.h"
#include "common/files/xml_settings.h"
#include "common/files/xml_tree.h"
#include "common/system/module_path.h"
#include "kernel/objects/module.h"
#include "sdk/catalog_inputs.h"
#include "sdk/simulated_device.h"

namespace Qev::legacy::com {

namespace fs = std::filesystem;

namespace {

// Keys nest at most this deep below HKEY_CLASSES_ROOT\CLSID
// ({CLSID}\Implemented Categories\{category}).
constexpr int kClassKeyDepth = 3;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

std::string ClassesPath() { return std::string(kClassesRoot) + "\\CLSID"; }

bool EndsWithDll(const std::string& path)
{
    return path.size() >= 4 && Lower(path.substr(path.size() - 4)) == ".dll";
}

}  // namespace

bool IsSimulated()
{
    return SimulatedDeviceAsked(kSimulatedEnvironment);
}

std::string SimulatedFolder()
{
    return (tqc::GetModuleFolderPath(GetThisModuleHandle()) / kSimulatedFolder).string();
}

struct ComponentRegistry::Key {
    bool exists = false;
    std::string value;
    std::vector<std::string> subkeys;
};

struct ComponentRegistry::Store {
    // The folder relative library paths are taken from ("" for the user's store).
    std::string folder;
    // Keys by their path in lower case.
    std::map<std::string, Key> keys;
};

namespace {

void LoadKey(const tqc::XmlElement* root, const std::string& path, int depth,
             std::map<std::string, ComponentRegistry::Key>& keys);

}  // namespace

ComponentRegistry::ComponentRegistry()
{
    // The stores decide the components found: the keys read of the user's,
    // wherever the environment puts it (what they hold counts, not HOME or
    // XDG_CONFIG_HOME, nor the rest of the store), and the simulated one when
    // the switch is set.
    RecordCatalogInput(CATALOG_INPUT_ENVIRONMENT, kSimulatedEnvironment);
    RecordCatalogInput(CATALOG_INPUT_USER_SETTINGS, ClassesPath());
    RecordCatalogInput(CATALOG_INPUT_USER_SETTINGS, kBinariesKey);
    std::vector<std::pair<std::string, std::string>> files{{tqc::GetUserSettingsPath(), ""}};
    if (IsSimulated())
        files.emplace_back((fs::path(SimulatedFolder()) / "registry.xml").string(), SimulatedFolder());
    for (const auto& [file, folder] : files) {
        Store store{folder, {}};
        if (!folder.empty())
            RecordCatalogInput(CATALOG_INPUT_FILE, file);
        std::error_code error;
        if (fs::is_regular_file(file, error)) {
            // Read as plain data: the XML part loads only for a store the
            // plain reader declines.
            try {
                const tqc::XmlTree tree = tqc::XmlTree::FromFile(file);
                const tqc::XmlElement* root = tqc::XmlFindElement(tree.Root(), CTQXmlSettings::kDefaultStoreName);
                LoadKey(root, ClassesPath(), 0, store.keys);
                LoadKey(root, kBinariesKey, kClassKeyDepth, store.keys);
            } catch (const tqc::XmlSyntaxError&) {
                // A store that cannot be read registers nothing.
            } catch (const tqc::XmlPartUnavailable&) {
                // Nor does one that only the missing XML part could read.
            }
        }
        m_stores.push_back(std::move(store));
    }
}

ComponentRegistry::~ComponentRegistry() = default;

namespace {

void LoadKey(const tqc::XmlElement* root, const std::string& path, int depth,
             std::map<std::string, ComponentRegistry::Key>& keys)
{
    const tqc::XmlElement* found = root ? tqc::FindSettingsKey(root, path) : nullptr;
    if (!found)
        return;
    ComponentRegistry::Key& key = keys[Lower(path)];
    key.exists = true;
    // A default value of another kind reads as no text.
    key.value = tqc::SettingsStringValue(found, "");
    for (const std::string& name : tqc::SettingsSubKeyNames(found)) {
        key.subkeys.push_back(name);
        if (depth < kClassKeyDepth)
            LoadKey(root, path + "\\" + name, depth + 1, keys);
    }
}

}  // namespace

std::optional<std::string> ComponentRegistry::KeyDefaultValue(const std::string& path) const
{
    for (const Store& store : m_stores) {
        const auto found = store.keys.find(Lower(path));
        if (found != store.keys.end() && found->second.exists)
            return found->second.value;
    }
    return std::nullopt;
}

std::optional<std::string> ComponentRegistry::ClsidSubkeyValue(const CLSID& clsid, const std::string& subkey) const
{
    return KeyDefaultValue(ClassesPath() + "\\" + GuidText(clsid) + "\\" + subkey);
}

std::vector<CLSID> ComponentRegistry::ClassesOfCategory(const GUID& category) const
{
    std::vector<CLSID> classes;
    for (const Store& store : m_stores) {
        const auto root = store.keys.find(Lower(ClassesPath()));
        if (root == store.keys.end())
            continue;
        for (const std::string& name : root->second.subkeys) {
            CLSID clsid{};
            if (!GuidFromText(name, clsid))
                continue;
            const std::string categoryKey =
                ClassesPath() + "\\" + name + "\\Implemented Categories\\" + GuidText(category);
            if (!store.keys.count(Lower(categoryKey)))
                continue;
            if (std::none_of(classes.begin(), classes.end(), [&](const CLSID& c) { return SameGuid(c, clsid); }))
                classes.push_back(clsid);
        }
    }
    return classes;
}

std::string ComponentRegistry::ComponentLibrary(const CLSID& clsid) const
{
    const std::string key = Lower(ClassesPath() + "\\" + GuidText(clsid) + "\\InprocServer32");
    for (const Store& store : m_stores) {
        const auto found = store.keys.find(key);
        if (found == store.keys.end() || found->second.value.empty())
            continue;
        std::string path = found->second.value;
        std::replace(path.begin(), path.end(), '\\', '/');
        if (EndsWithDll(path))
            path.replace(path.size() - 4, 4, ".so");
        if (!store.folder.empty() && fs::path(path).is_relative())
            path = (fs::path(store.folder) / path).string();
        return path;
    }
    return {};
}

HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    if ((context & CLSCTX_INPROC_SERVER) == 0)
        return REGDB_E_CLASSNOTREG;
    const std::string library = ComponentRegistry().ComponentLibrary(clsid);
    if (library.empty())
        return REGDB_E_CLASSNOTREG;

    // Component libraries stay loaded for the process: the objects they made
    // may outlive any one caller.
    static std::mutex lock;
    static std::map<std::string, void*> loaded;
    // A path must name a regular file: dlopen would wait for ever on a FIFO.
    std::error_code error;
    if (library.find('/') != std::string::npos && !fs::is_regular_file(library, error))
        return CO_E_DLLNOTFOUND;
    void* handle = nullptr;
    {
        const std::lock_guard<std::mutex> guard(lock);
        void*& entry = loaded[library];
        if (!entry)
            entry = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
        handle = entry;
    }
    if (!handle)
        return CO_E_DLLNOTFOUND;
    const auto getClassObject = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, kDllGetClassObject));
    if (!getClassObject)
        return CO_E_ERRORINDLL;
    com_ptr<IClassFactory> factory;
    const HRESULT found = getClassObject(clsid, IID_IClassFactory, factory.out());
    if (Failed(found))
        return found;
    if (!factory)
        return E_POINTER;
    return factory->CreateInstance(nullptr, iid, object);
}

}  // namespace Qev::legacy::com
