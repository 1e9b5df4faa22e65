#include "catalogs/imaging/reference_walk/walk_images.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

#include <opencv2/imgproc.hpp>

#include "qev/IException.h"
#include "qev/IImage.h"
#include "qev/IMemoryBuffer.h"
#include "sdk/color_models.h"
#include "sdk/shared_parameters.h"

namespace Qev::walk {

using testing::Held;
using testing::Services;

namespace {

bool IsGpu(const ImageClass& kind) { return std::string(kind.classID) == "opengl_cg_image"; }

const ImageClass& ClassOf(IDatatype* image)
{
    for (const ImageClass& kind : ImageClasses())
        if (std::string(image->GetClass()->GetID()) == kind.classID)
            return kind;
    return ImageClasses().front();
}

// The GPU image moves 8-bit pixels of four bytes in its colour model's
// order, whatever its pixel model.
constexpr int kGpuBytes = 4;

}  // namespace

const std::vector<ImageClass>& ImageClasses()
{
    static const std::vector<ImageClass> classes = {
        {"host", "base", "image"}, {"CUDA", "gpgpu", "cuda_image"}, {"GPU", "gpgpu", "opengl_cg_image"}};
    return classes;
}

const ImageClass* FindImageClass(const std::string& catalog, const std::string& classID)
{
    for (const ImageClass& kind : ImageClasses())
        if (catalog == kind.catalog && classID == kind.classID)
            return &kind;
    return nullptr;
}

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = [] {
        std::vector<Kind> all;
        for (std::int32_t pixel : {PIXEL_MODEL_8U, PIXEL_MODEL_16U, PIXEL_MODEL_32F})
            for (std::int32_t colour :
                 {COLOR_MODEL_BW, COLOR_MODEL_BGR, COLOR_MODEL_RGB, COLOR_MODEL_BGRA, COLOR_MODEL_RGBA, COLOR_MODEL_YUV})
                all.push_back({colour, pixel});
        return all;
    }();
    return kinds;
}

std::string KindName(const Kind& kind)
{
    const char* pixel = kind.pixelModel == PIXEL_MODEL_8U ? "8U" : kind.pixelModel == PIXEL_MODEL_16U ? "16U" : "32F";
    const char* colour = "?";
    switch (kind.colorModel) {
    case COLOR_MODEL_BW: colour = "BW"; break;
    case COLOR_MODEL_BGR: colour = "BGR"; break;
    case COLOR_MODEL_RGB: colour = "RGB"; break;
    case COLOR_MODEL_BGRA: colour = "BGRA"; break;
    case COLOR_MODEL_RGBA: colour = "RGBA"; break;
    case COLOR_MODEL_YUV: colour = "YUV"; break;
    default: return std::string(pixel) + " " + ColorModelName(kind.colorModel);
    }
    return std::string(pixel) + " " + colour;
}

std::int32_t ChannelsOf(std::int32_t colorModel) { return GetColorModelChannels(colorModel); }

int CvTypeOf(const Kind& kind)
{
    const int depth = kind.pixelModel == PIXEL_MODEL_16U ? CV_16U : kind.pixelModel == PIXEL_MODEL_32F ? CV_32F : CV_8U;
    return CV_MAKETYPE(depth, ChannelsOf(kind.colorModel));
}

double FullScale(std::int32_t pixelModel)
{
    return pixelModel == PIXEL_MODEL_16U ? 65535.0 : pixelModel == PIXEL_MODEL_32F ? 1.0 : 255.0;
}

const std::vector<Size>& Sizes()
{
    static const std::vector<Size> sizes = {{1, 1}, {1, 37}, {37, 1}, {13, 7}, {8192, 3}};
    return sizes;
}

const char* RegionName(Region region)
{
    switch (region) {
    case Region::Whole: return "whole";
    case Region::Inside: return "inside";
    case Region::PartlyOutside: return "partly outside";
    case Region::WhollyOutside: return "wholly outside";
    }
    return "?";
}

