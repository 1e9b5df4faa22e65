#pragma once
// AddPointToPolyline ("AddPointInPolyline"): every point that arrives is
// appended to the polyline on the output, which so grows by one vertex per
// activation until Reset, Init or a change of Type empties it. In the graphic
// types the polyline takes the stroke (colour, alpha, width) of the latest point.
//
// Input:      Input (Point: base point_2d_int, point_2d_double,
//             graphic_point_2d_int or graphic_point_2d_double, by Type)
// Output:     Output (Polyline: the polyline class of the same family)
// Parameters: Type (combo Geometric Int, Geometric Double, Graphic Int,
//             Graphic Double; default Geometric Int; design time only)
//             Reset (trigger: empties the polyline while the patch runs)
#include <cstdint>
#include <mutex>

#include "catalogs/base_math/geometry/geometry_block.h"
#include "qev/IGeometric2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IShapes2D.h"

namespace Qev {

class CAddPointInPolyline final : public math::CGeometryBlock {
public:
    explicit CAddPointInPolyline(const OBJECT_CREATIONCTX* context);

    enum Mode : std::int32_t { kGeometricInt = 0, kGeometricDouble = 1, kGraphicInt = 2, kGraphicDouble = 3 };
    static constexpr Mode kDefaultMode = kGeometricInt;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclarePins(std::int32_t mode, bool modeDescriptions);
    void EmptyPolyline();
    template <class Point, class Polyline>
    void Append(const math::held<Point>& point, const math::held<Polyline>& polyline);

    IInt* m_type = nullptr;
    std::int32_t m_mode = kDefaultMode;
    math::held<IPoint2DInt> m_pointInt;
    math::held<IPoint2DDouble> m_pointDouble;
    math::held<IGraphicPoint2DInt> m_graphicPointInt;
    math::held<IGraphicPoint2DDouble> m_graphicPointDouble;
    math::held<IPolyline2DInt> m_polylineInt;
    math::held<IPolyline2DDouble> m_polylineDouble;
    math::held<IGraphicPolyline2DInt> m_graphicPolylineInt;
    math::held<IGraphicPolyline2DDouble> m_graphicPolylineDouble;
    // Reset comes from the user's thread while the engine appends.
    std::mutex m_mutex;
};

}  // namespace Qev
