#include "catalogs/epix/epix_device.h"

#include <array>
#include <bit>
#include <chrono>
#include <cstdio>
#include <stdexcept>

#include "common/system/module_path.h"
#include "kernel/objects/collection_impl.h"
#include "kernel/objects/datatype_helpers.h"
#include "kernel/objects/exception_impl.h"
#include "kernel/objects/module.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace epix {

namespace {

constexpr std::size_t kParametersLimit = 80;
constexpr std::size_t kFormatPathLimit = 255;
constexpr const char* kUnknownModel = "PIXCI imaging board (";

constexpr std::array<const char*, 35> kModelNames = {
    kUnknownModel,
    "PIXCI SV2 imaging board (",       "PIXCI SV3 imaging board (",     "PIXCI DLS imaging board (",
    "PIXCI SV4 imaging board (",       "PIXCI D imaging board (",       "PIXCI D imaging board (",
    "PIXCI A imaging board (",         "PIXCI D imaging board (",       "PIXCI DVO imaging board (",
    "PIXCI SV5 imaging board (",       "PIXCI D2X imaging board (",     "PIXCI D2X_DVC imaging board (",
    "PIXCI CL3SD_NAC imaging board (", "PIXCI CL1 imaging board (",     "PIXCI D3X imaging board (",
    "PIXCI CL3SD imaging board (",     "PIXCI CL2 imaging board (",     "PIXCI SI imaging board (",
    "PIXCI SV6 imaging board (",       "PIXCI E1 imaging board (",      "PIXCI E1DB imaging board (",
    "PIXCI CL1 AA imaging board (",    "PIXCI E4 imaging board (",      "PIXCI E1 AA imaging board (",
    "PIXCI E1DB AA imaging board (",   "PIXCI EL1 imaging board (",     "PIXCI E4DB imaging board (",
    "PIXCI EC1 imaging board (",       "PIXCI EL1DB imaging board (",   "PIXCI D2X AA imaging board (",
    "PIXCI EL1 AA imaging board (",    "PIXCI EL1 IR imaging board (",  "PIXCI EL1DB IR imaging board (",
    "PIXCI SI4 imaging board (",
};

std::string Parameters(const char* format, std::uint32_t mask)
{
    char text[kParametersLimit + 1] = {};
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(mask));
    return text;
}

// The board format file beside the module file, whatever the current folder.
std::string FormatFilePath()
{
    std::string folder;
    try {
        folder = tqc::GetModuleFolderPath(GetThisModuleHandle()).string();
    } catch (const std::exception&) {
        // A module whose file cannot be told has no folder beside it.
    }
    std::string path = folder.empty() ? std::string(kFormatFileName) : folder + "/" + kFormatFileName;
    if (path.size() > kFormatPathLimit) path.resize(kFormatPathLimit);
    return path;
}

// Probes every unit; the units that answer, with their model names.
void Probe(const XclibCalls& calls, std::vector<std::string>* ids, std::vector<std::string>* names)
{
    BoardState& boards = Boards();
    boards.foundMask = 0;
    boards.foundCount = 0;
    for (std::int32_t unit = 0; unit < kUnitCount; ++unit) {
        if (calls.probeOpen(Parameters(kProbeParameters, UnitMask(unit)), kDefaultFormat) != 0) continue;
        boards.foundMask |= UnitMask(unit);
        ++boards.foundCount;
        const std::int32_t model = calls.infoModel(1);
        if (ids) ids->push_back(std::to_string(unit));
        if (names) names->push_back(std::string(ModelName(model)) + std::to_string(unit) + ")");
        calls.probeClose();
    }
    boards.probed = true;
}

// Opens the library for the units found, or shares it; false: it did not open.
bool OpenLibrary(const XclibCalls& calls)
{
    BoardState& boards = Boards();
    if (boards.openCount > 0) {
        ++boards.openCount;
        return true;
    }
    // A device reached by its name before any enumeration finds the units now.
    if (!boards.probed) Probe(calls, nullptr, nullptr);
    boards.failedUnits.clear();
    boards.formatFile = FormatFilePath();
    if (calls.libraryOpen(Parameters(kLibraryParameters, boards.foundMask), boards.formatFile) != 0) return false;
    // The units set up are those whose bits are in the mask found.
    for (std::int32_t unit = 0; unit < kUnitCount; ++unit) {
        const std::uint32_t mask = UnitMask(unit);
        if (!(boards.foundMask & mask)) continue;
        if (calls.setUpUnit(mask, VideoState(unit)) < 0) {
            boards.failedUnits.insert(mask);
            continue;
        }
        const std::int32_t second = calls.setUpUnitSecond(mask, VideoState(unit));
        if (second < 0 && second != kAlreadySetUp) boards.failedUnits.insert(mask);
    }
    if (static_cast<std::int32_t>(boards.failedUnits.size()) >= std::popcount(boards.foundMask)) {
        calls.libraryClose();
        return false;
    }
    boards.openCount = 1;
    return true;
}

