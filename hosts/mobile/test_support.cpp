#include "hosts/mobile/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace Qev::mobile::testing {

SecretLookup MemorySecretStore::lookup(const SecretEntry& entry)
{
    ++lookups;
    if (!reachable)
        return {SecretStatus::Unreachable, {}};
    const auto found = entries.find({entry.kind, entry.name});
    if (found == entries.end())
        return {SecretStatus::Absent, {}};
    return {SecretStatus::Done, found->second.second};
}

SecretStatus MemorySecretStore::store(const SecretEntry& entry, const juce::String& label, const juce::String& secret)
{
    ++stores;
    if (!reachable)
        return SecretStatus::Unreachable;
    entries[{entry.kind, entry.name}] = {label, secret};
    return SecretStatus::Done;
}

TemporaryFolder::TemporaryFolder()
{
    // mkdtemp: a name no other test process holds, even one running beside this.
    auto pattern = juce::File::getSpecialLocation(juce::File::tempDirectory)
                       .getChildFile("qev_mobile_test_XXXXXX")
                       .getFullPathName()
                       .toStdString();
    if (::mkdtemp(pattern.data()) == nullptr)
        ADD_FAILURE() << "cannot create a folder like " << pattern;
    else
        folder_ = juce::File(pattern);
}

TemporaryFolder::~TemporaryFolder()
{
    if (folder_ != juce::File())
        folder_.deleteRecursively();
}

juce::MemoryBlock fileBytes(const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData(bytes);
    return bytes;
}

}  // namespace Qev::mobile::testing
