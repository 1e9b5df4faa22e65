#include "catalogs/system_directx/video/wdm_video_device.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include "catalogs/system_directx/sound/dsound_devices.h"
#include "catalogs/system_directx/video/frame_layout.h"
#include "catalogs/system_directx/video/video_messages.h"
#include "common/threads/waits.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/typed_access.h"

namespace Qev::directx {

namespace msg = video_messages;
using v4l2::FrameLayout;
using v4l2::LayoutOf;
using v4l2::PixelFormat;
using v4l2::RetryingIoctl;

namespace {

constexpr int kRun = 0, kStop = 1, kPause = 2;

bool IsCaptureNode(const v4l2::V4L2Calls& calls, int fd, std::string* card)
{
    v4l2_capability caps{};
    if (RetryingIoctl(calls, fd, VIDIOC_QUERYCAP, &caps) != 0)
        return false;
    const std::uint32_t own = (caps.capabilities & V4L2_CAP_DEVICE_CAPS) ? caps.device_caps : caps.capabilities;
    if (!(own & V4L2_CAP_VIDEO_CAPTURE))
        return false;
    const char* name = reinterpret_cast<const char*>(caps.card);
    *card = std::string(name, strnlen(name, sizeof caps.card));
    return true;
}

PixelFormat FormatOf(const v4l2_format& format)
{
    return {format.fmt.pix.pixelformat, format.fmt.pix.width, format.fmt.pix.height, format.fmt.pix.bytesperline,
            format.fmt.pix.sizeimage};
}

// The colour model the image holds for a requested one (RGB as BGR, RGBA as BGRA).
std::int32_t StoredColorModel(std::int32_t model)
{
    return model == COLOR_MODEL_RGB ? COLOR_MODEL_BGR : model == COLOR_MODEL_RGBA ? COLOR_MODEL_BGRA : model;
}

}  // namespace

std::vector<VideoSource> ListVideoSources(const v4l2::V4L2Calls& calls)
{
    std::vector<VideoSource> sources;
    for (const std::string& node : calls.nodes()) {
        const int fd = calls.open(node.c_str(), O_RDWR | O_NONBLOCK);
        if (fd < 0)
            continue;
        std::string card;
        const bool capture = IsCaptureNode(calls, fd, &card);
        calls.close(fd);
        if (!capture)
            continue;
        std::string name = card;
        for (int n = 2; std::any_of(sources.begin(), sources.end(),
                                    [&name](const VideoSource& s) { return s.name == name; });
             ++n)
            name = card + std::to_string(n);
        std::string id = calls.stableLink(node);
        if (id.empty())
            id = node;
        sources.push_back({std::move(id), std::move(name), node});
    }
    return sources;
}

std::vector<std::uint32_t> CandidateFourccs(std::int32_t colorModel)
{
    switch (colorModel) {
    case COLOR_MODEL_BW:
        return {V4L2_PIX_FMT_YVU410, V4L2_PIX_FMT_YVU420};
    case COLOR_MODEL_RGB:
    case COLOR_MODEL_BGR:
        return {V4L2_PIX_FMT_BGR24};
    case COLOR_MODEL_YUYV:
        return {V4L2_PIX_FMT_YUYV};  // YUYV and YUY2 are one fourcc here
    case COLOR_MODEL_UYVY:
        return {V4L2_PIX_FMT_UYVY};
    case COLOR_MODEL_I420:
        return {V4L2_PIX_FMT_YUV420};
    case COLOR_MODEL_YV12:
        return {V4L2_PIX_FMT_YVU420};
    case COLOR_MODEL_BGRA:
    case COLOR_MODEL_RGBA:
        return {V4L2_PIX_FMT_XBGR32, V4L2_PIX_FMT_ABGR32};
    case COLOR_MODEL_YUVA:
        return {V4L2_PIX_FMT_AYUV32};
    default:
        return {};
    }
}

// ---- Manager thread ----------------------------------------------------------------

CDeviceMgrThread::CDeviceMgrThread(CWDMVideoInputDeviceImpl& device, std::shared_ptr<const v4l2::V4L2Calls> calls)
    : m_device(device), m_calls(std::move(calls))
{
}

CDeviceMgrThread::~CDeviceMgrThread()
{
    for (HANDLE& event : m_events)
        if (event)
            CloseHandle(event), event = nullptr;
}

void CDeviceMgrThread::Signal(int event)
{
    if (m_events[event])
        SetEvent(m_events[event]);
}

bool CDeviceMgrThread::InitInstance()
{
    CTQAbortableThread::InitInstance();
    try {
        return SetUp();
    } catch (...) {
        return false;
    }
}

bool CDeviceMgrThread::SetUp()
{
    // The node listed under the device's id.
    const std::vector<VideoSource> sources = ListVideoSources(*m_calls);
    const auto source = std::find_if(sources.begin(), sources.end(),
                                     [this](const VideoSource& s) { return s.id == m_device.GetDeviceID(); });
    if (source == sources.end())
        return false;
    m_fd = m_calls->open(source->node.c_str(), O_RDWR | O_NONBLOCK);
    if (m_fd < 0)
        return false;
    std::string card;
    if (!IsCaptureNode(*m_calls, m_fd, &card))
        return false;
    if (!Negotiate())
        return false;
    for (HANDLE& event : m_events) {
        event = CreateEventQ(FALSE, FALSE);
        if (!event)
            return false;
    }
    IKernelServices* services = m_device.GetKernelServices();
    IImageInitInfo& info = *m_device.m_initInfo;
    if (!m_converter) {
        info.SetWidth(static_cast<std::int32_t>(m_negotiated.width));
        info.SetHeight(static_cast<std::int32_t>(m_negotiated.height));
    }
    counted<IImage> image = CreateDatatypeAs<IImage>(services, m_device.m_catalogID.c_str(),
                                                     m_device.m_classID.c_str());
    if (!image || !dynamic_cast<IMemoryBuffer*>(image.get()))
        throw CCastExceptionImpl();
    image->Init(&info);
    std::lock_guard guard(m_lock);
    m_grabbed = image;
    m_conversion = info.GetColorModel() != StoredColorModel(m_device.m_colorModel) ||
                   info.GetWidth() != m_device.m_size[0] || info.GetHeight() != m_device.m_size[1];
    v4l2_queryctrl query{};
    query.id = V4L2_CID_GAIN;
    m_hasControls = RetryingIoctl(*m_calls, m_fd, VIDIOC_QUERYCTRL, &query) == 0;
    query = {};
    query.id = V4L2_CID_BRIGHTNESS;
    m_hasControls = m_hasControls || RetryingIoctl(*m_calls, m_fd, VIDIOC_QUERYCTRL, &query) == 0;
    return MapBuffers();
}

bool CDeviceMgrThread::TrySet(std::uint32_t fourcc, std::uint32_t width, std::uint32_t height)
{
    v4l2_format format{};
    format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    format.fmt.pix.pixelformat = fourcc;
    format.fmt.pix.width = width;
    format.fmt.pix.height = height;
    format.fmt.pix.field = V4L2_FIELD_NONE;
    if (RetryingIoctl(*m_calls, m_fd, VIDIOC_S_FMT, &format) != 0 || format.fmt.pix.pixelformat != fourcc)
        return false;
    // Read back, as the node now streams it.
    v4l2_format current{};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (RetryingIoctl(*m_calls, m_fd, VIDIOC_G_FMT, &current) != 0)
        return false;
    m_negotiated = FormatOf(current);
    return m_negotiated.fourcc == fourcc;
}

bool CDeviceMgrThread::Negotiate()
{
    const CWDMVideoInputDeviceImpl& d = m_device;
    // The analog standard, where the node has one.
    v4l2_standard standard{};
    if (d.m_standard != 0 && RetryingIoctl(*m_calls, m_fd, VIDIOC_ENUMSTD, &standard) == 0) {
        v4l2_std_id id = d.m_standard == 1 ? V4L2_STD_PAL_B : V4L2_STD_NTSC_M;
        if (d.m_standard == 1 || d.m_standard == 2)
            RetryingIoctl(*m_calls, m_fd, VIDIOC_S_STD, &id);
    }
    // The crossbar's input becomes the node's input; the connector has no meaning here.
    if (d.m_crossbarInput >= 0 && d.m_crossbarOutput >= 0 && d.m_connector == 0) {
        int input = d.m_crossbarInput;
        RetryingIoctl(*m_calls, m_fd, VIDIOC_S_INPUT, &input);
    }
    v4l2_format saved{};
    saved.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    const bool hasSaved = RetryingIoctl(*m_calls, m_fd, VIDIOC_G_FMT, &saved) == 0;
    const std::vector<std::uint32_t> candidates = CandidateFourccs(d.m_colorModel);
    if (candidates.empty())
        return false;
    // The frame rate, as a period of whole microseconds when it has no exact fraction.
    if (std::isfinite(d.m_fps) && d.m_fps > 0) {
        v4l2_streamparm parm{};
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        const double fps = std::min(d.m_fps, 1e6);
        if (fps == std::floor(fps))
            parm.parm.capture.timeperframe = {1, static_cast<std::uint32_t>(fps)};
        else
            parm.parm.capture.timeperframe = {static_cast<std::uint32_t>(std::llround(std::min(1e6 / fps, 4e9))),
                                              1000000};
        if (parm.parm.capture.timeperframe.numerator == 0)
            parm.parm.capture.timeperframe.numerator = 1;
        RetryingIoctl(*m_calls, m_fd, VIDIOC_S_PARM, &parm);
    }
    const auto width = static_cast<std::uint32_t>(d.m_size[0]);
    const auto height = static_cast<std::uint32_t>(d.m_size[1]);
    for (std::uint32_t fourcc : candidates)
        if (TrySet(fourcc, width, height))
            return true;
    // BGR24, converted by GetFrame.
    if (TrySet(V4L2_PIX_FMT_BGR24, width, height)) {
        d.m_initInfo->SetColorModel(COLOR_MODEL_BGR);
        d.m_initInfo->SetStepSize(static_cast<std::int32_t>(m_negotiated.width * 3));
        return true;
    }
    // What the node gives at the requested size, converted to the first candidate.
    v4l2_format offered = saved;
    if (!hasSaved) {
        offered = {};
        offered.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        offered.fmt.pix.pixelformat = V4L2_PIX_FMT_ABGR32;
    }
    offered.fmt.pix.width = width;
    offered.fmt.pix.height = height;
    offered.fmt.pix.bytesperline = 0;
    offered.fmt.pix.sizeimage = 0;
    RetryingIoctl(*m_calls, m_fd, VIDIOC_S_FMT, &offered);
    v4l2_format current{};
    current.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (RetryingIoctl(*m_calls, m_fd, VIDIOC_G_FMT, &current) != 0)
        return false;
    m_negotiated = FormatOf(current);
    if (m_negotiated.bytesPerLine == 0)
        m_negotiated.bytesPerLine = LayoutOf(m_negotiated.fourcc, m_negotiated.width, m_negotiated.height).bytesPerLine;
    auto converter = std::make_unique<v4l2::FrameConverter>();
    if (!converter->Prepare(m_calls, m_fd, m_negotiated, candidates.front(), width, height))
        return false;
    m_converter = std::move(converter);
    return true;
}

bool CDeviceMgrThread::MapBuffers()
{
    v4l2_requestbuffers request{};
    request.count = kStreamingBuffers;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (RetryingIoctl(*m_calls, m_fd, VIDIOC_REQBUFS, &request) != 0 || request.count == 0)
        return false;
    for (std::uint32_t i = 0; i < request.count; ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (RetryingIoctl(*m_calls, m_fd, VIDIOC_QUERYBUF, &buffer) != 0)
            return false;
        void* address = m_calls->mmap(buffer.length, m_fd, buffer.m.offset);
        if (address == MAP_FAILED)
            return false;
        m_buffers.push_back({address, buffer.length});
    }
    return true;
}

void CDeviceMgrThread::Unmap()
{
    for (const Mapping& mapping : m_buffers)
        m_calls->munmap(mapping.address, mapping.length);
    m_buffers.clear();
}

bool CDeviceMgrThread::Stream(bool on)
{
    int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (!on) {
        m_streaming = false;
        return RetryingIoctl(*m_calls, m_fd, VIDIOC_STREAMOFF, &type) == 0;
    }
    if (m_streaming)
        return true;
    for (std::uint32_t i = 0; i < m_buffers.size(); ++i) {
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        buffer.index = i;
        if (RetryingIoctl(*m_calls, m_fd, VIDIOC_QBUF, &buffer) != 0)
            return false;
    }
    if (RetryingIoctl(*m_calls, m_fd, VIDIOC_STREAMON, &type) != 0)
        return false;
    m_streaming = true;
    return true;
}

void CDeviceMgrThread::Run()
{
    const HANDLE waited[] = {GetAbortEvent(), m_events[kRun], m_events[kStop], m_events[kPause]};
    for (;;) {
        if (m_streaming) {
            pollfd ready{m_fd, POLLIN, 0};
            const int polled = m_calls->poll(&ready, 1, kFramePollMs);
            if (polled > 0 && (ready.revents & POLLIN))
                TakeFrame();
            // A node that went away (unplugged, or in error): frames stop
            // until the next Run, rather than a poll that answers at once.
            if ((polled < 0 && errno != EINTR) || (polled > 0 && (ready.revents & (POLLERR | POLLHUP | POLLNVAL))))
                m_streaming = false;
        }
        const int signalled = tqc::WaitForHandles(waited, 4, m_streaming ? 0 : INFINITE, true, false);
        if (signalled == 0) {
            if (m_streaming)
                Stream(false);
            return;
        }
        // V4L2 has no pause: a paused node stops streaming as a stopped one does.
        if (signalled == 1 && !Stream(true))
            return;
        if ((signalled == 2 || signalled == 3) && m_streaming && !Stream(false))
            return;
    }
}

void CDeviceMgrThread::TakeFrame()
{
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    if (RetryingIoctl(*m_calls, m_fd, VIDIOC_DQBUF, &buffer) != 0)
        return;
    if (buffer.index < m_buffers.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
        const double seconds = double(buffer.timestamp.tv_sec) + double(buffer.timestamp.tv_usec) / 1e6;
        const std::uint32_t used = std::min<std::size_t>(buffer.bytesused, m_buffers[buffer.index].length);
        Captured(static_cast<const std::uint8_t*>(m_buffers[buffer.index].address), used, seconds);
    }
    RetryingIoctl(*m_calls, m_fd, VIDIOC_QBUF, &buffer);
}

void CDeviceMgrThread::Captured(const std::uint8_t* data, std::int64_t length, double seconds)
{
    if (length <= 0 || !data)
        return;
    {
        std::lock_guard guard(m_lock);
        const auto used = static_cast<std::uint32_t>(std::min<std::int64_t>(length, 0xFFFFFFFF));
        // A frame that cannot be read whole is dropped: no new frame, no activation.
        if (m_converter) {
            const std::uint8_t* converted = m_converter->Convert(data, used);
            if (!converted || !CopyFrame(converted, m_converter->Target().imageBytes, m_converter->Target()))
                return;
        } else if (!CopyFrame(data, used, m_negotiated)) {
            return;
        }
        m_device.m_newFrame = true;
        const double ticks = seconds * 1e7;
        m_grabbed->SetCreationTime(std::isfinite(ticks) && std::fabs(ticks) < 9.2e18 ? static_cast<TIME>(ticks) : 0);
    }
    if (m_device.m_request)
        m_device.m_request->RequestActivation();
}

bool CDeviceMgrThread::CopyFrame(const std::uint8_t* data, std::uint32_t used, const PixelFormat& format)
{
    IImage& image = *m_grabbed;
    auto* target = static_cast<std::uint8_t*>(image.GetRoiData());
    const std::size_t step = static_cast<std::size_t>(image.GetStep());
    const std::uint32_t width = format.width, height = format.height;
    const std::size_t line = format.bytesPerLine;
    if (std::uint32_t(image.GetWidth()) != width || std::uint32_t(image.GetHeight()) != height || !target)
        return false;
    const std::int32_t model = image.GetColorModel();
    // A frame shorter than its format is dropped rather than read past its end.
    const bool planar420 = format.fourcc == V4L2_PIX_FMT_YUV420 || format.fourcc == V4L2_PIX_FMT_YVU420;
    const std::size_t needed = model == COLOR_MODEL_BW ? line * height
                               : planar420            ? line * height + 2 * (line / 2) * ((height + 1) / 2)
                                                      : line * height;
    if (used < needed)
        return false;
    if (model == COLOR_MODEL_I420 || model == COLOR_MODEL_YV12) {
        // The planes one after the other: the luma rows, then each chroma plane.
        std::uint8_t* out = target;
        for (std::uint32_t y = 0; y < height; ++y, out += width)
            std::memcpy(out, data + y * line, width);
        const std::uint32_t cw = (width + 1) / 2, ch = (height + 1) / 2;
        const std::uint8_t* chroma = data + line * height;
        for (std::uint32_t y = 0; y < 2 * ch; ++y, out += cw)
            std::memcpy(out, chroma + y * (line / 2), cw);
        return true;
    }
    std::size_t rowBytes = width;
    switch (model) {
    case COLOR_MODEL_BW:
        rowBytes = width;
        break;
    case COLOR_MODEL_YUYV:
    case COLOR_MODEL_UYVY:
        rowBytes = 2 * std::size_t(width);
        break;
    case COLOR_MODEL_BGR:
        rowBytes = 3 * std::size_t(width);
        break;
    default:
        rowBytes = 4 * std::size_t(width);
        break;
    }
    rowBytes = std::min({rowBytes, line, step});
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = target + y * step;
        std::memcpy(row, data + y * line, rowBytes);
        if (format.fourcc == V4L2_PIX_FMT_XBGR32) {
            for (std::uint32_t x = 0; x < width; ++x)
                row[4 * x + 3] = 255;  // the padding byte as opaque alpha
        } else if (format.fourcc == V4L2_PIX_FMT_AYUV32) {
            for (std::uint32_t x = 0; x < width; ++x)  // A,Y,U,V -> Y,U,V,A
                std::rotate(row + 4 * x, row + 4 * x + 1, row + 4 * x + 4);
        }
    }
    return true;
}

