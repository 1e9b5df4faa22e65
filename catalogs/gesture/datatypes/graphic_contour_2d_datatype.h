#pragma once
// "IntGraphicContour" and "DoubleGraphicContour": the contour datatype base
// (contour_datatype_base.h) over the graphic contour container, with its
// stroke and fill behind IStrokeProperties and IGraphicShape2D and its
// drawing behind IDrawing.
//
// - Every Init starts from the defaults: stroke 0, 0, 0, 1 and width 1, not
//   filled, fill 0, 0, 0, 1. The container's matrix stays the identity: no
//   face of a graphic contour reaches it.
// - Only the coordinates of the graphic point datatypes pass; their own
//   stroke is neither taken nor set.
// - Draw: the outline as the polyline through the points in index order
//   with the stroke, then, when filled, the polygon of the same points with
//   the fill; nothing with fewer than two points.
// - Text form: the graphic points' texts, then one item of the ten graphic
//   values "%f" (C locale) apart, each through a 32-bit float: stroke colour
//   1 to 4, width, filled (1 or 0), fill colour 1 to 4. An empty contour
//   gives that item alone.
// - CopyFrom takes the label and points, then the stroke and the fill.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogs/gesture/datatypes/contour_datatype_base.h"
#include "catalogs/gesture/library/graphic_contour_2d.h"

namespace Qev {

namespace contour_detail {
// The ten graphic values of the text form.
std::string GraphicValuesText(const KRLibs::CKRGraphicShape2D& shape);
}  // namespace contour_detail

template <class I, class InitI, class T, class PI>
class CGraphicContour2DImpl_T
    : public CContourBaseImpl_T<I, InitI, KRLibs::CKRGraphicContour2D_T<KRLibs::CKRGraphicPoint2D<T>>, PI> {
    using Base = CContourBaseImpl_T<I, InitI, KRLibs::CKRGraphicContour2D_T<KRLibs::CKRGraphicPoint2D<T>>, PI>;

public:
    static constexpr const char* kClassID =
        std::is_same_v<T, std::int32_t> ? "IntGraphicContour" : "DoubleGraphicContour";

    explicit CGraphicContour2DImpl_T(const OBJECT_CREATIONCTX* context) : Base(context, kClassID) {}

    void Destroy() override { Base::Destroy(); }
    const char* GetContourClassID() const override { return kClassID; }

    // ---- IStrokeProperties -------------------------------------------------------------
    double GetRed() const override { return Stroke().GetRed(); }
    double GetGreen() const override { return Stroke().GetGreen(); }
    double GetBlue() const override { return Stroke().GetBlue(); }
    double GetAlpha() const override { return Stroke().GetAlpha(); }
    void SetRed(double value) override { Stroke().SetRed(value); }
    void SetGreen(double value) override { Stroke().SetGreen(value); }
    void SetBlue(double value) override { Stroke().SetBlue(value); }
    void SetAlpha(double value) override { Stroke().SetAlpha(value); }
    double GetThickness() const override { return Stroke().GetWidth(); }
    void SetThickness(double value) override { Stroke().SetWidth(value); }

    // ---- IGraphicShape2D ---------------------------------------------------------------
    bool IsFilled() const override { return Fill().IsFilled(); }
    void SetFilled(bool filled) override { Fill().SetFilled(filled); }
    double GetFillRed() const override { return Fill().GetRed(); }
    double GetFillGreen() const override { return Fill().GetGreen(); }
    double GetFillBlue() const override { return Fill().GetBlue(); }
    double GetFillAlpha() const override { return Fill().GetAlpha(); }
    void SetFillRed(double value) override { Fill().SetRed(value); }
    void SetFillGreen(double value) override { Fill().SetGreen(value); }
    void SetFillBlue(double value) override { Fill().SetBlue(value); }
    void SetFillAlpha(double value) override { Fill().SetAlpha(value); }

    // ---- IDrawing ----------------------------------------------------------------------
    void Draw(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step, std::int32_t format,
              std::int32_t quality) override
    {
        this->Container().Draw(buffer, width, height, step, static_cast<unsigned>(format),
                               static_cast<unsigned>(quality));
    }

protected:
    const char* PointClassID() const override
    {
        return std::is_same_v<T, std::int32_t> ? "graphic_point_2d_int" : "graphic_point_2d_double";
    }
    void CopyAlso(I& source) override
    {
        const IStrokeProperties& s = source;
        const IGraphicShape2D& f = source;
        const double stroke[] = {s.GetRed(), s.GetGreen(), s.GetBlue(), s.GetAlpha(), s.GetThickness()};
        const bool filled = f.IsFilled();
        const double fill[] = {f.GetFillRed(), f.GetFillGreen(), f.GetFillBlue(), f.GetFillAlpha()};
        Stroke().SetColor(stroke[0], stroke[1], stroke[2], stroke[3]);
        Stroke().SetWidth(stroke[4]);
        Fill().SetFilled(filled);
        Fill().SetColor(fill[0], fill[1], fill[2], fill[3]);
    }
    void TextTrailer(std::vector<std::string>& items) const override
    {
        items.push_back(contour_detail::GraphicValuesText(this->Container()));
    }

private:
    KRLibs::CKRGraphicObject2D& Stroke() { return this->Container(); }
    const KRLibs::CKRGraphicObject2D& Stroke() const { return this->Container(); }
    KRLibs::CKRFillingProperties& Fill() { return this->Container(); }
    const KRLibs::CKRFillingProperties& Fill() const { return this->Container(); }
};

extern template class CGraphicContour2DImpl_T<IIntGraphicContour2D, IIntGraphicContour2DInitInfo, std::int32_t,
                                              IGraphicPoint2DInt>;
extern template class CGraphicContour2DImpl_T<IDoubleGraphicContour2D, IDoubleGraphicContour2DInitInfo, double,
                                              IGraphicPoint2DDouble>;

using CIntGraphicContour2DImpl =
    CGraphicContour2DImpl_T<IIntGraphicContour2D, IIntGraphicContour2DInitInfo, std::int32_t, IGraphicPoint2DInt>;
using CDoubleGraphicContour2DImpl = CGraphicContour2DImpl_T<IDoubleGraphicContour2D, IDoubleGraphicContour2DInitInfo,
                                                            double, IGraphicPoint2DDouble>;

}  // namespace Qev
