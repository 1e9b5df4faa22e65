#include "hosts/mobile/core/settings/access_keys.h"

namespace Qev::mobile {

SecretEntry kernelAccessKeyEntry(const juce::String& connectionKey) { return {"kernel access key", connectionKey}; }

juce::String AccessKeys::keyFor(const juce::String& connectionKey)
{
    if (auto it = runKeys_.find(connectionKey); it != runKeys_.end())
        return it->second;
    if (store_ == nullptr)
        return {};
    const SecretLookup found = store_->lookup(kernelAccessKeyEntry(connectionKey));
    return found.status == SecretStatus::Done ? found.secret : juce::String();
}

SecretStatus AccessKeys::setKey(const juce::String& connectionKey, const juce::String& key)
{
    const SecretStatus status =
        store_ == nullptr ? SecretStatus::Unreachable
                          : store_->store(kernelAccessKeyEntry(connectionKey),
                                          "Access key of the kernel at " + connectionKey, key);
    if (status == SecretStatus::Done)
        runKeys_.erase(connectionKey);
    else
        runKeys_[connectionKey] = key;
    return status;
}

}  // namespace Qev::mobile
