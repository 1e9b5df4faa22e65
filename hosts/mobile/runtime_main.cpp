// qev_mobile_runtime: the remote panel program.
//
// This build holds the panel's core (settings file, secret store, value text
// forms); opening a project and its window come with the panel's start-up.
// Until then the program says so and ends with status 1.
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>

namespace {

class RuntimeApplication final : public juce::JUCEApplication {
public:
    const juce::String getApplicationName() override { return "QevVelmarRuntime"; }
    const juce::String getApplicationVersion() override { return "1.0.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        std::fputs("qev_mobile_runtime: opening a project is not built yet\n", stderr);
        setApplicationReturnValue(1);
        quit();
    }

    void shutdown() override {}
};

}  // namespace

START_JUCE_APPLICATION(RuntimeApplication)
