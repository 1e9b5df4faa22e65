// The ten formats of the CUDA image dispatcher: each launches the kernels
// instantiated for its channel count and element type; the colour model
// matters only to the colour conversion and the draw colour.
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "catalogs/cuda/dispatcher/cuda_image_dispatcher.h"
#include "catalogs/cuda/dispatcher/regions.h"
#include "catalogs/cuda/kernels/alpha_composition.h"
#include "catalogs/cuda/kernels/arithmetic_operation.h"
#include "catalogs/cuda/kernels/convert.h"
#include "catalogs/cuda/kernels/draw_rect.h"
#include "catalogs/cuda/kernels/filtering.h"
#include "catalogs/cuda/kernels/mirror.h"
#include "catalogs/cuda/kernels/monadic_arithmetic_op.h"
#include "catalogs/cuda/kernels/pixel_model_converter.h"
#include "catalogs/cuda/kernels/pixelwise_comparison_op.h"
#include "catalogs/cuda/kernels/resize.h"
#include "catalogs/cuda/kernels/scalar_arithmetic_op.h"
#include "catalogs/cuda/kernels/threshold_op.h"
#include "libs/cuda_runtime/cuda_runtime.h"
#include "qev/IImageInitInfo.h"

namespace Qev {

namespace {

namespace cr = cuda_runtime;
using u8 = unsigned char;

constexpr std::int32_t kEightBit = 0;
constexpr std::int32_t kFloat = 3;
constexpr std::int32_t kBW = 0;
constexpr std::int32_t kRGB = 1;
constexpr std::int32_t kBGR = 2;
constexpr std::int32_t kBGRA = 9;
constexpr std::int32_t kRGBA = 10;

// The grey of a colour, as the grey 8-bit and float formats draw it.
constexpr double kGreyRed = 0.3;
constexpr double kGreyGreen = 0.59;
constexpr double kGreyBlue = 0.11;

constexpr std::int32_t ChannelsOf(std::int32_t colorModel)
{
    return colorModel == kBW ? 1 : colorModel == kRGB || colorModel == kBGR ? 3 : 4;
}

// v truncated toward zero, kept within what an int holds (NaN gives 0).
long long Truncated(double v)
{
    const double whole = std::trunc(v);
    if (!(whole == whole))
        return 0;
    return static_cast<long long>(std::fmax(-1.0e9, std::fmin(1.0e9, whole)));
}

// trunc(v x 255), an 8-bit image's value for v.
long long Scaled8(double v) { return Truncated(v * 255.0); }

u8 Saturated8(long long v) { return static_cast<u8>(v < 0 ? 0 : v > 255 ? 255 : v); }

// A value that is stored or compared in an image of element type T.
template <class T>
T Stored(double v)
{
    if constexpr (std::is_same_v<T, u8>)
        return Saturated8(Scaled8(v));
    else
        return static_cast<float>(v);
}

template <class T>
using ConvertLauncher = cr::cudaError_t (*)(const int*, T*, int, const T*, int, int, int);

// The conversion kernel from one colour model to another, null for a pair
// without one (the same model, or a model outside the five).
template <class T>
ConvertLauncher<T> ColourConversion(std::int32_t from, std::int32_t to)
{
#define QEV_CONVERSION(FROM, TO, NAME) \
    if (from == FROM && to == TO)      \
        return cuda::NAME<T>;
    QEV_CONVERSION(kBGR, kBW, convert_bgr_to_bw)
    QEV_CONVERSION(kBGRA, kBW, convert_bgra_to_bw)
    QEV_CONVERSION(kRGBA, kBW, convert_rgba_to_bw)
    QEV_CONVERSION(kRGB, kBW, convert_rgb_to_bw)
    QEV_CONVERSION(kBW, kBGRA, convert_bw_to_bgra)
    QEV_CONVERSION(kBGR, kBGRA, convert_bgr_to_bgra)
    QEV_CONVERSION(kRGBA, kBGRA, convert_rgba_to_bgra)
    QEV_CONVERSION(kRGB, kBGRA, convert_rgb_to_bgra)
    QEV_CONVERSION(kRGB, kRGBA, convert_rgb_to_rgba)
    QEV_CONVERSION(kBW, kRGBA, convert_bw_to_rgba)
    QEV_CONVERSION(kBGRA, kRGBA, convert_bgra_to_rgba)
    QEV_CONVERSION(kBGR, kRGBA, convert_bgr_to_rgba)
    QEV_CONVERSION(kBW, kBGR, convert_bw_to_bgr)
    QEV_CONVERSION(kBGRA, kBGR, convert_bgra_to_bgr)
    QEV_CONVERSION(kRGBA, kBGR, convert_rgba_to_bgr)
    QEV_CONVERSION(kRGB, kBGR, convert_rgb_to_bgr)
    QEV_CONVERSION(kRGBA, kRGB, convert_rgba_to_rgb)
    QEV_CONVERSION(kBW, kRGB, convert_bw_to_rgb)
    QEV_CONVERSION(kBGRA, kRGB, convert_bgra_to_rgb)
    QEV_CONVERSION(kBGR, kRGB, convert_bgr_to_rgb)
#undef QEV_CONVERSION
    return nullptr;
}

template <std::int32_t PM, std::int32_t CM>
class cuda_image_dispatcher_T final : public cuda_image_dispatcher {
public:
    static constexpr int N = ChannelsOf(CM);
    using T = std::conditional_t<PM == kEightBit, u8, float>;
    static constexpr std::int32_t kBytesPerPixel = N * static_cast<std::int32_t>(sizeof(T));

