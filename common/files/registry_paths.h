#pragma once
// Key paths of the per-user settings store, under the library's root key.
//
// Only the paths are built here: they are texts with '\\' between key names,
// as the settings store reads them (it accepts '/' as well).
#include "common/text/tq_string.h"

namespace tqc {

inline constexpr const char* kRegistryRoot = "Software\\Tenquil\\";

// The root followed by the sub-key (null adds nothing).
CTQString GetRegistryRoot(const char* subKey = nullptr);
// The root, the first part, a backslash and the second part (a null part adds
// nothing; the backslash is always there).
CTQString GetRegistryKeyPath(const char* first, const char* second);
// GetRegistryRoot(product) followed by "\\InstallInfo".
CTQString GetInstallInfoKeyPath(const char* product);

}  // namespace tqc
