#include "common/media/jack_servers.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace Qev::media {

namespace {

// Where JACK keeps its servers' semaphores and sockets on Linux.
constexpr const char* kJackFolder = "/dev/shm";
// A listening socket's flag in the kernel's table of UNIX sockets.
constexpr unsigned long kAcceptsConnections = 0x10000;

std::vector<std::string> FolderNames(const char* folder)
{
    std::vector<std::string> names;
    if (DIR* listing = ::opendir(folder)) {
        while (const dirent* entry = ::readdir(listing))
            names.emplace_back(entry->d_name);
        ::closedir(listing);
    }
    return names;
}

// The paths of the UNIX sockets that a process listens on
// (/proc/net/unix: "Num RefCount Protocol Flags Type St Inode Path").
std::vector<std::string> ListeningSockets()
{
    std::vector<std::string> paths;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string number, references, protocol, flags, type, state, inode, path;
        if (!(fields >> number >> references >> protocol >> flags >> type >> state >> inode >> path))
            continue;
        if (std::strtoul(flags.c_str(), nullptr, 16) & kAcceptsConnections)
            paths.push_back(path);
    }
    return paths;
}

}  // namespace

std::vector<std::string> RunningJackServers(const std::vector<std::string>& files,
                                            const std::vector<std::string>& listening, unsigned uid)
{
    const std::string prefix = "jack_sem." + std::to_string(uid) + "_";
    const std::string suffix = "_freewheel";
    const std::set<std::string> sockets(listening.begin(), listening.end());
    std::set<std::string> servers;
    for (const std::string& file : files) {
        if (file.size() <= prefix.size() + suffix.size() || file.rfind(prefix, 0) != 0 ||
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        const std::string server = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
        const std::string socket =
            std::string(kJackFolder) + "/jack_" + server + "_" + std::to_string(uid) + "_0";
        if (sockets.count(socket))
            servers.insert(server);
    }
    return {servers.begin(), servers.end()};
}

std::vector<std::string> RunningJackServers()
{
    return RunningJackServers(FolderNames(kJackFolder), ListeningSockets(), static_cast<unsigned>(::getuid()));
}

}  // namespace Qev::media