void CloseLibrary(const XclibCalls& calls)
{
    BoardState& boards = Boards();
    if (boards.openCount <= 0) return;
    if (--boards.openCount > 0) return;
    calls.libraryClose();
    boards.failedUnits.clear();
}

}  // namespace

const char* ModelName(std::int32_t code)
{
    if (code < 1 || code >= static_cast<std::int32_t>(kModelNames.size())) return kUnknownModel;
    return kModelNames[static_cast<std::size_t>(code)];
}

BoardState& Boards()
{
    static BoardState boards;
    return boards;
}

void ResetBoards() { Boards() = BoardState(); }

}  // namespace epix

namespace {

constexpr std::int32_t kColourModelBW = 0, kColourModelBGR = 2, kPixelModel8Unsigned = 0;

void CheckContext(const OBJECT_CREATIONCTX* context)
{
    if (!context) throw CLogicExceptionImpl("Invalid CREATION CTX");
    if (!context->kernelServices) throw CLogicExceptionImpl("Invalid Kernel services pointer");
}

const OBJECT_CREATIONCTX* Checked(const OBJECT_CREATIONCTX* context)
{
    CheckContext(context);
    return context;
}

}  // namespace

// ---- Enumerator ------------------------------------------------------------------

CEpixBoardDeviceEnumeratorImpl::CEpixBoardDeviceEnumeratorImpl(const OBJECT_CREATIONCTX* context)
    : CObjectImpl(Checked(context))
{
    epix::Probe(*epix::CurrentCalls(), &m_ids, &m_names);
}

const char* CEpixBoardDeviceEnumeratorImpl::GetDeviceID(std::int32_t index)
{
    if (index < 0 || index >= GetDeviceCount()) throw CCollectionExceptionImpl(index, 0, GetDeviceCount() - 1);
    return m_ids[static_cast<std::size_t>(index)].c_str();
}

const char* CEpixBoardDeviceEnumeratorImpl::GetDeviceName(std::int32_t index)
{
    if (index < 0 || index >= GetDeviceCount()) throw CCollectionExceptionImpl(index, 0, GetDeviceCount() - 1);
    return m_names[static_cast<std::size_t>(index)].c_str();
}

// ---- Device ----------------------------------------------------------------------

CEpixBoardDeviceImpl::CEpixBoardDeviceImpl(const OBJECT_CREATIONCTX* context)
    : CDeviceImpl(Checked(context)), m_calls(epix::CurrentCalls()), m_worker("Epix Board")
{
}

CEpixBoardDeviceImpl::~CEpixBoardDeviceImpl()
{
    try {
        StopCapture();
        Close();
    } catch (...) {
    }
    m_worker.stop_and_wait();
}

std::int32_t CEpixBoardDeviceImpl::Unit() const
{
    // A device id that is not a unit number fails as a conversion error.
    std::size_t used = 0;
    const int unit = std::stoi(GetDeviceID(), &used, 10);
    if (used != GetDeviceID().size() || unit < 0 || unit >= epix::kUnitCount)
        throw std::out_of_range("Epix board unit out of range: " + GetDeviceID());
    return unit;
}

void CEpixBoardDeviceImpl::Open(IBlockActivationRequest* request, bool color)
{
    const epix::XclibCalls& calls = *m_calls;
    if (m_holdsLibrary) Close();  // a second Open starts afresh
    const std::int32_t unit = Unit();
    const std::uint32_t mask = epix::UnitMask(unit);
    if (!epix::OpenLibrary(calls)) throw CLogicExceptionImpl("%s", kEpixDriverFailed);
    m_holdsLibrary = true;
    epix::BoardState& boards = epix::Boards();
    try {
        if (boards.failedUnits.count(mask)) throw CLogicExceptionImpl(kEpixCameraFailed, unit);
        if (boards.inUse.count(mask)) throw CLogicExceptionImpl("%s", kEpixInUse);
        boards.inUse.insert(mask);
        m_holdsUnit = true;
        m_request = request;
        m_unit = unit;
        m_mask = mask;
        m_color = color;
        if (!m_worker.execute<bool>([this] { return InitialiseUnit(); }))
            throw CLogicExceptionImpl("%s", kEpixInitFailed);
    } catch (...) {
        // The unit is free again and the library closes with its last user.
        ReleaseHeld();
        throw;
    }
}

