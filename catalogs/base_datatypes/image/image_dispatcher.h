#pragma once
// The layers, each class over the one above it, and the files that hold them:
//   COpDispatcher            the base: buffer, ROI, conversion chain   image_dispatcher.cpp
//   COpDispatcherOf<T, C>    alike for every sample type               image_dispatcher_all_types_*.cpp
//   COpDispatcherInt<T, C>   8u, 16u, 16s: arithmetic, logic           image_dispatcher_integer_arith_logic.cpp
//   COpDispatcher8u<C> over Int                                        image_dispatcher_8u_*.cpp
//   COpDispatcher16<T, C> over Int, COpDispatcher32f<C> over Of        image_dispatcher_16_threshold_32f_arith.cpp
// Their sources share image_dispatcher_family_shared.h.
//
// The operation dispatchers of the image: one object per initialised image,
// of the class that matches its pixel model and channel count. The base
// fixes the operations and their order, keeps the buffer and ROI bookkeeping,
// does what is the same for every pixel type, and answers "Not implemented
// yet" (a std::logic_error, not a Qev exception) for the rest. The families
// below override what their pixel type does; an operation that a family does
// not override keeps the base behaviour.
//
// Every operation works on the owner's ROI; a source image is read from its
// own ROI origin with its own row step over the owner's ROI size unless the
// operation says otherwise; a caller's buffer is a pointer and a row step in
// bytes. The image's interface methods (image.cpp) have made their checks.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "catalogs/base_datatypes/image/image.h"
#include "sdk/image_conversion_plan.h"
#include "common/primitives/core.h"
#include "common/primitives/filter.h"

namespace Qev {

namespace dispatch {
// Every channel (C1, C3, C4) and the colour channels only (alpha, the fourth
// channel, left as it was: AC4).
template <int Channels>
inline constexpr prim::Ch kAllChannels = Channels == 1 ? prim::C1 : Channels == 3 ? prim::C3 : prim::C4;
template <int Channels>
inline constexpr prim::Ch kColourChannels = Channels == 1 ? prim::C1 : Channels == 3 ? prim::C3 : prim::AC4;

// The middle of a sample type's range, where the YUV model's chroma of a
// grey lies: 128 of 8 bits, 32768 of 16 bits unsigned, 0 of 16 bits signed,
// 0.5 of float.
template <class T>
constexpr float YuvChromaMiddle()
{
    if constexpr (std::is_floating_point_v<T>)
        return 0.5f;
    else if constexpr (std::is_signed_v<T>)
        return 0.0f;
    else
        return static_cast<float>((std::uint32_t{std::numeric_limits<T>::max()} + 1) / 2);
}

// Runs a function when the scope ends, however it ends (ROIs put back).
template <class F>
struct AtScopeExit {
    F f;
    ~AtScopeExit() { f(); }
};
template <class F>
AtScopeExit(F) -> AtScopeExit<F>;

// The steps by which Convert turns a source into the owner's format.
using image_conversion::ConversionEnds;
using image_conversion::ConversionStep;
using image_conversion::GrownRegion;
using image_conversion::PlanConversion;
// The size of an image's ROI in image pixels (the layouts of the subsampled
// models count other elements).
SIZE_2D_INT RoiPixels(const CImageImpl& image);
}  // namespace dispatch

class CImageImpl::COpDispatcher {
public:
    explicit COpDispatcher(CImageImpl& owner) : m_owner(owner) {}
    COpDispatcher(const COpDispatcher&) = delete;
    COpDispatcher& operator=(const COpDispatcher&) = delete;
    virtual ~COpDispatcher() = default;

    // ---- Buffer and ROI bookkeeping ---------------------------------------------
    // Elements from the buffer start to the ROI origin.
    virtual std::int64_t GetRoiOffset() const;
    virtual void UpdateRoi();
    virtual void AllocateBuffer();
    virtual void AttachBuffer(void* buffer, std::int32_t step);
    virtual void FreeBuffer();

