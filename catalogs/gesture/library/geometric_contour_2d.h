#pragma once
// The 2D contour container of the contour datatypes: the point store
// (contour_base.h) with a 2x3 transformation matrix, identity at first, and
// the convex hull and convexity defects of its points.
//
// - A point (x, y) maps to (m11 x + m21 y + dx, m12 x + m22 y + dy). Rotate,
//   Translate and Scale change the matrix as a lab-library geometric object
//   does; ApplyTransformation rewrites the stored points through it (integer
//   points truncating) and keeps the matrix, so applying twice transforms
//   twice. Every point handed out carries the matrix and the stored,
//   untransformed coordinates.
// - GetConvexHull: the hull's vertices, clockwise, from the points in
//   thousandths (a real point (0.0004, 0) gives the vertex (0, 0)); empty
//   for an empty contour.
// - ConvexityDefects: the deepest point of every defect at least as deep
//   as asked (in the contour's units), with the identity matrix.
// - The hull both compute is kept until the points change, and replaced
//   (not added to) when it is computed again.
// - Both refuse coordinates beyond +-2147483 with a logic exception.
#include <list>
#include <vector>

#include "catalogs/gesture/library/contour_base.h"
#include "catalogs/gesture/library/contour_hull.h"
#include "libs/lab_geometry/geometric_point_2d.h"

namespace KRLibs {

template <class P>
class CKRGeometricContour2D_T : public CKRContourBase_T<P>,
                                public IKRContour2DFeatures_T<P, typename CKRContourBase_T<P>::Coordinate>,
                                public ITransformations2D {
    using Base = CKRContourBase_T<P>;

public:
    using Coordinate = typename Base::Coordinate;

    CKRGeometricContour2D_T() = default;
    ~CKRGeometricContour2D_T() override = default;

    // ---- IKRContour2DFeatures_T
    std::list<P> ConvexityDefects(double minimumDepth) override
    {
        if (this->Elements().empty())
            throw CKRLogicException("CKRGeometricContour2D_T::ConvexityDefects -- The contour is empty.\n");
        const std::vector<int>& hull = Hull("CKRGeometricContour2D_T::ConvexityDefects");
        contour_detail::Defects(m_thousandths, hull, m_defects);
        std::list<P> result;
        for (const contour_detail::CKRDefect& defect : m_defects) {
            if (!(defect.depth >= minimumDepth))
                continue;
            const CKRContourElement& e = this->Elements()[static_cast<std::size_t>(defect.deepest)];
            P& point = result.emplace_back();
            point.SetComponent(0, Base::FromStored(e.x));
            point.SetComponent(1, Base::FromStored(e.y));
        }
        return result;
    }
    CKRGeometricPolygon2D<Coordinate> GetConvexHull() const override
    {
        CKRGeometricPolygon2D<Coordinate> hull;
        if (this->Elements().empty())
            return hull;
        for (const int index : Hull("CKRGeometricContour2D_T::GetConvexHull")) {
            const contour_detail::CKRThousandths& p = m_thousandths[static_cast<std::size_t>(index)];
            hull.AddVertex(CKRGeometricPoint2D<Coordinate>(Vertex(p.x), Vertex(p.y)));
        }
        return hull;
    }

    // ---- ITransformations2D
    void ResetTransformation() override { m_matrix = TransformationMatrix2D{}; }
    void Rotate(double angle) override
    {
        OnScratch([angle](CKRGeometricPoint2D<double>& scratch) { scratch.Rotate(angle); });
    }
    void Translate(double tx, double ty) override
    {
        OnScratch([=](CKRGeometricPoint2D<double>& scratch) { scratch.Translate(tx, ty); });
    }
    void Scale(double sx, double sy) override
    {
        OnScratch([=](CKRGeometricPoint2D<double>& scratch) { scratch.Scale(sx, sy); });
    }
    void ApplyTransformation() override
    {
        const TransformationMatrix2D& m = m_matrix;
        for (CKRContourElement& e : this->Elements()) {
            const double x = static_cast<double>(Base::FromStored(e.x));
            const double y = static_cast<double>(Base::FromStored(e.y));
            e.x = static_cast<float>(Transformed(m.m11 * x + m.m21 * y + m.dx));
            e.y = static_cast<float>(Transformed(m.m12 * x + m.m22 * y + m.dy));
        }
        this->PointsChanged();
    }

    // The six values m11, m12, m21, m22, dx, dy; null changes nothing.
    void SetTransformationMatrix(const double* m)
    {
        if (m)
            m_matrix = TransformationMatrix2D{m[0], m[1], m[2], m[3], m[4], m[5]};
    }
    // Returns out; null copies nothing.
    double* GetTransformationMatrix(double* out) const
    {
        if (out) {
            const double values[] = {m_matrix.m11, m_matrix.m12, m_matrix.m21, m_matrix.m22, m_matrix.dx, m_matrix.dy};
            for (int i = 0; i < 6; ++i)
                out[i] = values[i];
        }
        return out;
    }
    const TransformationMatrix2D& Matrix() const { return m_matrix; }

protected:
    void Decorate(P& point) const override { point.SetTransformationMatrix(m_matrix); }
    void PointsChanged() override { m_hullValid = false; }

private:
    static Coordinate Vertex(int thousandths)
    {
        const double value = thousandths / 1000.0;
        return static_cast<Coordinate>(value);  // integer vertices truncate toward zero
    }
    static double Transformed(double value)
    {
        if constexpr (std::is_integral_v<Coordinate>)
            return std::trunc(value);
        else
            return value;
    }
    // The hull's indices into the points in thousandths, computed when the
    // points have changed since the last time.
    const std::vector<int>& Hull(const char* operation) const
    {
        if (!m_hullValid) {
            contour_detail::ToThousandths(this->Elements(), m_thousandths, operation);
            contour_detail::HullIndices(m_thousandths, m_hull);
            m_hullValid = true;
        }
        return m_hull;
    }
    template <class F>
    void OnScratch(F&& operation)
    {
        CKRGeometricPoint2D<double> scratch;
        scratch.SetTransformationMatrix(m_matrix);
        operation(scratch);
        m_matrix = scratch.GetTransformationMatrix();
    }

    TransformationMatrix2D m_matrix;
    // The hull kept for both features, with the points it was computed on.
    mutable bool m_hullValid = false;
    mutable std::vector<contour_detail::CKRThousandths> m_thousandths;
    mutable std::vector<int> m_hull;
    std::vector<contour_detail::CKRDefect> m_defects;
};

extern template class CKRGeometricContour2D_T<CKRGeometricPoint2D<int>>;
extern template class CKRGeometricContour2D_T<CKRGeometricPoint2D<double>>;

}  // namespace KRLibs
