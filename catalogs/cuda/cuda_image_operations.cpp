// The CUDA image's pixel operations: each checks its arguments on the calling
// thread and submits one dispatcher operation.
#include "catalogs/cuda/cuda_image.h"

#include <vector>

#include "kernel/core/counted_ref.h"
#include "kernel/objects/exception_impl.h"
#include "qev/IKernelServices.h"
#include "sdk/gpgpu_catalog_records.h"

namespace Qev {

namespace {

constexpr double kIntScale = 255.0;

}  // namespace

void cuda_image_impl::Post(void (cuda_image_dispatcher::*operation)())
{
    Submit([self = m_dispatcher, operation] { ((*self).*operation)(); }, true);
}

void cuda_image_impl::PostWith(IDatatype* other, bool compatible,
                               void (cuda_image_dispatcher::*operation)(cuda_image_dispatcher&))
{
    const cuda_image_impl& image = datatypes::CastToSameClass<cuda_image_impl>(other);
    if (!m_processor)
        return;
    if (compatible && !m_initInfo->IsEqual(image.m_initInfo.get()))
        throw CLogicExceptionImpl("CUDA Image not compatible");
    Submit([self = m_dispatcher, with = OperandOf(other), operation] { ((*self).*operation)(*with); }, true);
}

void cuda_image_impl::Add(IDatatype* other) { PostWith(other, true, &cuda_image_dispatcher::Add); }
void cuda_image_impl::Subtract(IDatatype* other) { PostWith(other, true, &cuda_image_dispatcher::Subtract); }
void cuda_image_impl::SubtractAbsolute(IDatatype* other)
{
    PostWith(other, true, &cuda_image_dispatcher::SubtractAbsolute);
}
void cuda_image_impl::Multiply(IDatatype* other) { PostWith(other, true, &cuda_image_dispatcher::Multiply); }
void cuda_image_impl::Divide(IDatatype* other) { PostWith(other, true, &cuda_image_dispatcher::Divide); }
bool cuda_image_impl::Max(IDatatype* other)
{
    PostWith(other, true, &cuda_image_dispatcher::Max);
    return true;
}
bool cuda_image_impl::Min(IDatatype* other)
{
    PostWith(other, true, &cuda_image_dispatcher::Min);
    return true;
}

void cuda_image_impl::CompareGreater(IDatatype* other) { PostWith(other, false, &cuda_image_dispatcher::GreaterThan); }
void cuda_image_impl::CompareGreaterEqual(IDatatype* other)
{
    PostWith(other, false, &cuda_image_dispatcher::GreaterThanOrEqualTo);
}
void cuda_image_impl::CompareEqual(IDatatype* other) { PostWith(other, false, &cuda_image_dispatcher::EqualTo); }
void cuda_image_impl::CompareNotEqual(IDatatype* other)
{
    PostWith(other, false, &cuda_image_dispatcher::DifferentFrom);
}
void cuda_image_impl::CompareLess(IDatatype* other) { PostWith(other, false, &cuda_image_dispatcher::LessThan); }
void cuda_image_impl::CompareLessEqual(IDatatype* other)
{
    PostWith(other, false, &cuda_image_dispatcher::LessThanOrEqualTo);
}

void cuda_image_impl::ThresholdAboveDouble(double threshold, double value)
{
    Submit([self = m_dispatcher, threshold, value] { self->ThresholdAboveDouble(threshold, value); }, true);
}
void cuda_image_impl::ThresholdBelowDouble(double threshold, double value)
{
    Submit([self = m_dispatcher, threshold, value] { self->ThresholdBelowDouble(threshold, value); }, true);
}
void cuda_image_impl::ThresholdOutsideDouble(double low, double lowValue, double high, double highValue)
{
    Submit([self = m_dispatcher, low, lowValue, high,
            highValue] { self->ThresholdOutsideDouble(low, lowValue, high, highValue); },
           true);
}
void cuda_image_impl::ThresholdAboveInt(std::int32_t threshold, std::int32_t value)
{
    ThresholdAboveDouble(threshold / kIntScale, value / kIntScale);
}
void cuda_image_impl::ThresholdBelowInt(std::int32_t threshold, std::int32_t value)
{
    ThresholdBelowDouble(threshold / kIntScale, value / kIntScale);
}
void cuda_image_impl::ThresholdOutsideInt(std::int32_t low, std::int32_t lowValue, std::int32_t high,
                                          std::int32_t highValue)
{
    ThresholdOutsideDouble(low / kIntScale, lowValue / kIntScale, high / kIntScale, highValue / kIntScale);
}

void cuda_image_impl::AddDouble(double value) { Post(&cuda_image_dispatcher::AddDouble, value); }
void cuda_image_impl::SubtractDouble(double value) { Post(&cuda_image_dispatcher::SubtractDouble, value); }
void cuda_image_impl::SubtractInverseDouble(double value)
{
    Post(&cuda_image_dispatcher::SubtractInverseDouble, value);
}
void cuda_image_impl::MultiplyDouble(double value)
{
    if (value != 1.0)
        Post(&cuda_image_dispatcher::MultiplyDouble, value);
}
void cuda_image_impl::DivideDouble(double value)
{
    // By 0 an 8-bit image becomes 255 (a float one keeps its samples), as
    // the host image does.
    if (value != 1.0)
        Post(&cuda_image_dispatcher::DivideDouble, value);
}
void cuda_image_impl::DivideInverseDouble(double value) { Post(&cuda_image_dispatcher::DivideInverseDouble, value); }
void cuda_image_impl::MaxDouble(double value) { Post(&cuda_image_dispatcher::MaxDouble, value); }
void cuda_image_impl::MinDouble(double value) { Post(&cuda_image_dispatcher::MinDouble, value); }
void cuda_image_impl::SetDouble(double value) { Post(&cuda_image_dispatcher::SetDouble, value); }
void cuda_image_impl::AddInt(std::int32_t value) { Post(&cuda_image_dispatcher::AddInt, value); }
void cuda_image_impl::SubtractInt(std::int32_t value) { Post(&cuda_image_dispatcher::SubtractInt, value); }
void cuda_image_impl::SubtractInverseInt(std::int32_t value)
{
    Post(&cuda_image_dispatcher::SubtractInverseInt, value);
}
void cuda_image_impl::MultiplyInt(std::int32_t value) { Post(&cuda_image_dispatcher::MultiplyInt, value); }
void cuda_image_impl::DivideInt(std::int32_t value) { Post(&cuda_image_dispatcher::DivideInt, value); }
void cuda_image_impl::DivideInverseInt(std::int32_t value) { Post(&cuda_image_dispatcher::DivideInverseInt, value); }
void cuda_image_impl::MaxInt(std::int32_t value) { Post(&cuda_image_dispatcher::MaxInt, value); }
void cuda_image_impl::MinInt(std::int32_t value) { Post(&cuda_image_dispatcher::MinInt, value); }
void cuda_image_impl::SetInt(std::int32_t value) { Post(&cuda_image_dispatcher::SetInt, value); }

void cuda_image_impl::Sqrt() { Post(&cuda_image_dispatcher::Sqrt); }
void cuda_image_impl::Sqr() { Post(&cuda_image_dispatcher::Square); }
void cuda_image_impl::Abs() { Post(&cuda_image_dispatcher::Abs); }
void cuda_image_impl::Exp() { Post(&cuda_image_dispatcher::Exp); }
void cuda_image_impl::Not() { SubtractInverseDouble(1.0); }

void cuda_image_impl::SetRoi(const ROI_2D_INT& roi)
{
    Submit([self = m_dispatcher, roi] { self->SetRoi(roi); }, true);
}
void cuda_image_impl::ResetRoi() { Post(&cuda_image_dispatcher::ResetRoi); }

void cuda_image_impl::GetRoi(ROI_2D_INT* roi) const
{
    ROI_2D_INT result{0, 0, 0, 0};
    if (m_processor)
        Submit([self = m_dispatcher, &result] { result = self->GetEffectiveRoi(); }, false);
    if (roi)
        *roi = result;
}

void cuda_image_impl::GetRequestedRoi(ROI_2D_INT* roi) const
{
    ROI_2D_INT result{0, 0, 0, 0};
    if (m_processor)
        Submit([self = m_dispatcher, &result] { result = self->GetRoi(); }, false);
    if (roi)
        *roi = result;
}

void cuda_image_impl::Convert(IDatatype* source, EInterpolation interpolation, EAlgorithm pixelOption,
                              ELetterboxMode letterbox)
{
    datatypes::CastToSameClass<cuda_image_impl>(source);
    if (!m_processor)
        return;
    Submit([self = m_dispatcher, from = OperandOf(source), interpolation, pixelOption,
            letterbox] { self->ConvertFrom(*from, interpolation, pixelOption, letterbox, true); },
           true);
}

void cuda_image_impl::ConvertFromBuffer(const void* buffer, std::int32_t width, std::int32_t height,
                                        std::int32_t step, std::int32_t colorModel, std::int32_t pixelModel,
                                        EInterpolation interpolation, EAlgorithm pixelOption, ELetterboxMode letterbox)
{
    if (!m_processor)
        return;
    IKernelServices* services = GetKernelServices();
    counted_ref<IDatatype> temporary(services->CreateDatatype(gpgpu_catalog::kCatalogID, "cuda_image"));
    counted_ref<IDatatypeInitInfo> fields(services->CreateDatatypeInitInfo(gpgpu_catalog::kCatalogID, "cuda_image"));
    auto* info = CheckCastResult(dynamic_cast<ICUDAImageInitInfo*>(fields.get()));
    info->SetWidth(width);
    info->SetHeight(height);
    info->SetColorModel(colorModel);
    info->SetPixelModel(pixelModel);
    auto& image = datatypes::CastToSameClass<cuda_image_impl>(temporary.get());
    image.Init(fields.get());
    image.CopyFromBuffer(buffer, static_cast<std::uint32_t>(step));
    Submit([self = m_dispatcher, from = OperandOf(&image), interpolation, pixelOption,
            letterbox] { self->ConvertFrom(*from, interpolation, pixelOption, letterbox, true); },
           true);
}

void cuda_image_impl::ConvertToBuffer(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                                      std::int32_t colorModel, std::int32_t pixelModel, const POINT_2D_INT& roiOrigin,
                                      const SIZE_2D_INT& roiSize, EInterpolation interpolation,
                                      EAlgorithm pixelOption, ELetterboxMode letterbox)
{
    if (!m_processor)
        return;
    // This image's region, downloaded.
    ROI_2D_INT region;
    GetRoi(&region);
    if (region.width <= 0 || region.height <= 0)
        return;
    const std::int32_t line = m_dispatcher->GetLineBytes(region.width);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(line) * static_cast<std::size_t>(region.height));
    Submit([self = m_dispatcher, data = pixels.data(), line] { self->CopyToBuffer(data, line); }, false);
    // Converted on the host by a host image of the region's size.
    IKernelServices* services = GetKernelServices();
    counted_ref<IDatatype> host(services->CreateDatatype("base", "image"));
    counted_ref<IDatatypeInitInfo> fields(services->CreateDatatypeInitInfo("base", "image"));
    auto* info = CheckCastResult(dynamic_cast<IBaseImageInitInfo*>(fields.get()));
    info->SetColorModel(m_initInfo->GetColorModel());
    info->SetPixelModel(m_initInfo->GetPixelModel());
    info->SetWidth(region.width);
    info->SetHeight(region.height);
    host->Init(fields.get());
    CheckCastResult(dynamic_cast<IMemoryBuffer*>(host.get()))->CopyFromBuffer(pixels.data(), static_cast<std::uint32_t>(line));
    CheckCastResult(dynamic_cast<IImageConversion*>(host.get()))
        ->ConvertToBuffer(buffer, width, height, step, colorModel, pixelModel, roiOrigin, roiSize, interpolation,
                          pixelOption, letterbox);
}