    // ---- Conversions ------------------------------------------------------------
    virtual void Convert(CImageImpl& source, EInterpolation interpolation, EAlgorithm pixelOption,
                         ELetterboxMode letterbox);
    // One step of Convert, from one image into another.
    static void RunStep(dispatch::ConversionStep step, CImageImpl& from, CImageImpl& into,
                        EInterpolation interpolation, EAlgorithm pixelOption, ELetterboxMode letterbox);
    virtual void ConvertFromBuffer(const void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                                   std::int32_t colorModel, std::int32_t pixelModel, EInterpolation interpolation,
                                   EAlgorithm pixelOption, ELetterboxMode letterbox);
    virtual void ConvertToBuffer(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                                 std::int32_t colorModel, std::int32_t pixelModel, const POINT_2D_INT& roiOrigin,
                                 const SIZE_2D_INT& roiSize, EInterpolation interpolation, EAlgorithm pixelOption,
                                 ELetterboxMode letterbox);
    virtual void ConvertPixelModel(CImageImpl& source, EAlgorithm pixelOption) { NotImplemented(); }
    virtual void ConvertPixelModelFromBuffer(const void* buffer, std::int32_t step, std::int32_t pixelModel,
                                             EAlgorithm pixelOption);
    virtual void ConvertColorModel(CImageImpl& source) { NotImplemented(); }
    virtual void ConvertColorModelFromBuffer(const void* buffer, std::int32_t step, std::int32_t colorModel,
                                             const ROI_2D_INT& rect);
    virtual void CopyChannelLayout(CImageImpl& source) { NotImplemented(); }
    virtual void CopyFromAlphaToggledBuffer(const void* buffer, std::int32_t step);

    // ---- Mirror, noise, patterns ------------------------------------------------
    virtual void Mirror(CImageImpl& source, bool aroundHorizontal, bool aroundVertical) { NotImplemented(); }
    virtual void MirrorInPlace(bool aroundHorizontal, bool aroundVertical) { NotImplemented(); }
    virtual void AddNoiseUniform(double low, double high, std::uint32_t* seed) { NotImplemented(); }
    virtual void AddNoiseGauss(double mean, double deviation, std::uint32_t* seed) { NotImplemented(); }
    virtual void DrawJaehne() { NotImplemented(); }
    virtual void DrawRamp(double offset, double slope, std::int32_t axis) { NotImplemented(); }

    // ---- Scalar arithmetic ------------------------------------------------------
    virtual void SetDouble(double value) { NotImplemented(); }
    virtual void AddDouble(double value) { NotImplemented(); }
    virtual void SubtractDouble(double value) { NotImplemented(); }
    virtual void SubtractInverseDouble(double value);
    virtual void MultiplyDouble(double value) { NotImplemented(); }
    virtual void DivideDouble(double value) { NotImplemented(); }
    virtual void DivideInverseDouble(double value);
    virtual void MaxDouble(double value) { NotImplemented(); }
    virtual void MinDouble(double value) { NotImplemented(); }
    virtual void SetInt(std::int32_t value) { NotImplemented(); }
    virtual void AddInt(std::int32_t value) { NotImplemented(); }
    virtual void SubtractInt(std::int32_t value) { NotImplemented(); }
    virtual void SubtractInverseInt(std::int32_t value);
    virtual void MultiplyInt(std::int32_t value) { NotImplemented(); }
    virtual void DivideInt(std::int32_t value) { NotImplemented(); }
    virtual void DivideInverseInt(std::int32_t value);
    virtual void MaxInt(std::int32_t value) { NotImplemented(); }
    virtual void MinInt(std::int32_t value) { NotImplemented(); }
    virtual void ThresholdAboveInt(std::int32_t threshold, std::int32_t value) { NotImplemented(); }
    virtual void ThresholdBelowInt(std::int32_t threshold, std::int32_t value) { NotImplemented(); }
    virtual void ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                                     std::int32_t highValue)
    {
        NotImplemented();
    }
    virtual void ThresholdAboveDouble(double threshold, double value) { NotImplemented(); }
    virtual void ThresholdBelowDouble(double threshold, double value) { NotImplemented(); }
    virtual void ThresholdOutsideDouble(double low, double lowValue, double high, double highValue)
    {
        NotImplemented();
    }

    // ---- Two images -------------------------------------------------------------
    virtual void Add(CImageImpl& source) { NotImplemented(); }
    virtual void Subtract(CImageImpl& source) { NotImplemented(); }
    virtual void SubtractAbsolute(CImageImpl& source) { NotImplemented(); }
    virtual void Multiply(CImageImpl& source) { NotImplemented(); }
    virtual void Divide(CImageImpl& source) { NotImplemented(); }
    virtual void Max(CImageImpl& source) { NotImplemented(); }
    virtual void Min(CImageImpl& source) { NotImplemented(); }
    virtual void Resize(CImageImpl& source, const ROI_2D_INT& sourceRect, const ROI_2D_INT& destinationRect,
                        EInterpolation interpolation)
    {
        NotImplemented();
    }
    // The owner's ROI from (to) a buffer laid out as the owner is.
    virtual void CopyFromBuffer(const void* buffer, std::int32_t step) { NotImplemented(); }
    virtual void CopyToBuffer(void* buffer, std::int32_t step) { NotImplemented(); }
    virtual void GetChannel(CImageImpl& source, std::int32_t channel) { NotImplemented(); }
    virtual void SetChannel(CImageImpl& source, std::int32_t channel) { NotImplemented(); }

