// QevConsole: runs patches from the command line.
#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "hosts/console/console_app.h"
#include "hosts/console/signal_watcher.h"
#include "kernel/objects/module.h"

int main(int argc, char** argv)
{
    // A write to a peer that has gone (an X display, a socket a block's
    // library writes to, the reader of the console's own output) fails for
    // its writer with EPIPE, where the signal would end the program at once,
    // the patch neither stopped nor its files closed.
    std::signal(SIGPIPE, SIG_IGN);
    // Before any other thread exists, so that only the watcher takes the signals.
    const Qev::console::SignalWatcher signals(Qev::console::OnStopSignal);
    // The display windows are compiled into the program with their part of the
    // object model, whose module locks the program creates itself.
    Qev::CreateModuleMutexes();
    return Qev::console::ConsoleMain(std::vector<std::string>(argv, argv + argc), std::cout, std::cerr);
}
