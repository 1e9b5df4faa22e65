// The format-independent part of the CUDA image dispatcher: jobs, memory,
// transfers, the region of interest, the conversion pipeline, resizing with
// mattes, placing, the in-place mirror and the rectangle frame.
#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"

#include <algorithm>
#include <optional>
#include <array>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "catalogs/cuda/dispatcher/regions.h"
#include "common/graphics/rects.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "sdk/image_conversion_plan.h"

namespace Qev {

namespace cr = cuda_runtime;

void CheckCuda(std::int32_t status)
{
    if (status != 0)
        throw std::runtime_error("CUDA ERROR " + std::to_string(status));
}

cuda_image_dispatcher::cuda_image_dispatcher(std::int32_t width, std::int32_t height, std::int32_t colorModel,
                                             std::int32_t pixelModel)
    : m_width(width), m_height(height), m_colorModel(colorModel), m_pixelModel(pixelModel)
{
}

cuda_image_dispatcher::~cuda_image_dispatcher()
{
    // Nothing can be reported from here: the statuses of the frees are lost.
    if (m_buffer && !m_borrowed)
        cr::cudaFree(m_buffer);
    if (m_drawColor)
        cr::cudaFree(m_drawColor);
    if (m_processor)
        m_processor->Release();
}

std::int32_t cuda_image_dispatcher::RegisterJob(Job job)
{
    const std::lock_guard lock(m_jobLock);
    const std::int32_t id = ++m_lastJobId;
    m_jobs.emplace(id, std::move(job));
    return id;
}

cuda_image_dispatcher::Job cuda_image_dispatcher::TakeJob(std::int32_t jobId)
{
    const std::lock_guard lock(m_jobLock);
    const auto found = m_jobs.find(jobId);
    if (found == m_jobs.end())
        return nullptr;
    Job job = std::move(found->second);
    m_jobs.erase(found);
    return job;
}

void cuda_image_dispatcher::Execute(std::int32_t*, std::int32_t jobId)
{
    // Called unlocked, so that the job may register further jobs.
    if (const Job job = TakeJob(jobId))
        job();
}

void cuda_image_dispatcher::Release(std::int32_t jobId)
{
    // The job (and the handles it holds, perhaps the last one to this
    // dispatcher) goes here, after the lock.
    TakeJob(jobId);
}

std::size_t cuda_image_dispatcher::PendingJobs() const
{
    const std::lock_guard lock(m_jobLock);
    return m_jobs.size();
}

void cuda_image_dispatcher::KeepProcessor(ICUDAProcessor* processor)
{
    if (processor)
        processor->AddRef();
    if (m_processor)
        m_processor->Release();
    m_processor = processor;
    const std::int32_t* settings = processor ? processor->GetLaunchSettings() : nullptr;
    for (int i = 0; i < 3; ++i)
        m_blockSize[i] = settings ? settings[i] : 0;
}

void cuda_image_dispatcher::Attach(ICUDAProcessor* processor, void* device, std::int32_t pitch)
{
    KeepProcessor(processor);
    if (m_buffer && !m_borrowed && m_buffer != device)
        CheckCuda(cr::cudaFree(m_buffer));
    m_buffer = static_cast<unsigned char*>(device);
    m_pitch = pitch;
    m_borrowed = true;
    ResetRoi();
}

void cuda_image_dispatcher::Allocate(ICUDAProcessor* processor, bool cleared)
{
    KeepProcessor(processor);
    if (m_buffer && !m_borrowed)
        CheckCuda(cr::cudaFree(m_buffer));
    m_buffer = nullptr;
    m_borrowed = false;
    m_origin = nullptr;
    void* buffer = nullptr;
    std::size_t pitch = 0;
    // The row's bytes in full width: a row too long for the device fails
    // there rather than wrapping here.
    const std::size_t rowBytes = static_cast<std::size_t>(m_width < 0 ? 0 : m_width) *
                                 static_cast<std::size_t>(GetLineBytes(1));
    CheckCuda(cr::cudaMallocPitch(&buffer, &pitch, rowBytes, static_cast<std::size_t>(m_height < 0 ? 0 : m_height)));
    if (pitch > static_cast<std::size_t>(INT32_MAX)) {
        cr::cudaFree(buffer);
        CheckCuda(cr::cudaErrorInvalidPitchValue);
    }
    m_buffer = static_cast<unsigned char*>(buffer);
    m_pitch = static_cast<std::int32_t>(pitch);
    if (cleared)
        CheckCuda(
            cr::cudaMemset2D(m_buffer, pitch, 0, rowBytes, static_cast<std::size_t>(m_height < 0 ? 0 : m_height)));
    ResetRoi();
}

void cuda_image_dispatcher::Release()
{
    unsigned char* buffer = std::exchange(m_buffer, nullptr);
    const bool borrowed = std::exchange(m_borrowed, false);
    m_origin = nullptr;
    unsigned char* drawColor = std::exchange(m_drawColor, nullptr);
    if (m_processor)
        std::exchange(m_processor, nullptr)->Release();
    if (buffer && !borrowed)
        CheckCuda(cr::cudaFree(buffer));
    if (drawColor)
        CheckCuda(cr::cudaFree(drawColor));
}

void cuda_image_dispatcher::Swap(cuda_image_dispatcher& other)
{
    std::swap(m_buffer, other.m_buffer);
    std::swap(m_borrowed, other.m_borrowed);
    std::swap(m_pitch, other.m_pitch);
    std::swap(m_roi, other.m_roi);
    std::swap(m_effective, other.m_effective);
    std::swap(m_origin, other.m_origin);
}

ROI_2D_INT cuda_image_dispatcher::Span(const cuda_image_dispatcher& other) const
{
    return ROI_2D_INT{0, 0, std::max(0, std::min(m_effective.width, other.m_effective.width)),
                      std::max(0, std::min(m_effective.height, other.m_effective.height))};
}

void cuda_image_dispatcher::CopyRegionFrom(const cuda_image_dispatcher& source)
{
    const ROI_2D_INT span = Span(source);
    if (span.width <= 0 || span.height <= 0 || !m_origin || !source.m_origin)
        return;
    CheckCuda(cr::cudaMemcpy2D(m_origin, static_cast<std::size_t>(m_pitch), source.m_origin,
                               static_cast<std::size_t>(source.m_pitch),
                               static_cast<std::size_t>(GetLineBytes(span.width)),
                               static_cast<std::size_t>(span.height), cr::cudaMemcpyDeviceToDevice));
}

void cuda_image_dispatcher::CopyFrom(cuda_image_dispatcher& source)
{
    m_roi = source.m_roi;
    UpdateRoi();
    CopyRegionFrom(source);
}

void cuda_image_dispatcher::CopyFromBuffer(const void* host, std::int32_t hostPitch)
{
    ResetRoi();
    CheckCuda(cr::cudaMemcpy2D(m_buffer, static_cast<std::size_t>(m_pitch), host, static_cast<std::size_t>(hostPitch),
                               static_cast<std::size_t>(GetLineBytes(m_width)), static_cast<std::size_t>(m_height),
                               cr::cudaMemcpyHostToDevice));
}

void cuda_image_dispatcher::CopyToBuffer(void* host, std::int32_t hostPitch)
{
    if (RegionEmpty())
        return;
    CheckCuda(cr::cudaMemcpy2D(host, static_cast<std::size_t>(hostPitch), m_origin, static_cast<std::size_t>(m_pitch),
                               static_cast<std::size_t>(GetLineBytes(m_effective.width)),
                               static_cast<std::size_t>(m_effective.height), cr::cudaMemcpyDeviceToHost));
}

void cuda_image_dispatcher::SetRoi(const ROI_2D_INT& region)
{
    m_roi = region;
    UpdateRoi();
}

void cuda_image_dispatcher::ResetRoi() { SetRoi(ROI_2D_INT{0, 0, m_width, m_height}); }

void cuda_image_dispatcher::IntersectRoi(const ROI_2D_INT& region)
{
    // The region worked on, as the host image's ROI is.
    m_roi = Intersect(m_effective, region);
    UpdateRoi();
}

void cuda_image_dispatcher::UpdateRoi()
{
    // The host image's region for the same rectangle (sdk/image_conversion_plan.h).
    m_effective = image_conversion::ClampedRegion(m_roi, m_width, m_height);
    if (m_effective.width < 0 || m_effective.height < 0)
        m_effective.width = m_effective.height = 0;
    m_origin = m_buffer ? GetPixelAddress(m_buffer, POINT_2D_INT{m_effective.x, m_effective.y}, m_pitch) : nullptr;
}

unsigned char* cuda_image_dispatcher::GetPixelAddress(unsigned char* base, const POINT_2D_INT& point,
                                                      std::int32_t pitch) const
{
    return base + static_cast<std::ptrdiff_t>(point.y) * pitch + GetLineBytes(point.x);
}

void cuda_image_dispatcher::UploadDrawColor(const void* pixel)
{
    const auto bytes = static_cast<std::size_t>(GetLineBytes(1));
    if (!m_drawColor) {
        void* buffer = nullptr;
        CheckCuda(cr::cudaMalloc(&buffer, bytes));
        m_drawColor = static_cast<unsigned char*>(buffer);
    }
    CheckCuda(cr::cudaMemcpy(m_drawColor, pixel, bytes, cr::cudaMemcpyHostToDevice));
}

namespace {

image_conversion::ConversionEnds EndsOf(const cuda_image_dispatcher& image)
{
    const ROI_2D_INT region = image.GetEffectiveRoi();
    return {image.ColorModel(), image.PixelModel(), image.PixelModel() == PIXEL_MODEL_32F ? 32 : 8,
            SIZE_2D_INT{region.width, region.height},
            std::int64_t{region.width} * region.height * image.Channels()};
}

}  // namespace

// Placed (the image's own conversions), the steps and their order are the
// host image's, and so are the regions of the intermediates: a new pixel
// model keeps the source's region, a resize gives the target's, a new
// channel layout or colour model keeps the region of the image it starts
// from; the last step writes into this image's region. Otherwise (the
// display, the text outlines) one step per difference, in the order size,
// pixel model, colour model, through intermediates of whole regions.
void cuda_image_dispatcher::ConvertFrom(cuda_image_dispatcher& source, EInterpolation interpolation,
                                        EAlgorithm algorithm, ELetterboxMode letterbox, bool placed)
{
    using image_conversion::ConversionStep;
    if (&source == this)
        return;
    std::vector<ConversionStep> steps;
    if (placed) {
        steps = image_conversion::PlanConversion(EndsOf(source), EndsOf(*this));
    } else {
        if (m_effective.width != source.m_effective.width || m_effective.height != source.m_effective.height)
            steps.push_back(ConversionStep::size);
        if (m_pixelModel != source.m_pixelModel)
            steps.push_back(ConversionStep::pixel);
        if (m_colorModel != source.m_colorModel)
            steps.push_back(ConversionStep::colour);
    }
    if (steps.empty()) {
        placed ? CopyRegionFrom(source) : CopyFrom(source);
        return;
    }
    // The intermediates live until the conversion ends.
    std::vector<cuda_image_dispatcher_ptr> intermediates;
    cuda_image_dispatcher* current = &source;
    // Where a resize into an intermediate put the letterboxed picture: this
    // image's region becomes that place before the last step writes it, with
    // the rest of its area black, as when the resize is the last step.
    std::optional<ROI_2D_INT> letterboxed;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const ConversionStep step = steps[i];
        cuda_image_dispatcher* next = this;
        if (i + 1 == steps.size() && letterboxed && !PlaceLetterboxed(*letterboxed))
            return;
        if (i + 1 < steps.size()) {
            std::int32_t colorModel = current->m_colorModel;
            std::int32_t pixelModel = current->m_pixelModel;
            std::int32_t width = current->m_width;
            std::int32_t height = current->m_height;
            if (step == ConversionStep::pixel)
                pixelModel = m_pixelModel;
            else if (step == ConversionStep::size)
                width = m_width, height = m_height;
            else if (step == ConversionStep::alpha)
                colorModel = ToggleColorModelAlpha(colorModel);
            else
                colorModel = m_colorModel;
            intermediates.push_back(CreateAllocated(width, height, colorModel, pixelModel, m_processor));
            next = intermediates.back().get();
            if (placed) {
                const ROI_2D_INT keep = step == ConversionStep::pixel  ? source.m_roi
                                        : step == ConversionStep::size ? m_roi
                                                                       : current->m_roi;
                next->SetRoi(keep);
                // A resize after this step reads the pixels around its
                // rectangle: the intermediate gets them too, so that a
                // resize in every colour and pixel model sees what the
                // source holds there.
                if (step != ConversionStep::size &&
                    std::find(steps.begin() + std::ptrdiff_t(i) + 1, steps.end(), ConversionStep::size) !=
                        steps.end()) {
                    const ROI_2D_INT grown = image_conversion::GrownRegion(next->m_effective, width, height);
                    const ROI_2D_INT saved = current->m_roi;
                    current->SetRoi(grown);
                    next->SetRoi(grown);
                    try {
                        RunStep(step, *current, *next, interpolation, algorithm, letterbox, placed);
                    } catch (...) {
                        current->SetRoi(saved);
                        throw;
                    }
                    current->SetRoi(saved);
                    next->SetRoi(keep);
                    current = next;
                    continue;
                }
            }
        }
        RunStep(step, *current, *next, interpolation, algorithm, letterbox, placed);
        if (placed && step == ConversionStep::size && next != this)
            letterboxed = next->m_roi;
        current = next;
    }
}

