// A stand-in editor for the hand-over tests, run as a process of its own.
//
//   hand_over_probe editor <arguments...>
//     starts as the editor does: a start with dde hands its files to a running
//     editor and ends with that exit status; otherwise it prints "editor", serves
//     the socket when no other editor does ("serving"), and prints "open <path>"
//     for each file it opens: its own files, then the requests it receives. It
//     ends when its standard input closes.
//   hand_over_probe tool <file> <arguments...>
//     writes its working folder and its arguments, one per line, into <file>.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <string>

#include "hosts/editor/app/command_line.h"
#include "hosts/editor/app/shell_hand_over.h"

namespace {

using namespace qev::editor;

std::mutex s_output;

void Say(const std::string& line)
{
    const std::lock_guard<std::mutex> guard(s_output);
    std::cout << line << std::endl;
}

void Open(const std::string& request)
{
    const std::string path = ParseShellOpenCommand(request);
    Say(path.empty() ? "not understood" : "open " + path);
}

int RunEditor(int argc, char** argv)
{
    ShellCommand command =
        ParseCommandLine(CommandLineArguments(argc, argv), std::filesystem::current_path().string());
    const std::string socket = HandOverSocketPath();
    if (command.dde)
        if (const std::optional<int> status = HandOverToRunningEditor(command, socket, std::cerr))
            return *status;
    Say("editor");
    CShellRequestServer server;
    if (server.Listen(socket, [](std::string request) { Open(request); }))
        Say("serving");
    for (const std::string& request : TakeOwnRequests(command))
        Open(request);
    for (const std::string& file : command.files)
        Say("open " + file);
    char ignored;
    while (::read(0, &ignored, 1) > 0) {
    }
    return 0;
}

int RunTool(int argc, char** argv)
{
    std::ofstream out(argv[0]);
    out << std::filesystem::current_path().string() << '\n';
    for (int i = 1; i < argc; ++i)
        out << argv[i] << '\n';
    return out ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "editor")
        return RunEditor(argc - 1, argv + 1);
    if (mode == "tool" && argc > 2)
        return RunTool(argc - 2, argv + 2);
    std::cerr << "usage: hand_over_probe editor <arguments...> | tool <file> <arguments...>\n";
    return 2;
}