    cuda_image_dispatcher_T(std::int32_t width, std::int32_t height)
        : cuda_image_dispatcher(width, height, CM, PM)
    {
    }

    ~cuda_image_dispatcher_T() override
    {
        if (m_deviceCoefficients)
            cr::cudaFree(m_deviceCoefficients);
    }

    std::int32_t GetLineBytes(std::int32_t pixels) const override { return pixels * kBytesPerPixel; }
    std::int32_t Channels() const override { return N; }

    void ThresholdOutsideDouble(double low, double lowValue, double high, double highValue) override
    {
        if (RegionEmpty())
            return;
        Launched(cuda::threshold_op_LTGT<N, T>(m_blockSize, Own(), m_pitch, Stored<T>(low), Stored<T>(lowValue),
                                               Stored<T>(high), Stored<T>(highValue), m_effective.width,
                                               m_effective.height));
    }
    void ThresholdBelowDouble(double threshold, double value) override
    {
        if (RegionEmpty())
            return;
        Launched(cuda::threshold_op_LT<N, T>(m_blockSize, Own(), m_pitch, Stored<T>(threshold), Stored<T>(value),
                                             m_effective.width, m_effective.height));
    }
    void ThresholdAboveDouble(double threshold, double value) override
    {
        if (RegionEmpty())
            return;
        Launched(cuda::threshold_op_GT<N, T>(m_blockSize, Own(), m_pitch, Stored<T>(threshold), Stored<T>(value),
                                             m_effective.width, m_effective.height));
    }

    void ConvertPixelModelFrom(cuda_image_dispatcher& source, EAlgorithm) override
    {
        if (source.PixelModel() == PM) {
            CopyFrom(source);
            return;
        }
        if ((source.PixelModel() != kEightBit && source.PixelModel() != kFloat) || RegionEmpty() ||
            Empty(source) || !Origin(source))
            return;
        using From = std::conditional_t<PM == kEightBit, float, u8>;
        const ROI_2D_INT span = Span(source);
        Launched(cuda::pixel_model_converter_convert<N, From, T>(m_blockSize, Own(), m_pitch,
                                                                 reinterpret_cast<const From*>(Origin(source)),
                                                                 source.Pitch(), span.width, span.height));
    }

    void ConvertColorModelFrom(cuda_image_dispatcher& source, EAlgorithm) override
    {
        if (source.ColorModel() == CM) {
            CopyFrom(source);
            return;
        }
        const ConvertLauncher<T> convert = ColourConversion<T>(source.ColorModel(), CM);
        if (!convert || RegionEmpty() || Empty(source) || !Origin(source))
            return;
        const ROI_2D_INT span = Span(source);
        Launched(convert(m_blockSize, Own(), m_pitch, reinterpret_cast<const T*>(Origin(source)), source.Pitch(),
                         span.width, span.height));
    }

