#pragma once
// The point container behind every trajectory datatype: the points of a
// movement sampled at a known rate, newest first (index 0 is the latest
// point, the back the oldest), with a label, an optional bound on the number
// of points, and the path length, kept up to date as points come and go
// (path_length.h: a point that is not a number or lies too far leaves the
// length not a number, or infinite, only while it is stored).
// On these points it computes velocity, acceleration and running direction
// by finite differences, and the directness index of the path; the 3D
// containers add the average curvature (geometric_trajectory_3d.h).
//
// Failures are lab-library exceptions (CKRLogicException,
// CKRObjectNotReadyException) whose texts name the operation; a failing call
// leaves the container as it was (but Set3DCurvatureParameters, which keeps
// what it stored before failing).
//
// Defaults: no fixed size, at most 250 points once fixed, backward
// difference, curvature search radius 100, NaN fraction 0.5, invalid
// value 999.
#include <cstddef>
#include <deque>
#include <string>

#include "catalogs/gesture/library/path_length.h"
#include "catalogs/gesture/library/point_arithmetic.h"
#include "catalogs/gesture/library/trajectory_interfaces.h"
#include "libs/lab_geometry/kr_exceptions.h"

namespace KRLibs {

inline constexpr int kDefaultMaxNumPoints = 250;
inline constexpr double kDefault3DCurvatureSearchRadius = 100.0;
inline constexpr double kDefault3DCurvatureNaNFraction = 0.5;
inline constexpr double kDefault3DCurvatureInvalidValue = 999.0;
inline constexpr int kBackwardDifference = 0;

// A position in a container's points, from the latest toward the oldest. It
// has no end test: the caller counts GetNumberOfPoints steps; any change of
// the points makes it invalid. A position past the oldest point throws
// rather than reading beyond the points.
template <class P>
class CKRTrajectoryIterator_T {
public:
    explicit CKRTrajectoryIterator_T(const std::deque<P>& points) : m_points(points) {}
    virtual ~CKRTrajectoryIterator_T() = default;

    P& GetCurrentPoint() { return const_cast<P&>(Current()); }
    const P& GetCurrentPoint() const { return Current(); }
    CKRTrajectoryIterator_T& Next()
    {
        ++m_position;
        return *this;
    }

private:
    const P& Current() const
    {
        if (m_position >= m_points.size())
            throw CKRLogicException("CKRTrajectoryIterator_T::GetCurrentPoint -- The iterator is past the oldest "
                                    "point.\n");
        return m_points[m_position];
    }

    const std::deque<P>& m_points;
    std::size_t m_position = 0;
};

template <class T, class P, class V>
class CKRTrajectoryBase_T : public IKRTrajectoryBase_T<T, P, V> {
public:
    using Coordinate = T;
    using Point = P;
    using Vector = V;

    CKRTrajectoryBase_T(const char* label, double sampleRate) : m_label(label ? label : "")
    {
        if (!(sampleRate > 0.0))
            throw CKRLogicException(
                "CKRTrajectoryBase_T::CKRTrajectoryBase_T -- The sampling frequency must be a positive number.\n");
        m_sampleRate = sampleRate;
    }
    ~CKRTrajectoryBase_T() override = default;
    // The stored points keep their matrices only through assignment: a copy
    // would drop them, so there is none.
    CKRTrajectoryBase_T(const CKRTrajectoryBase_T&) = delete;
    CKRTrajectoryBase_T& operator=(const CKRTrajectoryBase_T&) = delete;

    // ---- IKRTrajectoryAttributes

    void SetLabel(const char* label) override { m_label = label ? label : ""; }
    const char* GetLabel() const override { return m_label.c_str(); }
    void SetSizeFixed(bool fixed) override
    {
        if (fixed)
            DropBeyond(m_maxNumPoints);
        m_sizeFixed = fixed;
    }
    bool IsSizeFixed() const override { return m_sizeFixed; }
    void SetMaxNumPoints(int count) override
    {
        if (count < 1)
            throw CKRLogicException(
                "CKRTrajectoryBase_T::SetMaxNumPoints -- The maximum number of points must be a positive number.\n");
        m_maxNumPoints = count;
        if (m_sizeFixed)
            DropBeyond(count);
    }
    int GetMaxNumPoints() const override { return m_maxNumPoints; }
    int GetNumberOfPoints() const override { return static_cast<int>(m_points.size()); }
    void SetSampleRate(double rate) override
    {
        if (!(rate > 0.0))
            throw CKRLogicException(
                "CKRTrajectoryBase_T::SetSampleRate -- The sampling frequency must be a positive number.\n");
        m_sampleRate = rate;
    }
    double GetSampleRate() const override { return m_sampleRate; }
    int GetDimension() const override { return kPointDimension<T, P>; }

