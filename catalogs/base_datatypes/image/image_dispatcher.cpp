// The dispatcher base: buffer and ROI bookkeeping, the conversion chain, the
// buffer-wrapping conversions, the inverse scalar operations, single samples
// and the filled shapes.
#include "catalogs/base_datatypes/image/image_dispatcher.h"

#include <algorithm>
#include <optional>
#include <cstring>
#include <type_traits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogs/base_datatypes/base_messages.h"
#include "catalogs/base_datatypes/image/image_dispatcher_family_shared.h"
#include "common/primitives/alloc.h"
#include "kernel/objects/largest_buffer.h"
#include "sdk/color_models.h"

namespace Qev {

using base::BaseError;
using Dispatcher = CImageImpl::COpDispatcher;

namespace {

constexpr const char* kInvalidRow = "Invalid row index";
constexpr const char* kInvalidColumn = "Invalid column index";

// Full scale of a pixel model's samples (1.0 for float).
double FullScale(std::int32_t pixelModel)
{
    switch (pixelModel) {
    case PIXEL_MODEL_8U: return 255.0;
    case PIXEL_MODEL_16U: return 65535.0;
    case PIXEL_MODEL_16S: return 32767.0;
    default: return 1.0;
    }
}

std::int32_t BytesPerSample(std::int32_t pixelModel)
{
    switch (pixelModel) {
    case PIXEL_MODEL_8U: return 1;
    case PIXEL_MODEL_16U:
    case PIXEL_MODEL_16S: return 2;
    default: return 4;
    }
}

// A new image of the class ("base", "image") through the kernel services,
// initialised with the fields given (a row step of 0 lets it choose), or over
// a caller's buffer. The holder keeps it alive.
CImageImpl& NewImage(IKernelServices* services, std::vector<counted<IDatatype>>& holder, std::int32_t colorModel,
                     std::int32_t pixelModel, std::int32_t width, std::int32_t height, std::int32_t step,
                     const void* buffer)
{
    counted<IDatatype> created(detail::CheckServices(services)->CreateDatatype("base", "image"));
    CImageImpl& image = *CheckCastResult(dynamic_cast<CImageImpl*>(created.get()));
    holder.push_back(created);
    const counted<IDatatypeInitInfo> fields(services->CreateDatatypeInitInfo("base", "image"));
    auto* info = CheckCastResult(dynamic_cast<IImageInitInfo*>(fields.get()));
    info->SetColorModel(colorModel);
    info->SetPixelModel(pixelModel);
    info->SetWidth(width);
    info->SetHeight(height);
    info->SetStepSize(step);
    info->SetClear(false);
    if (buffer)
        image.InitWithBuffer(info, const_cast<void*>(buffer));
    else
        image.Init(info);
    return image;
}

}  // namespace

SIZE_2D_INT dispatch::RoiPixels(const CImageImpl& image)
{
    ROI_2D_INT roi;
    image.GetRoi(&roi);
    const std::int32_t colorModel = image.GetColorModel();
    if (colorModel == COLOR_MODEL_YUYV || colorModel == COLOR_MODEL_UYVY)
        return {roi.width / 2, roi.height};
    if (colorModel == COLOR_MODEL_I420 || colorModel == COLOR_MODEL_YV12)
        return {roi.width / 3, roi.height * 2};
    return {roi.width, roi.height};
}

namespace {

std::int64_t RoiElements(const CImageImpl& image)
{
    ROI_2D_INT roi;
    image.GetRoi(&roi);
    return static_cast<std::int64_t>(image.GetElementChannels()) * roi.width * roi.height;
}

}  // namespace

// ---- Buffer and ROI bookkeeping ---------------------------------------------------

std::int64_t Dispatcher::GetRoiOffset() const
{
    return m_owner.ElementOffset(m_owner.m_roi.x, m_owner.m_roi.y, m_owner.m_step);
}

void Dispatcher::UpdateRoi()
{
    m_roiOffset = GetRoiOffset();
    m_roiRowBytes = static_cast<std::int64_t>(m_owner.GetElementChannels()) * m_owner.m_roi.width *
                    BytesPerSample(m_owner.m_layout->GetPixelModel());
}

namespace {

// The row step in use: the allocated one, or the requested one where it holds
// a row and is smaller; a requested step above 0 is replaced by the result.
void TakeRowStep(CImageInitInfoImpl& layout, std::int32_t allocatedStep, std::int64_t rowBytes,
                 std::int32_t& step)
{
    const std::int32_t requested = layout.GetStepSize();
    step = requested >= rowBytes && requested < allocatedStep ? requested : allocatedStep;
    if (requested > 0)
        layout.SetStepSize(step);
}

}  // namespace

void Dispatcher::AllocateBuffer()
{
    CImageInitInfoImpl& layout = *m_owner.m_layout;
    const std::int32_t channels = m_owner.GetElementChannels();
    const std::int32_t bytes = BytesPerSample(layout.GetPixelModel());
    // The stored forms give the buffer's size in 32 bits.
    const std::int32_t step = prim::aligned_step(layout.GetWidth(), channels, bytes);
    // How much the image needs, said with the failure.
    const auto needs = [&](const char* why) {
        const std::uint64_t total = static_cast<std::uint64_t>(std::max(layout.GetWidth(), 0)) *
                                    static_cast<std::uint64_t>(std::max(layout.GetHeight(), 0)) *
                                    static_cast<std::uint64_t>(channels) * static_cast<std::uint64_t>(bytes);
        return std::string(base::BaseMessage(base::MSG_ALLOCATION_FAILED)) + ": an image of " +
               std::to_string(layout.GetWidth()) + " x " + std::to_string(layout.GetHeight()) + " pixels of " +
               std::to_string(channels) + " channels of " + std::to_string(bytes) + " bytes needs " +
               std::to_string(total) + " bytes; " + why;
    };
    // Sized with its row pitch before its memory is taken: a stored or remote
    // shape, a device's frame may ask for any size.
    constexpr std::uint64_t kLargestImage = kLargestBufferBytes;
    const std::uint64_t pitched = static_cast<std::uint64_t>(step) * static_cast<std::uint64_t>(layout.GetHeight());
    if (step == 0 || pitched > kLargestImage)
        throw CMemoryExceptionImpl(needs(("with its rows of " + std::to_string(step) + " bytes it takes " +
                                          std::to_string(pitched) + " bytes, past the largest buffer of " +
                                          std::to_string(kLargestImage) + " bytes")
                                             .c_str())
                                       .c_str());
    std::int32_t allocatedStep = 0;
    void* buffer = prim::malloc_image_bytes(layout.GetWidth(), layout.GetHeight(), channels, bytes, &allocatedStep);
    if (!buffer)
        throw CMemoryExceptionImpl(needs("the system gave no memory for it").c_str());
    m_owner.m_buffer = static_cast<std::uint8_t*>(buffer);
    m_owner.m_allocatedStep = allocatedStep;
    m_owner.m_externalBuffer = false;
    TakeRowStep(layout, allocatedStep, static_cast<std::int64_t>(channels) * layout.GetWidth() * bytes,
                m_owner.m_step);
    UpdateRoi();
}

void Dispatcher::AttachBuffer(void* buffer, std::int32_t step)
{
    CImageInitInfoImpl& layout = *m_owner.m_layout;
    const std::int64_t rowBytes = static_cast<std::int64_t>(m_owner.GetElementChannels()) * layout.GetWidth() *
                                  BytesPerSample(layout.GetPixelModel());
    if (rowBytes > std::numeric_limits<std::int32_t>::max())
        throw BaseError(base::MSG_INVALID_WIDTH);
    // No step: rows that follow each other without padding.
    const std::int32_t allocatedStep = step > 0 ? step : static_cast<std::int32_t>(rowBytes);
    if (allocatedStep < rowBytes)
        throw CLogicExceptionImpl("The row step %d does not hold a row of %lld bytes", static_cast<int>(step),
                                  static_cast<long long>(rowBytes));
    // 16-bit and float samples are read where they are: every row starts on a
    // sample's boundary.
    const std::int32_t sampleBytes = BytesPerSample(layout.GetPixelModel());
    if (allocatedStep % sampleBytes != 0)
        throw CLogicExceptionImpl("The row step %d is not a multiple of the %d bytes of a sample",
                                  static_cast<int>(allocatedStep), static_cast<int>(sampleBytes));
    if (reinterpret_cast<std::uintptr_t>(buffer) % static_cast<std::uintptr_t>(sampleBytes) != 0)
        throw CLogicExceptionImpl("The buffer does not start on a boundary of the %d bytes of a sample",
                                  static_cast<int>(sampleBytes));
    m_owner.m_buffer = static_cast<std::uint8_t*>(buffer);
    m_owner.m_allocatedStep = allocatedStep;
    m_owner.m_externalBuffer = true;
    TakeRowStep(layout, allocatedStep, rowBytes, m_owner.m_step);
    UpdateRoi();
}

void Dispatcher::FreeBuffer()
{
    if (m_owner.m_buffer && !m_owner.m_externalBuffer)
        prim::free_image(m_owner.m_buffer);
    m_owner.m_buffer = nullptr;
}

void Dispatcher::IntersectRoi(const POINT_2D_INT& origin, const SIZE_2D_INT& size)
{
    ROI_2D_INT& roi = m_owner.m_roi;
    const std::int64_t x = std::max(roi.x, origin.x);
    const std::int64_t y = std::max(roi.y, origin.y);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{roi.x} + roi.width, std::int64_t{origin.x} + size.width);
    const std::int64_t bottom =
        std::min<std::int64_t>(std::int64_t{roi.y} + roi.height, std::int64_t{origin.y} + size.height);
    roi = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y),
           static_cast<std::int32_t>(std::max<std::int64_t>(right - x, 0)),
           static_cast<std::int32_t>(std::max<std::int64_t>(bottom - y, 0))};
    UpdateRoi();
}

