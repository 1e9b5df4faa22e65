#include "common/files/settings_locations.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace tqc {
namespace {

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "/";
}

std::string UserConfigFolder()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && config[0] == '/') return config;
    return HomeFolder() + "/.config";
}

std::string StoreIn(const std::string& folder)
{
    return folder + '/' + kSettingsFolderName + '/' + kSettingsFileName;
}

bool MakeFolder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST) {
        struct stat info {};
        return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    return false;
}

}  // namespace

std::string GetUserSettingsPath()
{
    return StoreIn(UserConfigFolder());
}

bool MakeUserSettingsFolder()
{
    const std::string config = UserConfigFolder();
    // The configuration folder itself may be missing too (a new account).
    for (std::size_t slash = config.find('/', 1); slash != std::string::npos; slash = config.find('/', slash + 1))
        MakeFolder(config.substr(0, slash));
    return MakeFolder(config) && MakeFolder(config + '/' + kSettingsFolderName);
}

std::vector<std::string> MachineSettingsCandidates()
{
    const char* dirs = std::getenv("XDG_CONFIG_DIRS");
    const std::string list = dirs && dirs[0] ? dirs : "/etc/xdg";
    std::vector<std::string> candidates;
    std::size_t begin = 0;
    while (begin <= list.size()) {
        std::size_t end = list.find(':', begin);
        if (end == std::string::npos) end = list.size();
        const std::string folder = list.substr(begin, end - begin);
        if (!folder.empty() && folder[0] == '/') candidates.push_back(StoreIn(folder));
        begin = end + 1;
    }
    return candidates;
}

std::string FindMachineSettingsPath()
{
    for (const std::string& path : MachineSettingsCandidates()) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return path;
    }
    return {};
}

}  // namespace tqc
