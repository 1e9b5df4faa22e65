#include "catalogs/base_datatypes/geometry_2d/blob2d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <numbers>
#include <utility>
#include <vector>

#include "catalogs/base_datatypes/geometry_2d/blob2d_runs.h"
#include "common/graphics/truncation.h"
#include "kernel/datatypes/binary_form.h"

namespace Qev {

namespace {

static_assert(sizeof(CBlob2DImpl::Properties) == CBlob2DImpl::kPropertyBlockSize);
static_assert(offsetof(CBlob2DImpl::Properties, fillAlpha) == 24);
static_assert(offsetof(CBlob2DImpl::Properties, fill) == 32);
static_assert(offsetof(CBlob2DImpl::Properties, strokeAlpha) == 56);
static_assert(offsetof(CBlob2DImpl::Properties, strokeWidth) == 64);
static_assert(offsetof(CBlob2DImpl::Properties, stroke) == 72);

constexpr const char* kCatalogID = "base";
constexpr const char* kClassID = "blob2d";

constexpr const char* kNoOriginSize = "Blob2d needs to be initialised with the Size of the original image";
constexpr const char* kEmptyOriginSize = "Blob2D origin size should be greater then 0";
constexpr const char* kInitInfosDiffer = "Blob2D init infos are not compatible";
constexpr const char* kInvalidMaskSize = "Blob2D mask size is not valid";
constexpr const char* kRowOutsideMask = "Blob2D row run is outside the mask";

// The largest mask a blob holds (as the image files' readers allow).
constexpr std::int64_t kMaximumMaskBytes = std::int64_t{1} << 30;

bool MaskSizeAllowed(std::int64_t width, std::int64_t height)
{
    return width >= 0 && height >= 0 && width * height <= kMaximumMaskBytes;
}

// Number of bytes a pixel of a drawing format takes, 0 for an unknown format;
// where red, green and blue lie in it.
struct PixelLayout {
    int bytes = 0;
    int red = 0, green = 0, blue = 0;
};

PixelLayout LayoutOf(std::int32_t format)
{
    switch (format) {
    case DRAWING_FORMAT_BGRA: return {4, 2, 1, 0};
    case DRAWING_FORMAT_BGR: return {3, 2, 1, 0};
    case DRAWING_FORMAT_GREY: return {1, 0, 0, 0};
    case DRAWING_FORMAT_RGB: return {3, 0, 1, 2};
    case DRAWING_FORMAT_RGBA: return {4, 0, 1, 2};
    default: return {};
    }
}

std::uint8_t Mix(std::uint8_t under, double colour, double alpha)
{
    const double value = std::clamp(colour, 0.0, 1.0) * 255.0 * alpha + under * (1.0 - alpha);
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
}

void Paint(std::uint8_t* pixel, const PixelLayout& layout, const double colour[3], double alpha)
{
    if (layout.bytes == 1) {
        const double grey = 0.299 * colour[0] + 0.587 * colour[1] + 0.114 * colour[2];
        pixel[0] = Mix(pixel[0], grey, alpha);
        return;
    }
    pixel[layout.red] = Mix(pixel[layout.red], colour[0], alpha);
    pixel[layout.green] = Mix(pixel[layout.green], colour[1], alpha);
    pixel[layout.blue] = Mix(pixel[layout.blue], colour[2], alpha);
}

}  // namespace

CBlob2DImpl::CBlob2DImpl(const OBJECT_CREATIONCTX* context) : CDatatypeImpl(context) {}

CBlob2DImpl::~CBlob2DImpl()
{
    if (m_initInfo)
        m_initInfo->Release();
}

void CBlob2DImpl::Init(IDatatypeInitInfo* initInfo)
{
    const auto* blob = dynamic_cast<const IBlob2DInitInfo*>(initInfo);
    if (!blob)
        throw CLogicExceptionImpl(kNoOriginSize);
    // Both sides above 0: a product above 0 would let -5 x -5 through.
    if (blob->GetImageWidth() <= 0 || blob->GetImageHeight() <= 0)
        throw CLogicExceptionImpl(kEmptyOriginSize);
    m_hasInitInfo = true;
    m_originWidth = blob->GetImageWidth();
    m_originHeight = blob->GetImageHeight();
    if (m_initInfo) {
        m_initInfo->Release();
        m_initInfo = nullptr;
    }
}

void CBlob2DImpl::Done()
{
    m_hasInitInfo = false;
    m_originWidth = m_originHeight = 0;
    Recreate(0, 0);
    m_properties = Properties();
    if (m_initInfo) {
        m_initInfo->Release();
        m_initInfo = nullptr;
    }
}

IDatatypeInitInfo* CBlob2DImpl::GetInitInfo()
{
    if (!m_hasInitInfo)
        return nullptr;
    if (!m_initInfo) {
        IBlob2DInitInfo* info =
            CDatatypeInitInfoFactory<IBlob2DInitInfo>::Create(GetKernelServices(), kCatalogID, kClassID);
        if (!info)
            return nullptr;
        info->AddRef();
        info->SetImageWidth(m_originWidth);
        info->SetImageHeight(m_originHeight);
        m_initInfo = info;
    }
    return m_initInfo;
}

void CBlob2DImpl::RequireInitInfo() const
{
    if (!m_hasInitInfo)
        throw CLogicExceptionImpl(kNoOriginSize);
}

void CBlob2DImpl::CopyFrom(ISerialize* other)
{
    if (!other)
        throw CLogicExceptionImpl("Null pointer to serializable object.\n");
    const CBlob2DImpl& source = datatypes::CastToSameClass<CBlob2DImpl>(other);
    if (&source == this)
        return;
    if (m_hasInitInfo && (!source.m_hasInitInfo || source.m_originWidth != m_originWidth ||
                          source.m_originHeight != m_originHeight))
        throw CLogicExceptionImpl(kInitInfosDiffer);
    if (!m_hasInitInfo && source.m_hasInitInfo) {
        m_hasInitInfo = true;
        m_originWidth = source.m_originWidth;
        m_originHeight = source.m_originHeight;
    }
    m_properties = source.m_properties;
    m_mask = source.m_mask;
    m_pixelCount = source.m_pixelCount;
    m_moments = source.m_moments;
    m_ellipse = source.m_ellipse;
    m_pixelCountValid = source.m_pixelCountValid;
    m_momentsValid = source.m_momentsValid;
    m_ellipseValid = source.m_ellipseValid;
}

void CBlob2DImpl::Swap(IDatatype* other)
{
    CheckDatatypesCompatible(this, other);
    CBlob2DImpl& that = datatypes::CastToSameClass<CBlob2DImpl>(other);
    if (m_hasInitInfo != that.m_hasInitInfo || m_originWidth != that.m_originWidth ||
        m_originHeight != that.m_originHeight)
        throw CLogicExceptionImpl(kInitInfosDiffer);
    using std::swap;
    swap(m_properties, that.m_properties);
    swap(m_mask, that.m_mask);
    swap(m_pixelCount, that.m_pixelCount);
    swap(m_moments, that.m_moments);
    swap(m_ellipse, that.m_ellipse);
    swap(m_pixelCountValid, that.m_pixelCountValid);
    swap(m_momentsValid, that.m_momentsValid);
    swap(m_ellipseValid, that.m_ellipseValid);
}

SERIALIZATION_BUFFER* CBlob2DImpl::Serialize()
{
    if (!m_hasInitInfo)
        return nullptr;
    const int numberWidth = blob_runs::NumberWidth(m_originWidth, m_originHeight, m_properties.width);
    std::vector<std::uint8_t> runs;
    blob_runs::WriteRuns(m_mask.data(), m_properties.width, m_properties.height, m_properties.width, numberWidth,
                         runs);
    SERIALIZATION_BUFFER* buffer = AllocSerializationBuffer(static_cast<std::uint32_t>(kPropertyBlockSize + runs.size()));
    if (!buffer)
        return nullptr;
    datatypes::PayloadWriter writer(buffer);
    writer.PutBytes(&m_properties, kPropertyBlockSize);
    writer.PutBytes(runs.data(), runs.size());
    return buffer;
}

bool CBlob2DImpl::Unserialize(const SERIALIZATION_BUFFER* buffer)
{
    if (!m_hasInitInfo || !buffer)
        return false;
    datatypes::PayloadReader reader(buffer);
    Properties properties;
    if (!reader.GetBytes(&properties, kPropertyBlockSize))
        return false;
    if (!MaskSizeAllowed(properties.width, properties.height))
        return false;
    const int numberWidth = blob_runs::NumberWidth(m_originWidth, m_originHeight, properties.width);
    const std::size_t runBytes = reader.Left();
    // Every row stores at least its run count.
    if (runBytes % static_cast<std::size_t>(numberWidth) != 0 ||
        runBytes / static_cast<std::size_t>(numberWidth) < static_cast<std::size_t>(properties.height))
        return false;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(properties.width) * properties.height, 0);
    if (!blob_runs::ReadRuns(reader.Take(runBytes), runBytes, properties.width, properties.height, numberWidth,
                             mask.data(), properties.width))
        return false;
    m_properties = properties;
    m_mask = std::move(mask);
    MarkChanged();
    return true;
}

