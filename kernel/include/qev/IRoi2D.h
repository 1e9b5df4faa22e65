#pragma once
// The 2D regions ("base", "roi2d_int") and ("base", "roi2d_double"): x, y,
// width and height (the right edge is x + width; the double region counts
// fractions of an image's size) and the whole-image flag, also called null:
// a region with the flag set, or of width or height 0, stands for the whole
// image. The order of the operations is fixed, since modules call them by
// position.
#include <cstdint>

#include "qev/BaseValueTypes.h"
#include "qev/IDatatype.h"

namespace Qev {

template <class T>
class IRoi2D_T : public IDatatype {
public:
    // The address of x, y, width, height.
    virtual T* GetValue() = 0;
    virtual const T* GetValue() const = 0;
    virtual void SetValue(T x, T y, T width, T height) = 0;
    virtual void SetWholeImage(bool wholeImage) = 0;
    // The flag, or a width or height of 0.
    virtual bool IsWholeImage() const = 0;

    // The same under the names some callers use.
    void GetRect(T rect[4]) const
    {
        for (int i = 0; i < 4; ++i)
            rect[i] = GetValue()[i];
    }
    void SetRect(const T rect[4]) { SetValue(rect[0], rect[1], rect[2], rect[3]); }
    void SetValue(const T* rect) { SetRect(rect); }
    void SetNull(bool null) { SetWholeImage(null); }
    bool IsNull() const { return IsWholeImage(); }

protected:
    ~IRoi2D_T() = default;
};

class QEV_EXPORT IRoi2DInt : public IRoi2D_T<std::int32_t> {
public:
    using IRoi2D_T::SetValue;
    void SetValue(const ROI_2D_INT& roi) { SetValue(roi.x, roi.y, roi.width, roi.height); }
    ROI_2D_INT GetRoi() const { return {GetValue()[0], GetValue()[1], GetValue()[2], GetValue()[3]}; }

protected:
    ~IRoi2DInt() = default;
};

class QEV_EXPORT IRoi2DDouble : public IRoi2D_T<double> {
public:
    using IRoi2D_T::SetValue;
    void SetValue(const ROI_2D_DOUBLE& roi) { SetValue(roi.x, roi.y, roi.width, roi.height); }

protected:
    ~IRoi2DDouble() = default;
};

}  // namespace Qev
