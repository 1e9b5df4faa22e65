#include "catalogs/rgbd_openni2/user_status.h"

#include <cstdio>

namespace Qev::openni2 {

namespace {

constexpr const char* kJointLabels[] = {"head",       "neck",      "left_shoulder", "right_shoulder", "left_elbow",
                                        "right_elbow", "left_hand", "right_hand",    "torso",          "left_hip",
                                        "right_hip",   "left_knee", "right_knee",    "left_foot",      "right_foot",
                                        "center_of_mass"};

constexpr std::int32_t kFullBody = 2;
constexpr std::int32_t kUpperHalf = 3;
constexpr std::int32_t kLowerHalf = 4;
constexpr std::int32_t kHeadAndHands = 5;

template <class... A>
std::string Text(const char* format, A... arguments)
{
    char text[256];
    std::snprintf(text, sizeof text, format, arguments...);
    return text;
}

}  // namespace

std::int32_t CUserStatus::Update(std::uint16_t id, std::int32_t flags, std::int32_t skeletonState,
                                 std::int32_t device, const std::string& time, std::vector<UserNotice>& notices)
{
    return Update(id, flags, skeletonState, "Device " + std::to_string(device),
                  "OpenNiExtractor2.0 " + time + ":\n", notices);
}

std::int32_t CUserStatus::Update(std::uint16_t id, std::int32_t flags, std::int32_t skeletonState,
                                 const std::string& source, const std::string& errorPrefix,
                                 std::vector<UserNotice>& notices)
{
    const char* who = source.c_str();
    const auto recorded = m_status.find(id);
    std::int32_t status = recorded == m_status.end() ? kStatusUnknown : recorded->second;
    const bool visible = (flags & kUserVisible) != 0;
    const bool lost = (flags & kUserLost) != 0;
    if (flags & kUserNew)
        notices.push_back({false, Text("%s: New User %d\n", who, id)});
    if (const auto before = m_visible.find(id); before != m_visible.end()) {
        if (visible && !before->second) {
            notices.push_back({false, Text("%s: User %d entered the scene\n", who, id)});
            status = kStatusEntered;
        } else if (!visible && before->second) {
            notices.push_back({false, Text("%s: User %d exited the scene\n", who, id)});
            status = kStatusUnknown;
        } else if (lost) {
            notices.push_back({false, Text("%s: Lost User %d\n", who, id)});
        }
    }
    m_visible[id] = visible;
    auto [skeleton, added] = m_skeleton.try_emplace(id, kSkeletonNone);
    if (skeleton->second != skeletonState) {
        skeleton->second = skeletonState;
        if (skeletonState == kSkeletonNone) {
            notices.push_back({false, Text("%s: Stopped Tracking User %d\n", who, id)});
        } else if (skeletonState == kSkeletonCalibrating) {
            notices.push_back({false, Text("%s: Calibrating User %d\n", who, id)});
            status = kStatusCalibrating;
        } else if (skeletonState == kSkeletonTracked) {
            notices.push_back({false, Text("%s: Tracking User %d\n", who, id)});
            status = kStatusTracking;
        } else if (skeletonState > kSkeletonTracked && skeletonState <= kSkeletonLastError) {
            notices.push_back({true, errorPrefix + Text("%s: Calibrating User %d Failed\n", who, id)});
        }
    }
    m_status[id] = status;
    return status;
}

void CUserStatus::Clear()
{
    m_visible.clear();
    m_skeleton.clear();
    m_status.clear();
}

const char* JointLabel(std::int32_t index)
{
    return index >= 0 && index <= kCenterOfMass ? kJointLabels[index] : "";
}

std::vector<std::int32_t> JointsOf(std::int32_t skeletonType)
{
    std::vector<std::int32_t> joints;
    const auto range = [&](std::int32_t first, std::int32_t last) {
        for (std::int32_t j = first; j <= last; ++j)
            joints.push_back(j);
    };
    switch (skeletonType) {
    case kFullBody: range(0, 14); break;
    case kUpperHalf: range(0, 8); break;
    case kLowerHalf: range(9, 14); break;
    case kHeadAndHands: joints = {0, 6, 7}; break;
    default: break;
    }
    return joints;
}

std::string UserLabel(std::uint16_t id) { return "User " + std::to_string(id); }

}  // namespace Qev::openni2
