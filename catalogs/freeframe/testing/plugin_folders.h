#pragma once
// For the FreeFrame tests: folders of the test's own holding copies of the
// test plug-ins (QEV_FREEFRAME_TEST_PLUGINS), the machine-wide settings store
// that names plug-in folders, and the log of the calls the plug-ins receive.
//
// A PluginFolders object points the machine-wide store ($XDG_CONFIG_DIRS) and
// the plug-ins' log (QEV_FREEFRAME_TEST_LOG) into its folder for its life.
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/files/scoped_env.h"
#include "common/files/test_folder.h"

namespace Qev::freeframe::testing {

class PluginFolders {
public:
    PluginFolders()
        : m_config(m_root.MakeFolder("config") + "/Tenquil"),
          m_configEnv("XDG_CONFIG_DIRS", (m_root / "config").c_str()),
          m_logEnv("QEV_FREEFRAME_TEST_LOG", (m_root / "calls.log").c_str())
    {
        std::filesystem::create_directories(m_config);
    }

    std::string Root() const { return m_root.Path(); }
    // A folder below the root (made with its parents).
    std::string Folder(const std::string& relative) const { return m_root.MakeFolder(relative); }

    // A copy of the test plug-in `plugin` ("invert") as `relative` below the root.
    std::string Plugin(const std::string& plugin, const std::string& relative) const
    {
        const std::filesystem::path to = std::filesystem::path(m_root.Path()) / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(std::string(QEV_FREEFRAME_TEST_PLUGINS) + "/" + plugin + ".so", to,
                                   std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }

    // The machine-wide store with the values given (a value left out is
    // missing): "SOFTWARE\FreeFrame" "FreeFramePluginsPath", and the default
    // value of "SOFTWARE\Sorvel Labs\Qevra\FreeFramePlugins".
    void WriteSettings(const std::optional<std::string>& freeFramePath,
                       const std::optional<std::string>& qevraPath = std::nullopt) const
    {
        std::ostringstream text;
        text << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Tenquil_Settings>\n"
             << "<Key Name=\"SOFTWARE\">\n";
        if (freeFramePath)
            text << "<Key Name=\"FreeFrame\"><Value Name=\"FreeFramePluginsPath\" Type=\"String\">" << *freeFramePath
                 << "</Value></Key>\n";
        if (qevraPath)
            text << "<Key Name=\"Sorvel Labs\"><Key Name=\"Qevra\"><Key Name=\"FreeFramePlugins\">"
                 << "<Value Name=\"\" Type=\"String\">" << *qevraPath << "</Value></Key></Key></Key>\n";
        text << "</Key>\n</Tenquil_Settings>\n";
        std::ofstream(m_config + "/settings.xml") << text.str();
    }

    // The calls received since the last call of TakeCalls, one line each
    // ("invert 10 2"), of the plug-in named (all of them with an empty name).
    std::vector<std::string> TakeCalls(const std::string& plugin = "")
    {
        std::vector<std::string> calls;
        std::ifstream log(m_root / "calls.log");
        for (std::string line; std::getline(log, line);)
            if (plugin.empty() || line.rfind(plugin + " ", 0) == 0)
                calls.push_back(line);
        log.close();
        std::filesystem::remove(m_root / "calls.log");
        return calls;
    }

private:
    tqc::testing::TestFolder m_root;
    std::string m_config;
    tqc::testing::ScopedEnv m_configEnv;
    tqc::testing::ScopedEnv m_logEnv;
};

}  // namespace Qev::freeframe::testing