void CBlob2DImpl::GetImageSize(std::int32_t* width, std::int32_t* height) const
{
    if (width)
        *width = m_originWidth;
    if (height)
        *height = m_originHeight;
}

void CBlob2DImpl::SetPosition(std::int32_t x, std::int32_t y)
{
    m_properties.x = x;
    m_properties.y = y;
    MarkChanged();
}

void CBlob2DImpl::Recreate(std::int32_t width, std::int32_t height)
{
    m_mask.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    m_properties.width = width;
    m_properties.height = height;
    MarkChanged();
}

void CBlob2DImpl::SetSize(std::int32_t width, std::int32_t height)
{
    if (!MaskSizeAllowed(width, height))
        throw CLogicExceptionImpl(kInvalidMaskSize);
    Recreate(width, height);
}

void CBlob2DImpl::Clear()
{
    std::fill(m_mask.begin(), m_mask.end(), std::uint8_t{0});
    MarkChanged();
}

void CBlob2DImpl::SetRow(std::int32_t x, std::int32_t row, std::int32_t length, const std::uint8_t* source)
{
    const std::int64_t end = std::int64_t{x} + length;
    if (row < 0 || row >= m_properties.height || x < 0 || length < 0 || end > m_properties.width ||
        (length > 0 && !source))
        throw CLogicExceptionImpl(kRowOutsideMask);
    if (length > 0)
        std::memcpy(m_mask.data() + static_cast<std::size_t>(row) * m_properties.width + x, source,
                    static_cast<std::size_t>(length));
    MarkChanged();
}

