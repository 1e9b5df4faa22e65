#pragma once
// The CUDA image dispatcher: the device memory of one CUDA image, its region
// of interest and every pixel operation on it, for one fixed format (pixel
// model 8-bit or float, colour model BW, RGB, BGR, BGRA or RGBA).
//
// An image turns each of its operations into a job (a call of one operation
// here, bound with its arguments and a shared handle to this dispatcher),
// registers it (RegisterJob) and hands this dispatcher as an IJob, with the
// job's number, to a CUDA processor: its worker thread runs the job (Execute)
// or discards it (Release with a number). So every operation below runs on
// the processor's thread; the temporary dispatchers an operation makes run
// their operations directly on that thread.
//
// Values that reach a kernel: in 8-bit formats a double v (an int v alike)
// stands for trunc(v x 255). Added and subtracted values keep their sign and
// the result saturates (AddDouble(1.5) adds 382 clipped at 255, AddDouble(-0.1)
// subtracts 25); values that are stored or compared (Set, thresholds and their
// replacements, the other scalar operations, alpha, the draw colour) are
// limited to 0..255. Float formats take the nearest float.
//
// Failures: every runtime call and every kernel launch that does not return
// 0 throws std::runtime_error "CUDA ERROR <code>"; a format other than the
// ten throws "NOT SUPPORTED YET"; a mask with neither one channel nor the
// image's own count throws "alpha_compose_with_mask -- unexpected number of
// channels of the mask image". Empty regions, kernel sizes below 1, a frame
// thickness of 0, unsupported source models and unknown mirror axes make an
// operation do nothing.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "catalogs/cuda_computing_device/cuda_processor.h"
#include "common/base/win32.h"
#include "sdk/image_conversion_plan.h"
#include "qev/BaseValueTypes.h"

namespace Qev {

class IBlock;

// A frame that Display drew for a block's window: width x height pixels of
// four bytes (red, green, blue, 255), top row first. Empty when nothing was
// drawn.
struct cuda_display_frame {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;
};

class cuda_image_dispatcher;
using cuda_image_dispatcher_ptr = std::shared_ptr<cuda_image_dispatcher>;

// The operations of the same shape that each format's class implements once.
enum class ECudaImageOperation : std::int32_t {
    // with a second image
    Add, Subtract, SubtractAbsolute, Multiply, Divide, Max, Min,
    GreaterThan, GreaterThanOrEqualTo, EqualTo, DifferentFrom, LessThan, LessThanOrEqualTo,
    // with a value
    AddValue, SubtractValue, MaxValue, MinValue, MultiplyValue, SubtractInverseValue, DivideValue,
    DivideInverseValue, SetValue,
    // by itself
    Sqrt, Square, Abs, Exp,
};

class cuda_image_dispatcher : public IJob, public std::enable_shared_from_this<cuda_image_dispatcher> {
public:
    using Job = std::function<void()>;

    cuda_image_dispatcher(const cuda_image_dispatcher&) = delete;
    cuda_image_dispatcher& operator=(const cuda_image_dispatcher&) = delete;
    virtual ~cuda_image_dispatcher();

    // Jobs. RegisterJob stores the job under the next id (the first is 1).
    // Execute takes the job of that id out of the table and, unlocked, calls
    // it (an id not in the table: nothing); Release(id) discards it uncalled.
    std::int32_t RegisterJob(Job job);
    void Execute(std::int32_t* launchSettings, std::int32_t jobId) override;
    void Release(std::int32_t jobId) override;
    std::size_t PendingJobs() const;

    // Memory. Attach borrows a buffer (never freed here); Allocate obtains a
    // pitched one. Both keep the processor and its thread-block size and set
    // the region of interest to the whole image. Release frees an owned
    // buffer and the draw colour, and lets the processor go.
    void Attach(ICUDAProcessor* processor, void* device, std::int32_t pitch);
    // Cleared, the new memory is black and transparent, as a new host image
    // is (the image's own; intermediates are written before they are read).
    void Allocate(ICUDAProcessor* processor, bool cleared = false);
    void Release();

    // Transfers.
    void Swap(cuda_image_dispatcher& other);
    void CopyFrom(cuda_image_dispatcher& source);
    void CopyFromBuffer(const void* host, std::int32_t hostPitch);
    void CopyToBuffer(void* host, std::int32_t hostPitch);

