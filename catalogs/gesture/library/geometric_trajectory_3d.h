#pragma once
// The 3D trajectory container (over int or double coordinates) of the 3D
// trajectory datatypes: a new point takes the latest point's matrix, as in
// 2D; the transformations are forwarded to every point and leave the length
// as it was; the average curvature is the plane-fit estimate of
// plane_fit_curvature.h over the stored points, with the container's search
// radius, NaN fraction and invalid value.
#include <array>
#include <memory>

#include "catalogs/gesture/library/plane_fit_curvature.h"
#include "catalogs/gesture/library/trajectory_base.h"
#include "libs/lab_geometry/geometric_point_3d.h"

namespace KRLibs {

template <class T, class P = CKRGeometricPoint3D<T>, class V = CKRGeometricVector3D<T>>
class CKRGeometricTrajectory3D_T : public CKRTrajectoryBase_T<T, P, V>, public ITransformations3D {
    using Base = CKRTrajectoryBase_T<T, P, V>;

public:
    CKRGeometricTrajectory3D_T(const char* label, double sampleRate)
        : Base(label, sampleRate), m_curvature(std::make_unique<CKRPlaneFitCurvature>())
    {
    }
    ~CKRGeometricTrajectory3D_T() override = default;

    void AddPoint(const P& point) override
    {
        if (this->Points().empty()) {
            Base::AddPoint(point);
            return;
        }
        std::array<double, 16> latest;
        std::array<double, 16> offered;
        this->Points().front().GetTransformationMatrix(latest);
        point.GetTransformationMatrix(offered);
        bool same = true;
        for (std::size_t i = 0; i < latest.size(); ++i)
            same = same && offered[i] == latest[i];  // NaN differs from everything
        if (same) {
            Base::AddPoint(point);
            return;
        }
        P adopted;
        adopted = point;
        adopted.SetTransformationMatrix(latest);
        Base::AddPoint(adopted);
    }

    double AverageCurvature() override
    {
        const auto& points = this->Points();
        m_curvature->Reset(points.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            m_curvature->SetPoint(i, static_cast<double>(points[i].GetComponent(0)),
                                  static_cast<double>(points[i].GetComponent(1)),
                                  static_cast<double>(points[i].GetComponent(2)));
        return m_curvature->Average(this->Get3DCurvatureSearchRadius(), this->Get3DCurvatureNaNFraction(),
                                    this->Get3DCurvatureInvalidValue());
    }

    // ITransformations3D: each operation on every point, in index order.
    void RotateX(double angle) override { this->ForEachPoint([=](P& p) { p.RotateX(angle); }); }
    void RotateY(double angle) override { this->ForEachPoint([=](P& p) { p.RotateY(angle); }); }
    void RotateZ(double angle) override { this->ForEachPoint([=](P& p) { p.RotateZ(angle); }); }
    void Translate(double dx, double dy, double dz) override { this->ForEachPoint([=](P& p) { p.Translate(dx, dy, dz); }); }
    void Scale(double sx, double sy, double sz) override { this->ForEachPoint([=](P& p) { p.Scale(sx, sy, sz); }); }
    void ApplyTransformation() override { this->ForEachPoint([](P& p) { p.ApplyTransformation(); }); }

private:
    std::unique_ptr<CKRPlaneFitCurvature> m_curvature;
};

extern template class CKRGeometricTrajectory3D_T<int>;
extern template class CKRGeometricTrajectory3D_T<double>;

}  // namespace KRLibs
