#include "catalogs/system_directx/video/scripted_v4l2.h"

#include <fcntl.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

#include "catalogs/system_directx/video/frame_layout.h"
#include "common/files/files.h"
#include "sdk/block_limits.h"

namespace Qev::v4l2 {

struct ScriptedDevices::Node {
    ScriptedNode script;
    bool open = false;
    bool streaming = false;
    double fps = 0;
    std::vector<std::vector<std::uint8_t>> buffers;
    std::vector<std::uint32_t> used;
    std::vector<double> stamps;
    std::deque<std::uint32_t> queued;  // given by QBUF, free for a frame
    std::deque<std::uint32_t> filled;  // holding a frame, for DQBUF
    std::vector<std::uint8_t> frames;  // the frame file's content
    std::size_t nextFrame = 0;
    std::uint32_t sequence = 0;
    std::chrono::steady_clock::time_point nextDue;
    v4l2_std_id standard = 0;
    std::int32_t input = 0;
    bool unplugged = false;
    int polls = 0;
    bool held = false;
    int waiting = 0;
};

ScriptedDevices::ScriptedDevices(std::vector<ScriptedNode> nodes)
{
    for (ScriptedNode& script : nodes) {
        auto node = std::make_unique<Node>();
        node->script = std::move(script);
        m_nodes.push_back(std::move(node));
    }
}

ScriptedDevices::~ScriptedDevices() = default;

std::shared_ptr<const V4L2Calls> ScriptedDevices::Calls()
{
    auto calls = std::make_shared<V4L2Calls>();
    calls->open = [this](const char* path, int) { return DoOpen(path); };
    calls->close = [this](int fd) { return DoClose(fd); };
    calls->ioctl = [this](int fd, unsigned long request, void* argument) { return DoIoctl(fd, request, argument); };
    calls->mmap = [this](std::size_t length, int fd, off_t offset) { return DoMmap(length, fd, offset); };
    calls->munmap = [](void*, std::size_t) { return 0; };
    calls->poll = [this](pollfd* fds, nfds_t count, int milliseconds) { return DoPoll(fds, count, milliseconds); };
    calls->nodes = [this] {
        std::vector<std::string> paths;
        for (const auto& node : m_nodes)
            paths.push_back(node->script.path);
        return paths;
    };
    calls->stableLink = [this](const std::string& path) {
        std::lock_guard guard(m_lock);
        Node* node = NodeAt(path);
        return node ? node->script.link : std::string();
    };
    return calls;
}

void ScriptedDevices::Write(std::string entry) { m_log.push_back(std::move(entry)); }

ScriptedDevices::Node* ScriptedDevices::NodeAt(const std::string& path)
{
    for (auto& node : m_nodes)
        if (node->script.path == path)
            return node.get();
    return nullptr;
}

ScriptedDevices::Node* ScriptedDevices::NodeOf(int fd)
{
    const auto it = m_open.find(fd);
    return it == m_open.end() ? nullptr : it->second;
}

int ScriptedDevices::DoOpen(const char* path)
{
    std::unique_lock guard(m_lock);
    Node* node = NodeAt(path ? path : "");
    if (!node) {
        errno = ENOENT;
        return -1;
    }
    if (node->held) {
        ++node->waiting;
        m_changed.notify_all();
        m_changed.wait(guard, [node] { return !node->held; });
        --node->waiting;
    }
    if (node->script.openFails) {
        errno = EBUSY;
        return -1;
    }
    const int fd = m_nextFd++;
    m_open[fd] = node;
    node->open = true;
    return fd;
}

int ScriptedDevices::DoClose(int fd)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeOf(fd);
    if (!node) {
        errno = EBADF;
        return -1;
    }
    m_open.erase(fd);
    if (std::none_of(m_open.begin(), m_open.end(), [node](const auto& entry) { return entry.second == node; })) {
        node->open = false;
        node->streaming = false;
        node->buffers.clear();
        node->queued.clear();
        node->filled.clear();
    }
    return 0;
}

