#pragma once
// The property bar's model: which tabs it has ("Params", "Descr" and, while
// profiling is enabled, "Profiling") and which page is shown; the description
// page's two sets of texts (of the patch view's selection and of the catalog
// entry) and the credits text of a block class.
#include <string>
#include <vector>

namespace qev::editor {

class CPropertyBarTabs {
 public:
    static constexpr int kParams = 0;
    static constexpr int kDescr = 1;
    static constexpr int kProfiling = 2;

    int GetTabCount() const noexcept { return m_profilingTab ? 3 : 2; }
    bool HasProfilingTab() const noexcept { return m_profilingTab; }
    int GetShownPage() const noexcept { return m_shown; }

    // Adds or removes the "Profiling" tab; removing it while its page is shown
    // shows "Params". True when the tabs changed.
    bool ShowProfilingTab(bool show);
    // The stored tab at creation: clamped to 2, and "Params" for the profiling
    // tab when it is absent.
    void ShowStoredTab(int stored);
    // A tab chosen by the user; a negative index changes nothing.
    void SelectTab(int index);

 private:
    bool m_profilingTab = false;
    int m_shown = kParams;
};

struct DescriptionTexts {
    std::string title;
    std::string shortText;
    std::string longText;
};

class CDescriptionPageModel {
 public:
    static constexpr int kSelection = 0;
    static constexpr int kCatalog = 1;

    void SetSelectionTexts(DescriptionTexts texts) { m_sets[kSelection] = std::move(texts); }
    void SetCatalogTexts(DescriptionTexts texts) { m_sets[kCatalog] = std::move(texts); }
    // True when the source changed (the page is then refreshed).
    bool SetSource(int source);
    int GetSource() const noexcept { return m_source; }
    void SetDetailed(bool detailed) noexcept { m_detailed = detailed; }
    bool IsDetailed() const noexcept { return m_detailed; }

    const std::string& GetTitle() const { return m_sets[m_source].title; }
    const std::string& GetText() const { return m_detailed ? m_sets[m_source].longText : m_sets[m_source].shortText; }

 private:
    DescriptionTexts m_sets[2];
    int m_source = kSelection;
    bool m_detailed = false;
};

// A name and a description: the company or an author of a block class.
struct CreditEntry {
    std::string name;
    std::string description;
};

// The credits dialog's title ("Credits for <class>") and text: the company
// (or "<No Company Information>"), an empty line, then the authors (or
// "<No Author Information>").
std::string CreditsTitle(const std::string& className);
std::string CreditsText(const CreditEntry* company, const std::vector<CreditEntry>& authors);

}  // namespace qev::editor
