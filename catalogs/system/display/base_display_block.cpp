#include "catalogs/system/display/base_display_block.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "kernel/objects/datatype_helpers.h"
#include "qev/IKernelEventDispatcher.h"
#include "qev/IPoint2D.h"
#include "qev/IShapes2D.h"
#include "sdk/block_limits.h"
#include "sdk/typed_access.h"

namespace Qev {

namespace {

constexpr const char* kQueueAlgo = "QueueAlgo";
constexpr const char* kQueueMaxSize = "QueueMaxSize";
constexpr const char* kQueuePurge = "QueuePurge";
constexpr const char* kQueueStatus = "ParamOutputQueueStatus";
constexpr const char* kMouseMode = "ParamOutputMouseMode";
constexpr const char* kMouseKind = "ParamOutputMouseDT";
constexpr const char* kMirrorX = "MirrorX";
constexpr const char* kMirrorY = "MirrorY";
constexpr const char* kDroppedCounter = "OutputDroppedImagesCounter";
constexpr const char* kQueuedCounter = "OutputQueuedImagesCounter";
constexpr const char* kMouseX = "OutputMouseX";
constexpr const char* kMouseY = "OutputMouseY";
constexpr const char* kMouse = "OutputMouse";

constexpr const char* kQueueAlgoDescription =
    "To respect the image presentation time this display use a ordered queue. This parameter selects the algorithm "
    "used to manage the presentation time ('ignore', 'respect'). When 'ignore' is selected the input image is "
    "displayed immediately (bypassing the queue), otherwise the image is stored into the queue and is displayed "
    "when the clock time matches the presentation time.";
constexpr const char* kMouseKindDescription = "This parameter select the type of output pins.";
constexpr const char* kPixelX =
    "This output pin give the X coordinate of last mouse click position. The value is in pixel units.";
constexpr const char* kPixelY =
    "This output pin give the Y coordinate of last mouse click position. The value is in pixel units.";
constexpr const char* kNormalisedX =
    "This output pin give the X coordinate of last mouse click position. The value is normalized, range 0.0 .. 1.0.";
constexpr const char* kNormalisedY =
    "This output pin give the Y coordinate of last mouse click position. The value is normalized, range 0.0 .. 1.0.";
constexpr const char* kPixelPoint = "This output pin give the last mouse click position. The value is in pixel units.";
constexpr const char* kNormalisedPoint =
    "This output pin give the last mouse click position. The value is normalized, range 0.0 .. 1.0.";

bool IsRectangleKind(std::int32_t kind) { return kind >= CBaseDisplayBlock::kMouseRectangleInt; }
bool IsNormalisedKind(std::int32_t kind) { return kind % 2 == 1; }

pin_info ComboParameter(const char* id, const char* name, const std::vector<std::string>& items,
                        const char* description)
{
    pin_info info(id);
    info.name(name).description(description).combo(items, true, true);
    return info;
}

}  // namespace

CBaseDisplayBlock::CBaseDisplayBlock(const OBJECT_CREATIONCTX* context) : CCatalogBlock(context)
{
    ActivateOn({"InputImage"}, true);
    m_ownerDrawn = true;
}

CBaseDisplayBlock::~CBaseDisplayBlock() = default;

const std::string& CBaseDisplayBlock::InputID()
{
    if (m_inputID.empty())
        m_inputID = "InputImage";
    return m_inputID;
}

void CBaseDisplayBlock::InitSignature()
{
    m_documentSize = {kInitialDocumentWidth, kInitialDocumentHeight};
    RegisterInput(pin_info(InputID())
                      .name("Image")
                      .description("Image to display.")
                      .image_type()
                      .required(true)
                      .read_write(true));
    m_queueAlgo = RegisterIntParameter(
        ComboParameter(kQueueAlgo, "Presentation time",
                       {"ignore the presentation time", "respect the presentation time"}, kQueueAlgoDescription),
        m_queueMode);
    m_queueMaxSize = RegisterIntParameter(
        pin_info(kQueueMaxSize)
            .name("Queue max size")
            .description("This parameter set the maximum number of images stored into the internal queue.")
            .bounds(BOUNDED_QUEUE, limits::kMaxQueuedBuffers, kDefaultQueueMaxSize),
        kDefaultQueueMaxSize);
    RegisterParameter(pin_info(kQueuePurge)
                          .name("Purge queue")
                          .description("Drop all images contained into the internal queue.")
                          .trigger_type());
    m_queuePurge = GetParameterDatatype<IDatatype>(kQueuePurge);
    m_queueStatusParameter = RegisterBoolParameter(
        pin_info(kQueueStatus)
            .name("Output queue status")
            .description("Output the internal queue status (number of image into the queue, number of image skipped "
                         "in the last execution cycle).")
            .run_time(false),
        m_queueStatus);
    m_mouseModeParameter = RegisterIntParameter(
        ComboParameter(kMouseMode, "Mouse handling",
                       {"none", "output position", "output click position", "output selection rectangle"},
                       "This parameter enable, disable and select the Output mode of mouse click position.")
            .run_time(false),
        m_mouseMode);
    DeclareOptionalPins();
}

void CBaseDisplayBlock::DeclareOptionalPins()
{
    if (m_mouseMode == kMousePosition || m_mouseMode == kMouseClick) {
        if (IsRectangleKind(m_mouseKind))
            m_mouseKind -= 4;
        m_mouseKindParameter = RegisterIntParameter(
            ComboParameter(kMouseKind, "Mouse output datatype",
                           {"X and Y coordinates (integer)", "X and Y coordinates (double)", "Point (integer)",
                            "Point (double)"},
                           kMouseKindDescription)
                .run_time(false),
            m_mouseKind);
    } else if (m_mouseMode == kMouseSelection) {
        if (!IsRectangleKind(m_mouseKind))
            m_mouseKind = IsNormalisedKind(m_mouseKind) ? kMouseRectangleDouble : kMouseRectangleInt;
        m_mouseKindParameter = RegisterIntParameter(
            ComboParameter(kMouseKind, "Mouse output datatype",
                           {"Rectangle integer coordinate", "Rectangle double coordinate"}, kMouseKindDescription)
                .run_time(false),
            m_mouseKind - 4);
    }
    if (m_mouseMode != kMouseNone) {
        m_mirrorX = RegisterBoolParameter(
            pin_info(kMirrorX)
                .name("Mouse Horizontal Mirror")
                .description("This parameter enable or disable the horizontal mirror of the mouse axis system."),
            m_mirrorXValue);
        m_mirrorY = RegisterBoolParameter(
            pin_info(kMirrorY)
                .name("Mouse Vertical Mirror")
                .description("This parameter enable or disable the vertical mirror of the mouse axis system."),
            m_mirrorYValue);
    }
    if (m_queueStatus) {
        RegisterKernelOutput(
            pin_info(kDroppedCounter)
                .name("Extracted image counter")
                .description("(In future release the presence of this output is not guaranteed) Numer of images (N) "
                             "extracted from the internal queue: N = 0 no new images founded; N = 1 one new image "
                             "displayed (up to date or old); N > 1, (N-1) images are skipped (too old) and one image "
                             "is displayed (up to date or old)."),
            "int");
        RegisterKernelOutput(pin_info(kQueuedCounter)
                                 .name("Queued images")
                                 .description("(In future release the presence of this output is not guaranteed) "
                                              "Numer of image stored into the internal queue."),
                             "int");
    }
    if (m_mouseMode == kMouseNone)
        return;
    switch (m_mouseKind) {
    case kMouseXYInt:
    case kMouseXYDouble: {
        const bool normalised = m_mouseKind == kMouseXYDouble;
        const char* type = normalised ? "double" : "int";
        RegisterKernelOutput(pin_info(kMouseX)
                                 .name(normalised ? "Mouse x coodinate (double)" : "Mouse x coodinate (int)")
                                 .description(normalised ? kNormalisedX : kPixelX),
                             type);
        RegisterKernelOutput(pin_info(kMouseY)
                                 .name(normalised ? "Mouse y coodinate (double)" : "Mouse y coodinate (int)")
                                 .description(normalised ? kNormalisedY : kPixelY),
                             type);
        break;
    }
    case kMousePointInt:
        RegisterOutput(pin_info(kMouse).name("Mouse click position (point2D int)").description(kPixelPoint)
                           .point_2d_int_type());
        break;
    case kMousePointDouble:
        RegisterOutput(pin_info(kMouse).name("Mouse click position (point2D double)").description(kNormalisedPoint)
                           .point_2d_double_type());
        break;
    case kMouseRectangleInt:
        RegisterOutput(pin_info(kMouse).name("Mouse selection (rectangle2D int)").description(kPixelPoint)
                           .rectangle_2d_int_type());
        break;
    default:
        RegisterOutput(pin_info(kMouse).name("Mouse selection (rectangle2D double)").description(kNormalisedPoint)
                           .rectangle_2d_double_type());
        break;
    }
}

void CBaseDisplayBlock::RemoveOptionalPins()
{
    if (m_mouseMode != kMouseNone) {
        if (m_mirrorX)
            m_mirrorXValue = m_mirrorX->GetValue();
        if (m_mirrorY)
            m_mirrorYValue = m_mirrorY->GetValue();
        RemoveParameter(kMouseKind);
        RemoveParameter(kMirrorX);
        RemoveParameter(kMirrorY);
        m_mouseKindParameter = nullptr;
        m_mirrorX = nullptr;
        m_mirrorY = nullptr;
    }
    if (m_queueStatus) {
        Signature().RemoveOutput(kDroppedCounter);
        Signature().RemoveOutput(kQueuedCounter);
    }
    if (m_mouseMode != kMouseNone) {
        if (m_mouseKind <= kMouseXYDouble) {
            Signature().RemoveOutput(kMouseX);
            Signature().RemoveOutput(kMouseY);
        } else {
            Signature().RemoveOutput(kMouse);
        }
    }
}

void CBaseDisplayBlock::BindFixedParameters()
{
    m_queueAlgo = GetParameterDatatype<IInt>(kQueueAlgo);
    m_queueMaxSize = GetParameterDatatype<IInt>(kQueueMaxSize);
    m_queuePurge = GetParameterDatatype<IDatatype>(kQueuePurge);
    m_queueStatusParameter = GetParameterDatatype<IBool>(kQueueStatus);
    m_mouseModeParameter = GetParameterDatatype<IInt>(kMouseMode);
    m_queueMode = m_queueAlgo->GetValue();
    m_queueStatus = m_queueStatusParameter->GetValue();
    m_mouseMode = m_mouseModeParameter->GetValue();
}

void CBaseDisplayBlock::CheckSignature()
{
    GetInputSignature(InputID().c_str());
    BindFixedParameters();
    BindOptionalPins();
}

void CBaseDisplayBlock::BindOptionalPins()
{
    if (m_mouseMode != kMouseNone) {
        m_mouseKindParameter = GetParameterDatatype<IInt>(kMouseKind);
        m_mouseKind = m_mouseKindParameter->GetValue() + (m_mouseMode == kMouseSelection ? 4 : 0);
        m_mirrorX = GetParameterDatatype<IBool>(kMirrorX);
        m_mirrorY = GetParameterDatatype<IBool>(kMirrorY);
        m_mirrorXValue = m_mirrorX->GetValue();
        m_mirrorYValue = m_mirrorY->GetValue();
    }
    if (m_queueStatus) {
        GetOutputSignature(kDroppedCounter);
        GetOutputSignature(kQueuedCounter);
    }
    if (m_mouseMode != kMouseNone) {
        if (m_mouseKind <= kMouseXYDouble) {
            GetOutputSignature(kMouseX);
            GetOutputSignature(kMouseY);
        } else {
            GetOutputSignature(kMouse);
        }
    }
}

void CBaseDisplayBlock::DoneSignature()
{
    m_queueAlgo = nullptr;
    m_queueMaxSize = nullptr;
    m_queuePurge = nullptr;
    m_queueStatusParameter = nullptr;
    m_mouseModeParameter = nullptr;
    m_mouseKindParameter = nullptr;
    m_mirrorX = nullptr;
    m_mirrorY = nullptr;
}

void CBaseDisplayBlock::OnChangedParameter(const std::string& id)
{
    if (id == kQueueAlgo) {
        m_queueMode = m_queueAlgo->GetValue();
        if (m_queueMode == kIgnoreTime && m_queue)
            m_extracted += m_queue->Purge();
    } else if (id == kQueuePurge) {
        m_purgeRequest = true;
    } else if (id == kQueueMaxSize) {
        if (m_queue)
            m_queue->SetMaxSize(m_queueMaxSize->GetValue());
    } else if (id == kQueueStatus || id == kMouseMode || id == kMouseKind) {
        // The new value, read before its parameter may be declared anew.
        const bool status = m_queueStatusParameter->GetValue();
        const std::int32_t mode = m_mouseModeParameter->GetValue();
        const std::int32_t kind = id == kMouseKind ? m_mouseKindParameter->GetValue() : -1;
        RemoveOptionalPins();
        m_queueStatus = status;
        m_mouseMode = mode;
        if (kind >= 0)
            m_mouseKind = kind + (m_mouseMode == kMouseSelection ? 4 : 0);
        DeclareOptionalPins();
        FireSignatureChanged();
    }
}

counted<IImage> CBaseDisplayBlock::NewImageLikeInput()
{
    counted<IImage> image = CreateDatatypeLike<IImage>(GetKernelServices(), m_inputImage);
    if (!image)
        throw CLogicExceptionImpl("Catalog error: failed to instantiate datatype.\n");
    image->Init(m_inputImage->GetInitInfo());
    return image;
}

bool CBaseDisplayBlock::OnInit()
{
    GetInputSignature(InputID().c_str());
    m_inputImage = GetInputDatatype<IImage>(InputID().c_str());
    m_inputSeen = m_inputImage->GetCreationTime();
    m_queueStatus = m_queueStatusParameter->GetValue();
    if (m_queueStatus) {
        m_droppedCounter = GetOutputDatatype<IInt>(kDroppedCounter);
        m_queuedCounter = GetOutputDatatype<IInt>(kQueuedCounter);
    }
    BindMouseOutputs();
    m_queueMode = m_queueAlgo->GetValue();
    m_purgeRequest = false;
    m_mouseEventPending = false;
    m_width = m_inputImage->GetWidth();
    m_height = m_inputImage->GetHeight();
    const bool resized = m_documentSize.cx != m_width || m_documentSize.cy != m_height;
    m_documentSize = {m_width, m_height};
    // The display window takes the image's size.
    if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()); events && resized)
        events->FireDocumentSizeChanged(this);
    m_extracted = 0;
    const std::lock_guard frame(m_frameLock);
    m_queue.reset(new (std::nothrow) CSortedQueue_PT);
    if (!m_queue) {
        NotifyError("Error when allocate memory for the image Queue");
        return false;
    }
    m_queue->SetMaxSize(m_queueMaxSize->GetValue());
    m_current = NewImageLikeInput();
    {
        const std::lock_guard pending(m_pendingLock);
        m_pending = NewImageLikeInput();
        m_newImagePending = false;
    }
    {
        const std::lock_guard pool(m_poolLock);
        m_pool.push_back(NewImageLikeInput());
    }
    m_frameRegion = {0, 0, m_width, m_height};
    m_drawingClock = GetClock();
    return true;
}

