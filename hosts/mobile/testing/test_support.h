#pragma once
// Test doubles of the panel: a reporter that records its warnings, a secret
// store in memory that can be made unreachable, and temporary folders.
#include "hosts/mobile/core/reporter.h"
#include "hosts/mobile/core/settings/secret_store.h"

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace Qev::mobile::testing {

class RecordingReporter final : public Reporter {
public:
    void warn(const Warning& warning) override { warnings.push_back(warning); }
    std::vector<Warning> warnings;
};

class MemorySecretStore final : public SecretStore {
public:
    SecretLookup lookup(const SecretEntry& entry) override;
    SecretStatus store(const SecretEntry& entry, const juce::String& label, const juce::String& secret) override;

    bool reachable = true;
    // (kind, name) -> (label, secret)
    std::map<std::pair<juce::String, juce::String>, std::pair<juce::String, juce::String>> entries;
    int lookups = 0;
    int stores = 0;
};

// A new empty folder under the system's temporary folder, removed with its
// content when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const juce::File& folder() const { return folder_; }
    juce::File operator/(const juce::String& relative) const { return folder_.getChildFile(relative); }

private:
    juce::File folder_;
};

// The bytes of a file (empty when it cannot be read).
juce::MemoryBlock fileBytes(const juce::File& file);

// The element an XML text holds (a test failure when it holds none).
std::unique_ptr<juce::XmlElement> parseXml(const juce::String& text);

// Fails the test where two elements differ: tag, attributes (names, order and
// values), text nodes and child elements, compared the whole way down. `path`
// names the place in failure messages.
void expectSameElement(const juce::XmlElement& expected, const juce::XmlElement& actual,
                       const juce::String& path = {});

// Counts the change messages of a broadcaster while it lives.
class ChangeCounter final : public juce::ChangeListener {
public:
    explicit ChangeCounter(juce::ChangeBroadcaster& source) : source_(source) { source_.addChangeListener(this); }
    ~ChangeCounter() override { source_.removeChangeListener(this); }
    ChangeCounter(const ChangeCounter&) = delete;
    ChangeCounter& operator=(const ChangeCounter&) = delete;
    void changeListenerCallback(juce::ChangeBroadcaster*) override { ++changes; }

    int changes = 0;

private:
    juce::ChangeBroadcaster& source_;
};

// Lets the message loop deliver what is pending (change messages) until
// `done` holds or `timeoutMs` have passed; true when it holds.
bool deliverMessagesUntil(const std::function<bool()>& done, int timeoutMs = 1000);

}  // namespace Qev::mobile::testing

namespace juce {
// Rectangles in test messages as "x y width height".
template <typename T>
void PrintTo(const Rectangle<T>& rectangle, std::ostream* out)
{
    *out << rectangle.toString();
}
}  // namespace juce
