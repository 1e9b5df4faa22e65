#pragma once
// The calls the video capture device makes on a capture node: open, close,
// ioctl, mmap, munmap and poll, with the listing of the nodes and of their
// stable links. The system's table calls the kernel; a table of the tests'
// own (the scripted device of scripted_v4l2.h) or the simulated device
// (QEV_V4L2_SIMULATED=1) stands in where there is no capture node.
#include <poll.h>
#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Qev::v4l2 {

struct V4L2Calls {
    std::function<int(const char* path, int flags)> open;
    std::function<int(int fd)> close;
    std::function<int(int fd, unsigned long request, void* argument)> ioctl;
    std::function<void*(std::size_t length, int fd, off_t offset)> mmap;  // shared, read and write
    std::function<int(void* address, std::size_t length)> munmap;
    std::function<int(pollfd* fds, nfds_t count, int milliseconds)> poll;
    // The capture nodes' paths ("/dev/video0" ...), in number order.
    std::function<std::vector<std::string>()> nodes;
    // The stable link of a node under /dev/v4l/by-id, else by-path; "" without one.
    std::function<std::string(const std::string& node)> stableLink;
};

// The kernel's calls, with the nodes of /dev and their links in /dev/v4l.
std::shared_ptr<const V4L2Calls> SystemCalls();
// The table in use (chosen on first use: the simulated device when
// QEV_V4L2_SIMULATED is "1", else the system's).
std::shared_ptr<const V4L2Calls> CurrentCalls();
// Installs the table that CurrentCalls returns from now on (null: choose again).
void InstallCalls(std::shared_ptr<const V4L2Calls> calls);

// An ioctl repeated while it is interrupted by a signal.
int RetryingIoctl(const V4L2Calls& calls, int fd, unsigned long request, void* argument);

// The entry point of the module's implementation part that installs a table
// (given as the address of a std::shared_ptr<const V4L2Calls>; null: choose again).
inline constexpr const char* kInstallV4L2CallsExport = "QevSystemDirectX_InstallV4L2Calls";
using InstallV4L2CallsFunction = void (*)(const void* calls);

}  // namespace Qev::v4l2
