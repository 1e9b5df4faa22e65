// JUCE's start-up for a test program: the message manager (change messages,
// timers) exists for the whole run; no display is opened.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace {

class JuceEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { juce_.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

}  // namespace
