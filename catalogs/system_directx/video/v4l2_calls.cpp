#include "catalogs/system_directx/video/v4l2_calls.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "catalogs/system_directx/video/scripted_v4l2.h"
#include "sdk/simulated_device.h"

namespace Qev::v4l2 {

namespace {

std::mutex g_tableLock;
std::shared_ptr<const V4L2Calls> g_table;

// The number after "video" in a node's name, for ordering (-1 for none).
long NodeNumber(const std::string& path)
{
    const std::string name = std::filesystem::path(path).filename().string();
    if (name.size() <= 5 || name.compare(0, 5, "video") != 0)
        return -1;
    char* end = nullptr;
    const long number = std::strtol(name.c_str() + 5, &end, 10);
    return end && *end == '\0' ? number : -1;
}

std::vector<std::string> SystemNodes()
{
    std::vector<std::string> nodes;
    std::error_code error;
    for (std::filesystem::directory_iterator it("/dev", error), end; !error && it != end; it.increment(error)) {
        const std::string path = it->path().string();
        if (NodeNumber(path) >= 0 && it->is_character_file(error))
            nodes.push_back(path);
    }
    std::sort(nodes.begin(), nodes.end(),
              [](const std::string& a, const std::string& b) { return NodeNumber(a) < NodeNumber(b); });
    return nodes;
}

std::string LinkIn(const char* folder, const std::string& node)
{
    std::error_code error;
    std::vector<std::string> links;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code resolved;
        const std::filesystem::path target = std::filesystem::canonical(it->path(), resolved);
        if (!resolved && target == std::filesystem::path(node))
            links.push_back(it->path().string());
    }
    // The first in name order, so that the same node always gets the same id.
    std::sort(links.begin(), links.end());
    return links.empty() ? std::string() : links.front();
}

std::shared_ptr<const V4L2Calls> ChooseCalls()
{
    if (SimulatedDeviceAsked("QEV_V4L2_SIMULATED"))
        return SimulatedCalls();
    return SystemCalls();
}

}  // namespace

std::shared_ptr<const V4L2Calls> SystemCalls()
{
    auto calls = std::make_shared<V4L2Calls>();
    calls->open = [](const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); };
    calls->close = [](int fd) { return ::close(fd); };
    calls->ioctl = [](int fd, unsigned long request, void* argument) { return ::ioctl(fd, request, argument); };
    calls->mmap = [](std::size_t length, int fd, off_t offset) {
        return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    };
    calls->munmap = [](void* address, std::size_t length) { return ::munmap(address, length); };
    calls->poll = [](pollfd* fds, nfds_t count, int milliseconds) { return ::poll(fds, count, milliseconds); };
    calls->nodes = &SystemNodes;
    calls->stableLink = [](const std::string& node) {
        std::string link = LinkIn("/dev/v4l/by-id", node);
        return link.empty() ? LinkIn("/dev/v4l/by-path", node) : link;
    };
    return calls;
}

std::shared_ptr<const V4L2Calls> CurrentCalls()
{
    std::lock_guard guard(g_tableLock);
    if (!g_table)
        g_table = ChooseCalls();
    return g_table;
}

void InstallCalls(std::shared_ptr<const V4L2Calls> calls)
{
    std::lock_guard guard(g_tableLock);
    g_table = std::move(calls);
}

int RetryingIoctl(const V4L2Calls& calls, int fd, unsigned long request, void* argument)
{
    int result = 0;
    do
        result = calls.ioctl(fd, request, argument);
    while (result == -1 && errno == EINTR);
    return result;
}

}  // namespace Qev::v4l2

// For the tests that reach this code in the module's implementation part: the
// address of a std::shared_ptr<const V4L2Calls> to install (null: choose again).
extern "C" __attribute__((visibility("default"))) void QevSystemDirectX_InstallV4L2Calls(const void* calls)
{
    Qev::v4l2::InstallCalls(calls ? *static_cast<const std::shared_ptr<const Qev::v4l2::V4L2Calls>*>(calls)
                                  : nullptr);
}
