#pragma once
// The faces of the trajectory datatypes of catalog "QevGP", through which
// blocks reach a trajectory's points: its class id, its attributes (label,
// size limit, sample rate), its path features, its point operations and its
// kinematic features, over the point and vector datatypes of catalog "base".
// The 2D trajectories add ITransformations2D, the graphic ones also the
// stroke and the drawing, the 3D ones the 3D geometry faces of
// IGeometric3D_T. Every face begins with Destroy, which is the
// object's. Operations keep this order: modules call them by position.
//
// Failures of a trajectory's own checks (an empty trajectory, too few points
// for a derivative, a limit out of range) are logic exceptions whose texts
// name the library operation, e.g.
// "CKRTrajectoryBase_T::RemovePoint -- The trajectory is empty.\n".
#include <cstdint>
#include <type_traits>

#include "common/base/export.h"
#include "qev/IDatatype.h"
#include "qev/IGeometric2D.h"
#include "qev/IGeometric3D.h"
#include "qev/IPoint2D.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IShapes2D.h"
#include "qev/IShapes3D.h"

namespace Qev {

// Datatype interface ids of these faces, in catalog "QevGP" (the module
// registers no interface class for them).
namespace trajectory_interface_ids {
constexpr const char* kCatalog = "QevGP";
constexpr const char* kTrajectoryBase = "TrajectoryBase";
constexpr const char* kTrajectoryAttributes = "TrajectoryAttributes";
constexpr const char* kTrajectoryFeatures = "TrajectoryFeatures";
constexpr const char* kTrajectory2DBase = "Trajectory2DBase";
constexpr const char* kGeometricTrajectory2DBase = "GeometricTrajectory2DBase";
constexpr const char* kGraphicTrajectory2DBase = "GraphicTrajectory2DBase";
constexpr const char* kTrajectory3DBase = "Trajectory3DBase";
constexpr const char* kGeometricTrajectory3DBase = "GeometricTrajectory3DBase";
}  // namespace trajectory_interface_ids

class QEV_EXPORT ITrajectoryBase {
public:
    virtual void Destroy() = 0;
    // The datatype's class id ("IntGeometricTrajectory2D" and its kin).
    virtual const char* GetTrajectoryClassID() const = 0;

protected:
    ~ITrajectoryBase() = default;
};

class QEV_EXPORT ITrajectoryAttributes {
public:
    virtual void Destroy() = 0;
    virtual void SetLabel(const char* label) = 0;
    virtual const char* GetLabel() const = 0;
    // A fixed size keeps at most GetMaxNumPoints points, dropping the oldest.
    virtual void SetSizeFixed(bool fixed) = 0;
    virtual bool IsSizeFixed() const = 0;
    virtual void SetMaxNumPoints(std::int32_t count) = 0;
    virtual std::int32_t GetMaxNumPoints() const = 0;
    virtual std::int32_t GetNumberOfPoints() const = 0;
    virtual void SetSampleRate(double rate) = 0;
    virtual double GetSampleRate() const = 0;
    virtual std::int32_t GetDimension() const = 0;

protected:
    ~ITrajectoryAttributes() = default;
};

class QEV_EXPORT ITrajectoryFeatures {
public:
    virtual void Destroy() = 0;
    virtual void Set3DCurvatureSearchRadius(double radius) = 0;
    virtual double Get3DCurvatureSearchRadius() const = 0;
    virtual void Set3DCurvatureNaNValue(double fraction) = 0;
    virtual double Get3DCurvatureNaNFraction() const = 0;
    virtual void Set3DCurvatureInvalidValue(double value) = 0;
    virtual double Get3DCurvatureInvalidValue() const = 0;
    virtual void Set3DCurvatureParameters(double radius, double fraction, double invalidValue) = 0;
    // Writes each value whose pointer is not null.
    virtual void Get3DCurvatureParameters(double* radius, double* fraction, double* invalidValue) const = 0;
    virtual double GetLength() const = 0;
    virtual double DirectnessIndex() const = 0;
    virtual double AverageCurvature() = 0;

protected:
    ~ITrajectoryFeatures() = default;
};

// Points come in and go out as point datatypes: only their coordinates pass.
// Index 0 is the latest point.
template <class PI>
class ITrajectoryOperations_T {
public:
    virtual void Destroy() = 0;
    virtual void AddPoint(PI* point) = 0;
    // Removes the oldest point into `point`.
    virtual void RemovePoint(PI* point) = 0;
    virtual void Clear() = 0;
    virtual void RemoveAllPoints() = 0;
    virtual void GetLatestPoint(PI* point) const = 0;
    virtual void GetOldestPoint(PI* point) const = 0;
    virtual void GetPoint(std::int32_t index, PI* point) = 0;

protected:
    ~ITrajectoryOperations_T() = default;
};

template <class VI>
class IKinematicalFeatures_T {
public:
    virtual void Destroy() = 0;
    // 0: backward difference; any other value: central difference.
    virtual void SetNumericDerivative(std::int32_t method) = 0;
    virtual std::int32_t GetNumericDerivative() const = 0;
    virtual void Velocity(VI* vector) const = 0;
    virtual void Acceleration(VI* vector) const = 0;
    virtual void RunningDirection(VI* vector) const = 0;
    // Not available: always a logic exception.
    virtual void RunningCurvatures() const = 0;

protected:
    ~IKinematicalFeatures_T() = default;
};

template <class PI, class VI>
class ITrajectory_T : public ITrajectoryBase,
                      public ITrajectoryAttributes,
                      public ITrajectoryFeatures,
                      public ITrajectoryOperations_T<PI>,
                      public IKinematicalFeatures_T<VI> {
public:
    void Destroy() override = 0;

protected:
    ~ITrajectory_T() = default;
};

// The init infos of trajectories: a label and a sample rate.
class QEV_EXPORT ITrajectoryInitInfo {
public:
    virtual void Destroy() = 0;

protected:
    ~ITrajectoryInitInfo() = default;
};

template <class T>
class IGeometricTrajectory2DInitInfo_T : public IDatatypeInitInfo, public ITrajectoryInitInfo {
public:
    void Destroy() override = 0;

protected:
    ~IGeometricTrajectory2DInitInfo_T() = default;
};

template <class T>
class IGraphicTrajectory2DInitInfo_T : public IDatatypeInitInfo, public ITrajectoryInitInfo {
public:
    void Destroy() override = 0;

protected:
    ~IGraphicTrajectory2DInitInfo_T() = default;
};

template <class T>
class IGeometricTrajectory3DInitInfo_T : public IDatatypeInitInfo, public ITrajectoryInitInfo {
public:
    void Destroy() override = 0;

protected:
    ~IGeometricTrajectory3DInitInfo_T() = default;
};

class QEV_EXPORT IIntGeometricTrajectory2DInitInfo : public IGeometricTrajectory2DInitInfo_T<std::int32_t> {
protected:
    ~IIntGeometricTrajectory2DInitInfo() = default;
};
class QEV_EXPORT IDoubleGeometricTrajectory2DInitInfo : public IGeometricTrajectory2DInitInfo_T<double> {
protected:
    ~IDoubleGeometricTrajectory2DInitInfo() = default;
};
class QEV_EXPORT IIntGraphicTrajectory2DInitInfo : public IGraphicTrajectory2DInitInfo_T<std::int32_t> {
protected:
    ~IIntGraphicTrajectory2DInitInfo() = default;
};
class QEV_EXPORT IDoubleGraphicTrajectory2DInitInfo : public IGraphicTrajectory2DInitInfo_T<double> {
protected:
    ~IDoubleGraphicTrajectory2DInitInfo() = default;
};
class QEV_EXPORT IIntGeometricTrajectory3DInitInfo : public IGeometricTrajectory3DInitInfo_T<std::int32_t> {
protected:
    ~IIntGeometricTrajectory3DInitInfo() = default;
};
class QEV_EXPORT IDoubleGeometricTrajectory3DInitInfo : public IGeometricTrajectory3DInitInfo_T<double> {
protected:
    ~IDoubleGeometricTrajectory3DInitInfo() = default;
};

// ---- 2D ---------------------------------------------------------------------------------

// The transformation shared by every point of a 2D trajectory: the operations
// act on every point's matrix; GetTransformationMatrix gives the latest
// point's (the identity for an empty trajectory).
class QEV_EXPORT ITrajectory2DBase : public ITransformations2D {
public:
    void Destroy() override = 0;

protected:
    ~ITrajectory2DBase() = default;
};

class QEV_EXPORT IGeometricTrajectory2DBase : public ITrajectory2DBase {
protected:
    ~IGeometricTrajectory2DBase() = default;
};

template <class PI, class VI>
class IGeometricTrajectory2D_T : public IDatatype, public ITrajectory_T<PI, VI>, public IGeometricTrajectory2DBase {
public:
    void Destroy() override = 0;

protected:
    ~IGeometricTrajectory2D_T() = default;
};

class QEV_EXPORT IIntGeometricTrajectory2D : public IGeometricTrajectory2D_T<IPoint2DInt, IVector2DInt> {
protected:
    ~IIntGeometricTrajectory2D() = default;
};
class QEV_EXPORT IDoubleGeometricTrajectory2D : public IGeometricTrajectory2D_T<IPoint2DDouble, IVector2DDouble> {
protected:
    ~IDoubleGeometricTrajectory2D() = default;
};

// The graphic 2D trajectories: the 2D faces, then the stroke (colour and
// width, plain numbers never checked; 0, 0, 0, alpha 1, width 1 after Init)
// and the drawing: the polyline through the points, the latest first, with
// the stroke; nothing with fewer than two points or width 0.
class QEV_EXPORT IGraphicTrajectory2DBase : public ITrajectory2DBase {
protected:
    ~IGraphicTrajectory2DBase() = default;
};

template <class PI, class VI>
class IGraphicTrajectory2D_T : public IDatatype,
                               public ITrajectory_T<PI, VI>,
                               public IGraphicTrajectory2DBase,
                               public IStrokeProperties,
                               public IDrawing {
public:
    void Destroy() override = 0;

protected:
    ~IGraphicTrajectory2D_T() = default;
};

class QEV_EXPORT IIntGraphicTrajectory2D : public IGraphicTrajectory2D_T<IGraphicPoint2DInt, IVector2DInt> {
protected:
    ~IIntGraphicTrajectory2D() = default;
};
class QEV_EXPORT IDoubleGraphicTrajectory2D
    : public IGraphicTrajectory2D_T<IGraphicPoint2DDouble, IVector2DDouble> {
protected:
    ~IDoubleGraphicTrajectory2D() = default;
};

// ---- 3D ---------------------------------------------------------------------------------

// The 3D geometry faces work on every stored point; the rotations also add
// their angle to the trajectory's accumulated angles, whose rotation matrix
// GetRotationMatrix gives. GetCentre gives the latest point's coordinates.
template <class T, class PI, class VI>
class IGeometricTrajectory3D_T : public IDatatype, public ITrajectory_T<PI, VI>, public IGeometric3D_T<T> {
public:
    using Other = std::conditional_t<std::is_same_v<T, std::int32_t>, double, std::int32_t>;
    void Destroy() override = 0;
    using I3DTranslate_T<T>::Translate;
    // Translate with the other coordinate type (the int trajectory truncates
    // the moved coordinates toward zero).
    virtual void Translate(Other dx, Other dy, Other dz) = 0;
    // x, y and z of the latest point; an empty trajectory leaves them as they are.
    virtual void GetLatestCoordinates(T* xyz) = 0;

protected:
    ~IGeometricTrajectory3D_T() = default;
};

class QEV_EXPORT IIntGeometricTrajectory3D
    : public IGeometricTrajectory3D_T<std::int32_t, IGeometricPoint3DInt, IVector3DInt> {
protected:
    ~IIntGeometricTrajectory3D() = default;
};
class QEV_EXPORT IDoubleGeometricTrajectory3D
    : public IGeometricTrajectory3D_T<double, IGeometricPoint3DDouble, IVector3DDouble> {
protected:
    ~IDoubleGeometricTrajectory3D() = default;
};

}  // namespace Qev