void CBlob2DImpl::GetBoundingRect(std::int32_t rect[4]) const
{
    rect[0] = m_properties.x;
    rect[1] = m_properties.y;
    rect[2] = m_properties.width;
    rect[3] = m_properties.height;
}

void CBlob2DImpl::GetNormalizedBoundingBox(double rect[4]) const
{
    const double width = m_originWidth, height = m_originHeight;
    rect[0] = width > 0 ? m_properties.x / width : 0.0;
    rect[1] = height > 0 ? m_properties.y / height : 0.0;
    rect[2] = width > 0 ? m_properties.width / width : 0.0;
    rect[3] = height > 0 ? m_properties.height / height : 0.0;
}

void CBlob2DImpl::GetBoundingBox(std::int32_t* x, std::int32_t* y, std::int32_t* width, std::int32_t* height)
{
    *x = m_properties.x;
    *y = m_properties.y;
    *width = m_properties.width;
    *height = m_properties.height;
}

void CBlob2DImpl::GetBoundingBox(double* x, double* y, double* width, double* height)
{
    double rect[4];
    GetNormalizedBoundingBox(rect);
    *x = rect[0];
    *y = rect[1];
    *width = rect[2];
    *height = rect[3];
}

void CBlob2DImpl::GetArea(double* area)
{
    const double origin = double{1.0} * m_originWidth * m_originHeight;
    *area = origin > 0 ? GetPixelCount() / origin : 0.0;
}

void CBlob2DImpl::ResetPixelCount()
{
    m_pixelCount = 0;
    m_pixelCountValid = true;
}

void CBlob2DImpl::CountPixels()
{
    std::uint64_t sum = 0;
    for (const std::uint8_t byte : m_mask)
        sum += byte;
    m_pixelCount = static_cast<std::int32_t>(sum / 255);
    m_pixelCountValid = true;
}

std::int32_t CBlob2DImpl::GetPixelCount()
{
    if (!m_pixelCountValid)
        CountPixels();
    return m_pixelCount;
}

