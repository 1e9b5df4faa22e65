#include "catalogs/base_datatypes/geometry_2d/size2d.h"

#include "catalogs/base_datatypes/base_messages.h"
#include "kernel/datatypes/binary_form.h"

namespace Qev {

template <class I, class T>
void CSize2DImpl_T<I, T>::Init(IDatatypeInitInfo* initInfo)
{
    datatypes::RefuseInitInfo(initInfo, base::MSG_GEOMETRIC_NO_INIT_INFO);
}

template <class I, class T>
void CSize2DImpl_T<I, T>::Swap(IDatatype* other)
{
    datatypes::SwapValues(*this, other, &CSize2DImpl_T::m_value);
}

template <class I, class T>
SERIALIZATION_BUFFER* CSize2DImpl_T<I, T>::Serialize()
{
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(sizeof m_value);
    if (buffer)
        datatypes::PayloadWriter(buffer).Put(m_value);
    return buffer;
}

template <class I, class T>
bool CSize2DImpl_T<I, T>::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (datatypes::PayloadSize(buffer) != sizeof m_value)
        return false;
    return datatypes::PayloadReader(buffer).Get(m_value);
}

template class CSize2DImpl_T<ISize2DInt, std::int32_t>;
template class CSize2DImpl_T<ISize2DDouble, double>;

}  // namespace Qev
