#pragma once
// What the OpenNI 2 blocks keep of each tracked user between user frames,
// and the joints they write: the status of a user from its visibility and
// skeleton state with the notices the changes bring, the joint labels by
// tracker joint index and the joints each "Skeleton_Type" writes.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Qev::openni2 {

// User status values.
inline constexpr std::int32_t kStatusUnknown = 0;
inline constexpr std::int32_t kStatusEntered = 3;
inline constexpr std::int32_t kStatusCalibrating = 4;
inline constexpr std::int32_t kStatusTracking = 5;

// User state flags of a user frame.
inline constexpr std::int32_t kUserVisible = 1;
inline constexpr std::int32_t kUserNew = 2;
inline constexpr std::int32_t kUserLost = 4;

// Skeleton states.
inline constexpr std::int32_t kSkeletonNone = 0;
inline constexpr std::int32_t kSkeletonCalibrating = 1;
inline constexpr std::int32_t kSkeletonTracked = 2;
inline constexpr std::int32_t kSkeletonLastError = 7;

inline constexpr std::int32_t kJointCount = 15;
inline constexpr std::int32_t kCenterOfMass = 15;

struct UserNotice {
    bool error;  // else a Debug message
    std::string text;
};

class CUserStatus {
public:
    // The user's status after this frame, and the notices for the device
    // (numbered from 1) in order; an error text starts with the blocks'
    // prefix and the time given.
    std::int32_t Update(std::uint16_t id, std::int32_t flags, std::int32_t skeletonState, std::int32_t device,
                        const std::string& time, std::vector<UserNotice>& notices);
    // The same with the notices' source ("Device 1", "Oni Player") and the
    // text an error starts with.
    std::int32_t Update(std::uint16_t id, std::int32_t flags, std::int32_t skeletonState, const std::string& source,
                        const std::string& errorPrefix, std::vector<UserNotice>& notices);
    void Clear();

private:
    std::map<std::uint16_t, bool> m_visible;
    std::map<std::uint16_t, std::int32_t> m_skeleton;
    std::map<std::uint16_t, std::int32_t> m_status;
};

// The label of a joint index (0 to 15); empty for any other.
const char* JointLabel(std::int32_t index);

// The joint indexes that a "Skeleton_Type" writes, in order.
std::vector<std::int32_t> JointsOf(std::int32_t skeletonType);

// The label of a user in the users set: "User " and the id.
std::string UserLabel(std::uint16_t id);

}  // namespace Qev::openni2
