#pragma once
// The 2D regions ("base", "roi2d_int") and ("base", "roi2d_double"): x, y,
// width, height and the whole-image flag, all 0 (false) when new. No init info
// (message 8003 for one).
//
// Binary form: the flag as a 32-bit integer (0 or 1), then x, y, width and
// height as little-endian values of the type (20 or 36 bytes). Text form: the
// flag first, then the four values, joined by ";": "1;0;0;640;480" (doubles
// with 17 significant digits).
#include <cstdint>

#include "kernel/datatypes/datatype_impl.h"
#include "qev/IRoi2D.h"

namespace Qev {

template <class I, class T>
class CRoi2DImpl_T : public CDatatypeImpl<I> {
public:
    explicit CRoi2DImpl_T(const OBJECT_CREATIONCTX* context) : CDatatypeImpl<I>(context) {}

    void Init(IDatatypeInitInfo* initInfo) override;
    void Swap(IDatatype* other) override;
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    char* SerializeAsText() override;
    bool UnserializeFromText(const char* text) override;

    using I::SetValue;
    T* GetValue() override { return m_value.rect; }
    const T* GetValue() const override { return m_value.rect; }
    void SetValue(T x, T y, T width, T height) override
    {
        m_value.rect[0] = x;
        m_value.rect[1] = y;
        m_value.rect[2] = width;
        m_value.rect[3] = height;
    }
    void SetWholeImage(bool wholeImage) override { m_value.wholeImage = wholeImage; }
    bool IsWholeImage() const override
    {
        return m_value.wholeImage || m_value.rect[2] == T{0} || m_value.rect[3] == T{0};
    }

private:
    struct Value {
        bool wholeImage = false;
        T rect[4] = {};
    };
    Value m_value;
};

using CRoi2DIntImpl = CRoi2DImpl_T<IRoi2DInt, std::int32_t>;
using CRoi2DDoubleImpl = CRoi2DImpl_T<IRoi2DDouble, double>;

extern template class CRoi2DImpl_T<IRoi2DInt, std::int32_t>;
extern template class CRoi2DImpl_T<IRoi2DDouble, double>;

}  // namespace Qev
