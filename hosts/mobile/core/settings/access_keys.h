#pragma once
// The access keys of the kernels the panel connects to. A kernel in protected
// mode accepts only connections that present its key; the panel keeps one key
// per connection key ("host:port") in the user's secret store, never in a file
// of its own or in a log line. When the store cannot be reached, a key given
// during the run (by the Connect dialog) is kept in memory for the run only.
#include "hosts/mobile/core/settings/secret_store.h"

#include <map>

namespace Qev::mobile {

// The secret store entry of a kernel's access key.
SecretEntry kernelAccessKeyEntry(const juce::String& connectionKey);

class AccessKeys {
public:
    // `store` may be null: then every key lasts for the run only.
    explicit AccessKeys(SecretStore* store) : store_(store) {}

    // The key to present to the kernel of the connection key; empty when none
    // is known (only a kernel without a key accepts that).
    juce::String keyFor(const juce::String& connectionKey);
    // Stores the key; when the store cannot be reached the key is kept for the
    // run and the answer says so (Unreachable).
    SecretStatus setKey(const juce::String& connectionKey, const juce::String& key);

private:
    SecretStore* store_;
    std::map<juce::String, juce::String> runKeys_;
};

}  // namespace Qev::mobile