    // ---- Monadic and logic ------------------------------------------------------
    virtual void Sqrt() { NotImplemented(); }
    virtual void Square() { NotImplemented(); }
    virtual void Abs() { NotImplemented(); }
    virtual void Exp();
    virtual void Not() { NotImplemented(); }
    virtual void And(CImageImpl& source) { NotImplemented(); }
    virtual void Or(CImageImpl& source) { NotImplemented(); }
    virtual void Xor(CImageImpl& source) { NotImplemented(); }
    virtual void Nand(CImageImpl& source) { NotImplemented(); }
    virtual void Nor(CImageImpl& source) { NotImplemented(); }
    virtual void Xnor(CImageImpl& source) { NotImplemented(); }

    // ---- Comparisons: the codes of prim::Cmp ------------------------------------
    virtual void Compare(CImageImpl& source, prim::Cmp code);
    virtual void CompareGreater(CImageImpl& source) { Compare(source, prim::Cmp::Greater); }
    virtual void CompareGreaterEqual(CImageImpl& source) { Compare(source, prim::Cmp::GreaterEq); }
    virtual void CompareEqual(CImageImpl& source) { Compare(source, prim::Cmp::Eq); }
    virtual void CompareNotEqual(CImageImpl& source)
    {
        Compare(source, prim::Cmp::Eq);
        Not();
    }
    virtual void CompareLess(CImageImpl& source) { Compare(source, prim::Cmp::Less); }
    virtual void CompareLessEqual(CImageImpl& source) { Compare(source, prim::Cmp::LessEq); }

    // ---- Interlace --------------------------------------------------------------
    virtual void SwapRows(std::int32_t first, std::int32_t second) { NotImplemented(); }
    virtual void AlignFieldParity(std::int32_t parity) { NotImplemented(); }
    virtual void SplitFields(CImageImpl& evenRows, CImageImpl& oddRows) { NotImplemented(); }
    virtual void CopyField(CImageImpl& source, bool sourceEven, bool targetEven) { NotImplemented(); }
    virtual void GetField(CImageImpl& target, bool even) { NotImplemented(); }

    // ---- Statistics: the base leaves the places as the caller set them ----------
    virtual void GetMinMax(double* minimum, double* maximum) {}
    virtual void GetMeanStdDev(double* mean, double* deviation) {}
    virtual void GetSum(double* sum) {}
    virtual void GetMinIndex(POINT_2D_INT* minimumPosition, POINT_2D_INT* maximumPosition) {}
    virtual void GetMaxIndex(double* minimum, double* maximum, POINT_2D_INT* minimumPosition,
                             POINT_2D_INT* maximumPosition)
    {
    }
    // One sample addressed from the buffer start, normalised to 0..1 of the
    // pixel model's full scale. Row, column and channel are checked against
    // the layout.
    virtual double GetPixel(std::int32_t row, std::int32_t column, std::int32_t channel);
    virtual void SetPixel(std::int32_t row, std::int32_t column, std::int32_t channel, double value);

    // ---- Filters ----------------------------------------------------------------
    // A real median, for each family to do (the base has none).
    virtual void FilterMedian(CImageImpl& source, const SIZE_2D_INT& mask, const POINT_2D_INT& anchor);
    virtual void Filter(CImageImpl& source, const double* kernel, std::int32_t rows, std::int32_t columns,
                        std::int32_t divisor)
    {
        NotImplemented();
    }
    virtual void FilterPrewittHoriz(CImageImpl& source) { NotImplemented(); }
    virtual void FilterPrewittVert(CImageImpl& source) { NotImplemented(); }
    virtual void FilterSobelHoriz(CImageImpl& source) { NotImplemented(); }
    virtual void FilterSobelVert(CImageImpl& source) { NotImplemented(); }
    virtual void FilterRobertsDown(CImageImpl& source) { NotImplemented(); }
    virtual void FilterRobertsUp(CImageImpl& source) { NotImplemented(); }
    virtual void FilterLaplace3x3(CImageImpl& source) { NotImplemented(); }
    virtual void FilterLaplace5x5(CImageImpl& source) { NotImplemented(); }
    virtual void FilterGauss3x3(CImageImpl& source) { NotImplemented(); }
    virtual void FilterGauss5x5(CImageImpl& source) { NotImplemented(); }
    virtual void FilterHipass3x3(CImageImpl& source) { NotImplemented(); }
    virtual void FilterHipass5x5(CImageImpl& source) { NotImplemented(); }
    virtual void FilterLowpass3x3(CImageImpl& source) { NotImplemented(); }
    virtual void FilterLowpass5x5(CImageImpl& source) { NotImplemented(); }
    virtual void FilterSharpen(CImageImpl& source) { NotImplemented(); }
    // Reserved operations: no class implements them.
    void ReservedImageOp(CImageImpl& source) { NotImplemented(); }

