#pragma once
// "IntGraphicContour" and "DoubleGraphicContour": the contour datatype base
// (contour_datatype_base.h) over the graphic contour container, with its
// stroke and fill behind IStrokeProperties and IGraphicShape2D and its
// drawing behind IDrawing (the stroke and drawing in graphic_faces.h).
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
//   gives that item alone. Reading takes the last item as those ten values
//   (filled when the sixth is not 0); an item that does not hold ten numbers
//   gives the defaults. The points and the values are taken together, only
//   when every other item is a graphic point text; otherwise the contour
//   stays as it was. A null or empty block empties the contour and keeps its
//   stroke and fill.
// - CopyFrom takes the label and points, then the stroke and the fill.
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogs/gesture/datatypes/contour_datatype_base.h"
#include "catalogs/gesture/datatypes/graphic_faces.h"
#include "catalogs/gesture/library/graphic_contour_2d.h"

namespace Qev {

namespace contour_detail {
// The ten graphic values of the text form, and those a record that does not
// hold ten numbers gives.
using GraphicValues = std::array<double, 10>;
inline constexpr GraphicValues kDefaultGraphicValues = {0, 0, 0, 1, 1, 0, 0, 0, 0, 1};
GraphicValues GraphicValuesOf(const KRLibs::CKRGraphicShape2D& shape);
void SetGraphicValues(KRLibs::CKRGraphicShape2D& shape, const GraphicValues& values);
}  // namespace contour_detail

template <class I, class InitI, class T, class PI>
class CGraphicContour2DImpl_T
    : public CGraphicFacesImpl_T<
          CContourBaseImpl_T<I, InitI, KRLibs::CKRGraphicContour2D_T<KRLibs::CKRGraphicPoint2D<T>>, PI>> {
    using Base = CGraphicFacesImpl_T<
        CContourBaseImpl_T<I, InitI, KRLibs::CKRGraphicContour2D_T<KRLibs::CKRGraphicPoint2D<T>>, PI>>;

public:
    static constexpr const char* kClassID =
        std::is_same_v<T, std::int32_t> ? "IntGraphicContour" : "DoubleGraphicContour";

    explicit CGraphicContour2DImpl_T(const OBJECT_CREATIONCTX* context) : Base(context, kClassID) {}

    void Destroy() override { Base::Destroy(); }
    const char* GetContourClassID() const override { return kClassID; }

    // ---- ISerialize --------------------------------------------------------------------
    bool UnserializeFromText(const char* text) override
    {
        auto& container = this->Container();
        return point_list_forms::ReadGraphicPointList(
            container, text, contour_detail::kDefaultGraphicValues,
            [&](const contour_detail::GraphicValues& values) { contour_detail::SetGraphicValues(container, values); });
    }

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

protected:
    const char* PointClassID() const override
    {
        return std::is_same_v<T, std::int32_t> ? "graphic_point_2d_int" : "graphic_point_2d_double";
    }
    void CopyAlso(I& source) override
    {
        const IStrokeProperties& s = source;
        const IGraphicShape2D& f = source;
        contour_detail::SetGraphicValues(this->Container(),
                                         {s.GetRed(), s.GetGreen(), s.GetBlue(), s.GetAlpha(), s.GetThickness(),
                                          f.IsFilled() ? 1.0 : 0.0, f.GetFillRed(), f.GetFillGreen(),
                                          f.GetFillBlue(), f.GetFillAlpha()});
    }
    void TextTrailer(std::vector<std::string>& items) const override
    {
        items.push_back(point_list_forms::GraphicRecordText(contour_detail::GraphicValuesOf(this->Container())));
    }

private:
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
