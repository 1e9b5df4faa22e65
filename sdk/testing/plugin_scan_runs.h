#pragma once
// For the tests of the catalogs that scan plug-ins through the scanner
// (sdk/plugin_scan.h): a folder of the test's own with copies of the hostile
// plug-ins (QEV_HOSTILE_PLUGINS, testing/hostile_plugins/) and of good ones,
// the settings stores the processes read (machine-wide in $XDG_CONFIG_DIRS,
// the user's in $XDG_CONFIG_HOME), and runs of QevConsole and QevQuery of the
// build's kernel over them. Every load of a hostile plug-in is logged
// (QEV_HOSTILE_PLUGIN_LOG) with the process that made it; the scanner's
// deadline is kScanDeadline seconds.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/base/sanitizer.h"
#include "common/files/test_folder.h"
#include "common/files/test_process.h"
#include "sdk/testing/catalog_kernel.h"

namespace Qev::testing {

class PluginScanRuns {
public:
    // Longer under the address sanitizer, whose scanner of an instrumented
    // module takes seconds on a loaded machine (a good plug-in past the
    // deadline would be refused for that start).
    static constexpr const char* kScanDeadline = QEV_ADDRESS_SANITIZER ? "8" : "2";
    static constexpr const char* kHostileNames[] = {"crash_on_call", "abort_on_load", "hang_on_call",
                                                    "bogus_address", "crash_on_load"};

    struct Run {
        int status = -1;
        pid_t pid = 0;
        std::string out;
        std::string err;
    };

    explicit PluginScanRuns(std::vector<std::string> environment = {}) : m_environment(std::move(environment))
    {
        std::filesystem::create_directories(m_root / "machine/Tenquil");
        std::filesystem::create_directories(m_root / "user/Tenquil");
        // The processes run without the leak check, and past the mismatched
        // delete with which the OpenNI 1 library frees its own events (the
        // scanner reads recordings through it). A caller's options come after.
        std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0:new_delete_type_mismatch=0";
        for (auto it = m_environment.begin(); it != m_environment.end();) {
            if (it->starts_with("ASAN_OPTIONS=")) {
                sanitizer += ":" + it->substr(std::string("ASAN_OPTIONS=").size());
                it = m_environment.erase(it);
            } else {
                ++it;
            }
        }
        m_environment.insert(m_environment.end(),
                             {"XDG_CONFIG_DIRS=" + m_root / "machine", "XDG_CONFIG_HOME=" + m_root / "user",
                              "QEV_HOSTILE_PLUGIN_LOG=" + m_root / "loads.log",
                              std::string("QEV_PLUGIN_SCAN_DEADLINE=") + kScanDeadline, sanitizer});
    }

    std::string Root() const { return m_root.Path(); }
    const std::vector<std::string>& Environment() const { return m_environment; }
    std::string operator/(const std::string& relative) const { return m_root / relative; }

    // A copy of a file as `relative` below the root (folders made).
    std::string Copy(const std::string& from, const std::string& relative) const
    {
        const std::filesystem::path to = std::filesystem::path(m_root.Path()) / relative;
        std::filesystem::create_directories(to.parent_path());
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        return to.string();
    }
    // A copy of the hostile plug-in `name` ("crash_on_call") as `relative`.
    std::string Hostile(const std::string& name, const std::string& relative) const
    {
        return Copy(std::string(QEV_HOSTILE_PLUGINS) + "/" + name + ".so", relative);
    }
    // A patch of the examples with each `from` text replaced by `to`, in the root.
    std::string Patch(const std::string& example, const std::string& from = "", const std::string& to = "") const
    {
        std::string text = tqc::testing::ReadAll(std::string(QEV_EXAMPLES) + "/" + example);
        for (std::string::size_type at = from.empty() ? std::string::npos : text.find(from);
             at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        const std::string path = m_root / example;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The settings stores, with `keys` (the XML of the keys) at their root.
    void WriteMachineSettings(const std::string& keys) const { WriteStore(m_root / "machine/Tenquil/settings.xml", keys); }
    void WriteUserSettings(const std::string& keys) const { WriteStore(m_root / "user/Tenquil/settings.xml", keys); }
    // A key path ("A\B") holding one text value, as the stores write it.
    static std::string TextKey(const std::string& path, const std::string& valueName, const std::string& value)
    {
        std::string open;
        std::string close;
        std::string::size_type start = 0;
        for (;;) {
            const std::string::size_type end = path.find('\\', start);
            open += "<Key Name=\"" + path.substr(start, end == std::string::npos ? end : end - start) + "\">";
            close += "</Key>";
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return open + "<Value Name=\"" + valueName + "\" Type=\"String\">" + value + "</Value>" + close + "\n";
    }

    // QevConsole on the patch, to its end (one repetition of `seconds`, the
    // patch's Init counted in them: the default leaves a loaded machine room
    // for an Init that loads a catalog's libraries).
    Run Console(const std::string& patch, double seconds = 2.0) const
    {
        return Start({QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1", "--max-execution-time",
                      std::to_string(seconds), "--console-log", "--kernel=" + ConsoleKernelLibrary()},
                     "console");
    }
    // QevConsole started by `launcher` (a program that runs the rest of the
    // line: "unshare -fp --mount-proc"), on the patch, to its end.
    Run ConsoleUnder(const std::vector<std::string>& launcher, const std::string& patch, double seconds = 2.0) const
    {
        std::vector<std::string> arguments = launcher;
        arguments.insert(arguments.end(), {QEV_CONSOLE, patch, "--nowindow", "--num-repetitions", "1",
                                           "--max-execution-time", std::to_string(seconds), "--console-log",
                                           "--kernel=" + ConsoleKernelLibrary()});
        return Start(arguments, "console");
    }
    // QevQuery listing the blocks of the catalog.
    Run Query(const std::string& catalog) const
    {
        return Start({QEV_QUERY, "--text_out", "--catalog=" + catalog, "--kernel=" + ConsoleKernelLibrary(),
                      "blocks"},
                     "query");
    }

    // The loads of hostile plug-ins since the last call ("crash_on_call.so 1234").
    std::vector<std::string> TakeLoads() const
    {
        std::vector<std::string> loads;
        std::ifstream log(m_root / "loads.log");
        for (std::string line; std::getline(log, line);)
            loads.push_back(line);
        log.close();
        std::filesystem::remove(m_root / "loads.log");
        return loads;
    }
    // The file names of the loads, each once.
    static std::vector<std::string> LoadedFiles(const std::vector<std::string>& loads)
    {
        std::vector<std::string> files;
        for (const std::string& load : loads) {
            const std::string file = load.substr(0, load.find(' '));
            if (std::find(files.begin(), files.end(), file) == files.end())
                files.push_back(file);
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // Any program of the build over the runs' folders and stores.
    Run Start(const std::vector<std::string>& arguments, const std::string& name) const
    {
        tqc::testing::TestProcess process(arguments, m_root / (name + ".out"), m_root / (name + ".err"),
                                          m_environment);
        Run run;
        if (!process.Started())
            return run;
        run.pid = process.Pid();
        if (!RunningPatch::WaitFor([&] { return process.HasEnded(); }))
            return run;
        run.status = process.Wait();
        run.out = process.Out();
        run.err = process.Err();
        return run;
    }

private:
    static void WriteStore(const std::string& file, const std::string& keys)
    {
        std::ofstream(file) << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n<Tenquil_Settings>\n"
                            << keys << "</Tenquil_Settings>\n";
    }

    tqc::testing::TestFolder m_root;
    std::vector<std::string> m_environment;
};

}  // namespace Qev::testing
