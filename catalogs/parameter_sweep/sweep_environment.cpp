#include "catalogs/parameter_sweep/sweep_environment.h"

#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace Qev::sweep {

const std::vector<Shard>& Shards()
{
    static const std::vector<Shard> shards = [] {
        std::vector<Shard> all;
        all.push_back({"kernel", "", 0, 1, {}});
        // "<name>=<path>=<shards>", separated by "|".
        // "<name>:<variable>=<value>,...", separated by "|".
        std::map<std::string, std::vector<std::string>> simulated;
        std::stringstream switches(QEV_SWEEP_SIMULATED);
        for (std::string entry; std::getline(switches, entry, '|');) {
            const std::size_t colon = entry.find(':');
            if (colon == std::string::npos)
                continue;
            std::stringstream variables(entry.substr(colon + 1));
            for (std::string variable; std::getline(variables, variable, ',');)
                if (variable.find('=') != std::string::npos)
                    simulated[entry.substr(0, colon)].push_back(variable);
        }
        std::set<std::string> jack;
        std::stringstream jackModules(QEV_SWEEP_JACK);
        for (std::string module; std::getline(jackModules, module, '|');)
            jack.insert(module);
        std::vector<Shard> simulatedShards;
        std::stringstream modules(QEV_SWEEP_MODULES);
        for (std::string entry; std::getline(modules, entry, '|');) {
            const std::size_t first = entry.find('=');
            const std::size_t last = entry.rfind('=');
            if (first == std::string::npos || last == first)
                continue;
            // A test's name holds letters, digits and underscores alone
            // ("QevRGB-D_Common" is swept as "QevRGB_D_Common").
            const std::string module = entry.substr(0, first);
            std::string name = module;
            for (char& c : name)
                if (!std::isalnum(static_cast<unsigned char>(c)))
                    c = '_';
            const std::string path = entry.substr(first + 1, last - first - 1);
            const int count = std::max(1, std::atoi(entry.c_str() + last + 1));
            const bool ownJack = jack.count(module) > 0;
            const bool judgedElsewhere = simulated.count(module) > 0;
            for (int i = 0; i < count; ++i)
                all.push_back({count == 1 ? name
                                          : name + "_" + std::to_string(i + 1) + "_of_" + std::to_string(count),
                               path, i, count, {}, ownJack, judgedElsewhere});
            if (const auto found = simulated.find(module); found != simulated.end())
                simulatedShards.push_back({name + "_simulated", path, 0, 1, found->second, ownJack});
        }
        all.insert(all.end(), simulatedShards.begin(), simulatedShards.end());
        return all;
    }();
    return shards;
}

SweepEnvironment::SweepEnvironment()
{
    // Another build's or an installation's kernel may be swept instead.
    const char* other = std::getenv("QEV_SWEEP_KERNEL_LIBRARY");
    const std::filesystem::path library(other && *other ? other : QEV_KERNEL_LIBRARY);
    const std::filesystem::path kernelFolder = std::filesystem::path(m_folder.Path()) / "kernel";
    std::filesystem::create_directories(kernelFolder);
    std::filesystem::create_symlink(library.parent_path() / "Catalogs", kernelFolder / "Catalogs");
    // The XML part that the patch storage reads and writes through, the list
    // of the older modules' catalog factories, the plug-in scanner that those
    // catalogs start and the simulated device libraries that a module looks
    // for above its own folder lie beside the kernel, as in the kernel's own
    // folder.
    for (const char* part : {"QevXml.so", "catalog_factories.qevl", "QevPluginScan", "libqev_nidaq_simulated.so"})
        if (std::filesystem::exists(library.parent_path() / part))
            std::filesystem::create_symlink(library.parent_path() / part, kernelFolder / part);
    m_options.program = std::filesystem::read_symlink("/proc/self/exe").string();
    m_options.kernelLibrary = library.string();
    m_options.kernelFolder = kernelFolder.string();
    m_options.workFolder = m_folder / "work";
    m_options.memoryLimitBytes = kChildAddressSpace;
    m_options.caseSeconds = kCaseSeconds;
    const char* jobs = std::getenv("QEV_SWEEP_JOBS");
    m_options.jobs = jobs && std::atoi(jobs) > 0 ? std::atoi(jobs) : kDefaultJobs;
    m_options.restarts = kRestarts;
    m_options.sweepSeconds = kSweepSeconds;
    m_options.stacksProgram = QEV_PROCESS_STACKS;
}

}  // namespace Qev::sweep
