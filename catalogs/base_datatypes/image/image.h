#pragma once
// The image datatype ("base", "image"). One pixel buffer laid out by an image
// init info, a region of interest (ROI) inside it, and a per-pixel-type
// operation dispatcher (image_dispatcher.h) that does the pixel work.
//
// Layout: the packed 4:2:2 models (YUYV, UYVY) are laid out as one channel of
// twice the width, the planar 4:2:0 models (I420, YV12) as three channels of
// three times the width by half the height; every other model as its own
// channels at its own size. The ROI counts elements of that layout.
//
// Stored forms: the binary form is the buffer as it lies (layout height x
// row step bytes, row padding included) and the field parity as a 32-bit
// integer; the text form is "0x" and its hexadecimal digits. A receiver must
// be initialised with the same layout before it reads.
#include <cstdint>
#include <memory>

#include "catalogs/base_datatypes/image/image_init_info.h"
#include "kernel/datatypes/datatype_impl.h"
#include "kernel/patch/counted.h"
#include "qev/IImage.h"

namespace Qev {

class CImageImpl : public CDatatypeImpl<IImage> {
public:
    // The operation dispatchers (image_dispatcher.h): the base, and one class
    // per pixel model and channel count (the two-channel models use the
    // one-channel class).
    class COpDispatcher;
    template <class T, int Channels>
    class COpDispatcherOf;
    template <class T, int Channels>
    class COpDispatcherInt;
    template <int Channels>
    class COpDispatcher8u;
    template <class T, int Channels>
    class COpDispatcher16;
    template <int Channels>
    class COpDispatcher32f;
    template <int Channels>
    using COpDispatcher16u = COpDispatcher16<std::uint16_t, Channels>;
    template <int Channels>
    using COpDispatcher16s = COpDispatcher16<std::int16_t, Channels>;
    using COpDispatcher_8u_C1 = COpDispatcher8u<1>;
    using COpDispatcher_8u_C3 = COpDispatcher8u<3>;
    using COpDispatcher_8u_C4 = COpDispatcher8u<4>;
    using COpDispatcher_16u_C1 = COpDispatcher16<std::uint16_t, 1>;
    using COpDispatcher_16u_C3 = COpDispatcher16<std::uint16_t, 3>;
    using COpDispatcher_16u_C4 = COpDispatcher16<std::uint16_t, 4>;
    using COpDispatcher_16s_C1 = COpDispatcher16<std::int16_t, 1>;
    using COpDispatcher_16s_C3 = COpDispatcher16<std::int16_t, 3>;
    using COpDispatcher_16s_C4 = COpDispatcher16<std::int16_t, 4>;
    using COpDispatcher_32f_C1 = COpDispatcher32f<1>;
    using COpDispatcher_32f_C3 = COpDispatcher32f<3>;
    using COpDispatcher_32f_C4 = COpDispatcher32f<4>;

    explicit CImageImpl(const OBJECT_CREATIONCTX* context);
    ~CImageImpl() override;

    // ---- IDatatype and ISerialize --------------------------------------------
    void Init(IDatatypeInitInfo* initInfo) override;
    void Done() override;
    IDatatypeInitInfo* GetInitInfo() override;
    void Swap(IDatatype* other) override;
    SERIALIZATION_BUFFER* Serialize() override;
    bool Unserialize(const SERIALIZATION_BUFFER* buffer) override;
    void CopyFrom(ISerialize* other) override;

