#pragma once
// The faces of the contour point containers (contour_base.h,
// geometric_contour_2d.h, graphic_contour_2d.h): attributes, point
// operations, and the 2D features (convex hull, convexity defects). The
// templates take the point type P.
#include <list>

#include "libs/lab_geometry/geometric_polyline_2d.h"

namespace KRLibs {

class IKRContourAttributes {
public:
    virtual void SetLabel(const char* label) = 0;
    virtual const char* GetLabel() const = 0;
    virtual int GetNumberOfPoints() const = 0;

protected:
    ~IKRContourAttributes() = default;
};

template <class P>
class IKRContourBase_T : public IKRContourAttributes {
public:
    virtual ~IKRContourBase_T() = default;
};

// Points go in and come out by value; index 0 is the latest point.
template <class P>
class IKRContourOperations_T {
public:
    virtual void AddPoint(const P& point) = 0;
    virtual P RemovePoint() = 0;
    virtual void Clear() = 0;
    virtual P GetLatestPoint() const = 0;
    virtual P GetOldestPoint() const = 0;
    virtual P GetPoint(unsigned index) const = 0;

protected:
    ~IKRContourOperations_T() = default;
};

// T: the coordinate type of P.
template <class P, class T>
class IKRContour2DFeatures_T {
public:
    // The deepest points of the defects at least minimumDepth deep.
    virtual std::list<P> ConvexityDefects(double minimumDepth) = 0;
    virtual CKRGeometricPolygon2D<T> GetConvexHull() const = 0;

protected:
    ~IKRContour2DFeatures_T() = default;
};

}  // namespace KRLibs
