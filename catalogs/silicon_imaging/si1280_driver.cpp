#include "catalogs/silicon_imaging/si1280_driver.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>

#include "catalogs/silicon_imaging/sample_order.h"
#include "catalogs/silicon_imaging/si1280_messages.h"
#include "qev/IImageInitInfo.h"
#include "sdk/block_limits.h"

namespace Qev {

namespace {

using namespace silicon_imaging;

constexpr const char* kCameraID = "camera-id";
constexpr const char* kSize = "size";
constexpr const char* kWindowOffset = "window_offset";
constexpr const char* kVertMirror = "vert_mirror";
constexpr const char* kHorizMirror = "horiz-mirror";
constexpr const char* kClock = "clock";
constexpr const char* kSubsample = "subsample";
constexpr const char* kColorMode = "color-mode";
constexpr const char* kGain = "gain";
constexpr const char* kBlackOffset = "black_offset";
constexpr const char* kColumnOffset = "column_offset";
constexpr const char* kShutterType = "shutter_type";
constexpr const char* kRollingWindow = "rolling_shutter_window";
constexpr const char* kExposure = "exposure";
constexpr const char* kBitResolution = "bit_resolution";
constexpr const char* kMaxQueueSize = "max_queue_size";
constexpr const char* kVideoStream = "video_stream";

constexpr std::int32_t kDefaultCamera = 0;
constexpr std::int32_t kMaxCamera = 7;
constexpr std::int32_t kDefaultWidth = 352;
constexpr std::int32_t kDefaultHeight = 288;
constexpr std::int32_t kDefaultClock = 0;
constexpr std::int32_t kDefaultGain = 3;
constexpr std::int32_t kDefaultBlackOffset = 70;
constexpr std::int32_t kMaxBlackOffset = 127;
constexpr std::int32_t kDefaultColumnOffset = 90;
constexpr std::int32_t kDefaultShutter = 4;
constexpr std::int32_t kDefaultRollingWindow = 140;
constexpr std::int32_t kDefaultExposure = 4000;
constexpr std::int32_t kMaxExposure = 4096;
// A queue of about half a second of the camera's frames: a patch that takes
// fewer than the camera delivers drops frames rather than memory without end.
constexpr std::int32_t kDefaultQueueSize = 16;
constexpr std::int32_t kNoQueueLimit = -1;
constexpr std::int32_t kSizeMultiple = 16;
constexpr std::int32_t kBW = 0;
constexpr std::int32_t kUnsigned8 = 0;
constexpr std::int32_t kUnsigned16 = 1;
constexpr double kTicksPerSecond = 10000000.0;
constexpr char kSI1280VersionMark = 'f';

constexpr const char* kClockItems[] = {"7 MHz",  "8 MHz",  "9 MHz",  "10 MHz", "15 MHz", "20 MHz",
                                       "25 MHz", "30 MHz", "35 MHz", "40 MHz", "41 MHz", "42 MHz",
                                       "43 MHz", "44 MHz", "45 MHz", "50 MHz", "55 MHz", "60 MHz"};
constexpr const char* kGainItems[] = {"1.410", "1.620", "1.880", "2.170", "2.520", "2.920", "3.380", "3.900",
                                      "4.500", "5.170", "5.930", "6.760", "7.860", "8.640", "9.610", "10.690"};
constexpr const char* kShutterItems[] = {"Rolling Shutter",
                                         "Triggered Shutter,  32 clocks",
                                         "Triggered Shutter,  64 clocks",
                                         "Triggered Shutter, 128 clocks",
                                         "Triggered Shutter, 256 clocks",
                                         "Rolling Shutter, Dual Slope 1",
                                         "Rolling Shutter, Dual Slope 2",
                                         "Rolling Shutter, Dual Slope 3"};

// The call texts of message 102, as they name the calls.
constexpr const char* kOpenCall = "SI_OpenCamera(_camID, cName)";
constexpr const char* kVersionCall = "SI_ReadVersion(_camID, cCamVersion)";
constexpr const char* kSerialCall = "SI_ReadSerialNumber(_camID, cSerial)";
constexpr const char* kDepthCall = "SI_SetPixelDepth(_camID, _pBitResolution->GetValue()==0?8:12)";
constexpr const char* kWindowCall = "SI_InitWindowMode(_camID, 0, _frameSize._cy-1, 0, _frameSize._cx-1, 0, 0)";
constexpr const char* kGainCall = "SI_SetGlobalGainB(_camID, _currGain+1)";
constexpr const char* kBlackCall = "SI_SetBlackOffset(_camID, _currBlackOffset)";
constexpr const char* kColumnCall = "SI_SetColumnOffset(_camID, _currColumnOffset)";
constexpr const char* kExposureCall = "SI_SetExposure(_camID, _currRollingWindow, _currShutter, _currExposure)";
constexpr const char* kSubsampleCall = "SI_SetSubsampleMode(_camID, _subsampleFactor)";
constexpr const char* kRowCall = "SI_SetStartRow(_camID, std::min(offset._y/_subsampleFactor, 1024-_frameSize._cy))";
constexpr const char* kColumnStartCall =
    "SI_SetStartColumn(_camID, std::min(offset._x/_subsampleFactor, 1280-_frameSize._cx))";

constexpr const char* kSizeOutside = "Silicon Imaging: the size %d x %d does not fit the camera's 1280x1024 window\n";
constexpr const char* kNoLimitTaken =
    "Silicon Imaging: max_queue_size -1 is taken as %d frames, the most of %zu bytes that fit the largest buffer "
    "of %llu bytes\n";
constexpr const char* kWho = "Silicon Imaging";

pin_info Pin(const char* id, int name, int description)
{
    pin_info info(id);
    info.name(name).description(description);
    return info;
}

// The camera's gain code of a gain item: the item's index + 1; outside the
// items (a stored value none offers), 0, a code the camera refuses.
std::int32_t GainCode(std::int32_t item)
{
    return item >= 0 && item < static_cast<std::int32_t>(std::size(kGainItems)) ? item + 1 : 0;
}

pin_info Combo(const char* id, int name, int description, const char* const* items, int count)
{
    pin_info info = Pin(id, name, description);
    auto& combo = info.combo(count, true, false);
    for (int i = 0; i < count; ++i)
        combo.item(i, items[i]);
    return info;
}

// Raised to the next multiple of 16, in 64 bits (a size typed by hand may lie
// near the top of the integers).
std::int64_t RoundUp(std::int32_t value)
{
    const std::int64_t v = value;
    return v <= 0 ? v : (v + kSizeMultiple - 1) / kSizeMultiple * kSizeMultiple;
}

}  // namespace

CSI_1280Driver::CSI_1280Driver(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context) {}

CSI_1280Driver::~CSI_1280Driver()
{
    try {
        if (m_live.joinable() || m_queueThread.joinable()) {
            if (m_calls)
                m_calls->snapBulkLiveStop(m_camera);
            JoinThreads();
        }
        if (m_open && m_calls)
            m_calls->closeCamera(m_camera);
    } catch (...) {
    }
}

// ---- Signature ----------------------------------------------------------------

void CSI_1280Driver::InitSignature()
{
    pin_info camera = Pin(kCameraID, IDS_CAMERA_ID, IDS_CAMERA_ID_DESCRIPTION);
    camera.run_time(false).int_domain(true).lower_bound(0, true).upper_bound(kMaxCamera, true);
    m_cameraID = RegisterIntParameter(camera, kDefaultCamera);

    RegisterParameter(Pin(kSize, IDS_SIZE, IDS_SIZE_DESCRIPTION).run_time(false).size2d_int_type());
    m_size = GetParameterDatatype<ISize2DInt>(kSize);
    m_size->SetValue(kDefaultWidth, kDefaultHeight);
    RegisterParameter(Pin(kWindowOffset, IDS_WINDOW_OFFSET, IDS_WINDOW_OFFSET_DESCRIPTION).point_2d_int_type());
    m_windowOffset = GetParameterDatatype<IPoint2DInt>(kWindowOffset);
    m_windowOffset->SetPoint(0, 0);

    m_vertMirror = RegisterBoolParameter(Pin(kVertMirror, IDS_VERT_MIRROR, IDS_VERT_MIRROR_DESCRIPTION), false);
    m_horizMirror =
        RegisterBoolParameter(Pin(kHorizMirror, IDS_HORIZ_MIRROR, IDS_HORIZ_MIRROR_DESCRIPTION), false);
    m_clock = RegisterIntParameter(Combo(kClock, IDS_CLOCK, IDS_CLOCK_DESCRIPTION, kClockItems, 18), kDefaultClock);
    m_subsample =
        RegisterBoolParameter(Pin(kSubsample, IDS_SUBSAMPLE, IDS_SUBSAMPLE_DESCRIPTION).run_time(false), false);
    const char* const colorModes[] = {"Black & White"};
    m_colorMode = RegisterIntParameter(
        Combo(kColorMode, IDS_COLOR_MODE, IDS_COLOR_MODE_DESCRIPTION, colorModes, 1).run_time(false), 0);
    m_gain = RegisterIntParameter(Combo(kGain, IDS_GAIN, IDS_GAIN_DESCRIPTION, kGainItems, 16), kDefaultGain);
    pin_info black = Pin(kBlackOffset, IDS_BLACK_OFFSET, IDS_BLACK_OFFSET_DESCRIPTION);
    black.int_domain(true).lower_bound(0, true).upper_bound(kMaxBlackOffset, true);
    m_blackOffset = RegisterIntParameter(black, kDefaultBlackOffset);
    m_columnOffset = RegisterIntParameter(Pin(kColumnOffset, IDS_COLUMN_OFFSET, IDS_COLUMN_OFFSET_DESCRIPTION),
                                          kDefaultColumnOffset);
    m_shutterType = RegisterIntParameter(
        Combo(kShutterType, IDS_SHUTTER_TYPE, IDS_SHUTTER_TYPE_DESCRIPTION, kShutterItems, 8), kDefaultShutter);
    m_rollingWindow = RegisterIntParameter(Pin(kRollingWindow, IDS_ROLLING_WINDOW, IDS_ROLLING_WINDOW_DESCRIPTION),
                                           kDefaultRollingWindow);
    pin_info exposure = Pin(kExposure, IDS_EXPOSURE, IDS_EXPOSURE_DESCRIPTION);
    exposure.int_domain(true).lower_bound(0, true).upper_bound(kMaxExposure, true);
    m_exposure = RegisterIntParameter(exposure, kDefaultExposure);
    const char* const resolutions[] = {"8 bit", "12 bit"};
    m_bitResolution = RegisterIntParameter(
        Combo(kBitResolution, IDS_BIT_RESOLUTION, IDS_BIT_RESOLUTION_DESCRIPTION, resolutions, 2).run_time(false), 0);
    pin_info queue = Pin(kMaxQueueSize, IDS_MAX_QUEUE_SIZE, IDS_MAX_QUEUE_SIZE_DESCRIPTION);
    queue.int_domain(true).lower_bound(kNoQueueLimit, true).upper_bound(limits::kMaxQueuedBuffers, true).bounds(BOUNDED_QUEUE, limits::kMaxQueuedBuffers);
    m_maxQueueSize = RegisterIntParameter(queue, kDefaultQueueSize);

    RegisterOutput(Pin(kVideoStream, IDS_VIDEO_STREAM, IDS_VIDEO_STREAM_DESCRIPTION).image_type());
}

void CSI_1280Driver::CheckSignature()
{
    m_cameraID = GetParameterDatatype<IInt>(kCameraID);
    m_size = GetParameterDatatype<ISize2DInt>(kSize);
    m_windowOffset = GetParameterDatatype<IPoint2DInt>(kWindowOffset);
    m_vertMirror = GetParameterDatatype<IBool>(kVertMirror);
    m_horizMirror = GetParameterDatatype<IBool>(kHorizMirror);
    m_clock = GetParameterDatatype<IInt>(kClock);
    m_subsample = GetParameterDatatype<IBool>(kSubsample);
    m_colorMode = GetParameterDatatype<IInt>(kColorMode);
    m_gain = GetParameterDatatype<IInt>(kGain);
    m_blackOffset = GetParameterDatatype<IInt>(kBlackOffset);
    m_columnOffset = GetParameterDatatype<IInt>(kColumnOffset);
    m_shutterType = GetParameterDatatype<IInt>(kShutterType);
    m_rollingWindow = GetParameterDatatype<IInt>(kRollingWindow);
    m_exposure = GetParameterDatatype<IInt>(kExposure);
    m_bitResolution = GetParameterDatatype<IInt>(kBitResolution);
    m_maxQueueSize = GetParameterDatatype<IInt>(kMaxQueueSize);
}

CSI_1280Driver::Settings CSI_1280Driver::ReadSettings() const
{
    Settings s;
    s.offsetX = m_windowOffset->GetX();
    s.offsetY = m_windowOffset->GetY();
    s.clock = m_clock->GetValue();
    s.gain = m_gain->GetValue();
    s.blackOffset = m_blackOffset->GetValue();
    s.columnOffset = m_columnOffset->GetValue();
    s.shutter = m_shutterType->GetValue();
    s.rollingWindow = m_rollingWindow->GetValue();
    s.exposure = m_exposure->GetValue();
    return s;
}

void CSI_1280Driver::OnChangedParameter(const std::string& id)
{
    // While the signature is being declared, not every parameter is there yet.
    if (!m_windowOffset || !m_clock || !m_gain || !m_blackOffset || !m_columnOffset || !m_shutterType ||
        !m_rollingWindow || !m_exposure || !m_maxQueueSize)
        return;
    if (id == kMaxQueueSize) {
        m_queueLimit = m_maxQueueSize->GetValue();
        return;
    }
    const Settings settings = ReadSettings();
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_wanted = settings;
}

// ---- Life ---------------------------------------------------------------------

bool CSI_1280Driver::Failed(std::int32_t status, const char* call)
{
    if (status == 0)
        return false;
    NotifyError(LoadResourceString(IDS_COMMAND_FAILED).c_str(), call, static_cast<int>(status));
    return true;
}

std::int32_t CSI_1280Driver::StartRow(std::int32_t y) const
{
    return std::min(y / m_subsampleFactor, kSensorHeight - m_frameHeight);
}

std::int32_t CSI_1280Driver::StartColumn(std::int32_t x) const
{
    return std::min(x / m_subsampleFactor, kSensorWidth - m_frameWidth);
}

bool CSI_1280Driver::OnInit()
{
    m_calls = CurrentCalls(GetKernelServices());
    const SiusbCalls& si = *m_calls;
    m_camera = m_cameraID->GetValue();
    std::int32_t w = m_size->GetWidth();
    std::int32_t h = m_size->GetHeight();
    const Settings settings = ReadSettings();
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        m_wanted = settings;
    }
    m_queueLimit = m_maxQueueSize->GetValue();

