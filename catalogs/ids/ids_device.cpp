#include "catalogs/ids/ids_device.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "common/primitives/copy.h"
#include "common/primitives/geometry.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

namespace {

// The colour-mode byte's values the device tells apart, and what it chooses.
constexpr unsigned char kSensorAsksDepth = 2;
constexpr unsigned char kSensorColour32 = 4;
constexpr std::int32_t kColourMode32 = 0, kBits32 = 32;
constexpr std::int32_t kColourModeMono8 = 6, kBits8 = 8;
constexpr std::int32_t kAfterOpenValue = 1;
constexpr std::int32_t kLiveWait = 1, kLiveStart = 0;

std::int32_t ReadInt(const unsigned char* bytes, std::size_t offset)
{
    std::int32_t value = 0;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// The connected cameras: (id, model) of each entry, or false when the count
// cannot be read or is below 1; `filled` false when the list could not be
// filled.
struct CameraList {
    bool counted = false;
    bool filled = false;
    std::vector<std::pair<std::uint32_t, std::string>> cameras;
};

CameraList ListCameras(const ids::UEyeCalls& calls)
{
    CameraList result;
    std::int32_t count = 0;
    if (calls.cameraCount(&count) != ids::kStatusSuccess || count < 1) return result;
    result.counted = true;
    std::vector<unsigned char> list(ids::kCameraListHeader + ids::kCameraEntrySize * static_cast<std::size_t>(count));
    const std::uint32_t preset = static_cast<std::uint32_t>(count);
    std::memcpy(list.data(), &preset, sizeof preset);
    if (calls.cameraList(list.data()) != ids::kStatusSuccess) return result;
    result.filled = true;
    for (std::int32_t i = 0; i < count; ++i) {
        const unsigned char* entry = list.data() + ids::kCameraListHeader + ids::kCameraEntrySize * i;
        std::uint32_t id = 0;
        std::memcpy(&id, entry + ids::kCameraEntryIdOffset, sizeof id);
        const char* model = reinterpret_cast<const char*>(entry + ids::kCameraEntryModelOffset);
        result.cameras.emplace_back(id, std::string(model, strnlen(model, ids::kCameraModelLength)));
    }
    return result;
}

}  // namespace

CIDSDeviceEnumerator::CIDSDeviceEnumerator(const OBJECT_CREATIONCTX* context) : CObjectImpl(context)
{
    const CameraList list = ListCameras(*ids::CurrentCalls(GetKernelServices()));
    for (const auto& [id, model] : list.cameras) {
        m_ids.push_back(std::to_string(id));
        m_names.push_back(model);
    }
}

const char* CIDSDeviceEnumerator::GetDeviceID(std::int32_t index)
{
    if (index < 0 || index >= GetDeviceCount()) throw CCollectionExceptionImpl(index, 0, GetDeviceCount() - 1);
    return m_ids[static_cast<std::size_t>(index)].c_str();
}

const char* CIDSDeviceEnumerator::GetDeviceName(std::int32_t index)
{
    if (index < 0 || index >= GetDeviceCount()) throw CCollectionExceptionImpl(index, 0, GetDeviceCount() - 1);
    return m_names[static_cast<std::size_t>(index)].c_str();
}

CIDSDevice::CIDSDevice(const OBJECT_CREATIONCTX* context)
    : CDeviceImpl(context),
      m_calls(ids::CurrentCalls(GetKernelServices())),
      m_frameEvent(std::make_unique<ids::FrameEvent>()),
      m_worker("IDS Camera")
{
}

CIDSDevice::~CIDSDevice()
{
    m_stop = true;
    m_frameEvent->Signal();
    try {
        m_worker.execute([this] { Close(); });
    } catch (...) {
    }
    m_worker.stop_and_wait();
}

bool CIDSDevice::AddCallback(IIDSDeviceCallback* callback)
{
    if (callback) {
        std::lock_guard<std::recursive_mutex> lock(m_consumersLock);
        m_consumers.insert(callback);
    }
    m_stop = false;
    return Open();
}

void CIDSDevice::RemoveCallback(IIDSDeviceCallback* callback)
{
    m_stop = true;
    m_frameEvent->Signal();  // a step waiting for a frame ends now
    {
        // Waits for a step that is telling the consumers.
        std::lock_guard<std::recursive_mutex> lock(m_consumersLock);
        m_consumers.erase(callback);
        m_formats.erase(callback);
    }
    m_worker.execute([this] { Close(); });
}

bool CIDSDevice::ClaimFormat(IIDSDeviceCallback* consumer, std::int32_t formatID, std::int32_t* formatInUse)
{
    std::lock_guard<std::recursive_mutex> lock(m_consumersLock);
    for (const auto& [other, format] : m_formats)
        if (other != consumer && format != formatID) {
            if (formatInUse)
                *formatInUse = format;
            return false;
        }
    m_formats[consumer] = formatID;
    return true;
}

bool CIDSDevice::Open()
{
    // A further consumer shares the open connection.
    if (m_handle != 0) return true;
    const ids::UEyeCalls& calls = *m_calls;
    const CameraList list = ListCameras(calls);
    if (!list.counted) return false;
    if (!list.filled) return true;
    bool matched = false;
    for (const auto& [id, model] : list.cameras) {
        if (std::to_string(id) != GetDeviceID()) continue;
        matched = true;
        ids::CameraHandle handle = id;
        const std::int32_t status = calls.initCamera(&handle, nullptr);
        if (status == ids::kStatusStartupRetry) {
            std::int32_t timeout = ids::kStartupTimeout;
            calls.startupFeature(handle, ids::kStartupFeature, &timeout, sizeof timeout);
            handle |= ids::kStartupRetryFlag;
            calls.initCamera(&handle, nullptr);
            m_handle = handle;
            // The retry leaves the camera as a monochrome 8-bit one.
            m_colourMode = kColourModeMono8, m_bitsPerPixel = kBits8;
            continue;
        }
        if (status != ids::kStatusSuccess) return false;
        m_handle = handle;
        calls.sensorInfo(handle, m_sensorInfo);
        ReadMaximumSize();
        calls.afterOpen(handle, kAfterOpenValue);
        ChooseColourMode();
    }
    // A device id that names no connected camera opens nothing: the consumer
    // would wait for frames that never come.
    return matched;
}

void CIDSDevice::ReadMaximumSize()
{
    const ids::CameraHandle handle = m_handle;
    std::uint32_t arbitrary = 0;
    if (m_calls->imageFormat(handle, ids::kFormatArbitrary, &arbitrary, sizeof arbitrary) == ids::kStatusSuccess &&
        arbitrary == 0) {
        std::int32_t size[2] = {0, 0};
        m_calls->areaOfInterest(handle, ids::kAoiMaxSize, size, sizeof size);
        m_maxWidth = size[0], m_maxHeight = size[1];
    } else {
        m_maxWidth = ReadInt(m_sensorInfo, ids::kSensorMaxWidthOffset);
        m_maxHeight = ReadInt(m_sensorInfo, ids::kSensorMaxHeightOffset);
    }
}

void CIDSDevice::ChooseColourMode()
{
    const ids::CameraHandle handle = m_handle;
    const unsigned char mode = m_sensorInfo[ids::kSensorColorModeOffset];
    if (mode == kSensorAsksDepth) {
        m_calls->colourDepth(handle, &m_bitsPerPixel, &m_colourMode);
    } else if (mode == kSensorColour32) {
        m_colourMode = kColourMode32, m_bitsPerPixel = kBits32;
    } else {
        m_colourMode = kColourModeMono8, m_bitsPerPixel = kBits8;
    }
    m_calls->setColourMode(handle, m_colourMode);
}

void CIDSDevice::Close()
{
    const ids::UEyeCalls& calls = *m_calls;
    const ids::CameraHandle handle = m_handle;
    calls.disableEvent(handle, ids::kFrameEventKind);
    calls.stopLiveVideo(handle, kLiveWait);
    if (char* memory = m_memory) {
        calls.freeImageMemory(handle, memory, m_memoryID);
        m_memory = nullptr;
    }
    calls.exitCamera(handle);
    m_handle = 0;
    std::lock_guard<std::mutex> lock(m_lock);
    m_back = counted<IImage>();
    m_front = counted<IImage>();
}

void CIDSDevice::StartCapture(bool horizontalMirror, bool verticalMirror, std::int32_t x, std::int32_t y,
                              std::int32_t width, std::int32_t height, std::int32_t formatWidth)
{
    SetMirror(horizontalMirror, verticalMirror);
    // Set up on the worker, between two steps of a loop that may still run.
    m_worker.execute([=, this] { Start(x, y, width, height, formatWidth); });
}

void CIDSDevice::Start(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                       std::int32_t formatWidth)
{
    const ids::UEyeCalls& calls = *m_calls;
    const ids::CameraHandle handle = m_handle;
    std::int32_t formatHeight = 0;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        m_aoiX = x, m_aoiY = y, m_aoiWidth = width, m_aoiHeight = height;
        m_formatWidth = formatWidth;
        formatHeight = m_formatHeight;
    }
    // A second start replaces the memory of the first.
    if (char* old = m_memory) {
        calls.freeImageMemory(handle, old, m_memoryID);
        m_memory = nullptr;
    }
    char* memory = nullptr;
    std::int32_t memoryID = 0;
    if (calls.allocImageMemory(handle, formatWidth, formatHeight, m_bitsPerPixel, &memory, &memoryID) ==
        ids::kStatusSuccess) {
        m_memory = memory;
        m_memoryID = memoryID;
        calls.setImageMemory(handle, memory, memoryID);
    }
    std::int32_t one = 1;
    calls.configuration(ids::kConfigurationFirst, &one, sizeof one);
    calls.configuration(ids::kConfigurationSecond, &one, sizeof one);
    calls.initEvent(handle, m_frameEvent.get(), ids::kFrameEventKind);
    calls.enableEvent(handle, ids::kFrameEventKind);

