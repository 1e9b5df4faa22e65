#pragma once
// The kernel's catalog over a folder of copies of the named test plug-ins
// (named by $VST_PATH), in a process of its own for the checks: each run
// builds the catalog once.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::steinberg::testing {

// The folder of the copies, while the checks run.
inline std::string g_pluginFolder;

inline void WithPlugins(const std::vector<std::string>& plugins, const std::function<void()>& checks)
{
    Qev::testing::InOwnProcess([&] {
        tqc::testing::TestFolder root;
        const std::string folder = root.MakeFolder("vst");
        std::filesystem::create_directories(std::filesystem::path(root.Path()) / "config");
        for (const std::string& plugin : plugins)
            std::filesystem::copy_file(std::string(QEV_VST_TEST_PLUGINS) + "/Qev" + plugin + ".so",
                                       folder + "/" + plugin + ".so");
        const tqc::testing::ScopedEnv config("XDG_CONFIG_DIRS", (root / "config").c_str());
        const tqc::testing::ScopedEnv path("VST_PATH", folder.c_str());
        g_pluginFolder = folder;
        checks();
    });
}

}  // namespace Qev::steinberg::testing
