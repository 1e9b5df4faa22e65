#include "hosts/editor/interaction/block_windows.h"

namespace qev::editor {

void CBlockWindowState::Open(IBlockWindowFactory* factory, const IBlockWindowFactory::Reporter& report,
                             Qev::IBlockLayoutOperations& layout, CTQPoint centre, const std::string& label)
{
    if (!m_window) {
        if (!factory)
            return;
        m_window = factory->CreateBlockWindow(m_kind, report);
        if (!m_window)
            return;
        m_window->SetPlacementText(m_placement);
    }
    m_window->Open(layout, centre, label);
}

void CBlockWindowState::Close()
{
    if (m_window)
        m_window->Close();
}

void CBlockWindowState::UpdateTitle(const std::string& label)
{
    if (m_window)
        m_window->UpdateTitle(label);
}

void CBlockWindowState::SetVisible(bool visible)
{
    if (m_window)
        m_window->SetVisible(visible);
}

void CBlockWindowState::CloseForDetach()
{
    m_open = IsOpen();
    Close();
}

std::pair<std::string, std::string> CBlockWindowState::GuiStateKeys() const
{
    const std::string prefix = m_kind == BlockWindowKind::About ? "Private.AboutDlg" : "Private.CustomDlg";
    return {prefix + "Pos", prefix + "Open"};
}

std::vector<std::pair<std::string, std::string>> CBlockWindowState::GuiStateEntries()
{
    if (m_window) {
        m_placement = m_window->GetPlacementText();
        m_open = m_window->IsOpen();
    }
    if (m_placement.empty())
        return {};
    const auto [pos, open] = GuiStateKeys();
    return {{pos, m_placement}, {open, m_open ? "1" : "0"}};
}

void CBlockWindowState::LoadGuiState(const std::string& placement, bool open)
{
    m_placement = placement;
    m_open = open;
    if (m_window)
        m_window->SetPlacementText(placement);
}

}  // namespace qev::editor
