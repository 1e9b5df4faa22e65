#pragma once
// The graphic contour container: the 2D contour container
// (geometric_contour_2d.h) over graphic points, with the stroke and fill of
// a lab-library graphic shape (stroke 0, 0, 0, 1 and width 1, not filled,
// fill 0, 0, 0, 1), drawing itself into images.
//
// - The points it hands out carry its matrix and its stroke colour and
//   width; only the coordinates of a point added are kept.
// - Drawing (the graphic shape's Draw): the outline as the lab library
//   draws the polyline through the stored points in index order with the
//   stroke, and, when filled, the interior as it fills the polygon of the
//   same points. The matrix is not applied. Fewer than two points draw
//   nothing.
#include "catalogs/gesture/library/geometric_contour_2d.h"
#include "catalogs/gesture/library/polyline_outline.h"
#include "libs/lab_geometry/graphic_point_2d.h"
#include "libs/lab_geometry/graphic_polygon_2d.h"

namespace KRLibs {

namespace contour_detail {
// The drawing steps of a polygon, reached from the contour.
template <class T>
class CKRContourInterior : public CKRGraphicPolygon2D<T> {
public:
    using CKRGraphicPolygon2D<T>::FillCanvas;
    using CKRGraphicPolygon2D<T>::RasterizeFill;
};
}  // namespace contour_detail

template <class P>
class CKRGraphicContour2D_T : public CKRGeometricContour2D_T<P>, public CKRGraphicShape2D {
    using Base = CKRGeometricContour2D_T<P>;

public:
    using Coordinate = typename Base::Coordinate;

    CKRGraphicContour2D_T() = default;
    ~CKRGraphicContour2D_T() override = default;

    using CKRGraphicShape2D::Draw;

protected:
    void Decorate(P& point) const override
    {
        Base::Decorate(point);
        IKRStrokeProperties& out = point.Stroke();
        out.SetRed(Stroke().GetRed());
        out.SetGreen(Stroke().GetGreen());
        out.SetBlue(Stroke().GetBlue());
        out.SetAlpha(Stroke().GetAlpha());
        out.SetWidth(Stroke().GetWidth());
    }

    void DrawOutlineCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 color, int W, int H) const override
    {
        CKRPolylineOutline<Coordinate> outline;
        if (Outline(outline))
            outline.DrawOutlineCanvas(canvas, color, W, H);
    }
    void RasterizeOutline(CKRRasterizer& rasterizer, int W, int H) const override
    {
        CKRPolylineOutline<Coordinate> outline;
        if (Outline(outline))
            outline.RasterizeOutline(rasterizer, W, H);
    }
    void FillCanvas(tqc::draw::CTQCanvas& canvas, tqc::draw::Rgba8 brush, int W, int H) const override
    {
        contour_detail::CKRContourInterior<Coordinate> interior;
        if (Interior(interior))
            interior.FillCanvas(canvas, brush, W, H);
    }
    void RasterizeFill(CKRRasterizer& rasterizer, int W, int H) const override
    {
        contour_detail::CKRContourInterior<Coordinate> interior;
        if (Interior(interior))
            interior.RasterizeFill(rasterizer, W, H);
    }

private:
    // The stored points as vertices, in index order; false for fewer than two.
    template <class Shape>
    bool AddVertices(Shape& shape) const
    {
        if (this->Elements().size() < 2)
            return false;
        for (const CKRContourElement& e : this->Elements())
            shape.AddVertex(CKRGeometricPoint2D<Coordinate>(Base::FromStored(e.x), Base::FromStored(e.y)));
        return true;
    }
    bool Outline(CKRPolylineOutline<Coordinate>& outline) const
    {
        if (!AddVertices(outline))
            return false;
        outline.CKRGraphicObject2D::Assign(*this);
        return true;
    }
    bool Interior(contour_detail::CKRContourInterior<Coordinate>& interior) const
    {
        if (!AddVertices(interior))
            return false;
        interior.CKRGraphicShape2D::Assign(*this);
        interior.SetFilled(true);
        return true;
    }
};

extern template class CKRGraphicContour2D_T<CKRGraphicPoint2D<int>>;
extern template class CKRGraphicContour2D_T<CKRGraphicPoint2D<double>>;

}  // namespace KRLibs