    // ---- IImage ----------------------------------------------------------------
    std::int32_t GetColorModel() const override;
    std::int32_t GetPixelModel() const override;
    std::int32_t GetWidth() const override;
    std::int32_t GetHeight() const override;
    void GetSize(std::int32_t* width, std::int32_t* height) const override;
    std::int32_t GetChannelCount() const override;
    bool IsSubsampled() const override;
    std::int32_t GetBitsPerChannel() const override;
    void SetFieldParity(std::int32_t parity) override { m_fieldParity = parity; }
    std::int32_t GetFieldParity() const override { return m_fieldParity; }
    void InitWithBuffer(IDatatypeInitInfo* initInfo, void* buffer) override;
    std::uint32_t GetImageSize() const override;
    std::int32_t GetStep() const override;
    void* GetRoiData() override;
    const void* GetRoiData() const override;
    double GetPixel(std::int32_t row, std::int32_t column, std::int32_t channel) override;
    void SetPixel(std::int32_t row, std::int32_t column, std::int32_t channel, double value) override;
    void Fill(double first, double second, double third, double alpha) override;
    void AddNoiseUniform(double low, double high, std::uint32_t* seed) override;
    void AddNoiseGauss(double mean, double deviation, std::uint32_t* seed) override;
    void DrawJaehne() override;
    void DrawRamp(double offset, double slope, std::int32_t axis) override;
    void ConvertPixelModel(IDatatype* source, EAlgorithm pixelOption) override;
    void ConvertPixelModelFromBuffer(const void* buffer, std::int32_t step, std::int32_t pixelModel,
                                     EAlgorithm pixelOption) override;
    void ConvertColorModel(IDatatype* source) override;
    void ConvertColorModelFromBuffer(const void* buffer, std::int32_t step, std::int32_t colorModel,
                                     const ROI_2D_INT& rect) override;
    void CopyFromAlphaToggledBuffer(const void* buffer, std::int32_t step) override;
    void GetChannel(IDatatype* source, std::int32_t channel) override;
    void SetChannel(IDatatype* source, std::int32_t channel) override;
    void GetMinMax(double* minimum, double* maximum) override;
    void GetMeanStdDev(double* mean, double* deviation) override;
    void GetSum(double* sum) override;
    void GetMinIndex(POINT_2D_INT* minimumPosition, POINT_2D_INT* maximumPosition) override;
    void GetMaxIndex(double* minimum, double* maximum, POINT_2D_INT* minimumPosition,
                     POINT_2D_INT* maximumPosition) override;
    void SwapRows(std::int32_t first, std::int32_t second) override;
    void AlignFieldParity(std::int32_t parity) override;
    void SplitFields(IDatatype* evenRows, IDatatype* oddRows) override;
    void CopyField(IDatatype* source, bool sourceEven, bool targetEven) override;
    void GetField(IDatatype* target, bool even) override;
    void CopyRegion(IDatatype* source) override;
    void PasteRoi(IDatatype* other) override;
    void FilterMedian(IDatatype* source, const SIZE_2D_INT* mask, const POINT_2D_INT* anchor) override;
    void AlphaPremultiply() override;
    void AlphaComposite(IDatatype* source, std::int32_t alphaType) override;
    void AlphaCompositeInPlace(IDatatype* source, std::int32_t alphaType) override;
    void SqrDistanceSame(IDatatype* source, IDatatype* pattern) override;
    void SqrDistanceFull(IDatatype* source, IDatatype* pattern) override;
    void SqrDistanceValid(IDatatype* source, IDatatype* pattern) override;
    void CrossCorrSame(IDatatype* source, IDatatype* pattern) override;
    void CrossCorrFull(IDatatype* source, IDatatype* pattern) override;
    void CrossCorrValid(IDatatype* source, IDatatype* pattern) override;
    void ReservedPairOp1(IDatatype* first, IDatatype* second) override;
    void ReservedPairOp2(IDatatype* first, IDatatype* second) override;
    void ReservedPairOp3(IDatatype* first, IDatatype* second) override;
    void Remap(IDatatype* source, IDatatype* xMap, IDatatype* yMap, EInterpolation interpolation) override;
    std::int32_t CountInRange(double lower, double upper) override;
    void Erode() override;
    void Dilate() override;
    void ReservedImageOp1(IDatatype* image) override;
    void ReservedImageOp2(IDatatype* image) override;
    void ReservedImageOp3(IDatatype* image) override;
    void ReservedImageOp4(IDatatype* image) override;
    void ReservedImageOp5(IDatatype* image) override;
    void ReservedImageOp6(IDatatype* image) override;
    void ReservedImageOp7(IDatatype* image) override;
    void ReservedImageOp8(IDatatype* image) override;

    // ---- IArithOp, ILogicOp, IPixelwiseComparisonOp -----------------------------
    void Add(IDatatype* other) override;
    void Subtract(IDatatype* other) override;
    void SubtractAbsolute(IDatatype* other) override;
    void Multiply(IDatatype* other) override;
    void Divide(IDatatype* other) override;
    bool Max(IDatatype* other) override;
    bool Min(IDatatype* other) override;
    void And(IDatatype* other) override;
    void Or(IDatatype* other) override;
    void Xor(IDatatype* other) override;
    void Nand(IDatatype* other) override;
    void Nor(IDatatype* other) override;
    void Xnor(IDatatype* other) override;
    void CompareGreater(IDatatype* other) override;
    void CompareGreaterEqual(IDatatype* other) override;
    void CompareEqual(IDatatype* other) override;
    void CompareNotEqual(IDatatype* other) override;
    void CompareLess(IDatatype* other) override;
    void CompareLessEqual(IDatatype* other) override;