void CBaseDisplayBlock::BindMouseOutputs()
{
    m_mouseX = m_mouseY = m_mouse = nullptr;
    if (m_mouseMode <= kMouseNone)
        return;
    switch (m_mouseKind) {
    case kMouseXYInt:
        m_mouseX = GetOutputDatatype<IInt>(kMouseX);
        m_mouseY = GetOutputDatatype<IInt>(kMouseY);
        break;
    case kMouseXYDouble:
        m_mouseX = GetOutputDatatype<IDouble>(kMouseX);
        m_mouseY = GetOutputDatatype<IDouble>(kMouseY);
        break;
    case kMousePointInt:
        m_mouse = GetOutputDatatype<IPoint2D_T<std::int32_t>>(kMouse);
        break;
    case kMousePointDouble:
        m_mouse = GetOutputDatatype<IPoint2D_T<double>>(kMouse);
        break;
    case kMouseRectangleInt:
        m_mouse = GetOutputDatatype<IRectangle2D_T<std::int32_t>>(kMouse);
        break;
    default:
        m_mouse = GetOutputDatatype<IRectangle2D_T<double>>(kMouse);
        break;
    }
}

bool CBaseDisplayBlock::OnExecute()
{
    const TIME now = Now();
    if (m_purgeRequest && m_queue) {
        m_extracted += m_queue->Purge();
        m_purgeRequest = false;
    }
    const TIME created = m_inputImage->GetCreationTime();
    if (created != m_inputSeen) {
        if (m_queueMode != kRespectTime) {
            const std::lock_guard pending(m_pendingLock);
            SwapDatatype(m_inputImage, m_pending.get());
            ++m_extracted;
            m_newImagePending = true;
        } else {
            counted<IImage> frame;
            {
                const std::lock_guard pool(m_poolLock);
                if (!m_pool.empty()) {
                    frame = std::move(m_pool.back());
                    m_pool.pop_back();
                }
            }
            if (!frame)
                frame = NewImageLikeInput();
            SwapDatatype(m_inputImage, frame.get());
            m_extracted += m_queue->PushAndPrune(frame, now, kQueueTolerance);
        }
        // What the input holds now (an older buffer) is not a new frame.
        m_inputSeen = m_inputImage->GetCreationTime();
        const counted<IImage> oldest = m_queue->Peek();
        const TIME due = oldest && oldest->GetPresentationTime() > 0 ? oldest->GetPresentationTime() : TIME_UNKNOWN;
        if (auto* events = dynamic_cast<IKernelEventDispatcher*>(GetEventDispatcher()))
            events->FireOwnerDrawnAreaChanged(this, due);
        const std::int32_t extracted = m_extracted.exchange(0);
        if (m_queueStatus) {
            m_droppedCounter->SetValue(extracted);
            m_queuedCounter->SetValue(m_queue->GetSize());
            m_droppedCounter->SetCreationTime(now);
            m_queuedCounter->SetCreationTime(now);
        }
    }
    if (m_mouseEventPending.exchange(false, std::memory_order_acquire))
        WriteMouseOutputs();
    return true;
}