// ---- Conversions --------------------------------------------------------------------

namespace {

dispatch::ConversionEnds EndsOf(const CImageImpl& image)
{
    return {image.GetColorModel(), image.GetLayoutInitInfo().GetPixelModel(), image.GetBitsPerChannel(),
            dispatch::RoiPixels(image), RoiElements(image)};
}

}  // namespace

void Dispatcher::RunStep(dispatch::ConversionStep step, CImageImpl& from, CImageImpl& into,
                         EInterpolation interpolation, EAlgorithm pixelOption, ELetterboxMode letterbox)
{
    using dispatch::ConversionStep;
    switch (step) {
    case ConversionStep::pixel: into.m_dispatcher->ConvertPixelModel(from, pixelOption); break;
    case ConversionStep::size: into.ResizeLetterboxed(&from, interpolation, letterbox); break;
    case ConversionStep::alpha: into.CopyChannelLayout(&from); break;
    case ConversionStep::colour:
        // Between two models with alpha the source's samples come first (the
        // colour conversion leaves the alpha it finds).
        if (image_conversion::ColourStepCarriesAlpha(from.GetColorModel(), into.GetColorModel())) {
            if (from.GetLayoutInitInfo().GetPixelModel() == PIXEL_MODEL_8U)
                into.m_dispatcher->PasteRoi(from);
            else
                into.m_dispatcher->CopyFromBuffer(from.GetRoiData(), from.m_step);
        }
        into.m_dispatcher->ConvertColorModel(from);
        break;
    }
}

