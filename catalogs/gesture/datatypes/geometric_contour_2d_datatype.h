#pragma once
// "IntGeometricContour" and "DoubleGeometricContour": the contour datatype
// base (contour_datatype_base.h) over a 2D geometric container, with its
// matrix behind ITransformations2D.
//
// - Rotate, translate and scale change the matrix only, so the points that
//   GetPoint reports stay the stored ones (the text form, which prints the
//   matrix with every point, changes); apply moves the stored points through
//   the matrix (the int contour truncating) and keeps it. Set and get copy
//   the six values m11, m12, m21, m22, dx, dy (null: nothing).
#include <cstdint>
#include <type_traits>

#include "catalogs/gesture/datatypes/contour_datatype_base.h"
#include "catalogs/gesture/library/geometric_contour_2d.h"

namespace Qev {

template <class I, class InitI, class T, class PI>
class CGeometricContour2DImpl_T
    : public CContourBaseImpl_T<I, InitI, KRLibs::CKRGeometricContour2D_T<KRLibs::CKRGeometricPoint2D<T>>, PI> {
    using Base = CContourBaseImpl_T<I, InitI, KRLibs::CKRGeometricContour2D_T<KRLibs::CKRGeometricPoint2D<T>>, PI>;

public:
    static constexpr const char* kClassID =
        std::is_same_v<T, std::int32_t> ? "IntGeometricContour" : "DoubleGeometricContour";

    explicit CGeometricContour2DImpl_T(const OBJECT_CREATIONCTX* context) : Base(context, kClassID) {}

    void Destroy() override { Base::Destroy(); }
    const char* GetContourClassID() const override { return kClassID; }

    // ---- ITransformations2D -----------------------------------------------------------
    void Rotate(double angle) override { this->Container().Rotate(angle); }
    void Translate(double dx, double dy) override { this->Container().Translate(dx, dy); }
    void Scale(double sx, double sy) override { this->Container().Scale(sx, sy); }
    void ApplyTransformation() override { this->Container().ApplyTransformation(); }
    void ResetTransformation() override { this->Container().ResetTransformation(); }
    void SetTransformationMatrix(const double matrix[6]) override { this->Container().SetTransformationMatrix(matrix); }
    double* GetTransformationMatrix(double matrix[6]) const override
    {
        return this->Container().GetTransformationMatrix(matrix);
    }

protected:
    const char* PointClassID() const override
    {
        return std::is_same_v<T, std::int32_t> ? "point_2d_int" : "point_2d_double";
    }
};

extern template class CGeometricContour2DImpl_T<IIntGeometricContour2D, IIntGeometricContour2DInitInfo, std::int32_t,
                                                IPoint2DInt>;
extern template class CGeometricContour2DImpl_T<IDoubleGeometricContour2D, IDoubleGeometricContour2DInitInfo, double,
                                                IPoint2DDouble>;

using CIntGeometricContour2DImpl =
    CGeometricContour2DImpl_T<IIntGeometricContour2D, IIntGeometricContour2DInitInfo, std::int32_t, IPoint2DInt>;
using CDoubleGeometricContour2DImpl =
    CGeometricContour2DImpl_T<IDoubleGeometricContour2D, IDoubleGeometricContour2DInitInfo, double, IPoint2DDouble>;

}  // namespace Qev
