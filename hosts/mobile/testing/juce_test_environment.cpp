// JUCE's start-up for a test program: the message manager (change messages,
// timers) exists for the whole run; no display is opened.
#include <gtest/gtest.h>

#include <cstdlib>
#include <juce_events/juce_events.h>

namespace {

class JuceEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        // Without DISPLAY, JUCE opens ":0", where another test may have an X
        // server of its own for a while: the program would draw there and die
        // with it. A display that no server takes keeps the program without one.
        if (const char* display = std::getenv("DISPLAY"); !display || !*display)
            ::setenv("DISPLAY", ":32767", 1);
        juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { juce_.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

}  // namespace