    // Every failure below closes the camera again.
    const auto fail = [&]() {
        si.closeCamera(m_camera);
        return false;
    };
    char name[kNameBufferSize] = {};
    std::memcpy(name, kDeviceName, std::min(sizeof name - 1, std::strlen(kDeviceName)));
    if (Failed(si.openCamera(m_camera, name), kOpenCall))
        return fail();
    char version[kIdentityBufferSize + 1] = {};
    if (Failed(si.readVersion(m_camera, version), kVersionCall))
        return fail();
    if (version[1] != kSI1280VersionMark) {
        NotifyError(LoadResourceString(IDS_NOT_SI1280).c_str(), version);
        return fail();
    }
    char serial[kIdentityBufferSize + 1] = {};
    if (Failed(si.readSerialNumber(m_camera, serial), kSerialCall))
        return fail();
    if (serial[2] != 'B' && serial[2] != 'C') {
        NotifyError("%s", LoadResourceString(IDS_NO_SUBMODEL).c_str());
        return fail();
    }

    const std::int64_t width = RoundUp(w), height = RoundUp(h);
    if (width < 1 || height < 1 || width > kSensorWidth || height > kSensorHeight) {
        NotifyError(kSizeOutside, static_cast<int>(w), static_cast<int>(h));
        return fail();
    }
    w = static_cast<std::int32_t>(width);
    h = static_cast<std::int32_t>(height);
    m_size->SetValue(w, h);
    NotifyParameterValueChanged(kSize, m_size);
    m_subsampleFactor = m_subsample->GetValue() ? 2 : 1;
    m_frameWidth = w / m_subsampleFactor;
    m_frameHeight = h / m_subsampleFactor;
    m_twelveBits = m_bitResolution->GetValue() != 0;