    // ---- Alpha, fill, template matching, geometry ---------------------------------
    virtual void AlphaPremultiply() { NotImplemented(); }
    virtual void AlphaComposite(CImageImpl& source, std::int32_t alphaType) { NotImplemented(); }
    virtual void AlphaCompositeInPlace(CImageImpl& source, std::int32_t alphaType) { NotImplemented(); }
    virtual void Fill(double first, double second, double third, double alpha) { NotImplemented(); }
    virtual void SqrDistanceSame(CImageImpl& source, CImageImpl& pattern) { NotImplemented(); }
    virtual void SqrDistanceFull(CImageImpl& source, CImageImpl& pattern) { NotImplemented(); }
    virtual void SqrDistanceValid(CImageImpl& source, CImageImpl& pattern) { NotImplemented(); }
    virtual void CrossCorrSame(CImageImpl& source, CImageImpl& pattern) { NotImplemented(); }
    virtual void CrossCorrFull(CImageImpl& source, CImageImpl& pattern) { NotImplemented(); }
    virtual void CrossCorrValid(CImageImpl& source, CImageImpl& pattern) { NotImplemented(); }
    virtual void ReservedPairOp1(CImageImpl& first, CImageImpl& second) { NotImplemented(); }
    virtual void ReservedPairOp2(CImageImpl& first, CImageImpl& second) { NotImplemented(); }
    virtual void ReservedPairOp3(CImageImpl& first, CImageImpl& second) { NotImplemented(); }
    virtual void Remap(CImageImpl& source, CImageImpl& xMap, CImageImpl& yMap, EInterpolation interpolation)
    {
        NotImplemented();
    }
    virtual std::int32_t CountInRange(double lower, double upper) { NotImplemented(); }
    virtual void RotateCenter(CImageImpl& source, double angle, double centerX, double centerY) { NotImplemented(); }
    virtual void Transpose(CImageImpl& source) { NotImplemented(); }
    virtual void Erode() { NotImplemented(); }
    virtual void Dilate() { NotImplemented(); }
    virtual void PasteRoi(CImageImpl& other) { NotImplemented(); }

    // ---- Filled shapes ------------------------------------------------------------
    virtual void FillRectangle(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha);
    virtual void FillRectanglePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha);
    virtual void DrawFrame(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha, std::int32_t thickness);
    virtual void DrawFramePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha,
                                 std::int32_t thickness);

    // ---- Shared by the families ---------------------------------------------------
    // The owner's ROI intersected with the rectangle (never below size 0).
    void IntersectRoi(const POINT_2D_INT& origin, const SIZE_2D_INT& size);
    std::int64_t GetRoiRowBytes() const { return m_roiRowBytes; }

    [[noreturn]] static void NotImplemented();
    // prim's interpolation and hint codes; other selectors raise a logic exception.
    static prim::Interp ToIppInterpolation(std::int32_t selector);
    static prim::Hint ToIppHint(std::int32_t pixelOption);
    // 1 to 5 as they are, anything else 0 (over).
    static prim::AlphaOp ToIppAlphaType(std::int32_t alphaType);

