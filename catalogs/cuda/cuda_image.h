#pragma once
// The CUDA image ("gpgpu", "cuda_image"): an image whose pixels live in the
// memory of a CUDA device. The object holds no pixels and calls no runtime
// function: it keeps its init info and a handle to the image dispatcher of its
// format, which holds the device memory, and turns each operation into a job
// that the processor of its device runs on its worker thread.
//
// Submission: an operation that follows the image's flag (the catalog
// property "cuda_use_async_operations", read when the image is made) is
// posted when the flag is set and waited for otherwise; the operations that
// lend the job the caller's memory or need its result always wait. Jobs of a
// processor run one at a time in the order submitted. An image without a
// processor (never initialised, or done) submits nothing: its operations do
// nothing and raise nothing.
//
// Failures of posted jobs: the first one is recorded on the image; the jobs
// after it do nothing, and every waited operation raises it (std::runtime_error
// with the job's text, "CUDA ERROR 2" for a failed allocation) until the image
// is initialised again or done.
//
// Init copies the init info, makes a dispatcher of its format ("NOT SUPPORTED
// YET" for others, the image unchanged), ends the previous state (a release
// job behind the queued ones, the device disconnected), connects the computing
// device ("gpgpu", "cuda_computing_device"), takes the processor of the init
// info's device index (an index outside the processors: a logic exception)
// and submits the allocation, or the attachment of the init info's external
// memory, which Done then does not free. Done submits the release behind the
// queued jobs and waits for it.
//
// CopyFrom and Swap take another CUDA image (else the cast exception) whose
// init info is equal to this one's and which has device memory (else the
// logic exception "CUDA Image not compatible"), and follow the flag. The image
// has no stored form: Serialize and SerializeAsText give null, and any two
// CUDA images compare equal.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "catalogs/cuda/cuda_image_init_info.h"
#include "catalogs/cuda/cuda_image_interfaces.h"
#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"
#include "catalogs/cuda_computing_device/cuda_computing_device.h"
#include "kernel/core/counted_ref.h"
#include "kernel/datatypes/datatype_impl.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "qev/IOperators.h"

struct FIBITMAP;

