#pragma once
// The editor's command line: the flags dde, AutoStart, AutoClose and
// CloseOnFail (after "/" or "-", in any case; any other "-" flag is ignored,
// any other "/" argument is a path) and file patterns, each made absolute
// against the current folder and expanded through glob in the order the file
// system lists them; a path that names an entry as it stands is not expanded
// (brackets in a file name stay text). Only regular files are taken: a path
// that names a folder, a FIFO or a device is refused (ShellCommand::refused),
// a pattern's matches of those kinds are left out, and a pattern or a name
// that matches nothing adds nothing (the framework's own switches, "/pt"
// among them, pass so); a path too long for the system to look at is taken as
// it stands.
#include <string>
#include <vector>

#include "hosts/editor/app/qevra_gui_app.h"

namespace qev::editor {

// The arguments after the program's name.
ShellCommand ParseCommandLine(const std::vector<std::string>& arguments, const std::string& currentFolder);

// The arguments of main() after the program's name.
std::vector<std::string> CommandLineArguments(int argc, const char* const* argv);

}  // namespace qev::editor
