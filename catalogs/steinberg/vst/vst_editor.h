#pragma once
// A plug-in's editor in a window of the host: a child window of the
// parent the window layer gives, made on a thread of its own with its own
// display connection, sized by effEditGetRect and handed to effEditOpen by
// its X11 id. That thread's 100 ms timer calls effEditIdle while the
// editor is open; closing stops the timer first, then effEditClose, then
// the window goes.
#include <memory>

#include "catalogs/steinberg/vst/vst_plugin.h"

namespace Qev::steinberg::vst {

inline constexpr int kEditorIdleMilliseconds = 100;

class VstEditorWindow {
public:
    // Null when the plug-in has no editor, there is no parent, the display
    // cannot be opened or effEditOpen refuses (its window is then gone again).
    static std::unique_ptr<VstEditorWindow> Open(const VstPlugin& plugin, unsigned long parentWindow);
    ~VstEditorWindow();  // closes
    VstEditorWindow(const VstEditorWindow&) = delete;
    VstEditorWindow& operator=(const VstEditorWindow&) = delete;

    unsigned long Window() const noexcept;

    struct State;

private:
    explicit VstEditorWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

}  // namespace Qev::steinberg::vst