void CDeviceMgrThread::GetFrame(IImageConversion* output)
{
    std::lock_guard guard(m_lock);
    auto* datatype = dynamic_cast<IDatatype*>(output);
    auto* roi = dynamic_cast<IImageRoi*>(output);
    auto* mirror = dynamic_cast<IImageMirror*>(output);
    if (!datatype || !roi || !mirror)
        throw CCastExceptionImpl();
    if (!m_device.m_newFrame || !m_grabbed) {
        datatype->SetCreationTime(TIME_UNKNOWN);
        return;
    }
    roi->ResetRoi();
    if (m_conversion) {
        output->Convert(m_grabbed.get(), INTERPOLATION_LINEAR, ALGORITHM_AUTOMATIC, 0);
    } else {
        datatype->Swap(m_grabbed.get());
        m_device.m_newFrame = false;
    }
    const bool horizontal = m_device.m_horizontalMirror, vertical = m_device.m_verticalMirror;
    if (horizontal || vertical)
        mirror->MirrorInPlace(horizontal && vertical ? AXIS_BOTH : horizontal ? AXIS_VERTICAL : AXIS_HORIZONTAL);
    datatype->SetCreationTime(m_grabbed->GetCreationTime());
}

bool CDeviceMgrThread::HasQualityControl() { return m_hasControls; }

