#pragma once
// The faces of the contour datatypes of catalog "QevGP": the class id, the
// attributes (label, number of points), the point operations with the
// convex hull into a polygon datatype of catalog "base", and, per kind, the
// 2D transformations (geometric contours) or the stroke, fill and drawing
// (graphic contours). Every face begins with Destroy, which is the object's.
// Operations keep this order: modules call them by position.
//
// A contour's own refusals (an empty contour, an index out of range, a
// coordinate the hull cannot hold) are logic exceptions whose texts name the
// library operation, e.g. "CKRContourBase_T::GetPoint -- Index out of range.\n".
#include <cstdint>
#include <type_traits>

#include "common/base/export.h"
#include "qev/IDatatype.h"
#include "qev/IGeometric2D.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IShapes2D.h"

namespace Qev {

// Datatype interface ids of these faces, in catalog "QevGP" (the module
// registers no interface class for them).
namespace contour_interface_ids {
constexpr const char* kCatalog = "QevGP";
constexpr const char* kContourBase = "ContourBase";
constexpr const char* kContourAttributes = "ContourAttributes";
constexpr const char* kContour2DBase = "Contour2DBase";
constexpr const char* kGeometricContour2DBase = "GeometricContour2DBase";
constexpr const char* kGraphicContour2DBase = "GraphicContour2DBase";
}  // namespace contour_interface_ids

class QEV_EXPORT IContourBase {
public:
    virtual void Destroy() = 0;
    // The datatype's class id ("IntGeometricContour" and its kin).
    virtual const char* GetContourClassID() const = 0;

protected:
    ~IContourBase() = default;
};

class QEV_EXPORT IContourAttributes {
public:
    virtual void Destroy() = 0;
    virtual void SetLabel(const char* label) = 0;
    // "NoLabel" until set.
    virtual const char* GetLabel() const = 0;
    virtual std::int32_t GetNumberOfPoints() const = 0;

protected:
    ~IContourAttributes() = default;
};

// The coordinate type of a point datatype interface.
template <class PI>
using ContourCoordinate = std::remove_cvref_t<decltype(std::declval<const PI&>().GetX())>;

// Points come in and go out as point datatypes: only their coordinates
// pass. Index 0 is the latest point.
template <class PI>
class IContourOperations_T {
public:
    using Polygon = std::conditional_t<std::is_same_v<ContourCoordinate<PI>, std::int32_t>, IPolygon2DInt,
                                       IPolygon2DDouble>;
    using GraphicPolygon = std::conditional_t<std::is_same_v<ContourCoordinate<PI>, std::int32_t>,
                                              IGraphicPolygon2DInt, IGraphicPolygon2DDouble>;

    virtual void Destroy() = 0;
    virtual void AddPoint(PI* point) = 0;
    // Removes the oldest point into `point`.
    virtual void RemovePoint(PI* point) = 0;
    virtual void Clear() = 0;
    virtual void GetLatestPoint(PI* point) const = 0;
    virtual void GetOldestPoint(PI* point) const = 0;
    virtual void GetPoint(std::uint32_t index, PI* point) const = 0;
    // The hull's vertices replace the polygon's, clockwise; a graphic
    // polygon keeps its stroke and fill.
    virtual void GetConvexHull(Polygon* hull) const = 0;
    virtual void GetConvexHull(GraphicPolygon* hull) const = 0;

protected:
    ~IContourOperations_T() = default;
};

template <class PI>
class IContour_T : public IContourBase, public IContourAttributes, public IContourOperations_T<PI> {
public:
    void Destroy() override = 0;

protected:
    ~IContour_T() = default;
};

class QEV_EXPORT IContour2DBase {
public:
    virtual void Destroy() = 0;

protected:
    ~IContour2DBase() = default;
};

// The init infos of contours hold nothing.
class QEV_EXPORT IContourInitInfo {
public:
    virtual void Destroy() = 0;

protected:
    ~IContourInitInfo() = default;
};

// ---- Geometric contours -------------------------------------------------------------------

// The matrix of a geometric contour: rotate, translate and scale change it
// only; apply moves the stored points through it.
class QEV_EXPORT IGeometricContour2DBase : public IContour2DBase, public ITransformations2D {
public:
    void Destroy() override = 0;

protected:
    ~IGeometricContour2DBase() = default;
};

template <class PI>
class IGeometricContour2D_T : public IDatatype, public IContour_T<PI>, public IGeometricContour2DBase {
public:
    void Destroy() override = 0;

protected:
    ~IGeometricContour2D_T() = default;
};

class QEV_EXPORT IIntGeometricContour2D : public IGeometricContour2D_T<IPoint2DInt> {
protected:
    ~IIntGeometricContour2D() = default;
};
class QEV_EXPORT IDoubleGeometricContour2D : public IGeometricContour2D_T<IPoint2DDouble> {
protected:
    ~IDoubleGeometricContour2D() = default;
};

template <class T>
class IGeometricContour2DInitInfo_T : public IDatatypeInitInfo, public IContourInitInfo {
public:
    void Destroy() override = 0;

protected:
    ~IGeometricContour2DInitInfo_T() = default;
};
class QEV_EXPORT IIntGeometricContour2DInitInfo : public IGeometricContour2DInitInfo_T<std::int32_t> {
protected:
    ~IIntGeometricContour2DInitInfo() = default;
};
class QEV_EXPORT IDoubleGeometricContour2DInitInfo : public IGeometricContour2DInitInfo_T<double> {
protected:
    ~IDoubleGeometricContour2DInitInfo() = default;
};

// ---- Graphic contours ---------------------------------------------------------------------

// The stroke (colour and width), the fill (flag and colour) and the drawing
// of a graphic contour: the polyline through its points, in index order,
// and, when filled, the polygon of the same points; nothing with fewer than
// two points. A graphic contour has no transformation face.
class QEV_EXPORT IGraphicContour2DBase : public IContour2DBase,
                                         public IStrokeProperties,
                                         public IGraphicShape2D,
                                         public IDrawing {
public:
    void Destroy() override = 0;

protected:
    ~IGraphicContour2DBase() = default;
};

template <class PI>
class IGraphicContour2D_T : public IDatatype, public IContour_T<PI>, public IGraphicContour2DBase {
public:
    void Destroy() override = 0;

protected:
    ~IGraphicContour2D_T() = default;
};

class QEV_EXPORT IIntGraphicContour2D : public IGraphicContour2D_T<IGraphicPoint2DInt> {
protected:
    ~IIntGraphicContour2D() = default;
};
class QEV_EXPORT IDoubleGraphicContour2D : public IGraphicContour2D_T<IGraphicPoint2DDouble> {
protected:
    ~IDoubleGraphicContour2D() = default;
};

template <class T>
class IGraphicContour2DInitInfo_T : public IDatatypeInitInfo, public IContourInitInfo {
public:
    void Destroy() override = 0;

protected:
    ~IGraphicContour2DInitInfo_T() = default;
};
class QEV_EXPORT IIntGraphicContour2DInitInfo : public IGraphicContour2DInitInfo_T<std::int32_t> {
protected:
    ~IIntGraphicContour2DInitInfo() = default;
};
class QEV_EXPORT IDoubleGraphicContour2DInitInfo : public IGraphicContour2DInitInfo_T<double> {
protected:
    ~IDoubleGraphicContour2DInitInfo() = default;
};

}  // namespace Qev