void CBaseDisplayBlock::WriteMouseOutputs()
{
    const TIME now = Now();
    const std::lock_guard points(m_mouseLock);
    switch (m_mouseKind) {
    case kMouseXYInt:
        static_cast<IInt*>(m_mouseX)->SetValue(static_cast<std::int32_t>(m_first[0]));
        static_cast<IInt*>(m_mouseY)->SetValue(static_cast<std::int32_t>(m_first[1]));
        break;
    case kMouseXYDouble:
        static_cast<IDouble*>(m_mouseX)->SetValue(m_first[0]);
        static_cast<IDouble*>(m_mouseY)->SetValue(m_first[1]);
        break;
    case kMousePointInt:
        dynamic_cast<IPoint2D_T<std::int32_t>&>(*m_mouse)
            .SetPoint(static_cast<std::int32_t>(m_first[0]), static_cast<std::int32_t>(m_first[1]));
        break;
    case kMousePointDouble:
        dynamic_cast<IPoint2D_T<double>&>(*m_mouse).SetPoint(m_first[0], m_first[1]);
        break;
    case kMouseRectangleInt:
        dynamic_cast<IRectangle2D_T<std::int32_t>&>(*m_mouse)
            .SetCorners(static_cast<std::int32_t>(m_first[0]), static_cast<std::int32_t>(m_first[1]),
                        static_cast<std::int32_t>(m_second[0]), static_cast<std::int32_t>(m_second[1]));
        break;
    default:
        dynamic_cast<IRectangle2D_T<double>&>(*m_mouse).SetCorners(m_first[0], m_first[1], m_second[0], m_second[1]);
        break;
    }
    for (IDatatype* output : {m_mouseX, m_mouseY, m_mouse})
        if (output)
            output->SetCreationTime(now);
}