bool CEpixBoardDeviceImpl::InitialiseUnit()
{
    std::int32_t width = 0, height = 0;
    if (m_calls->frameGeometry(epix::VideoState(m_unit), &width, &height) < 0 || width <= 0 || height <= 0)
        return false;
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stopSignalled = false;
    }
    IKernelServices* services = GetKernelServices();
    counted<IImageInitInfo> info = CreateDatatypeInitInfoAs<IImageInitInfo>(services, "base", "image");
    if (!info) return false;
    info->SetColorModel(m_color ? kColourModelBGR : kColourModelBW);
    info->SetPixelModel(kPixelModel8Unsigned);
    info->SetWidth(width);
    info->SetHeight(height);
    info->SetStepSize(m_color ? width * 3 : width);
    counted<IImage> image = CreateDatatypeAs<IImage>(services, "base", "image");
    if (!image) return false;
    image->Init(info.get());
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_initInfo = info;
    m_image = image;
    m_newFrame = false;
    return true;
}

void CEpixBoardDeviceImpl::StartCapture()
{
    if (!m_holdsUnit || !m_image) throw CLogicExceptionImpl("%s", kEpixStartFailed);
    const bool started = m_worker.execute<bool>(
        [this] { return m_calls->startCapture(m_mask, epix::VideoState(m_unit)) >= 0; });
    if (!started) throw CLogicExceptionImpl("%s", kEpixStartFailed);
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stopSignalled = false;
    }
    m_capturing = true;
    m_worker.async_execute([this] { GrabLoop(); });
}

void CEpixBoardDeviceImpl::GrabLoop()
{
    const std::int32_t buffers[2] = {epix::kFirstBuffer, epix::kSecondBuffer};
    std::size_t index = 0;
    std::int32_t lastStatus = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_stopLock);
            if (m_stopEvent.wait_for(lock, std::chrono::milliseconds(kEpixPollMs), [this] { return m_stopSignalled; }))
                return;
        }
        std::int32_t read = 0;
        std::int32_t status = 0;
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            status = m_calls->captureStatus(m_mask);
            if (status == lastStatus) continue;
            ReadFrame(buffers[index]);
            read = m_lastSamples;
            index ^= 1;
            m_newFrame = true;
        }
        if (read > 0 && m_request) m_request->RequestActivation();
        lastStatus = status;
    }
}

// Under the lock: the frame (or the region) straight into the image.
void CEpixBoardDeviceImpl::ReadFrame(std::int32_t buffer)
{
    if (m_fullFrame) {
        m_image->ResetRoi();
    } else {
        m_image->SetRoi({m_region[0], m_region[1], m_region[2], m_region[3]});
    }
    ROI_2D_INT roi;
    m_image->GetRoi(&roi);
    const std::int32_t perPixel = m_color ? 3 : 1;
    const std::int32_t code = m_color ? epix::kBGRCode : epix::kGreyCode;
    const std::int64_t samples = std::int64_t{perPixel} * roi.width * roi.height;
    std::int32_t read = 0;
    if (samples > 0) {
        auto* first = static_cast<std::uint8_t*>(m_image->GetRoiData());
        const std::int32_t rowSamples = perPixel * roi.width;
        const std::int32_t step = m_image->GetStep();
        if (step == rowSamples) {
            read = m_calls->readRegion(m_mask, epix::VideoState(m_unit), buffer, roi.x, roi.y, roi.x + roi.width,
                                       roi.y + roi.height, first, static_cast<std::int32_t>(samples), perPixel,
                                       code);
        } else {
            // A region narrower than the image goes row by row, each at the
            // image's row step.
            for (std::int32_t row = 0; row < roi.height; ++row) {
                const std::int32_t got =
                    m_calls->readRegion(m_mask, epix::VideoState(m_unit), buffer, roi.x, roi.y + row,
                                        roi.x + roi.width, roi.y + row + 1, first + std::int64_t{row} * step,
                                        rowSamples, perPixel, code);
                if (got <= 0) {
                    read = got;
                    break;
                }
                read += got;
            }
        }
    }
    m_lastSamples = read;
}

