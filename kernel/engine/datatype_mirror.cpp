#include "kernel/engine/datatype_mirror.h"

#include "kernel/objects/datatype_helpers.h"
#include "qev/IScalarDatatypes.h"

namespace Qev {
namespace {

template <class I>
void CopyValueOf(void* to, const void* from)
{
    static_cast<I*>(to)->SetValue(static_cast<const I*>(from)->GetValue());
}

// The typed copy when both objects are an I.
template <class I>
bool Typed(IDatatype* to, IDatatype* from, void*& typedTo, const void*& typedFrom, void (*&copy)(void*, const void*))
{
    I* target = dynamic_cast<I*>(to);
    const I* source = dynamic_cast<const I*>(from);
    if (!target || !source)
        return false;
    typedTo = target;
    typedFrom = source;
    copy = &CopyValueOf<I>;
    return true;
}

}  // namespace

void CDatatypeMirror::Choose(IDatatype* source)
{
    m_source = source;
    m_sourceClass = source->GetClass();
    m_copyValue = nullptr;
    IDatatype* copy = m_copy.get();
    Typed<IInt>(copy, source, m_to, m_from, m_copyValue) || Typed<IDouble>(copy, source, m_to, m_from, m_copyValue) ||
        Typed<IBool>(copy, source, m_to, m_from, m_copyValue) ||
        Typed<IByte>(copy, source, m_to, m_from, m_copyValue) ||
        Typed<ITime>(copy, source, m_to, m_from, m_copyValue);
}

void CDatatypeMirror::Update(IDatatype* source)
{
    if (source != m_source || source->GetClass() != m_sourceClass)
        Choose(source);
    if (!m_copyValue) {
        CopyDatatype(m_copy.get(), source);
        return;
    }
    m_copyValue(m_to, m_from);
    CopyTimeAttributes(m_copy.get(), source);
}

}  // namespace Qev
