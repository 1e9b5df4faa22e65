#pragma once
// The panel's modal warnings: the code that finds a fault says what to show,
// the reporter shows it. The program connects a reporter that opens a modal
// message box; tests connect one that records what it is given.
#include <juce_core/juce_core.h>

namespace Qev::mobile {

// The title of every message box of the panel.
inline constexpr const char* kMessageBoxTitle = "QevVelmar Runtime";

struct Warning {
    juce::String title;
    juce::String message;
    // The box's single button; empty for the toolkit's own ("OK").
    juce::String button;

    bool operator==(const Warning&) const = default;
};

class Reporter {
public:
    virtual ~Reporter();
    // Returns once the user has dismissed the warning.
    virtual void warn(const Warning& warning) = 0;
};

}  // namespace Qev::mobile