    // ---- Scalar, threshold and monadic operations -------------------------------
    void ThresholdAboveInt(std::int32_t threshold, std::int32_t value) override;
    void ThresholdBelowInt(std::int32_t threshold, std::int32_t value) override;
    void ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                             std::int32_t highValue) override;
    void ThresholdAboveDouble(double threshold, double value) override;
    void ThresholdBelowDouble(double threshold, double value) override;
    void ThresholdOutsideDouble(double low, double lowValue, double high, double highValue) override;
    void AddInt(std::int32_t value) override;
    void SubtractInt(std::int32_t value) override;
    void SubtractInverseInt(std::int32_t value) override;
    void MultiplyInt(std::int32_t value) override;
    void DivideInt(std::int32_t value) override;
    void DivideInverseInt(std::int32_t value) override;
    void MaxInt(std::int32_t value) override;
    void MinInt(std::int32_t value) override;
    void SetInt(std::int32_t value) override;
    void AddDouble(double value) override;
    void SubtractDouble(double value) override;
    void SubtractInverseDouble(double value) override;
    void MultiplyDouble(double value) override;
    void DivideDouble(double value) override;
    void DivideInverseDouble(double value) override;
    void MaxDouble(double value) override;
    void MinDouble(double value) override;
    void SetDouble(double value) override;
    void Sqrt() override;
    void Sqr() override;
    void Abs() override;
    void Exp() override;
    void Not() override;

    // ---- IMemoryBuffer ----------------------------------------------------------
    void SetSize(std::uint32_t size) override;
    void Fill(std::uint8_t byte) override;
    void CopyFromBuffer(const void* buffer, std::uint32_t step) override;
    void CopyToBuffer(void* buffer, std::uint32_t step) override;
    std::uint32_t GetSize() const override;
    void* GetBuffer() override;
    const void* GetBuffer() const override;

    // ---- IImageConversion -------------------------------------------------------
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

    // ---- IImageRoi and IImageMirror -----------------------------------------
    void SetRoi(const ROI_2D_INT& roi) override;
    void ResetRoi() override;
    void GetRoi(ROI_2D_INT* roi) const override;
    void GetRequestedRoi(ROI_2D_INT* roi) const override;
    void Mirror(IImageMirror* source, EAxis axis) override;
    void MirrorInPlace(EAxis axis) override;

    // ---- IImageExchangeFormat (image_files.cpp) -----------------------------------
    SIZE_2D_INT LoadFileRegion(const char* fileName, std::int32_t format, const ROI_2D_INT& region) override;
    SIZE_2D_INT LoadFile(const char* fileName, std::int32_t format) override;
    SIZE_2D_INT LoadMemoryConverted(const SERIALIZATION_BUFFER* block) override;
    SIZE_2D_INT LoadMemory(const SERIALIZATION_BUFFER* block) override;
    std::int32_t GetFileFormat(const char* fileName, IDatatypeInitInfo* initInfo) override;
    std::int32_t GetMemoryFormat(const SERIALIZATION_BUFFER* block, IDatatypeInitInfo* initInfo) override;
    void SaveFile(std::int32_t format, double option, const char* fileName) override;
    SERIALIZATION_BUFFER* SaveMemory(std::int32_t format, double option) override;
    void FreeMemory(SERIALIZATION_BUFFER* block) override;