void Dispatcher::Convert(CImageImpl& source, EInterpolation interpolation, EAlgorithm pixelOption,
                         ELetterboxMode letterbox)
{
    using dispatch::ConversionStep;
    CImageImpl& owner = m_owner;
    const std::vector<ConversionStep> steps = dispatch::PlanConversion(EndsOf(source), EndsOf(owner));
    if (steps.empty()) {
        CopyFromBuffer(source.GetRoiData(), source.m_step);
        return;
    }
    // Every step but the last writes into a temporary of the current image's
    // requested fields with the converted one changed; the last into the owner.
    IKernelServices* services = owner.GetKernelServices();
    std::vector<counted<IDatatype>> temporaries;
    CImageImpl* current = &source;
    // Where a resize into a temporary put the letterboxed picture: the
    // owner's ROI becomes that place before the last step writes it, with
    // the rest of its area black, as when the resize is the last step.
    std::optional<ROI_2D_INT> letterboxed;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ConversionStep step = steps[i];
        CImageImpl* target = &owner;
        if (i + 1 == steps.size() && letterboxed && !owner.PlaceLetterboxedPicture(*letterboxed))
            return;
        if (i + 1 < steps.size()) {
            const CImageInitInfoImpl& fields = *current->m_requested;
            std::int32_t colorModel = fields.GetColorModel();
            std::int32_t pixelModel = fields.GetPixelModel();
            std::int32_t width = fields.GetWidth();
            std::int32_t height = fields.GetHeight();
            if (step == ConversionStep::pixel)
                pixelModel = owner.GetPixelModel();
            else if (step == ConversionStep::size)
                width = owner.GetWidth(), height = owner.GetHeight();
            else if (step == ConversionStep::alpha)
                colorModel = ToggleColorModelAlpha(colorModel);
            else
                colorModel = owner.GetColorModel();
            target = &NewImage(services, temporaries, colorModel, pixelModel, width, height, 0, nullptr);
            const ROI_2D_INT keep = step == ConversionStep::pixel  ? source.m_requestedRoi
                                    : step == ConversionStep::size ? owner.m_requestedRoi
                                                                   : current->m_requestedRoi;
            target->SetRoi(keep);
            // A resize after this step reads the pixels around its
            // rectangle: the temporary gets them too (converted as the
            // rectangle is), so that a resize in every colour and pixel
            // model sees what the source holds there.
            if (step != ConversionStep::size &&
                std::find(steps.begin() + std::ptrdiff_t(i) + 1, steps.end(), ConversionStep::size) != steps.end()) {
                // Around the region the temporary keeps of the rectangle (a
                // rectangle partly or wholly past the image is kept within it).
                const ROI_2D_INT grown =
                    dispatch::GrownRegion(target->m_roi, target->GetWidth(), target->GetHeight());
                {
                    CImageImpl& from = *current;
                    const ROI_2D_INT savedRoi = from.m_roi, savedRequested = from.m_requestedRoi;
                    const dispatch::AtScopeExit restore{[&] {
                        from.m_requestedRoi = savedRequested;
                        from.SetLayoutRoi(savedRoi);
                    }};
                    target->SetRoi(grown);
                    if (step != ConversionStep::pixel)
                        from.SetRoi(grown);
                    RunStep(step, from, *target, interpolation, pixelOption, letterbox);
                }
                target->SetRoi(keep);
                current = target;
                continue;
            }
        }
        // A pixel model conversion reads the source at the target's ROI
        // origin: into the owner, whose ROI may lie elsewhere than the
        // current image's, it goes through a temporary of the current
        // image's place, whose ROI is then copied.
        if (step == ConversionStep::pixel && target == &owner &&
            (current->m_roi.x != owner.m_roi.x || current->m_roi.y != owner.m_roi.y)) {
            const CImageInitInfoImpl& fields = *current->m_requested;
            CImageImpl& placed = NewImage(services, temporaries, fields.GetColorModel(), owner.GetPixelModel(),
                                          fields.GetWidth(), fields.GetHeight(), 0, nullptr);
            placed.SetRoi(current->m_requestedRoi);
            placed.m_dispatcher->ConvertPixelModel(*current, pixelOption);
            owner.m_dispatcher->CopyFromBuffer(placed.GetRoiData(), placed.m_step);
            current = &owner;
            continue;
        }
        RunStep(step, *current, *target, interpolation, pixelOption, letterbox);
        if (step == ConversionStep::size && target != &owner)
            letterboxed = target->m_requestedRoi;
        current = target;
    }
}

