#pragma once
// "IntGeometricTrajectory3D" and "DoubleGeometricTrajectory3D": the
// trajectory datatype base (trajectory_datatype_base.h) over a 3D geometric
// container, with the average curvature of the path and the 3D geometry
// faces of catalog "base" (IGeometric3D_T).
//
// The geometry operations work on the stored points in index order; the int
// trajectory truncates every computed coordinate toward zero (into the int
// range). They change neither the points' matrices nor the length.
// - RotateX, RotateY, RotateZ turn every point about the axis and add the
//   angle to the accumulated angle of that axis; SetAngleX/Y/Z replace one
//   angle without moving a point. The accumulated angles belong to the
//   object, from construction on: Init, Done and CopyFrom leave them. RotateX
//   first reads the latest point, so on an empty trajectory it raises
//   "CKRTrajectoryBase_T::GetPoint -- The trajectory is empty.\n" and adds
//   nothing; RotateY and RotateZ only add their angle there.
// - Scale multiplies, Translate (with int or real offsets) adds.
// - RescaleInRange maps each axis from (a, b) onto (c, d), clamped outside
//   (a, b) in either order; the int variant takes the coordinate truncated
//   toward zero into the map and truncates the result, on the real trajectory
//   too (5.7 over (0, 10) -> (0, 100) gives 50 there, 57 through the real
//   variant). A range of no width (a = b) passes a coordinate equal to it
//   through unchanged.
// - RemapAxis: (x', y', z') = M (x, y, z), M row-major (integer arithmetic on
//   the int trajectory, clamped into the int range).
// - GetRotationMatrix: R = Rz Ry Rx of the accumulated angles, row by row.
//   GetCentre and GetLatestCoordinates give the latest point's coordinates
//   (an empty trajectory leaves them as they are).
// - ConvertTo2D(plane) makes a new 2D trajectory of catalog "QevGP" (the int
//   one for the int class) with this trajectory's label and sample rate,
//   holding the points' coordinates (y, z) for plane 0, (x, z) for 1 and
//   (x, y) for 2 in the same order, every point with the 2x2 part of R on the
//   plane's axes as its matrix. Another plane gives the 2D trajectory empty.
// - ConvertToString: the pieces "trajectory_3d" (with the keyword), one
//   "%6.2f %6.2f %6.2f" group per point (x, y, z in single precision) and the
//   sample rate "%6.2f", joined with a blank into one text (ToString, which
//   has no length limit); the caller's buffer gets as much of it as its
//   kStringConversionBufferSize bytes hold.
// - CopyFrom also puts the source's rotation matrix into the upper-left 3x3
//   of every copied point's 4x4 matrix (the rest as in the identity); the
//   accumulated angles are not copied.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "catalogs/gesture/datatypes/trajectory_datatype_base.h"
#include "catalogs/gesture/library/geometric_trajectory_3d.h"
#include "common/graphics/axis_maps.h"
#include "common/graphics/truncation.h"
#include "libs/lab_geometry/detail/arithmetic.h"