    IKernelServices* services = GetKernelServices();
    counted<IDatatypeInitInfo> info(services->CreateDatatypeInitInfo("base", "image"));
    auto* imageInfo = dynamic_cast<IBaseImageInitInfo*>(info.get());
    counted<IImage> back, front;
    if (imageInfo && formatWidth > 0 && formatHeight > 0) {
        imageInfo->SetColorModel(0);
        imageInfo->SetPixelModel(0);
        imageInfo->SetWidth(formatWidth);
        imageInfo->SetHeight(formatHeight);
        back = counted<IImage>(dynamic_cast<IImage*>(services->CreateDatatype("base", "image")));
        front = counted<IImage>(dynamic_cast<IImage*>(services->CreateDatatype("base", "image")));
        if (back && front) {
            back->Init(info.get());
            front->Init(info.get());
        }
    }
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_back = back;
        m_front = front;
    }
    calls.captureVideo(handle, kLiveStart);
    if (!m_looping && !m_stop) {
        m_looping = true;
        m_worker.async_execute([this] { CaptureStep(); });
    }
}

void CIDSDevice::CaptureStep()
{
    m_looping = false;
    if (m_calls->waitFrame(m_handle, m_frameEvent.get(), kIDSFrameWaitMs) && !m_stop && m_back && m_front &&
        m_memory) {
        CopyFrame();
        {
            std::lock_guard<std::mutex> lock(m_lock);
            SwapDatatype(m_back.get(), m_front.get());
        }
        std::lock_guard<std::recursive_mutex> lock(m_consumersLock);
        for (IIDSDeviceCallback* consumer : m_consumers) consumer->OnNewFrame();
    }
    if (!m_stop && m_handle != 0) {
        m_looping = true;
        try {
            m_worker.async_execute([this] { CaptureStep(); });
        } catch (const std::exception&) {
            m_looping = false;  // the worker is stopping
        }
    }
}

