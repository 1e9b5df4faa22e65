#pragma once
// The console host as a systemd service.
//
// --install writes a unit file that runs "QevConsole --service" with every
// option given explicitly at installation, and enables it; --uninstall
// disables and removes it; --service runs in the foreground and tells the
// service manager when it is ready and when it stops (NOTIFY_SOCKET).
//
// Unit files go to /etc/systemd/system for root and to the user's
// systemd/user folder otherwise; QEV_SYSTEMD_UNIT_DIR names another folder
// (and leaves systemctl alone). systemctl is called only where systemd runs.
#include <iosfwd>
#include <string>
#include <vector>

#include <boost/filesystem/path.hpp>
#include <boost/program_options/variables_map.hpp>

namespace Qev::console {

// The text of one option value on the service command line: an int in
// decimal, a double with up to 17 significant digits, a text unchanged,
// nothing for a switch. A list gives one text per element.
std::vector<std::string> OptionValueTexts(const boost::program_options::variable_value& value);

// The service's arguments: the program, "--service", then every option
// given explicitly, in ascending order of the name (not "description",
// "install" or "uninstall"), as "--name=value" or "--name"; one "--patch"
// for each patch file.
std::vector<std::string> ServiceArguments(const std::string& program,
                                          const boost::program_options::variables_map& values);

// One argument quoted for a unit file's command line.
std::string SystemdQuoted(const std::string& argument);
std::string ServiceCommandLine(const std::vector<std::string>& arguments);

// The unit's file name: the service name with every character that a unit
// name cannot hold written as \xNN, and ".service".
std::string UnitFileName(const std::string& serviceName);

struct UnitDescription {
    std::string description;
    std::string commandLine;
    std::string workingDirectory;
    bool userUnit = false;
};
std::string UnitFileText(const UnitDescription& unit);

boost::filesystem::path UnitFolder();

// Install and uninstall; failures throw std::runtime_error with the system's text.
void InstallService(const std::string& program, const boost::program_options::variables_map& values,
                    std::ostream& out);
void UninstallService(const boost::program_options::variables_map& values, std::ostream& out);

// Sends a state ("READY=1", "STOPPING=1", "STATUS=...") to the service
// manager; false when NOTIFY_SOCKET is not set or the state cannot be sent.
bool NotifyServiceManager(const std::string& state);

}  // namespace Qev::console