TIME CBaseDisplayBlock::DrawingNow() const { return m_drawingClock ? m_drawingClock->GetTime() : 0; }

std::unique_lock<std::mutex> CBaseDisplayBlock::PrepareDrawing(const BlockRect& source, const BlockRect& destination)
{
    std::unique_lock frame(m_frameLock);
    if (!m_queue)
        return frame;
    if (m_queueMode != kRespectTime) {
        const std::lock_guard pending(m_pendingLock);
        if (m_newImagePending) {
            SwapDatatype(m_current.get(), m_pending.get());
            m_newImagePending = false;
        }
    } else {
        counted<IImage> shown;
        m_extracted += m_queue->TakeFrameFor(shown, DrawingNow(), kQueueTolerance);
        if (shown) {
            const std::lock_guard pool(m_poolLock);
            m_pool.push_back(std::exchange(m_current, std::move(shown)));
        }
    }
    m_frameRegion = {0, 0, 0, 0};
    if (m_current) {
        // In pixels of the image whatever its layout: the requested region
        // within the image.
        ROI_2D_INT requested;
        m_current->GetRequestedRoi(&requested);
        const std::int64_t width = m_current->GetWidth();
        const std::int64_t height = m_current->GetHeight();
        const std::int64_t left = std::clamp<std::int64_t>(requested.x, 0, width);
        const std::int64_t top = std::clamp<std::int64_t>(requested.y, 0, height);
        const std::int64_t right = std::clamp<std::int64_t>(std::int64_t{requested.x} + requested.width, left, width);
        const std::int64_t bottom =
            std::clamp<std::int64_t>(std::int64_t{requested.y} + requested.height, top, height);
        m_frameRegion = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                         static_cast<std::int32_t>(right - left), static_cast<std::int32_t>(bottom - top)};
    }
    m_lastSource = source;
    m_lastDestination = destination;
    return frame;
}

