// QevPluginScan: asks one plug-in file what a catalog's discovery asks, in a
// process of its own, for the catalog that started it (sdk/plugin_scan.h).
//
//   QevPluginScan <module> <probe> <plug-in file> <question>
//
// Loads the catalog module, finds its probe function and writes "ready" to
// descriptor 3; then calls the probe on the file, writes each answer as
// "answer\t<key>\t<text>" (the text escaped) and ends with "end". Whatever
// the plug-in does to this process (a crash, an abort, a call that never
// returns) is what the catalog sees of it. Exit status 2 for wrong
// arguments, 3 for a module or probe that cannot be had, 4 when the process
// that started it has ended already (it ends with that process).
#include <dlfcn.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "sdk/plugin_scan.h"

namespace {

constexpr int kAnswers = 3;

void WriteLine(const std::string& line)
{
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(kAnswers, text.data() + done, text.size() - done);
        if (written <= 0)
            return;
        done += static_cast<std::size_t>(written);
    }
}

void Answer(void*, const char* key, const char* value)
{
    std::string name = key ? key : "";
    for (char& c : name)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    WriteLine("answer\t" + name + "\t" + Qev::EscapePluginText(value ? value : ""));
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <module> <probe> <plug-in file> <question>\n", argv[0]);
        return 2;
    }
    // A scanner outlives no catalog: when the process that started it ends
    // (killed while a plug-in hangs here), so does the scanner.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1)
        return 4;
    void* module = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* reason = ::dlerror();
        std::fprintf(stderr, "%s: %s\n", argv[0], reason ? reason : argv[1]);
        return 3;
    }
    const auto probe = reinterpret_cast<Qev::PluginProbeFunction>(::dlsym(module, argv[2]));
    if (!probe) {
        std::fprintf(stderr, "%s: %s has no %s\n", argv[0], argv[1], argv[2]);
        return 3;
    }
    WriteLine("ready");
    probe(argv[3], argv[4], &Answer, nullptr);
    WriteLine("end");
    // Nothing of the plug-in runs after its answers: no unloading, no
    // destructors of its statics.
    std::fflush(nullptr);
    ::_exit(0);
}
