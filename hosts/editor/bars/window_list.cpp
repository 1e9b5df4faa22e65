#include "hosts/editor/bars/window_list.h"

#include <algorithm>

namespace qev::editor {

constexpr std::size_t kMaxTitle = 255;

void CTQWindowListModel::Fill()
{
    m_entries.clear();
    const ChildWindow active = m_area.GetActive();
    for (ChildWindow window : m_area.GetWindows())
        m_entries.push_back({window, m_area.GetTitle(window).substr(0, kMaxTitle), window == active});
}

int CTQWindowListModel::GetSelectedCount() const
{
    return static_cast<int>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.selected; }));
}

bool CTQWindowListModel::IsEnabled(int button) const
{
    const int selected = GetSelectedCount();
    switch (button) {
        case kCloseWindows:
        case kSave:
        case kMinimize:
            return selected > 0;
        case kTileHorizontally:
        case kTileVertically:
        case kCascade:
            return selected > 1;
        case kActivate:
            return selected == 1;
        default:
            return false;
    }
}

bool CTQWindowListModel::Run(int button)
{
    if (!IsEnabled(button))
        return false;
    switch (button) {
        case kActivate:
            return ActivateSelected();
        case kTileHorizontally:
        case kTileVertically:
        case kCascade:
            Arrange(button);
            break;
        case kMinimize:
            MinimizeSelected();
            break;
        case kCloseWindows:
            CloseSelected();
            break;
        case kSave:
            SaveSelected();
            break;
        default:
            break;
    }
    return false;
}

bool CTQWindowListModel::ActivateSelected()
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.selected; });
    if (m_area.IsMinimized(it->window))
        m_area.Restore(it->window);
    m_area.Activate(it->window);
    return true;
}

void CTQWindowListModel::Arrange(int button)
{
    // The chosen windows are arranged; every other one is put out of the way.
    m_area.LockUpdates(true);
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->selected)
            m_area.Restore(it->window);
        else
            m_area.Minimize(it->window);
    }
    if (button == kTileHorizontally)
        m_area.TileHorizontally();
    else if (button == kTileVertically)
        m_area.TileVertically();
    else
        m_area.Cascade();
    m_area.LockUpdates(false);
}

void CTQWindowListModel::MinimizeSelected()
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it)
        if (it->selected)
            m_area.Minimize(it->window);
    Fill();
}

void CTQWindowListModel::CloseSelected()
{
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (!it->selected)
            continue;
        m_area.Close(it->window);
        // A window that refused to close stops the closing there.
        const std::vector<ChildWindow> windows = m_area.GetWindows();
        if (std::find(windows.begin(), windows.end(), it->window) != windows.end())
            break;
    }
    Fill();
}

void CTQWindowListModel::SaveSelected()
{
    for (const Entry& entry : m_entries)
        if (entry.selected)
            m_area.Save(entry.window);
    Fill();
}

}  // namespace qev::editor
