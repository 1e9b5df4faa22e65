// The image's operations: the checks each makes before it hands the work to
// its dispatcher. Every operation begins with the initialised check of this
// image, then checks its arguments in order: image arguments are cast and
// must be initialised, two-image operations check the layouts, and an empty
// ROI (of this image or of an image argument) makes the operation do nothing.
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "catalogs/base_datatypes/base_messages.h"
#include "catalogs/base_datatypes/image/image.h"
#include "catalogs/base_datatypes/image/image_dispatcher.h"
#include "common/graphics/rects.h"

namespace Qev {

using base::BaseError;
using Dispatcher = CImageImpl::COpDispatcher;

namespace {

constexpr const char* kInvalidChannelNumber = "Invalid channel number.";

IntRect ToIntRect(const ROI_2D_INT& r) { return {r.x, r.y, r.width, r.height}; }
ROI_2D_INT ToRoi(const IntRect& r) { return {r.x, r.y, r.width, r.height}; }

bool IsEmpty(const ROI_2D_INT& roi) { return roi.width < 1 || roi.height < 1; }

void CheckBuffer(const void* buffer)
{
    if (!buffer)
        throw BaseError(base::MSG_NULL_IMAGE);
}

// Zeroes the first `count` places of each array given.
template <class T>
void ClearPlaces(std::int32_t count, T* first, T* second = nullptr)
{
    for (T* places : {first, second})
        if (places)
            for (std::int32_t i = 0; i < count; ++i)
                places[i] = T{};
}

}  // namespace

// ---- Shared steps ---------------------------------------------------------------

Dispatcher* CImageImpl::RoiDispatcher()
{
    CheckInitialised();
    return IsRoiEmpty() ? nullptr : m_dispatcher.get();
}

Dispatcher* CImageImpl::DispatcherWith(const CImageImpl& argument, bool intersect)
{
    if (IsRoiEmpty() || argument.IsRoiEmpty())
        return nullptr;
    if (intersect)
        m_dispatcher->IntersectRoi({argument.m_roi.x, argument.m_roi.y},
                                   {argument.m_roi.width, argument.m_roi.height});
    return m_dispatcher.get();
}

void CImageImpl::SetLayoutRoi(const ROI_2D_INT& roi)
{
    m_roi = roi;
    if (m_dispatcher)
        m_dispatcher->UpdateRoi();
}

void CImageImpl::CopyFromSourceStart(const CImageImpl& source)
{
    if (source.m_layout->GetPixelModel() != m_layout->GetPixelModel() ||
        source.GetElementChannels() != GetElementChannels())
        throw BaseError(base::MSG_NOT_COMPATIBLE);
    // Only what the source holds from its start.
    const ROI_2D_INT saved = m_roi;
    const dispatch::AtScopeExit restore{[&] { SetLayoutRoi(saved); }};
    m_dispatcher->IntersectRoi({m_roi.x, m_roi.y}, {source.m_layout->GetWidth(), source.m_layout->GetHeight()});
    if (!IsRoiEmpty())
        m_dispatcher->CopyFromBuffer(source.m_buffer, source.m_step);
}

// ---- Samples, fills, patterns --------------------------------------------------------

double CImageImpl::GetPixel(std::int32_t row, std::int32_t column, std::int32_t channel)
{
    CheckInitialised();
    return m_dispatcher->GetPixel(row, column, channel);
}

void CImageImpl::SetPixel(std::int32_t row, std::int32_t column, std::int32_t channel, double value)
{
    CheckInitialised();
    m_dispatcher->SetPixel(row, column, channel, value);
}

void CImageImpl::Fill(double first, double second, double third, double alpha)
{
    if (Dispatcher* d = RoiDispatcher())
        d->Fill(first, second, third, alpha);
}

void CImageImpl::AddNoiseUniform(double low, double high, std::uint32_t* seed)
{
    CheckInitialised();
    m_dispatcher->AddNoiseUniform(low, high, seed);
}

void CImageImpl::AddNoiseGauss(double mean, double deviation, std::uint32_t* seed)
{
    CheckInitialised();
    m_dispatcher->AddNoiseGauss(mean, deviation, seed);
}

void CImageImpl::DrawJaehne()
{
    CheckInitialised();
    m_dispatcher->DrawJaehne();
}

void CImageImpl::DrawRamp(double offset, double slope, std::int32_t axis)
{
    CheckInitialised();
    m_dispatcher->DrawRamp(offset, slope, axis);
}

// ---- Conversions of IImage --------------------------------------------------------------

void CImageImpl::ConvertPixelModel(IDatatype* source, EAlgorithm pixelOption)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (Dispatcher* d = DispatcherWith(image, false)) {
        if (image.m_layout->GetPixelModel() == m_layout->GetPixelModel())
            CopyFromSourceStart(image);
        else
            d->ConvertPixelModel(image, pixelOption);
    }
}