bool CEpixBoardDeviceImpl::GetFrame(IImage* destination)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    if (!m_newFrame || !m_image || !destination) return false;
    m_newFrame = false;
    SwapDatatype(m_image.get(), destination);
    return true;
}

void CEpixBoardDeviceImpl::StopCapture()
{
    // Only a device that started its capture stops one.
    if (!m_capturing) return;
    m_capturing = false;
    m_calls->stopCapture(m_mask, epix::VideoState(m_unit));
    {
        std::lock_guard<std::mutex> lock(m_stopLock);
        m_stopSignalled = true;
    }
    m_stopEvent.notify_all();
}

void CEpixBoardDeviceImpl::Close()
{
    if (m_capturing) StopCapture();
    // Queued behind the grab loop, so it runs once the loop has ended.
    m_worker.execute([this] {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_image = counted<IImage>();
        m_initInfo = counted<IImageInitInfo>();
        m_newFrame = false;
    });
    ReleaseHeld();
}

void CEpixBoardDeviceImpl::ReleaseHeld()
{
    if (m_holdsUnit) epix::Boards().inUse.erase(m_mask);
    m_holdsUnit = false;
    if (m_holdsLibrary) epix::CloseLibrary(*m_calls);
    m_holdsLibrary = false;
    m_request = nullptr;
}

std::int32_t* CEpixBoardDeviceImpl::GetImageSize(std::int32_t* size)
{
    if (size) {
        size[0] = m_calls->imageXdim();
        size[1] = m_calls->imageYdim();
    }
    return size;
}

void CEpixBoardDeviceImpl::SetRegion(std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_region[0] = x, m_region[1] = y, m_region[2] = width, m_region[3] = height;
    m_fullFrame = false;
}

void CEpixBoardDeviceImpl::ResetRegion()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_fullFrame = true;
}

bool CEpixBoardDeviceImpl::IsColorBoard()
{
    switch (m_calls->infoModel(m_mask)) {
    case 1: case 2: case 4: case 10: case 65:
        return true;
    default:
        return false;
    }
}

namespace {

constexpr double kControlScale = 100.0;
constexpr double kLevelScale = 255.0;

int ControlResult(const epix::XclibCalls& calls, std::int32_t result)
{
    if (result < 0) throw CLogicExceptionImpl("Epix board error: %s", calls.errorText(result).c_str());
    return result;
}

// A level x 255, truncated; NaN and negative values give 0, values past the
// largest level the largest.
std::uint32_t Level(double value)
{
    const double scaled = value * kLevelScale;
    if (!(scaled > 0)) return 0;
    if (scaled >= 4294967295.0) return 4294967295u;
    return static_cast<std::uint32_t>(scaled);
}

}  // namespace

int CEpixBoardDeviceImpl::SetContrastBrightness(double contrast, double brightness)
{
    return ControlResult(*m_calls,
                   m_calls->setContrastBrightness(m_mask, contrast * kControlScale, brightness * kControlScale));
}

int CEpixBoardDeviceImpl::SetHueSaturation(double hue, double uGain, double vGain)
{
    return ControlResult(*m_calls, m_calls->setHueSaturation(m_mask, hue * kControlScale, uGain * kControlScale,
                                                       vGain * kControlScale));
}

int CEpixBoardDeviceImpl::SetImageBrightBalance(double r0, double r1, double r2, double t0, double t1, double t2,
                                                double gamma)
{
    const std::uint32_t reference[3] = {Level(r0), Level(r1), Level(r2)}, target[3] = {Level(t0), Level(t1), Level(t2)};
    return m_calls->setBrightBalance(m_mask, reference, target, gamma);
}

int CEpixBoardDeviceImpl::SetImageDarkBalance(double r0, double r1, double r2, double t0, double t1, double t2,
                                              double gamma)
{
    const std::uint32_t reference[3] = {Level(r0), Level(r1), Level(r2)}, target[3] = {Level(t0), Level(t1), Level(t2)};
    return m_calls->setDarkBalance(m_mask, reference, target, gamma);
}

}  // namespace Qev
