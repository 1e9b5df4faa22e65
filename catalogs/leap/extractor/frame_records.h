#pragma once
// One frame of a hand-tracking controller as plain records: what the
// controller's library reports of its pointables, hands and gestures, copied
// on its own thread and converted into the catalog's datatypes on the
// engine's (frame_conversion.h). Vectors and scalars are single precision,
// as the controller gives them: positions in millimetres, velocities in
// millimetres per second, times in seconds, directions and normals unit
// vectors.
#include <cstdint>
#include <vector>

namespace Qev::leap {

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

struct PointableRecord {
    std::int32_t id = 0;
    Vector3 tipPosition;
    Vector3 stabilizedTipPosition;
    Vector3 tipVelocity;
    float timeVisible = 0;
    float touchDistance = 0;
    float length = 0;
    float width = 0;
    Vector3 direction;
};

struct HandRecord {
    std::int32_t id = 0;
    Vector3 palmPosition;
    Vector3 stabilizedPalmPosition;
    Vector3 palmVelocity;
    Vector3 sphereCenter;
    float sphereRadius = 0;
    float timeVisible = 0;
    Vector3 direction;
    Vector3 palmNormal;
    // The ids of the hand's own pointables, in the controller's order.
    std::vector<std::int32_t> pointableIDs;
};

// The controller's gesture codes.
enum GestureType : std::int32_t {
    kGestureTypeInvalid = -1,
    kGestureTypeSwipe = 1,
    kGestureTypeCircle = 4,
    kGestureTypeScreenTap = 5,
    kGestureTypeKeyTap = 6,
};
enum GestureState : std::int32_t {
    kGestureStateInvalid = -1,
    kGestureStateStart = 1,
    kGestureStateUpdate = 2,
    kGestureStateStop = 3,
};

struct GestureRecord {
    std::int32_t id = 0;
    std::int32_t type = kGestureTypeInvalid;
    std::int32_t state = kGestureStateInvalid;
    std::int64_t durationMicroseconds = 0;
    std::vector<std::int32_t> handIDs;
    std::vector<std::int32_t> pointableIDs;
};

struct FrameRecord {
    std::int64_t id = 0;
    std::int64_t timestampMicroseconds = 0;
    std::vector<PointableRecord> pointables;
    std::vector<HandRecord> hands;
    std::vector<GestureRecord> gestures;
};

}  // namespace Qev::leap