void CDeviceMgrThread::SetQualityAuto(std::uint32_t valueControl, std::uint32_t autoControl, bool automatic)
{
    std::lock_guard guard(m_controlLock);
    v4l2_queryctrl query{};
    query.id = valueControl;
    if (RetryingIoctl(*m_calls, m_fd, VIDIOC_QUERYCTRL, &query) != 0)
        return;
    v4l2_control control{};
    control.id = autoControl;
    if (RetryingIoctl(*m_calls, m_fd, VIDIOC_G_CTRL, &control) != 0)
        return;
    if ((control.value != 0) != automatic) {
        control.value = automatic ? 1 : 0;
        RetryingIoctl(*m_calls, m_fd, VIDIOC_S_CTRL, &control);
    }
}

void CDeviceMgrThread::SetQualityValue(std::uint32_t valueControl, double value)
{
    std::lock_guard guard(m_controlLock);
    v4l2_queryctrl query{};
    query.id = valueControl;
    if (RetryingIoctl(*m_calls, m_fd, VIDIOC_QUERYCTRL, &query) != 0 || !std::isfinite(value))
        return;
    // Only a value the node takes by hand now (not while its automatic control is on).
    if (query.flags & (V4L2_CTRL_FLAG_DISABLED | V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_INACTIVE))
        return;
    v4l2_control control{};
    control.id = valueControl;
    const double v = std::clamp(value, 0.0, 1.0);
    control.value = static_cast<std::int32_t>(query.minimum + (double(query.maximum) - query.minimum) * v);
    RetryingIoctl(*m_calls, m_fd, VIDIOC_S_CTRL, &control);
}

