// The desktop secret store through libsecret: the Secret Service on the
// session bus (gnome-keyring, KWallet and others offer it).
#include "hosts/mobile/core/settings/secret_store.h"

#include <libsecret/secret.h>

namespace Qev::mobile {

namespace {

// One schema for every secret of the panel; the entry's kind and name are its
// two attributes.
const SecretSchema* panelSchema()
{
    static const SecretSchema* const schema =
        secret_schema_new("org.qevra.RemotePanel", SECRET_SCHEMA_NONE,
                          "kind", SECRET_SCHEMA_ATTRIBUTE_STRING,
                          "name", SECRET_SCHEMA_ATTRIBUTE_STRING,
                          nullptr);
    return schema;
}

class LibsecretStore final : public SecretStore {
public:
    SecretLookup lookup(const SecretEntry& entry) override
    {
        GError* error = nullptr;
        gchar* secret = secret_password_lookup_sync(panelSchema(), nullptr, &error,
                                                    "kind", entry.kind.toRawUTF8(),
                                                    "name", entry.name.toRawUTF8(),
                                                    nullptr);
        if (error != nullptr) {
            g_error_free(error);
            return {SecretStatus::Unreachable, {}};
        }
        if (secret == nullptr)
            return {SecretStatus::Absent, {}};
        SecretLookup found{SecretStatus::Done, juce::String::fromUTF8(secret)};
        secret_password_free(secret);
        return found;
    }

    SecretStatus store(const SecretEntry& entry, const juce::String& label, const juce::String& secret) override
    {
        GError* error = nullptr;
        const gboolean stored = secret_password_store_sync(panelSchema(), SECRET_COLLECTION_DEFAULT,
                                                           label.toRawUTF8(), secret.toRawUTF8(), nullptr, &error,
                                                           "kind", entry.kind.toRawUTF8(),
                                                           "name", entry.name.toRawUTF8(),
                                                           nullptr);
        if (error != nullptr)
            g_error_free(error);
        return stored ? SecretStatus::Done : SecretStatus::Unreachable;
    }
};

}  // namespace

std::unique_ptr<SecretStore> makeDesktopSecretStore()
{
    return std::make_unique<LibsecretStore>();
}

}  // namespace Qev::mobile
