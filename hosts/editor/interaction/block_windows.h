#pragma once
// A block's about and custom windows as the toolkit-free canvas sees them.
// The frame gives the patch view a factory of dialogs (the toolkit's); a block
// view keeps a CBlockWindowState for each of its two windows: the dialog while
// it exists, and its placement and open flag, which the view saves in the
// block's "gui-mdi" set, between openings and across a save and reopen.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/controls/model/geometry.h"

namespace Qev {
class IBlockLayoutOperations;
}

namespace qev::editor {

enum class BlockWindowKind { About, Custom };

// One dialog that hosts a block's window, made by the toolkit.
class IBlockWindow {
 public:
    virtual ~IBlockWindow() = default;
    // Focuses the open dialog; otherwise has the block's layout make its
    // window in a new dialog, shown with the kept placement or centred on the
    // point (pixels of the canvas window). A block that makes no window
    // reports 30066 and no dialog stays.
    virtual void Open(Qev::IBlockLayoutOperations& layout, CTQPoint centre, const std::string& label) = 0;
    // Keeps the placement, ends the block's window and the dialog.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The title of the open dialog: 30067 or 30068 with the label.
    virtual void UpdateTitle(const std::string& label) = 0;
    // Shows or hides the open dialog (its canvas window is shown or hidden).
    virtual void SetVisible(bool visible) = 0;
    // The kept placement (the open dialog's current one); empty: none.
    virtual std::string GetPlacementText() = 0;
    virtual void SetPlacementText(const std::string& text) = 0;
};

class IBlockWindowFactory {
 public:
    // Reports a failure to open (the console's error line).
    using Reporter = std::function<void(const std::string& text)>;
    virtual ~IBlockWindowFactory() = default;
    virtual std::unique_ptr<IBlockWindow> CreateBlockWindow(BlockWindowKind kind, Reporter report) = 0;
};

// What a block view keeps of one of its two windows.
class CBlockWindowState {
 public:
    explicit CBlockWindowState(BlockWindowKind kind) noexcept : m_kind(kind) {}

    // Opens or focuses the dialog through the factory (its dialog is made at
    // the first opening and kept); nothing without a factory.
    void Open(IBlockWindowFactory* factory, const IBlockWindowFactory::Reporter& report,
              Qev::IBlockLayoutOperations& layout, CTQPoint centre, const std::string& label);
    void Close();
    bool IsOpen() const { return m_window && m_window->IsOpen(); }
    void UpdateTitle(const std::string& label);
    void SetVisible(bool visible);

    // Leaving the canvas: remembers whether the dialog is open and closes it.
    void CloseForDetach();
    // Whether the dialog was open when the view left the canvas or the patch
    // was saved: the view opens it again when it is attached.
    bool ReopensOnAttach() const noexcept { return m_open; }
    // What the view saves: nothing without a placement, else the placement
    // ("...DlgPos") and whether the dialog is open now ("...DlgOpen", 1 or 0).
    // Where no dialog was ever made (no toolkit) the loaded flag stays.
    std::vector<std::pair<std::string, std::string>> GuiStateEntries();
    // The keys in the order of GuiStateEntries.
    std::pair<std::string, std::string> GuiStateKeys() const;
    void LoadGuiState(const std::string& placement, bool open);

 private:
    BlockWindowKind m_kind;
    std::unique_ptr<IBlockWindow> m_window;
    std::string m_placement;  // before a dialog exists
    bool m_open = false;
};

}  // namespace qev::editor