void cuda_image_dispatcher::RunStep(image_conversion::ConversionStep step, cuda_image_dispatcher& from,
                                    cuda_image_dispatcher& into, EInterpolation interpolation, EAlgorithm algorithm,
                                    ELetterboxMode letterbox, bool placed)
{
    using image_conversion::ConversionStep;
    switch (step) {
    case ConversionStep::pixel: into.ConvertPixelModelFrom(from, algorithm); break;
    case ConversionStep::size:
        placed ? into.PlaceResizedFrom(from, interpolation, letterbox) : into.ResizeFrom(from, interpolation, letterbox);
        break;
    case ConversionStep::alpha: into.ConvertColorModelFrom(from, algorithm); break;
    case ConversionStep::colour:
        if (image_conversion::ColourStepCarriesAlpha(from.ColorModel(), into.ColorModel()))
            into.CopyRegionFrom(from);
        into.ConvertColorModelFrom(from, algorithm);
        break;
    }
}

bool cuda_image_dispatcher::PlaceLetterboxed(const ROI_2D_INT& picture)
{
    const IntRect area = ToRect(m_effective);
    if (IsEmptyRect(area))
        return false;
    std::array<IntRect, 4> mattes;
    GetMatteRects(ToRect(picture), area, mattes.data(), static_cast<std::int32_t>(mattes.size()));
    for (const IntRect& matte : mattes)
        if (!IsEmptyRect(matte))
            FillRectangle(ToRoi(matte), RGBCOLOR{0.0, 0.0, 0.0}, 1.0);
    SetRoi(picture);
    return true;
}