ROI_2D_INT RequestedRegion(Region region, const Size& size)
{
    const std::int32_t w = size.width, h = size.height;
    switch (region) {
    case Region::Whole: return {0, 0, w, h};
    case Region::Inside: return {w / 4, h / 4, std::max(1, w / 2), std::max(1, h / 2)};
    case Region::PartlyOutside: return {-(w / 3) - 1, h / 3, w / 2 + 2, h};
    case Region::WhollyOutside: return {w + 3, h + 2, 4, 4};
    }
    return {0, 0, w, h};
}

cv::Rect KeptRegion(const ROI_2D_INT& r, const Size& size)
{
    const std::int32_t x = std::clamp(r.x, 0, size.width - 1);
    const std::int32_t y = std::clamp(r.y, 0, size.height - 1);
    const std::int32_t width = r.width == 0 ? 0 : std::min(r.width, std::max(size.width - x, 1));
    const std::int32_t height = r.height == 0 ? 0 : std::min(r.height, std::max(size.height - y, 1));
    return {x, y, std::max(width, 0), std::max(height, 0)};
}

cv::Rect VisiblePart(const ROI_2D_INT& r, const Size& size)
{
    return cv::Rect(r.x, r.y, r.width, r.height) & cv::Rect(0, 0, size.width, size.height);
}

cv::Mat Pattern(const Kind& kind, const Size& size, unsigned seed)
{
    cv::Mat samples(size.height, size.width, CvTypeOf(kind));
    cv::RNG random(seed);
    if (kind.pixelModel == PIXEL_MODEL_32F)
        random.fill(samples, cv::RNG::UNIFORM, 0.0, 1.0);
    else
        random.fill(samples, cv::RNG::UNIFORM, 0, kind.pixelModel == PIXEL_MODEL_16U ? 65536 : 256);
    if (kind.colorModel != COLOR_MODEL_YUV)
        return samples;
    // YUV pictures of colours (random chroma would mostly lie outside the
    // colours, where every conversion clips): OpenCV's full-range YCbCr of
    // the random BGR samples, the chroma in the model's order.
    cv::Mat ycrcb;
    cv::cvtColor(samples, ycrcb, cv::COLOR_BGR2YCrCb);
    const int order[] = {0, 0, 1, 2, 2, 1};
    cv::mixChannels(&ycrcb, 1, &samples, 1, order, 3);
    return samples;
}

void InitImage(IDatatype* image, const ImageClass& kind, const Kind& layout, const Size& size)
{
    Held<IDatatypeInitInfo> info(Services().CreateDatatypeInitInfo(kind.catalog, kind.classID));
    auto& fields = dynamic_cast<IBaseImageInitInfo&>(*info.get());
    fields.SetColorModel(layout.colorModel);
    fields.SetPixelModel(layout.pixelModel);
    fields.SetWidth(size.width);
    fields.SetHeight(size.height);
    image->Init(info.get());
}

Held<IDatatype> NewImage(const ImageClass& kind, const Kind& layout, const Size& size, std::string* refusal)
{
    Held<IDatatype> image(Services().CreateDatatype(kind.catalog, kind.classID));
    try {
        InitImage(image.get(), kind, layout, size);
    } catch (const IException& e) {
        if (refusal)
            *refusal = e.GetDescription();
        return {};
    }
    return image;
}

Kind KindOf(IDatatype* image)
{
    const auto& info = dynamic_cast<IBaseImageInitInfo&>(*image->GetInitInfo());
    return {info.GetColorModel(), info.GetPixelModel()};
}

Size SizeOf(IDatatype* image)
{
    const auto& info = dynamic_cast<IBaseImageInitInfo&>(*image->GetInitInfo());
    return {info.GetWidth(), info.GetHeight()};
}