void CBlob2DImpl::ComputeMoments()
{
    Moments moments;
    const std::int32_t width = m_properties.width;
    for (std::int32_t row = 0; row < m_properties.height; ++row) {
        const std::uint8_t* bytes = m_mask.data() + static_cast<std::size_t>(row) * width;
        double count = 0, sumX = 0, sumXX = 0, value = 0, valueX = 0;
        for (std::int32_t column = 0; column < width; ++column) {
            if (bytes[column] == 0)
                continue;
            const double x = column;
            count += 1;
            sumX += x;
            sumXX += x * x;
            value += bytes[column];
            valueX += bytes[column] * x;
        }
        const double y = row;
        moments.m00 += count;
        moments.m10 += sumX;
        moments.m01 += count * y;
        moments.m20 += sumXX;
        moments.m02 += count * y * y;
        moments.m11 += sumX * y;
        moments.v00 += value;
        moments.v10 += valueX;
        moments.v01 += value * y;
    }
    m_moments = moments;
    m_momentsValid = true;
    m_ellipseValid = false;
}

const CBlob2DImpl::Moments& CBlob2DImpl::GetMoments()
{
    if (!m_momentsValid)
        ComputeMoments();
    return m_moments;
}

double CBlob2DImpl::GetContractionIndex()
{
    const double area = double{1.0} * m_properties.width * m_properties.height;
    return area > 0 ? GetPixelCount() / area : 0.0;
}

void CBlob2DImpl::GetCentroidNormalized(double* x, double* y)
{
    const Moments& m = GetMoments();
    *x = *y = 0.0;
    if (m.m00 <= 0 || m_originWidth <= 0 || m_originHeight <= 0)
        return;
    *x = (m_properties.x + m.m10 / m.m00) / m_originWidth;
    *y = (m_properties.y + m.m01 / m.m00) / m_originHeight;
}

void CBlob2DImpl::GetCentroid(std::int32_t* x, std::int32_t* y)
{
    double nx = 0, ny = 0;
    GetCentroidNormalized(&nx, &ny);
    // A position near the end of the int range can put the centroid past it.
    *x = detail::TruncateToInt32(nx * m_originWidth);
    *y = detail::TruncateToInt32(ny * m_originHeight);
}

void CBlob2DImpl::GetBarycenterNormalized(double* x, double* y)
{
    const Moments& m = GetMoments();
    *x = *y = 0.0;
    if (m.v00 <= 0 || m_originWidth <= 0 || m_originHeight <= 0)
        return;
    *x = (m_properties.x + m.v10 / m.v00) / m_originWidth;
    *y = (m_properties.y + m.v01 / m.v00) / m_originHeight;
}

void CBlob2DImpl::GetBarycenter(std::int32_t* x, std::int32_t* y)
{
    const Moments& m = GetMoments();
    *x = *y = 0;
    if (m.v00 <= 0)
        return;
    *x = static_cast<std::int32_t>(std::trunc(m.v10 / m.v00));
    *y = static_cast<std::int32_t>(std::trunc(m.v01 / m.v00));
}

const CBlob2DImpl::Ellipse& CBlob2DImpl::GetEllipse()
{
    const Moments& m = GetMoments();
    if (m_ellipseValid)
        return m_ellipse;
    Ellipse ellipse;
    if (m.m00 > 0) {
        const double cx = m.m10 / m.m00, cy = m.m01 / m.m00;
        const double mu20 = m.m20 / m.m00 - cx * cx;
        const double mu02 = m.m02 / m.m00 - cy * cy;
        const double mu11 = m.m11 / m.m00 - cx * cy;
        const double root = std::sqrt(4 * mu11 * mu11 + (mu20 - mu02) * (mu20 - mu02)) / 2;
        const double lambda1 = std::max((mu20 + mu02) / 2 + root, 0.0);
        const double lambda2 = std::max((mu20 + mu02) / 2 - root, 0.0);
        ellipse.major = std::sqrt(8 * lambda1);
        ellipse.minor = std::sqrt(8 * lambda2);
        const double d = mu20 - mu02;
        constexpr double pi = std::numbers::pi;
        if (d > 0)
            ellipse.orientation = 0.5 * std::atan(2 * mu11 / d);
        else if (d < 0)
            ellipse.orientation = 0.5 * std::atan(2 * mu11 / d) + (mu11 > 0 ? pi / 2 : -pi / 2);
        else
            ellipse.orientation = mu11 > 0 ? pi / 4 : mu11 < 0 ? -pi / 4 : 0.0;
    }
    m_ellipse = ellipse;
    m_ellipseValid = true;
    return m_ellipse;
}