    m_applied = settings;
    if (Failed(si.setPixelDepth(m_camera, m_twelveBits ? 12 : 8), kDepthCall) ||
        Failed(si.initWindowMode(m_camera, 0, m_frameHeight - 1, 0, m_frameWidth - 1, 0, 0), kWindowCall) ||
        Failed(si.setGlobalGain(m_camera, GainCode(settings.gain)), kGainCall) ||
        Failed(si.setBlackOffset(m_camera, settings.blackOffset), kBlackCall) ||
        Failed(si.setColumnOffset(m_camera, settings.columnOffset), kColumnCall) ||
        Failed(si.setExposure(m_camera, settings.rollingWindow, settings.shutter, settings.exposure), kExposureCall) ||
        Failed(si.setSubsampleMode(m_camera, m_subsampleFactor), kSubsampleCall) ||
        Failed(si.setStartRow(m_camera, StartRow(settings.offsetY)), kRowCall) ||
        Failed(si.setStartColumn(m_camera, StartColumn(settings.offsetX)), kColumnStartCall))
        return fail();
    si.setClock(m_camera, settings.clock);  // its answer is not examined
    m_open = true;

    m_halfBytes = HalfBufferBytes(m_frameWidth, m_frameHeight, m_twelveBits);
    const std::size_t frameBytes = static_cast<std::size_t>(m_frameWidth) * static_cast<std::size_t>(m_frameHeight) *
                                   (m_twelveBits ? 2u : 1u);
    m_mostFrames = static_cast<std::int32_t>(
        std::clamp<std::uint64_t>(limits::kMaxBufferBytes / std::max<std::size_t>(frameBytes, 1), 1,
                                  static_cast<std::uint64_t>(limits::kMaxQueuedBuffers)));
    if (m_maxQueueSize->GetValue() == kNoQueueLimit)
        NotifyWarning(kNoLimitTaken, static_cast<int>(m_mostFrames), frameBytes,
                      static_cast<unsigned long long>(limits::kMaxBufferBytes));
    m_dropped.Reset();
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_acquisition = std::make_unique<std::uint8_t[]>(2 * m_halfBytes);  // zeroed
    }

    counted<IBaseImageInitInfo> info = NewInitInfo<IBaseImageInitInfo>("base", "image");
    info->SetColorModel(kBW);
    info->SetPixelModel(m_twelveBits ? kUnsigned16 : kUnsigned8);
    info->SetWidth(m_frameWidth);
    info->SetHeight(m_frameHeight);
    m_output = FindOutputDatatype<IImage>(kVideoStream);
    if (m_output)
        m_output->Init(info.get());
    GetSchedulingInfo()->SetOnRequestActivation(true);
    return true;
}

