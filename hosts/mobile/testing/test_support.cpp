#include "hosts/mobile/testing/test_support.h"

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

std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text)
{
    auto element = juce::XmlDocument::parse(text);
    if (element == nullptr)
        ADD_FAILURE() << "not XML: " << text.substring(0, 80);
    return element;
}

void expectSameElement(const juce::XmlElement& expected, const juce::XmlElement& actual, const juce::String& path)
{
    const auto here = path + "/" + expected.getTagName();
    EXPECT_EQ(actual.getTagName(), expected.getTagName()) << here;
    if (expected.isTextElement() || actual.isTextElement()) {
        EXPECT_EQ(actual.isTextElement(), expected.isTextElement()) << here;
        EXPECT_EQ(actual.getText(), expected.getText()) << here;
        return;
    }
    const int attributes = std::max(expected.getNumAttributes(), actual.getNumAttributes());
    for (int i = 0; i < attributes; ++i) {
        EXPECT_EQ(actual.getAttributeName(i), expected.getAttributeName(i)) << here << " attribute " << i;
        EXPECT_EQ(actual.getAttributeValue(i), expected.getAttributeValue(i))
            << here << " @" << expected.getAttributeName(i);
    }
    EXPECT_EQ(actual.getNumChildElements(), expected.getNumChildElements()) << here;
    const int children = std::min(expected.getNumChildElements(), actual.getNumChildElements());
    for (int i = 0; i < children; ++i)
        expectSameElement(*expected.getChildElement(i), *actual.getChildElement(i), here + "[" + juce::String(i) + "]");
}

bool deliverMessagesUntil(const std::function<bool()>& done, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (!done()) {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

}  // namespace Qev::mobile::testing