void CBlob2DImpl::GetEllipseAxes(double* major, double* minor)
{
    const Ellipse& ellipse = GetEllipse();
    *major = ellipse.major;
    *minor = ellipse.minor;
}

double CBlob2DImpl::GetOrientation() { return GetEllipse().orientation; }

void CBlob2DImpl::MarkChanged() { m_pixelCountValid = m_momentsValid = m_ellipseValid = false; }

void CBlob2DImpl::Draw(void* buffer, std::int32_t width, std::int32_t height, std::int32_t step,
                       std::int32_t format, std::int32_t)
{
    const PixelLayout layout = LayoutOf(format);
    if (!buffer || width <= 0 || height <= 0 || layout.bytes == 0 ||
        std::int64_t{step} < std::int64_t{width} * layout.bytes)
        return;
    if (!m_hasInitInfo || m_mask.empty() || !IsFilled() || !(m_properties.fillAlpha > 0))
        return;
    const double fillAlpha = std::min(m_properties.fillAlpha, 1.0);
    const double strokeAlpha = std::clamp(m_properties.strokeAlpha, 0.0, 1.0);
    const bool stroke = m_properties.strokeWidth > 0;
    const double scaleX = double{1.0} * width / m_originWidth;
    const double scaleY = double{1.0} * height / m_originHeight;
    const std::int32_t maskWidth = m_properties.width, maskHeight = m_properties.height;
    // The buffer pixels whose centres fall into the mask, mapped back to it.
    const auto first = [](double origin, double scale) {
        return static_cast<std::int64_t>(std::ceil(origin * scale - 0.5));
    };
    const std::int64_t left = std::max<std::int64_t>(0, first(m_properties.x, scaleX));
    const std::int64_t right = std::min<std::int64_t>(width, first(double{1.0} * m_properties.x + maskWidth, scaleX));
    const std::int64_t top = std::max<std::int64_t>(0, first(m_properties.y, scaleY));
    const std::int64_t bottom =
        std::min<std::int64_t>(height, first(double{1.0} * m_properties.y + maskHeight, scaleY));
    const auto maskAt = [&](std::int64_t column, std::int64_t row) -> bool {
        if (column < 0 || row < 0 || column >= maskWidth || row >= maskHeight)
            return false;
        return m_mask[static_cast<std::size_t>(row) * maskWidth + static_cast<std::size_t>(column)] != 0;
    };
    auto* pixels = static_cast<std::uint8_t*>(buffer);
    // The mask column of each buffer column, found once for all the rows.
    std::vector<std::int64_t> columns(static_cast<std::size_t>(std::max<std::int64_t>(0, right - left)));
    for (std::int64_t x = left; x < right; ++x)
        columns[static_cast<std::size_t>(x - left)] =
            static_cast<std::int64_t>(std::floor((x + 0.5) / scaleX)) - m_properties.x;
    // An opaque fill without a contour sets the same bytes on every pixel.
    std::uint8_t opaque[4] = {};
    const bool copyFill = !stroke && fillAlpha >= 1.0;
    if (copyFill)
        Paint(opaque, layout, m_properties.fill, 1.0);
    for (std::int64_t y = top; y < bottom; ++y) {
        const auto row = static_cast<std::int64_t>(std::floor((y + 0.5) / scaleY)) - m_properties.y;
        std::uint8_t* line = pixels + y * step;
        for (std::int64_t x = left; x < right; ++x) {
            const std::int64_t column = columns[static_cast<std::size_t>(x - left)];
            if (!maskAt(column, row))
                continue;
            std::uint8_t* pixel = line + x * layout.bytes;
            if (copyFill) {
                if (layout.bytes == 1) {
                    pixel[0] = opaque[0];
                } else {
                    pixel[layout.red] = opaque[layout.red];
                    pixel[layout.green] = opaque[layout.green];
                    pixel[layout.blue] = opaque[layout.blue];
                }
                continue;
            }
            const bool edge = stroke && (!maskAt(column - 1, row) || !maskAt(column + 1, row) ||
                                         !maskAt(column, row - 1) || !maskAt(column, row + 1));
            if (edge)
                Paint(pixel, layout, m_properties.stroke, strokeAlpha);
            else
                Paint(pixel, layout, m_properties.fill, fillAlpha);
        }
    }
}

}  // namespace Qev