namespace {

std::string Text(std::uint32_t fourcc)
{
    char text[5];
    return FourccText(fourcc, text);
}

const char* ControlName(std::uint32_t id)
{
    switch (id) {
    case V4L2_CID_GAIN:
        return "gain";
    case V4L2_CID_AUTOGAIN:
        return "autogain";
    case V4L2_CID_BRIGHTNESS:
        return "brightness";
    case V4L2_CID_AUTOBRIGHTNESS:
        return "autobrightness";
    default:
        return "control";
    }
}

void FillFormat(v4l2_format& format, std::uint32_t fourcc, std::uint32_t width, std::uint32_t height)
{
    format.fmt.pix.pixelformat = fourcc;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    const FrameLayout layout = LayoutOf(fourcc, width, height);
    format.fmt.pix.bytesperline = layout.bytesPerLine;
    format.fmt.pix.sizeimage = layout.imageBytes;
}

int Fail(int error)
{
    errno = error;
    return -1;
}

}  // namespace

int ScriptedDevices::DoIoctl(int fd, unsigned long request, void* argument)
{
    std::unique_lock guard(m_lock);
    Node* node = NodeOf(fd);
    if (!node)
        return Fail(EBADF);
    if (node->unplugged && request != VIDIOC_STREAMOFF && request != VIDIOC_REQBUFS)
        return Fail(ENODEV);
    ScriptedNode& s = node->script;
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto& caps = *static_cast<v4l2_capability*>(argument);
        caps = {};
        std::snprintf(reinterpret_cast<char*>(caps.driver), sizeof caps.driver, "scripted");
        std::snprintf(reinterpret_cast<char*>(caps.card), sizeof caps.card, "%s", s.card.c_str());
        caps.capabilities = s.capabilities | V4L2_CAP_DEVICE_CAPS;
        caps.device_caps = s.capabilities;
        return 0;
    }
    case VIDIOC_G_FMT: {
        auto& format = *static_cast<v4l2_format*>(argument);
        if (s.getFormatFails || format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return Fail(EINVAL);
        FillFormat(format, s.current.fourcc, s.current.width, s.current.height);
        return 0;
    }
    case VIDIOC_S_FMT: {
        auto& format = *static_cast<v4l2_format*>(argument);
        if (format.type != V4L2_BUF_TYPE_VIDEO_CAPTURE || s.accepted.empty())
            return Fail(EINVAL);
        if (node->streaming || !node->buffers.empty())
            return Fail(EBUSY);
        const std::uint32_t asked = format.fmt.pix.pixelformat;
        auto it = std::find_if(s.accepted.begin(), s.accepted.end(),
                               [asked](const ScriptedNode::Format& f) { return f.fourcc == asked; });
        const ScriptedNode::Format& given = it != s.accepted.end() ? *it : s.accepted.front();
        const std::uint32_t width = given.width ? given.width : std::max(format.fmt.pix.width, 1u);
        const std::uint32_t height = given.height ? given.height : std::max(format.fmt.pix.height, 1u);
        Write("S_FMT " + Text(asked) + " " + std::to_string(format.fmt.pix.width) + "x" +
              std::to_string(format.fmt.pix.height));
        s.current = {given.fourcc, width, height};
        FillFormat(format, given.fourcc, width, height);
        return 0;
    }
    case VIDIOC_S_PARM: {
        auto& parm = *static_cast<v4l2_streamparm*>(argument);
        const v4l2_fract& f = parm.parm.capture.timeperframe;
        if (f.numerator == 0 || f.denominator == 0)
            return Fail(EINVAL);
        node->fps = double(f.denominator) / double(f.numerator);
        Write("S_PARM " + std::to_string(f.numerator) + "/" + std::to_string(f.denominator));
        return 0;
    }
    case VIDIOC_ENUMSTD: {
        auto& standard = *static_cast<v4l2_standard*>(argument);
        if (standard.index >= s.standards.size())
            return Fail(EINVAL);
        standard.id = s.standards[standard.index];
        return 0;
    }
    case VIDIOC_S_STD: {
        const v4l2_std_id id = *static_cast<v4l2_std_id*>(argument);
        if (std::none_of(s.standards.begin(), s.standards.end(), [id](v4l2_std_id given) { return given & id; }))
            return Fail(EINVAL);
        node->standard = id;
        Write(id == V4L2_STD_PAL_B ? "S_STD PAL_B" : id == V4L2_STD_NTSC_M ? "S_STD NTSC_M" : "S_STD other");
        return 0;
    }
    case VIDIOC_S_INPUT: {
        const int input = *static_cast<int*>(argument);
        if (input < 0 || input >= s.inputs)
            return Fail(EINVAL);
        node->input = input;
        Write("S_INPUT " + std::to_string(input));
        return 0;
    }
    case VIDIOC_QUERYCTRL: {
        auto& query = *static_cast<v4l2_queryctrl*>(argument);
        const auto it = s.controls.find(query.id);
        if (it == s.controls.end())
            return Fail(EINVAL);
        const ScriptedControl& c = it->second;
        query.type = V4L2_CTRL_TYPE_INTEGER;
        query.minimum = c.minimum, query.maximum = c.maximum, query.step = c.step;
        query.default_value = c.defaultValue;
        query.flags = 0;
        // A manual value is inactive while its automatic control is on.
        const std::uint32_t automatic = query.id == V4L2_CID_GAIN         ? V4L2_CID_AUTOGAIN
                                        : query.id == V4L2_CID_BRIGHTNESS ? V4L2_CID_AUTOBRIGHTNESS
                                                                          : 0;
        const auto autoIt = automatic ? s.controls.find(automatic) : s.controls.end();
        if (autoIt != s.controls.end() && autoIt->second.value != 0)
            query.flags |= V4L2_CTRL_FLAG_INACTIVE;
        return 0;
    }
    case VIDIOC_G_CTRL: {
        auto& control = *static_cast<v4l2_control*>(argument);
        const auto it = s.controls.find(control.id);
        if (it == s.controls.end())
            return Fail(EINVAL);
        control.value = it->second.value;
        return 0;
    }
    case VIDIOC_S_CTRL: {
        auto& control = *static_cast<v4l2_control*>(argument);
        const auto it = s.controls.find(control.id);
        if (it == s.controls.end() || control.value < it->second.minimum || control.value > it->second.maximum)
            return Fail(EINVAL);
        it->second.value = control.value;
        Write(std::string("S_CTRL ") + ControlName(control.id) + " " + std::to_string(control.value));
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto& request = *static_cast<v4l2_requestbuffers*>(argument);
        if (request.memory != V4L2_MEMORY_MMAP || node->streaming)
            return Fail(EINVAL);
        const std::uint32_t count = std::min(request.count, 8u);
        const std::uint32_t bytes = LayoutOf(s.current.fourcc, s.current.width, s.current.height).imageBytes;
        node->buffers.assign(count, std::vector<std::uint8_t>(bytes));
        node->used.assign(count, 0);
        node->stamps.assign(count, 0);
        node->queued.clear();
        node->filled.clear();
        request.count = count;
        return 0;
    }
    case VIDIOC_QUERYBUF: {
        auto& buffer = *static_cast<v4l2_buffer*>(argument);
        if (buffer.index >= node->buffers.size())
            return Fail(EINVAL);
        buffer.length = static_cast<std::uint32_t>(node->buffers[buffer.index].size());
        buffer.m.offset = buffer.index * 0x100000u;
        return 0;
    }
    case VIDIOC_QBUF: {
        auto& buffer = *static_cast<v4l2_buffer*>(argument);
        if (buffer.index >= node->buffers.size())
            return Fail(EINVAL);
        node->queued.push_back(buffer.index);
        m_changed.notify_all();
        return 0;
    }
    case VIDIOC_DQBUF: {
        auto& buffer = *static_cast<v4l2_buffer*>(argument);
        if (node->filled.empty())
            return Fail(EAGAIN);
        const std::uint32_t index = node->filled.front();
        node->filled.pop_front();
        buffer.index = index;
        buffer.bytesused = node->used[index];
        buffer.sequence = node->sequence++;
        const double stamp = node->stamps[index];
        buffer.timestamp.tv_sec = static_cast<time_t>(std::floor(stamp));
        buffer.timestamp.tv_usec = static_cast<suseconds_t>(std::llround((stamp - std::floor(stamp)) * 1e6));
        buffer.flags = V4L2_BUF_FLAG_MAPPED | V4L2_BUF_FLAG_DONE;
        return 0;
    }
    case VIDIOC_STREAMON: {
        if (s.streamOnFails)
            return Fail(EIO);
        if (!node->streaming) {
            node->streaming = true;
            node->nextDue = std::chrono::steady_clock::now();
            Write("STREAMON");
            m_changed.notify_all();
        }
        return 0;
    }
    case VIDIOC_STREAMOFF: {
        if (node->streaming)
            Write("STREAMOFF");
        node->streaming = false;
        // Every buffer goes back to the caller, as a driver's are.
        node->queued.clear();
        node->filled.clear();
        m_changed.notify_all();
        return 0;
    }
    default:
        return Fail(ENOTTY);
    }
}