void Dispatcher::ConvertFromBuffer(const void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                                   std::int32_t colorModel, std::int32_t pixelModel, EInterpolation interpolation,
                                   EAlgorithm pixelOption, ELetterboxMode letterbox)
{
    std::vector<counted<IDatatype>> holder;
    CImageImpl& wrapped =
        NewImage(m_owner.GetKernelServices(), holder, colorModel, pixelModel, width, height, step, buffer);
    Convert(wrapped, interpolation, pixelOption, letterbox);
}

void Dispatcher::ConvertToBuffer(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                                 std::int32_t colorModel, std::int32_t pixelModel, const POINT_2D_INT& roiOrigin,
                                 const SIZE_2D_INT& roiSize, EInterpolation interpolation, EAlgorithm pixelOption,
                                 ELetterboxMode letterbox)
{
    std::vector<counted<IDatatype>> holder;
    CImageImpl& wrapped =
        NewImage(m_owner.GetKernelServices(), holder, colorModel, pixelModel, width, height, step, buffer);
    wrapped.SetRoi({roiOrigin.x, roiOrigin.y, roiSize.width, roiSize.height});
    wrapped.m_dispatcher->Convert(m_owner, interpolation, pixelOption, letterbox);
}

void Dispatcher::ConvertPixelModelFromBuffer(const void* buffer, std::int32_t step, std::int32_t pixelModel,
                                             EAlgorithm pixelOption)
{
    std::vector<counted<IDatatype>> holder;
    CImageImpl& wrapped = NewImage(m_owner.GetKernelServices(), holder, m_owner.GetColorModel(), pixelModel,
                                   m_owner.GetWidth(), m_owner.GetHeight(), step, buffer);
    ConvertPixelModel(wrapped, pixelOption);
}

