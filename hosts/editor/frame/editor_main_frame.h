#pragma once
// The editor's main window as the application object sees it: the frame that
// its factory makes, with a child window per patch document (the document's
// title and state for the window, the patch view's part for the document, over
// the canvas), and the application's commands routed from menus and buttons.
#include <memory>

#include "hosts/editor/app/qevra_gui_app.h"
#include "hosts/editor/app/qt_app_platform.h"

namespace qev::editor {

class CMainFrame;

class CEditorFrameFactory final : public IMainFrameFactory {
 public:
    // Null (and the reason on the standard error stream) when the frame cannot be made.
    std::unique_ptr<IMainFrame> CreateMainFrame(CQevraGUIApp& app) override;
    // The last frame made (null before); owned by the application.
    CMainFrame* GetFrame() const noexcept { return m_frame; }

 private:
    CMainFrame* m_frame = nullptr;
};

}  // namespace qev::editor
