#include "hosts/editor/bars/undo_history.h"

#include <algorithm>

#include "hosts/editor/bars/bar_strings.h"

namespace qev::editor {

void CTQUndoHistoryModel::SetItems(const std::list<std::string>& items, bool isUndo)
{
    m_items.assign(items.begin(), items.end());
    m_isUndo = isUndo;
    m_run = 0;
    SelectFirst(1);
}

void CTQUndoHistoryModel::SelectFirst(int n)
{
    m_run = std::clamp(n, std::min(1, GetCount()), GetCount());
}

CTQUndoHistoryModel::Outcome CTQUndoHistoryModel::OnKey(Key key)
{
    switch (key) {
        case Key::Enter:
            return m_run > 0 ? Outcome::Choose : Outcome::Close;
        case Key::Escape:
            return Outcome::Close;
        case Key::Up:
            if (m_run > 1)
                SelectFirst(m_run - 1);
            return Outcome::None;
        case Key::Down:
            if (m_run + 1 <= GetCount())
                SelectFirst(m_run + 1);
            return Outcome::None;
    }
    return Outcome::None;
}

std::string CTQUndoHistoryModel::StatusText(int n) const
{
    return FormatBarString(m_isUndo ? IDS_UNDO_STATUS : IDS_REDO_STATUS, n);
}

UndoHistorySize CTQUndoHistoryModel::Measure(int itemCount, int itemHeight, int textWidth, int statusWidth,
                                             int workAreaWidth, int workAreaHeight)
{
    const int maxHeight = workAreaHeight / 5;
    const int maxWidth = workAreaWidth / 4;
    int listHeight = 0;
    int running = itemHeight;
    for (int i = 0; i < itemCount && running < maxHeight; ++i) {
        listHeight += itemHeight;
        running += itemHeight;
    }
    const int width = std::max(std::min(textWidth, maxWidth), statusWidth + 10);
    return {width, listHeight, listHeight + itemHeight + 10};
}

}  // namespace qev::editor
