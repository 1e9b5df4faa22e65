#pragma once
// A walk over the items of a labelled set with a function instead of a
// visitor class of one's own.
#include "qev/ILabelledSet.h"

namespace Qev::gesture {

// Calls `visit` with the label and item of every item of the set, in the
// set's order.
template <class F>
void ForEachItem(ILabelledSet& set, F visit)
{
    class Visitor final : public ILabelledCollectionConstVisitor<IDatatype> {
    public:
        explicit Visitor(F& f) : m_f(f) {}
        bool Visit(const char* label, IDatatype* item) override
        {
            m_f(label, item);
            return true;
        }

    private:
        F& m_f;
    } visitor(visit);
    set.Accept(&visitor);
}

// Whether two labels hold the same text: a byte loop inlined where it is
// called, cheaper than a library call for labels of a few bytes.
inline bool SameLabel(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

}  // namespace Qev::gesture