void CIDSDevice::CopyFrame()
{
    std::int32_t x = 0, y = 0, width = 0, height = 0, formatWidth = 0, formatHeight = 0;
    bool horizontal = false, vertical = false;
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        x = m_aoiX, y = m_aoiY, width = m_aoiWidth, height = m_aoiHeight;
        formatWidth = m_formatWidth, formatHeight = m_formatHeight;
        horizontal = m_horizontalMirror, vertical = m_verticalMirror;
    }
    // The frame lands at the area of interest and says so: the images go
    // round between the device and its consumer, and one that comes back
    // with another region of interest must not carry this frame under it.
    if (width > 0 && height > 0)
        m_back->SetRoi({x, y, width, height});
    ROI_2D_INT roi;
    m_back->GetRoi(&roi);
    // Never beyond the camera memory nor the back image's region.
    width = std::min({width, formatWidth, roi.width});
    height = std::min({height, formatHeight, roi.height});
    if (width <= 0 || height <= 0) return;
    const int bytesPerPixel = std::max(1, m_bitsPerPixel / 8);
    const prim::CView<prim::u8> source{reinterpret_cast<const prim::u8*>(m_memory.load()), formatWidth * bytesPerPixel};
    const prim::View<prim::u8> target{static_cast<prim::u8*>(m_back->GetRoiData()), m_back->GetStep()};
    const prim::Size size{width, height};
    // Colour sensors hand over their first channel: the images are 8-bit grey.
    switch (bytesPerPixel) {
    case 3:
        prim::copy_c3c1<prim::u8>(source, target, size);
        break;
    case 4:
        prim::copy_c4c1<prim::u8>(source, target, size);
        break;
    default:
        prim::copy<prim::u8, prim::C1>(source, target, size);
        break;
    }
    if (horizontal || vertical) {
        const prim::Axis axis = horizontal && vertical ? prim::Axis::Both
                                : horizontal           ? prim::Axis::Horizontal
                                                       : prim::Axis::Vertical;
        prim::mirror<prim::u8, 1>(target, size, axis);
    }
}