    void ScaleRegionFrom(cuda_image_dispatcher& source, const ROI_2D_INT& from, const ROI_2D_INT& to,
                         EInterpolation) override
    {
        if (from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0 || !source.DeviceBuffer())
            return;
        const auto* sourceBase = static_cast<unsigned char*>(source.DeviceBuffer());
        const unsigned char* sourceAddress = sourceBase + static_cast<std::ptrdiff_t>(from.y) * source.Pitch() +
                                             source.GetLineBytes(from.x);
        unsigned char* ownAddress = GetPixelAddress(m_buffer, POINT_2D_INT{to.x, to.y}, m_pitch);
        if (from.width == to.width && from.height == to.height) {
            CheckCuda(cr::cudaMemcpy2D(ownAddress, static_cast<std::size_t>(m_pitch), sourceAddress,
                                       static_cast<std::size_t>(source.Pitch()),
                                       static_cast<std::size_t>(GetLineBytes(to.width)),
                                       static_cast<std::size_t>(to.height), cr::cudaMemcpyDeviceToDevice));
            return;
        }
        Launched(cuda::resize_linear<N, T>(m_blockSize, reinterpret_cast<T*>(ownAddress), m_pitch, to.width,
                                           to.height, reinterpret_cast<const T*>(sourceAddress), source.Pitch(),
                                           from.width, from.height));
    }

    void MirrorFrom(cuda_image_dispatcher& source, EAxis axis) override
    {
        cr::cudaError_t (*mirror)(const int*, T*, int, const T*, int, int, int) = nullptr;
        switch (axis) {
        case AXIS_HORIZONTAL: mirror = cuda::mirror_horizontal_axis<N, T>; break;
        case AXIS_VERTICAL: mirror = cuda::mirror_vertical_axis<N, T>; break;
        case AXIS_BOTH: mirror = cuda::mirror_both_axis<N, T>; break;
        default: return;
        }
        if (!Narrowed(source))
            return;
        const ROI_2D_INT span = Span(source);
        Launched(mirror(m_blockSize, Own(), m_pitch, SourceOf(source), source.Pitch(), span.width, span.height));
    }

    // As the host image filters: the region intersected with the source's,
    // each pixel from the source's pixels around the same place; an 8-bit
    // image takes the coefficients truncated to integers and divides their
    // sum by the divisor, a float image takes them as they are.
    void Filter(cuda_image_dispatcher& source, std::int32_t kernelWidth, std::int32_t kernelHeight,
                const double* coefficients, std::int32_t divisor) override
    {
        if (kernelWidth <= 0 || kernelHeight <= 0 || Empty(source) || !source.DeviceBuffer())
            return;
        constexpr bool kEight = std::is_same_v<T, u8>;
        if (kEight && divisor == 0)
            throw std::invalid_argument("Divisor is zero");
        IntersectRoi(source.GetEffectiveRoi());
        if (RegionEmpty())
            return;
        const std::int32_t count = kernelWidth * kernelHeight;
        ReserveFilterCoefficients(count);
        for (std::int32_t i = 0; i < count; ++i)
            m_hostCoefficients[static_cast<std::size_t>(i)] =
                kEight ? static_cast<float>(Truncated(coefficients[i])) : static_cast<float>(coefficients[i]);
        CheckCuda(cr::cudaMemcpy(m_deviceCoefficients, m_hostCoefficients.get(),
                                 static_cast<std::size_t>(count) * sizeof(float), cr::cudaMemcpyHostToDevice));
        Launched(cuda::filtering_convolution<N, T>(
            m_blockSize, Own(), m_pitch, static_cast<const T*>(source.DeviceBuffer()), source.Pitch(),
            m_deviceCoefficients, kernelWidth, kernelHeight, m_effective.width, m_effective.height, m_effective.x,
            m_effective.y, std::min(source.Width(), m_width), std::min(source.Height(), m_height),
            kEight ? static_cast<float>(divisor) : 1.0f));
    }

    // The coefficient arrays stay while the count does.
    void ReserveFilterCoefficients(std::int32_t count)
    {
        if (count == m_coefficientCount)
            return;
        std::unique_ptr<float[]> host(new float[static_cast<std::size_t>(count)]);
        float* device = nullptr;
        if (count > 0) {
            void* buffer = nullptr;
            CheckCuda(cr::cudaMalloc(&buffer, static_cast<std::size_t>(count) * sizeof(float)));
            device = static_cast<float*>(buffer);
        }
        if (m_deviceCoefficients)
            cr::cudaFree(m_deviceCoefficients);
        m_hostCoefficients = std::move(host);
        m_deviceCoefficients = device;
        m_coefficientCount = count;
    }