bool CSI_1280Driver::OnStart()
{
    if (!m_open)
        return false;
    FreeFrames();
    m_signals = std::make_unique<AcquisitionSignals>();
    AcquisitionSignals* signals = m_signals.get();
    const std::int32_t depth = m_twelveBits ? kDepth12 : kDepth8;
    m_output = FindOutputDatatype<IImage>(kVideoStream);
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_requesting = false;
        m_stopping = false;
    }
    m_live = std::thread([calls = m_calls, signals, buffer = m_acquisition.get(), w = m_frameWidth,
                          h = m_frameHeight, camera = m_camera, depth] {
        calls->snapBulkLiveStart(camera, w, h, depth, buffer, 0, &signals->Event(0), &signals->Event(1),
                                 &signals->Event(2));
        signals->SetLiveEnded();
    });
    m_queueThread = std::thread([this, signals] { QueueLoop(signals); });
    if (signals->LiveEnded()) {
        JoinThreads();
        return false;
    }
    m_startTime = GetClock()->GetTime();
    m_executeCount = 0;
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_requesting = true;
    // Frames queued before the request was held.
    if (!m_queue.empty())
        RequestActivation();
    return true;
}

void CSI_1280Driver::QueueLoop(AcquisitionSignals* signals)
{
    for (;;) {
        const AcquisitionSignals::Which which = signals->WaitAny();
        if (which == AcquisitionSignals::kLiveEnded)
            return;
        if (which == AcquisitionSignals::kPartial)
            NotifyWarning("%s", LoadResourceString(IDS_PARTIAL_IMAGE).c_str());
        else {
            // A frame the memory cannot take is dropped (and said as a
            // drop), never the end of the process on this thread.
            try {
                NewFrame(which);
            } catch (const std::bad_alloc&) {
                if (const std::int64_t count = m_dropped.Drop())
                    SayDropped(count);
            }
            signals->DoneReading(which);
        }
        ApplyChanges();
    }
}

