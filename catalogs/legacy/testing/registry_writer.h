#pragma once
// Writes a settings store in which components are registered as their
// installers would register them, for the tests and for the simulated
// components of the build.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/legacy/com/component_registry.h"
#include "common/files/xml_settings.h"

namespace Qev::legacy::testing {

// One class's keys; a key left out is not written. `libraries` set to
// kKeyWithoutValue writes the key without a default value.
struct RegisteredClass {
    com::CLSID clsid;
    std::vector<GUID> categories;
    std::optional<std::string> progID;
    std::optional<std::string> libraries;
    std::optional<std::string> library;
    std::optional<std::string> version = std::string("1.0");
};

inline constexpr const char* kKeyWithoutValue = "\x01";

// Writes a new store file holding the classes and, when given, the binaries folder.
inline void WriteRegistry(const std::string& file, const std::vector<RegisteredClass>& classes,
                          const std::optional<std::string>& binariesFolder)
{
    const tqc::ScopedXmlUse use;
    CTQXmlSettings store(file.c_str(), true);
    for (const RegisteredClass& c : classes) {
        const std::string key = std::string(com::kClassesRoot) + "\\CLSID\\" + com::GuidText(c.clsid);
        store.FindKey(key.c_str(), true);
        for (const auto& [subkey, value] : {std::pair{"Version", c.version}, std::pair{"ProgID", c.progID},
                                            std::pair{"QevLibraries", c.libraries},
                                            std::pair{"InprocServer32", c.library}}) {
            if (!value)
                continue;
            const std::string path = key + "\\" + subkey;
            if (*value == kKeyWithoutValue)
                store.FindKey(path.c_str(), true);
            else
                store.WriteString(value->c_str(), path.c_str(), "");
        }
        for (const GUID& category : c.categories)
            store.FindKey((key + "\\Implemented Categories\\" + com::GuidText(category)).c_str(), true);
    }
    if (binariesFolder)
        store.WriteString(binariesFolder->c_str(), com::kBinariesKey, "");
    store.Save();
    store.Close();
}

}  // namespace Qev::legacy::testing