void CImageImpl::ConvertPixelModelFromBuffer(const void* buffer, std::int32_t step, std::int32_t pixelModel,
                                             EAlgorithm pixelOption)
{
    CheckBuffer(buffer);
    if (Dispatcher* d = RoiDispatcher()) {
        if (pixelModel == m_layout->GetPixelModel())
            d->CopyFromBuffer(buffer, step);
        else
            d->ConvertPixelModelFromBuffer(buffer, step, pixelModel, pixelOption);
    }
}

void CImageImpl::ConvertColorModel(IDatatype* source)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (Dispatcher* d = DispatcherWith(image, false)) {
        if (image.GetColorModel() == GetColorModel())
            CopyFromSourceStart(image);
        else
            d->ConvertColorModel(image);
    }
}

void CImageImpl::ConvertColorModelFromBuffer(const void* buffer, std::int32_t step, std::int32_t colorModel,
                                             const ROI_2D_INT& rect)
{
    CheckBuffer(buffer);
    Dispatcher* d = RoiDispatcher();
    if (!d || IsEmpty(rect))
        return;
    if (colorModel == GetColorModel())
        d->CopyFromBuffer(buffer, step);
    else
        d->ConvertColorModelFromBuffer(buffer, step, colorModel, rect);
}

void CImageImpl::CopyFromAlphaToggledBuffer(const void* buffer, std::int32_t step)
{
    CheckBuffer(buffer);
    if (Dispatcher* d = RoiDispatcher())
        d->CopyFromAlphaToggledBuffer(buffer, step);
}

void CImageImpl::GetChannel(IDatatype* source, std::int32_t channel)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    Dispatcher* d = DispatcherWith(image, false);
    if (!d)
        return;
    if (channel < 0 || channel >= image.GetChannelCount())
        throw CLogicExceptionImpl("%s", kInvalidChannelNumber);
    d->GetChannel(image, channel);
}

void CImageImpl::SetChannel(IDatatype* source, std::int32_t channel)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    Dispatcher* d = DispatcherWith(image, false);
    if (!d)
        return;
    if (channel < 0 || channel >= GetChannelCount())
        throw CLogicExceptionImpl("%s", kInvalidChannelNumber);
    d->SetChannel(image, channel);
}

// ---- Statistics ---------------------------------------------------------------------------

void CImageImpl::GetMinMax(double* minimum, double* maximum)
{
    CheckInitialised();
    ClearPlaces(GetElementChannels(), minimum, maximum);
    if (!IsRoiEmpty())
        m_dispatcher->GetMinMax(minimum, maximum);
}

void CImageImpl::GetMeanStdDev(double* mean, double* deviation)
{
    CheckInitialised();
    ClearPlaces(GetElementChannels(), mean, deviation);
    if (!IsRoiEmpty())
        m_dispatcher->GetMeanStdDev(mean, deviation);
}

