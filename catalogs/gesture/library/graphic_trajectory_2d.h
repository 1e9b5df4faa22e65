#pragma once
// The graphic 2D trajectory container (over int or double coordinates) of
// the graphic trajectory datatypes: the 2D trajectory container
// (geometric_trajectory_2d.h) over lab-library graphic points, with the
// stroke of a lab-library graphic object (colour 0, 0, 0, alpha 1, width 1;
// plain numbers, never checked or clamped).
//
// - Only the coordinates and the matrix of the stored points count: their
//   own stroke is neither set nor read.
// - Drawing (the graphic object's Draw): the open polyline through the
//   stored points in index order (the latest first) with the trajectory's
//   stroke, as the lab library draws a polyline; the points' matrix is not
//   applied. Fewer than two points, or width 0, draw nothing.
#include "catalogs/gesture/library/geometric_trajectory_2d.h"
#include "catalogs/gesture/library/polyline_outline.h"
#include "libs/lab_geometry/graphic_point_2d.h"

namespace KRLibs {

template <class T>
class CKRGraphicTrajectory2D_T : public CKRGeometricTrajectory2D_T<T, CKRGraphicPoint2D<T>>,
                                 public CKRGraphicObject2D {
    using Base = CKRGeometricTrajectory2D_T<T, CKRGraphicPoint2D<T>>;

public:
    using Base::Base;
    ~CKRGraphicTrajectory2D_T() override = default;

    using CKRGraphicObject2D::Draw;

protected:
    void DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W, int H) const override
    {
        CKRPolylineOutline<T> outline;
        if (Outline(outline))
            outline.DrawOutlineCanvas(canvas, color, W, H);
    }
    void RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const override
    {
        CKRPolylineOutline<T> outline;
        if (Outline(outline))
            outline.RasterizeOutline(rasterizer, W, H);
    }

private:
    // The stored points as vertices, with this stroke; false for fewer than two.
    bool Outline(CKRPolylineOutline<T>& outline) const
    {
        if (this->Points().size() < 2)
            return false;
        for (const CKRGraphicPoint2D<T>& point : this->Points())
            outline.AddVertex(CKRGeometricPoint2D<T>(point.GetComponent(0), point.GetComponent(1)));
        outline.CKRGraphicObject2D::Assign(*this);
        return true;
    }
};

extern template class CKRGeometricTrajectory2D_T<int, CKRGraphicPoint2D<int>>;
extern template class CKRGeometricTrajectory2D_T<double, CKRGraphicPoint2D<double>>;
extern template class CKRGraphicTrajectory2D_T<int>;
extern template class CKRGraphicTrajectory2D_T<double>;

}  // namespace KRLibs
