#pragma once
// Catalog filters: which catalogs' blocks the catalog bar shows. The list
// always begins with seven built-in filters; the user's own follow them and are
// kept in the settings below a section, as "Filter%i" sub-keys.
#include <memory>
#include <string>
#include <vector>

#include "common/text/tq_string.h"

class CTQWinAppExt;

class CCatalogFilter {
 public:
    CCatalogFilter(CTQString name, std::vector<CTQString> catalogs, bool include, bool builtIn = false)
        : m_name(std::move(name)), m_catalogs(std::move(catalogs)), m_include(include), m_builtIn(builtIn)
    {
    }

    // Whether the catalog is listed (ids compared with case), inverted for an exclude filter.
    bool Matches(const char* catalogId) const;

    const CTQString& GetName() const noexcept { return m_name; }
    void SetName(const char* name) { m_name = name; }
    const std::vector<CTQString>& GetCatalogs() const noexcept { return m_catalogs; }
    void SetCatalogs(std::vector<CTQString> catalogs) { m_catalogs = std::move(catalogs); }
    bool IsInclude() const noexcept { return m_include; }
    void SetInclude(bool include) noexcept { m_include = include; }
    bool IsBuiltIn() const noexcept { return m_builtIn; }

 private:
    CTQString m_name;
    std::vector<CTQString> m_catalogs;
    bool m_include;
    bool m_builtIn;
};

class CCatalogFilterList {
 public:
    // The seven built-in filters, named from the editor's string table.
    CCatalogFilterList();
    CCatalogFilterList(const CCatalogFilterList& other);
    CCatalogFilterList& operator=(const CCatalogFilterList& other);

    // Appends a user filter; CTQLogicException when the name is taken.
    CCatalogFilter& Add(const char* name, std::vector<CTQString> catalogs, bool include);
    // Appends an empty include filter "New Filter %i" with the smallest free i from 1.
    CCatalogFilter& AddNew();
    // Removes a user filter; CTQLogicException when the name is unknown or built in.
    void Remove(const char* name);
    // CTQIndexException outside 0 ... count-1.
    CCatalogFilter& GetAt(int index) const;
    // CTQLogicException when no filter has the name.
    CCatalogFilter& Find(const char* name) const;
    // True when no filter but `filter` (may be null) has the name.
    bool IsNameFree(const CCatalogFilter* filter, const char* name) const;
    void RemoveUserFilters();
    // RemoveUserFilters, then copies of the other list's user filters.
    void Assign(const CCatalogFilterList& other);
    int GetCount() const noexcept { return static_cast<int>(m_filters.size()); }
    int GetUserCount() const noexcept;

    // The user filters below `section` (read without a check of their names).
    void Load(const CTQWinAppExt& app, const char* section);
    void Save(CTQWinAppExt& app, const char* section) const;

 private:
    std::vector<std::unique_ptr<CCatalogFilter>> m_filters;
};