    void FillRectangle(const ROI_2D_INT& region, const RGBCOLOR& colour, double alpha) override
    {
        const ROI_2D_INT clip = Intersect(region, m_effective);
        if (clip.width <= 0 || clip.height <= 0)
            return;
        SetDrawColor(colour);
        Launched(cuda::draw_rect_fill_rect_int<N, T>(
            m_blockSize, reinterpret_cast<T*>(GetPixelAddress(m_buffer, POINT_2D_INT{clip.x, clip.y}, m_pitch)),
            m_pitch, reinterpret_cast<const T*>(m_drawColor), Stored<T>(alpha), clip.width, clip.height));
    }
    using cuda_image_dispatcher::FillRectangle;

    void AlphaCompose(cuda_image_dispatcher& source, double alpha) override
    {
        if (!Narrowed(source))
            return;
        const ROI_2D_INT span = Span(source);
        Launched(cuda::alpha_composition_compose<N, T>(m_blockSize, Own(), m_pitch, SourceOf(source),
                                                       source.Pitch(), Stored<T>(alpha), span.width, span.height));
    }

    void AlphaComposeWithMask(cuda_image_dispatcher& source, double alpha, cuda_image_dispatcher& mask) override
    {
        IntersectRoi(source.GetEffectiveRoi());
        IntersectRoi(mask.GetEffectiveRoi());
        const bool oneChannel = mask.Channels() == 1;
        if (!oneChannel && mask.Channels() != N)
            throw std::runtime_error("alpha_compose_with_mask -- unexpected number of channels of the mask image");
        if (RegionEmpty() || Empty(source) || Empty(mask) || !Origin(source) || !Origin(mask))
            return;
        const auto compose = oneChannel ? cuda::alpha_composition_compose_with_mask<N, T>
                                        : cuda::alpha_composition_compose_with_image_mask<N, T>;
        const ROI_2D_INT span = Intersect(Span(source), Span(mask));
        Launched(compose(m_blockSize, Own(), m_pitch, SourceOf(source), source.Pitch(), SourceOf(mask), mask.Pitch(),
                         Stored<T>(alpha), span.width, span.height));
    }

    void SetDrawColor(const RGBCOLOR& c) override
    {
        T pixel[N];
        if constexpr (CM == kBW) {
            if constexpr (PM == kEightBit)
                pixel[0] = Saturated8(Truncated(c.g * kGreyGreen * 255.0 + c.r * kGreyRed * 255.0 +
                                                c.b * kGreyBlue * 255.0));
            else
                pixel[0] = static_cast<float>(c.g * kGreyGreen + c.r * kGreyRed + c.b * kGreyBlue);
        } else {
            const bool redFirst = CM == kRGB || CM == kRGBA;
            pixel[0] = Stored<T>(redFirst ? c.r : c.b);
            pixel[1] = Stored<T>(c.g);
            pixel[2] = Stored<T>(redFirst ? c.b : c.r);
            if constexpr (N == 4)
                pixel[3] = cuda::kFull<T>;
        }
        UploadDrawColor(pixel);
    }

protected:
    void Binary(ECudaImageOperation operation, cuda_image_dispatcher& other) override
    {
        using L = cr::cudaError_t (*)(const int*, T*, int, const T*, int, int, int);
        L launch = nullptr;
        switch (operation) {
        case ECudaImageOperation::Add: launch = cuda::arithmetic_operation_add<N, T>; break;
        case ECudaImageOperation::Subtract: launch = cuda::arithmetic_operation_subtract<N, T>; break;
        case ECudaImageOperation::SubtractAbsolute: launch = cuda::arithmetic_operation_subtract_absolute<N, T>; break;
        case ECudaImageOperation::Multiply: launch = cuda::arithmetic_operation_multiply<N, T>; break;
        case ECudaImageOperation::Divide: launch = cuda::arithmetic_operation_divide<N, T>; break;
        case ECudaImageOperation::Max: launch = cuda::arithmetic_operation_max<N, T>; break;
        case ECudaImageOperation::Min: launch = cuda::arithmetic_operation_min<N, T>; break;
        case ECudaImageOperation::GreaterThan: launch = cuda::pixelwise_comparison_op_greater_than<N, T>; break;
        case ECudaImageOperation::GreaterThanOrEqualTo:
            launch = cuda::pixelwise_comparison_op_greater_than_or_equal_to<N, T>;
            break;
        case ECudaImageOperation::EqualTo: launch = cuda::pixelwise_comparison_op_equal_to<N, T>; break;
        case ECudaImageOperation::DifferentFrom: launch = cuda::pixelwise_comparison_op_different_from<N, T>; break;
        case ECudaImageOperation::LessThan: launch = cuda::pixelwise_comparison_op_less_than<N, T>; break;
        case ECudaImageOperation::LessThanOrEqualTo:
            launch = cuda::pixelwise_comparison_op_less_than_or_equal_to<N, T>;
            break;
        default: return;
        }
        if (!Narrowed(other))
            return;
        const ROI_2D_INT span = Span(other);
        Launched(launch(m_blockSize, Own(), m_pitch, SourceOf(other), other.Pitch(), span.width, span.height));
    }