namespace Qev {

// The computing device ("gpgpu", "cuda_computing_device") connected and held
// in `held`, and one of its processors with a reference for the caller; the
// failures are logic exceptions whose text begins with the owner's name.
ICUDAComputingDevice& ConnectComputingDevice(IKernelServices* services, counted_ref<IDevice>& held,
                                             const char* owner);
ICUDAProcessor* TakeProcessor(ICUDAComputingDevice& computing, std::int32_t deviceIndex, const char* owner);

class cuda_image_impl : public CDatatypeImpl<IDatatype>,
                        public IArithOp,
                        public IScalarThresholdOpInt,
                        public IScalarThresholdOpDouble,
                        public IPixelwiseComparisonOp,
                        public IMemoryBuffer,
                        public IImageRoi,
                        public IScalarArithOpDouble,
                        public IScalarArithOpInt,
                        public IMonadicArithOp,
                        public IMonadicLogicOp,
                        public IImageConversion,
                        public IImageMirror,
                        public IImageFilter,
                        public IImageResizePlacement,
                        public IDrawFilledShapes,
                        public IDrawText,
                        public IImageExchangeFormat,
                        public IImageCopyToDXTexture,
                        public ICUDAImage {
public:
    using Job = cuda_image_dispatcher::Job;

    explicit cuda_image_impl(const OBJECT_CREATIONCTX* context);
    ~cuda_image_impl() override;

    // Every interface's Destroy is the object's.
    void Destroy() override { CDatatypeImpl::Destroy(); }

    // ---- IDatatype
    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override { return m_initInfo.get(); }
    void Swap(IDatatype* other) override;

    // ---- ISerialize
    void CopyFrom(ISerialize* source) override;

    // ---- IMemoryBuffer: the uploads and downloads wait; the image has no
    // host buffer and no free size.
    void SetSize(std::uint32_t size) override;
    void Fill(std::uint8_t byte) override;
    void CopyFromBuffer(const void* buffer, std::uint32_t step) override;
    void CopyToBuffer(void* buffer, std::uint32_t step) override;
    std::uint32_t GetSize() const override { return 0; }
    void* GetBuffer() override { return nullptr; }
    const void* GetBuffer() const override { return nullptr; }

    // ---- Pixel operations (cuda_image_operations.cpp), posted or waited
    // for by the flag. Arithmetic with another image needs an equal init
    // info, comparisons do not; both need a CUDA image with device memory.
    void Add(IDatatype* other) override;
    void Subtract(IDatatype* other) override;
    void SubtractAbsolute(IDatatype* other) override;
    void Multiply(IDatatype* other) override;
    void Divide(IDatatype* other) override;
    bool Max(IDatatype* other) override;
    bool Min(IDatatype* other) override;
    void CompareGreater(IDatatype* other) override;
    void CompareGreaterEqual(IDatatype* other) override;
    void CompareEqual(IDatatype* other) override;
    void CompareNotEqual(IDatatype* other) override;
    void CompareLess(IDatatype* other) override;
    void CompareLessEqual(IDatatype* other) override;
    // The integer thresholds are the double ones of each argument / 255.0.
    void ThresholdAboveInt(std::int32_t threshold, std::int32_t value) override;
    void ThresholdBelowInt(std::int32_t threshold, std::int32_t value) override;
    void ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                             std::int32_t highValue) override;
    void ThresholdAboveDouble(double threshold, double value) override;
    void ThresholdBelowDouble(double threshold, double value) override;
    void ThresholdOutsideDouble(double low, double lowValue, double high, double highValue) override;
    // MultiplyDouble(1.0), DivideDouble(0.0) and DivideDouble(1.0) submit
    // nothing.
    void AddDouble(double value) override;
    void SubtractDouble(double value) override;
    void SubtractInverseDouble(double value) override;
    void MultiplyDouble(double value) override;
    void DivideDouble(double value) override;
    void DivideInverseDouble(double value) override;
    void MaxDouble(double value) override;
    void MinDouble(double value) override;
    void SetDouble(double value) override;
    void AddInt(std::int32_t value) override;
    void SubtractInt(std::int32_t value) override;
    void SubtractInverseInt(std::int32_t value) override;
    void MultiplyInt(std::int32_t value) override;
    void DivideInt(std::int32_t value) override;
    void DivideInverseInt(std::int32_t value) override;
    void MaxInt(std::int32_t value) override;
    void MinInt(std::int32_t value) override;
    void SetInt(std::int32_t value) override;
    void Sqrt() override;
    void Sqr() override;
    void Abs() override;
    void Exp() override;
    // 1 - s, as SubtractInverseDouble(1.0).
    void Not() override;
    // The region: set and reset follow the flag; the queries wait, and an
    // image without a processor answers (0, 0, 0, 0).
    void SetRoi(const ROI_2D_INT& roi) override;
    void ResetRoi() override;
    void GetRoi(ROI_2D_INT* roi) const override;
    void GetRequestedRoi(ROI_2D_INT* roi) const override;
    // Conversions follow the flag; a resize passes letterbox mode 0. A
    // buffer is converted from through a temporary CUDA image of its format,
    // and into by downloading this image's region and converting it on the
    // host with a host image ("base", "image").
    void Convert(IDatatype* source, EInterpolation interpolation, EAlgorithm pixelOption,
                 ELetterboxMode letterbox) override;
    void ConvertFromBuffer(const void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                           std::int32_t colorModel, std::int32_t pixelModel, EInterpolation interpolation,
                           EAlgorithm pixelOption, ELetterboxMode letterbox) override;
    void ConvertToBuffer(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                         std::int32_t colorModel, std::int32_t pixelModel, const POINT_2D_INT& roiOrigin,
                         const SIZE_2D_INT& roiSize, EInterpolation interpolation, EAlgorithm pixelOption,
                         ELetterboxMode letterbox) override;
    void ResizeLetterboxed(IDatatype* source, EInterpolation interpolation, ELetterboxMode letterbox) override;
    void Resize(IDatatype* source, const ROI_2D_INT& sourceRect, const ROI_2D_INT& destinationRect,
                EInterpolation interpolation) override;
    void CopyChannelLayout(IDatatype* source) override;
    // Mirrors, placements and shapes follow the flag; the filter lends the
    // job its coefficients and waits; an 8-bit image divides by the divisor.
    void Mirror(IImageMirror* source, EAxis axis) override;
    void MirrorInPlace(EAxis axis) override;
    void Filter(IDatatype* source, const double* kernel, std::int32_t rows, std::int32_t columns,
                std::int32_t divisor) override;
    void PlaceResizedMasked(IDatatype* source, IDatatype* mask, double weight, const ROI_2D_INT& rect) override;
    void PlaceResized(IDatatype* source, double weight, const ROI_2D_INT& rect) override;
    void FillRectangle(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha) override;
    void FillRectanglePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha) override;
    void DrawFrame(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha, std::int32_t thickness) override;
    void DrawFramePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha,
                         std::int32_t thickness) override;

    // Text (cuda_image_text.cpp): a font bitmap of this image's models on
    // device 0, for a face of the fonts folder; text drawn with one, following
    // the flag, at the rectangle moved by (positionX, positionY), word wrap
    // when not 0, aligned horizontally and vertically (0 start, 1 centre, 2
    // end).
    IDatatype* CreateFontBitmap(const char* fontName, const double* size, bool italic, bool bold, bool underlined,
                                bool strikeout, double outlineWidth) override;
    void DrawText(IDatatype* fontBitmap, ROI_2D_INT rect, std::int32_t positionX, std::int32_t positionY, double red,
                  double green, double blue, double alpha, double outlineRed, double outlineGreen, double outlineBlue,
                  double outlineAlpha, std::int32_t wordWrap, std::int32_t horizontalAlignment,
                  std::int32_t verticalAlignment, const char* text) override;

    // ---- IImageExchangeFormat (cuda_image_exchange.cpp): picture files and
    // encoded pictures in memory through FreeImage. Loading into an image
    // that is not initialised initialises it as 8-bit BGR (BGRA for 32-bit
    // RGB and float RGBA pictures) of the picture's size; loading into an
    // initialised one converts the picture into its format and size. The
    // region forms load the whole picture, converted. Saving writes the whole
    // image whatever its region of interest; the save option is not used, and
    // memory is encoded in the format asked for (JPEG for 36).
    SIZE_2D_INT LoadFileRegion(const char* fileName, std::int32_t format, const ROI_2D_INT& region) override;
    SIZE_2D_INT LoadFile(const char* fileName, std::int32_t format) override;
    SIZE_2D_INT LoadMemoryConverted(const SERIALIZATION_BUFFER* block) override;
    SIZE_2D_INT LoadMemory(const SERIALIZATION_BUFFER* block) override;
    std::int32_t GetFileFormat(const char* fileName, IDatatypeInitInfo* initInfo) override;
    std::int32_t GetMemoryFormat(const SERIALIZATION_BUFFER* block, IDatatypeInitInfo* initInfo) override;
    void SaveFile(std::int32_t format, double option, const char* fileName) override;
    SERIALIZATION_BUFFER* SaveMemory(std::int32_t format, double option) override;
    void FreeMemory(SERIALIZATION_BUFFER* block) override;

    // ---- Display (cuda_image_display.cpp)
    void InitDisplay(const IBlock* block, HWND window) override;
    void Display(const IBlock* block, BlockCanvas* canvas, ROI_2D_INT source, ROI_2D_INT destination,
                 EOrientation orientation) override;
    void DoneDisplay(const IBlock* block) override;
    // There are no Direct3D textures here: the logic exception "not
    // supported on this platform", whatever the arguments.
    void CopyToDXTexture(void* device, void* texture, std::uint32_t width, std::uint32_t height,
                         std::int32_t bitsPerPixel) override;

    // Init on the calling thread, without a job: for images made and used on
    // the processor's thread itself.
    void InitInPlace(IDatatypeInitInfo* initInfo);

    // Runs the job on this image's processor: posted when `followsFlag` and
    // the flag is set, else waited for. Without a processor: nothing.
    void Submit(Job job, bool followsFlag) const;
    bool Asynchronous() const { return m_asynchronous; }
    const cuda_image_dispatcher_ptr& Dispatcher() const { return m_dispatcher; }
    ICUDAProcessor* Processor() const { return m_processor; }
    // The dispatcher of another image that an operation reads: a CUDA image
    // (else the cast exception) that has device memory (else "CUDA Image not
    // compatible").
    static cuda_image_dispatcher_ptr OperandOf(ISerialize* other);
    // A dispatcher operation on this image's dispatcher, following the flag.
    void Post(void (cuda_image_dispatcher::*operation)());
    template <class V>
    void Post(void (cuda_image_dispatcher::*operation)(V), V value)
    {
        Submit([self = m_dispatcher, operation, value] { ((*self).*operation)(value); }, true);
    }
    // One with another image's dispatcher, checked (the init infos equal
    // too when `compatible`); nothing without a processor here.
    void PostWith(IDatatype* other, bool compatible, void (cuda_image_dispatcher::*operation)(cuda_image_dispatcher&));

