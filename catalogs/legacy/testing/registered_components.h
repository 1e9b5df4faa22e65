#pragma once
// For the legacy catalog's tests: a private per-user settings store
// ($XDG_CONFIG_HOME pointed into a folder of the test's own for the object's
// life) in which the test registers components as their installers would, and
// the binaries folder of the previous generation.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "catalogs/legacy/com/legacy_interfaces.h"
#include "catalogs/legacy/testing/registry_writer.h"
#include "common/files/scoped_env.h"
#include "common/files/settings_locations.h"
#include "common/files/test_folder.h"

namespace Qev::legacy::testing {

class RegisteredComponents {
public:
    RegisteredComponents() : m_configEnv("XDG_CONFIG_HOME", (m_root / "config").c_str()) {}

    std::string Root() const { return m_root.Path(); }
    std::string Folder(const std::string& relative) const { return m_root.MakeFolder(relative); }

    // The store holding these classes and, when given, the binaries folder.
    void Write(const std::vector<RegisteredClass>& classes,
               const std::optional<std::string>& binariesFolder = std::nullopt) const
    {
        std::filesystem::create_directories(std::filesystem::path(tqc::GetUserSettingsPath()).parent_path());
        WriteRegistry(tqc::GetUserSettingsPath(), classes, binariesFolder);
    }

private:
    tqc::testing::TestFolder m_root;
    tqc::testing::ScopedEnv m_configEnv;
};

}  // namespace Qev::legacy::testing
