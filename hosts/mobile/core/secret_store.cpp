#include "hosts/mobile/core/secret_store.h"

namespace Qev::mobile {

SecretStore::~SecretStore() = default;

SecretEntry databasePasswordEntry(const juce::File& settingsFile)
{
    return {"database password", settingsFile.getFullPathName()};
}

}  // namespace Qev::mobile
