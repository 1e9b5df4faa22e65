#pragma once
// The undo and redo drop-downs' model: the actions' descriptions, most recent
// first, of which a leading run is selected; the keys that change the run or
// choose it, the status line naming its length and the window's size.
#include <list>
#include <string>
#include <vector>

namespace qev::editor {

struct UndoHistorySize {
    int width;
    int listHeight;
    int height;  // the list and the status line
};

class CTQUndoHistoryModel {
 public:
    enum class Key { Enter, Escape, Up, Down };
    enum class Outcome { None, Choose, Close };

    // The descriptions, most recent first; the first action is selected.
    void SetItems(const std::list<std::string>& items, bool isUndo);
    const std::vector<std::string>& GetItems() const noexcept { return m_items; }
    bool IsUndo() const noexcept { return m_isUndo; }
    int GetCount() const noexcept { return static_cast<int>(m_items.size()); }

    // Selects actions 0 .. n - 1 (n is kept within 1 .. count).
    void SelectFirst(int n);
    int GetRun() const noexcept { return m_run; }
    bool IsSelected(int index) const noexcept { return index >= 0 && index < m_run; }
    // Enter chooses the run, Escape closes, Up and Down make the run one
    // action shorter or longer.
    Outcome OnKey(Key key);

    // "Undo %d action(s)" or "Redo %d action(s)" with n.
    std::string StatusText(int n) const;

    // The list grows item by item while it stays below a fifth of the work
    // area's height; the width is the widest description within a quarter of
    // the work area's width, at least the status line's for 9999 plus 10.
    static UndoHistorySize Measure(int itemCount, int itemHeight, int textWidth, int statusWidth, int workAreaWidth,
                                   int workAreaHeight);

 private:
    std::vector<std::string> m_items;
    bool m_isUndo = true;
    int m_run = 0;
};

}  // namespace qev::editor
