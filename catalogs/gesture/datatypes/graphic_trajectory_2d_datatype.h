#pragma once
// "IntGraphicTrajectory2D" and "DoubleGraphicTrajectory2D": the 2D
// trajectory datatypes' layer (geometric_trajectory_2d_datatype.h) over the
// graphic container, with its stroke behind IStrokeProperties and its
// drawing behind IDrawing (graphic_faces.h).
//
// - Every Init starts from the stroke 0, 0, 0, alpha 1, width 1; the values
//   are plain numbers, never checked or clamped.
// - Only the coordinates of the graphic point datatypes pass; their own
//   stroke is neither taken nor set.
// - Draw: the polyline through the points in index order (the latest
//   first) with the stroke; nothing with fewer than two points or width 0.
// - Text form: the graphic points' texts, the latest first, then one item
//   of the five stroke values "%f" (C locale) apart, each through a 32-bit
//   float: red, green, blue, alpha, width. An empty trajectory gives that
//   item alone. Reading takes the last item as the five values (an item
//   that does not hold five numbers gives the defaults) and the others as
//   the points in their written order; points and stroke are taken together,
//   only when every other item is a graphic point text, otherwise the
//   trajectory stays as it was. A null or empty block empties the trajectory
//   and keeps its stroke.
// - CopyFrom (source of this class only) also takes the stroke and the
//   matrix.
#include <array>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogs/gesture/datatypes/geometric_trajectory_2d_datatype.h"
#include "catalogs/gesture/datatypes/graphic_faces.h"
#include "catalogs/gesture/library/graphic_trajectory_2d.h"

namespace Qev {

namespace trajectory_detail {
// The five stroke values of the text form, and those a record that does not
// hold five numbers gives.
using StrokeValues = std::array<double, 5>;
inline constexpr StrokeValues kDefaultStrokeValues = {0, 0, 0, 1, 1};
StrokeValues StrokeValuesOf(const KRLibs::CKRGraphicObject2D& object);
void SetStrokeValues(KRLibs::CKRGraphicObject2D& object, const StrokeValues& values);
}  // namespace trajectory_detail

template <class I, class InitI, class T, class PI, class VI>
class CGraphicTrajectory2DImpl_T
    : public CGraphicFacesImpl_T<CTrajectory2DImpl_T<I, InitI, KRLibs::CKRGraphicTrajectory2D_T<T>, PI, VI>> {
    using Base = CGraphicFacesImpl_T<CTrajectory2DImpl_T<I, InitI, KRLibs::CKRGraphicTrajectory2D_T<T>, PI, VI>>;

public:
    static constexpr const char* kClassID =
        std::is_same_v<T, std::int32_t> ? "IntGraphicTrajectory2D" : "DoubleGraphicTrajectory2D";

    explicit CGraphicTrajectory2DImpl_T(const OBJECT_CREATIONCTX* context) : Base(context, kClassID) {}

    void Destroy() override { Base::Destroy(); }

    // ---- ISerialize --------------------------------------------------------------------
    bool UnserializeFromText(const char* text) override
    {
        auto& container = this->Container();
        return point_list_forms::ReadGraphicPointList(
            container, text, trajectory_detail::kDefaultStrokeValues,
            [&](const trajectory_detail::StrokeValues& values) { trajectory_detail::SetStrokeValues(container, values); });
    }

protected:
    const char* PointClassID() const override
    {
        return std::is_same_v<T, std::int32_t> ? "graphic_point_2d_int" : "graphic_point_2d_double";
    }
    void CopyAlso(I& source) override
    {
        const IStrokeProperties& s = source;
        trajectory_detail::SetStrokeValues(
            this->GraphicObject(), {s.GetRed(), s.GetGreen(), s.GetBlue(), s.GetAlpha(), s.GetThickness()});
        Base::CopyAlso(source);
    }
    void TextTrailer(std::vector<std::string>& items) const override
    {
        items.push_back(point_list_forms::GraphicRecordText(trajectory_detail::StrokeValuesOf(this->GraphicObject())));
    }

};

extern template class CGraphicTrajectory2DImpl_T<IIntGraphicTrajectory2D, IIntGraphicTrajectory2DInitInfo,
                                                 std::int32_t, IGraphicPoint2DInt, IVector2DInt>;
extern template class CGraphicTrajectory2DImpl_T<IDoubleGraphicTrajectory2D, IDoubleGraphicTrajectory2DInitInfo,
                                                 double, IGraphicPoint2DDouble, IVector2DDouble>;

using CIntGraphicTrajectory2DImpl = CGraphicTrajectory2DImpl_T<IIntGraphicTrajectory2D, IIntGraphicTrajectory2DInitInfo,
                                                               std::int32_t, IGraphicPoint2DInt, IVector2DInt>;
using CDoubleGraphicTrajectory2DImpl =
    CGraphicTrajectory2DImpl_T<IDoubleGraphicTrajectory2D, IDoubleGraphicTrajectory2DInitInfo, double,
                               IGraphicPoint2DDouble, IVector2DDouble>;

}  // namespace Qev