    // ---- Transpose, rotation, filters, filled shapes ----------------------------
    void Transpose(IDatatype* source) override;
    void RotateNormalized(IDatatype* source, double angle, double centerX, double centerY) override;
    void Rotate(IDatatype* source, double angle, double centerX, double centerY) override;
    void Filter(IDatatype* source, const double* kernel, std::int32_t rows, std::int32_t columns,
                std::int32_t divisor) override;
    void FilterPrewittHoriz(IDatatype* source) override;
    void FilterPrewittVert(IDatatype* source) override;
    void FilterSobelHoriz(IDatatype* source) override;
    void FilterSobelVert(IDatatype* source) override;
    void FilterRobertsDown(IDatatype* source) override;
    void FilterRobertsUp(IDatatype* source) override;
    void FilterLaplace3x3(IDatatype* source) override;
    void FilterLaplace5x5(IDatatype* source) override;
    void FilterGauss3x3(IDatatype* source) override;
    void FilterGauss5x5(IDatatype* source) override;
    void FilterHipass3x3(IDatatype* source) override;
    void FilterHipass5x5(IDatatype* source) override;
    void FilterLowpass3x3(IDatatype* source) override;
    void FilterLowpass5x5(IDatatype* source) override;
    void FilterSharpen(IDatatype* source) override;
    void FillRectangle(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha) override;
    void FillRectanglePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha) override;
    void DrawFrame(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha, std::int32_t thickness) override;
    void DrawFramePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha,
                         std::int32_t thickness) override;

    // The layout that the buffer really has (its step size is the row step in use).
    const CImageInitInfoImpl& GetLayoutInitInfo() const { return *m_layout; }
    // Channels of one element of the layout: 1 for the two-channel models.
    std::int32_t GetElementChannels() const;
    // The dispatcher, null while the image is not initialised.
    COpDispatcher* GetDispatcher() const { return m_dispatcher.get(); }
    // Copies every element, whatever the ROI, into a buffer of this layout.
    void CopyWholeImageToBuffer(void* buffer, std::int32_t step);

private:
    friend class COpDispatcher;

    // Init and InitWithBuffer up to the dispatcher: checks, copies the init
    // info into both init infos and leaves the layout as requested.
    IImageInitInfo& BeginInit(IDatatypeInitInfo* initInfo);
    void CreateDispatcher();
    // The initialised check: message 8019 without a dispatcher, 8020 with a null buffer.
    void CheckInitialised() const;
    // Empty: width or height below 1.
    bool IsRoiEmpty() const { return m_roi.width < 1 || m_roi.height < 1; }
    // A letterboxed picture about to be written at `picture` (pixels) of the
    // area this image asks for (its requested ROI within its ROI): the parts
    // of the area it leaves are made black (alpha 1.0) and the ROI becomes
    // the picture's, as a letterboxed resize into this image leaves them.
    // False when the area is empty (nothing is written then).
    bool PlaceLetterboxedPicture(const ROI_2D_INT& picture);
    // The mattes of that: false when the area is empty.
    bool FillMattes(const ROI_2D_INT& picture);
    // The image argument of an operation (an IDatatype or IImageMirror): an
    // initialised image, else the cast exception or the initialised check's error.
    template <class A>
    static CImageImpl& ImageArgument(A* argument)
    {
        CImageImpl& image = *CheckCastResult(dynamic_cast<CImageImpl*>(argument));
        image.CheckInitialised();
        return image;
    }
    // Width, height, colour model, then pixel model of the two layouts.
    void CheckCompatible(const CImageImpl& other) const;
    void CheckSameLayout(const CImageImpl& other) const;
    // The dispatcher after the initialised check; null when the ROI is empty.
    COpDispatcher* RoiDispatcher();
    // The dispatcher for an operation with an image argument (already cast):
    // null when either ROI is empty; with `intersect` this image's ROI is
    // first reduced to its intersection with the argument's.
    COpDispatcher* DispatcherWith(const CImageImpl& argument, bool intersect);
    // Copies into this ROI the elements that start at the source's buffer
    // start, within what the source holds; the element layouts must agree.
    void CopyFromSourceStart(const CImageImpl& source);
    // Sets the ROI in layout elements, as it stands.
    void SetLayoutRoi(const ROI_2D_INT& roi);
    // The element offset of a point of the layout in a buffer of the given step.
    std::int64_t ElementOffset(std::int32_t x, std::int32_t y, std::int32_t step) const;

    counted<CImageInitInfoImpl> m_requested;
    counted<CImageInitInfoImpl> m_layout;
    std::uint8_t* m_buffer = nullptr;
    std::int32_t m_step = 0;
    std::int32_t m_allocatedStep = 0;
    bool m_externalBuffer = false;
    std::unique_ptr<COpDispatcher> m_dispatcher;
    std::int32_t m_fieldParity = 0;
    ROI_2D_INT m_roi;
    ROI_2D_INT m_requestedRoi;
};

}  // namespace Qev