void CSI_1280Driver::NewFrame(int half)
{
    std::unique_lock<std::mutex> lock(m_queueLock);
    if (!m_acquisition || m_stopping)
        return;
    const std::size_t pixels = static_cast<std::size_t>(m_frameWidth) * static_cast<std::size_t>(m_frameHeight);
    const std::size_t frameBytes = pixels * (m_twelveBits ? 2u : 1u);
    Frame frame;
    if (!m_free.empty()) {
        frame = std::move(m_free.back());
        m_free.pop_back();
    }
    frame.assign(frameBytes, 0);
    const std::uint8_t* source = m_acquisition.get() + static_cast<std::size_t>(half) * m_halfBytes;
    if (m_twelveBits) {
        // The library's big-endian pairs as machine-order 16-bit samples.
        BigEndianToSamples(source, reinterpret_cast<std::uint16_t*>(frame.data()), pixels);
    } else {
        std::memcpy(frame.data(), source, frameBytes);
    }
    // The oldest limit - 1 frames stay; 0 keeps only the newest, as 1 does.
    const std::size_t limit = static_cast<std::size_t>(QueueLimit(m_queueLimit));
    std::int64_t say = 0;
    while (m_queue.size() >= limit) {
        m_free.push_back(std::move(m_queue.back()));
        m_queue.pop_back();
        if (const std::int64_t count = m_dropped.Drop())
            say = count;
    }
    // The free list holds no more frames than the queue may.
    while (m_free.size() > limit)
        m_free.pop_front();
    m_queue.push_back(std::move(frame));
    if (m_requesting)
        RequestActivation();
    lock.unlock();
    if (say)
        SayDropped(say);
}

