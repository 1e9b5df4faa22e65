// QevConsole: runs patches from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "common/system/host_signals.h"
#include "hosts/console/console_app.h"
#include "hosts/console/signal_watcher.h"
#include "kernel/objects/module.h"

int main(int argc, char** argv)
{
    // A write to a peer that has gone or past the file-size limit fails for
    // its writer, which tells it, where the signal would end the program.
    tqc::IgnoreSignalsOfRefusedWrites();
    // Before any other thread exists, so that only the watcher takes the signals.
    const Qev::console::SignalWatcher signals(Qev::console::OnStopSignal);
    // The display windows are compiled into the program with their part of the
    // object model, whose module locks the program creates itself.
    Qev::CreateModuleMutexes();
    return Qev::console::ConsoleMain(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