protected:
    CImageImpl& Owner() const { return m_owner; }

    // Views of an image (the owner unless said) at its buffer start, at its
    // ROI start, or at the owner's ROI origin in that image's own geometry.
    template <class T>
    static prim::View<T> BufferView(const CImageImpl& image)
    {
        return {reinterpret_cast<T*>(image.m_buffer), image.m_step};
    }
    template <class T>
    prim::View<T> RoiView() const
    {
        return {reinterpret_cast<T*>(m_owner.m_buffer) + m_roiOffset, m_owner.m_step};
    }
    template <class T>
    prim::View<T> AtOwnerRoiOrigin(const CImageImpl& image) const
    {
        return {reinterpret_cast<T*>(image.m_buffer) + image.ElementOffset(m_owner.m_roi.x, m_owner.m_roi.y,
                                                                            image.m_step),
                image.m_step};
    }
    // Runs f(source at its ROI origin, the owner's ROI, the smaller of the two
    // ROIs) when that holds a pixel: a colour conversion reads each image at
    // its own ROI, wherever the two ROIs lie.
    template <class T, class F>
    void OverBothRois(const CImageImpl& source, F f) const
    {
        const SIZE_2D_INT own = dispatch::RoiPixels(m_owner), other = dispatch::RoiPixels(source);
        const prim::Size size{std::min(own.width, other.width), std::min(own.height, other.height)};
        if (size.width < 1 || size.height < 1)
            return;
        f(prim::CView<T>{static_cast<const T*>(source.GetRoiData()), source.m_step}, RoiView<T>(), size);
    }
    // A caller's buffer at the owner's ROI origin (in the buffer's step), or at its start.
    template <class T>
    prim::View<T> BufferAtOwnerRoiOrigin(void* buffer, std::int32_t step) const
    {
        return {reinterpret_cast<T*>(buffer) + m_owner.ElementOffset(m_owner.m_roi.x, m_owner.m_roi.y, step), step};
    }
    prim::Size RoiSize() const { return {m_owner.m_roi.width, m_owner.m_roi.height}; }

    // The copies and fills that every family makes alike
    // (image_dispatcher_family_shared.h): the ROI from (to) a caller's buffer, the
    // buffer taken at its start or at the ROI's origin; the colour channels
    // (alpha left as it was) of the ROI or of the whole image set to a value.
    template <class T, int Channels>
    void CopyRoiFromBuffer(const void* buffer, std::int32_t step);
    template <class T, int Channels>
    void CopyRoiToBuffer(void* buffer, std::int32_t step, bool atRoiOrigin);
    template <class T, int Channels>
    void SetColourChannels(T value, bool wholeImage);
    // Runs f with the owner's ROI narrowed to the rectangle of the given size
    // at the buffer start (an image's layout), and puts the ROI back
    // afterwards; nothing runs when the narrowed ROI is empty.
    template <class F>
    void WithinLayout(std::int32_t width, std::int32_t height, F f)
    {
        const ROI_2D_INT saved = m_owner.m_roi;
        const dispatch::AtScopeExit restore{[&] { m_owner.SetLayoutRoi(saved); }};
        IntersectRoi({0, 0}, {width, height});
        if (!m_owner.IsRoiEmpty())
            f();
    }
    // Bytes of one row of the layout (without padding).
    std::int64_t LayoutRowBytes() const;
    // The address of a byte of a row of the buffer, after the row is checked
    // against the layout height and the byte against the row's bytes
    // ("Invalid row index", "Invalid column index").
    std::uint8_t* SampleAddress(std::int32_t row, std::int64_t byteInRow) const;

private:
    CImageImpl& m_owner;
    std::int64_t m_roiOffset = 0;
    std::int64_t m_roiRowBytes = 0;
};

// What every family shares, by sample type T and channel count: the
// comparisons (masks of 0 and the full scale), Max and Min of two images,
// the mirror in place, the copies with a caller's buffer
// (image_dispatcher_all_types_copy_compare.cpp).
template <class T, int Channels>
class CImageImpl::COpDispatcherOf : public COpDispatcher {
public:
    using COpDispatcher::COpDispatcher;

    void CopyFromBuffer(const void* buffer, std::int32_t step) override;
    void CopyToBuffer(void* buffer, std::int32_t step) override;
    void MirrorInPlace(bool aroundHorizontal, bool aroundVertical) override;
    void Max(CImageImpl& source) override;
    void Min(CImageImpl& source) override;
    void Compare(CImageImpl& source, prim::Cmp code) override;
    void CompareNotEqual(CImageImpl& source) override;

    // Conversions, channels, rows and fields
    // (image_dispatcher_all_types_convert.cpp); the pixel and colour models,
    // the field parity and PasteRoi as the 16-bit and float images do them
    // (the 8-bit family has its own).
    void ConvertPixelModel(CImageImpl& source, EAlgorithm pixelOption) override;
    void ConvertColorModel(CImageImpl& source) override;
    // BGRA, RGBA and YUVA of 16-bit and float images from each other and from grey.
    void ConvertIntoAlphaModel(CImageImpl& source);
    void CopyChannelLayout(CImageImpl& source) override;
    void Resize(CImageImpl& source, const ROI_2D_INT& sourceRect, const ROI_2D_INT& destinationRect,
                EInterpolation interpolation) override;
    void GetChannel(CImageImpl& source, std::int32_t channel) override;
    void SetChannel(CImageImpl& source, std::int32_t channel) override;
    void SwapRows(std::int32_t first, std::int32_t second) override;
    void AlignFieldParity(std::int32_t parity) override;
    void SplitFields(CImageImpl& evenRows, CImageImpl& oddRows) override;
    void CopyField(CImageImpl& source, bool sourceEven, bool targetEven) override;
    void GetField(CImageImpl& target, bool even) override;
    void PasteRoi(CImageImpl& other) override;

