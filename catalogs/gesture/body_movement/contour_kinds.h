#pragma once
// The four contour datatypes of catalog "QevGP" as the contour blocks tell
// them apart: by the class id of the datatype linked to their input, in the
// kind order 0 "DoubleGraphicContour", 1 "IntGraphicContour",
// 2 "DoubleGeometricContour", 3 "IntGeometricContour" (-1 for any other
// class), with the point class through which each one's points pass.
#include <string>

#include "catalogs/gesture/datatypes/contour_datatype_interfaces.h"
#include "kernel/patch/block_impl_base.h"

namespace Qev::contour_kinds {

enum Kind : int {
    kUnknown = -1,
    kDoubleGraphic = 0,
    kIntGraphic = 1,
    kDoubleGeometric = 2,
    kIntGeometric = 3,
};

constexpr const char* kClassIDs[] = {"DoubleGraphicContour", "IntGraphicContour", "DoubleGeometricContour",
                                     "IntGeometricContour"};

// The kind of a class id, compared whole and case-sensitively.
inline int KindOf(const std::string& classID)
{
    for (int kind = 0; kind < 4; ++kind)
        if (classID == kClassIDs[kind])
            return kind;
    return kUnknown;
}

// The class id of the datatype (its class's own id).
inline std::string ClassIDOf(IDatatype* datatype)
{
    const IObjectClass* type = CheckCastResult(datatype)->GetClass();
    const char* id = type ? type->GetID() : nullptr;
    return id ? id : "";
}

// What a contour interface passes its points through.
template <class Contour>
struct Traits;
template <>
struct Traits<IDoubleGraphicContour2D> {
    static constexpr const char* kClassID = "DoubleGraphicContour";
    using Point = IGraphicPoint2DDouble;
    static constexpr const char* kPointClass = "graphic_point_2d_double";
    static constexpr bool kGraphic = true;
};
template <>
struct Traits<IIntGraphicContour2D> {
    static constexpr const char* kClassID = "IntGraphicContour";
    using Point = IGraphicPoint2DInt;
    static constexpr const char* kPointClass = "graphic_point_2d_int";
    static constexpr bool kGraphic = true;
};
template <>
struct Traits<IDoubleGeometricContour2D> {
    static constexpr const char* kClassID = "DoubleGeometricContour";
    using Point = IPoint2DDouble;
    static constexpr const char* kPointClass = "point_2d_double";
    static constexpr bool kGraphic = false;
};
template <>
struct Traits<IIntGeometricContour2D> {
    static constexpr const char* kClassID = "IntGeometricContour";
    using Point = IPoint2DInt;
    static constexpr const char* kPointClass = "point_2d_int";
    static constexpr bool kGraphic = false;
};

// Calls f with the datatype viewed as the contour interface of the kind
// (the cast exception when it is not one); an unknown kind calls nothing.
template <class F>
void Visit(IDatatype* datatype, int kind, F&& f)
{
    switch (kind) {
    case kDoubleGraphic:
        f(*interface_cast<IDoubleGraphicContour2D>(datatype));
        break;
    case kIntGraphic:
        f(*interface_cast<IIntGraphicContour2D>(datatype));
        break;
    case kDoubleGeometric:
        f(*interface_cast<IDoubleGeometricContour2D>(datatype));
        break;
    case kIntGeometric:
        f(*interface_cast<IIntGeometricContour2D>(datatype));
        break;
    default:
        break;
    }
}

}  // namespace Qev::contour_kinds
