#include "hosts/editor/bars/property_bar_model.h"

#include <algorithm>

#include "hosts/editor/bars/bar_strings.h"

namespace qev::editor {

bool CPropertyBarTabs::ShowProfilingTab(bool show)
{
    if (show == m_profilingTab)
        return false;
    m_profilingTab = show;
    if (!show && m_shown == kProfiling)
        m_shown = kParams;
    return true;
}

void CPropertyBarTabs::ShowStoredTab(int stored)
{
    int index = std::clamp(stored, 0, kProfiling);
    if (index == kProfiling && !m_profilingTab)
        index = kParams;
    m_shown = index;
}

void CPropertyBarTabs::SelectTab(int index)
{
    if (index >= 0 && index < GetTabCount())
        m_shown = index;
}

bool CDescriptionPageModel::SetSource(int source)
{
    if (source == m_source || (source != kSelection && source != kCatalog))
        return false;
    m_source = source;
    return true;
}

std::string CreditsTitle(const std::string& className)
{
    return FormatBarString(IDS_CREDITS_TITLE, className.c_str());
}

std::string CreditsText(const CreditEntry* company, const std::vector<CreditEntry>& authors)
{
    std::string text;
    if (company)
        text += BarString(IDS_CREDITS_COMPANY) + company->name + "\n" + company->description + "\n";
    else
        text += BarString(IDS_CREDITS_NO_COMPANY);
    text += "\n";
    if (authors.empty()) {
        text += BarString(IDS_CREDITS_NO_AUTHOR);
    } else {
        text += BarString(IDS_CREDITS_AUTHORS);
        for (const CreditEntry& author : authors)
            text += "\n" + author.name + "\n" + author.description + "\n";
    }
    return text;
}

}  // namespace qev::editor
