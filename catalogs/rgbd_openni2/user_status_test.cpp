// The status of a tracked user through its frames with the notices each
// change brings (new, entered, exited, lost, calibrating, tracking, stopped,
// failed), the joint labels and the joints each skeleton type writes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "catalogs/rgbd_openni2/user_status.h"

namespace user_status_test {

using namespace Qev::openni2;

struct Frame {
    std::int32_t flags;
    std::int32_t skeleton;
    std::int32_t status;
    std::vector<std::string> notices;  // "E " for an Error
};

std::vector<std::string> Texts(const std::vector<UserNotice>& notices)
{
    std::vector<std::string> texts;
    for (const UserNotice& notice : notices)
        texts.push_back((notice.error ? "E " : "") + notice.text);
    return texts;
}

TEST(UserStatus, FollowsAUserFromNewThroughTrackingToItsExit)
{
    const Frame frames[] = {
        {kUserNew | kUserVisible, kSkeletonNone, 0, {"Device 2: New User 300\n"}},
        {kUserVisible, kSkeletonCalibrating, 4, {"Device 2: Calibrating User 300\n"}},
        {kUserVisible, kSkeletonTracked, 5, {"Device 2: Tracking User 300\n"}},
        {kUserVisible | kUserLost, kSkeletonTracked, 5, {"Device 2: Lost User 300\n"}},
        {0, kSkeletonTracked, 0, {"Device 2: User 300 exited the scene\n"}},
        {kUserVisible,
         kSkeletonNone,
         3,
         {"Device 2: User 300 entered the scene\n", "Device 2: Stopped Tracking User 300\n"}},
        {kUserVisible, 3, 3, {"E OpenNiExtractor2.0 T:\nDevice 2: Calibrating User 300 Failed\n"}},
        {kUserVisible, 8, 3, {}},
        {0, 8, 0, {"Device 2: User 300 exited the scene\n"}},
        {kUserLost, 8, 0, {"Device 2: Lost User 300\n"}},
    };
    CUserStatus status;
    int index = 0;
    for (const Frame& frame : frames) {
        std::vector<UserNotice> notices;
        EXPECT_EQ(status.Update(300, frame.flags, frame.skeleton, 2, "T", notices), frame.status) << index;
        EXPECT_EQ(Texts(notices), frame.notices) << index;
        ++index;
    }
}

TEST(UserStatus, UsersAreKeptApartAndClearForgetsThem)
{
    CUserStatus status;
    std::vector<UserNotice> notices;
    EXPECT_EQ(status.Update(1, kUserVisible, kSkeletonTracked, 1, "T", notices), 5);
    EXPECT_EQ(status.Update(2, kUserVisible, kSkeletonNone, 1, "T", notices), 0);
    EXPECT_EQ(status.Update(1, kUserVisible, kSkeletonTracked, 1, "T", notices), 5);
    status.Clear();
    notices.clear();
    EXPECT_EQ(status.Update(1, kUserVisible, kSkeletonTracked, 1, "T", notices), 5);
    EXPECT_EQ(Texts(notices), std::vector<std::string>{"Device 1: Tracking User 1\n"});
}

TEST(JointTables, EachSkeletonTypeWritesItsJoints)
{
    const std::vector<std::int32_t> none;
    EXPECT_EQ(JointsOf(0), none);
    EXPECT_EQ(JointsOf(1), none);
    EXPECT_EQ(JointsOf(2).size(), 15u);
    EXPECT_EQ(JointsOf(3), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(JointsOf(4), (std::vector<std::int32_t>{9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(JointsOf(5), (std::vector<std::int32_t>{0, 6, 7}));
    EXPECT_EQ(JointsOf(6), none);
    std::vector<std::string> headAndHands;
    for (std::int32_t j : JointsOf(5))
        headAndHands.emplace_back(JointLabel(j));
    EXPECT_EQ(headAndHands, (std::vector<std::string>{"head", "left_hand", "right_hand"}));
    EXPECT_STREQ(JointLabel(15), "center_of_mass");
    EXPECT_STREQ(JointLabel(16), "");
    EXPECT_STREQ(JointLabel(-1), "");
    EXPECT_EQ(UserLabel(300), "User 300");
}

}  // namespace user_status_test