    // ---- IKRTrajectoryOperations_T

    // The length grows by the new segment; a full fixed-size container first
    // drops its oldest point and that point's segment.
    void AddPoint(const P& point) override
    {
        const std::size_t count = m_points.size();
        const bool dropOldest = m_sizeFixed && count == static_cast<std::size_t>(m_maxNumPoints);
        const double segment = count >= 1 ? m_distance(m_points.front(), point) : 0.0;
        m_points.emplace_front();
        m_points.front() = point;  // assignment keeps the point's matrix
        if (count >= 1)
            m_length.Add(segment);
        if (dropOldest) {
            m_points.pop_back();
            m_length.DropOldest();
        }
    }
    P RemovePoint() override
    {
        if (m_points.empty())
            throw CKRLogicException("CKRTrajectoryBase_T::RemovePoint -- The trajectory is empty.\n");
        P removed;
        removed = m_points.back();
        m_points.pop_back();
        m_length.DropOldest();
        return removed;
    }
    void Clear() override
    {
        m_points.clear();
        m_length.Clear();
    }
    void RemoveAllPoints() override { Clear(); }
    const P& GetLatestPoint() const override
    {
        if (m_points.empty())
            throw CKRLogicException("CKRTrajectoryBase_T::GetLatestPoint -- The trajectory is empty.\n");
        return m_points.front();
    }
    const P& GetOldestPoint() const override
    {
        if (m_points.empty())
            throw CKRLogicException("CKRTrajectoryBase_T::GetOldestPoint -- The trajectory is empty.\n");
        return m_points.back();
    }
    P& GetPoint(int index) override { return const_cast<P&>(PointAt(index)); }
    const P& GetPoint(int index) const override { return PointAt(index); }

    // ---- IKRTrajectoryIteration_T

    CKRTrajectoryIterator_T<P>* GetIterator() override { return new CKRTrajectoryIterator_T<P>(m_points); }
    const CKRTrajectoryIterator_T<P>* GetIterator() const override
    {
        return new CKRTrajectoryIterator_T<P>(m_points);
    }

    // ---- IKRTrajectoryFeatures

    void Set3DCurvatureSearchRadius(double radius) override
    {
        if (!(radius > 0.0))
            throw CKRLogicException("CKRTrajectoryBase_T::Set3DCurvatureSearchRadius -- The selected radius should "
                                    "be a positive number.\n");
        m_searchRadius = radius;
    }
    double Get3DCurvatureSearchRadius() const override { return m_searchRadius; }
    void Set3DCurvatureNaNValue(double fraction) override
    {
        if (!IsFraction(fraction))
            throw CKRLogicException("CKRTrajectoryBase_T::Set3DCurvatureNaNValue -- The selected proportion of "
                                    "invalid values should be in between 0 and 1.\n");
        m_nanFraction = fraction;
    }
    double Get3DCurvatureNaNFraction() const override { return m_nanFraction; }
    void Set3DCurvatureInvalidValue(double value) override { m_invalidValue = value; }
    double Get3DCurvatureInvalidValue() const override { return m_invalidValue; }
    // Stores the invalid value, then the radius, then the fraction, each
    // after its check: a failure keeps what was stored before it.
    void Set3DCurvatureParameters(double radius, double fraction, double invalidValue) override
    {
        m_invalidValue = invalidValue;
        if (!(radius > 0.0))
            throw CKRLogicException("CKRTrajectoryBase_T::Set3DCurvatureParameters -- The selected radius should "
                                    "be a positive number.\n");
        m_searchRadius = radius;
        if (!IsFraction(fraction))
            throw CKRLogicException("CKRTrajectoryBase_T::Set3DCurvatureParameters -- The selected proportion of "
                                    "invalid values should be in between 0 and 1.\n");
        m_nanFraction = fraction;
    }
    // Writes each value whose pointer is not null.
    void Get3DCurvatureParameters(double* radius, double* fraction, double* invalidValue) const override
    {
        if (radius)
            *radius = m_searchRadius;
        if (fraction)
            *fraction = m_nanFraction;
        if (invalidValue)
            *invalidValue = m_invalidValue;
    }
    double GetLength() const override { return m_length.Value(); }
    // The distance from the oldest to the latest point over the length: 1 for
    // a straight path, smaller for a winding one.
    double DirectnessIndex() const override
    {
        if (m_points.size() < 2)
            throw CKRObjectNotReadyException("CKRTrajectoryBase_T::DirectnessIndex -- The trajectory has just one "
                                             "point.\n");
        const double length = m_length.Value();
        if (length == 0.0)
            throw CKRLogicException("CKRTrajectoryBase_T::DirectnessIndex -- The length of the trajectory is zero. "
                                    "Directness Index cannot be computed.\n");
        return m_distance(m_points.back(), m_points.front()) / length;
    }
    double AverageCurvature() override
    {
        throw CKRLogicException("CKRTrajectoryBase_T::AverageCurvature -- This method is not yet implemented for 2D "
                                "trajectories.\n");
    }

