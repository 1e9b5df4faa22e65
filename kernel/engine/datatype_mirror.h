#pragma once
// A private copy of a shared output's object that the engine keeps current for
// an input of another block (a fan-out clone). Scalars that hold one value and
// nothing else (bool, byte, int, double, time) are copied through the
// interface that both objects have, found once when the source is first met:
// a cast at every pass would compare type names across modules. Other
// datatypes are copied through ISerialize::CopyFrom.
#include "kernel/patch/counted.h"
#include "qev/IDatatype.h"

namespace Qev {

class CDatatypeMirror {
public:
    // The mirror holds the copy; the caller keeps the source alive.
    explicit CDatatypeMirror(IDatatype* copy) : m_copy(copy) {}
    IDatatype* Get() const { return m_copy.get(); }
    // The copy takes the source's value and time attributes.
    void Update(IDatatype* source);

private:
    using CopyValue = void (*)(void* to, const void* from);
    void Choose(IDatatype* source);

    counted<IDatatype> m_copy;
    // The source that the typed copy below was chosen for, and its class: an
    // object of another class at the same address is chosen for afresh.
    const IDatatype* m_source = nullptr;
    const IObjectClass* m_sourceClass = nullptr;
    CopyValue m_copyValue = nullptr;  // null: ISerialize::CopyFrom
    void* m_to = nullptr;
    const void* m_from = nullptr;
};

}  // namespace Qev