void cuda_image_dispatcher::ResizeRegionFrom(cuda_image_dispatcher& source, const ROI_2D_INT& sourceRegion,
                                             const ROI_2D_INT& destinationRegion, EInterpolation interpolation,
                                             ELetterboxMode letterbox)
{
    IntRect visible;
    IntRect placed;
    ComputeLetterboxedRects(ToRect(sourceRegion), ToRect(source.m_effective), ToRect(destinationRegion),
                            ToRect(m_effective), letterbox, visible, placed);
    const IntRect clip = IntersectRect(ToRect(destinationRegion), ToRect(m_effective));
    std::array<IntRect, 4> mattes;
    GetMatteRects(placed, clip, mattes.data(), static_cast<std::int32_t>(mattes.size()));
    for (const IntRect& matte : mattes)
        if (!IsEmptyRect(matte))
            FillRectangle(ToRoi(matte), RGBCOLOR{0.0, 0.0, 0.0}, 1.0);
    ScaleRegionFrom(source, ToRoi(visible), ToRoi(placed), interpolation);
}

void cuda_image_dispatcher::ResizeFrom(cuda_image_dispatcher& source, EInterpolation interpolation,
                                       ELetterboxMode letterbox)
{
    ResizeRegionFrom(source, source.m_roi, m_roi, interpolation, letterbox);
}