    void Scalar(ECudaImageOperation operation, double value) override
    {
        if constexpr (std::is_same_v<T, u8>)
            Scalar8(operation, Scaled8(value));
        else
            ScalarOf(operation, static_cast<float>(value));
    }

    void Scalar(ECudaImageOperation operation, std::int32_t value) override
    {
        if constexpr (std::is_same_v<T, u8>)
            Scalar8(operation, static_cast<long long>(value) * 255);
        else
            ScalarOf(operation, static_cast<float>(value));
    }

    void Monadic(ECudaImageOperation operation) override
    {
        using L = cr::cudaError_t (*)(const int*, T*, int, int, int);
        L launch = nullptr;
        switch (operation) {
        case ECudaImageOperation::Sqrt: launch = cuda::monadic_arithmetic_op_sqrt<N, T>; break;
        case ECudaImageOperation::Square: launch = cuda::monadic_arithmetic_op_sqr<N, T>; break;
        case ECudaImageOperation::Abs: launch = cuda::monadic_arithmetic_op_abs<N, T>; break;
        case ECudaImageOperation::Exp: launch = cuda::monadic_arithmetic_op_exp<N, T>; break;
        default: return;
        }
        if (RegionEmpty())
            return;
        Launched(launch(m_blockSize, Own(), m_pitch, m_effective.width, m_effective.height));
    }

private:
    static void Launched(cr::cudaError_t status) { CheckCuda(status); }


    T* Own() const { return reinterpret_cast<T*>(m_origin); }
    static const unsigned char* Origin(cuda_image_dispatcher& image)
    {
        const ROI_2D_INT e = image.GetEffectiveRoi();
        if (!image.DeviceBuffer())
            return nullptr;
        return image.GetPixelAddress(static_cast<unsigned char*>(image.DeviceBuffer()), POINT_2D_INT{e.x, e.y},
                                     image.Pitch());
    }
    static const T* SourceOf(cuda_image_dispatcher& image) { return reinterpret_cast<const T*>(Origin(image)); }
    static bool Empty(const cuda_image_dispatcher& image)
    {
        const ROI_2D_INT e = image.GetEffectiveRoi();
        return e.width <= 0 || e.height <= 0;
    }
    // The two-image frame: this region narrowed to the other's; false when
    // either is empty.
    bool Narrowed(cuda_image_dispatcher& other)
    {
        IntersectRoi(other.GetEffectiveRoi());
        return !RegionEmpty() && !Empty(other) && Origin(other);
    }

    // The kernels of add, subtract, multiply and divide, whose 8-bit value
    // is signed; null for the other operations.
    using SignedValue = cuda::op::SignedValue<T>;
    using SignedLauncher = cr::cudaError_t (*)(const int*, T*, int, SignedValue, int, int);
    static SignedLauncher SignedKernel(ECudaImageOperation operation)
    {
        switch (operation) {
        case ECudaImageOperation::AddValue: return cuda::scalar_arithmetic_op_add<N, T>;
        case ECudaImageOperation::SubtractValue: return cuda::scalar_arithmetic_op_subtract<N, T>;
        case ECudaImageOperation::MultiplyValue: return cuda::scalar_arithmetic_op_multiply<N, T>;
        case ECudaImageOperation::DivideValue: return cuda::scalar_arithmetic_op_divide<N, T>;
        default: return nullptr;
        }
    }