void CImageImpl::GetSum(double* sum)
{
    CheckInitialised();
    ClearPlaces(GetElementChannels(), sum);
    if (!IsRoiEmpty())
        m_dispatcher->GetSum(sum);
}

void CImageImpl::GetMinIndex(POINT_2D_INT* minimumPosition, POINT_2D_INT* maximumPosition)
{
    CheckInitialised();
    ClearPlaces(GetElementChannels(), minimumPosition, maximumPosition);
    if (!IsRoiEmpty())
        m_dispatcher->GetMinIndex(minimumPosition, maximumPosition);
}

void CImageImpl::GetMaxIndex(double* minimum, double* maximum, POINT_2D_INT* minimumPosition,
                             POINT_2D_INT* maximumPosition)
{
    CheckInitialised();
    ClearPlaces(GetElementChannels(), minimum, maximum);
    ClearPlaces(GetElementChannels(), minimumPosition, maximumPosition);
    if (!IsRoiEmpty())
        m_dispatcher->GetMaxIndex(minimum, maximum, minimumPosition, maximumPosition);
}

std::int32_t CImageImpl::CountInRange(double lower, double upper)
{
    Dispatcher* d = RoiDispatcher();
    return d ? d->CountInRange(lower, upper) : 0;
}

// ---- Interlace and regions ------------------------------------------------------------------

void CImageImpl::SwapRows(std::int32_t first, std::int32_t second)
{
    if (Dispatcher* d = RoiDispatcher())
        d->SwapRows(first, second);
}

void CImageImpl::AlignFieldParity(std::int32_t parity)
{
    if (Dispatcher* d = RoiDispatcher())
        d->AlignFieldParity(parity);
}

void CImageImpl::SplitFields(IDatatype* evenRows, IDatatype* oddRows)
{
    CheckInitialised();
    CImageImpl& even = ImageArgument(evenRows);
    CImageImpl& odd = ImageArgument(oddRows);
    if (IsRoiEmpty() || even.IsRoiEmpty() || odd.IsRoiEmpty())
        return;
    even.CheckSameLayout(odd);
    m_dispatcher->SplitFields(even, odd);
}

void CImageImpl::CopyField(IDatatype* source, bool sourceEven, bool targetEven)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (Dispatcher* d = DispatcherWith(image, false)) {
        CheckSameLayout(image);
        d->CopyField(image, sourceEven, targetEven);
    }
}

void CImageImpl::GetField(IDatatype* target, bool even)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(target);
    if (Dispatcher* d = DispatcherWith(image, false))
        d->GetField(image, even);
}

void CImageImpl::CopyRegion(IDatatype* source)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (!DispatcherWith(image, false))
        return;
    const ROI_2D_INT saved = m_roi;
    const dispatch::AtScopeExit restore{[&] { SetLayoutRoi(saved); }};
    m_dispatcher->IntersectRoi({image.m_roi.x, image.m_roi.y}, {image.m_roi.width, image.m_roi.height});
    if (!IsRoiEmpty())
        CopyFromSourceStart(image);
}

void CImageImpl::PasteRoi(IDatatype* other)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(other);
    if (Dispatcher* d = DispatcherWith(image, false))
        d->PasteRoi(image);
}

// ---- Filters, alpha, template matching, geometry ------------------------------------------

void CImageImpl::FilterMedian(IDatatype* source, const SIZE_2D_INT* mask, const POINT_2D_INT* anchor)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (!mask || !anchor)
        throw BaseError(base::MSG_NULL_POINTER);
    if (Dispatcher* d = DispatcherWith(image, false))
        d->FilterMedian(image, *mask, *anchor);
}

void CImageImpl::AlphaPremultiply()
{
    if (Dispatcher* d = RoiDispatcher())
        d->AlphaPremultiply();
}

void CImageImpl::AlphaComposite(IDatatype* source, std::int32_t alphaType)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (Dispatcher* d = DispatcherWith(image, true))
        d->AlphaComposite(image, alphaType);
}

