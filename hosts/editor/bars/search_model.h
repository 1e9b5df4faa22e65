#pragma once
// The search bar without the toolkit: what is searched (the "Search" settings),
// the history of searched texts with its stored form, and the search itself
// over the kernel's catalogs and the canvas objects, giving one result per class
// or object found.
#include <array>
#include <string>
#include <vector>

#include "common/text/tq_string.h"
#include "hosts/editor/bars/canvas_drop.h"

class CTQWinAppExt;
class CCatalogFilter;

namespace Qev {
class IKernelServices;
class ILibrary;
class IObjectClass;
}  // namespace Qev

namespace qev::editor {

// What a search looks at, each on or off; stored as the "Search" section's
// values. The options dialog's Search page edits one of these.
struct SearchSettings {
    enum Criterion : int {
        kObjectName,
        kObjectDescr,
        kLibraryNames,
        kAuthorName,
        kAuthorDescr,
        kCompanyName,
        kCompanyDescr,
        kLicence,
        kCriterionCount
    };
    std::array<bool, kCriterionCount> on{true, true, true, true, true, true, true, true};

    bool Has(Criterion criterion) const noexcept { return on[criterion]; }
    // The value names in the "Search" section, in criterion order.
    static const char* EntryName(Criterion criterion) noexcept;
    // An absent value keeps what the member holds.
    void Load(const CTQWinAppExt& app);
    void Save(CTQWinAppExt& app) const;
    // The same values as the editor settings keep them (0 or 1 each).
    static SearchSettings FromValues(const std::array<int, kCriterionCount>& values) noexcept;
    std::array<int, kCriterionCount> ToValues() const noexcept;
};

// The texts searched, oldest first, one entry per text whatever its letter case.
class CSearchHistory {
 public:
    // Appends the text unless an entry equals it (case-insensitive); true when appended.
    bool Add(const CTQString& text);
    void Clear() noexcept { m_entries.clear(); }
    const std::vector<CTQString>& Entries() const noexcept { return m_entries; }

    // The stored form: the entries joined with ";", "\" escaping.
    CTQString Join() const;
    void Split(const CTQString& stored);
    // "SearchBar" / "History" of the application's settings.
    void Load(const CTQWinAppExt& app);
    void Save(CTQWinAppExt& app) const;

 private:
    std::vector<CTQString> m_entries;
};

// Whether b is found in a, both lower-cased; a null text counts as empty.
bool ContainsText(const char* a, const char* b);
// The class name behind the names of the libraries from `library` up to the
// root, each followed by "." (libraries without a name add nothing).
std::string ClassPathText(const Qev::ILibrary* library, const char* className);

// A block class, a library's other class or a canvas object (kinds 2, 3, 4).
struct SearchResult {
    CatalogItemKind kind = CatalogItemKind::BlockClass;
    std::string pathText;  // the item's text and the label of a block made from it
    std::string classId;
    std::string catalogId;
    std::string description;  // the item's tip
    Qev::IObjectClass* objectClass = nullptr;
    int guiObject = -1;  // kind 4: the canvas object's index

    // What a drag of the result carries onto a canvas.
    CanvasDropItem DropItem() const { return {kind, catalogId, classId, pathText, guiObject}; }
};

// The canvas objects whose name (ObjectName) or description (ObjectDescr) holds
// the text, object 1 before object 0; then the classes of the catalogs the
// filter accepts (in the kernel's order) that match the text by the settings, a
// class id found again in a later catalog left out, sorted by path text. An
// empty text finds nothing.
std::vector<SearchResult> SearchClasses(Qev::IKernelServices* services, const CCatalogFilter& filter,
                                        const SearchSettings& settings, const char* text);

}  // namespace qev::editor