void cuda_image_dispatcher::PlaceResizedFrom(cuda_image_dispatcher& source, EInterpolation interpolation,
                                             ELetterboxMode letterbox)
{
    // The source's region is the picture, placed into this image's region as
    // the letterbox mode says, as the host image places it.
    IntRect visible;
    IntRect placed;
    const IntRect picture = ToRect(source.m_effective);
    ComputeLetterboxedRects(picture, picture, ToRect(m_effective), ToRect(m_effective), letterbox, visible, placed);
    const IntRect area = ToRect(m_effective);
    if (IsEmptyRect(area))
        return;
    std::array<IntRect, 4> mattes;
    GetMatteRects(placed, area, mattes.data(), static_cast<std::int32_t>(mattes.size()));
    for (const IntRect& matte : mattes)
        if (!IsEmptyRect(matte))
            FillRectangle(ToRoi(matte), RGBCOLOR{0.0, 0.0, 0.0}, 1.0);
    if (IsEmptyRect(visible) || IsEmptyRect(placed))
        return;
    ScaleRegionFrom(source, ToRoi(visible), ToRoi(placed), interpolation);
    SetRoi(ToRoi(placed));
}

namespace {

// The image itself when its region of interest has the region's size, else a
// new one of that size (its own models, on the processor) resized from it.
cuda_image_dispatcher_ptr Fitted(cuda_image_dispatcher& image, const ROI_2D_INT& region, ICUDAProcessor* processor,
                                 cuda_image_dispatcher*& use)
{
    const ROI_2D_INT roi = image.GetRoi();
    if (roi.width == region.width && roi.height == region.height) {
        use = &image;
        return nullptr;
    }
    cuda_image_dispatcher_ptr fitted =
        CreateAllocated(region.width, region.height, image.ColorModel(), image.PixelModel(), processor);
    fitted->ResizeFrom(image, INTERPOLATION_LINEAR, 0);
    use = fitted.get();
    return fitted;
}

}  // namespace