    // Fills, noise, patterns, mirror, statistics, filters, morphology,
    // template matching, geometry and alpha
    // (image_dispatcher_all_types_filters_stats_geometry.cpp); what a family
    // does not do keeps the base's answer.
    void Fill(double first, double second, double third, double alpha) override;
    void AddNoiseUniform(double low, double high, std::uint32_t* seed) override;
    void AddNoiseGauss(double mean, double deviation, std::uint32_t* seed) override;
    void DrawJaehne() override;
    void DrawRamp(double offset, double slope, std::int32_t axis) override;
    void Mirror(CImageImpl& source, bool aroundHorizontal, bool aroundVertical) override;
    void GetMinMax(double* minimum, double* maximum) override;
    void GetMeanStdDev(double* mean, double* deviation) override;
    void GetSum(double* sum) override;
    void GetMinIndex(POINT_2D_INT* minimumPosition, POINT_2D_INT* maximumPosition) override;
    void GetMaxIndex(double* minimum, double* maximum, POINT_2D_INT* minimumPosition,
                     POINT_2D_INT* maximumPosition) override;
    std::int32_t CountInRange(double lower, double upper) override;
    void FilterMedian(CImageImpl& source, const SIZE_2D_INT& mask, const POINT_2D_INT& anchor) override;
    void Filter(CImageImpl& source, const double* kernel, std::int32_t rows, std::int32_t columns,
                std::int32_t divisor) override;
    void FilterPrewittHoriz(CImageImpl& source) override;
    void FilterPrewittVert(CImageImpl& source) override;
    void FilterSobelHoriz(CImageImpl& source) override;
    void FilterSobelVert(CImageImpl& source) override;
    void FilterRobertsDown(CImageImpl& source) override;
    void FilterRobertsUp(CImageImpl& source) override;
    void FilterLaplace3x3(CImageImpl& source) override;
    void FilterLaplace5x5(CImageImpl& source) override;
    void FilterGauss3x3(CImageImpl& source) override;
    void FilterGauss5x5(CImageImpl& source) override;
    void FilterHipass3x3(CImageImpl& source) override;
    void FilterHipass5x5(CImageImpl& source) override;
    void FilterLowpass3x3(CImageImpl& source) override;
    void FilterLowpass5x5(CImageImpl& source) override;
    void FilterSharpen(CImageImpl& source) override;
    void Erode() override;
    void Dilate() override;
    void RotateCenter(CImageImpl& source, double angle, double centerX, double centerY) override;
    void Transpose(CImageImpl& source) override;
    void Remap(CImageImpl& source, CImageImpl& xMap, CImageImpl& yMap, EInterpolation interpolation) override;
    void AlphaPremultiply() override;
    void AlphaComposite(CImageImpl& source, std::int32_t alphaType) override;
    void AlphaCompositeInPlace(CImageImpl& source, std::int32_t alphaType) override;
    void SqrDistanceSame(CImageImpl& source, CImageImpl& pattern) override;
    void SqrDistanceFull(CImageImpl& source, CImageImpl& pattern) override;
    void SqrDistanceValid(CImageImpl& source, CImageImpl& pattern) override;
    void CrossCorrSame(CImageImpl& source, CImageImpl& pattern) override;
    void CrossCorrFull(CImageImpl& source, CImageImpl& pattern) override;
    void CrossCorrValid(CImageImpl& source, CImageImpl& pattern) override;
    void ReservedPairOp1(CImageImpl& first, CImageImpl& second) override;
    void ReservedPairOp2(CImageImpl& first, CImageImpl& second) override;
    void ReservedPairOp3(CImageImpl& first, CImageImpl& second) override;

protected:
    static constexpr prim::Ch kAll = dispatch::kAllChannels<Channels>;
    static constexpr prim::Ch kColour = dispatch::kColourChannels<Channels>;
    // The value that stands for 1.0: 255, 65535, 32767 or 1.
    static constexpr T kFullScale = std::is_floating_point_v<T> ? T(1) : std::numeric_limits<T>::max();
    prim::View<T> SourceAtRoi(const CImageImpl& source) const { return this->template AtOwnerRoiOrigin<T>(source); }
    // The whole layout and its size.
    prim::View<T> WholeView() const { return this->template BufferView<T>(this->Owner()); }
    prim::Size WholeSize() const;
    // Every sample of the ROI compared with the source's at the same place:
    // the full scale where the comparison holds (or, inverted, fails), 0
    // elsewhere; alpha left as it was; nothing outside the ROI changes.
    void CompareRoi(CImageImpl& source, prim::Cmp code, bool invert);
    // Packed 4:2:2 (8-bit YUYV and UYVY) resize. A member template, so that
    // the explicit instantiations of the other sample types leave it out.
    template <class U = T>
        requires std::is_same_v<U, std::uint8_t>
    void ResizePacked(CImageImpl& source, ROI_2D_INT sourceRect, ROI_2D_INT destinationRect, prim::Interp interp);
    // A sample value of 0..1 as the sample type holds it: × F truncated, its
    // low bits kept (float: as it is).
    static T Stored(double value);
    // A sample as a fraction of the full scale (16s: s / 65535 + 0.5).
    static double Normalised(double sample);
    void ClearForNoise();
    // A neighbourhood filter over the ROI (narrowed to the source's ROI) that
    // reads `reach` pixels around each one (left, top, right, bottom): pixels
    // whose neighbourhood lies in the source are read there, the others from
    // a copy whose border repeats the source's edge pixels.
    struct Reach {
        std::int32_t left, top, right, bottom;
    };
    using Neighbourhood = void (*)(prim::CView<T> source, prim::View<T> target, prim::Size size, const void* context);
    void FilterWithBorder(CImageImpl& source, Reach reach, Neighbourhood run, const void* context);
    template <prim::Fixed Kind, prim::Mask Size>
    void FixedFilter(CImageImpl& source);
    void PositionsAndValues(double* minimum, double* maximum, POINT_2D_INT* minimumPosition,
                            POINT_2D_INT* maximumPosition);
    // Template matching of a source against a pattern into this float ROI.
    void Match(CImageImpl& source, CImageImpl& pattern, bool distance, int shape);
};

