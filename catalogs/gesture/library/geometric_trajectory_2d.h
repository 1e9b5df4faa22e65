#pragma once
// The 2D trajectory container (over int or double coordinates) of the 2D
// trajectory datatypes. The transformation matrix lives in the points: a new
// point takes the latest point's matrix, so that all points share the first
// point's matrix unless SetTransformationMatrix or a transformation changes
// them all. The transformations leave the length as it was.
#include "catalogs/gesture/library/trajectory_base.h"
#include "libs/lab_geometry/geometric_point_2d.h"

namespace KRLibs {

template <class T, class P = CKRGeometricPoint2D<T>, class V = CKRGeometricVector2D<T>>
class CKRGeometricTrajectory2D_T : public CKRTrajectoryBase_T<T, P, V>, public ITransformations2D {
    using Base = CKRTrajectoryBase_T<T, P, V>;

public:
    using Base::Base;
    ~CKRGeometricTrajectory2D_T() override = default;

    void AddPoint(const P& point) override
    {
        if (this->Points().empty() || point.GetTransformationMatrix() == this->Points().front().GetTransformationMatrix()) {
            Base::AddPoint(point);
            return;
        }
        P adopted;
        adopted = point;
        adopted.SetTransformationMatrix(this->Points().front().GetTransformationMatrix());
        Base::AddPoint(adopted);
    }

    // ITransformations2D: each operation on every point, in index order.
    void ResetTransformation() override { this->ForEachPoint([](P& p) { p.ResetTransformation(); }); }
    void Rotate(double angle) override { this->ForEachPoint([angle](P& p) { p.Rotate(angle); }); }
    void Translate(double dx, double dy) override { this->ForEachPoint([=](P& p) { p.Translate(dx, dy); }); }
    void Scale(double sx, double sy) override { this->ForEachPoint([=](P& p) { p.Scale(sx, sy); }); }
    void ApplyTransformation() override { this->ForEachPoint([](P& p) { p.ApplyTransformation(); }); }

    // The six values m11, m12, m21, m22, dx, dy for every point; null changes nothing.
    void SetTransformationMatrix(const double* m)
    {
        if (!m)
            return;
        const TransformationMatrix2D matrix{m[0], m[1], m[2], m[3], m[4], m[5]};
        this->ForEachPoint([&](P& p) { p.SetTransformationMatrix(matrix); });
    }
    // The latest point's six values (the identity for an empty container);
    // null writes nothing.
    void GetTransformationMatrix(double* out) const
    {
        if (!out)
            return;
        const TransformationMatrix2D m =
            this->Points().empty() ? TransformationMatrix2D{} : this->Points().front().GetTransformationMatrix();
        const double values[] = {m.m11, m.m12, m.m21, m.m22, m.dx, m.dy};
        for (int i = 0; i < 6; ++i)
            out[i] = values[i];
    }
};

extern template class CKRGeometricTrajectory2D_T<int>;
extern template class CKRGeometricTrajectory2D_T<double>;

}  // namespace KRLibs