void CDeviceMgrThread::ExitInstance()
{
    if (m_fd >= 0) {
        if (m_streaming)
            Stream(false);
        Unmap();
        // Buffers are freed before the node closes, as a driver wants.
        v4l2_requestbuffers none{};
        none.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        none.memory = V4L2_MEMORY_MMAP;
        RetryingIoctl(*m_calls, m_fd, VIDIOC_REQBUFS, &none);
        m_converter.reset();
        m_calls->close(m_fd);
        m_fd = -1;
    }
    std::lock_guard guard(m_lock);
    m_grabbed = {};
}

// ---- Device -------------------------------------------------------------------------

CWDMVideoInputDeviceImpl::CWDMVideoInputDeviceImpl(const OBJECT_CREATIONCTX* context)
    : CDeviceImpl(context), m_abortTimeout(GetObjectAbortTimeout())
{
}

CWDMVideoInputDeviceImpl::~CWDMVideoInputDeviceImpl() { Close(); }

void CWDMVideoInputDeviceImpl::SetOutputDatatype(const char* catalogID, const char* classID)
{
    m_catalogID = catalogID ? catalogID : "";
    m_classID = classID ? classID : "";
    counted<IImageInitInfo> info =
        CreateDatatypeInitInfoAs<IImageInitInfo>(GetKernelServices(), m_catalogID.c_str(), m_classID.c_str());
    if (!info)
        throw CCastExceptionImpl();
    m_initInfo = info;
}