    // The region of interest as requested, and clipped to the image.
    void SetRoi(const ROI_2D_INT& region);
    void ResetRoi();
    ROI_2D_INT GetRoi() const { return m_roi; }
    ROI_2D_INT GetEffectiveRoi() const { return m_effective; }
    void IntersectRoi(const ROI_2D_INT& region);

    // Pixel operations with a second image (its region intersected with this
    // one's first; the narrowed region stays).
    void Add(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::Add, other); }
    void Subtract(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::Subtract, other); }
    void SubtractAbsolute(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::SubtractAbsolute, other); }
    void Multiply(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::Multiply, other); }
    void Divide(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::Divide, other); }
    void Max(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::Max, other); }
    void Min(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::Min, other); }
    void GreaterThan(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::GreaterThan, other); }
    void GreaterThanOrEqualTo(cuda_image_dispatcher& other)
    {
        Binary(ECudaImageOperation::GreaterThanOrEqualTo, other);
    }
    void EqualTo(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::EqualTo, other); }
    void DifferentFrom(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::DifferentFrom, other); }
    void LessThan(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::LessThan, other); }
    void LessThanOrEqualTo(cuda_image_dispatcher& other) { Binary(ECudaImageOperation::LessThanOrEqualTo, other); }

    // In place, with a value (double, or int where 1 is full scale).
    void AddDouble(double v) { Scalar(ECudaImageOperation::AddValue, v); }
    void SubtractDouble(double v) { Scalar(ECudaImageOperation::SubtractValue, v); }
    void MaxDouble(double v) { Scalar(ECudaImageOperation::MaxValue, v); }
    void MinDouble(double v) { Scalar(ECudaImageOperation::MinValue, v); }
    void MultiplyDouble(double v) { Scalar(ECudaImageOperation::MultiplyValue, v); }
    void SubtractInverseDouble(double v) { Scalar(ECudaImageOperation::SubtractInverseValue, v); }
    void DivideDouble(double v) { Scalar(ECudaImageOperation::DivideValue, v); }
    void DivideInverseDouble(double v) { Scalar(ECudaImageOperation::DivideInverseValue, v); }
    void SetDouble(double v) { Scalar(ECudaImageOperation::SetValue, v); }
    void AddInt(std::int32_t v) { Scalar(ECudaImageOperation::AddValue, v); }
    void SubtractInt(std::int32_t v) { Scalar(ECudaImageOperation::SubtractValue, v); }
    void MaxInt(std::int32_t v) { Scalar(ECudaImageOperation::MaxValue, v); }
    void MinInt(std::int32_t v) { Scalar(ECudaImageOperation::MinValue, v); }
    void MultiplyInt(std::int32_t v) { Scalar(ECudaImageOperation::MultiplyValue, v); }
    void SubtractInverseInt(std::int32_t v) { Scalar(ECudaImageOperation::SubtractInverseValue, v); }
    void DivideInt(std::int32_t v) { Scalar(ECudaImageOperation::DivideValue, v); }
    void DivideInverseInt(std::int32_t v) { Scalar(ECudaImageOperation::DivideInverseValue, v); }
    void SetInt(std::int32_t v) { Scalar(ECudaImageOperation::SetValue, v); }
    void Sqrt() { Monadic(ECudaImageOperation::Sqrt); }
    void Square() { Monadic(ECudaImageOperation::Square); }
    void Abs() { Monadic(ECudaImageOperation::Abs); }
    void Exp() { Monadic(ECudaImageOperation::Exp); }
    virtual void ThresholdOutsideDouble(double low, double lowValue, double high, double highValue) = 0;
    virtual void ThresholdBelowDouble(double threshold, double value) = 0;
    virtual void ThresholdAboveDouble(double threshold, double value) = 0;

    // Conversions. ConvertFrom takes as many steps as there are differences
    // (size, then pixel model, then colour model), through intermediates.
    virtual void ConvertPixelModelFrom(cuda_image_dispatcher& source, EAlgorithm algorithm) = 0;
    virtual void ConvertColorModelFrom(cuda_image_dispatcher& source, EAlgorithm algorithm) = 0;
    // With `placed` (the image's own conversions) in the host image's steps,
    // order and regions, the resize step PlaceResizedFrom's; without (the
    // display and the text outlines) region to region (ResizeFrom).
    void ConvertFrom(cuda_image_dispatcher& source, EInterpolation interpolation, EAlgorithm algorithm,
                     ELetterboxMode letterbox, bool placed = false);
    // One step of ConvertFrom, from one image into another.
    static void RunStep(image_conversion::ConversionStep step, cuda_image_dispatcher& from,
                        cuda_image_dispatcher& into, EInterpolation interpolation, EAlgorithm algorithm,
                        ELetterboxMode letterbox, bool placed);

    // Resizing (always linear; the interpolation is not used) and placing.
    void ResizeRegionFrom(cuda_image_dispatcher& source, const ROI_2D_INT& sourceRegion,
                          const ROI_2D_INT& destinationRegion, EInterpolation interpolation,
                          ELetterboxMode letterbox);
    void ResizeFrom(cuda_image_dispatcher& source, EInterpolation interpolation, ELetterboxMode letterbox);
    // As the host image resizes in a conversion: the whole source picture is
    // letterboxed onto the whole of this image, its region lands where that
    // puts it (clipped by this region, the rest of which turns black), and
    // this image's region becomes the placed rectangle.
    void PlaceResizedFrom(cuda_image_dispatcher& source, EInterpolation interpolation, ELetterboxMode letterbox);
    // A letterboxed picture about to be written at `picture` of this
    // image's region: the rest of the region turns black (alpha full) and the
    // region becomes the picture's; false when the region is empty.
    bool PlaceLetterboxed(const ROI_2D_INT& picture);
    virtual void ScaleRegionFrom(cuda_image_dispatcher& source, const ROI_2D_INT& sourceRegion,
                                 const ROI_2D_INT& destinationRegion, EInterpolation interpolation) = 0;
    void PlaceResizedWithMask(cuda_image_dispatcher& source, cuda_image_dispatcher& mask, double alpha,
                              const ROI_2D_INT& region);
    void PlaceResized(cuda_image_dispatcher& source, double alpha, const ROI_2D_INT& region);

    // Mirrors: axis 0 horizontal, 1 vertical, 2 both; others do nothing.
    virtual void MirrorFrom(cuda_image_dispatcher& source, EAxis axis) = 0;
    void Mirror(EAxis axis);

    // Convolution with kernelWidth x kernelHeight coefficients, row by row,
    // as the host image's: the anchor at the kernel's middle, the region
    // intersected with the source's, the source's own pixels around it (its
    // edge repeated past the image), and on 8-bit images the coefficients
    // truncated and their sum divided by the divisor (0 is refused).
    virtual void Filter(cuda_image_dispatcher& source, std::int32_t kernelWidth, std::int32_t kernelHeight,
                        const double* coefficients, std::int32_t divisor) = 0;

    // Shapes in the draw colour, blended by alpha.
    virtual void FillRectangle(const ROI_2D_INT& region, const RGBCOLOR& colour, double alpha) = 0;
    void FillRectangle(const ROI_2D_DOUBLE& region, const RGBCOLOR& colour, double alpha);
    void DrawRectangleFrame(const ROI_2D_INT& region, const RGBCOLOR& colour, double alpha,
                            std::int32_t thickness);
    void DrawRectangleFrame(const ROI_2D_DOUBLE& region, const RGBCOLOR& colour, double alpha,
                            std::int32_t thickness);
    virtual void AlphaCompose(cuda_image_dispatcher& source, double alpha) = 0;
    virtual void AlphaComposeWithMask(cuda_image_dispatcher& source, double alpha, cuda_image_dispatcher& mask) = 0;
    virtual void SetDrawColor(const RGBCOLOR& colour) = 0;

    // Display in block windows (cuda_image_display.cpp), on the processor's
    // thread, with its OpenGL context current. InitDisplay enters the block
    // in the module's window table and makes this image's pixel buffer
    // (width x height x 3 bytes, registered with the runtime) and rectangle
    // texture once. Display converts the image's region, stretched to the
    // whole image, into the pixel buffer as 8-bit BGR; for a block in the
    // table it then draws the source rectangle (texels) into the destination
    // rectangle of a frame buffer of (d.width + 2 d.x) x (d.height + 2 d.y)
    // pixels, the image's first row at the top, and reads the frame back.
    // DoneDisplay deletes the texture and the buffer and takes the block out
    // of the table; a block not in it: nothing.
    void InitDisplay(const IBlock* block, HWND window);
    void Display(const IBlock* block, cuda_display_frame* frame, const ROI_2D_INT& source,
                 const ROI_2D_INT& destination, EOrientation orientation) const;
    void DoneDisplay(const IBlock* block);
    // There are no Direct3D textures here: the logic exception "not
    // supported on this platform".
    void CopyToDXTexture(void* device, void* texture, std::uint32_t width, std::uint32_t height,
                         std::int32_t bitsPerPixel);
    std::uint32_t DisplayTexture() const { return m_displayTexture; }
    std::uint32_t DisplayPixelBuffer() const { return m_displayPixelBuffer; }

    virtual std::int32_t GetLineBytes(std::int32_t pixels) const = 0;
    virtual std::int32_t Channels() const = 0;
    unsigned char* GetPixelAddress(unsigned char* base, const POINT_2D_INT& point, std::int32_t pitch) const;

    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::int32_t ColorModel() const { return m_colorModel; }
    std::int32_t PixelModel() const { return m_pixelModel; }
    std::int32_t Pitch() const { return m_pitch; }
    bool Borrowed() const { return m_borrowed; }
    void* DeviceBuffer() const { return m_buffer; }
    ICUDAProcessor* Processor() const { return m_processor; }