namespace Qev {

namespace trajectory_detail {
// A coordinate v rescaled by one axis's (a, b) -> (c, d); `mapped` is the
// value the linear map takes (v, or v truncated for the int variant).
double RescaledCoordinate(double v, double mapped, double a, double b, double c, double d);
// The pieces of ToString joined with blanks; the numbers in the C locale.
std::string Trajectory3DText(bool withKeyword, const std::vector<double>& coordinates, double sampleRate);
// The 16 entries of a 4x4 matrix holding the 3x3 rotation in its upper left.
void RotationInMatrix4(const double rotation[9], double matrix[16]);
}  // namespace trajectory_detail

template <class I, class InitI, class T, class PI, class VI>
class CGeometricTrajectory3DImpl_T
    : public CTrajectoryBaseImpl_T<I, InitI, KRLibs::CKRGeometricTrajectory3D_T<T>, PI, VI> {
    using Base = CTrajectoryBaseImpl_T<I, InitI, KRLibs::CKRGeometricTrajectory3D_T<T>, PI, VI>;
    using Point = typename Base::Point;
    using Other = typename I::Other;
    static constexpr bool kIsInt = std::is_same_v<T, std::int32_t>;

public:
    static constexpr const char* kClassID = kIsInt ? "IntGeometricTrajectory3D" : "DoubleGeometricTrajectory3D";

    explicit CGeometricTrajectory3DImpl_T(const OBJECT_CREATIONCTX* context) : Base(context, kClassID) {}

    void Destroy() override { Base::Destroy(); }

    // ---- I3DRotate --------------------------------------------------------------------
    void RotateX(double angle) override
    {
        this->Call([&]() -> Point& { return this->Container().GetPoint(0); });
        Turn(1, 2, angle);
        m_angles[0] += angle;
    }
    void RotateY(double angle) override
    {
        Turn(2, 0, angle);
        m_angles[1] += angle;
    }
    void RotateZ(double angle) override
    {
        Turn(0, 1, angle);
        m_angles[2] += angle;
    }
    void SetAngleX(double angle) override { m_angles[0] = angle; }
    void SetAngleY(double angle) override { m_angles[1] = angle; }
    void SetAngleZ(double angle) override { m_angles[2] = angle; }
    void GetAngles(double* angles) override
    {
        for (int i = 0; i < 3; ++i)
            angles[i] = m_angles[i];
    }

    // ---- I3DScale, I3DTranslate_T, I3DRescaleInRange, I3DRemapAxis ---------------------
    void Scale(double sx, double sy, double sz) override
    {
        const double factors[3] = {sx, sy, sz};
        ForEachCoordinate([&](unsigned axis, double v) { return factors[axis] * v; });
    }
    void Translate(T dx, T dy, T dz) override { TranslateBy(dx, dy, dz); }
    void Translate(Other dx, Other dy, Other dz) override { TranslateBy(dx, dy, dz); }
    void RescaleInRange(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e,
                        std::int32_t f, std::int32_t g, std::int32_t h, std::int32_t i, std::int32_t j,
                        std::int32_t k, std::int32_t l) override
    {
        const double r[12] = {double(a), double(b), double(c), double(d), double(e), double(f),
                              double(g), double(h), double(i), double(j), double(k), double(l)};
        ForEachCoordinate([&](unsigned axis, double v) {
            const double* range = r + 4 * axis;
            const double whole = Qev::detail::TruncateToInt32(v);
            return double(Qev::detail::TruncateToInt32(
                trajectory_detail::RescaledCoordinate(v, whole, range[0], range[1], range[2], range[3])));
        });
    }
    void RescaleInRange(double a, double b, double c, double d, double e, double f, double g, double h, double i,
                        double j, double k, double l) override
    {
        const double r[12] = {a, b, c, d, e, f, g, h, i, j, k, l};
        ForEachCoordinate([&](unsigned axis, double v) {
            const double* range = r + 4 * axis;
            return trajectory_detail::RescaledCoordinate(v, v, range[0], range[1], range[2], range[3]);
        });
    }
    void RemapAxis(const std::int32_t matrix[9]) override
    {
        auto& container = this->Container();
        for (int index = 0; index < container.GetNumberOfPoints(); ++index) {
            Point& point = container.GetPoint(index);
            T mapped[3];
            for (unsigned row = 0; row < 3; ++row) {
                if constexpr (kIsInt) {
                    std::int64_t sum = 0;
                    for (unsigned column = 0; column < 3; ++column)
                        sum += std::int64_t{matrix[3 * row + column]} * point.GetComponent(column);
                    mapped[row] = Qev::detail::TruncateToInt32(static_cast<double>(sum));
                } else {
                    double sum = 0.0;
                    for (unsigned column = 0; column < 3; ++column)
                        sum += matrix[3 * row + column] * point.GetComponent(column);
                    mapped[row] = sum;
                }
            }
            for (unsigned axis = 0; axis < 3; ++axis)
                point.SetComponent(axis, mapped[axis]);
        }
    }

    // ---- I3DConversion2D, IGeometric3D_T ---------------------------------------------------
    IDatatype* ConvertTo2D(std::int32_t plane) override;
    void GetCentre(T* centre) override { GetLatestCoordinates(centre); }
    void GetLatestCoordinates(T* xyz) override
    {
        const auto& container = this->Container();
        if (container.GetNumberOfPoints() == 0)
            return;
        const Point& latest = container.GetLatestPoint();
        for (unsigned axis = 0; axis < 3; ++axis)
            xyz[axis] = latest.GetComponent(axis);
    }
    void GetRotationMatrix(double* matrix) override { Qev::detail::RotationMatrixFromAngles(m_angles, matrix); }

    // ---- IStringConversion ---------------------------------------------------------------
    void ConvertToString(bool withKeyword, char* buffer) override
    {
        const std::string text = ToString(withKeyword);
        const std::size_t length = std::min<std::size_t>(text.size(), kStringConversionBufferSize - 1);
        text.copy(buffer, length);
        buffer[length] = '\0';
    }
    std::string ToString(bool withKeyword) const
    {
        const auto& container = this->Container();
        std::vector<double> coordinates;
        for (int index = 0; index < container.GetNumberOfPoints(); ++index)
            for (unsigned axis = 0; axis < 3; ++axis)
                coordinates.push_back(static_cast<double>(container.GetPoint(index).GetComponent(axis)));
        return trajectory_detail::Trajectory3DText(withKeyword, coordinates, container.GetSampleRate());
    }

protected:
    const char* PointClassID() const override
    {
        return kIsInt ? "base_geometric_point_3d_int" : "base_geometric_point_3d_double";
    }
    void CopyAlso(I& source) override
    {
        double rotation[9];
        source.GetRotationMatrix(rotation);
        double matrix[16];
        trajectory_detail::RotationInMatrix4(rotation, matrix);
        auto& container = this->Container();
        for (int index = 0; index < container.GetNumberOfPoints(); ++index)
            container.GetPoint(index).SetTransformationMatrix(std::span<const double, 16>(matrix, 16));
    }

private:
    // f(axis, coordinate) gives the new coordinate, stored in T.
    template <class F>
    void ForEachCoordinate(F&& f)
    {
        auto& container = this->Container();
        for (int index = 0; index < container.GetNumberOfPoints(); ++index) {
            Point& point = container.GetPoint(index);
            for (unsigned axis = 0; axis < 3; ++axis) {
                const double moved = f(axis, static_cast<double>(point.GetComponent(axis)));
                point.SetComponent(axis, KRLibs::detail::FromReal<T>(moved));
            }
        }
    }
    // Coordinates u, w of every point become (c u - s w, s u + c w).
    void Turn(unsigned u, unsigned w, double angle)
    {
        const double c = std::cos(angle), s = std::sin(angle);
        auto& container = this->Container();
        for (int index = 0; index < container.GetNumberOfPoints(); ++index) {
            Point& point = container.GetPoint(index);
            const double pu = static_cast<double>(point.GetComponent(u));
            const double pw = static_cast<double>(point.GetComponent(w));
            point.SetComponent(u, KRLibs::detail::FromReal<T>(c * pu - s * pw));
            point.SetComponent(w, KRLibs::detail::FromReal<T>(s * pu + c * pw));
        }
    }
    void TranslateBy(double dx, double dy, double dz)
    {
        const double delta[3] = {dx, dy, dz};
        ForEachCoordinate([&](unsigned axis, double v) { return v + delta[axis]; });
    }

    double m_angles[3] = {0.0, 0.0, 0.0};
};

extern template class CGeometricTrajectory3DImpl_T<IIntGeometricTrajectory3D, IIntGeometricTrajectory3DInitInfo,
                                                   std::int32_t, IGeometricPoint3DInt, IVector3DInt>;
extern template class CGeometricTrajectory3DImpl_T<IDoubleGeometricTrajectory3D, IDoubleGeometricTrajectory3DInitInfo,
                                                   double, IGeometricPoint3DDouble, IVector3DDouble>;

using CIntGeometricTrajectory3DImpl =
    CGeometricTrajectory3DImpl_T<IIntGeometricTrajectory3D, IIntGeometricTrajectory3DInitInfo, std::int32_t,
                                 IGeometricPoint3DInt, IVector3DInt>;
using CDoubleGeometricTrajectory3DImpl =
    CGeometricTrajectory3DImpl_T<IDoubleGeometricTrajectory3D, IDoubleGeometricTrajectory3DInitInfo, double,
                                 IGeometricPoint3DDouble, IVector3DDouble>;

}  // namespace Qev
