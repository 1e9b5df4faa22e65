#pragma once
// The faces of the trajectory point containers (trajectory_base.h), split as
// the trajectory datatypes and the gesture blocks use them: attributes,
// point operations, iteration, features, kinematical features. Templates take
// the point type P, or the coordinate type T and the vector type V.
#include <cstdint>

namespace KRLibs {

template <class P>
class CKRTrajectoryIterator_T;

class IKRTrajectoryAttributes {
public:
    virtual void SetLabel(const char* label) = 0;
    virtual const char* GetLabel() const = 0;
    virtual void SetSizeFixed(bool fixed) = 0;
    virtual bool IsSizeFixed() const = 0;
    virtual void SetMaxNumPoints(int count) = 0;
    virtual int GetMaxNumPoints() const = 0;
    virtual int GetNumberOfPoints() const = 0;
    virtual void SetSampleRate(double rate) = 0;
    virtual double GetSampleRate() const = 0;
    virtual int GetDimension() const = 0;

protected:
    ~IKRTrajectoryAttributes() = default;
};

template <class P>
class IKRTrajectoryOperations_T {
public:
    virtual void AddPoint(const P& point) = 0;
    virtual P RemovePoint() = 0;
    virtual void Clear() = 0;
    virtual void RemoveAllPoints() = 0;
    virtual const P& GetLatestPoint() const = 0;
    virtual const P& GetOldestPoint() const = 0;
    virtual P& GetPoint(int index) = 0;
    virtual const P& GetPoint(int index) const = 0;

protected:
    ~IKRTrajectoryOperations_T() = default;
};

template <class P>
class IKRTrajectoryIteration_T {
public:
    // A new iterator on the latest point; the caller deletes it.
    virtual CKRTrajectoryIterator_T<P>* GetIterator() = 0;
    virtual const CKRTrajectoryIterator_T<P>* GetIterator() const = 0;

protected:
    ~IKRTrajectoryIteration_T() = default;
};

class IKRTrajectoryFeatures {
public:
    virtual void Set3DCurvatureSearchRadius(double radius) = 0;
    virtual double Get3DCurvatureSearchRadius() const = 0;
    virtual void Set3DCurvatureNaNValue(double fraction) = 0;
    virtual double Get3DCurvatureNaNFraction() const = 0;
    virtual void Set3DCurvatureInvalidValue(double value) = 0;
    virtual double Get3DCurvatureInvalidValue() const = 0;
    virtual void Set3DCurvatureParameters(double radius, double fraction, double invalidValue) = 0;
    virtual void Get3DCurvatureParameters(double* radius, double* fraction, double* invalidValue) const = 0;
    virtual double GetLength() const = 0;
    virtual double DirectnessIndex() const = 0;
    virtual double AverageCurvature() = 0;

protected:
    ~IKRTrajectoryFeatures() = default;
};

template <class T, class V>
class IKRTrajectoryKinematicalFeatures_T {
public:
    // 0: backward difference; any other value: central difference.
    virtual void SetNumericDerivative(int method) = 0;
    virtual int GetNumericDerivative() const = 0;
    virtual V Velocity() const = 0;
    virtual V Acceleration() const = 0;
    virtual V RunningDirection() const = 0;
    virtual void RunningCurvatures() const = 0;

protected:
    ~IKRTrajectoryKinematicalFeatures_T() = default;
};

template <class T, class P, class V>
class IKRTrajectoryBase_T : public IKRTrajectoryAttributes,
                            public IKRTrajectoryOperations_T<P>,
                            public IKRTrajectoryIteration_T<P>,
                            public IKRTrajectoryFeatures,
                            public IKRTrajectoryKinematicalFeatures_T<T, V> {
public:
    virtual ~IKRTrajectoryBase_T() = default;
};

}  // namespace KRLibs