protected:
    cuda_image_dispatcher(std::int32_t width, std::int32_t height, std::int32_t colorModel, std::int32_t pixelModel);

    virtual void Binary(ECudaImageOperation operation, cuda_image_dispatcher& other) = 0;
    virtual void Scalar(ECudaImageOperation operation, double value) = 0;
    virtual void Scalar(ECudaImageOperation operation, std::int32_t value) = 0;
    virtual void Monadic(ECudaImageOperation operation) = 0;

    void UpdateRoi();
    // The job of that id taken out of the table (empty when none).
    Job TakeJob(std::int32_t jobId);
    // The draw colour's one pixel, uploaded to device memory (allocated once).
    void UploadDrawColor(const void* pixel);
    void KeepProcessor(ICUDAProcessor* processor);
    bool RegionEmpty() const { return m_effective.width <= 0 || m_effective.height <= 0; }
    // The source's region copied into this one's, from both origins over the
    // extent both hold; the regions stay.
    void CopyRegionFrom(const cuda_image_dispatcher& source);
    // The extent (at the origin) that both this effective region and the
    // other's hold: an operation reading the other from its region origin
    // stays inside the other's image even where the two regions differ in
    // size (a region clipped by the other's edge, a smaller source).
    ROI_2D_INT Span(const cuda_image_dispatcher& other) const;
    // The part of this picture, placed over a region of a canvas, that the
    // canvas shows through `clip` (the region cut at the canvas's edges): a
    // region before the canvas's origin shows the picture without its left
    // and top, where its own top left was shown.
    cuda_image_dispatcher_ptr ShownPart(const ROI_2D_INT& clip, const ROI_2D_INT& region);

    bool m_borrowed = false;
    const std::int32_t m_width;
    const std::int32_t m_height;
    const std::int32_t m_colorModel;
    const std::int32_t m_pixelModel;
    std::int32_t m_pitch = 0;
    unsigned char* m_buffer = nullptr;
    unsigned char* m_drawColor = nullptr;
    ROI_2D_INT m_roi;
    ROI_2D_INT m_effective;
    unsigned char* m_origin = nullptr;
    std::uint32_t m_displayTexture = 0;
    std::uint32_t m_displayPixelBuffer = 0;
    mutable std::recursive_mutex m_jobLock;
    std::int32_t m_lastJobId = 0;
    std::map<std::int32_t, Job> m_jobs;
    std::int32_t m_blockSize[3] = {0, 0, 0};
    ICUDAProcessor* m_processor = nullptr;  // one reference held
};

// A dispatcher of the format (pixel model 0 or 3, colour model 0, 1, 2, 9 or
// 10), without memory; any other format throws "NOT SUPPORTED YET".
cuda_image_dispatcher_ptr CreateDispatcher(std::int32_t width, std::int32_t height, std::int32_t colorModel,
                                           std::int32_t pixelModel);
cuda_image_dispatcher_ptr CreateAllocated(std::int32_t width, std::int32_t height, std::int32_t colorModel,
                                          std::int32_t pixelModel, ICUDAProcessor* processor);
cuda_image_dispatcher_ptr CreateAttached(void* device, std::int32_t width, std::int32_t height, std::int32_t pitch,
                                         std::int32_t colorModel, std::int32_t pixelModel,
                                         ICUDAProcessor* processor);

// Throws "CUDA ERROR <code>" for a status other than 0.
void CheckCuda(std::int32_t status);

}  // namespace Qev
