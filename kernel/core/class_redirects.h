#pragma once
// Old block and datatype ids mapped to the ids their classes have today, so that
// patches saved by earlier versions still find their classes.
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace Qev {

// (catalog id, class id), compared byte for byte.
using ClassIdPair = std::pair<std::string, std::string>;

class ClassRedirectTable {
public:
    struct Row {
        const char* oldCatalogID;
        const char* oldClassID;
        const char* newCatalogID;
        const char* newClassID;
    };

    template <std::size_t N>
    explicit ClassRedirectTable(const Row (&rows)[N])
    {
        for (const Row& row : rows) {
            const auto entry =
                m_table.emplace(ClassIdPair(row.oldCatalogID, row.oldClassID), ClassIdPair(row.newCatalogID, row.newClassID))
                    .first;
            m_oldClassIDs.insert(entry->first.second);
        }
    }

    // Not copied: the set of class ids refers to the table's own keys.
    ClassRedirectTable(const ClassRedirectTable&) = delete;
    ClassRedirectTable& operator=(const ClassRedirectTable&) = delete;

    // The redirected pair, or the pair unchanged. Applied once: a result that is
    // itself a key is not looked up again.
    ClassIdPair Redirect(ClassIdPair ids) const;
    std::size_t GetSize() const { return m_table.size(); }

private:
    std::map<ClassIdPair, ClassIdPair> m_table;
    // The class ids of the table's keys: most ids asked are none of them.
    std::unordered_set<std::string_view> m_oldClassIDs;
};

// Old block ids that two classes were stored under, told apart by a pin that
// only one of them has: a stored block of the id whose stored signature
// holds the pin is made of the row's class.
struct StoredFormRedirect {
    const char* catalogID;
    const char* classID;
    const char* pinID;
    const char* newCatalogID;
    const char* newClassID;
};

// Both tables of the kernel services, and the stored forms. Null ids are
// taken as empty.
class ClassRedirects {
public:
    ClassRedirects();

    ClassIdPair RedirectBlockClass(const char* catalogID, const char* classID) const;
    // The row for a stored block of (catalog id, class id), its ids first
    // passed through the block table, whose stored signature holds the pin;
    // null when there is none.
    const StoredFormRedirect* FindStoredForm(const char* catalogID, const char* classID, const char* pinID) const;
    // Whether some row is for a stored block of (catalog id, class id), its
    // ids passed through the block table as FindStoredForm passes them.
    bool HasStoredForms(const char* catalogID, const char* classID) const;
    ClassIdPair RedirectDatatypeClass(const char* catalogID, const char* classID) const;

    const ClassRedirectTable& GetBlockTable() const { return m_blocks; }
    const ClassRedirectTable& GetDatatypeTable() const { return m_datatypes; }

private:
    ClassRedirectTable m_blocks;
    ClassRedirectTable m_datatypes;
};

}  // namespace Qev