void cuda_image_dispatcher::PlaceResizedWithMask(cuda_image_dispatcher& source, cuda_image_dispatcher& mask,
                                                 double alpha, const ROI_2D_INT& region)
{
    const ROI_2D_INT clip = Intersect(m_effective, region);
    if (clip.width <= 0 || clip.height <= 0)
        return;
    cuda_image_dispatcher* fittedSource = nullptr;
    cuda_image_dispatcher* fittedMask = nullptr;
    const cuda_image_dispatcher_ptr ownSource = Fitted(source, region, m_processor, fittedSource);
    const cuda_image_dispatcher_ptr ownMask = Fitted(mask, region, m_processor, fittedMask);
    const cuda_image_dispatcher_ptr view =
        CreateAttached(GetPixelAddress(m_buffer, POINT_2D_INT{clip.x, clip.y}, m_pitch), clip.width, clip.height,
                       m_pitch, m_colorModel, m_pixelModel, m_processor);
    const cuda_image_dispatcher_ptr shown = fittedSource->ShownPart(clip, region);
    const cuda_image_dispatcher_ptr shownMask = fittedMask->ShownPart(clip, region);
    view->AlphaComposeWithMask(*shown, alpha, *shownMask);
}

cuda_image_dispatcher_ptr cuda_image_dispatcher::ShownPart(const ROI_2D_INT& clip, const ROI_2D_INT& region)
{
    const POINT_2D_INT at{m_effective.x + clip.x - region.x, m_effective.y + clip.y - region.y};
    return CreateAttached(GetPixelAddress(m_buffer, at, m_pitch), clip.width, clip.height, m_pitch, m_colorModel,
                          m_pixelModel, m_processor);
}