void CImageImpl::AlphaCompositeInPlace(IDatatype* source, std::int32_t alphaType)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (Dispatcher* d = DispatcherWith(image, false))
        d->AlphaCompositeInPlace(image, alphaType);
}

#define QEV_IMAGE_PAIR_OPERATION(name)                                        \
    void CImageImpl::name(IDatatype* first, IDatatype* second)                \
    {                                                                         \
        CheckInitialised();                                                   \
        CImageImpl& a = ImageArgument(first);                                 \
        CImageImpl& b = ImageArgument(second);                                \
        if (!IsRoiEmpty() && !a.IsRoiEmpty() && !b.IsRoiEmpty())              \
            m_dispatcher->name(a, b);                                         \
    }
QEV_IMAGE_PAIR_OPERATION(SqrDistanceSame)
QEV_IMAGE_PAIR_OPERATION(SqrDistanceFull)
QEV_IMAGE_PAIR_OPERATION(SqrDistanceValid)
QEV_IMAGE_PAIR_OPERATION(CrossCorrSame)
QEV_IMAGE_PAIR_OPERATION(CrossCorrFull)
QEV_IMAGE_PAIR_OPERATION(CrossCorrValid)
QEV_IMAGE_PAIR_OPERATION(ReservedPairOp1)
QEV_IMAGE_PAIR_OPERATION(ReservedPairOp2)
QEV_IMAGE_PAIR_OPERATION(ReservedPairOp3)
#undef QEV_IMAGE_PAIR_OPERATION

void CImageImpl::Remap(IDatatype* source, IDatatype* xMap, IDatatype* yMap, EInterpolation interpolation)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    CheckCompatible(image);
    CImageImpl& x = ImageArgument(xMap);
    CImageImpl& y = ImageArgument(yMap);
    if (x.GetPixelModel() != PIXEL_MODEL_32F)
        throw CLogicExceptionImpl("XMap Pixel model not supported (Float only)");
    if (y.GetPixelModel() != PIXEL_MODEL_32F)
        throw CLogicExceptionImpl("YMap Pixel model not supported (Float only)");
    if (!IsRoiEmpty())
        m_dispatcher->Remap(image, x, y, interpolation);
}

void CImageImpl::Erode()
{
    if (Dispatcher* d = RoiDispatcher())
        d->Erode();
}

void CImageImpl::Dilate()
{
    if (Dispatcher* d = RoiDispatcher())
        d->Dilate();
}

#define QEV_IMAGE_RESERVED_OPERATION(name)                   \
    void CImageImpl::name(IDatatype* image)                  \
    {                                                        \
        CheckInitialised();                                  \
        CImageImpl& argument = ImageArgument(image);         \
        if (Dispatcher* d = DispatcherWith(argument, false)) \
            d->ReservedImageOp(argument);                    \
    }
QEV_IMAGE_RESERVED_OPERATION(ReservedImageOp1)
QEV_IMAGE_RESERVED_OPERATION(ReservedImageOp2)
QEV_IMAGE_RESERVED_OPERATION(ReservedImageOp3)
QEV_IMAGE_RESERVED_OPERATION(ReservedImageOp4)
QEV_IMAGE_RESERVED_OPERATION(ReservedImageOp5)
QEV_IMAGE_RESERVED_OPERATION(ReservedImageOp6)
QEV_IMAGE_RESERVED_OPERATION(ReservedImageOp7)
QEV_IMAGE_RESERVED_OPERATION(ReservedImageOp8)
#undef QEV_IMAGE_RESERVED_OPERATION

// ---- Two images: arithmetic, logic, comparisons --------------------------------------------
// Arithmetic and logic reduce this image's ROI to the intersection with the
// source's; comparisons keep it.

