#include "catalogs/freeframe/testing/host_test_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace Qev::freeframe {

testing::PluginFolders& HostTestFolders()
{
    static testing::PluginFolders* folders = [] {
        auto* made = new testing::PluginFolders();
        const std::string plugins = made->Folder("plugins");
        for (const auto& entry : std::filesystem::directory_iterator(QEV_FREEFRAME_TEST_PLUGINS))
            if (entry.path().extension() == ".so")
                made->Plugin(entry.path().stem().string(), "plugins/" + entry.path().filename().string());
        made->WriteSettings(plugins);
        return made;
    }();
    return *folders;
}

namespace {

class Environment final : public ::testing::Environment {
public:
    void SetUp() override { HostTestFolders(); }
};
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new Environment);

}  // namespace

}  // namespace Qev::freeframe
