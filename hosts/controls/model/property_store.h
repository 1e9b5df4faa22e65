#pragma once
// Settings stores that hold property sets. Password strings are stored
// scrambled with the store's key, and a store has no key of its own: every
// store that holds property sets gets the editor's key when it is opened. The
// scrambling keeps a password out of sight in the file; it does not protect it
// (the key is no secret).
#include "common/base/export.h"
#include "common/text/tq_string.h"

class CTQXmlSettings;

namespace tqc {

// The key the editor gives its stores: a setting of the editor whose default is
// kDefaultPropertyStoreKey.
inline constexpr const char* kDefaultPropertyStoreKey = "Qevra property store";
QEV_EXPORT CTQString GetPropertyStoreKey();
// An empty key brings the default back.
QEV_EXPORT void SetPropertyStoreKey(const char* key);

// Gives the store the editor's key, then opens the file (CTQXmlSettings::Open).
QEV_EXPORT void OpenPropertyStore(CTQXmlSettings& store, const char* fileName, bool discard = false);

}  // namespace tqc