#define QEV_IMAGE_BINARY_OPERATION(name, intersect, call)             \
    void CImageImpl::name(IDatatype* other)                           \
    {                                                                 \
        CheckInitialised();                                           \
        CImageImpl& image = ImageArgument(other);                     \
        CheckCompatible(image);                                       \
        if (Dispatcher* d = DispatcherWith(image, intersect))         \
            d->call(image);                                           \
    }
QEV_IMAGE_BINARY_OPERATION(Add, true, Add)
QEV_IMAGE_BINARY_OPERATION(Subtract, true, Subtract)
QEV_IMAGE_BINARY_OPERATION(SubtractAbsolute, true, SubtractAbsolute)
QEV_IMAGE_BINARY_OPERATION(Multiply, true, Multiply)
QEV_IMAGE_BINARY_OPERATION(Divide, true, Divide)
QEV_IMAGE_BINARY_OPERATION(And, true, And)
QEV_IMAGE_BINARY_OPERATION(Or, true, Or)
QEV_IMAGE_BINARY_OPERATION(Xor, true, Xor)
QEV_IMAGE_BINARY_OPERATION(Nand, true, Nand)
QEV_IMAGE_BINARY_OPERATION(Nor, true, Nor)
QEV_IMAGE_BINARY_OPERATION(Xnor, true, Xnor)
QEV_IMAGE_BINARY_OPERATION(CompareGreater, false, CompareGreater)
QEV_IMAGE_BINARY_OPERATION(CompareGreaterEqual, false, CompareGreaterEqual)
QEV_IMAGE_BINARY_OPERATION(CompareEqual, false, CompareEqual)
QEV_IMAGE_BINARY_OPERATION(CompareNotEqual, false, CompareNotEqual)
QEV_IMAGE_BINARY_OPERATION(CompareLess, false, CompareLess)
QEV_IMAGE_BINARY_OPERATION(CompareLessEqual, false, CompareLessEqual)
#undef QEV_IMAGE_BINARY_OPERATION

// Whether this image changed is not tracked: always false.
bool CImageImpl::Max(IDatatype* other)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(other);
    CheckCompatible(image);
    if (Dispatcher* d = DispatcherWith(image, true))
        d->Max(image);
    return false;
}

bool CImageImpl::Min(IDatatype* other)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(other);
    CheckCompatible(image);
    if (Dispatcher* d = DispatcherWith(image, true))
        d->Min(image);
    return false;
}

// ---- Scalar, threshold and monadic operations -------------------------------------------------

#define QEV_IMAGE_ROI_OPERATION(name, parameters, arguments) \
    void CImageImpl::name parameters                         \
    {                                                        \
        if (Dispatcher* d = RoiDispatcher())                 \
            d->name arguments;                               \
    }
QEV_IMAGE_ROI_OPERATION(ThresholdAboveInt, (std::int32_t t, std::int32_t v), (t, v))
QEV_IMAGE_ROI_OPERATION(ThresholdBelowInt, (std::int32_t t, std::int32_t v), (t, v))
QEV_IMAGE_ROI_OPERATION(ThresholdOutsideInt, (std::int32_t l, std::int32_t lv, std::int32_t h, std::int32_t hv),
                        (l, lv, h, hv))