private:
    // A decoded picture uploaded (initialising the image for it when it is
    // not), converted and turned top-down; answers its size.
    SIZE_2D_INT ImportBitmap(FIBITMAP* bitmap);
    void InitForBitmap(std::int32_t width, std::int32_t height, std::int32_t colorModel);
    // A new bitmap (the caller's) of the image's pixels for a FreeImage
    // format, downloaded or converted, bottom-up.
    FIBITMAP* ExportToBitmap(std::int32_t freeImageFormat);

    // The first failure of a posted job of one dispatcher's life.
    struct job_failure;

    // The steps Init and InitInPlace share: the init info copied, the new
    // dispatcher kept, the previous state ended, the device connected and
    // the processor taken.
    void Prepare(IDatatypeInitInfo* initInfo, bool onProcessorThread);
    void Connect(std::int32_t deviceIndex);
    static void AttachOrAllocate(cuda_image_dispatcher& dispatcher, ICUDAProcessor* processor, void* external,
                                 std::int32_t externalPitch);
    // The steps of Done on a state taken out of the image: the release of
    // the device memory (behind the queued jobs, or at once when called on
    // the processor's thread), the processor let go, the device disconnected.
    static void EndState(const cuda_image_dispatcher_ptr& dispatcher, ICUDAProcessor* processor,
                         const counted_ref<IDevice>& device, bool onProcessorThread);
    void RaiseRecordedFailure() const;
    // The dispatcher of the other image of a copy or swap, checked as
    // OperandOf does and for an init info equal to this one's; null when
    // there is nothing to do (the image itself, or no processor here).
    cuda_image_dispatcher_ptr CompatibleOperand(ISerialize* other) const;

    bool m_asynchronous = false;
    counted_ref<cuda_image_init_info_impl> m_initInfo;
    cuda_image_dispatcher_ptr m_dispatcher;
    std::shared_ptr<job_failure> m_failure;
    counted_ref<IDevice> m_device;
    ICUDAProcessor* m_processor = nullptr;  // one reference held
    // The fonts of drawing jobs, each kept while its job is.
    struct font_in_use {
        counted_ref<IDatatype> font;
        std::weak_ptr<void> job;
    };
    std::vector<font_in_use> m_fontsInUse;
};

}  // namespace Qev