void* ScriptedDevices::DoMmap(std::size_t length, int fd, off_t offset)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeOf(fd);
    const std::size_t index = static_cast<std::size_t>(offset) / 0x100000u;
    if (!node || index >= node->buffers.size() || length > node->buffers[index].size()) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    return node->buffers[index].data();
}

bool ScriptedDevices::Queue(Node& node, const std::uint8_t* bytes, std::uint32_t length, std::uint32_t used,
                            double seconds)
{
    if (!node.streaming || node.queued.empty())
        return false;
    const std::uint32_t index = node.queued.front();
    node.queued.pop_front();
    std::vector<std::uint8_t>& buffer = node.buffers[index];
    std::memcpy(buffer.data(), bytes, std::min<std::size_t>(length, buffer.size()));
    node.used[index] = std::min<std::uint32_t>(used, static_cast<std::uint32_t>(buffer.size()));
    node.stamps[index] = seconds;
    node.filled.push_back(index);
    m_changed.notify_all();
    return true;
}

bool ScriptedDevices::QueueFileFrame(Node& node, double seconds)
{
    const ScriptedNode& s = node.script;
    const std::uint32_t bytes = LayoutOf(s.current.fourcc, s.current.width, s.current.height).imageBytes;
    if (node.frames.empty() && !s.frameFile.empty()) {
        // A regular file only, read once (a FIFO or a folder gives the ramp).
        std::string bytes;
        if (tqc::ReadRegularFile(s.frameFile.c_str(), bytes, limits::kMaxBufferBytes))
            node.frames.assign(bytes.begin(), bytes.end());
        else
            node.script.frameFile.clear();
    }
    std::vector<std::uint8_t> frame(bytes);
    if (node.frames.size() >= bytes && bytes > 0) {
        const std::size_t count = node.frames.size() / bytes;
        std::memcpy(frame.data(), node.frames.data() + (node.nextFrame % count) * bytes, bytes);
    } else {
        for (std::uint32_t i = 0; i < bytes; ++i)
            frame[i] = static_cast<std::uint8_t>(i + node.nextFrame);
    }
    ++node.nextFrame;
    return Queue(node, frame.data(), bytes, bytes, seconds);
}

