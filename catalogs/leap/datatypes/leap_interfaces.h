#pragma once
// The faces of the datatypes of catalog "leap_catalog", what a hand-tracking
// controller reports in one frame: a hand (IHand), a finger or tool
// (IPointable) and a recognised gesture (IGesture). Each refers to the others
// by their ids written as decimal text, the labels under which the catalog's
// blocks keep them in labelled sets. Other modules reach them by (catalog id,
// class id) through the kernel services and by casting the datatype.
//
// The values store what their setters are given; the getters of lists and
// texts return copies. None of them takes an init info (GetInitInfo gives
// null); their init info classes add nothing to the datatype init info. The
// operations keep this order: modules call them by position.
#include <cstdint>
#include <string>
#include <vector>

#include "qev/IDatatype.h"

namespace Qev {

namespace leap {
inline constexpr const char* kCatalogID = "leap_catalog";
inline constexpr const char* kHandClassID = "Hand";
inline constexpr const char* kPointableClassID = "Pointable";
inline constexpr const char* kGestureClassID = "Gesture";
}  // namespace leap

// Ids of pointables or hands, in the tracker's order.
using LeapIDList = std::vector<std::string>;

class QEV_EXPORT IHandInitInfo : public IDatatypeInitInfo {
protected:
    ~IHandInitInfo() = default;
};

class QEV_EXPORT IPointableInitInfo : public IDatatypeInitInfo {
protected:
    ~IPointableInitInfo() = default;
};

class QEV_EXPORT IGestureInitInfo : public IDatatypeInitInfo {
protected:
    ~IGestureInitInfo() = default;
};

// One tracked hand: id, palm position and velocity, the sphere fitted to the
// hand's curvature, the smoothed palm position, seconds visible, the angles of
// its direction and palm normal (degrees) and the ids of its pointables.
class QEV_EXPORT IHand : public IDatatype {
public:
    virtual void SetID(std::int32_t id) = 0;
    virtual void SetPalmPosition(double x, double y, double z) = 0;
    virtual void SetPalmVelocity(double x, double y, double z) = 0;
    virtual void SetPointableIDs(const LeapIDList& ids) = 0;
    virtual void AddPointableID(const std::string& id) = 0;
    virtual void ClearPointableIDs() = 0;
    virtual void SetSphereCenter(double x, double y, double z) = 0;
    virtual void SetSphereRadius(double radius) = 0;
    virtual void SetStabilizedPalmPosition(double x, double y, double z) = 0;
    virtual void SetTimeVisible(double seconds) = 0;
    virtual void SetPitch(double pitch) = 0;
    virtual void SetRoll(double roll) = 0;
    virtual void SetYaw(double yaw) = 0;
    // Id 0, every number 0, no pointable id.
    virtual void Reset() = 0;
    virtual std::int32_t GetID() = 0;
    virtual void GetPalmPosition(double& x, double& y, double& z) = 0;
    virtual void GetPalmVelocity(double& x, double& y, double& z) = 0;
    virtual LeapIDList GetPointableIDs() = 0;
    virtual void GetSphereCenter(double& x, double& y, double& z) = 0;
    virtual double GetSphereRadius() = 0;
    virtual void GetStabilizedPalmPosition(double& x, double& y, double& z) = 0;
    virtual double GetTimeVisible() = 0;
    virtual double GetPitch() = 0;
    virtual double GetRoll() = 0;
    virtual double GetYaw() = 0;

protected:
    ~IHand() = default;
};

// One tracked finger or tool: id, visible length, smoothed tip position, tip
// position and velocity, seconds visible, normalised distance to the touch
// plane, width and the angles of its pointing direction (degrees).
class QEV_EXPORT IPointable : public IDatatype {
public:
    virtual void SetID(std::int32_t id) = 0;
    virtual void SetLength(double length) = 0;
    virtual void SetStabilizedTipPosition(double x, double y, double z) = 0;
    virtual void SetTipPosition(double x, double y, double z) = 0;
    virtual void SetTimeVisible(double seconds) = 0;
    virtual void SetTipVelocity(double x, double y, double z) = 0;
    virtual void SetTouchDistance(double distance) = 0;
    virtual void SetWidth(double width) = 0;
    virtual void SetPitch(double pitch) = 0;
    virtual void SetRoll(double roll) = 0;
    virtual void SetYaw(double yaw) = 0;
    virtual std::int32_t GetID() = 0;
    virtual double GetLength() = 0;
    virtual void GetStabilizedTipPosition(double& x, double& y, double& z) = 0;
    virtual void GetTipPosition(double& x, double& y, double& z) = 0;
    virtual double GetTimeVisible() = 0;
    virtual void GetTipVelocity(double& x, double& y, double& z) = 0;
    virtual double GetTouchDistance() = 0;
    virtual double GetWidth() = 0;
    virtual double GetPitch() = 0;
    virtual double GetRoll() = 0;
    virtual double GetYaw() = 0;

protected:
    ~IPointable() = default;
};

// One recognised gesture: id, milliseconds since it started, its state
// ("INVALID", "START", "PROGRESS", "STOP") and type ("Invalid", "Swipe",
// "Circle", "Screen Tap", "Key Tap") as texts, and the ids of the hands and
// pointables that perform it.
class QEV_EXPORT IGesture : public IDatatype {
public:
    // The gesture's own duration overloads the stream duration of every datatype.
    using IDatatype::GetDuration;
    using IDatatype::SetDuration;
    virtual void SetID(std::int32_t id) = 0;
    virtual void SetDuration(std::int32_t milliseconds) = 0;
    virtual void SetState(const std::string& state) = 0;
    virtual void SetType(const std::string& type) = 0;
    virtual void SetHandIDs(const LeapIDList& ids) = 0;
    virtual void ClearHandIDs() = 0;
    virtual void AddHandID(const std::string& id) = 0;
    virtual void SetPointableIDs(const LeapIDList& ids) = 0;
    virtual void ClearPointableIDs() = 0;
    virtual void AddPointableID(const std::string& id) = 0;
    virtual std::int32_t GetID() = 0;
    virtual std::int32_t GetDuration() = 0;
    virtual std::string GetState() = 0;
    virtual std::string GetType() = 0;
    virtual LeapIDList GetHandIDs() = 0;
    virtual LeapIDList GetPointableIDs() = 0;

protected:
    ~IGesture() = default;
};

}  // namespace Qev
