#pragma once
// The "Windows" dialog's model: the child windows of the main frame's window
// area in window order, which of them are selected, which buttons that allows
// and what each button does to the windows. The window area is reached through
// an interface; the dialog widget and the area's adapter are in
// window_list_dlg.h.
#include <string>
#include <vector>

namespace qev::editor {

using ChildWindow = const void*;

class ITQWindowArea {
 public:
    virtual ~ITQWindowArea() = default;
    virtual std::vector<ChildWindow> GetWindows() const = 0;
    virtual ChildWindow GetActive() const = 0;
    virtual std::string GetTitle(ChildWindow window) const = 0;
    virtual bool IsMinimized(ChildWindow window) const = 0;
    virtual void Restore(ChildWindow window) = 0;
    virtual void Minimize(ChildWindow window) = 0;
    virtual void Activate(ChildWindow window) = 0;
    // Asks the window to close; it may refuse (a cancelled save question).
    virtual void Close(ChildWindow window) = 0;
    // Asks the window's document, if any, to save its changes.
    virtual void Save(ChildWindow window) = 0;
    virtual void TileHorizontally() = 0;
    virtual void TileVertically() = 0;
    virtual void Cascade() = 0;
    // Window updates of the area held back (or let go).
    virtual void LockUpdates(bool lock) = 0;
};

enum WindowListButton : int {
    kTileHorizontally = 1001,
    kTileVertically = 1002,
    kMinimize = 1006,
    kCascade = 1007,
    kActivate = 1008,
    kSave = 1009,
    kCloseWindows = 1010,
};

class CTQWindowListModel {
 public:
    struct Entry {
        ChildWindow window;
        std::string title;  // at most 255 characters
        bool selected;
    };

    explicit CTQWindowListModel(ITQWindowArea& area) noexcept : m_area(area) {}

    // Lists the windows and selects the active one.
    void Fill();
    const std::vector<Entry>& GetEntries() const noexcept { return m_entries; }
    void SetSelected(int index, bool selected) { m_entries.at(static_cast<std::size_t>(index)).selected = selected; }
    int GetSelectedCount() const;
    bool IsEnabled(int button) const;

    // Runs a button; true when the dialog ends (an activation).
    bool Run(int button);

 private:
    bool ActivateSelected();
    void Arrange(int button);
    void MinimizeSelected();
    void CloseSelected();
    void SaveSelected();

    ITQWindowArea& m_area;
    std::vector<Entry> m_entries;
};

}  // namespace qev::editor