bool ScriptedDevices::Deliver(const std::string& path, double seconds)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeAt(path);
    return node && QueueFileFrame(*node, seconds);
}

bool ScriptedDevices::Deliver(const std::string& path, const std::vector<std::uint8_t>& bytes, std::uint32_t used,
                              double seconds)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeAt(path);
    return node && Queue(*node, bytes.data(), static_cast<std::uint32_t>(bytes.size()), used, seconds);
}

int ScriptedDevices::DoPoll(pollfd* fds, nfds_t count, int milliseconds)
{
    std::unique_lock guard(m_lock);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        int ready = 0;
        auto wake = until;
        for (nfds_t i = 0; i < count; ++i) {
            fds[i].revents = 0;
            Node* node = NodeOf(fds[i].fd);
            if (!node) {
                fds[i].revents = POLLNVAL;
                ++ready;
                continue;
            }
            ++node->polls;
            if (node->unplugged) {
                fds[i].revents = POLLERR | POLLHUP;
                ++ready;
                continue;
            }
            if (node->script.paced && node->streaming && !node->queued.empty()) {
                const auto now = std::chrono::steady_clock::now();
                if (now >= node->nextDue) {
                    const double fps = node->fps > 0 ? node->fps : 25.0;
                    QueueFileFrame(*node, double(node->nextFrame) / fps);
                    node->nextDue += std::chrono::microseconds(static_cast<std::int64_t>(1e6 / fps));
                    if (node->nextDue < now)
                        node->nextDue = now;
                } else {
                    wake = std::min(wake, node->nextDue);
                }
            }
            if (!node->filled.empty()) {
                fds[i].revents = POLLIN;
                ++ready;
            } else if (!node->streaming) {
                fds[i].revents = POLLERR;
                ++ready;
            }
        }
        if (ready > 0)
            return ready;
        if (std::chrono::steady_clock::now() >= until)
            return 0;
        m_changed.wait_until(guard, wake);
    }
}