void cuda_image_dispatcher::PlaceResized(cuda_image_dispatcher& source, double alpha, const ROI_2D_INT& region)
{
    const ROI_2D_INT clip = Intersect(m_effective, region);
    if (clip.width <= 0 || clip.height <= 0)
        return;
    cuda_image_dispatcher* fittedSource = nullptr;
    const cuda_image_dispatcher_ptr ownSource = Fitted(source, region, m_processor, fittedSource);
    const cuda_image_dispatcher_ptr view =
        CreateAttached(GetPixelAddress(m_buffer, POINT_2D_INT{clip.x, clip.y}, m_pitch), clip.width, clip.height,
                       m_pitch, m_colorModel, m_pixelModel, m_processor);
    view->AlphaCompose(*fittedSource->ShownPart(clip, region), alpha);
}

void cuda_image_dispatcher::Mirror(EAxis axis)
{
    if (RegionEmpty())
        return;
    const cuda_image_dispatcher_ptr mirrored = CreateAllocated(m_width, m_height, m_colorModel, m_pixelModel, m_processor);
    // The pixels outside a region come along into the new buffer, as the
    // host image keeps them.
    if (m_effective.x != 0 || m_effective.y != 0 || m_effective.width != m_width || m_effective.height != m_height)
        CheckCuda(cr::cudaMemcpy2D(mirrored->m_buffer, static_cast<std::size_t>(mirrored->m_pitch), m_buffer,
                                   static_cast<std::size_t>(m_pitch), static_cast<std::size_t>(GetLineBytes(m_width)),
                                   static_cast<std::size_t>(m_height), cr::cudaMemcpyDeviceToDevice));
    mirrored->MirrorFrom(*this, axis);
    Swap(*mirrored);
}

void cuda_image_dispatcher::FillRectangle(const ROI_2D_DOUBLE& region, const RGBCOLOR& colour, double alpha)
{
    FillRectangle(ToRoi(ScaleRect(RealRect{region.x, region.y, region.width, region.height}, m_width, m_height)),
                  colour, alpha);
}

void cuda_image_dispatcher::DrawRectangleFrame(const ROI_2D_INT& region, const RGBCOLOR& colour, double alpha,
                                               std::int32_t thickness)
{
    if (thickness == 0)
        return;
    const std::int32_t t = thickness;
    const ROI_2D_INT strips[] = {
        {region.x - t, region.y - t, t, region.height + 2 * t},
        {region.x + region.width, region.y - t, t, region.height + 2 * t},
        {region.x, region.y - t, region.width, t},
        {region.x, region.y + region.height, region.width, t},
    };
    for (const ROI_2D_INT& strip : strips) {
        const ROI_2D_INT clipped = Intersect(strip, m_effective);
        if (clipped.width > 0 && clipped.height > 0)
            FillRectangle(clipped, colour, alpha);
    }
}

void cuda_image_dispatcher::DrawRectangleFrame(const ROI_2D_DOUBLE& region, const RGBCOLOR& colour, double alpha,
                                               std::int32_t thickness)
{
    DrawRectangleFrame(
        ToRoi(ScaleRect(RealRect{region.x, region.y, region.width, region.height}, m_width, m_height)), colour,
        alpha, thickness);
}

}  // namespace Qev