void Dispatcher::ConvertColorModelFromBuffer(const void* buffer, std::int32_t step, std::int32_t colorModel,
                                             const ROI_2D_INT& rect)
{
    std::vector<counted<IDatatype>> holder;
    CImageImpl& wrapped = NewImage(m_owner.GetKernelServices(), holder, colorModel, m_owner.GetPixelModel(),
                                   m_owner.GetWidth(), m_owner.GetHeight(), step, buffer);
    wrapped.SetRoi(rect);
    ConvertColorModel(wrapped);
}

void Dispatcher::CopyFromAlphaToggledBuffer(const void* buffer, std::int32_t step)
{
    std::vector<counted<IDatatype>> holder;
    CImageImpl& wrapped =
        NewImage(m_owner.GetKernelServices(), holder, ToggleColorModelAlpha(m_owner.GetColorModel()),
                 m_owner.GetPixelModel(), m_owner.GetWidth(), m_owner.GetHeight(), step, buffer);
    CopyChannelLayout(wrapped);
}

// ---- Inverse scalar operations --------------------------------------------------------

namespace {

// value op image in the owner's ROI, through a temporary set to the value.
// The temporary starts as a copy of the owner's ROI, so that what the value
// does not set (alpha) comes back as it was.
template <class Set, class Combine>
void InverseOperation(CImageImpl& owner, Set set, Combine combine)
{
    std::vector<counted<IDatatype>> holder;
    CImageImpl& temporary = NewImage(owner.GetKernelServices(), holder, owner.GetColorModel(), owner.GetPixelModel(),
                                     owner.GetWidth(), owner.GetHeight(), 0, nullptr);
    temporary.CopyFrom(&owner);
    set(temporary);
    combine(temporary);
    owner.CopyFrom(&temporary);
}

}  // namespace

void Dispatcher::SubtractInverseDouble(double value)
{
    InverseOperation(m_owner, [&](CImageImpl& t) { t.SetDouble(value); }, [&](CImageImpl& t) { t.Subtract(&m_owner); });
}

void Dispatcher::DivideInverseDouble(double value)
{
    InverseOperation(m_owner, [&](CImageImpl& t) { t.SetDouble(value); }, [&](CImageImpl& t) { t.Divide(&m_owner); });
}

void Dispatcher::SubtractInverseInt(std::int32_t value)
{
    InverseOperation(m_owner, [&](CImageImpl& t) { t.SetInt(value); }, [&](CImageImpl& t) { t.Subtract(&m_owner); });
}

