#include "hosts/editor/core/catalog_filters.h"

#include <algorithm>

#include "common/base/exceptions.h"
#include "hosts/editor/core/app_ext.h"
#include "hosts/editor/core/editor_strings.h"
#include "hosts/editor/core/reg_key.h"

namespace {

using namespace qev::editor;

constexpr const char* kNumFilters = "NumCatalogFilters";
constexpr const char* kFilterName = "FilterName";
constexpr const char* kPositive = "PositiveFilter";
constexpr const char* kNumCatalogs = "NumCatalogs";

struct BuiltInFilter {
    unsigned nameId;
    std::vector<const char*> catalogs;
    bool include;
};

const BuiltInFilter kBuiltInFilters[] = {
    {IDS_FILTER_NONE, {}, false},
    {IDS_FILTER_KERNEL, {"kernel"}, true},
    {IDS_FILTER_SYSTEM, {"system"}, true},
    {IDS_FILTER_EMBEDDED, {"kernel", "system"}, true},
    {IDS_FILTER_LEGACY, {"legacy"}, true},
    {IDS_FILTER_ALL_BUT_LEGACY, {"legacy"}, false},
    {IDS_FILTER_USER, {"system", "kernel", "legacy"}, false},
};

CTQString FilterKey(const char* section, int index)
{
    CTQString key;
    key.Format("%s\\Filter%i", section, index);
    return key;
}

}  // namespace

bool CCatalogFilter::Matches(const char* catalogId) const
{
    const bool listed = std::any_of(m_catalogs.begin(), m_catalogs.end(),
                                    [&](const CTQString& id) { return id == CTQString(catalogId); });
    return listed == m_include;
}

CCatalogFilterList::CCatalogFilterList()
{
    for (const BuiltInFilter& f : kBuiltInFilters) {
        const char* name = FindEditorString(f.nameId);
        m_filters.push_back(std::make_unique<CCatalogFilter>(
            CTQString(name), std::vector<CTQString>(f.catalogs.begin(), f.catalogs.end()), f.include, true));
    }
}

CCatalogFilterList::CCatalogFilterList(const CCatalogFilterList& other)
{
    for (const auto& f : other.m_filters)
        m_filters.push_back(std::make_unique<CCatalogFilter>(*f));
}

CCatalogFilterList& CCatalogFilterList::operator=(const CCatalogFilterList& other)
{
    if (this != &other) {
        CCatalogFilterList copy(other);
        m_filters.swap(copy.m_filters);
    }
    return *this;
}

CCatalogFilter& CCatalogFilterList::Add(const char* name, std::vector<CTQString> catalogs, bool include)
{
    if (!IsNameFree(nullptr, name))
        throw CTQLogicException(FindEditorString(IDS_DUPLICATE_FILTER_NAME));
    m_filters.push_back(std::make_unique<CCatalogFilter>(CTQString(name), std::move(catalogs), include));
    return *m_filters.back();
}

CCatalogFilter& CCatalogFilterList::AddNew()
{
    for (int i = 1;; ++i) {
        const CTQString name = tqc::NumberedName(FindEditorString(IDS_NEW_FILTER), i);
        if (IsNameFree(nullptr, name))
            return Add(name, {}, true);
    }
}

void CCatalogFilterList::Remove(const char* name)
{
    const auto found = std::find_if(m_filters.begin(), m_filters.end(),
                                    [&](const auto& f) { return f->GetName() == CTQString(name); });
    if (found == m_filters.end())
        throw CTQLogicException("Unknown catalog filter");
    if ((*found)->IsBuiltIn())
        throw CTQLogicException("A built-in catalog filter cannot be removed");
    m_filters.erase(found);
}

CCatalogFilter& CCatalogFilterList::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        throw CTQIndexException(index, 0, GetCount() - 1);
    return *m_filters[static_cast<std::size_t>(index)];
}

CCatalogFilter& CCatalogFilterList::Find(const char* name) const
{
    for (const auto& f : m_filters)
        if (f->GetName() == CTQString(name))
            return *f;
    throw CTQLogicException("Unknown catalog filter");
}

bool CCatalogFilterList::IsNameFree(const CCatalogFilter* filter, const char* name) const
{
    return std::none_of(m_filters.begin(), m_filters.end(),
                        [&](const auto& f) { return f.get() != filter && f->GetName() == CTQString(name); });
}

void CCatalogFilterList::RemoveUserFilters()
{
    std::erase_if(m_filters, [](const auto& f) { return !f->IsBuiltIn(); });
}

void CCatalogFilterList::Assign(const CCatalogFilterList& other)
{
    if (this == &other)
        return;
    RemoveUserFilters();
    for (const auto& f : other.m_filters)
        if (!f->IsBuiltIn())
            m_filters.push_back(std::make_unique<CCatalogFilter>(*f));
}

int CCatalogFilterList::GetUserCount() const noexcept
{
    return static_cast<int>(std::count_if(m_filters.begin(), m_filters.end(), [](const auto& f) { return !f->IsBuiltIn(); }));
}

void CCatalogFilterList::Load(const CTQWinAppExt& app, const char* section)
{
    // The counts come from the file: what they promise beyond the stored keys
    // and values is not there, and is not made up (a huge count would never end).
    const int count = app.GetProfileInt(section, kNumFilters, 0);
    for (int i = 0; i < count; ++i) {
        const CTQString key = FilterKey(section, i);
        if (!app.HasSection(key))
            break;
        std::vector<CTQString> catalogs;
        const int catalogCount = app.GetProfileInt(key, kNumCatalogs, 0);
        for (int c = 0; c < catalogCount; ++c) {
            const CTQString entry = tqc::NumberedName("Catalog%i", c);
            if (!app.HasProfileEntry(key, entry))
                break;
            catalogs.push_back(app.GetProfileString(key, entry));
        }
        m_filters.push_back(std::make_unique<CCatalogFilter>(app.GetProfileString(key, kFilterName),
                                                             std::move(catalogs),
                                                             app.GetProfileInt(key, kPositive, 1) != 0));
    }
}

void CCatalogFilterList::Save(CTQWinAppExt& app, const char* section) const
{
    int index = 0;
    for (const auto& f : m_filters) {
        if (f->IsBuiltIn())
            continue;
        const CTQString key = FilterKey(section, index++);
        app.WriteProfileString(key, kFilterName, f->GetName());
        app.WriteProfileInt(key, kPositive, f->IsInclude() ? 1 : 0);
        app.WriteProfileInt(key, kNumCatalogs, static_cast<int>(f->GetCatalogs().size()));
        for (std::size_t c = 0; c < f->GetCatalogs().size(); ++c)
            app.WriteProfileString(key, tqc::NumberedName("Catalog%i", static_cast<int>(c)), f->GetCatalogs()[c]);
    }
    app.WriteProfileInt(section, kNumFilters, index);
}