// The integer families (8u, 16u, 16s): scalar operations, thresholds, two
// images, monadic operations and logic, with integer constants as samples
// and double constants as fractions of the full scale
// (image_dispatcher_integer_arith_logic.cpp).
template <class T, int Channels>
class CImageImpl::COpDispatcherInt : public COpDispatcherOf<T, Channels> {
public:
    using COpDispatcherOf<T, Channels>::COpDispatcherOf;

    void SetDouble(double value) override;
    void SetInt(std::int32_t value) override;
    void AddDouble(double value) override;
    void SubtractDouble(double value) override;
    void MultiplyDouble(double value) override;
    void DivideDouble(double value) override;
    void MaxDouble(double value) override;
    void MinDouble(double value) override;
    void AddInt(std::int32_t value) override;
    void SubtractInt(std::int32_t value) override;
    void MultiplyInt(std::int32_t value) override;
    void DivideInt(std::int32_t value) override;
    void MaxInt(std::int32_t value) override;
    void MinInt(std::int32_t value) override;
    void ThresholdAboveInt(std::int32_t threshold, std::int32_t value) override;
    void ThresholdBelowInt(std::int32_t threshold, std::int32_t value) override;
    void ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                             std::int32_t highValue) override;
    void ThresholdAboveDouble(double threshold, double value) override;
    void ThresholdBelowDouble(double threshold, double value) override;
    void ThresholdOutsideDouble(double low, double lowValue, double high, double highValue) override;
    void Add(CImageImpl& source) override;
    void Subtract(CImageImpl& source) override;
    void SubtractAbsolute(CImageImpl& source) override;
    void Multiply(CImageImpl& source) override;
    void Divide(CImageImpl& source) override;
    void Sqrt() override;
    void Square() override;
    void Abs() override;
    void Not() override;
    void And(CImageImpl& source) override;
    void Or(CImageImpl& source) override;
    void Xor(CImageImpl& source) override;
    void Nand(CImageImpl& source) override;
    void Nor(CImageImpl& source) override;
    void Xnor(CImageImpl& source) override;

protected:
    using Base = COpDispatcherOf<T, Channels>;
    using Base::kAll;
    using Base::kColour;
    // The region of the logic and monadic operations: the ROI on one
    // channel, the whole layout on three and four.
    struct Region {
        prim::View<T> view;
        prim::Size size;
    };
    Region LogicRegion() const;
    // The second operand of Add, Subtract and Divide.
    prim::CView<T> Operand(const CImageImpl& source) const;
    // The bits of the samples as unsigned words (the logic primitives).
    using Bits = std::make_unsigned_t<T>;
    using InPlace = prim::Status (*)(prim::CView<Bits>, prim::View<Bits>, prim::Size);
    void LogicWith(CImageImpl& source, InPlace op, bool invert);
    void InvertRoi();
};