void Dispatcher::DivideInverseInt(std::int32_t value)
{
    InverseOperation(m_owner, [&](CImageImpl& t) { t.SetInt(value); }, [&](CImageImpl& t) { t.Divide(&m_owner); });
}

void Dispatcher::Exp() { throw BaseError(base::MSG_NOT_IMPLEMENTED); }

void Dispatcher::Compare(CImageImpl& source, prim::Cmp code)
{
    throw CLogicExceptionImpl("IPixelwiseComparionOp not implemented yet");
}

// ---- Single samples --------------------------------------------------------------------

namespace {

template <class T>
double ReadSample(const std::uint8_t* address)
{
    T sample;
    std::memcpy(&sample, address, sizeof sample);
    return static_cast<double>(sample);
}

template <class T>
void WriteSample(std::uint8_t* address, double value)
{
    T sample;
    if constexpr (std::is_floating_point_v<T>)
        sample = static_cast<T>(value);
    else
        sample = static_cast<T>(dispatch::TruncateToInt64(value));  // kept to the sample's width
    std::memcpy(address, &sample, sizeof sample);
}

}  // namespace

std::int64_t Dispatcher::LayoutRowBytes() const
{
    return static_cast<std::int64_t>(m_owner.GetElementChannels()) * m_owner.m_layout->GetWidth() *
           BytesPerSample(m_owner.m_layout->GetPixelModel());
}

std::uint8_t* Dispatcher::SampleAddress(std::int32_t row, std::int64_t byteInRow) const
{
    if (row < 0 || row >= m_owner.m_layout->GetHeight())
        throw CLogicExceptionImpl("%s", kInvalidRow);
    if (byteInRow < 0 || byteInRow >= LayoutRowBytes())
        throw CLogicExceptionImpl("%s", kInvalidColumn);
    return m_owner.m_buffer + static_cast<std::int64_t>(row) * m_owner.m_step + byteInRow;
}

double Dispatcher::GetPixel(std::int32_t row, std::int32_t column, std::int32_t channel)
{
    const std::int32_t channels = m_owner.GetElementChannels();
    if (channel < 0 || channel >= channels)
        throw BaseError(base::MSG_INVALID_CHANNEL);
    const std::int32_t pixelModel = m_owner.m_layout->GetPixelModel();
    const std::int64_t bytes = BytesPerSample(pixelModel);
    const std::uint8_t* address = SampleAddress(row, (std::int64_t{column} * channels + channel) * bytes);
    switch (pixelModel) {
    case PIXEL_MODEL_8U: return ReadSample<std::uint8_t>(address) / FullScale(pixelModel);
    case PIXEL_MODEL_16U: return ReadSample<std::uint16_t>(address) / FullScale(pixelModel);
    case PIXEL_MODEL_16S: return ReadSample<std::int16_t>(address) / FullScale(pixelModel);
    default: return ReadSample<float>(address);
    }
}

void Dispatcher::SetPixel(std::int32_t row, std::int32_t column, std::int32_t channel, double value)
{
    const std::int32_t channels = m_owner.GetElementChannels();
    if (channel < 0 || channel >= channels)
        throw BaseError(base::MSG_INVALID_CHANNEL);
    const std::int32_t pixelModel = m_owner.m_layout->GetPixelModel();
    const std::int64_t bytes = BytesPerSample(pixelModel);
    std::uint8_t* address = SampleAddress(row, (std::int64_t{column} * channels + channel) * bytes);
    const double scaled = value * FullScale(pixelModel);
    switch (pixelModel) {
    case PIXEL_MODEL_8U: WriteSample<std::uint8_t>(address, scaled); break;
    case PIXEL_MODEL_16U: WriteSample<std::uint16_t>(address, scaled); break;
    case PIXEL_MODEL_16S: WriteSample<std::int16_t>(address, scaled); break;
    default: WriteSample<float>(address, value); break;
    }
}

// ---- Filters ----------------------------------------------------------------------------

