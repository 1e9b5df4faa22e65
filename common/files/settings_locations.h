#pragma once
// Where the settings stores live on this system.
//
// The per-user store is "Tenquil/settings.xml" under $XDG_CONFIG_HOME (default
// ~/.config); the machine-wide store (what the editor reads as the install
// information) is the same name in the first folder of $XDG_CONFIG_DIRS
// (default /etc/xdg) that holds one. Relative folders in either variable are
// ignored, as the base-directory rules ask.
#include <string>
#include <vector>

namespace tqc {

inline constexpr const char* kSettingsFolderName = "Tenquil";
inline constexpr const char* kSettingsFileName = "settings.xml";

// The per-user store's file (it need not exist yet).
std::string GetUserSettingsPath();
// Creates the folder of the per-user store (mode 0700) where it is missing;
// false when it cannot be made.
bool MakeUserSettingsFolder();
// The files the machine-wide store may be, in the order they are looked for.
std::vector<std::string> MachineSettingsCandidates();
// The machine-wide store's file, or the empty text when no folder holds one.
std::string FindMachineSettingsPath();

}  // namespace tqc
