#include "hosts/console/console_service.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <set>
#include <stdexcept>

#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>

#include "hosts/console/console_options.h"

extern char** environ;

namespace Qev::console {

namespace po = boost::program_options;
namespace fs = boost::filesystem;

namespace {

constexpr const char* UNIT_FOLDER_VARIABLE = "QEV_SYSTEMD_UNIT_DIR";

std::runtime_error SystemError(int code, const std::string& what)
{
    return std::runtime_error(std::string(std::strerror(code)) + ": " + what);
}

bool IsUserUnit() { return std::getenv(UNIT_FOLDER_VARIABLE) == nullptr && geteuid() != 0; }

// systemctl is called when systemd manages this machine and the units go where it looks.
bool SystemdRuns()
{
    boost::system::error_code error;
    return std::getenv(UNIT_FOLDER_VARIABLE) == nullptr && fs::is_directory("/run/systemd/system", error);
}

void Systemctl(std::vector<std::string> arguments)
{
    if (!SystemdRuns())
        return;
    arguments.insert(arguments.begin(), "systemctl");
    if (IsUserUnit())
        arguments.insert(arguments.begin() + 1, "--user");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // The child gets the signals that this process keeps blocked for its watcher.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int code = posix_spawnp(&child, "systemctl", nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (code != 0)
        throw SystemError(code, "systemctl");
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            throw SystemError(errno, "systemctl");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("systemctl " + arguments[arguments.size() - 1] + " failed");
}

std::string ServiceName(const po::variables_map& values) { return values["name"].as<std::string>(); }

// A value of a unit setting: specifiers (%) doubled, on one line.
std::string UnitValue(const std::string& value)
{
    std::string text;
    for (char c : value) {
        text += c == '\n' ? ' ' : c;
        if (c == '%')
            text += '%';
    }
    return text;
}

}  // namespace

std::vector<std::string> OptionValueTexts(const po::variable_value& value)
{
    const boost::any& any = value.value();
    if (any.empty())
        return {};
    if (const auto* number = boost::any_cast<std::int32_t>(&any))
        return {std::to_string(*number)};
    const auto* seconds = boost::any_cast<SecondsArgument>(&any);
    if (const double* number = seconds ? &seconds->seconds : boost::any_cast<double>(&any)) {
        char text[32];
        std::snprintf(text, sizeof text, "%.*g", 17, *number);
        return {text};
    }
    if (const auto* text = boost::any_cast<std::string>(&any))
        return {*text};
    if (const auto* texts = boost::any_cast<std::vector<std::string>>(&any))
        return *texts;
    return {};
}

std::vector<std::string> ServiceArguments(const std::string& program, const po::variables_map& values)
{
    static const std::set<std::string> skipped{"description", "install", "uninstall"};
    std::vector<std::string> arguments{program, "--service"};
    // The map is ordered by option name.
    for (const auto& [name, value] : values) {
        if (skipped.contains(name) || value.defaulted())
            continue;
        std::vector<std::string> texts = OptionValueTexts(value);
        if (texts.empty())
            texts.emplace_back();
        for (const std::string& text : texts)
            arguments.push_back(text.empty() ? "--" + name : "--" + name + "=" + text);
    }
    return arguments;
}

std::string SystemdQuoted(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        switch (c) {
        case '\\':
        case '"':
            quoted += '\\';
            quoted += c;
            break;
        case '%':
            quoted += "%%";
            break;
        case '$':
            quoted += "$$";
            break;
        case '\n':
            quoted += "\\n";
            break;
        default:
            quoted += c;
        }
    }
    return quoted + "\"";
}

std::string ServiceCommandLine(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const std::string& argument : arguments) {
        if (!line.empty())
            line += ' ';
        line += SystemdQuoted(argument);
    }
    return line;
}

std::string UnitFileName(const std::string& serviceName)
{
    std::string name;
    for (unsigned char c : serviceName) {
        if (std::isalnum(c) || c == ':' || c == '_' || c == '.' || c == '-') {
            name += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            name += escaped;
        }
    }
    return name + ".service";
}

std::string UnitFileText(const UnitDescription& unit)
{
    std::string text;
    text += "[Unit]\n";
    text += "Description=" + UnitValue(unit.description) + "\n";
    text += "\n[Service]\n";
    text += "Type=notify\n";
    text += "ExecStart=" + unit.commandLine + "\n";
    text += "WorkingDirectory=" + UnitValue(unit.workingDirectory) + "\n";
    text += "KillSignal=SIGTERM\n";
    text += "\n[Install]\n";
    text += std::string("WantedBy=") + (unit.userUnit ? "default.target" : "multi-user.target") + "\n";
    return text;
}

fs::path UnitFolder()
{
    if (const char* folder = std::getenv(UNIT_FOLDER_VARIABLE))
        return folder;
    if (geteuid() == 0)
        return "/etc/systemd/system";
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config != '\0')
        return fs::path(config) / "systemd" / "user";
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0')
        throw std::runtime_error("HOME is not set: no folder for the unit file");
    return fs::path(home) / ".config" / "systemd" / "user";
}

void InstallService(const std::string& program, const po::variables_map& values, std::ostream& out)
{
    const std::string name = ServiceName(values);
    const std::string description = values["description"].as<std::string>();
    const fs::path folder = UnitFolder();
    const fs::path file = folder / UnitFileName(name);
    boost::system::error_code error;
    if (fs::exists(file, error))
        throw SystemError(EEXIST, file.string());
    fs::create_directories(folder, error);
    if (error)
        throw std::runtime_error(error.message() + ": " + folder.string());

    UnitDescription unit;
    unit.description = description;
    unit.commandLine = ServiceCommandLine(ServiceArguments(program, values));
    unit.workingDirectory = fs::current_path().string();
    unit.userUnit = IsUserUnit();
    {
        std::ofstream stream(file.string());
        stream << UnitFileText(unit);
        if (!stream.flush())
            throw SystemError(errno, file.string());
    }
    Systemctl({"daemon-reload"});
    Systemctl({"enable", file.filename().string()});
    out << "Installed service " << name << " (" << description << ")" << std::endl;
}

void UninstallService(const po::variables_map& values, std::ostream& out)
{
    const std::string name = ServiceName(values);
    const fs::path file = UnitFolder() / UnitFileName(name);
    boost::system::error_code error;
    if (!fs::exists(file, error))
        throw SystemError(ENOENT, file.string());
    Systemctl({"disable", file.filename().string()});
    if (!fs::remove(file, error) || error)
        throw std::runtime_error(error.message() + ": " + file.string());
    Systemctl({"daemon-reload"});
    out << "Uninstalled service " << name << std::endl;
}

bool NotifyServiceManager(const std::string& state)
{
    const char* socketPath = std::getenv("NOTIFY_SOCKET");
    if (socketPath == nullptr || *socketPath == '\0')
        return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t length = std::strlen(socketPath);
    if (length >= sizeof address.sun_path || (socketPath[0] != '/' && socketPath[0] != '@'))
        return false;
    std::memcpy(address.sun_path, socketPath, length);
    if (socketPath[0] == '@')
        address.sun_path[0] = '\0';  // an abstract socket
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    const bool sent = sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&address),
                             size) == static_cast<ssize_t>(state.size());
    close(fd);
    return sent;
}

}  // namespace Qev::console