void Dispatcher::FilterMedian(CImageImpl& source, const SIZE_2D_INT& mask, const POINT_2D_INT& anchor)
{
    NotImplemented();
}

// ---- Filled shapes ----------------------------------------------------------------------

void Dispatcher::FillRectangle(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha)
{
    const double width = m_owner.m_layout->GetWidth();
    const double height = m_owner.m_layout->GetHeight();
    FillRectanglePixels({dispatch::TruncateToInt32(rect.x * width), dispatch::TruncateToInt32(rect.y * height),
                         dispatch::TruncateToInt32(rect.width * width),
                         dispatch::TruncateToInt32(rect.height * height)},
                        color, alpha);
}

void Dispatcher::FillRectanglePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha)
{
    const ROI_2D_INT saved = m_owner.m_roi;
    const dispatch::AtScopeExit restore{[&] { m_owner.SetLayoutRoi(saved); }};
    IntersectRoi({rect.x, rect.y}, {rect.width, rect.height});
    if (!m_owner.IsRoiEmpty())
        Fill(color.r, color.g, color.b, alpha);
}

void Dispatcher::DrawFrame(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha, std::int32_t thickness)
{
    const double width = m_owner.m_layout->GetWidth();
    const double height = m_owner.m_layout->GetHeight();
    DrawFramePixels({dispatch::TruncateToInt32(rect.x * width), dispatch::TruncateToInt32(rect.y * height),
                     dispatch::TruncateToInt32(rect.width * width), dispatch::TruncateToInt32(rect.height * height)},
                    color, alpha, thickness);
}

void Dispatcher::DrawFramePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha, std::int32_t thickness)
{
    if (thickness == 0)
        return;
    // In 64 bits, then limited: a frame far outside the image meets no ROI.
    const auto cut = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                                  std::numeric_limits<std::int32_t>::max()));
    };
    const std::int64_t x = rect.x, y = rect.y, w = rect.width, h = rect.height, t = thickness;
    const ROI_2D_INT sides[] = {
        {cut(x - t), cut(y - t), cut(t), cut(h + 2 * t)},
        {cut(x + w), cut(y - t), cut(t), cut(h + 2 * t)},
        {cut(x), cut(y - t), cut(w), cut(t)},
        {cut(x), cut(y + h), cut(w), cut(t)},
    };
    for (const ROI_2D_INT& side : sides)
        FillRectanglePixels(side, color, alpha);
}

// ---- Codes --------------------------------------------------------------------------------

void Dispatcher::NotImplemented() { throw std::logic_error(base::BaseMessage(base::MSG_NOT_IMPLEMENTED)); }

prim::Interp Dispatcher::ToIppInterpolation(std::int32_t selector)
{
    switch (selector) {
    case INTERPOLATION_NEAREST: return prim::Interp::Nearest;
    case INTERPOLATION_LINEAR: return prim::Interp::Linear;
    case INTERPOLATION_CUBIC: return prim::Interp::Cubic;
    case INTERPOLATION_SUPER_SAMPLING: return prim::Interp::Super;
    default:
        throw CLogicExceptionImpl("Invalid interpolation %d: 0 (nearest), 1 (linear), 2 (cubic) or 3 "
                                  "(super-sampling)\n",
                                  static_cast<int>(selector));
    }
}

prim::Hint Dispatcher::ToIppHint(std::int32_t pixelOption)
{
    switch (pixelOption) {
    case ALGORITHM_FAST: return prim::Hint::Fast;
    case ALGORITHM_AUTOMATIC:
    case ALGORITHM_ACCURATE: return prim::Hint::Accurate;
    default:
        throw CLogicExceptionImpl("Invalid pixel conversion algorithm %d: 0 (automatic), 1 (fast) or 2 (accurate)\n",
                                  static_cast<int>(pixelOption));
    }
}

prim::AlphaOp Dispatcher::ToIppAlphaType(std::int32_t alphaType)
{
    return alphaType >= 1 && alphaType <= 5 ? static_cast<prim::AlphaOp>(alphaType) : prim::AlphaOp::Over;
}

}  // namespace Qev
