#pragma once
// The kernel catalog's labelled set: datatypes of one element class, each stored
// under a text label, in byte-wise label order.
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

}  // namespace Qev