QEV_IMAGE_ROI_OPERATION(ThresholdAboveDouble, (double t, double v), (t, v))
QEV_IMAGE_ROI_OPERATION(ThresholdBelowDouble, (double t, double v), (t, v))
QEV_IMAGE_ROI_OPERATION(ThresholdOutsideDouble, (double l, double lv, double h, double hv), (l, lv, h, hv))
QEV_IMAGE_ROI_OPERATION(AddInt, (std::int32_t v), (v))
QEV_IMAGE_ROI_OPERATION(SubtractInt, (std::int32_t v), (v))
QEV_IMAGE_ROI_OPERATION(SubtractInverseInt, (std::int32_t v), (v))
QEV_IMAGE_ROI_OPERATION(MultiplyInt, (std::int32_t v), (v))
QEV_IMAGE_ROI_OPERATION(DivideInt, (std::int32_t v), (v))
QEV_IMAGE_ROI_OPERATION(DivideInverseInt, (std::int32_t v), (v))
QEV_IMAGE_ROI_OPERATION(MaxInt, (std::int32_t v), (v))
QEV_IMAGE_ROI_OPERATION(MinInt, (std::int32_t v), (v))
QEV_IMAGE_ROI_OPERATION(SetInt, (std::int32_t v), (v))
QEV_IMAGE_ROI_OPERATION(AddDouble, (double v), (v))
QEV_IMAGE_ROI_OPERATION(SubtractDouble, (double v), (v))
QEV_IMAGE_ROI_OPERATION(SubtractInverseDouble, (double v), (v))
QEV_IMAGE_ROI_OPERATION(MultiplyDouble, (double v), (v))
QEV_IMAGE_ROI_OPERATION(DivideDouble, (double v), (v))
QEV_IMAGE_ROI_OPERATION(DivideInverseDouble, (double v), (v))
QEV_IMAGE_ROI_OPERATION(MaxDouble, (double v), (v))
QEV_IMAGE_ROI_OPERATION(MinDouble, (double v), (v))
QEV_IMAGE_ROI_OPERATION(SetDouble, (double v), (v))
QEV_IMAGE_ROI_OPERATION(Sqrt, (), ())
QEV_IMAGE_ROI_OPERATION(Abs, (), ())
QEV_IMAGE_ROI_OPERATION(Exp, (), ())
QEV_IMAGE_ROI_OPERATION(Not, (), ())
#undef QEV_IMAGE_ROI_OPERATION

void CImageImpl::Sqr()
{
    if (Dispatcher* d = RoiDispatcher())
        d->Square();
}

// ---- IMemoryBuffer ------------------------------------------------------------------------------

void CImageImpl::SetSize(std::uint32_t) { throw CLogicExceptionImpl("Not implemented"); }

void CImageImpl::Fill(std::uint8_t byte)
{
    CheckInitialised();
    std::memset(m_buffer, byte, GetSize());
}

void CImageImpl::CopyFromBuffer(const void* buffer, std::uint32_t step)
{
    CheckInitialised();
    CheckBuffer(buffer);
    if (Dispatcher* d = RoiDispatcher())
        d->CopyFromBuffer(buffer, static_cast<std::int32_t>(step));
}

void CImageImpl::CopyToBuffer(void* buffer, std::uint32_t step)
{
    CheckInitialised();
    CheckBuffer(buffer);
    if (Dispatcher* d = RoiDispatcher())
        d->CopyToBuffer(buffer, static_cast<std::int32_t>(step));
}

void CImageImpl::CopyWholeImageToBuffer(void* buffer, std::int32_t step)
{
    CheckInitialised();
    CheckBuffer(buffer);
    const ROI_2D_INT saved = m_roi;
    const dispatch::AtScopeExit restore{[&] { SetLayoutRoi(saved); }};
    SetLayoutRoi({0, 0, m_layout->GetWidth(), m_layout->GetHeight()});
    m_dispatcher->CopyToBuffer(buffer, step);
}

std::uint32_t CImageImpl::GetSize() const { return GetImageSize(); }

void* CImageImpl::GetBuffer()
{
    CheckInitialised();
    return m_buffer;
}

const void* CImageImpl::GetBuffer() const
{
    CheckInitialised();
    return m_buffer;
}

// ---- IImageConversion -----------------------------------------------------------------------------

void CImageImpl::Convert(IDatatype* source, EInterpolation interpolation, EAlgorithm pixelOption,
                         ELetterboxMode letterbox)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (Dispatcher* d = DispatcherWith(image, false))
        d->Convert(image, interpolation, pixelOption, letterbox);
}