std::vector<std::string> ScriptedDevices::Log()
{
    std::lock_guard guard(m_lock);
    return m_log;
}

bool ScriptedDevices::IsStreaming(const std::string& path)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeAt(path);
    return node && node->streaming;
}

bool ScriptedDevices::IsOpen(const std::string& path)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeAt(path);
    return node && node->open;
}

ScriptedNode::Format ScriptedDevices::Format(const std::string& path)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeAt(path);
    return node ? node->script.current : ScriptedNode::Format{0};
}

double ScriptedDevices::FrameRate(const std::string& path)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeAt(path);
    return node ? node->fps : 0;
}

std::int32_t ScriptedDevices::Control(const std::string& path, std::uint32_t id)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeAt(path);
    if (!node)
        return -1;
    const auto it = node->script.controls.find(id);
    return it == node->script.controls.end() ? -1 : it->second.value;
}

void ScriptedDevices::Unplug(const std::string& path)
{
    std::lock_guard guard(m_lock);
    if (Node* node = NodeAt(path))
        node->unplugged = true;
    m_changed.notify_all();
}

void ScriptedDevices::HoldOpens(const std::string& path)
{
    std::lock_guard guard(m_lock);
    if (Node* node = NodeAt(path))
        node->held = true;
}

void ScriptedDevices::Release(const std::string& path)
{
    std::lock_guard guard(m_lock);
    if (Node* node = NodeAt(path))
        node->held = false;
    m_changed.notify_all();
}

int ScriptedDevices::WaitingOpens(const std::string& path)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeAt(path);
    return node ? node->waiting : 0;
}

int ScriptedDevices::Polls(const std::string& path)
{
    std::lock_guard guard(m_lock);
    Node* node = NodeAt(path);
    return node ? node->polls : 0;
}

bool ScriptedDevices::WaitStreaming(const std::string& path, std::chrono::milliseconds bound)
{
    std::unique_lock guard(m_lock);
    return m_changed.wait_for(guard, bound, [&] {
        Node* node = NodeAt(path);
        return node && node->streaming && !node->buffers.empty() && node->queued.size() == node->buffers.size();
    });
}

std::shared_ptr<const V4L2Calls> SimulatedCalls()
{
    ScriptedNode node;
    node.link = "/dev/v4l/by-id/simulated-camera-video-index0";
    node.card = "Simulated camera";
    node.paced = true;
    const char* format = std::getenv("QEV_V4L2_SIMULATED_FORMAT");
    const std::uint32_t fourcc = format && std::strcmp(format, "BGR24") == 0 ? V4L2_PIX_FMT_BGR24 : V4L2_PIX_FMT_YUYV;
    unsigned width = 352, height = 288;
    if (const char* size = std::getenv("QEV_V4L2_SIMULATED_SIZE")) {
        unsigned w = 0, h = 0;
        if (std::sscanf(size, "%ux%u", &w, &h) == 2 && w > 0 && h > 0 && w <= 8192 && h <= 8192)
            width = w, height = h;
    }
    node.accepted = {{fourcc, width, height}};
    node.current = {fourcc, width, height};
    if (const char* frames = std::getenv("QEV_V4L2_SIMULATED_FRAMES"))
        node.frameFile = frames;
    node.controls[V4L2_CID_GAIN] = {};
    node.controls[V4L2_CID_AUTOGAIN] = {0, 1, 1, 1, 1};
    node.controls[V4L2_CID_BRIGHTNESS] = {};
    node.controls[V4L2_CID_AUTOBRIGHTNESS] = {0, 1, 1, 0, 0};
    // Made once and kept for the process: the calls refer to it.
    static auto* devices = new ScriptedDevices({node});
    return devices->Calls();
}

}  // namespace Qev::v4l2
