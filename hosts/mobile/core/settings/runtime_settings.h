#pragma once
// The runtime settings file: the user's own connection, data-logging and
// window-position values for one project, in "<project>.qevrsv" beside the
// project file. Read after the project is loaded, written at shutdown; the
// database password goes to the secret store, never into the file.
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   (empty line)
//   <QevRADruntimeSettings>
//     <DialogPos x=".." y=".."/>           only while the project saves the position
//     <ConnectionParams host=".." port=".."/>
//     <DataLoggingParams .. ten attributes ../>
//   </QevRADruntimeSettings>
//
// UTF-8 without byte-order mark, CRLF line ends, attributes wrapped onto
// further lines past 60 characters.
#include "hosts/mobile/core/settings/connection_params.h"
#include "hosts/mobile/core/settings/data_logging_params.h"
#include "hosts/mobile/core/reporter.h"
#include "hosts/mobile/core/settings/secret_store.h"

#include <limits>
#include <memory>

namespace Qev::mobile {

inline constexpr const char* kSettingsRootName = "QevRADruntimeSettings";
inline constexpr const char* kSettingsFileExtension = ".qevrsv";

// What the application holds of the settings, from loadSettings to shutdown.
struct RuntimeSettings {
    // A window position that was never set.
    static constexpr int kUnsetPosition = std::numeric_limits<int>::min();

    std::unique_ptr<ConnectionParams> connectionParams;
    std::unique_ptr<DataLoggingParams> dataLoggingParams;
    int dialogX = kUnsetPosition;
    int dialogY = kUnsetPosition;
    // Set when something the file keeps has changed; nothing is written otherwise.
    bool settingsChanged = false;
};

// What the settings take from the loaded project.
struct ProjectSettingsSource {
    juce::File projectFile;
    const ConnectionParams& connection;
    const DataLoggingParams& dataLogging;
    bool saveDialogPos = false;
};

// "<folder>/<project name without extension>.qevrsv".
juce::File getSettingsFile(const juce::File& projectFile);

// Creates the records from the project's values (announcing both), then lets
// the settings file override them. A missing, unreadable or foreign file (root
// not exactly QevRADruntimeSettings) leaves the project's values; so does an
// absent element or attribute. The password is the file's own when it holds
// one (a file of an older writer), else the secret store's entry, else the
// project's.
void loadSettings(RuntimeSettings& settings, const ProjectSettingsSource& project, SecretStore& secrets);

// Writes the settings file when settingsChanged is set and both records exist;
// true when the file was written. The password goes to the secret store (not
// at all when the store cannot be reached). When the file cannot be written the
// reporter gets "Unable to save the settings for the project : "<name>"".
bool saveSettings(const RuntimeSettings& settings, const ProjectSettingsSource& project, SecretStore& secrets,
                  Reporter& reporter);

}  // namespace Qev::mobile
