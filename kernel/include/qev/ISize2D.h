#pragma once
// The 2D sizes ("base", "size2d_int") and ("base", "size2d_double"): a width
// and a height. The order of the operations is fixed, since modules call them
// by position.
#include <cstdint>

#include "qev/BaseValueTypes.h"
#include "qev/IDatatype.h"

namespace Qev {

template <class T>
class ISize2D_T : public IDatatype {
public:
    // The address of the pair (width, height).
    virtual T* GetValue() = 0;
    virtual const T* GetValue() const = 0;
    virtual void SetValue(T width, T height) = 0;
    virtual T GetWidth() const = 0;
    virtual T GetHeight() const = 0;

    // Both from the address of a pair; the setter under the name some callers use.
    void SetValue(const T* pair) { SetValue(pair[0], pair[1]); }
    void SetSize(T width, T height) { SetValue(width, height); }

protected:
    ~ISize2D_T() = default;
};

class QEV_EXPORT ISize2DInt : public ISize2D_T<std::int32_t> {
public:
    using ISize2D_T::SetValue;
    void SetValue(const SIZE_2D_INT& size) { SetValue(size.width, size.height); }
    SIZE_2D_INT GetSize() const { return {GetWidth(), GetHeight()}; }

protected:
    ~ISize2DInt() = default;
};

class QEV_EXPORT ISize2DDouble : public ISize2D_T<double> {
protected:
    ~ISize2DDouble() = default;
};

}  // namespace Qev
