#pragma once
// "IntGeometricTrajectory2D" and "DoubleGeometricTrajectory2D": the
// trajectory datatype base (trajectory_datatype_base.h) over a 2D geometric
// container, with the transformation that every point shares.
//
// - The ITransformations2D operations act on every stored point's matrix
//   (ApplyTransformation moves the stored coordinates, the int trajectory
//   truncating them, and resets the matrices; the length stays).
//   SetTransformationMatrix gives every point the matrix (null changes
//   nothing); GetTransformationMatrix gives the latest point's, the identity
//   for an empty trajectory. A point added takes the latest point's matrix.
// - The kinematic and path features use the stored coordinates.
// - AverageCurvature is not available for 2D trajectories (a logic
//   exception); the 3D curvature parameters are kept but unused.
// - CopyFrom also gives every copied point the source's matrix.
#include <cstdint>
#include <type_traits>

#include "catalogs/gesture/datatypes/trajectory_datatype_base.h"
#include "catalogs/gesture/library/geometric_trajectory_2d.h"

namespace Qev {

// The 2D trajectory datatypes' common layer over a 2D container C: the
// transformations, and the matrix that copies take.
template <class I, class InitI, class C, class PI, class VI>
class CTrajectory2DImpl_T : public CTrajectoryBaseImpl_T<I, InitI, C, PI, VI> {
    using Base = CTrajectoryBaseImpl_T<I, InitI, C, PI, VI>;

public:
    using Base::Base;

    void Destroy() override { Base::Destroy(); }

    // ---- ITransformations2D -----------------------------------------------------------
    void Rotate(double angle) override { this->Container().Rotate(angle); }
    void Translate(double dx, double dy) override { this->Container().Translate(dx, dy); }
    void Scale(double sx, double sy) override { this->Container().Scale(sx, sy); }
    void ApplyTransformation() override { this->Container().ApplyTransformation(); }
    void ResetTransformation() override { this->Container().ResetTransformation(); }
    void SetTransformationMatrix(const double matrix[6]) override { this->Container().SetTransformationMatrix(matrix); }
    double* GetTransformationMatrix(double matrix[6]) const override
    {
        this->Container().GetTransformationMatrix(matrix);
        return matrix;
    }

protected:
    void CopyAlso(I& source) override
    {
        double matrix[6];
        source.GetTransformationMatrix(matrix);
        this->Container().SetTransformationMatrix(matrix);
    }
};

template <class I, class InitI, class T, class PI, class VI>
class CGeometricTrajectory2DImpl_T
    : public CTrajectory2DImpl_T<I, InitI, KRLibs::CKRGeometricTrajectory2D_T<T>, PI, VI> {
    using Base = CTrajectory2DImpl_T<I, InitI, KRLibs::CKRGeometricTrajectory2D_T<T>, PI, VI>;

public:
    static constexpr const char* kClassID =
        std::is_same_v<T, std::int32_t> ? "IntGeometricTrajectory2D" : "DoubleGeometricTrajectory2D";

    explicit CGeometricTrajectory2DImpl_T(const OBJECT_CREATIONCTX* context) : Base(context, kClassID) {}

    void Destroy() override { Base::Destroy(); }

protected:
    const char* PointClassID() const override
    {
        return std::is_same_v<T, std::int32_t> ? "point_2d_int" : "point_2d_double";
    }
};

extern template class CGeometricTrajectory2DImpl_T<IIntGeometricTrajectory2D, IIntGeometricTrajectory2DInitInfo,
                                                   std::int32_t, IPoint2DInt, IVector2DInt>;
extern template class CGeometricTrajectory2DImpl_T<IDoubleGeometricTrajectory2D, IDoubleGeometricTrajectory2DInitInfo,
                                                   double, IPoint2DDouble, IVector2DDouble>;

using CIntGeometricTrajectory2DImpl =
    CGeometricTrajectory2DImpl_T<IIntGeometricTrajectory2D, IIntGeometricTrajectory2DInitInfo, std::int32_t,
                                 IPoint2DInt, IVector2DInt>;
using CDoubleGeometricTrajectory2DImpl =
    CGeometricTrajectory2DImpl_T<IDoubleGeometricTrajectory2D, IDoubleGeometricTrajectory2DInitInfo, double,
                                 IPoint2DDouble, IVector2DDouble>;

}  // namespace Qev
