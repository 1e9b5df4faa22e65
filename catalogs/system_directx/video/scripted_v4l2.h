#pragma once
// Capture nodes of a script, behind the calls of v4l2_calls.h: each node
// answers VIDIOC_QUERYCAP with its card and capabilities, takes the formats
// of its accepted list (S_FMT answers the first accepted format, at the size
// asked when the node has no size of its own, as a driver adjusts a format it
// cannot give), its standards, inputs and controls, and streams frames into
// its mmap buffers. A frame is the next of the frame file (raw frames of the
// format's image size one after the other, read again from the start at its
// end) or the bytes given, queued when Deliver is called or, for a paced
// node, one per frame period while streaming. Every call that changes a
// node is logged ("S_FMT YUYV 352x288", "S_STD PAL_B", ...).
#include <linux/videodev2.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "catalogs/system_directx/video/v4l2_calls.h"

namespace Qev::v4l2 {

struct ScriptedControl {
    std::int32_t minimum = 0, maximum = 255, step = 1, defaultValue = 128, value = 128;
};

struct ScriptedNode {
    std::string path = "/dev/video0";
    std::string link;  // its stable link, "" for none
    std::string card = "Scripted camera";
    std::uint32_t capabilities = V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
    // The formats S_FMT gives, in order of preference; with a size of 0 the
    // size asked is given.
    struct Format {
        std::uint32_t fourcc;
        std::uint32_t width = 0, height = 0;
    };
    std::vector<Format> accepted = {{V4L2_PIX_FMT_YUYV}};
    Format current = {V4L2_PIX_FMT_YUYV, 640, 480};
    bool getFormatFails = false;
    bool openFails = false;
    bool streamOnFails = false;
    std::vector<v4l2_std_id> standards;  // empty: no analog decoder
    std::int32_t inputs = 1;
    std::map<std::uint32_t, ScriptedControl> controls;  // by control id
    std::string frameFile;  // "" : frames of a ramp
    bool paced = false;     // a frame each period while streaming
};

class ScriptedDevices {
public:
    explicit ScriptedDevices(std::vector<ScriptedNode> nodes);
    ~ScriptedDevices();

    // The calls over these nodes (this object must outlive them).
    std::shared_ptr<const V4L2Calls> Calls();

    // Queues the next frame of the node's file (or these bytes, with the
    // length used) into a free buffer of a streaming node, stamped with the
    // time; false when the node is not streaming or has no free buffer.
    bool Deliver(const std::string& path, double seconds);
    bool Deliver(const std::string& path, const std::vector<std::uint8_t>& bytes, std::uint32_t used, double seconds);

    std::vector<std::string> Log();
    bool IsStreaming(const std::string& path);
    bool IsOpen(const std::string& path);
    // The node's format and frame rate as last set.
    ScriptedNode::Format Format(const std::string& path);
    double FrameRate(const std::string& path);
    std::int32_t Control(const std::string& path, std::uint32_t id);
    // The node gone as an unplugged camera goes: poll answers POLLERR and
    // POLLHUP at once, and every other call fails with ENODEV.
    void Unplug(const std::string& path);
    // From now on an open of the node waits until Release (a driver that
    // hangs); the number of opens waiting.
    void HoldOpens(const std::string& path);
    void Release(const std::string& path);
    int WaitingOpens(const std::string& path);
    // The poll calls made on the node so far.
    int Polls(const std::string& path);
    // Waits (at most the time) until the node streams with all its buffers queued.
    bool WaitStreaming(const std::string& path, std::chrono::milliseconds bound);

private:
    struct Node;
    struct Open;
    int DoOpen(const char* path);
    int DoClose(int fd);
    int DoIoctl(int fd, unsigned long request, void* argument);
    void* DoMmap(std::size_t length, int fd, off_t offset);
    int DoPoll(pollfd* fds, nfds_t count, int milliseconds);
    Node* NodeOf(int fd);
    Node* NodeAt(const std::string& path);
    bool Queue(Node& node, const std::uint8_t* bytes, std::uint32_t length, std::uint32_t used, double seconds);
    bool QueueFileFrame(Node& node, double seconds);
    void Write(std::string entry);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::unique_ptr<Node>> m_nodes;
    std::map<int, Node*> m_open;
    int m_nextFd = 1000;
    std::vector<std::string> m_log;
};

// The simulated camera of QEV_V4L2_SIMULATED=1: one paced node "/dev/video0"
// with the link "/dev/v4l/by-id/simulated-camera-video-index0", card
// "Simulated camera", giving only the format of QEV_V4L2_SIMULATED_FORMAT
// ("YUYV" or "BGR24", YUYV by default) at the size of
// QEV_V4L2_SIMULATED_SIZE ("352x288" by default), with the frames of the file
// QEV_V4L2_SIMULATED_FRAMES (a ramp without one), gain and brightness.
std::shared_ptr<const V4L2Calls> SimulatedCalls();

}  // namespace Qev::v4l2
