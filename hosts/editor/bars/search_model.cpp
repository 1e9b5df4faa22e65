#include "hosts/editor/bars/search_model.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "hosts/editor/bars/catalog_tree.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/catalog_filters.h"
#include "qev/ICatalog.h"
#include "qev/IKernelCatalogs.h"
#include "qev/IKernelServices.h"
#include "qev/IObjectClass.h"

namespace qev::editor {
namespace {

constexpr const char* kSearchSection = "Search";
constexpr const char* kEntries[] = {"ObjectName",  "ObjectDescr", "LibraryNames", "AuthorName",
                                    "AuthorDescr", "CompanyName", "CompanyDescr", "Licence"};
constexpr const char* kHistorySection = "SearchBar";
constexpr const char* kHistoryEntry = "History";
constexpr char kHistorySeparator = ';';
constexpr char kHistoryEscape = '\\';

std::string Lower(const char* text)
{
    std::string lower = text ? text : "";
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

bool SameTextAnyCase(const char* a, const char* b) { return Lower(a) == Lower(b); }

const char* NameOf(Qev::IObjectClass* c) { return c ? c->GetName() : nullptr; }
const char* DescriptionOf(Qev::IObjectClass* c) { return c ? c->GetDescription() : nullptr; }

class Search {
 public:
    Search(const SearchSettings& settings, const char* text) : m_settings(settings), m_text(text) {}

    void Library(const Qev::ILibrary* library, const char* catalogId)
    {
        if (auto* classes = library->GetBlockClasses())
            for (std::int32_t i = 0; i < classes->GetCount(); ++i)
                Consider(classes->GetAt(i), library, catalogId, CatalogItemKind::BlockClass);
        if (auto* classes = library->GetClasses())
            for (std::int32_t i = 0; i < classes->GetCount(); ++i)
                Consider(classes->GetAt(i), library, catalogId, CatalogItemKind::LibraryClass);
        if (auto* children = library->GetLibraries())
            for (std::int32_t i = 0; i < children->GetCount(); ++i)
                if (const Qev::ILibrary* child = children->GetAt(i))
                    Library(child, catalogId);
    }

    std::vector<SearchResult> Take()
    {
        // Sorted as a sorting tree inserts: by text, any letter case, ties in finding order.
        std::stable_sort(m_results.begin(), m_results.end(), [](const SearchResult& a, const SearchResult& b) {
            return Lower(a.pathText.c_str()) < Lower(b.pathText.c_str());
        });
        // Each canvas object found goes first, above the classes and the objects before it.
        using S = SearchSettings;
        for (int index = 0; index < kGuiObjectCount; ++index) {
            const std::string name = GuiObjectName(index);
            const std::string description = GuiObjectDescription(index);
            if ((m_settings.Has(S::kObjectName) && ContainsText(name.c_str(), m_text)) ||
                (m_settings.Has(S::kObjectDescr) && ContainsText(description.c_str(), m_text))) {
                SearchResult object{CatalogItemKind::GuiObject, name, {}, {}, description, nullptr, index};
                m_results.insert(m_results.begin(), std::move(object));
            }
        }
        return std::move(m_results);
    }

 private:
    void Consider(Qev::ISignedObjectClass* c, const Qev::ILibrary* library, const char* catalogId,
                  CatalogItemKind kind)
    {
        if (!c)
            return;
        std::string path = ClassPathText(library, c->GetName());
        if (!Matches(*c, path))
            return;
        m_results.push_back({kind, std::move(path), c->GetID() ? c->GetID() : "", catalogId ? catalogId : "",
                             c->GetDescription() ? c->GetDescription() : "", c});
    }

    bool Matches(Qev::ISignedObjectClass& c, const std::string& path) const
    {
        const char* id = c.GetID() ? c.GetID() : "";
        for (const SearchResult& found : m_results)
            if (found.classId == id)
                return false;  // the first catalog searched wins
        const SearchSettings& s = m_settings;
        using S = SearchSettings;
        if ((s.Has(S::kObjectName) && ContainsText(c.GetName(), m_text)) ||
            (s.Has(S::kObjectDescr) && ContainsText(c.GetDescription(), m_text)) ||
            (s.Has(S::kLibraryNames) && ContainsText(path.c_str(), m_text)))
            return true;
        if (s.Has(S::kAuthorName) || s.Has(S::kAuthorDescr)) {
            if (auto* authors = c.GetAuthors())
                for (std::int32_t i = 0; i < authors->GetCount(); ++i) {
                    Qev::IObjectClass* author = authors->GetAt(i);
                    if ((s.Has(S::kAuthorName) && ContainsText(NameOf(author), m_text)) ||
                        (s.Has(S::kAuthorDescr) && ContainsText(DescriptionOf(author), m_text)))
                        return true;
                }
        }
        if (s.Has(S::kCompanyName) || s.Has(S::kCompanyDescr)) {
            if (Qev::IObjectClass* company = c.GetCompany())
                if ((s.Has(S::kCompanyName) && ContainsText(NameOf(company), m_text)) ||
                    (s.Has(S::kCompanyDescr) && ContainsText(DescriptionOf(company), m_text)))
                    return true;
        }
        if (s.Has(S::kLicence)) {
            if (Qev::IObjectClass* licence = c.GetLicence())
                if (ContainsText(NameOf(licence), m_text) || ContainsText(DescriptionOf(licence), m_text))
                    return true;
        }
        return false;
    }

    const SearchSettings& m_settings;
    const char* m_text;
    std::vector<SearchResult> m_results;
};

}  // namespace

const char* SearchSettings::EntryName(Criterion criterion) noexcept { return kEntries[criterion]; }

void SearchSettings::Load(const CTQWinAppExt& app)
{
    for (int i = 0; i < kCriterionCount; ++i)
        on[i] = app.GetProfileInt(kSearchSection, kEntries[i], on[i] ? 1 : 0) != 0;
}

void SearchSettings::Save(CTQWinAppExt& app) const
{
    const auto values = ToValues();
    for (int i = 0; i < kCriterionCount; ++i)
        app.WriteProfileInt(kSearchSection, kEntries[i], values[i]);
}

SearchSettings SearchSettings::FromValues(const std::array<int, kCriterionCount>& values) noexcept
{
    SearchSettings settings;
    for (int i = 0; i < kCriterionCount; ++i)
        settings.on[i] = values[i] != 0;
    return settings;
}

std::array<int, SearchSettings::kCriterionCount> SearchSettings::ToValues() const noexcept
{
    std::array<int, kCriterionCount> values{};
    for (int i = 0; i < kCriterionCount; ++i)
        values[i] = on[i] ? 1 : 0;
    return values;
}

bool CSearchHistory::Add(const CTQString& text)
{
    for (const CTQString& entry : m_entries)
        if (SameTextAnyCase(entry, text))
            return false;
    m_entries.push_back(text);
    return true;
}

CTQString CSearchHistory::Join() const { return CTQString::Join(m_entries, kHistorySeparator, kHistoryEscape); }

void CSearchHistory::Split(const CTQString& stored)
{
    m_entries = stored.IsEmpty() ? std::vector<CTQString>{}
                                 : CTQString::Split(stored, kHistorySeparator, kHistoryEscape);
}

void CSearchHistory::Load(const CTQWinAppExt& app) { Split(app.GetProfileString(kHistorySection, kHistoryEntry)); }

void CSearchHistory::Save(CTQWinAppExt& app) const
{
    app.WriteProfileString(kHistorySection, kHistoryEntry, Join());
}

bool ContainsText(const char* a, const char* b) { return Lower(a).find(Lower(b)) != std::string::npos; }

std::string ClassPathText(const Qev::ILibrary* library, const char* className)
{
    std::string path = className ? className : "";
    for (; library; library = library->GetParent()) {
        const char* name = library->GetID();
        if (name && *name)
            path = std::string(name) + "." + path;
    }
    return path;
}

std::vector<SearchResult> SearchClasses(Qev::IKernelServices* services, const CCatalogFilter& filter,
                                        const SearchSettings& settings, const char* text)
{
    if (!text || !*text)
        return {};
    const auto* kernelCatalogs = dynamic_cast<const Qev::IKernelCatalogs*>(services);
    auto* catalogs = kernelCatalogs ? kernelCatalogs->GetCatalogs() : nullptr;
    Search search(settings, text);
    if (catalogs)
        for (std::int32_t i = 0; i < catalogs->GetCount(); ++i) {
            Qev::ICatalog* catalog = catalogs->GetAt(i);
            if (!catalog || !filter.Matches(catalog->GetID()))
                continue;
            if (const Qev::ILibrary* root = catalog->GetLibrary())
                search.Library(root, catalog->GetID());
        }
    return search.Take();
}

}  // namespace qev::editor