std::int32_t CSI_1280Driver::QueueLimit(std::int32_t value) const
{
    if (value == kNoQueueLimit)
        return m_mostFrames;
    return std::clamp(value, 1, std::max(1, std::min(m_mostFrames, limits::kMaxQueuedBuffers)));
}

void CSI_1280Driver::SayDropped(std::int64_t count)
{
    NotifyWarning("%s", DroppedFramesText(kWho, "frames", count, m_dropped.Total(), QueueLimit(m_queueLimit)).c_str());
}

void CSI_1280Driver::ApplyChanges()
{
    Settings wanted;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        wanted = m_wanted;
    }
    const SiusbCalls& si = *m_calls;
    // The answers are not examined: a refused value is tried again with the
    // next change.
    if (wanted.offsetX != m_applied.offsetX)
        si.setStartColumn(m_camera, StartColumn(wanted.offsetX));
    if (wanted.offsetY != m_applied.offsetY)
        si.setStartRow(m_camera, StartRow(wanted.offsetY));
    if (wanted.gain != m_applied.gain)
        si.setGlobalGain(m_camera, GainCode(wanted.gain));
    if (wanted.blackOffset != m_applied.blackOffset)
        si.setBlackOffset(m_camera, wanted.blackOffset);
    if (wanted.columnOffset != m_applied.columnOffset)
        si.setColumnOffset(m_camera, wanted.columnOffset);
    if (wanted.rollingWindow != m_applied.rollingWindow || wanted.shutter != m_applied.shutter ||
        wanted.exposure != m_applied.exposure)
        si.setExposure(m_camera, wanted.rollingWindow, wanted.shutter, wanted.exposure);
    if (wanted.clock != m_applied.clock)
        si.setClock(m_camera, wanted.clock);
    m_applied = wanted;
}