// The 8-bit unsigned family.
template <int Channels>
class CImageImpl::COpDispatcher8u : public COpDispatcherInt<std::uint8_t, Channels> {
public:
    using COpDispatcherInt<std::uint8_t, Channels>::COpDispatcherInt;

    double GetPixel(std::int32_t row, std::int32_t column, std::int32_t channel) override;
    void SetPixel(std::int32_t row, std::int32_t column, std::int32_t channel, double value) override;

    // Conversions, the field parity and pastes (image_dispatcher_8u_convert.cpp).
    void ConvertPixelModel(CImageImpl& source, EAlgorithm pixelOption) override;
    void ConvertColorModel(CImageImpl& source) override;
    void AlignFieldParity(std::int32_t parity) override;
    void PasteRoi(CImageImpl& other) override;

    // The 8-bit fill (image_dispatcher_all_types_filters_stats_geometry.cpp).
    void Fill(double first, double second, double third, double alpha) override;

private:
    using T = std::uint8_t;
    using Base = COpDispatcherInt<T, Channels>;
    using Base::kAll;
    using Base::kColour;
    void ConvertToOneChannel(CImageImpl& source);
    void ConvertToThreeChannels(CImageImpl& source);
    void ConvertToI420(CImageImpl& source);
    void ConvertToFourChannels(CImageImpl& source);
};

// The 16-bit families, T std::uint16_t (full scale 65535) or std::int16_t
// (full scale 32767).
template <class T, int Channels>
class CImageImpl::COpDispatcher16 : public COpDispatcherInt<T, Channels> {
public:
    using COpDispatcherInt<T, Channels>::COpDispatcherInt;

    void ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                             std::int32_t highValue) override;
};

// The 32-bit float family: constants taken as they are; the scalar and
// monadic operations cover the whole image
// (image_dispatcher_16_threshold_32f_arith.cpp).
template <int Channels>
class CImageImpl::COpDispatcher32f : public COpDispatcherOf<float, Channels> {
public:
    using COpDispatcherOf<float, Channels>::COpDispatcherOf;

    void SetDouble(double value) override;
    void SetInt(std::int32_t value) override;
    void AddDouble(double value) override;
    void SubtractDouble(double value) override;
    void MultiplyDouble(double value) override;
    void DivideDouble(double value) override;
    void MaxDouble(double value) override;
    void MinDouble(double value) override;
    void AddInt(std::int32_t value) override { AddDouble(value); }
    void SubtractInt(std::int32_t value) override { SubtractDouble(value); }
    void MultiplyInt(std::int32_t value) override { MultiplyDouble(value); }
    void DivideInt(std::int32_t value) override { DivideDouble(value); }
    void MaxInt(std::int32_t value) override { MaxDouble(value); }
    void MinInt(std::int32_t value) override { MinDouble(value); }
    void ThresholdAboveInt(std::int32_t threshold, std::int32_t value) override
    {
        ThresholdAboveDouble(threshold, value);
    }
    void ThresholdBelowInt(std::int32_t threshold, std::int32_t value) override
    {
        ThresholdBelowDouble(threshold, value);
    }
    void ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                             std::int32_t highValue) override
    {
        ThresholdOutsideDouble(low, lowValue, high, highValue);
    }
    void ThresholdAboveDouble(double threshold, double value) override;
    void ThresholdBelowDouble(double threshold, double value) override;
    void ThresholdOutsideDouble(double low, double lowValue, double high, double highValue) override;
    void Add(CImageImpl& source) override;
    void Subtract(CImageImpl& source) override;
    void SubtractAbsolute(CImageImpl& source) override;
    void Multiply(CImageImpl& source) override;
    void Divide(CImageImpl& source) override;
    void Sqrt() override;
    void Square() override;
    void Abs() override;
    void Exp() override;
    void Not() override { this->SubtractInverseDouble(1.0); }
    // Float images have no logic operations: they do nothing.
    void And(CImageImpl&) override {}
    void Or(CImageImpl&) override {}
    void Xor(CImageImpl&) override {}
    void Nand(CImageImpl&) override {}
    void Nor(CImageImpl&) override {}
    void Xnor(CImageImpl&) override {}

private:
    using Base = COpDispatcherOf<float, Channels>;
    using Base::kAll;
    using Base::kColour;
};

}  // namespace Qev