    // ---- IKRTrajectoryKinematicalFeatures_T

    void SetNumericDerivative(int method) override { m_numericDerivative = method; }
    int GetNumericDerivative() const override { return m_numericDerivative; }
    // (P[0] - P[k]) / (k / rate): k = 1 is the backward difference over the
    // last interval, k = 2 the central difference at the point before the
    // latest.
    V Velocity() const override
    {
        const int k = m_numericDerivative == kBackwardDifference ? 1 : 2;
        if (m_points.size() < static_cast<std::size_t>(k + 1))
            throw CKRObjectNotReadyException(
                "In order to compute velocity the trajectory must contain at least %d points.\n", k + 1);
        const CKRDifferenceQuotient_T<T, P> quotient(k / m_sampleRate);
        return VectorOf<T, P, V>(quotient(m_points[0], m_points[static_cast<std::size_t>(k)]));
    }
    // (P[0] - 2 P[1] + P[2]) / (1 / rate)^2, the square taken in double
    // precision.
    V Acceleration() const override
    {
        if (m_points.size() < 3)
            throw CKRObjectNotReadyException(
                "In order to compute acceleration the trajectory must contain at least 3 points.\n");
        const double interval = 1.0 / m_sampleRate;
        const double squared = interval * interval;
        P result;
        for (unsigned i = 0; i < kPointDimension<T, P>; ++i) {
            const double second = static_cast<double>(m_points[0].GetComponent(i)) -
                                  2.0 * static_cast<double>(m_points[1].GetComponent(i)) +
                                  static_cast<double>(m_points[2].GetComponent(i));
            result.SetComponent(i, detail::FromReal<T>(second / squared));
        }
        return VectorOf<T, P, V>(result);
    }
    // The unit vector from the oldest to the latest point; the zero vector
    // when they coincide.
    V RunningDirection() const override
    {
        if (m_points.empty())
            throw CKRObjectNotReadyException("CKRTrajectoryBase_T::RunningDirection -- The trajectory is empty.\n");
        V direction;
        for (unsigned i = 0; i < kPointDimension<T, P>; ++i)
            direction.SetComponent(i, detail::FromReal<T>(static_cast<double>(m_points.front().GetComponent(i)) -
                                                          static_cast<double>(m_points.back().GetComponent(i))));
        return UnitOf<T, V>(direction);
    }
    void RunningCurvatures() const override
    {
        throw CKRLogicException("CKRTrajectoryBase_T::RunningCurvatures -- This method is not yet implemented.\n");
    }

protected:
    std::deque<P>& Points() { return m_points; }
    const std::deque<P>& Points() const { return m_points; }
    // The operation on every point, in index order (the length stays).
    template <class F>
    void ForEachPoint(F&& operation)
    {
        for (P& point : m_points)
            operation(point);
    }

private:
    static bool IsFraction(double value) { return value >= 0.0 && value <= 1.0; }

    const P& PointAt(int index) const
    {
        if (m_points.empty())
            throw CKRLogicException("CKRTrajectoryBase_T::GetPoint -- The trajectory is empty.\n");
        if (index < 0 || static_cast<std::size_t>(index) >= m_points.size())
            throw CKRLogicException("CKRTrajectoryBase_T::GetPoint -- The index passed as parameter is out of "
                                    "range.\n");
        return m_points[static_cast<std::size_t>(index)];
    }
    // Removes oldest points, with their segments, while more than the count remain.
    void DropBeyond(int count)
    {
        while (m_points.size() > static_cast<std::size_t>(count))
            static_cast<void>(RemovePoint());
    }

    std::string m_label;
    double m_sampleRate = 0.0;
    bool m_sizeFixed = false;
    int m_maxNumPoints = kDefaultMaxNumPoints;
    std::deque<P> m_points;
    CKRPathLength m_length;
    int m_numericDerivative = kBackwardDifference;
    double m_searchRadius = kDefault3DCurvatureSearchRadius;
    double m_nanFraction = kDefault3DCurvatureNaNFraction;
    double m_invalidValue = kDefault3DCurvatureInvalidValue;
    CKRDistance_T<T, P> m_distance;
};

}  // namespace KRLibs
