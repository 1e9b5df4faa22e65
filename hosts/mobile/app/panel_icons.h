#pragma once
// The panel's icons (toolbar buttons, dialog and log pages), drawn as shapes
// in a 32 x 32 box, and the light look of its dialogs.
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace Qev::mobile {

enum class PanelIcon { Connect, Disconnect, Start, Stop, Log, Settings, AllMessages, LocalMessages, RemoteMessages };

std::unique_ptr<juce::Drawable> makePanelIcon(PanelIcon icon);

// Dark text on light fields, whatever the look of the program: the dialogs
// have light backgrounds of their own.
juce::LookAndFeel& dialogLook();
// Text editors keep the colour their text was set in: gives the text of
// every editor under `root` the colour its look has now.
void recolourEditorText(juce::Component& root);

}  // namespace Qev::mobile
