// QevConsole: runs patches from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "hosts/console/console_app.h"
#include "hosts/console/signal_watcher.h"
#include "kernel/objects/module.h"

int main(int argc, char** argv)
{
    // Before any other thread exists, so that only the watcher takes the signals.
    const Qev::console::SignalWatcher signals(Qev::console::OnStopSignal);
    // The display windows are compiled into the program with their part of the
    // object model, whose module locks the program creates itself.
    Qev::CreateModuleMutexes();
    return Qev::console::ConsoleMain(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}

// Patches lay texts out with Fontconfig (block pictures, displays), which keeps
// a few bytes of its parsed configuration unreachable for the life of the
// process; the leak checker of sanitizer builds is told to let that pass.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
