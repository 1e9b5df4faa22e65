// Loads the kernel library and every module given (a folder gives each ".so"
// in it) and ends the process with them still loaded, as a host that exits
// without unloading does: the modules' shut-down then runs at exit, after their
// static objects are gone. Exit status 0 when everything loaded (a fault at
// exit shows as a crash or, in sanitizer builds, as a report and abort).
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

bool Load(const std::string& path)
{
    if (dlopen(path.c_str(), RTLD_NOW) != nullptr)
        return true;
    std::fprintf(stderr, "%s\n", dlerror());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <module or folder>...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        std::vector<std::string> modules;
        if (std::filesystem::is_directory(argv[i])) {
            for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
                if (entry.path().extension() == ".so")
                    modules.push_back(entry.path().string());
        } else {
            modules.push_back(argv[i]);
        }
        for (const std::string& module : modules) {
            if (!Load(module))
                return 1;
            std::printf("loaded %s\n", module.c_str());
        }
    }
    return 0;
}