void WriteSamples(IDatatype* image, const cv::Mat& samples)
{
    auto& buffer = dynamic_cast<IMemoryBuffer&>(*image);
    if (IsGpu(ClassOf(image))) {
        cv::Mat bytes;
        samples.convertTo(bytes, CV_8U, samples.depth() == CV_16U ? 1.0 / 257 : samples.depth() == CV_32F ? 255.0 : 1.0);
        cv::Mat four(bytes.rows, bytes.cols, CV_8UC4, cv::Scalar::all(255));
        const int channels = bytes.channels();
        std::vector<int> pairs;
        for (int c = 0; c < std::min(channels, kGpuBytes); ++c)
            pairs.insert(pairs.end(), {c, c});
        cv::mixChannels(&bytes, 1, &four, 1, pairs.data(), pairs.size() / 2);
        buffer.CopyFromBuffer(four.data, static_cast<std::uint32_t>(four.step));
        return;
    }
    auto* roi = dynamic_cast<IImageRoi*>(image);
    ROI_2D_INT requested{};
    if (roi) {
        roi->GetRequestedRoi(&requested);
        roi->ResetRoi();
    }
    cv::Mat packed = samples.isContinuous() ? samples : samples.clone();
    buffer.CopyFromBuffer(packed.data, static_cast<std::uint32_t>(packed.step));
    if (roi)
        roi->SetRoi(requested);
}

cv::Mat ReadSamples(IDatatype* image)
{
    const Kind kind = KindOf(image);
    const Size size = SizeOf(image);
    auto& buffer = dynamic_cast<IMemoryBuffer&>(*image);
    if (IsGpu(ClassOf(image))) {
        cv::Mat four(size.height, size.width, CV_8UC4, cv::Scalar::all(0xEE));
        buffer.CopyToBuffer(four.data, static_cast<std::uint32_t>(four.step));
        const int channels = ChannelsOf(kind.colorModel);
        cv::Mat bytes(size.height, size.width, CV_8UC(channels));
        std::vector<int> pairs;
        for (int c = 0; c < channels; ++c)
            pairs.insert(pairs.end(), {c, c});
        cv::mixChannels(&four, 1, &bytes, 1, pairs.data(), pairs.size() / 2);
        cv::Mat samples;
        const int depth = CV_MAT_DEPTH(CvTypeOf(kind));
        bytes.convertTo(samples, depth, depth == CV_16U ? 257.0 : depth == CV_32F ? 1.0 / 255 : 1.0);
        return samples;
    }
    cv::Mat samples(size.height, size.width, CvTypeOf(kind), cv::Scalar::all(0));
    auto* roi = dynamic_cast<IImageRoi*>(image);
    ROI_2D_INT requested{};
    if (roi) {
        roi->GetRequestedRoi(&requested);
        roi->ResetRoi();
    }
    buffer.CopyToBuffer(samples.data, static_cast<std::uint32_t>(samples.step));
    if (roi)
        roi->SetRoi(requested);
    return samples;
}

Comparison Compare(const cv::Mat& actual, const cv::Mat& expected, double levels)
{
    Comparison result;
    if (actual.size() != expected.size() || actual.type() != expected.type()) {
        result.count = result.total = 1;
        std::ostringstream text;
        text << "the output is " << actual.cols << " x " << actual.rows << " of " << actual.channels()
             << " channels, OpenCV's " << expected.cols << " x " << expected.rows << " of " << expected.channels();
        result.first = text.str();
        return result;
    }
    const int depth = actual.depth();
    const double allowed = depth == CV_8U ? levels : depth == CV_16U ? levels * 257.0 + 1.0 : levels / 255.0 + 1e-5;
    cv::Mat a, e;
    actual.convertTo(a, CV_64F);
    expected.convertTo(e, CV_64F);
    const int channels = actual.channels();
    result.total = static_cast<std::size_t>(actual.total()) * channels;
    for (int y = 0; y < a.rows; ++y) {
        const double* pa = a.ptr<double>(y);
        const double* pe = e.ptr<double>(y);
        for (int i = 0; i < a.cols * channels; ++i) {
            const double d = std::fabs(pa[i] - pe[i]);
            const bool bad = !(d <= allowed) && !(std::isnan(pa[i]) && std::isnan(pe[i]));
            if (!bad)
                continue;
            if (!(d <= result.largest))
                result.largest = d;
            if (result.count++ == 0) {
                std::ostringstream text;
                text << "(" << i / channels << ", " << y << ") channel " << i % channels << ": " << pa[i]
                     << ", OpenCV " << pe[i];
                result.first = text.str();
            }
        }
    }
    return result;
}

}  // namespace Qev::walk
