#include "common/windows/message_pump.h"

#include "common/threads/platform/win32_api.h"

namespace tqc::windows {

int DrainThreadMessages(bool& quit)
{
    QevResetThreadQueueWake();
    int count = 0;
    MSG msg{};
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            continue;
        }
        DispatchMessage(&msg);
        ++count;
    }
    return count;
}

int ThreadQueueDescriptor()
{
    return QevGetThreadQueueFd();
}

}  // namespace tqc::windows