bool CSI_1280Driver::OnExecute()
{
    ++m_executeCount;
    if (!m_output)
        return true;
    Frame frame;
    bool taken = false;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (!m_queue.empty()) {
            frame = std::move(m_queue.front());
            m_queue.pop_front();
            taken = true;
        }
    }
    if (!taken)
        return true;
    m_output->SetRoi({0, 0, m_frameWidth, m_frameHeight});
    m_output->CopyFromBuffer(frame.data(), static_cast<std::uint32_t>((m_twelveBits ? 2 : 1) * m_frameWidth));
    const bool horizontal = m_horizMirror->GetValue();
    const bool vertical = m_vertMirror->GetValue();
    if (horizontal && vertical)
        m_output->MirrorInPlace(AXIS_BOTH);
    else if (horizontal)
        m_output->MirrorInPlace(AXIS_VERTICAL);  // columns reversed
    else if (vertical)
        m_output->MirrorInPlace(AXIS_HORIZONTAL);  // rows reversed
    m_output->SetCreationTime(GetClock()->GetTime());
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_free.push_back(std::move(frame));
    if (m_requesting && !m_queue.empty())
        RequestActivation();
    return true;
}

void CSI_1280Driver::OnStop()
{
    const double seconds = static_cast<double>(GetClock()->GetTime() - m_startTime) / kTicksPerSecond;
    const double rate = seconds > 1.0 ? static_cast<double>(m_executeCount) / seconds
                                      : static_cast<double>(m_executeCount);
    NotifyWarning("FPS=%f\n", rate);
    if (const std::int64_t unsaid = m_dropped.TakeUnsaid())
        SayDropped(unsaid);
    {
        // No frame is queued nor activation asked from here on.
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_requesting = false;
        m_stopping = true;
    }
    if (m_calls && (m_live.joinable() || m_queueThread.joinable()))
        m_calls->snapBulkLiveStop(m_camera);
    JoinThreads();
    // The output is forgotten at Done: the frames queued before the stop are
    // still handed out if the block is executed again.
}

void CSI_1280Driver::JoinThreads()
{
    if (m_queueThread.joinable())
        m_queueThread.join();
    if (m_live.joinable())
        m_live.join();
    m_signals.reset();
}

void CSI_1280Driver::FreeFrames()
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    m_queue.clear();
    m_free.clear();
}

void CSI_1280Driver::OnDone()
{
    if (m_live.joinable() || m_queueThread.joinable()) {
        m_calls->snapBulkLiveStop(m_camera);
        JoinThreads();
    }
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (m_open)
        m_calls->closeCamera(m_camera);
    m_open = false;
    m_acquisition.reset();
    m_queue.clear();
    m_free.clear();
    m_output = nullptr;
}

}  // namespace Qev