void cuda_image_impl::ResizeLetterboxed(IDatatype* source, EInterpolation interpolation, ELetterboxMode)
{
    datatypes::CastToSameClass<cuda_image_impl>(source);
    if (!m_processor)
        return;
    Submit([self = m_dispatcher, from = OperandOf(source),
            interpolation] { self->ResizeFrom(*from, interpolation, ELetterboxMode{}); },
           true);
}

void cuda_image_impl::Resize(IDatatype* source, const ROI_2D_INT& sourceRect, const ROI_2D_INT& destinationRect,
                             EInterpolation interpolation)
{
    datatypes::CastToSameClass<cuda_image_impl>(source);
    if (!m_processor)
        return;
    Submit([self = m_dispatcher, from = OperandOf(source), sourceRect, destinationRect, interpolation] {
        self->ResizeRegionFrom(*from, sourceRect, destinationRect, interpolation, ELetterboxMode{});
    },
           true);
}

void cuda_image_impl::CopyChannelLayout(IDatatype* source)
{
    datatypes::CastToSameClass<cuda_image_impl>(source);
    if (!m_processor)
        return;
    Submit([self = m_dispatcher, from = OperandOf(source)] { self->ConvertColorModelFrom(*from, EAlgorithm{}); },
           true);
}

void cuda_image_impl::Mirror(IImageMirror* source, EAxis axis)
{
    auto* image = dynamic_cast<cuda_image_impl*>(source);
    if (!image)
        throw CCastExceptionImpl();
    if (!m_processor)
        return;
    Submit([self = m_dispatcher, from = OperandOf(image), axis] { self->MirrorFrom(*from, axis); }, true);
}