void CIDSDevice::GetLatestFrame(IImage* image)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (image && m_front) SwapDatatype(m_front.get(), image);
}

std::int32_t CIDSDevice::GetCameraHandle() { return static_cast<std::int32_t>(m_handle.load()); }

void* CIDSDevice::GetImageMemory() { return m_memory; }

double CIDSDevice::SetFrameRate(double framesPerSecond)
{
    double set = 0;
    m_calls->setFrameRate(m_handle, framesPerSecond, &set);
    return set;
}

double CIDSDevice::CurrentFrameRate()
{
    double rate = 0;
    m_calls->getFrameRate(m_handle, &rate);
    return rate;
}

double CIDSDevice::SetPixelClock(std::int32_t clock)
{
    const double rate = CurrentFrameRate();
    m_calls->pixelClock(m_handle, ids::kPixelClockSet, &clock, sizeof clock);
    return SetFrameRate(rate);
}

void CIDSDevice::GetPixelClockRange(int* minimum, int* maximum)
{
    std::int32_t range[3] = {0, 0, 0};
    m_calls->pixelClock(m_handle, ids::kPixelClockRange, range, sizeof range);
    if (minimum) *minimum = range[0];
    if (maximum) *maximum = range[1];
}

void* CIDSDevice::GetImageFormatList()
{
    std::uint32_t count = 0;
    m_calls->imageFormat(m_handle, ids::kFormatCount, &count, sizeof count);
    const std::size_t bytes = ids::kFormatListHeader + std::size_t{ids::kFormatEntrySize} * count;
    void* list = std::calloc(1, bytes);
    if (!list) return nullptr;
    const std::uint32_t header[2] = {ids::kFormatEntrySize, count};
    std::memcpy(list, header, sizeof header);
    m_calls->imageFormat(m_handle, ids::kFormatList, list, static_cast<std::uint32_t>(bytes));
    return list;
}

double CIDSDevice::SetExposureTime(double milliseconds)
{
    const double rate = CurrentFrameRate();
    std::int32_t clock = 0;
    m_calls->pixelClock(m_handle, ids::kPixelClockGet, &clock, sizeof clock);
    m_calls->exposure(m_handle, ids::kExposureSet, &milliseconds, sizeof milliseconds);
    m_calls->pixelClock(m_handle, ids::kPixelClockSet, &clock, sizeof clock);
    return SetFrameRate(rate);
}

void CIDSDevice::SetImageFormat(std::int32_t formatID, std::int32_t width, std::int32_t height)
{
    {
        std::lock_guard<std::mutex> lock(m_settingsLock);
        m_formatWidth = width, m_formatHeight = height;
    }
    m_calls->imageFormat(m_handle, ids::kFormatSet, &formatID, sizeof formatID);
}

void CIDSDevice::SetAreaOfInterest(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    std::int32_t area[4] = {x, y, width, height};
    m_calls->areaOfInterest(m_handle, ids::kAoiSet, area, sizeof area);
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_aoiX = x, m_aoiY = y, m_aoiWidth = width, m_aoiHeight = height;
}

void CIDSDevice::SetMirror(bool horizontal, bool vertical)
{
    std::lock_guard<std::mutex> lock(m_settingsLock);
    m_horizontalMirror = horizontal, m_verticalMirror = vertical;
}

}  // namespace Qev
