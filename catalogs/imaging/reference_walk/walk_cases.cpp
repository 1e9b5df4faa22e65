#include "catalogs/imaging/reference_walk/walk_cases.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "catalogs/imaging/misc/rainbow_table.h"
#include "qev/IImage.h"
#include "qev/IImageInitInfo.h"
#include "qev/IMatrix.h"
#include "qev/IScalarDatatypes.h"
#include "qev/IPoint2DDouble.h"
#include "qev/IRoi2D.h"
#include "qev/IUserInterfaceDatatypes.h"
#include "qev/ISize2D.h"

namespace Qev::walk {

using testing::DrivenBlock;

namespace {

// ---- Pieces of references ------------------------------------------------------------------

bool IsFloat(const Kind& kind) { return kind.pixelModel == PIXEL_MODEL_32F; }
double Full(const Kind& kind) { return FullScale(kind.pixelModel); }

// The operand a double stands for on the kind: trunc(x × full scale) levels
// of an integer image, x itself on a float image.
double DoubleOperand(const Kind& kind, double x) { return IsFloat(kind) ? x : std::trunc(x * Full(kind)); }
// A threshold argument of the double form: clamped to 0 .. 1 first.
double DoubleThreshold(const Kind& kind, double x) { return DoubleOperand(kind, std::clamp(x, 0.0, 1.0)); }

// The samples of the region of every input and of the output, as doubles
// in the kind's own levels; `f` writes the result over the output's.
using SampleOp = std::function<void(const std::vector<cv::Mat>& in, cv::Mat& out, const Kind& kind)>;

enum class Alpha { Kept, Worked };

// The operation over the region, every channel or the colour channels alone
// (alpha then keeps the output's), saturated to the kind's range unless
// float.
Reference OnRegion(SampleOp op, Alpha alpha = Alpha::Kept)
{
    return [op, alpha](const Inputs& in, cv::Mat& output) {
        if (in.region.empty())
            return true;
        std::vector<cv::Mat> regions;
        for (const cv::Mat& image : in.images) {
            cv::Mat d;
            image(in.region).convertTo(d, CV_64F);
            regions.push_back(d);
        }
        cv::Mat result;
        output(in.region).convertTo(result, CV_64F);
        const cv::Mat before = result.clone();
        op(regions, result, in.kind);
        if (alpha == Alpha::Kept && result.channels() == 4) {
            const int pairs[] = {3, 3};
            cv::mixChannels(&before, 1, &result, 1, pairs, 1);
        }
        cv::Mat typed;
        if (!IsFloat(in.kind))
            result = cv::max(cv::min(result, Full(in.kind)), 0.0);
        result.convertTo(typed, output.type());
        typed.copyTo(output(in.region));
        return true;
    };
}

// Per sample of the first input (and the second when there is one).
Reference PerSample(std::function<double(double, double, const Kind&)> f, Alpha alpha = Alpha::Kept)
{
    return OnRegion(
        [f](const std::vector<cv::Mat>& in, cv::Mat& out, const Kind& kind) {
            const int n = in[0].cols * in[0].channels();
            for (int y = 0; y < in[0].rows; ++y) {
                const double* a = in[0].ptr<double>(y);
                const double* b = in.size() > 1 ? in[1].ptr<double>(y) : a;
                double* o = out.ptr<double>(y);
                for (int i = 0; i < n; ++i)
                    o[i] = f(a[i], b[i], kind);
            }
        },
        alpha);
}

// A value rounded to the kind's level (floats as they are).
double Level(double v, const Kind& kind) { return IsFloat(kind) ? v : std::nearbyint(v); }

// ---- Parameters ----------------------------------------------------------------------------

std::function<bool(DrivenBlock&)> Ints(std::vector<std::pair<const char*, std::int32_t>> values)
{
    return [values](DrivenBlock& block) {
        for (const auto& [id, value] : values)
            if (!block.SetInt(id, value))
                return false;
        return true;
    };
}

std::function<bool(DrivenBlock&)> Numbers(std::int32_t operation, std::vector<std::pair<const char*, double>> values,
                                          bool integer)
{
    return [=](DrivenBlock& block) {
        if (!block.SetInt("op_type", operation))
            return false;
        for (const auto& [id, value] : values)
            if (!(integer ? block.SetInt(id, static_cast<std::int32_t>(value)) : block.SetDouble(id, value)))
                return false;
        return true;
    };
}

void Add(std::vector<Case>& cases, std::string catalog, std::string classID, std::string name,
         std::vector<std::string> inputs, std::string output, std::function<bool(DrivenBlock&)> parameters,
         Reference reference, double levels)
{
    Case c;
    c.catalog = std::move(catalog);
    c.classID = std::move(classID);
    c.name = std::move(name);
    c.inputs = std::move(inputs);
    c.output = std::move(output);
    c.parameters = std::move(parameters);
    c.reference = std::move(reference);
    c.levels = levels;
    cases.push_back(std::move(c));
}

// ---- The kernel's operations on images -----------------------------------------------------

void ArithmeticCases(std::vector<Case>& cases)
{
    struct Op {
        const char* name;
        std::function<double(double, double, const Kind&)> f;
        Alpha alpha;
        double levels;
    };
    const Op ops[] = {
        {"Sum", [](double a, double b, const Kind&) { return a + b; }, Alpha::Kept, 0},
        {"Subtract", [](double a, double b, const Kind&) { return a - b; }, Alpha::Kept, 0},
        {"Multiply", [](double a, double b, const Kind& k) { return Level(a * b / Full(k), k); }, Alpha::Kept, 1},
        {"Divide",
         [](double a, double b, const Kind& k) {
             if (IsFloat(k))
                 return a / b;
             return b == 0 ? (a == 0 ? 0.0 : Full(k)) : std::nearbyint(a / b);
         },
         Alpha::Kept, 0},
        {"Max", [](double a, double b, const Kind&) { return std::max(a, b); }, Alpha::Worked, 0},
        {"Min", [](double a, double b, const Kind&) { return std::min(a, b); }, Alpha::Worked, 0},
        {"Absolute difference", [](double a, double b, const Kind&) { return std::fabs(a - b); }, Alpha::Worked, 0},
    };
    for (std::int32_t i = 0; i < std::int32_t(std::size(ops)); ++i)
    {
        Add(cases, "kernel", "arith_op", std::string("op_type=") + ops[i].name, {"input_1", "input_2"}, "output",
                    Ints({{"op_type", i}}), PerSample(ops[i].f, ops[i].alpha), ops[i].levels);
        cases.back().startsFromFirstInput = true;
    }
}

// The scalar forms, with the operand as the kind takes it.
void ScalarCases(std::vector<Case>& cases)
{
    struct Op {
        const char* name;
        std::function<double(double s, double x, const Kind&)> f;
    };
    const Op ops[] = {
        {"Sum", [](double s, double x, const Kind&) { return s + x; }},
        {"Subtract", [](double s, double x, const Kind&) { return s - x; }},
        {"Subtract inverse", [](double s, double x, const Kind&) { return x - s; }},
        {"Multiply", [](double s, double x, const Kind& k) { return Level(s * x / (IsFloat(k) ? 1.0 : Full(k)), k); }},
        {"Divide", [](double s, double x, const Kind& k) { return Level(s * (IsFloat(k) ? 1.0 : Full(k)) / x, k); }},
        {"Divide inverse",
         [](double s, double x, const Kind& k) {
             if (IsFloat(k))
                 return x / s;
             return s == 0 ? (x == 0 ? 0.0 : Full(k)) : std::nearbyint(x / s);
         }},
        {"Max", [](double s, double x, const Kind&) { return std::max(s, x); }},
        {"Min", [](double s, double x, const Kind&) { return std::min(s, x); }},
        {"Set value", [](double, double x, const Kind&) { return x; }},
    };
    for (bool integer : {true, false}) {
        const double value = integer ? 77 : 0.3;
        for (std::int32_t i = 0; i < std::int32_t(std::size(ops)); ++i) {
            const auto f = ops[i].f;
            Add(cases, "kernel", integer ? "scalar_arith_op_int" : "scalar_arith_op_double",
                        std::string("op_type=") + ops[i].name, {"input"}, "output",
                        Numbers(i, {{"scalar_value", value}}, integer),
                        PerSample([f, integer, value](double s, double, const Kind& k) {
                            return f(s, integer ? value : DoubleOperand(k, value), k);
                        }),
                        1);
        }
    }
}

void ThresholdCases(std::vector<Case>& cases)
{
    for (bool integer : {true, false}) {
        const double lower = integer ? 100 : 0.4, lowerValue = integer ? 7 : 0.1;
        const double upper = integer ? 180 : 0.7, upperValue = integer ? 250 : 0.9;
        const auto operand = [integer](const Kind& k, double x) { return integer ? x : DoubleThreshold(k, x); };
        const auto below = [=](double s, const Kind& k) { return s <= operand(k, lower) ? operand(k, lowerValue) : s; };
        const auto above = [=](double s, const Kind& k, double t) {
            return s > operand(k, t) ? operand(k, upperValue) : s;
        };
        const std::pair<const char*, std::function<double(double, double, const Kind&)>> forms[] = {
            {"Lower threshold", [=](double s, double, const Kind& k) { return below(s, k); }},
            {"Upper threshold", [=](double s, double, const Kind& k) { return above(s, k, upper); }},
            {"Lower and upper threshold", [=](double s, double, const Kind& k) { return above(below(s, k), k, upper); }},
            {"Same lower and upper threshold", [=](double s, double, const Kind& k) { return above(below(s, k), k, lower); }},
        };
        for (std::int32_t i = 0; i < 4; ++i)
            Add(cases, "kernel", integer ? "threshold_op_int" : "threshold_op_double",
                        std::string("op_type=") + forms[i].first, {"input"}, "output",
                        Numbers(i, {{"lower_threshold", lower}, {"lower_value", lowerValue},
                                    {"upper_threshold", upper}, {"upper_value", upperValue}},
                                integer),
                        PerSample(forms[i].second), integer ? 0 : 1);
    }
    // Thresholds at the end of the range and past it: at 255, below 0 and
    // not a number (which nothing compares with: nothing is replaced).
    Add(cases, "kernel", "threshold_op_int", "op_type=Lower threshold; lower_threshold=255", {"input"}, "output",
        Numbers(0, {{"lower_threshold", 255}, {"lower_value", 7}}, true),
        PerSample([](double s, double, const Kind&) { return s <= 255 ? 7.0 : s; }), 0);
    for (double threshold : {-0.5, std::nan("")}) {
        Add(cases, "kernel", "threshold_op_double",
            std::string("op_type=Lower threshold; lower_threshold=") + (std::isnan(threshold) ? "NaN" : "-0.5"),
            {"input"}, "output", Numbers(0, {{"lower_threshold", threshold}, {"lower_value", 0.1}}, false),
            PerSample([threshold](double s, double, const Kind& k) {
                return s / (IsFloat(k) ? 1.0 : Full(k)) <= threshold ? DoubleOperand(k, 0.1) : s;
            }),
            1);
    }
}

// The logic of two images and the monadic operations, bit by bit and
// sample by sample.
void LogicAndMonadicCases(std::vector<Case>& cases)
{
    const char* logic[] = {"AND", "OR", "XOR", "NAND", "NOR", "NXOR"};
    for (std::int32_t i = 0; i < 6; ++i) {
        Add(cases, "kernel", "logical_op", std::string("op_type=") + logic[i], {"input_1", "input_2"}, "output",
            Ints({{"op_type", i}}),
            PerSample(
                [i](double a, double b, const Kind& k) {
                    if (IsFloat(k))
                        return std::nan("");
                    const auto x = static_cast<std::uint32_t>(a), y = static_cast<std::uint32_t>(b);
                    const std::uint32_t mask = static_cast<std::uint32_t>(Full(k));
                    std::uint32_t r = i % 3 == 0 ? x & y : i % 3 == 1 ? x | y : x ^ y;
                    if (i >= 3)
                        r = ~r & mask;
                    return static_cast<double>(r);
                },
                Alpha::Worked),
            0);
        cases.back().startsFromFirstInput = true;
    }
    // Sqr, Sqrt and Absolute of the fractions of the full scale.
    const std::pair<const char*, std::function<double(double, const Kind&)>> monadic[] = {
        {"Sqr", [](double s, const Kind& k) { return Level(s * s / Full(k), k); }},
        {"Sqrt", [](double s, const Kind& k) { return Level(std::sqrt(s / Full(k)) * Full(k), k); }},
        {"Absolute", [](double s, const Kind&) { return std::fabs(s); }},
    };
    for (std::int32_t i = 0; i < 3; ++i) {
        const auto f = monadic[i].second;
        Add(cases, "kernel", "monadic_arith_op", std::string("op_type=") + monadic[i].first, {"input"}, "output",
            Ints({{"op_type", i}}), PerSample([f](double s, double, const Kind& k) { return f(s, k); }), 1);
    }
    Add(cases, "kernel", "monadic_logic_op", "op_type=Not", {"input"}, "output", Ints({{"op_type", 0}}),
        PerSample([](double s, double, const Kind& k) { return IsFloat(k) ? 1.0 - s : Full(k) - s; }, Alpha::Worked),
        0);
}

// ---- Filters ------------------------------------------------------------------------------

// The fixed filters' kernels, as correlations (dst(x, y) = sum k(i, j)
// src(x + i, y + j) / divisor).
struct FixedKernel {
    const char* name;
    std::vector<double> k;
    double divisor;
};
std::vector<double> Around(int side, double centre, double around)
{
    std::vector<double> k(static_cast<std::size_t>(side * side), around);
    k[k.size() / 2] = centre;
    return k;
}
const std::vector<FixedKernel>& FixedKernels()
{
    static const std::vector<FixedKernel> kernels = {
        {"Prewitt Horizontal", {-1, -1, -1, 0, 0, 0, 1, 1, 1}, 1},
        {"Prewitt Vertical", {1, 0, -1, 1, 0, -1, 1, 0, -1}, 1},
        {"Sobel Horizontal", {-1, -2, -1, 0, 0, 0, 1, 2, 1}, 1},
        {"Sobel Vertical", {1, 0, -1, 2, 0, -2, 1, 0, -1}, 1},
        {"Roberts Down", {0, 0, 0, 0, 1, 0, 0, 0, -1}, 1},
        {"Roberts Up", {0, 0, 0, 0, 1, 0, -1, 0, 0}, 1},
        {"Laplace 3x3", Around(3, 8, -1), 1},
        {"Laplace 5x5",
         {-1, -3, -4, -3, -1, -3, 0, 6, 0, -3, -4, 6, 20, 6, -4, -3, 0, 6, 0, -3, -1, -3, -4, -3, -1},
         1},
        {"Gauss 3x3", {1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},
        {"Gauss 5x5",
         {2, 7, 12, 7, 2, 7, 31, 52, 31, 7, 12, 52, 127, 52, 12, 7, 31, 52, 31, 7, 2, 7, 12, 7, 2},
         571},
        {"Hi pass 3x3", Around(3, 8, -1), 1},
        {"Hi pass 5x5", Around(5, 24, -1), 1},
        {"Low pass 3x3", std::vector<double>(9, 1.0), 9},
        {"Low pass 5x5", std::vector<double>(25, 1.0), 25},
        {"Sharpen", Around(3, 16, -1), 8},
    };
    return kernels;
}

// The filter's output over the input's region: the kernel's correlation
// (edges repeated past the image), then the colour channels of the strip
// within the kernel's reach of the image's edges cleared to 0; alpha the
// input's (kept), or filtered as a channel where the kernel lies within the
// image and the input's in the strip.
Reference FilterReference(const cv::Mat& kernel, double divisor, Alpha alpha)
{
    return [kernel, divisor, alpha](const Inputs& in, cv::Mat& output) {
        const cv::Rect r = in.region;
        if (r.empty())
            return true;
        const int reachX = kernel.cols / 2, reachY = kernel.rows / 2;
        cv::Mat source;
        in.images[0].convertTo(source, CV_64F);
        cv::Mat filtered;
        cv::filter2D(source, filtered, CV_64F, kernel / divisor, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        cv::Mat result;
        output.convertTo(result, CV_64F);
        filtered(r).copyTo(result(r));
        cv::Rect inner = r;
        const int width = output.cols, height = output.rows;
        if (inner.x <= reachX - 1)
            inner.width -= reachX, inner.x += reachX;
        if (inner.y <= reachY - 1)
            inner.height -= reachY, inner.y += reachY;
        if (inner.x + inner.width > width - reachX)
            inner.width = width - reachX - inner.x;
        if (inner.y + inner.height > height - reachY)
            inner.height = height - reachY - inner.y;
        const int channels = output.channels();
        const int colours = channels == 4 ? 3 : channels;
        for (int y = r.y; y < r.y + r.height; ++y)
            for (int x = r.x; x < r.x + r.width; ++x) {
                const bool within = inner.width > 0 && inner.height > 0 && inner.contains({x, y});
                double* p = result.ptr<double>(y) + x * channels;
                if (!within)
                    for (int c = 0; c < colours; ++c)
                        p[c] = 0;
                if (channels == 4 && (alpha == Alpha::Kept || !within))
                    p[3] = source.ptr<double>(y)[x * channels + 3];
            }
        if (output.depth() != CV_32F)
            result = cv::max(cv::min(result, output.depth() == CV_16U ? 65535.0 : 255.0), 0.0);
        result.convertTo(output, output.type());
        return true;
    };
}

void FilterCases(std::vector<Case>& cases)
{
    const auto& kernels = FixedKernels();
    for (std::int32_t i = 0; i < std::int32_t(kernels.size()); ++i) {
        const int side = static_cast<int>(std::lround(std::sqrt(double(kernels[i].k.size()))));
        cv::Mat kernel = cv::Mat(kernels[i].k, true).reshape(1, side);
        Add(cases, "base", "image_fixed_filter", std::string("filter=") + kernels[i].name, {"input_video_stream"},
                    "output_video_stream", Ints({{"filter", i}}), FilterReference(kernel, kernels[i].divisor, Alpha::Kept), 1);
    }
    // The generic filter with a 3 x 3 kernel of its own and a divisor.
    const cv::Mat generic = (cv::Mat_<double>(3, 3) << 1, 2, 0, -1, 3, 1, 0, 2, 1);
    Add(cases, "base", "image_fixed_filter", "filter=Generic", {"input_video_stream"}, "output_video_stream",
                [generic](DrivenBlock& block) {
                    if (!block.SetInt("filter", 15) || !block.SetInt("divisor", 9))
                        return false;
                    return block.SetValue("filter_kernel", "double-matrix",
                                          testing::MatrixInitInfo("double-matrix", 3, 3).get(), [&](IDatatype* d) {
                                              // The block convolves: its kernel is the correlation's reversed.
                                              cv::Mat flipped;
                                              cv::flip(generic, flipped, -1);
                                              dynamic_cast<IMatrix<double>&>(*d).SetData(
                                                  flipped.clone().ptr<double>());
                                          });
                },
                [generic](const Inputs& in, cv::Mat& output) {
                    // Float images take the kernel as it is, without the divisor.
                    return FilterReference(generic, IsFloat(in.kind) ? 1.0 : 9.0, Alpha::Worked)(in, output);
                },
                1);
}

// ---- Geometry -----------------------------------------------------------------------------

void GeometryCases(std::vector<Case>& cases)
{
    const char* axes[] = {"Horizontal axis", "Vertical axis", "Both axis"};
    const int codes[] = {0, 1, -1};
    for (std::int32_t i = 0; i < 3; ++i) {
        const int code = codes[i];
        Add(cases, "base", "image_mirror", std::string("axis=") + axes[i], {"input_video_stream"},
                    "output_video_stream", Ints({{"axis", i}}),
                    [code](const Inputs& in, cv::Mat& output) {
                        if (in.region.empty())
                            return true;
                        cv::Mat flipped;
                        cv::flip(in.images[0](in.region), flipped, code);
                        flipped.copyTo(output(in.region));
                        return true;
                    },
                    0);
    }
}

// ---- Imaging blocks -----------------------------------------------------------------------

Kind Grey(const Kind& kind, std::size_t) { return {COLOR_MODEL_BW, kind.pixelModel}; }

// The median of the 3 x 3 neighbourhood where it lies within the image and
// the region; the output starts as the input's copy (its strip kept).
bool Median3x3(const Inputs& in, cv::Mat& output)
{
    if (in.kind.pixelModel == PIXEL_MODEL_32F)
        return false;
    in.images[0].copyTo(output);
    const cv::Rect r = in.region & cv::Rect(1, 1, output.cols - 2, output.rows - 2);
    if (r.empty())
        return true;
    const int channels = output.channels();
    const int colours = channels == 4 ? 3 : channels;
    cv::Mat source;
    in.images[0].convertTo(source, CV_64F);
    cv::Mat result;
    output.convertTo(result, CV_64F);
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            for (int c = 0; c < colours; ++c) {
                double values[9];
                int n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        values[n++] = source.ptr<double>(y + dy)[(x + dx) * channels + c];
                std::nth_element(values, values + 4, values + 9);
                result.ptr<double>(y)[x * channels + c] = values[4];
            }
    result.convertTo(output, output.type());
    return true;
}

// Erosion or dilation with the 3 x 3 cross inside the region less its outer
// ring, in place; one-channel 8-bit and float images only.
Reference Morphology(bool erode, int passes)
{
    return [erode, passes](const Inputs& in, cv::Mat& output) {
        if (in.kind.colorModel != COLOR_MODEL_BW || in.kind.pixelModel == PIXEL_MODEL_16U)
            return false;
        const cv::Mat cross = cv::getStructuringElement(cv::MORPH_CROSS, {3, 3});
        for (int pass = 0; pass < passes; ++pass) {
            const bool e = pass == 0 ? erode : !erode;
            const cv::Rect r = in.region;
            if (r.width < 3 || r.height < 3)
                continue;
            cv::Mat region = output(r).clone();
            cv::Mat worked;
            if (e)
                cv::erode(region, worked, cross);
            else
                cv::dilate(region, worked, cross);
            const cv::Rect inner(1, 1, r.width - 2, r.height - 2);
            worked(inner).copyTo(output(r)(inner));
        }
        return true;
    };
}

void ImagingCases(std::vector<Case>& cases)
{
    Add(cases, "base", "image_median_filter", "mask=3 x 3", {"input_video_stream"}, "output_video_stream", Ints({}),
        Median3x3, 0);
    const char* morphology[] = {"Erode", "Dilate", "Open", "Close"};
    for (std::int32_t i = 0; i < 4; ++i)
        Add(cases, "base", "image-morphological-op", std::string("op-type=") + morphology[i], {"input_video_stream"},
            "output_video_stream", Ints({{"op-type", i}}), Morphology(i == 0 || i == 2, i < 2 ? 1 : 2), 0);
    // The whole image transposed, into an output of the transposed size.
    Add(cases, "base", "image_transpose", "", {"input_video_stream"}, "output_video_stream", Ints({}),
        [](const Inputs& in, cv::Mat& output) {
            if (output.rows != in.images[0].cols || output.cols != in.images[0].rows)
                return false;
            cv::transpose(in.images[0], output);
            return true;
        },
        0);
    for (std::int32_t index = 0; index < 4; ++index)
        Add(cases, "base", "image_extract_channel", "index=" + std::to_string(index), {"input_video_stream"},
            "output_video_stream", Ints({{"index", index}}),
            [index](const Inputs& in, cv::Mat& output) {
                if (in.region.empty())
                    return true;
                const int channel = std::min(index, in.images[0].channels() - 1);
                cv::Mat one;
                cv::extractChannel(in.images[0](in.region), one, channel);
                if (one.type() != output.type())
                    return false;
                one.copyTo(output(in.region));
                return true;
            },
            0);
    // Three grey images composed in the model's channel order.
    const std::pair<const char*, int> models[] = {{"RGB", 0}, {"BGR", 1}};
    for (const auto& [name, value] : models)
        Add(cases, "base", "image_compose_channels", std::string("color_model=") + name,
            {"input_video_stream_1", "input_video_stream_2", "input_video_stream_3"}, "output_video_stream",
            Ints({{"color_model", value}}),
            [](const Inputs& in, cv::Mat& output) {
                if (in.kind.colorModel != COLOR_MODEL_BW)
                    return false;
                cv::Mat merged;
                cv::merge(std::vector<cv::Mat>{in.images[0], in.images[1], in.images[2]}, merged);
                if (merged.type() != output.type())
                    return false;
                merged.copyTo(output);
                return true;
            },
            0);
    Case& composed = cases.back();
    composed.inputKind = Grey;
    cases[cases.size() - 2].inputKind = Grey;
    // The image with the grey image as its alpha.
    Add(cases, "base", "ImageAddAlpha", "", {"InputImage", "InputAlphaChannel"}, "OutputImage", Ints({}),
        [](const Inputs& in, cv::Mat& output) {
            const int channels = in.images[0].channels();
            if (channels != 3 && channels != 4)
                return false;
            std::vector<cv::Mat> planes;
            cv::split(in.images[0], planes);
            planes.resize(3);
            planes.push_back(in.images[1]);
            cv::Mat merged;
            cv::merge(planes, merged);
            if (merged.type() != output.type())
                return false;
            merged.copyTo(output);
            return true;
        },
        0);
    cases.back().inputKind = Grey;
    // Full scale where the relation holds between the two images, 0 elsewhere.
    const std::pair<const char*, int> relations[] = {{"<", cv::CMP_LT}, {"<=", cv::CMP_LE}, {"=", cv::CMP_EQ},
                                                     {"<>", cv::CMP_NE}, {">", cv::CMP_GT}, {">=", cv::CMP_GE}};
    for (std::int32_t i = 0; i < 6; ++i) {
        const int code = relations[i].second;
        Add(cases, "base", "pixelwise_comparison", std::string("comparison_type=") + relations[i].first,
            {"input_1", "input_2"}, "output", Ints({{"comparison_type", i}}),
            PerSample(
                [code](double a, double b, const Kind& k) {
                    const bool holds = code == cv::CMP_LT   ? a < b
                                       : code == cv::CMP_LE ? a <= b
                                       : code == cv::CMP_EQ ? a == b
                                       : code == cv::CMP_NE ? a != b
                                       : code == cv::CMP_GT ? a > b
                                                            : a >= b;
                    return holds ? Full(k) : 0.0;
                },
                Alpha::Worked),
            0);
    }
    // Two images side by side.
    Add(cases, "base", "ImageConcatenate", "mode=horizontal", {"video_stream_1", "video_stream_2"}, "video_stream",
        Ints({}),
        [](const Inputs& in, cv::Mat& output) {
            cv::Mat both;
            cv::hconcat(in.images[0], in.images[1], both);
            if (both.size() != output.size())
                return false;
            both.copyTo(output);
            return true;
        },
        0);
    // The grey level times the colour's byte (0.25, 0.5, 0.75 of 255), / 255.
    for (const auto& [name, value] : models)
        Add(cases, "base", "GrayToColor", std::string("color_model=") + name, {"input_image"}, "output_image",
            [value](DrivenBlock& block) {
                return block.SetInt("color_model", value) && block.SetDouble("red", 0.25) &&
                       block.SetDouble("green", 0.5) && block.SetDouble("blu", 0.75);
            },
            [value](const Inputs& in, cv::Mat& output) {
                if (in.kind.colorModel != COLOR_MODEL_BW)
                    return false;
                const double bytes[3] = {std::trunc(0.25 * 255), std::trunc(0.5 * 255), std::trunc(0.75 * 255)};
                std::vector<cv::Mat> planes;
                for (int c = 0; c < 3; ++c) {
                    cv::Mat plane;
                    in.images[0].convertTo(plane, CV_64F, bytes[value == 1 ? 2 - c : c] / 255.0);
                    planes.push_back(plane);
                }
                cv::Mat merged, typed;
                cv::merge(planes, merged);
                merged.convertTo(typed, CV_MAKETYPE(in.images[0].depth(), 3));
                if (typed.type() != output.type())
                    return false;
                typed.copyTo(output);
                return true;
            },
            1);
}

// ---- Conversions --------------------------------------------------------------------------

// The samples in another pixel model: 8-bit levels spread over 16 bits
// (x 257), every integer model as fractions of its full scale in float.
cv::Mat ToPixelModel(const cv::Mat& samples, std::int32_t from, std::int32_t to)
{
    cv::Mat out;
    const int depth = to == PIXEL_MODEL_16U ? CV_16U : to == PIXEL_MODEL_32F ? CV_32F : CV_8U;
    samples.convertTo(out, depth, FullScale(to) / FullScale(from));
    return out;
}

// OpenCV's colour conversion between two models of the walk at the
// samples' depth; the YUV model is full-range YCbCr (OpenCV's YCrCb with
// the chroma in the other order) with the chroma about half the scale.
cv::Mat ToColorModel(const cv::Mat& samples, std::int32_t from, std::int32_t to)
{
    if (from == to)
        return samples.clone();
    const auto swapChroma = [](const cv::Mat& m) {
        cv::Mat out(m.size(), m.type());
        const int order[] = {0, 0, 1, 2, 2, 1};
        cv::mixChannels(&m, 1, &out, 1, order, 3);
        return out;
    };
    // The model's grey of a YUV picture is its Y.
    if (from == COLOR_MODEL_YUV && to == COLOR_MODEL_BW) {
        cv::Mat y;
        cv::extractChannel(samples, y, 0);
        return y;
    }
    // Through BGR (or BGRA when both have alpha).
    cv::Mat bgr;
    switch (from) {
    case COLOR_MODEL_BW: cv::cvtColor(samples, bgr, cv::COLOR_GRAY2BGR); break;
    case COLOR_MODEL_RGB: cv::cvtColor(samples, bgr, cv::COLOR_RGB2BGR); break;
    case COLOR_MODEL_BGR: bgr = samples.clone(); break;
    case COLOR_MODEL_BGRA: bgr = samples.clone(); break;
    case COLOR_MODEL_RGBA: cv::cvtColor(samples, bgr, cv::COLOR_RGBA2BGRA); break;
    case COLOR_MODEL_YUV: cv::cvtColor(swapChroma(samples), bgr, cv::COLOR_YCrCb2BGR); break;
    default: return {};
    }
    const bool alpha = bgr.channels() == 4;
    cv::Mat out;
    switch (to) {
    case COLOR_MODEL_BW: cv::cvtColor(bgr, out, alpha ? cv::COLOR_BGRA2GRAY : cv::COLOR_BGR2GRAY); break;
    case COLOR_MODEL_RGB: cv::cvtColor(bgr, out, alpha ? cv::COLOR_BGRA2RGB : cv::COLOR_BGR2RGB); break;
    case COLOR_MODEL_BGR:
        if (alpha)
            cv::cvtColor(bgr, out, cv::COLOR_BGRA2BGR);
        else
            out = bgr;
        break;
    case COLOR_MODEL_BGRA:
        if (alpha)
            out = bgr;
        else
            cv::cvtColor(bgr, out, cv::COLOR_BGR2BGRA);
        break;
    case COLOR_MODEL_RGBA: cv::cvtColor(bgr, out, alpha ? cv::COLOR_BGRA2RGBA : cv::COLOR_BGR2RGBA); break;
    case COLOR_MODEL_YUV: {
        cv::Mat three = bgr;
        if (alpha)
            cv::cvtColor(bgr, three, cv::COLOR_BGRA2BGR);
        cv::Mat ycrcb;
        cv::cvtColor(three, ycrcb, cv::COLOR_BGR2YCrCb);
        out = swapChroma(ycrcb);
        break;
    }
    default: return {};
    }
    return out;
}

// The image converter's combo value of a colour model.
std::int32_t ConverterColorItem(std::int32_t model)
{
    switch (model) {
    case COLOR_MODEL_BW: return 1;
    case COLOR_MODEL_RGB: return 2;
    case COLOR_MODEL_BGR: return 3;
    case COLOR_MODEL_YUV: return 4;
    case COLOR_MODEL_RGBA: return 10;
    case COLOR_MODEL_BGRA: return 11;
    default: return 0;
    }
}

// The input's region converted into the kind (-1: the input's own) and
// resampled over the whole output (OpenCV's interpolation of that code).
Reference Converted(std::int32_t colorModel, std::int32_t pixelModel, int interpolation = cv::INTER_LINEAR)
{
    return [colorModel, pixelModel, interpolation](const Inputs& in, cv::Mat& output) {
        const std::int32_t toColour = colorModel < 0 ? in.kind.colorModel : colorModel;
        const std::int32_t toPixel = pixelModel < 0 ? in.kind.pixelModel : pixelModel;
        if (in.region.empty())
            return true;
        cv::Mat widened = ToPixelModel(in.images[0], in.kind.pixelModel, toPixel);
        cv::Mat converted = ToColorModel(widened, in.kind.colorModel, toColour);
        if (converted.empty())
            return false;
        cv::Mat region = converted(in.region), resized;
        if (region.size() == output.size())
            resized = region;
        else
            cv::resize(region, resized, output.size(), 0, 0, interpolation);
        if (resized.type() != output.type())
            return false;
        resized.copyTo(output);
        return true;
    };
}

void ConversionCases(std::vector<Case>& cases)
{
    for (std::int32_t model :
         {COLOR_MODEL_BW, COLOR_MODEL_RGB, COLOR_MODEL_BGR, COLOR_MODEL_YUV, COLOR_MODEL_RGBA, COLOR_MODEL_BGRA}) {
        const std::int32_t item = ConverterColorItem(model);
        // Three levels: a region resized before its colours are converted
        // rounds once more than OpenCV's conversion before the resize.
        Add(cases, "base", "image_converter", "color_model=" + KindName({model, PIXEL_MODEL_8U}).substr(3), {"input"},
            "output", Ints({{"color_model", item}}), Converted(model, -1), 3);
    }
    for (std::int32_t pixel : {PIXEL_MODEL_8U, PIXEL_MODEL_16U, PIXEL_MODEL_32F})
        Add(cases, "base", "image_converter", "pixel_model=" + KindName({COLOR_MODEL_BW, pixel}).substr(0, 3), {"input"},
            "output", Ints({{"pixel_model", pixel + 1}}), Converted(-1, pixel), 1);
    // A region resampled over the whole image by the other interpolations.
    Add(cases, "base", "image_converter", "interpolation=Nearest Neighbor", {"input"}, "output",
        Ints({{"interpolation", 0}}), Converted(-1, -1, cv::INTER_NEAREST_EXACT), 1);
    Add(cases, "base", "image_converter", "interpolation=Cubic", {"input"}, "output", Ints({{"interpolation", 2}}),
        Converted(-1, -1, cv::INTER_CUBIC), 2);
    // Both at once: into 16-bit BGR.
    Add(cases, "base", "image_converter", "color_model=BGR; pixel_model=16U", {"input"}, "output",
        Ints({{"color_model", ConverterColorItem(COLOR_MODEL_BGR)}, {"pixel_model", PIXEL_MODEL_16U + 1}}),
        Converted(COLOR_MODEL_BGR, PIXEL_MODEL_16U), 2);
}

// ---- The OpenCV catalog's own -------------------------------------------------------------

void OpenCvCases(std::vector<Case>& cases)
{
    // OpenCV's own erosion and dilation with a 3 x 3 rectangle over the
    // region, in place.
    const char* operators[] = {"Erode", "Dilate"};
    for (std::int32_t i = 0; i < 2; ++i)
        Add(cases, "base", "opencv_image_morphologic", std::string("operator_type=") + operators[i], {"video_stream"},
            "video_stream", Ints({{"operator_type", i}}),
            [i](const Inputs& in, cv::Mat& output) {
                if (in.region.empty())
                    return true;
                const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
                cv::Mat worked;
                const cv::Mat region = in.images[0](in.region).clone();
                if (i == 0)
                    cv::erode(region, worked, element);
                else
                    cv::dilate(region, worked, element);
                worked.copyTo(output(in.region));
                return true;
            },
            0);
    // The region alone, its edge pixels repeated outwards; the whole image
    // when the rectangle asked reaches past the image, as the block says.
    Add(cases, "base", "opencv_image_blur", "Neightborhood=3 x 3", {"InputImage"}, "OutputImage", Ints({}),
        [](const Inputs& in, cv::Mat& output) {
            const cv::Rect whole(0, 0, output.cols, output.rows);
            const cv::Rect r = (in.requested & whole) == in.requested ? in.region : whole;
            if (r.empty())
                return true;
            cv::Mat blurred;
            cv::blur(in.images[0](r).clone(), blurred, {3, 3}, cv::Point(-1, -1), cv::BORDER_REPLICATE);
            blurred.copyTo(output(r));
            return true;
        },
        1);
}

// ---- Composition --------------------------------------------------------------------------

// A picture of half the canvas's size put into a rectangle of the canvas of
// that size (no resampling: nearest at equal size), inside it and before its
// origin (its left and top cut off), the rest of the canvas as it was.
void CompositionCases(std::vector<Case>& cases)
{
    const std::pair<const char*, ROI_2D_DOUBLE> places[] = {{"double_position=(0.25; 0.25; 0.5; 0.5)", {0.25, 0.25, 0.5, 0.5}},
                                                           {"double_position=(-0.25; -0.25; 0.5; 0.5)", {-0.25, -0.25, 0.5, 0.5}}};
    for (const auto& [name, place] : places) {
        Add(cases, "base", "image_pip", name, {"input_video_stream_1", "input_video_stream_2"}, "output_video_stream",
            [place = place](DrivenBlock& block) {
                return block.SetInt("interpolation", 0) &&
                       block.SetValue("double_position", "roi2d_double", nullptr, [&](IDatatype* d) {
                           auto& rect = dynamic_cast<IRoi2DDouble&>(*d);
                           rect.SetValue(place);
                           rect.SetWholeImage(false);
                       }, "base");
            },
            [place = place](const Inputs& in, cv::Mat& output) {
                const cv::Mat& canvas = in.images[0];
                const cv::Mat& picture = in.images[1];
                const cv::Rect rect(static_cast<int>(place.x * canvas.cols), static_cast<int>(place.y * canvas.rows),
                                    static_cast<int>(place.width * canvas.cols),
                                    static_cast<int>(place.height * canvas.rows));
                // A rectangle under a pixel pastes nothing.
                if (rect.width < 1 || rect.height < 1)
                    return true;
                if (rect.size() != picture.size())
                    return false;
                const cv::Rect shown = rect & cv::Rect(0, 0, canvas.cols, canvas.rows);
                if (!shown.empty())
                    picture(shown - rect.tl()).copyTo(output(shown));
                return true;
            },
            0);
        cases.back().inputSize = [](const Size& canvas, std::size_t) {
            return Size{std::max(1, canvas.width / 2), std::max(1, canvas.height / 2)};
        };
        cases.back().startsFromFirstInput = true;
    }
}

// ---- Measures -----------------------------------------------------------------------------

// "" when the value is within the tolerance of OpenCV's, else both in words.
std::string Near(const char* what, double actual, double expected, double tolerance)
{
    if (std::fabs(actual - expected) <= tolerance || (std::isnan(actual) && std::isnan(expected)))
        return "";
    std::ostringstream text;
    text << what << " " << actual << ", OpenCV " << expected;
    return text.str();
}

double DoubleOutput(DrivenBlock& block, const char* id)
{
    return dynamic_cast<IDouble&>(*block.Output(id)).GetValue();
}

void MeasureCases(std::vector<Case>& cases)
{
    Add(cases, "base", "image_get_roi", "", {"input_video_stream"}, "", Ints({}), nullptr, 0);
    cases.back().values = [](DrivenBlock& block, const Inputs& in) {
        const std::int32_t* r = dynamic_cast<IRoi2DInt&>(*block.Output("output_video_roi")).GetValue();
        const cv::Rect got(r[0], r[1], r[2], r[3]);
        if (got == in.region)
            return std::string();
        std::ostringstream text;
        text << "region " << got << ", kept " << in.region;
        return text.str();
    };
    // Channel 1 (clamped to the image's channels) of the region.
    Add(cases, "base", "image_statistics", "index=1", {"input_video_stream"}, "", Ints({{"index", 1}}), nullptr, 0);
    cases.back().values = [](DrivenBlock& block, const Inputs& in) {
        if (in.region.empty())
            return std::string();
        cv::Mat channel;
        cv::extractChannel(in.images[0](in.region), channel, std::min(1, in.images[0].channels() - 1));
        channel.convertTo(channel, CV_64F, 1.0 / Full(in.kind));
        double low = 0, high = 0;
        cv::minMaxLoc(channel, &low, &high);
        cv::Scalar mean, deviation;
        cv::meanStdDev(channel, mean, deviation);
        const double levels = 1.0 / Full(in.kind);
        for (const std::string& difference :
             {Near("minimum", DoubleOutput(block, "output_min"), low, 1e-6),
              Near("maximum", DoubleOutput(block, "output_max"), high, 1e-6),
              Near("mean", DoubleOutput(block, "output_mean"), mean[0], levels / 2 + 1e-6),
              Near("standard deviation", DoubleOutput(block, "output_stddev"), deviation[0], levels / 2 + 1e-6),
              Near("sum", DoubleOutput(block, "output_sum"), cv::sum(channel)[0],
                   channel.total() * levels / 2 + 1e-4)})
            if (!difference.empty())
                return difference;
        return std::string();
    };
    // The bounding rectangle of the pixels whose colour is not black, in
    // fractions of the image (width and height the distances between the
    // extreme pixels).
    Add(cases, "base", "image_boundingrect", "geometry-type=Floating-point geometry", {"image"}, "", Ints({}), nullptr,
        0);
    cases.back().values = [](DrivenBlock& block, const Inputs& in) {
        if (in.region.empty())
            return std::string();
        cv::Mat colour = in.images[0](in.region);
        if (colour.channels() == 4)
            cv::cvtColor(colour, colour, cv::COLOR_BGRA2BGR);
        std::vector<cv::Mat> planes;
        cv::split(colour, planes);
        cv::Mat any = planes[0] != 0;
        for (std::size_t c = 1; c < planes.size(); ++c)
            any |= planes[c] != 0;
        const cv::Rect box = cv::boundingRect(any);
        const double w = in.images[0].cols, h = in.images[0].rows;
        const cv::Rect2d expected = box.empty() ? cv::Rect2d(in.region.x / w, in.region.y / h, 0, 0)
                                                : cv::Rect2d((box.x + in.region.x) / w, (box.y + in.region.y) / h,
                                                             (box.width - 1) / w, (box.height - 1) / h);
        const double* r = dynamic_cast<IRoi2DDouble&>(*block.Output("bounding-rect-dbl")).GetValue();
        for (const std::string& difference : {Near("x", r[0], expected.x, 1e-9), Near("y", r[1], expected.y, 1e-9),
                                              Near("width", r[2], expected.width, 1e-9),
                                              Near("height", r[3], expected.height, 1e-9)})
            if (!difference.empty())
                return difference;
        return std::string();
    };
    // The centre of the region weighted by its samples (the mean of the
    // colour channels), in fractions of the image, and the weight over
    // width x height x full scale.
    Add(cases, "base", "image_baricenter", "geometry-type=Floating-point geometry", {"Input_0"}, "", Ints({}),
        nullptr, 0);
    cases.back().values = [](DrivenBlock& block, const Inputs& in) {
        if (in.region.empty())
            return std::string();
        cv::Mat region = in.images[0](in.region), weight;
        if (region.channels() > 1) {
            cv::Mat colour = region.channels() == 4 ? cv::Mat() : region;
            if (region.channels() == 4)
                cv::cvtColor(region, colour, cv::COLOR_BGRA2BGR);
            colour.convertTo(colour, CV_64F);
            cv::transform(colour, weight, cv::Matx13d(1.0 / 3, 1.0 / 3, 1.0 / 3));
        } else {
            region.convertTo(weight, CV_64F);
        }
        double total = 0, sx = 0, sy = 0;
        for (int y = 0; y < weight.rows; ++y)
            for (int x = 0; x < weight.cols; ++x) {
                const double v = weight.at<double>(y, x);
                total += v, sx += v * (x + in.region.x), sy += v * (y + in.region.y);
            }
        const double w = in.images[0].cols, h = in.images[0].rows;
        const double cx = total > 0 ? sx / total / w : 0, cy = total > 0 ? sy / total / h : 0;
        const auto& centre = dynamic_cast<IPoint2DDouble&>(*block.Output("baricenter_dbl"));
        const double area = DoubleOutput(block, "area");
        for (const std::string& difference :
             {Near("x", centre.GetX(), cx, 1e-6), Near("y", centre.GetY(), cy, 1e-6),
              Near("area", area, total / (w * h * (IsFloat(in.kind) ? 1.0 : 255.0)), 1e-6)})
            if (!difference.empty())
                return difference;
        return std::string();
    };
}

// ---- More imaging blocks ------------------------------------------------------------------

void MoreImagingCases(std::vector<Case>& cases)
{
    // The number of bits in which the two images' bytes differ, over the
    // region.
    Add(cases, "base", "hamming_distance", "", {"input_0", "input_1"}, "output", Ints({}),
        [](const Inputs& in, cv::Mat& output) {
            if (in.kind.pixelModel != PIXEL_MODEL_8U)
                return false;
            if (in.region.empty())
                return true;
            cv::Mat x;
            cv::bitwise_xor(in.images[0](in.region), in.images[1](in.region), x);
            cv::Mat bytes = x.reshape(1);
            for (int y = 0; y < bytes.rows; ++y)
                for (int i = 0; i < bytes.cols; ++i)
                    bytes.at<std::uint8_t>(y, i) = static_cast<std::uint8_t>(__builtin_popcount(bytes.at<std::uint8_t>(y, i)));
            x.copyTo(output(in.region));
            return true;
        },
        0);
    // The region set in place: the rectangle as the image keeps it, no
    // sample touched.
    Add(cases, "base", "image_set_roi", "int_roi=(2; 1; 5; 3)", {"input_video_stream"}, "output_video_stream",
        [](DrivenBlock& block) {
            return block.SetInt("coordinates_type", 0) &&
                   block.SetValue("int_roi", "roi2d_int", nullptr, [](IDatatype* d) {
                       auto& roi = dynamic_cast<IRoi2DInt&>(*d);
                       roi.SetValue(ROI_2D_INT{2, 1, 5, 3});
                       roi.SetWholeImage(false);
                   }, "base");
        },
        [](const Inputs& in, cv::Mat& output) {
            in.images[0].copyTo(output);
            return true;
        },
        0);
    cases.back().values = [](DrivenBlock& block, const Inputs& in) {
        ROI_2D_INT kept{};
        dynamic_cast<IImageRoi&>(*block.Output("output_video_stream")).GetRoi(&kept);
        const cv::Rect expected = KeptRegion({2, 1, 5, 3}, {in.images[0].cols, in.images[0].rows});
        if (cv::Rect(kept.x, kept.y, kept.width, kept.height) == expected)
            return std::string();
        std::ostringstream text;
        text << "region " << cv::Rect(kept.x, kept.y, kept.width, kept.height) << ", the image's rule " << expected;
        return text.str();
    };
    // The columns before a position into one output, the others into the
    // other, each at its place and 0 elsewhere (the right or top part shown).
    Add(cases, "base", "Split", "param_mode=Left - Right; param_pos=5", {"input_image"}, "output_image_rt",
        Ints({{"param_mode", 0}, {"param_pos", 5}}),
        [](const Inputs& in, cv::Mat& output) {
            const cv::Mat& image = in.images[0];
            if (output.size() != image.size() || output.type() != image.type())
                return false;
            // The parts measured from the origin with the region's width and
            // height, as the block says.
            const int at = std::clamp(5, 0, in.region.width);
            output.setTo(cv::Scalar::all(0));
            const cv::Rect part(0, 0, at, in.region.height);
            image(part).copyTo(output(part));
            return true;
        },
        0);
    // The colour of each grey level in the rainbow table, into 8-bit BGR.
    Add(cases, "base", "GrayToRainbow", "", {"Input"}, "Output", Ints({}),
        [](const Inputs& in, cv::Mat& output) {
            if (in.kind.colorModel != COLOR_MODEL_BW || in.kind.pixelModel != PIXEL_MODEL_8U)
                return false;
            cv::Mat table(1, 256, CV_8UC3);
            for (int level = 0; level < 256; ++level) {
                const rainbow::Colour& colour = rainbow::kTable[static_cast<std::size_t>(level)];
                table.at<cv::Vec3b>(0, level) = {colour.blue, colour.green, colour.red};
            }
            cv::Mat grey3, coloured;
            cv::cvtColor(in.images[0], grey3, cv::COLOR_GRAY2BGR);
            cv::LUT(grey3, table, coloured);
            if (coloured.type() != output.type())
                return false;
            coloured.copyTo(output);
            return true;
        },
        0);
    // OpenCV's demosaicing of a BG mosaic, which the block runs.
    Add(cases, "base", "opencv_bayer_to_rgb", "type=BG", {"input_image"}, "input_image", Ints({{"type", 0}}),
        [](const Inputs& in, cv::Mat& output) {
            if (in.kind.colorModel != COLOR_MODEL_BW || in.kind.pixelModel != PIXEL_MODEL_8U)
                return false;
            cv::Mat bgr;
            cv::cvtColor(in.images[0], bgr, cv::COLOR_BayerBG2BGR);
            if (bgr.type() != output.type())
                return false;
            bgr.copyTo(output);
            return true;
        },
        0);
    // The even rows, or the odd ones.
    for (std::int32_t odd = 0; odd < 2; ++odd)
        Add(cases, "base", "ImageExtractEvenOdd", odd ? "param_extract=Odd" : "param_extract=Even", {"input_image"},
            "output_image", Ints({{"param_extract", odd}}),
            [odd](const Inputs& in, cv::Mat& output) {
                const cv::Mat& image = in.images[0];
                if (output.rows != image.rows / 2)
                    return false;
                for (int y = 0; y < output.rows; ++y)
                    image.row(2 * y + odd).copyTo(output.row(y));
                return true;
            },
            0);
    // A filled rectangle of the colour (0.2, 0.4, 0.6, red first) painted
    // opaque over the image's region, and mixed half and half with it (the
    // weighted sum of the image and the painted one).
    for (double alpha : {1.0, 0.5})
        Add(cases, "base", "draw_filled_shapes", alpha == 1.0 ? "alpha=1" : "alpha=0.5", {"input"}, "output",
            [alpha](DrivenBlock& block) {
                if (!block.SetDouble("alpha", alpha) || !block.SetInt("operation_type", 0))
                    return false;
                if (!block.SetValue("color", "rgbcolor", nullptr, [](IDatatype* d) {
                        const RGB_COLOR_VALUE colour{0.2, 0.4, 0.6};
                        dynamic_cast<IRGBColor&>(*d).SetValue(&colour);
                    }))
                    return false;
                return block.SetValue("rect", "roi2d_double", nullptr, [](IDatatype* d) {
                    auto& rect = dynamic_cast<IRoi2DDouble&>(*d);
                    rect.SetValue(ROI_2D_DOUBLE{0.25, 0.25, 0.5, 0.5});
                    rect.SetWholeImage(false);
                }, "base");
            },
            [alpha](const Inputs& in, cv::Mat& output) {
                const int w = output.cols, h = output.rows;
                // The rectangle within the image's region.
                const cv::Rect r = cv::Rect(int(0.25 * w), int(0.25 * h), int(0.5 * w), int(0.5 * h)) & in.region;
                if (r.empty())
                    return true;
                const double rgb[3] = {0.2, 0.4, 0.6};
                const bool bgr = in.kind.colorModel == COLOR_MODEL_BGR || in.kind.colorModel == COLOR_MODEL_BGRA;
                const double full = Full(in.kind);
                cv::Mat region;
                output(r).convertTo(region, CV_64F);
                const int channels = region.channels();
                for (int y = 0; y < region.rows; ++y)
                    for (int x = 0; x < region.cols; ++x) {
                        double* p = region.ptr<double>(y) + x * channels;
                        double colour[3];
                        for (int c = 0; c < 3; ++c)
                            colour[c] = (channels == 1 ? 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2]
                                                       : rgb[bgr ? 2 - c : c]) * full;
                        if (in.kind.colorModel == COLOR_MODEL_YUV) {
                            // Full-range YCbCr, the chroma about half the scale.
                            const double y = 0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2];
                            colour[0] = y * full;
                            colour[1] = (0.5 + 0.564 * (rgb[2] - y)) * full;
                            colour[2] = (0.5 + 0.713 * (rgb[0] - y)) * full;
                        }
                        for (int c = 0; c < std::min(channels, 3); ++c)
                            p[c] = alpha * colour[c] + (1 - alpha) * p[c];
                        // The paint is opaque (OpenCV's colour with alpha at full scale).
                        if (channels == 4)
                            p[3] = alpha * full + (1 - alpha) * p[3];
                    }
                cv::Mat typed;
                region.convertTo(typed, output.type());
                typed.copyTo(output(r));
                return true;
            },
            1);
}

// ---- Transfers ----------------------------------------------------------------------------

// The image as it came, whatever its region.
bool Same(const Inputs& in, cv::Mat& output)
{
    in.images[0].copyTo(output);
    return true;
}

// The region's samples, the rest as the output held them.
bool RegionCopied(const Inputs& in, cv::Mat& output)
{
    in.images[0](in.region).copyTo(output(in.region));
    return true;
}

// Uploads take the whole image, downloads the region into the same region
// of the host image.
void TransferCases(std::vector<Case>& cases)
{
    Add(cases, "gpgpu", "host_to_cuda_device", "", {"image"}, "gpu_image", Ints({}), Same, 0);
    Add(cases, "gpgpu", "cuda_device_to_host", "", {"gpu_image"}, "image", Ints({}), RegionCopied, 0);
    Add(cases, "gpgpu", "host_to_opengl_device", "", {"image"}, "gpu_image", Ints({}), Same, 0);
    Add(cases, "gpgpu", "opengl_device_to_host", "", {"gpu_image"}, "image", Ints({}), Same, 0);
}

}  // namespace

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = [] {
        std::vector<Case> all;
        ArithmeticCases(all);
        ScalarCases(all);
        ThresholdCases(all);
        LogicAndMonadicCases(all);
        FilterCases(all);
        GeometryCases(all);
        ImagingCases(all);
        MeasureCases(all);
        CompositionCases(all);
        MoreImagingCases(all);
        ConversionCases(all);
        OpenCvCases(all);
        TransferCases(all);
        return all;
    }();
    return cases;
}

