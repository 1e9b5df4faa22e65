#pragma once
// The kernel catalog's labelled set: datatypes of one element class, each stored
// under a text label, in byte-wise label order.
#include <cstdint>

#include "qev/IDatatype.h"
#include "qev/ILabelledCollection.h"

namespace Qev {

class QEV_EXPORT ILabelledSet : public IDatatype, public ILabelledCollectionBase<IDatatype> {
public:
    // Inserts a clone of the item; a label already present keeps its element.
    virtual iterator_type* AddItem(const char* label, IDatatype* item) = 0;

protected:
    ~ILabelledSet() = default;
};

// The items of a labelled set as two arrays in label order, for a reader that
// walks every item at each execution; reached by cast from the set. While
// the items version stays what it was, the set holds the same item objects
// (so of the same classes) under the same labels, and the arrays got before
// stay valid: the reader need not compare labels or ask classes again.
class QEV_EXPORT ILabelledItemArrays {
public:
    // A new number after every item added, removed or stored anew (also when
    // the set's items are exchanged, copied in or read from a form); a change
    // of an item's value keeps it. Never 0.
    virtual std::uint64_t GetItemsVersion() const = 0;
    // The number of items; `items` and `labels`, where not null, receive
    // arrays of that many, in label order, lent by the set.
    virtual std::int32_t GetItemArrays(IDatatype* const** items, const char* const** labels) const = 0;

protected:
    ~ILabelledItemArrays() = default;
};

}  // namespace Qev
