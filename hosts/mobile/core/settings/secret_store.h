#pragma once
// The user's protected secret store: passwords and access keys of the panel
// are kept there, never in its files. An entry is named by a kind (what the
// secret is for) and a name within that kind (for the database password of a
// runtime settings file, the file's full path).
//
// A store that cannot be reached (no session bus, no secret service, a locked
// store the user did not open) says so; its callers then neither read nor
// write the secret and go on without it.
#include <juce_core/juce_core.h>

#include <memory>

namespace Qev::mobile {

struct SecretEntry {
    juce::String kind;
    juce::String name;

    bool operator==(const SecretEntry&) const = default;
};

enum class SecretStatus {
    Done,         // stored, or found
    Absent,       // looked up: the store holds no such entry
    Unreachable,  // the store could not be used
};

struct SecretLookup {
    SecretStatus status = SecretStatus::Unreachable;
    juce::String secret;  // empty unless found
};

class SecretStore {
public:
    virtual ~SecretStore();
    virtual SecretLookup lookup(const SecretEntry& entry) = 0;
    // `label` is what the store's own tools show for the entry (no secret in it).
    virtual SecretStatus store(const SecretEntry& entry, const juce::String& label, const juce::String& secret) = 0;
};

// The desktop's secret service (over the session bus).
std::unique_ptr<SecretStore> makeDesktopSecretStore();

// The entry of the database logging password of a runtime settings file.
SecretEntry databasePasswordEntry(const juce::File& settingsFile);

}  // namespace Qev::mobile
