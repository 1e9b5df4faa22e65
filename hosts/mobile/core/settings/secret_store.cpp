#include "hosts/mobile/core/settings/secret_store.h"

namespace Qev::mobile {

SecretStore::~SecretStore() = default;

SecretEntry databasePasswordEntry(const juce::File& settingsFile)
{
    return {"database password", settingsFile.getFullPathName()};
}

}  // namespace Qev::mobile