void CBaseDisplayBlock::OnOwnerDrawnAreaEvent(std::int32_t x, std::int32_t y, std::int32_t flags)
{
    if (m_mouseMode == kMouseNone)
        return;
    const std::lock_guard frame(m_frameLock);
    if (m_width <= 0 || m_height <= 0)
        return;
    double fx = (m_mirrorX && m_mirrorX->GetValue()) ? m_width - x : x;
    double fy = (m_mirrorY && m_mirrorY->GetValue()) ? m_height - y : y;
    // Through the displayed frame's region in pixels first, normalised last,
    // so that normalised values stay within 0 .. 1.
    if (m_frameRegion.width != m_width || m_frameRegion.height != m_height) {
        fx = fx * (static_cast<float>(m_frameRegion.width) / static_cast<float>(m_width)) + m_frameRegion.x;
        fy = fy * (static_cast<float>(m_frameRegion.height) / static_cast<float>(m_height)) + m_frameRegion.y;
    }
    if (IsNormalisedKind(m_mouseKind)) {
        fx /= m_width;
        fy /= m_height;
    }
    bool written = false;
    const std::lock_guard points(m_mouseLock);
    if (m_mouseMode == kMousePosition && (flags & kPointerMoved)) {
        m_first[0] = fx, m_first[1] = fy;
        written = true;
    } else if (m_mouseMode == kMouseClick && (flags & kButtonUp)) {
        m_first[0] = fx, m_first[1] = fy;
        written = true;
    } else if (m_mouseMode == kMouseSelection) {
        if (flags & kButtonDown) {
            m_first[0] = fx, m_first[1] = fy;
            m_second[0] = m_second[1] = 0.0;
        } else if (flags & kButtonUp) {
            m_second[0] = fx, m_second[1] = fy;
            written = true;
        }
    }
    if (!written)
        return;
    m_mouseEventPending.store(true, std::memory_order_release);
    RequestActivation();
}

void CBaseDisplayBlock::ReleaseImages()
{
    m_current.reset();
    {
        const std::lock_guard pending(m_pendingLock);
        m_pending.reset();
        m_newImagePending = false;
    }
    const std::lock_guard pool(m_poolLock);
    m_pool.clear();
}

void CBaseDisplayBlock::OnDone()
{
    const std::lock_guard frame(m_frameLock);
    if (m_queue)
        m_queue->Purge();
    m_queue.reset();
    ReleaseImages();
    m_drawingClock = nullptr;
    m_inputImage = nullptr;
    m_droppedCounter = m_queuedCounter = nullptr;
    m_mouseX = m_mouseY = m_mouse = nullptr;
}

}  // namespace Qev
