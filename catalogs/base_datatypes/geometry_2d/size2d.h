#pragma once
// The 2D sizes ("base", "size2d_int") and ("base", "size2d_double"): width and
// height, 0 when new. No init info (message 8003 for one).
//
// Binary form: width and height, two little-endian values of the type (8 or
// 16 bytes). Text form: "0x" and the block's hexadecimal digits.
#include <cstdint>

#include "kernel/datatypes/datatype_impl.h"
#include "qev/ISize2D.h"

namespace Qev {

template <class I, class T>
class CSize2DImpl_T : public CDatatypeImpl<I> {
public:
    explicit CSize2DImpl_T(const OBJECT_CREATIONCTX* context) : CDatatypeImpl<I>(context) {}

    void Init(IDatatypeInitInfo* initInfo) override;
    void Swap(IDatatype* other) override;
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;

    using I::SetValue;
    T* GetValue() override { return m_value; }
    const T* GetValue() const override { return m_value; }
    void SetValue(T width, T height) override
    {
        m_value[0] = width;
        m_value[1] = height;
    }
    T GetWidth() const override { return m_value[0]; }
    T GetHeight() const override { return m_value[1]; }

private:
    T m_value[2] = {};
};

using CSize2DIntImpl = CSize2DImpl_T<ISize2DInt, std::int32_t>;
using CSize2DDoubleImpl = CSize2DImpl_T<ISize2DDouble, double>;

extern template class CSize2DImpl_T<ISize2DInt, std::int32_t>;
extern template class CSize2DImpl_T<ISize2DDouble, double>;

}  // namespace Qev