void CImageImpl::ConvertFromBuffer(const void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                                   std::int32_t colorModel, std::int32_t pixelModel, EInterpolation interpolation,
                                   EAlgorithm pixelOption, ELetterboxMode letterbox)
{
    CheckInitialised();
    CheckBuffer(buffer);
    if (width == 0 || height == 0 || IsRoiEmpty())
        return;
    m_dispatcher->ConvertFromBuffer(buffer, width, height, step, colorModel, pixelModel, interpolation, pixelOption,
                                    letterbox);
}

void CImageImpl::ConvertToBuffer(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                                 std::int32_t colorModel, std::int32_t pixelModel, const POINT_2D_INT& roiOrigin,
                                 const SIZE_2D_INT& roiSize, EInterpolation interpolation, EAlgorithm pixelOption,
                                 ELetterboxMode letterbox)
{
    CheckInitialised();
    CheckBuffer(buffer);
    if (Dispatcher* d = RoiDispatcher())
        d->ConvertToBuffer(buffer, width, height, step, colorModel, pixelModel, roiOrigin, roiSize, interpolation,
                           pixelOption, letterbox);
}

void CImageImpl::ResizeLetterboxed(IDatatype* source, EInterpolation interpolation, ELetterboxMode letterbox)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    // The source's region is the picture, placed into this image's region as
    // the letterbox mode says ("No letterbox" fills it): a rectangle of a
    // picture resized into a rectangle of another size fills it, where it
    // was once shown at its place in the whole source scaled to the target.
    const IntRect picture = ToIntRect(image.m_roi);
    const IntRect area = IntersectRect(ToIntRect(m_requestedRoi), ToIntRect(m_roi));
    IntRect sourceRect, destinationRect;
    ComputeLetterboxedRects(picture, picture, area, area, letterbox, sourceRect, destinationRect);
    if (!FillMattes(ToRoi(destinationRect)))
        return;
    if (IsEmptyRect(sourceRect) || IsEmptyRect(destinationRect))
        return;
    Resize(source, ToRoi(sourceRect), ToRoi(destinationRect), interpolation);
}

bool CImageImpl::FillMattes(const ROI_2D_INT& picture)
{
    const IntRect area = IntersectRect(ToIntRect(m_requestedRoi), ToIntRect(m_roi));
    if (IsEmptyRect(area))
        return false;
    IntRect mattes[4];
    const std::int32_t count = GetMatteRects(ToIntRect(picture), area, mattes, 4);
    for (std::int32_t i = 0; i < count && i < 4; ++i)
        if (!IsEmptyRect(mattes[i]))
            FillRectanglePixels(ToRoi(mattes[i]), {0.0, 0.0, 0.0}, 1.0);
    return true;
}

bool CImageImpl::PlaceLetterboxedPicture(const ROI_2D_INT& picture)
{
    if (!FillMattes(picture))
        return false;
    SetRoi(picture);
    return true;
}

void CImageImpl::Resize(IDatatype* source, const ROI_2D_INT& sourceRect, const ROI_2D_INT& destinationRect,
                        EInterpolation interpolation)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    m_dispatcher->Resize(image, sourceRect, destinationRect, interpolation);
    SetRoi(destinationRect);
}

void CImageImpl::CopyChannelLayout(IDatatype* source)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (Dispatcher* d = DispatcherWith(image, false)) {
        if (IsColorModelAlphaLast(image.GetColorModel()) == IsColorModelAlphaLast(GetColorModel()))
            CopyFromSourceStart(image);
        else
            d->CopyChannelLayout(image);
    }
}

// ---- IImageMirror ------------------------------------------------------------------------------------

namespace {

bool AroundHorizontal(EAxis axis) { return axis == AXIS_HORIZONTAL || axis == AXIS_BOTH; }
bool AroundVertical(EAxis axis) { return axis == AXIS_VERTICAL || axis == AXIS_BOTH; }

}  // namespace