void CWDMVideoInputDeviceImpl::SetSize(const std::int32_t* size)
{
    if (size)
        m_size[0] = size[0], m_size[1] = size[1];
}

void CWDMVideoInputDeviceImpl::Open()
{
    if (!m_request)
        throw CLogicExceptionImpl("%s", msg::kNoActivationRequest);
    if (m_size[0] <= 0 || m_size[1] <= 0)
        throw CLogicExceptionImpl("%s", msg::kInvalidSize);
    if (m_colorModel < COLOR_MODEL_BW || m_colorModel > COLOR_MODEL_YUVA || m_colorModel == COLOR_MODEL_HSV)
        throw CLogicExceptionImpl("%s", msg::kIncorrectColorModel);
    if (!m_initInfo)
        throw CLogicExceptionImpl("%s", msg::kFailed);
    Close();
    try {
        m_initInfo->SetWidth(m_size[0]);
        m_initInfo->SetHeight(m_size[1]);
        m_initInfo->SetColorModel(StoredColorModel(m_colorModel));
        m_initInfo->SetPixelModel(0);
        m_newFrame = false;
        auto thread = std::make_unique<CDeviceMgrThread>(*this, v4l2::CurrentCalls());
        thread->Start();
        if (!thread->JoinInit(StartupWaitMs(m_abortTimeout))) {
            thread->Stop(INFINITE);
            throw CLogicExceptionImpl("%s", msg::kTimeout);
        }
        if (thread->InitFailed()) {
            thread->Stop(INFINITE);
            throw CLogicExceptionImpl("%s", msg::kFailed);
        }
        m_thread = std::move(thread);
    } catch (const std::bad_alloc&) {
        throw CMemoryExceptionImpl();
    }
}

