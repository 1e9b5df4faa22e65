#include "hosts/editor/app/command_line.h"

#include <errno.h>
#include <glob.h>
#include <strings.h>
#include <sys/stat.h>

#include <filesystem>

namespace qev::editor {

namespace {

bool IsFlag(const std::string& argument)
{
    return argument.size() > 1 && (argument[0] == '/' || argument[0] == '-');
}

bool FlagIs(const std::string& flag, const char* name)
{
    return strcasecmp(flag.c_str(), name) == 0;
}

// False when the flag is none of the editor's.
bool ParseFlag(const std::string& flag, ShellCommand& command)
{
    if (FlagIs(flag, "dde"))
        command.dde = true;
    else if (FlagIs(flag, "AutoStart"))
        command.autoStart = true;
    else if (FlagIs(flag, "AutoClose"))
        command.autoClose = true;
    else if (FlagIs(flag, "CloseOnFail"))
        command.closeOnFail = true;
    else
        return false;
    return true;
}

// Files of a pattern: regular files (also through a link); a folder, a FIFO or
// a device is no patch file, and opening a FIFO would wait for a writer. A
// path that names such an entry is refused; the entries of that kind a
// pattern matches are left out.
void AppendMatches(const std::string& pattern, ShellCommand& command)
{
    // A path that names an entry as it stands is that entry, also when it holds
    // glob's special characters: a file manager passes "take [1].qevx" as it is.
    struct stat named{};
    if (stat(pattern.c_str(), &named) == 0) {
        if (S_ISREG(named.st_mode))
            command.files.push_back(pattern);
        else
            command.refused.push_back(
                {pattern, S_ISDIR(named.st_mode) ? RefusedPath::Kind::kFolder : RefusedPath::Kind::kNotAFile});
        return;
    }
    // Too long for the system to look at: taken as it stands, so that the
    // hand-over's bound or the opening reports it instead of a silent nothing.
    if (errno == ENAMETOOLONG) {
        command.files.push_back(pattern);
        return;
    }
    glob_t found{};
    if (glob(pattern.c_str(), GLOB_NOSORT | GLOB_NOESCAPE, nullptr, &found) == 0) {
        for (std::size_t i = 0; i < found.gl_pathc; ++i) {
            struct stat info{};
            if (stat(found.gl_pathv[i], &info) == 0 && S_ISREG(info.st_mode))
                command.files.emplace_back(found.gl_pathv[i]);
        }
    }
    globfree(&found);
}

}  // namespace

ShellCommand ParseCommandLine(const std::vector<std::string>& arguments, const std::string& currentFolder)
{
    ShellCommand command;
    for (const std::string& argument : arguments) {
        // Any "-" argument is a flag (an unknown one is ignored); an absolute
        // path starts with "/" as well, so "/" makes a flag only of the four.
        if (IsFlag(argument) && (ParseFlag(argument.substr(1), command) || argument[0] == '-'))
            continue;
        if (argument.empty())
            continue;
        const std::filesystem::path path(argument);
        const std::string pattern =
            path.is_absolute() ? argument : (std::filesystem::path(currentFolder) / path).lexically_normal().string();
        AppendMatches(pattern, command);
    }
    return command;
}

std::vector<std::string> CommandLineArguments(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

}  // namespace qev::editor
