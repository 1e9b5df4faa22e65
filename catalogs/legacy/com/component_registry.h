#pragma once
// Where the previous generation's components are registered and how they are
// created: their keys live in the per-user settings store under
// "HKEY_CLASSES_ROOT", with the paths they have in the registry of the system
// they come from:
//
//   HKEY_CLASSES_ROOT\CLSID\{CLSID}\Version                      (default value)
//   HKEY_CLASSES_ROOT\CLSID\{CLSID}\ProgID                       "Maker.Group.Name.1"
//   HKEY_CLASSES_ROOT\CLSID\{CLSID}\QevLibraries                 "Imaging.Filters;Math"
//   HKEY_CLASSES_ROOT\CLSID\{CLSID}\InprocServer32               the component library
//   HKEY_CLASSES_ROOT\CLSID\{CLSID}\Implemented Categories\{category}
//
// A component library named "x.dll" is the shared object "x.so" in the same
// folder, and "\" in its path is "/". Creating a component loads its library
// (once; it stays loaded for the process) and asks the library's exported
// DllGetClassObject for the class factory of the CLSID.
//
// With QEV_LEGACY_SIMULATED=1 the store "LegacySimulated/registry.xml" beside
// the module is read after the user's, so that the components built with this
// system count as registered (a relative library path there is relative to
// that folder).
#include <optional>
#include <string>
#include <vector>

#include "catalogs/legacy/com/com_types.h"

namespace Qev::legacy::com {

inline constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT";
// The key whose default value names the previous generation's binaries folder.
inline constexpr const char* kBinariesKey = "Software\\Sorvel Labs\\Qevra\\Binaries";
inline constexpr const char* kSimulatedEnvironment = "QEV_LEGACY_SIMULATED";
inline constexpr const char* kSimulatedFolder = "LegacySimulated";

// True when QEV_LEGACY_SIMULATED is "1".
bool IsSimulated();
// The folder of the simulated components beside this module.
std::string SimulatedFolder();

// The registered classes, read from the settings stores when made (a store
// that is missing or cannot be read holds nothing).
class ComponentRegistry {
public:
    ComponentRegistry();
    ~ComponentRegistry();
    ComponentRegistry(const ComponentRegistry&) = delete;
    ComponentRegistry& operator=(const ComponentRegistry&) = delete;

    // The default value of the key "CLSID\{clsid}\<subkey>" under
    // HKEY_CLASSES_ROOT: none when the key does not exist, "" when its default
    // value is missing or not a text.
    std::optional<std::string> ClsidSubkeyValue(const CLSID& clsid, const std::string& subkey) const;
    // The classes whose keys name the category among their implemented
    // categories, in the order of the stores.
    std::vector<CLSID> ClassesOfCategory(const GUID& category) const;
    // The default value of a key under HKEY_CLASSES_ROOT\CLSID, or of the
    // binaries key: none when the key does not exist, "" when it has no text.
    std::optional<std::string> KeyDefaultValue(const std::string& path) const;

    // The component library of the class as a path here, or "" when the class
    // has no "InprocServer32" value.
    std::string ComponentLibrary(const CLSID& clsid) const;

    // What the stores hold, read once.
    struct Key;
    struct Store;

private:
    std::vector<Store> m_stores;
};

// Creates the class's component in-process and asks it for the interface.
// REGDB_E_CLASSNOTREG for a class that is not registered, CO_E_DLLNOTFOUND
// for a library that does not load, CO_E_ERRORINDLL for one without
// DllGetClassObject, else what the factory answers.
HRESULT CoCreateInstance(const CLSID& clsid, IUnknown* outer, std::uint32_t context, const IID& iid, void** object);

}  // namespace Qev::legacy::com