void CWDMVideoInputDeviceImpl::Close()
{
    if (std::unique_ptr<CDeviceMgrThread> thread = std::move(m_thread))
        if (!thread->Stop(StartupWaitMs(m_abortTimeout)))
            thread->Stop(INFINITE);  // never destroyed while it runs
    m_spares.clear();
}

void CWDMVideoInputDeviceImpl::Run()
{
    if (m_thread)
        m_thread->Signal(kRun);
}

void CWDMVideoInputDeviceImpl::Stop()
{
    if (m_thread)
        m_thread->Signal(kStop);
}

void CWDMVideoInputDeviceImpl::Pause()
{
    if (m_thread)
        m_thread->Signal(kPause);
}

void CWDMVideoInputDeviceImpl::GetFrame(IImageConversion* output)
{
    if (m_thread)
        m_thread->GetFrame(output);
}

IImageConversion* CWDMVideoInputDeviceImpl::AcquireFrame()
{
    counted<IDatatype> image;
    if (!m_spares.empty()) {
        image = std::move(m_spares.front());
        m_spares.pop_front();
    } else {
        image = CreateDatatypeAs<IDatatype>(GetKernelServices(), m_catalogID.c_str(), m_classID.c_str());
        if (!image || !dynamic_cast<IImageConversion*>(image.get()) || !m_initInfo)
            throw CCastExceptionImpl();
        image->Init(m_initInfo.get());
    }
    auto* conversion = dynamic_cast<IImageConversion*>(image.get());
    if (m_thread)
        m_thread->GetFrame(conversion);
    image->AddRef();  // the caller's, given back by ReleaseFrame
    return conversion;
}

