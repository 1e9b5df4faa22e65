#include "catalogs/imaging/blobs/extract_blobs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "catalogs/imaging/blobs/blob_outputs.h"

namespace Qev {

namespace {

constexpr const char* kInputID = "input_video_stream";
constexpr const char* kListID = "output_blob_list";
constexpr const char* kCountID = "OutputCountBlobs";
constexpr const char* kBlobImageID = "OutputImgBlobs";
constexpr const char* kMaskImageID = "OutputImgThreshold";
constexpr const char* kDistanceID = "distance";
constexpr const char* kThresholdID = "Threshold";

constexpr const char* kThresholdDescription =
    "Type of threshold.\n-Disabled: no threshold operation. If the pixel value is different from 0 the the pixel is "
    "processed\n-Single Mono: If the pixel value is more then threshold value it's processed. Otherwise the pixel is "
    "not computed.\n-Single Range: If the pixel value is between two values of threshold then it's processed. It's "
    "possible choose if the  right value is contained in the range or if it must be extrenal.\n-Multi Mono: It's the "
    "same thing of Single Mono, but it's possible specify the threshold for each channel colour.\n-Multi Range: The "
    "same thing of Singke Range but with a range given for each channel colour.\nIf Multi mode is "
    "selected then it's possible choose wich channel thresholding: for exxample it's possible thresholding only R and "
    "G channlesor only B and R.";
constexpr const char* kInvertDescription =
    "False value means that right pixel must be inside the range. True value means that right pixels are outside the "
    "range";
constexpr const char* kUseDescription = "Disable the threshold operation";

constexpr const char* kMinimumPrefix = "min_value_";
constexpr const char* kMaximumPrefix = "max_value_";
constexpr const char* kInvertPrefix = "invert_cond_";
constexpr const char* kUsePrefix = "use_plane_";

std::string PlaneID(const char* prefix, int plane) { return prefix + std::to_string(plane); }

// The plane of a per-plane parameter id of that prefix, or -1.
int PlaneOf(const std::string& id, const char* prefix)
{
    const std::size_t length = std::strlen(prefix);
    if (id.size() != length + 1 || id.compare(0, length, prefix) != 0)
        return -1;
    const char digit = id[length];
    return digit >= '0' && digit < '0' + CExtractBlobsImpl::kPlanes ? digit - '0' : -1;
}

bool HasMaximum(std::int32_t type)
{
    return type == CExtractBlobsImpl::kSingleRange || type == CExtractBlobsImpl::kMultiRange;
}
int PlaneCount(std::int32_t type)
{
    switch (type) {
    case CExtractBlobsImpl::kSingleMono:
    case CExtractBlobsImpl::kSingleRange: return 1;
    case CExtractBlobsImpl::kMultiMono:
    case CExtractBlobsImpl::kMultiRange: return CExtractBlobsImpl::kPlanes;
    default: return 0;
    }
}
bool HasUseFlag(std::int32_t type)
{
    return type == CExtractBlobsImpl::kMultiMono || type == CExtractBlobsImpl::kMultiRange;
}

// A float image's bound: the value itself, held within the float range.
float FloatBound(double value)
{
    constexpr double kLargest = std::numeric_limits<float>::max();
    return static_cast<float>(value > kLargest ? kLargest : value < -kLargest ? -kLargest : value);
}

// ---- Threshold routines ---------------------------------------------------------

template <class T>
const CExtractBlobsImpl::Bounds<T>& BoundsOf(const CExtractBlobsImpl::ThresholdContext& context)
{
    if constexpr (std::is_same_v<T, std::uint8_t>)
        return context.u8;
    else if constexpr (std::is_same_v<T, std::uint16_t>)
        return context.u16;
    else if constexpr (std::is_same_v<T, std::int16_t>)
        return context.s16;
    else
        return context.f32;
}

// Whether the pixel of C samples is foreground for the threshold type.
template <class T, int C, std::int32_t Type>
inline bool Foreground(const T* samples, const CExtractBlobsImpl::Bounds<T>& bounds,
                       const std::array<bool, CExtractBlobsImpl::kPlanes>& invert)
{
    for (int i = 0; i < C; ++i) {
        const T s = samples[i];
        bool hit;
        if constexpr (Type == CExtractBlobsImpl::kDisabled)
            hit = !(s == T(0));  // an unordered float counts as not 0
        else if constexpr (Type == CExtractBlobsImpl::kSingleMono)
            hit = (s >= bounds.lo[0]) != invert[0];
        else if constexpr (Type == CExtractBlobsImpl::kSingleRange)
            hit = (bounds.lo[0] <= s && s <= bounds.hi[0]) != invert[0];
        else if constexpr (Type == CExtractBlobsImpl::kMultiMono)
            hit = (s >= bounds.lo[i]) != invert[i];
        else
            hit = (bounds.lo[i] <= s && s <= bounds.hi[i]) != invert[i];
        if (hit)
            return true;
    }
    return false;
}

template <class T, int C, std::int32_t Type>
void ApplyThreshold(const CExtractBlobsImpl::ThresholdContext& context)
{
    const CExtractBlobsImpl::Bounds<T>& bounds = BoundsOf<T>(context);
    const std::array<bool, CExtractBlobsImpl::kPlanes> invert = context.invert;
    for (std::int32_t y = 0; y < context.height; ++y) {
        const auto* samples = reinterpret_cast<const T*>(context.input + std::ptrdiff_t(y) * context.inputStep);
        std::uint8_t* mask = context.mask + std::ptrdiff_t(y) * context.maskStep;
        for (std::int32_t x = 0; x < context.width; ++x, samples += C)
            mask[x] = Foreground<T, C, Type>(samples, bounds, invert) ? 255 : 0;
    }
}

template <class T, int C>
CExtractBlobsImpl::ThresholdRoutine RoutineOfType(std::int32_t type)
{
    switch (type) {
    case CExtractBlobsImpl::kDisabled: return &ApplyThreshold<T, C, CExtractBlobsImpl::kDisabled>;
    case CExtractBlobsImpl::kSingleMono: return &ApplyThreshold<T, C, CExtractBlobsImpl::kSingleMono>;
    case CExtractBlobsImpl::kSingleRange: return &ApplyThreshold<T, C, CExtractBlobsImpl::kSingleRange>;
    case CExtractBlobsImpl::kMultiMono: return &ApplyThreshold<T, C, CExtractBlobsImpl::kMultiMono>;
    default: return &ApplyThreshold<T, C, CExtractBlobsImpl::kMultiRange>;
    }
}

template <class T>
CExtractBlobsImpl::ThresholdRoutine RoutineOfChannels(std::int32_t channels, std::int32_t type)
{
    switch (channels) {
    case 1: return RoutineOfType<T, 1>(type);
    case 3: return RoutineOfType<T, 3>(type);
    default: return RoutineOfType<T, 4>(type);
    }
}

}  // namespace

// ---- Bounds -----------------------------------------------------------------------

std::int32_t CExtractBlobsImpl::IntegerBound(double value, std::int32_t pixelModel)
{
    // Out-of-range fractions (and NaN) are clamped, never wrapped.
    const double fraction = value >= 1.0 ? 1.0 : value > 0.0 ? value : 0.0;
    switch (pixelModel) {
    case PIXEL_MODEL_16U: return static_cast<std::int32_t>(fraction * 65535.0);
    case PIXEL_MODEL_16S: return static_cast<std::int32_t>(fraction * 65535.0) - 32768;
    default: return static_cast<std::int32_t>(fraction * 255.0);
    }
}

CExtractBlobsImpl::ThresholdRoutine CExtractBlobsImpl::ChooseThreshold(std::int32_t channels, std::int32_t pixelModel,
                                                                       std::int32_t type)
{
    switch (pixelModel) {
    case PIXEL_MODEL_8U: return RoutineOfChannels<std::uint8_t>(channels, type);
    case PIXEL_MODEL_16U: return RoutineOfChannels<std::uint16_t>(channels, type);
    case PIXEL_MODEL_16S: return RoutineOfChannels<std::int16_t>(channels, type);
    case PIXEL_MODEL_32F: return RoutineOfChannels<float>(channels, type);
    default: return nullptr;
    }
}

// ---- Runs and their joining ------------------------------------------------------

void CExtractBlobsImpl::Extractor::Prepare(std::int32_t height)
{
    m_rowHeads.assign(static_cast<std::size_t>(height > 0 ? height : 0), -1);
    Reset();
}

void CExtractBlobsImpl::Extractor::Reset()
{
    std::fill(m_rowHeads.begin(), m_rowHeads.end(), -1);
    m_runCount = 0;
    m_blobCount = 0;
    m_head = -1;
}

std::int32_t CExtractBlobsImpl::Extractor::Extract(const ThresholdContext& context)
{
    Reset();
    if (m_rowHeads.size() < static_cast<std::size_t>(context.height))
        m_rowHeads.assign(static_cast<std::size_t>(context.height), -1);
    FindRuns(context);
    JoinRuns(context.distance, context.height);
    return m_head;
}

void CExtractBlobsImpl::Extractor::FindRuns(const ThresholdContext& context)
{
    const std::int32_t width = context.width;
    const std::int32_t distance = context.distance < 1 ? 1 : context.distance;
    for (std::int32_t y = 0; y < context.height; ++y) {
        const std::uint8_t* row = context.mask + std::ptrdiff_t(y) * context.maskStep;
        std::int32_t x = 0;
        for (;;) {
            while (x < width && row[x] == 0)
                ++x;
            if (x >= width)
                break;
            const std::int32_t x0 = x;
            std::int32_t count = 1, last = x0, budget = distance;
            for (x = x0 + 1; x < width; ++x) {
                if (row[x] != 0) {
                    ++count;
                    last = x;
                    budget = distance;
                } else if (--budget == 0) {
                    break;
                }
            }
            if (m_runCount == m_runs.size())
                m_runs.emplace_back();
            const auto index = static_cast<std::int32_t>(m_runCount++);
            m_runs[static_cast<std::size_t>(index)] =
                Run{x0, last, x, y, count, -1, m_rowHeads[static_cast<std::size_t>(y)], -1};
            m_rowHeads[static_cast<std::size_t>(y)] = index;
        }
    }
}

std::int32_t CExtractBlobsImpl::Extractor::NewBlob(std::int32_t run)
{
    if (m_blobCount == m_blobs.size())
        m_blobs.emplace_back();
    const auto index = static_cast<std::int32_t>(m_blobCount++);
    Run& r = m_runs[static_cast<std::size_t>(run)];
    m_blobs[static_cast<std::size_t>(index)] = Blob{run, run, 1, r.x0, r.y, r.x1, r.y, m_head};
    r.blob = index;
    r.nextInBlob = -1;
    m_head = index;
    return index;
}

void CExtractBlobsImpl::Extractor::AddRun(std::int32_t blob, std::int32_t run)
{
    Blob& b = m_blobs[static_cast<std::size_t>(blob)];
    Run& r = m_runs[static_cast<std::size_t>(run)];
    m_runs[static_cast<std::size_t>(b.last)].nextInBlob = run;
    b.last = run;
    ++b.runs;
    r.nextInBlob = -1;
    r.blob = blob;
    b.left = std::min(b.left, r.x0);
    b.right = std::max(b.right, r.x1);
    b.top = std::min(b.top, r.y);
    b.bottom = std::max(b.bottom, r.y);
}

void CExtractBlobsImpl::Extractor::Absorb(std::int32_t survivor, std::int32_t absorbed)
{
    Blob& s = m_blobs[static_cast<std::size_t>(survivor)];
    Blob& a = m_blobs[static_cast<std::size_t>(absorbed)];
    s.left = std::min(s.left, a.left);
    s.right = std::max(s.right, a.right);
    s.top = std::min(s.top, a.top);
    s.bottom = std::max(s.bottom, a.bottom);
    for (std::int32_t run = a.first; run != -1; run = m_runs[static_cast<std::size_t>(run)].nextInBlob)
        m_runs[static_cast<std::size_t>(run)].blob = survivor;
    m_runs[static_cast<std::size_t>(s.last)].nextInBlob = a.first;
    s.last = a.last;
    s.runs += a.runs;
    a.first = a.last = -1;
    a.runs = 0;
}

void CExtractBlobsImpl::Extractor::Connect(std::int32_t a, std::int32_t b)
{
    const std::int32_t blobA = m_runs[static_cast<std::size_t>(a)].blob;
    const std::int32_t blobB = m_runs[static_cast<std::size_t>(b)].blob;
    if (blobA != -1 && blobB != -1) {
        if (blobA == blobB)
            return;
        if (m_blobs[static_cast<std::size_t>(blobA)].runs >= m_blobs[static_cast<std::size_t>(blobB)].runs)
            Absorb(blobA, blobB);
        else
            Absorb(blobB, blobA);
    } else if (blobA != -1) {
        AddRun(blobA, b);
    } else if (blobB != -1) {
        AddRun(blobB, a);
    } else {
        AddRun(NewBlob(a), b);
    }
}

void CExtractBlobsImpl::Extractor::JoinRuns(std::int32_t distance, std::int32_t height)
{
    auto run = [this](std::int32_t index) -> Run& { return m_runs[static_cast<std::size_t>(index)]; };
    for (std::int32_t r = 0; r + 1 < height; ++r) {
        const std::int32_t rowHead = m_rowHeads[static_cast<std::size_t>(r)];
        if (rowHead == -1)
            continue;
        for (std::int32_t k = 1; k <= distance && r + k <= height - 1; ++k) {
            std::int32_t a = rowHead;
            std::int32_t b = m_rowHeads[static_cast<std::size_t>(r + k)];
            if (b == -1) {
                for (; a != -1; a = run(a).nextInRow)
                    if (run(a).blob == -1)
                        NewBlob(a);
                continue;
            }
            // Both lists run from right to left, and the spans [x0, x2] of one
            // row never meet: of two runs compared, the one that starts
            // further right meets nothing further along the other list.
            while (a != -1 && b != -1) {
                const Run& ra = run(a);
                const Run& rb = run(b);
                if (ra.blob != -1 && ra.blob == rb.blob) {
                    if (ra.x0 > rb.x0)
                        a = ra.nextInRow;
                    else
                        b = rb.nextInRow;
                } else if (rb.x0 > ra.x2) {
                    b = rb.nextInRow;
                } else if (ra.x0 <= rb.x0) {
                    const std::int32_t next = rb.nextInRow;
                    Connect(a, b);
                    b = next;
                } else if (ra.x0 <= rb.x2) {
                    const std::int32_t next = ra.nextInRow;
                    Connect(a, b);
                    a = next;
                } else {
                    const std::int32_t next = ra.nextInRow;
                    if (ra.blob == -1)
                        NewBlob(a);
                    a = next;
                }
            }
        }
    }
    for (std::int32_t r = 0; r < height; ++r)
        for (std::int32_t a = m_rowHeads[static_cast<std::size_t>(r)]; a != -1; a = run(a).nextInRow)
            if (run(a).blob == -1)
                NewBlob(a);
}

// ---- The block --------------------------------------------------------------------

CExtractBlobsImpl::CExtractBlobsImpl(const OBJECT_CREATIONCTX* context) : CImagingBlock(context)
{
    m_minimum.fill(kDefaultMinimum);
    m_maximum.fill(kDefaultMaximum);
    ActivateOn({kInputID});
}

void CExtractBlobsImpl::InitSignature()
{
    RegisterInput(pin_info(kInputID).name("Image").description("Input Image form which extract blobs").image_type());
    RegisterKernelOutput(pin_info(kListID).name("List Blob").description("List of extracted blobs."), "list");
    RegisterKernelOutput(pin_info(kCountID).name("Number Blobs").description(kBlobCountDescription), "int");
    RegisterOutput(pin_info(kBlobImageID)
                       .name("Image Blobs")
                       .description("A gray tone Image containing all the extracted blobs. Blobs are distint by a "
                                    "different gray level.")
                       .image_type());
    RegisterOutput(
        pin_info(kMaskImageID).name("Image Threshold").description("The image after Threshold operation").image_type());

    pin_info distance(kDistanceID);
    distance.name("Distance").description("Max distance between two pixels to be in the same blob");
    distance.int_domain(true).lower_bound(1, true);
    m_distance = RegisterIntParameter(distance, m_keptDistance);

    pin_info threshold(kThresholdID);
    threshold.name("Threshold").description(kThresholdDescription).run_time(false);
    threshold.combo({"Disabled", "Single Mono", "Single Range", "Multi Mono", "Multi Range"}, true, true);
    m_threshold = RegisterIntParameter(threshold, kDisabled);
}

void CExtractBlobsImpl::CheckSignature()
{
    GetInputSignature(kInputID);
    GetOutputSignature(kListID);
    GetOutputSignature(kCountID);
    GetOutputSignature(kBlobImageID);
    GetOutputSignature(kMaskImageID);
    m_distance = GetParameterDatatype<IInt>(kDistanceID);
    m_keptDistance = m_distance->GetValue();
    m_threshold = GetParameterDatatype<IInt>(kThresholdID);
    m_thresholdType = m_threshold->GetValue();
    BindPlaneParameters(true);
}

void CExtractBlobsImpl::DoneSignature()
{
    m_distance = nullptr;
    m_threshold = nullptr;
}

// Reads the kept values of the planes from the per-plane parameters of the
// current type: at a check a missing one fails with the lookup error, at Init
// the kept value stays.
void CExtractBlobsImpl::BindPlaneParameters(bool required)
{
    auto read = [&](auto* kept, auto tag, const char* prefix, int p) {
        using T = typename decltype(tag)::type;
        const std::string id = PlaneID(prefix, p);
        T* parameter = required ? GetParameterDatatype<T>(id.c_str()) : FindParameterDatatype<T>(id.c_str());
        if (parameter)
            *kept = parameter->GetValue();
    };
    const int planes = PlaneCount(m_thresholdType);
    for (int p = 0; p < planes; ++p) {
        read(&m_minimum[p], std::type_identity<IDouble>{}, kMinimumPrefix, p);
        if (HasMaximum(m_thresholdType))
            read(&m_maximum[p], std::type_identity<IDouble>{}, kMaximumPrefix, p);
        read(&m_invert[p], std::type_identity<IBool>{}, kInvertPrefix, p);
        if (HasUseFlag(m_thresholdType))
            read(&m_use[p], std::type_identity<IBool>{}, kUsePrefix, p);
    }
}

void CExtractBlobsImpl::RemovePlaneParameters()
{
    for (int p = 0; p < kPlanes; ++p)
        for (const char* prefix : {kMinimumPrefix, kMaximumPrefix, kInvertPrefix, kUsePrefix})
            RemoveParameter(PlaneID(prefix, p).c_str());
}

void CExtractBlobsImpl::DeclarePlaneParameters()
{
    const std::int32_t type = m_thresholdType;
    const int planes = PlaneCount(type);
    const bool range = HasMaximum(type);
    for (int p = 0; p < planes; ++p) {
        // The range types of several planes name each parameter by its plane.
        const std::string prefix = type == kMultiRange ? std::to_string(p + 1) + " " : std::string();
        const char* minimum = range ? "Threshold Min Value" : "Threshold Value";
        RegisterDoubleParameter(
            pin_info(PlaneID(kMinimumPrefix, p)).name(prefix + minimum).description(minimum), m_minimum[p]);
        if (range)
            RegisterDoubleParameter(pin_info(PlaneID(kMaximumPrefix, p))
                                        .name(prefix + "Threshold Max Value")
                                        .description("Threshold Max Value"),
                                    m_maximum[p]);
        RegisterBoolParameter(
            pin_info(PlaneID(kInvertPrefix, p)).name(prefix + "Invert").description(kInvertDescription), m_invert[p]);
        if (HasUseFlag(type))
            RegisterBoolParameter(
                pin_info(PlaneID(kUsePrefix, p)).name(prefix + "Disable").description(kUseDescription), m_use[p]);
    }
}

void CExtractBlobsImpl::ConvertBounds(int p)
{
    const double lo = m_minimum[p], hi = m_maximum[p];
    m_context.u8.lo[p] = static_cast<std::uint8_t>(IntegerBound(lo, PIXEL_MODEL_8U));
    m_context.u8.hi[p] = static_cast<std::uint8_t>(IntegerBound(hi, PIXEL_MODEL_8U));
    m_context.u16.lo[p] = static_cast<std::uint16_t>(IntegerBound(lo, PIXEL_MODEL_16U));
    m_context.u16.hi[p] = static_cast<std::uint16_t>(IntegerBound(hi, PIXEL_MODEL_16U));
    m_context.s16.lo[p] = static_cast<std::int16_t>(IntegerBound(lo, PIXEL_MODEL_16S));
    m_context.s16.hi[p] = static_cast<std::int16_t>(IntegerBound(hi, PIXEL_MODEL_16S));
    m_context.f32.lo[p] = FloatBound(lo);
    m_context.f32.hi[p] = FloatBound(hi);
    m_context.invert[p] = m_invert[p];
    m_context.use[p] = m_use[p];
}

void CExtractBlobsImpl::OnChangedParameter(const std::string& id)
{
    if (id == kDistanceID) {
        if (IInt* distance = FindParameterDatatype<IInt>(kDistanceID)) {
            m_keptDistance = distance->GetValue();
            m_context.distance = m_keptDistance;
        }
        return;
    }
    if (id == kThresholdID) {
        if (IsRunning())
            return;
        IInt* threshold = FindParameterDatatype<IInt>(kThresholdID);
        if (!threshold)
            return;
        m_thresholdType = threshold->GetValue();
        RemovePlaneParameters();
        DeclarePlaneParameters();
        FireSignatureChanged();
        return;
    }
    int p = -1;
    if ((p = PlaneOf(id, kMinimumPrefix)) >= 0) {
        if (IDouble* value = FindParameterDatatype<IDouble>(id.c_str()))
            m_minimum[p] = value->GetValue();
    } else if ((p = PlaneOf(id, kMaximumPrefix)) >= 0) {
        if (IDouble* value = FindParameterDatatype<IDouble>(id.c_str()))
            m_maximum[p] = value->GetValue();
    } else if ((p = PlaneOf(id, kInvertPrefix)) >= 0) {
        if (IBool* value = FindParameterDatatype<IBool>(id.c_str()))
            m_invert[p] = value->GetValue();
    } else if ((p = PlaneOf(id, kUsePrefix)) >= 0) {
        if (IBool* value = FindParameterDatatype<IBool>(id.c_str()))
            m_use[p] = value->GetValue();
    }
    if (p >= 0)
        ConvertBounds(p);
}

bool CExtractBlobsImpl::OnInit()
{
    try {
        m_input = GetInputDatatype<IImage>(kInputID);
        m_blobInfo = NewBlobInitInfo(GetKernelServices(), m_input);
        switch (m_input->GetColorModel()) {
        case COLOR_MODEL_BW:
        case COLOR_MODEL_RGB:
        case COLOR_MODEL_BGR:
        case COLOR_MODEL_YUV:
        case COLOR_MODEL_HSV: break;
        default: throw CLogicExceptionImpl("Color model is not supported\n");
        }
        m_context.width = m_input->GetWidth();
        m_context.height = m_input->GetHeight();
        m_context.inputStep = m_input->GetStep();

        m_blobImage = GetOutputDatatype<IImage>(kBlobImageID);
        m_blobImagePin = interface_cast<IOutputPin>(GetOutputSignature(kBlobImageID)->GetPin());
        InitMaskImage(GetKernelServices(), m_input, m_blobImage);
        m_blobImageStep = m_blobImage->GetStep();
        m_maskImage = GetOutputDatatype<IImage>(kMaskImageID);
        InitMaskImage(GetKernelServices(), m_input, m_maskImage);
        m_context.maskStep = m_maskImage->GetStep();

        m_list = GetOutputDatatype<IList>(kListID);
        m_listPin = interface_cast<IOutputPin>(GetOutputSignature(kListID)->GetPin());
        InitBlobList(GetKernelServices(), m_list, m_blobInfo.get());

        m_count = GetOutputDatatype<IInt>(kCountID);
        m_countPin = interface_cast<IOutputPin>(GetOutputSignature(kCountID)->GetPin());
        m_countLinked = m_countPin && m_countPin->IsLinked();

        m_context.channels = m_input->GetChannelCount();
        m_pixelModel = m_input->GetPixelModel();
        BindPlaneParameters(false);
        m_routine = ChooseThreshold(m_context.channels, m_pixelModel, m_thresholdType);
        if (!m_routine || m_thresholdType < kDisabled || m_thresholdType >= kThresholdTypes)
            throw CLogicExceptionImpl("Unsupported image format");
        for (int p = 0; p < kPlanes; ++p)
            ConvertBounds(p);

        m_context.distance = m_keptDistance = m_distance ? m_distance->GetValue() : m_keptDistance;
        m_extractor.Prepare(m_context.height);
        m_list->Clear();
        return true;
    } catch (const IException& e) {
        NotifyDebug("%s", e.GetDescription());
        return false;
    }
}

void CExtractBlobsImpl::PaintBlobImage()
{
    const auto* base = static_cast<std::uint8_t*>(static_cast<IMemoryBuffer*>(m_blobImage)->GetBuffer());
    auto* out = const_cast<std::uint8_t*>(base);
    for (std::int32_t y = 0; y < m_context.height; ++y)
        std::memset(out + std::ptrdiff_t(y) * m_blobImageStep, 0, static_cast<std::size_t>(m_context.width));
    const std::vector<Run>& runs = m_extractor.Runs();
    const std::vector<Blob>& blobs = m_extractor.Blobs();
    std::uint8_t level = 0;
    for (std::int32_t b = m_extractor.Head(); b != -1; b = blobs[static_cast<std::size_t>(b)].next) {
        if (blobs[static_cast<std::size_t>(b)].runs == 0)
            continue;
        ++level;
        for (std::int32_t r = blobs[static_cast<std::size_t>(b)].first; r != -1;
             r = runs[static_cast<std::size_t>(r)].nextInBlob) {
            const Run& run = runs[static_cast<std::size_t>(r)];
            const std::uint8_t* mask = m_context.mask + std::ptrdiff_t(run.y) * m_context.maskStep;
            std::uint8_t* row = out + std::ptrdiff_t(run.y) * m_blobImageStep;
            for (std::int32_t x = run.x0; x <= run.x1; ++x)
                row[x] = mask[x] != 0 ? level : 0;
        }
    }
}

std::int32_t CExtractBlobsImpl::BuildBlobList()
{
    m_list->Clear();
    const std::vector<Run>& runs = m_extractor.Runs();
    const std::vector<Blob>& blobs = m_extractor.Blobs();
    std::int32_t count = 0;
    for (std::int32_t b = m_extractor.Head(); b != -1; b = blobs[static_cast<std::size_t>(b)].next) {
        const Blob& blob = blobs[static_cast<std::size_t>(b)];
        if (blob.runs == 0)
            continue;
        const counted<IBlob2D> value = NewDatatype<IBlob2D>("base", "blob2d");
        value->Init(m_blobInfo.get());
        value->SetPosition(blob.left, blob.top);
        value->SetSize(blob.right - blob.left + 1, blob.bottom - blob.top + 1);
        value->ResetPixelCount();
        for (std::int32_t r = blob.first; r != -1; r = runs[static_cast<std::size_t>(r)].nextInBlob) {
            const Run& run = runs[static_cast<std::size_t>(r)];
            const std::uint8_t* mask = m_context.mask + std::ptrdiff_t(run.y) * m_context.maskStep;
            value->SetRow(run.x0 - blob.left, run.y - blob.top, run.x1 - run.x0 + 1, mask + run.x0);
            value->AddPixelCount(run.count);
        }
        m_list->PushBackRef(value.get());
        ++count;
    }
    return count;
}

bool CExtractBlobsImpl::OnExecute()
{
    bool succeeded = true;
    try {
        const bool paint = m_blobImagePin && m_blobImagePin->IsLinked();
        const bool list = m_listPin && m_listPin->IsLinked();
        std::int32_t count = 0;
        m_context.maskStep = m_maskImage->GetStep();
        m_context.inputStep = m_input->GetStep();
        m_context.input = static_cast<const std::uint8_t*>(static_cast<IMemoryBuffer*>(m_input)->GetBuffer());
        m_context.mask = static_cast<std::uint8_t*>(static_cast<IMemoryBuffer*>(m_maskImage)->GetBuffer());
        m_routine(m_context);
        Stamp(m_maskImage);

        const std::int32_t head = m_extractor.Extract(m_context);
        if (paint) {
            m_blobImageStep = m_blobImage->GetStep();
            PaintBlobImage();
            Stamp(m_blobImage);
        }
        if (list) {
            count = BuildBlobList();
            Stamp(m_list);
        } else if (m_countLinked) {
            const std::vector<Blob>& blobs = m_extractor.Blobs();
            for (std::int32_t b = head; b != -1; b = blobs[static_cast<std::size_t>(b)].next)
                count += blobs[static_cast<std::size_t>(b)].runs != 0;
        }
        if (m_countLinked) {
            m_count->SetValue(count);
            Stamp(m_count);
        }
    } catch (const IException&) {
        // A failing activation is reported as one, not as a trace.
        NotifyError("Error in Extract Blobs");
        succeeded = false;
    } catch (const std::exception&) {
        NotifyError("Error in Extract Blobs");
        succeeded = false;
    }
    m_extractor.Reset();
    return succeeded;
}

void CExtractBlobsImpl::OnDone()
{
    m_input = nullptr;
    m_blobImage = m_maskImage = nullptr;
    m_list = nullptr;
    m_count = nullptr;
    m_blobImagePin = m_listPin = m_countPin = nullptr;
    m_blobInfo = counted<IBlob2DInitInfo>();
    m_routine = nullptr;
    m_extractor.Prepare(0);
}

}  // namespace Qev
