#include "common/windows/message_pump.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <thread>

#include "common/threads/platform/win32_api.h"

namespace tqc::windows {
namespace message_pump_test {

LRESULT CountingProcedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM)
{
    if (message == WM_USER) *static_cast<int*>(QevGetWindowUserData(hwnd)) += static_cast<int>(wparam);
    return 0;
}

TEST(MessagePumpTest, DrainingRunsWhatWasPostedAndKeepsAQuitRequest)
{
    int sum = 0;
    HWND window = QevCreateWindow(&CountingProcedure, nullptr, &sum);
    ASSERT_NE(window, nullptr);
    bool quit = false;
    EXPECT_EQ(DrainThreadMessages(quit), 0);

    PostMessage(window, WM_USER, 2, 0);
    PostMessage(window, WM_USER, 3, 0);
    PostQuitMessage(0);
    EXPECT_EQ(DrainThreadMessages(quit), 2);
    EXPECT_EQ(sum, 5);
    EXPECT_TRUE(quit);

    quit = false;
    EXPECT_EQ(DrainThreadMessages(quit), 0);
    EXPECT_FALSE(quit);
    DestroyWindow(window);
}

bool Readable(int fd)
{
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1;
}

TEST(MessagePumpTest, DescriptorWakesForPostsFromOtherThreadsUntilDrained)
{
    const int fd = ThreadQueueDescriptor();
    ASSERT_GE(fd, 0);
    bool quit = false;
    DrainThreadMessages(quit);
    EXPECT_FALSE(Readable(fd));

    const DWORD me = GetCurrentThreadId();
    std::thread([me] { PostThreadMessage(me, WM_USER, 0, 0); }).join();
    EXPECT_TRUE(Readable(fd));
    EXPECT_EQ(DrainThreadMessages(quit), 1);
    EXPECT_FALSE(Readable(fd));

    // Re-armed: the next post wakes it again.
    std::thread([me] { PostThreadMessage(me, WM_USER, 0, 0); }).join();
    EXPECT_TRUE(Readable(fd));
    DrainThreadMessages(quit);
}

}  // namespace message_pump_test
}  // namespace tqc::windows
