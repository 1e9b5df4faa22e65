#pragma once
// ConvexHull ("ConvexHull"): the convex hull of a 2D contour as a polygon
// of the matching kind.
//
// Input:  ConvexHullInContour (the contour class of "input type"; activates)
// Output: by "input type" (int combo, default 0; design time only):
//   0 IntGraphicPolygon2D      (base graphic_polygon_2d_int) of IntGraphicContour
//   1 DoubleGraphicPolygon2D   (base graphic_polygon_2d_double) of DoubleGraphicContour
//   2 IntGeometricPolygon2D    (base polygon_2d_int) of IntGeometricContour
//   3 DoubleGeometricPolygon2D (base polygon_2d_double) of DoubleGeometricContour
//
// Each execution replaces the polygon's vertices by the hull's. The type
// changes only while the patch is stopped: the pins bound at Init stay
// those of the type the patch runs with.
#include <string>

#include "catalogs/gesture/datatypes/contour_datatype_interfaces.h"
#include "catalogs/gesture/gesture_block.h"

namespace Qev {

class CConvexHullImpl final : public CGestureProcessingBlock {
public:
    explicit CConvexHullImpl(const OBJECT_CREATIONCTX* context);

    static constexpr std::int32_t kDefaultType = 0;

protected:
    void InitSignature() override;
    void CheckSignature() override;
    bool OnChangingParameter(const std::string& id, IDatatype* value) override;
    void OnChangedParameter(const std::string& id) override;
    bool OnInit() override;
    bool OnExecute() override;
    void OnDone() override;

private:
    void DeclarePins(std::int32_t type, bool initial);

    IInt* m_type = nullptr;
    std::int32_t m_declared = kDefaultType;
    std::int32_t m_bound = -1;
    IDatatype* m_contour = nullptr;
    IDatatype* m_polygon = nullptr;
    bool m_initialised = false;
};

}  // namespace Qev