const std::map<std::pair<std::string, std::string>, std::string>& NotReached()
{
    static const std::map<std::pair<std::string, std::string>, std::string> blocks = [] {
        std::map<std::pair<std::string, std::string>, std::string> all;
        const auto add = [&](const char* reason, std::initializer_list<std::pair<const char*, const char*>> classes) {
            for (const auto& [catalog, classID] : classes)
                all[{catalog, classID}] = reason;
        };
        add("It shows or serves the picture and gives no image back to compare; its window's pixels are read back "
            "in its display tests.",
            {{"system", "display_gdi"}, {"system", "image_display"}, {"system", "D3DImageDisplay"},
             {"system", "mouse_display_gdi"}, {"system", "video-server"}, {"gpgpu", "cuda_image_diplay"},
             {"gpgpu", "gpu_image_opengl_display"}});
        add("It writes the picture into a file; its files are read back (by the ffmpeg command or the image file "
            "library) in its file tests.",
            {{"base", "write_image"}, {"base", "media_file_writer"}, {"base", "opencv_avi_writer"}});
        add("It draws its other inputs (text, strokes, graphs, a skeleton, a table) over the picture with the "
            "drawing library, which no OpenCV or numpy operation reproduces.",
            {{"base", "draw_text"}, {"base", "DrawGraphicObject"}, {"base", "DrawAudio"}, {"base", "DrawGraph"},
             {"base", "DrawTable"}, {"RGB-D_Common", "Draw2DSkeleton"}, {"system", "title_machine"},
             {"system", "matrix_value_vs_index_graph_overlay"}, {"system", "matrix_value_vs_value_graph_overlay"},
             {"system", "scalar_value_vs_sample_graph_overlay"}, {"system", "scalar_value_vs_time_graph_overlay"},
             {"system", "scalar_value_vs_value_graph_overlay"}});
        add("It detects or tracks (faces, features, circles, motion, disparity): its answer is rectangles, points or "
            "a disparity from a model of its own, compared with OpenCV's detector or tracker on prepared pictures "
            "in the OpenCV catalog's tests.",
            {{"base", "FaceDetection"}, {"base", "haarcascade"}, {"base", "Good_Features"}, {"base", "LKTracker"},
             {"base", "Lukas_Kanade_Tracker"}, {"base", "image_optical_flow"}, {"base", "circular_hough_transform"},
             {"base", "stereocorrespondence"}});
        add("It extracts blobs: its answer is a list of blobs, not an image.",
            {{"base", "extract_blobs"}, {"base", "extract_blobs_ipp"}, {"base", "extract_color_blobs"},
             {"base", "extract_single_blob"}, {"QevGP", "HitRegionDetector"}});
        add("It models a sequence of frames (a background or a motion history learned over time, a time line, a "
            "mean or a smoothing over the frames): one frame has no reference of its own; its arithmetic is the "
            "images' own, which the walk compares in arith_op and scalar_arith_op.",
            {{"base", "Foreground_Detection"}, {"base", "background_subtraction_korvale"},
             {"base", "bg_brightness_cromaticity_distortion"}, {"base", "pfinder"}, {"base", "mhi"},
             {"base", "video_gram"}, {"QevGP", "quantity_of_motion"}, {"base", "AlfaFilter"},
             {"base", "ArithmeticMean"}, {"kernel", "moving_arith_op"}, {"kernel", "weighted_sum"}});
        add("It measures the picture into values of another datatype (a colour, the format, a histogram, a "
            "matrix, a map of distances to a template), which its catalog's tests compare (the histogram with "
            "OpenCV's calcHist).",
            {{"base", "GetPixel"}, {"base", "image_getdescription"}, {"base", "image_histogram"}, {"base", "Histogram"},
             {"base", "image_to_matrix"}, {"base", "image_probability_distribution"}, {"base", "proximity"}});
        add("It resamples the picture through a geometry of its own (a rotation about a point, a zoom, a moved or "
            "merged region, four corners, displacement maps, a lens model) with its own sampling on the rims, "
            "which its catalog's tests compare (the rotation with OpenCV's warpAffine inside the rim).",
            {{"base", "image_rotate"}, {"base", "resize_image"}, {"base", "move_image_roi"}, {"base", "image_merge"},
             {"base", "keystone"}, {"base", "remap"}, {"base", "camera_correction"}, {"base", "MagicMirror"}});
        add("Its answer is a code of its own per pixel (local binary patterns, the interlace fields' order, edges "
            "by hysteresis, the bilinear demosaicing of its own library), compared with its rule and, for the "
            "edges, with OpenCV's Canny in the imaging catalog's tests; the OpenCV catalog's demosaicing block is "
            "walked.",
            {{"base", "local_binary_patterns"}, {"base", "image_change_interlace_mode"}, {"base", "canny_edge_detector"},
             {"base", "Bayer2RBG"}});
        add("It textures a 3D object with the picture: its pixels are read back from the 3D display in the 3D "
            "catalog's tests.",
            {{"3D", "Obj3DGenerator"}});
        add("It runs a FreeFrame plug-in: the pixels are the plug-in's, compared with the test plug-ins' effects "
            "in the FreeFrame host's tests.",
            {{"FreeFrame", "FreeFrame10Effect_invert"}});
        add("It measures the GPU's cost of a fragment program of the patch's own: its picture is the program's.",
            {{"gpgpu", "performance_test"}});
        return all;
    }();
    return blocks;
}

}  // namespace Qev::walk