    // A value of either kind, through its kernel.
    template <class V>
    void LaunchScalar(cr::cudaError_t (*launch)(const int*, T*, int, V, int, int), V value)
    {
        if (!launch || RegionEmpty())
            return;
        Launched(launch(m_blockSize, Own(), m_pitch, value, m_effective.width, m_effective.height));
    }

    // 8 bits: added, subtracted, multiplied and divided values keep their
    // sign, and the kernels saturate the result; the others are limited to
    // 0..255.
    void Scalar8(ECudaImageOperation operation, long long value)
    {
        if (SignedLauncher launch = SignedKernel(operation))
            return LaunchScalar(launch, static_cast<SignedValue>(std::clamp<long long>(
                                            value, std::numeric_limits<std::int32_t>::min(),
                                            std::numeric_limits<std::int32_t>::max())));
        ScalarOf(operation, Saturated8(value));
    }

    void ScalarOf(ECudaImageOperation operation, T value)
    {
        using L = cr::cudaError_t (*)(const int*, T*, int, T, int, int);
        L launch = nullptr;
        switch (operation) {
        case ECudaImageOperation::MaxValue: launch = cuda::scalar_arithmetic_op_max<N, T>; break;
        case ECudaImageOperation::MinValue: launch = cuda::scalar_arithmetic_op_min<N, T>; break;
        case ECudaImageOperation::SubtractInverseValue:
            launch = cuda::scalar_arithmetic_op_subtract_inverse<N, T>;
            break;
        case ECudaImageOperation::DivideInverseValue: launch = cuda::scalar_arithmetic_op_divide_inverse<N, T>; break;
        case ECudaImageOperation::SetValue: launch = cuda::scalar_arithmetic_op_set<N, T>; break;
        default:
            if constexpr (!std::is_same_v<T, u8>)
                LaunchScalar(SignedKernel(operation), value);
            return;
        }
        LaunchScalar(launch, value);
    }

    std::int32_t m_coefficientCount = 0;
    std::unique_ptr<float[]> m_hostCoefficients;
    float* m_deviceCoefficients = nullptr;
};

template <std::int32_t PM, std::int32_t CM>
cuda_image_dispatcher_ptr Make(std::int32_t width, std::int32_t height)
{
    return std::make_shared<cuda_image_dispatcher_T<PM, CM>>(width, height);
}

template <std::int32_t PM>
cuda_image_dispatcher_ptr MakeOf(std::int32_t width, std::int32_t height, std::int32_t colorModel)
{
    switch (colorModel) {
    case kBW: return Make<PM, kBW>(width, height);
    case kRGB: return Make<PM, kRGB>(width, height);
    case kBGR: return Make<PM, kBGR>(width, height);
    case kBGRA: return Make<PM, kBGRA>(width, height);
    case kRGBA: return Make<PM, kRGBA>(width, height);
    default: throw std::runtime_error("NOT SUPPORTED YET");
    }
}

}  // namespace

cuda_image_dispatcher_ptr CreateDispatcher(std::int32_t width, std::int32_t height, std::int32_t colorModel,
                                           std::int32_t pixelModel)
{
    if (pixelModel == kEightBit)
        return MakeOf<kEightBit>(width, height, colorModel);
    if (pixelModel == kFloat)
        return MakeOf<kFloat>(width, height, colorModel);
    throw std::runtime_error("NOT SUPPORTED YET");
}

cuda_image_dispatcher_ptr CreateAllocated(std::int32_t width, std::int32_t height, std::int32_t colorModel,
                                          std::int32_t pixelModel, ICUDAProcessor* processor)
{
    cuda_image_dispatcher_ptr dispatcher = CreateDispatcher(width, height, colorModel, pixelModel);
    dispatcher->Allocate(processor);
    return dispatcher;
}

cuda_image_dispatcher_ptr CreateAttached(void* device, std::int32_t width, std::int32_t height, std::int32_t pitch,
                                         std::int32_t colorModel, std::int32_t pixelModel,
                                         ICUDAProcessor* processor)
{
    cuda_image_dispatcher_ptr dispatcher = CreateDispatcher(width, height, colorModel, pixelModel);
    dispatcher->Attach(processor, device, pitch);
    return dispatcher;
}

}  // namespace Qev