void CWDMVideoInputDeviceImpl::ReleaseFrame(IImageConversion* image)
{
    if (!image)
        return;
    auto* datatype = dynamic_cast<IDatatype*>(image);
    if (!datatype)
        return;
    counted<IDatatype> held(datatype);
    datatype->Release();  // the reference AcquireFrame gave
    if (m_spares.size() < 2)
        m_spares.push_back(std::move(held));
}

bool CWDMVideoInputDeviceImpl::HasVideoQualityControl() { return m_thread && m_thread->HasQualityControl(); }

void CWDMVideoInputDeviceImpl::SetGainAuto(bool automatic)
{
    if (m_thread)
        m_thread->SetQualityAuto(V4L2_CID_GAIN, V4L2_CID_AUTOGAIN, automatic);
}

void CWDMVideoInputDeviceImpl::SetGain(double value)
{
    if (m_thread)
        m_thread->SetQualityValue(V4L2_CID_GAIN, value);
}

void CWDMVideoInputDeviceImpl::SetBrightnessAuto(bool automatic)
{
    if (m_thread)
        m_thread->SetQualityAuto(V4L2_CID_BRIGHTNESS, V4L2_CID_AUTOBRIGHTNESS, automatic);
}

void CWDMVideoInputDeviceImpl::SetBrightness(double value)
{
    if (m_thread)
        m_thread->SetQualityValue(V4L2_CID_BRIGHTNESS, value);
}

// ---- Enumerator ---------------------------------------------------------------------

namespace {

class CVideoDeviceEnumeratorThread final : public CTQAbortableThread {
public:
    explicit CVideoDeviceEnumeratorThread(std::vector<VideoSource>* sources) : m_sources(sources) {}

protected:
    void Run() override
    {
        tqc::SetThreadName(kVideoEnumerationThreadName);
        try {
            *m_sources = ListVideoSources(*v4l2::CurrentCalls());
        } catch (...) {
            // The listing ends with what it had.
        }
    }

private:
    std::vector<VideoSource>* m_sources;
};

}  // namespace

CWDMVideoInputDeviceEnumeratorImpl::CWDMVideoInputDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context)
    : CObjectImpl(context)
{
    std::vector<VideoSource> sources;
    try {
        CVideoDeviceEnumeratorThread thread(&sources);
        thread.Start();
        thread.WaitForExit(INFINITE);
    } catch (const std::exception&) {
        throw CLogicExceptionImpl("%s", msg::kEnumerationFailed);
    }
    for (VideoSource& source : sources) {
        m_ids.push_back(std::move(source.id));
        m_names.push_back(std::move(source.name));
    }
}

const char* CWDMVideoInputDeviceEnumeratorImpl::GetDeviceID(std::int32_t index)
{
    if (index < 0 || index >= GetDeviceCount())
        throw CCollectionExceptionImpl(index, 0, GetDeviceCount() - 1);
    return m_ids[static_cast<std::size_t>(index)].c_str();
}

const char* CWDMVideoInputDeviceEnumeratorImpl::GetDeviceName(std::int32_t index)
{
    if (index < 0 || index >= GetDeviceCount())
        throw CCollectionExceptionImpl(index, 0, GetDeviceCount() - 1);
    return m_names[static_cast<std::size_t>(index)].c_str();
}

}  // namespace Qev::directx
