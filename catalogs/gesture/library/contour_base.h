#pragma once
// The point store of every contour container: a label ("NoLabel" at first)
// and an ordered list of 2D points, the latest first (index 0) and the
// oldest at the back. Every coordinate is kept as a 32-bit float, whatever
// the point type: an integer coordinate is exact up to magnitude 16777216
// and rounded beyond; a real one is rounded to the nearest float. Points
// made from the store truncate toward zero (integer points, held at the
// int bounds beyond them) or widen the float (real points). Only the coordinates of a point added are kept.
//
// Failures are CKRLogicException with the operation in the text; a failing
// call leaves the container as it was.
#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>

#include "catalogs/gesture/library/contour_interfaces.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {

inline constexpr const char* kDefaultContourLabel = "NoLabel";

// One stored point.
struct CKRContourElement {
    float x = 0.0f;
    float y = 0.0f;
};

template <class P>
class CKRContourBase_T : public IKRContourBase_T<P>, public IKRContourOperations_T<P> {
public:
    using Point = P;
    using Coordinate = std::remove_cvref_t<decltype(std::declval<const P&>().GetComponent(0u))>;

    CKRContourBase_T() = default;
    ~CKRContourBase_T() override = default;
    CKRContourBase_T(const CKRContourBase_T&) = delete;
    CKRContourBase_T& operator=(const CKRContourBase_T&) = delete;

    // ---- IKRContourAttributes
    void SetLabel(const char* label) override { m_label = label ? label : ""; }
    const char* GetLabel() const override { return m_label.c_str(); }
    int GetNumberOfPoints() const override { return static_cast<int>(m_elements.size()); }

    // ---- IKRContourOperations_T
    void AddPoint(const P& point) override
    {
        m_elements.push_front({static_cast<float>(point.GetComponent(0)), static_cast<float>(point.GetComponent(1))});
        PointsChanged();
    }
    P RemovePoint() override
    {
        if (m_elements.empty())
            throw CKRLogicException("CKRContourBase_T::RemovePoint -- The contour is empty.\n");
        P removed = MakePoint(m_elements.back());
        m_elements.pop_back();
        PointsChanged();
        return removed;
    }
    void Clear() override
    {
        m_elements.clear();
        PointsChanged();
    }
    P GetLatestPoint() const override
    {
        if (m_elements.empty())
            throw CKRLogicException("CKRContourBase_T::GetLatestPoint -- The contour is empty.\n");
        return MakePoint(m_elements.front());
    }
    P GetOldestPoint() const override
    {
        if (m_elements.empty())
            throw CKRLogicException("CKRContourBase_T::GetOldestPoint -- The contour is empty.\n");
        return MakePoint(m_elements.back());
    }
    P GetPoint(unsigned index) const override
    {
        if (m_elements.empty())
            throw CKRLogicException("CKRContourBase_T::GetPoint -- The contour is empty.\n");
        if (index >= m_elements.size())
            throw CKRLogicException("CKRContourBase_T::GetPoint -- Index out of range.\n");
        return MakePoint(m_elements[index]);
    }

    // A stored coordinate as the point type has it: integers truncated
    // toward zero, and held at the type's bounds beyond them (a float of the
    // largest int is 2^31); not a number is 0.
    static Coordinate FromStored(float value)
    {
        if constexpr (std::is_integral_v<Coordinate>) {
            using Limits = std::numeric_limits<Coordinate>;
            if (std::isnan(value))
                return 0;
            if (value >= -static_cast<float>(Limits::min()))
                return Limits::max();
            if (value <= static_cast<float>(Limits::min()))
                return Limits::min();
            return static_cast<Coordinate>(value);
        } else {
            return static_cast<Coordinate>(value);
        }
    }

protected:
    // The points, latest first.
    std::deque<CKRContourElement>& Elements() { return m_elements; }
    const std::deque<CKRContourElement>& Elements() const { return m_elements; }

    // A point of the stored coordinates, with what the container gives the
    // points it hands out (Decorate).
    P MakePoint(const CKRContourElement& element) const
    {
        P point;  // one object, built in place: a copy of a point drops its matrix
        point.SetComponent(0, FromStored(element.x));
        point.SetComponent(1, FromStored(element.y));
        Decorate(point);
        return point;
    }
    virtual void Decorate(P&) const {}
    // After every change of the points.
    virtual void PointsChanged() {}

private:
    std::string m_label = kDefaultContourLabel;
    std::deque<CKRContourElement> m_elements;
};

}  // namespace KRLibs