void cuda_image_impl::MirrorInPlace(EAxis axis) { Post(&cuda_image_dispatcher::Mirror, axis); }

void cuda_image_impl::Filter(IDatatype* source, const double* kernel, std::int32_t rows, std::int32_t columns,
                             std::int32_t divisor)
{
    datatypes::CastToSameClass<cuda_image_impl>(source);
    if (!m_processor)
        return;
    Submit([self = m_dispatcher, from = OperandOf(source), kernel, rows, columns,
            divisor] { self->Filter(*from, columns, rows, kernel, divisor); },
           false);
}

void cuda_image_impl::PlaceResizedMasked(IDatatype* source, IDatatype* mask, double weight, const ROI_2D_INT& rect)
{
    datatypes::CastToSameClass<cuda_image_impl>(source);
    datatypes::CastToSameClass<cuda_image_impl>(mask);
    if (!m_processor)
        return;
    Submit([self = m_dispatcher, from = OperandOf(source), with = OperandOf(mask), weight,
            rect] { self->PlaceResizedWithMask(*from, *with, weight, rect); },
           true);
}

void cuda_image_impl::PlaceResized(IDatatype* source, double weight, const ROI_2D_INT& rect)
{
    datatypes::CastToSameClass<cuda_image_impl>(source);
    if (!m_processor)
        return;
    Submit([self = m_dispatcher, from = OperandOf(source), weight, rect] { self->PlaceResized(*from, weight, rect); },
           true);
}

void cuda_image_impl::FillRectangle(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha)
{
    Submit([self = m_dispatcher, rect, color, alpha] { self->FillRectangle(rect, color, alpha); }, true);
}

void cuda_image_impl::FillRectanglePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha)
{
    Submit([self = m_dispatcher, rect, color, alpha] { self->FillRectangle(rect, color, alpha); }, true);
}

void cuda_image_impl::DrawFrame(const ROI_2D_DOUBLE& rect, const RGBCOLOR& color, double alpha,
                                std::int32_t thickness)
{
    Submit([self = m_dispatcher, rect, color, alpha,
            thickness] { self->DrawRectangleFrame(rect, color, alpha, thickness); },
           true);
}

void cuda_image_impl::DrawFramePixels(const ROI_2D_INT& rect, const RGBCOLOR& color, double alpha,
                                      std::int32_t thickness)
{
    Submit([self = m_dispatcher, rect, color, alpha,
            thickness] { self->DrawRectangleFrame(rect, color, alpha, thickness); },
           true);
}

}  // namespace Qev
