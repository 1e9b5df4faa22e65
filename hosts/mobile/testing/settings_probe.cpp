// A test program: the settings of one project saved and loaded in a process
// of its own, through the desktop secret store. The password is given on
// standard input, never on the command line.
//
//   qev_mobile_settings_probe save PROJECT    password on stdin; status 0 when
//                                             the settings file was written
//   qev_mobile_settings_probe check PROJECT   expected password on stdin; status 0
//                                             when loading the settings gives it
//   qev_mobile_settings_probe lookup PROJECT  prints "found", "absent" or
//                                             "unreachable" for the password entry
#include "hosts/mobile/core/settings/runtime_settings.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

namespace {

using namespace Qev::mobile;

class StderrReporter final : public Reporter {
public:
    void warn(const Warning& warning) override
    {
        std::cerr << warning.title << ": " << warning.message << '\n';
    }
};

juce::String readStandardInput()
{
    const std::string text{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    return juce::String::fromUTF8(text.c_str());
}

int run(const juce::String& command, const juce::File& projectFile)
{
    const ConnectionParams projectConnection;
    const DataLoggingParams projectLogging;
    const ProjectSettingsSource project{projectFile, projectConnection, projectLogging, true};
    const auto secrets = makeDesktopSecretStore();

    if (command == "save") {
        RuntimeSettings settings;
        loadSettings(settings, project, *secrets);
        settings.dataLoggingParams->database_logging_enabled = true;
        settings.dataLoggingParams->log_database_password = readStandardInput();
        settings.settingsChanged = true;
        StderrReporter reporter;
        return saveSettings(settings, project, *secrets, reporter) ? 0 : 1;
    }
    if (command == "check") {
        RuntimeSettings settings;
        loadSettings(settings, project, *secrets);
        return settings.dataLoggingParams->log_database_password == readStandardInput() ? 0 : 3;
    }
    if (command == "lookup") {
        const auto found = secrets->lookup(databasePasswordEntry(getSettingsFile(projectFile)));
        const char* status = found.status == SecretStatus::Done     ? "found"
                             : found.status == SecretStatus::Absent ? "absent"
                                                                    : "unreachable";
        std::puts(status);
        return 0;
    }
    std::cerr << "qev_mobile_settings_probe: unknown command " << command << '\n';
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: qev_mobile_settings_probe save|check|lookup PROJECT\n";
        return 2;
    }
    return run(argv[1], juce::File(juce::String::fromUTF8(argv[2])));
}