void CImageImpl::Mirror(IImageMirror* source, EAxis axis)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    CheckCompatible(image);
    if (Dispatcher* d = DispatcherWith(image, true))
        d->Mirror(image, AroundHorizontal(axis), AroundVertical(axis));
}

void CImageImpl::MirrorInPlace(EAxis axis)
{
    if (Dispatcher* d = RoiDispatcher())
        d->MirrorInPlace(AroundHorizontal(axis), AroundVertical(axis));
}

// ---- Transpose, rotation, filters ------------------------------------------------------------------

void CImageImpl::Transpose(IDatatype* source)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (!IsRoiEmpty())
        m_dispatcher->Transpose(image);
}

void CImageImpl::RotateNormalized(IDatatype* source, double angle, double centerX, double centerY)
{
    Rotate(source, angle, std::trunc(centerX * m_layout->GetWidth()), std::trunc(centerY * m_layout->GetHeight()));
}

void CImageImpl::Rotate(IDatatype* source, double angle, double centerX, double centerY)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (IsRoiEmpty())
        return;
    SetLayoutRoi(image.m_roi);
    // Within this image's own layout.
    m_dispatcher->IntersectRoi({0, 0}, {m_layout->GetWidth(), m_layout->GetHeight()});
    m_dispatcher->RotateCenter(image, angle, centerX, centerY);
}

void CImageImpl::Filter(IDatatype* source, const double* kernel, std::int32_t rows, std::int32_t columns,
                        std::int32_t divisor)
{
    CheckInitialised();
    CImageImpl& image = ImageArgument(source);
    if (!kernel)
        throw BaseError(base::MSG_NULL_POINTER);
    if (Dispatcher* d = DispatcherWith(image, false))
        d->Filter(image, kernel, rows, columns, divisor);
}

#define QEV_IMAGE_FILTER(name)                                \
    void CImageImpl::name(IDatatype* source)                  \
    {                                                         \
        CheckInitialised();                                   \
        CImageImpl& image = ImageArgument(source);            \
        if (Dispatcher* d = DispatcherWith(image, false))     \
            d->name(image);                                   \
    }
QEV_IMAGE_FILTER(FilterPrewittHoriz)
QEV_IMAGE_FILTER(FilterPrewittVert)
QEV_IMAGE_FILTER(FilterSobelHoriz)
QEV_IMAGE_FILTER(FilterSobelVert)
QEV_IMAGE_FILTER(FilterRobertsDown)
QEV_IMAGE_FILTER(FilterRobertsUp)
QEV_IMAGE_FILTER(FilterLaplace3x3)
QEV_IMAGE_FILTER(FilterLaplace5x5)
QEV_IMAGE_FILTER(FilterGauss3x3)
QEV_IMAGE_FILTER(FilterGauss5x5)
QEV_IMAGE_FILTER(FilterHipass3x3)
QEV_IMAGE_FILTER(FilterHipass5x5)
QEV_IMAGE_FILTER(FilterLowpass3x3)
QEV_IMAGE_FILTER(FilterLowpass5x5)
QEV_IMAGE_FILTER(FilterSharpen)
#undef QEV_IMAGE_FILTER

// ---- IDrawFilledShapes -------------------------------------------------------------------------------

void CImageImpl::FillRectangle(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha)
{
    CheckInitialised();
    m_dispatcher->FillRectangle(rect, color, alpha);
}

void CImageImpl::FillRectanglePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha)
{
    CheckInitialised();
    m_dispatcher->FillRectanglePixels(rect, color, alpha);
}

void CImageImpl::DrawFrame(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha, std::int32_t thickness)
{
    CheckInitialised();
    m_dispatcher->DrawFrame(rect, color, alpha, thickness);
}

void CImageImpl::DrawFramePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha,
                                 std::int32_t thickness)
{
    CheckInitialised();
    m_dispatcher->DrawFramePixels(rect, color, alpha, thickness);
}

}  // namespace Qev
