#include "catalogs/filtering/bc_distortion/bc_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "common/primitives/arith.h"
#include "common/primitives/convert.h"
#include "kernel/objects/exception_impl.h"

namespace Qev::filtering {

namespace {

using prim::CView;
using prim::Size;
using prim::View;
using std::uint8_t;

constexpr int kColourChannels = 3;
constexpr std::uint8_t kInClass = 255;

void ThrowDivisionByZero() { throw std::runtime_error("Division by zero"); }

void Check(prim::Status status)
{
    if (!prim::ok(status))
        throw CLogicExceptionImpl("Image operation failed: %s\n", prim::status_text(status));
}

// The mean of the values of one channel whose magnitude exceeds kNearZero, or
// false when there is none.
bool MeanOfUsableValues(CView<float> image, Size size, int channels, int channel, float* mean)
{
    float sum = 0.0f;
    std::size_t count = 0;
    for (int y = 0; y < size.height; ++y) {
        const float* row = image.row(y) + channel;
        for (int x = 0; x < size.width; ++x) {
            const float v = row[static_cast<std::ptrdiff_t>(x) * channels];
            if (std::fabs(v) > kNearZero) {
                sum += v;
                ++count;
            }
        }
    }
    if (count == 0)
        return false;
    *mean = sum / static_cast<float>(count);
    return true;
}

// ---- The distortions of one row -----------------------------------------------------
// The statistics are kept a second time as planes of one channel each, so that
// the per-pixel loops run over contiguous floats (and vectorise). Each value
// is computed in the order of the whole-image operations it stands for:
//   g1 = sum_c((I_c x mu_c) / sigma_c^2), alpha = g1 / divisor,
//   CD = sqrt(sum_c(((I_c - alpha x mu_c) / sigma_c)^2)).

struct PlanarRow {
    const float* mean[3];
    const float* variance[3];
    const float* deviation[3];
    const float* divisor;
    const float* brightnessRMS;
    const float* chromaticityRMS;
};

PRIM_HOT void DistortionRow(const float* __restrict w0, const float* __restrict w1, const float* __restrict w2,
                            const PlanarRow& s, float* __restrict alpha, float* __restrict chromaticity, int width)
{
    const float* __restrict m0 = s.mean[0];
    const float* __restrict m1 = s.mean[1];
    const float* __restrict m2 = s.mean[2];
    const float* __restrict v0 = s.variance[0];
    const float* __restrict v1 = s.variance[1];
    const float* __restrict v2 = s.variance[2];
    const float* __restrict d0 = s.deviation[0];
    const float* __restrict d1 = s.deviation[1];
    const float* __restrict d2 = s.deviation[2];
    const float* __restrict divisor = s.divisor;
    for (int x = 0; x < width; ++x) {
        const float g1 = (w0[x] * m0[x]) / v0[x] + (w1[x] * m1[x]) / v1[x] + (w2[x] * m2[x]) / v2[x];
        const float a = g1 / divisor[x];
        const float e0 = (w0[x] - a * m0[x]) / d0[x];
        const float e1 = (w1[x] - a * m1[x]) / d1[x];
        const float e2 = (w2[x] - a * m2[x]) / d2[x];
        alpha[x] = a;
        chromaticity[x] = std::sqrt(e0 * e0 + e1 * e1 + e2 * e2);
    }
}

PRIM_HOT void NormaliseRow(float* __restrict alpha, float* __restrict chromaticity,
                           const float* __restrict brightnessRMS, const float* __restrict chromaticityRMS, int width)
{
    for (int x = 0; x < width; ++x) {
        alpha[x] = (alpha[x] - 1.0f) / brightnessRMS[x];
        chromaticity[x] = chromaticity[x] / chromaticityRMS[x];
    }
}

// The working image of a row of three-channel pixels, as planes. An 8-bit
// sample v becomes v / 255 in single precision multiplied by 255, which gives
// v back exactly for every v.
PRIM_HOT void SplitRow(const uint8_t* __restrict pixels, float* __restrict w0, float* __restrict w1,
                       float* __restrict w2, int width)
{
    for (int x = 0; x < width; ++x) {
        w0[x] = static_cast<float>(pixels[3 * x]);
        w1[x] = static_cast<float>(pixels[3 * x + 1]);
        w2[x] = static_cast<float>(pixels[3 * x + 2]);
    }
}

void SplitRow(const float* pixels, float* w0, float* w1, float* w2, int width)
{
    for (int x = 0; x < width; ++x) {
        w0[x] = pixels[3 * x];
        w1[x] = pixels[3 * x + 1];
        w2[x] = pixels[3 * x + 2];
    }
}

// ---- Classification ------------------------------------------------------------------

// Classes of a pixel, as the rows of codes hold them.
constexpr uint8_t kBackground = 0;
constexpr uint8_t kForeground = 1;
constexpr uint8_t kShaded = 2;
constexpr uint8_t kHighlighted = 3;

struct Limits {
    double tauCD;
    double tauAlphaLow;
    double tauAlpha1;
    double tauAlpha2;
    double correction;  // tauCD x q
    double span;        // tauAlphaLow - tauAlpha1, kept away from 0
};

Limits LimitsOf(const ClassifySettings& settings)
{
    const Thresholds& t = settings.thresholds;
    double span = t.tauAlphaLow - t.tauAlpha1;
    if (std::fabs(span) < static_cast<double>(kNearZero))
        span = span < 0 ? -static_cast<double>(kNearZero) : static_cast<double>(kNearZero);
    return {t.tauCD, t.tauAlphaLow, t.tauAlpha1, t.tauAlpha2, t.tauCD * settings.correctionPercentage, span};
}

// The class of every pixel of a row, values compared as doubles. Without the
// correction a pixel is foreground when CD^ > tauCD or alpha^ < tauAlphaLow;
// with it when CD^ reaches a threshold that falls linearly from tauCD at
// tauAlpha1 to tauCD x (1 - q) at tauAlphaLow and is 0 below (tauCD for a NaN
// alpha^). Otherwise background inside (tauAlpha1, tauAlpha2), else shaded
// below 0 and highlighted from 0 up.
inline uint8_t ClassOf(bool foreground, double a, const Limits& l)
{
    const bool background = l.tauAlpha1 < a && a < l.tauAlpha2;
    const uint8_t other = a < 0 ? kShaded : kHighlighted;
    return foreground ? kForeground : background ? kBackground : other;
}

PRIM_HOT void ClassRowPlain(const float* __restrict chromaticity, const float* __restrict alpha,
                            uint8_t* __restrict codes, int width, const Limits& limits)
{
    const Limits l = limits;
    for (int x = 0; x < width; ++x) {
        const double cd = chromaticity[x];
        const double a = alpha[x];
        codes[x] = ClassOf(cd > l.tauCD || a < l.tauAlphaLow, a, l);
    }
}

PRIM_HOT void ClassRowCorrected(const float* __restrict chromaticity, const float* __restrict alpha,
                                uint8_t* __restrict codes, int width, const Limits& limits)
{
    const Limits l = limits;
    for (int x = 0; x < width; ++x) {
        const double cd = chromaticity[x];
        const double a = alpha[x];
        const double falling = l.tauCD - ((a - l.tauAlpha1) / l.span) * l.correction;
        const double threshold = !(a < l.tauAlpha1) ? l.tauCD : a < l.tauAlphaLow ? 0.0 : falling;
        codes[x] = ClassOf(cd >= threshold, a, l);
    }
}

PRIM_HOT void MaskRow(const uint8_t* __restrict codes, uint8_t which, uint8_t* __restrict mask, int width)
{
    for (int x = 0; x < width; ++x)
        mask[x] = codes[x] == which ? kInClass : 0;
}

// Classifies one row and writes the masks asked for; codes has room for the row.
void ClassifyRow(const float* chromaticity, const float* alpha, uint8_t* codes, const MaskViews& masks, int y,
                 int width, const Limits& limits, bool correction)
{
    if (!masks.foreground.ptr && !masks.shaded.ptr && !masks.highlighted.ptr)
        return;
    if (correction)
        ClassRowCorrected(chromaticity, alpha, codes, width, limits);
    else
        ClassRowPlain(chromaticity, alpha, codes, width, limits);
    if (masks.foreground.ptr)
        MaskRow(codes, kForeground, masks.foreground.row(y), width);
    if (masks.shaded.ptr)
        MaskRow(codes, kShaded, masks.shaded.row(y), width);
    if (masks.highlighted.ptr)
        MaskRow(codes, kHighlighted, masks.highlighted.row(y), width);
}

// ---- Tuning --------------------------------------------------------------------------

int Clamp(double k, int last)
{
    if (!(k > 0))  // a NaN falls into the first bin
        return 0;
    if (k >= last)
        return last;
    return static_cast<int>(k);
}

void CountTuningBins(const FloatImage& alpha, const FloatImage& chromaticity, std::vector<std::uint32_t>& alphaBins,
                     std::vector<std::uint32_t>& chromaticityBins)
{
    constexpr int kLast = kTuningBins - 1;
    for (int y = 0; y < alpha.Height(); ++y) {
        const float* a = alpha.Row(y);
        const float* cd = chromaticity.Row(y);
        for (int x = 0; x < alpha.Width(); ++x) {
            ++alphaBins[static_cast<std::size_t>(Clamp(10000.0 - std::trunc(-1000.0 * a[x]), kLast))];
            ++chromaticityBins[static_cast<std::size_t>(Clamp(0.0 - std::trunc(-1000.0 * cd[x]), kLast))];
        }
    }
}

std::string Format(const char* format, double a, double b, double c, double d)
{
    char text[512];
    std::snprintf(text, sizeof text, format, a, b, c, d);
    return text;
}

}  // namespace

// ---- Free functions ------------------------------------------------------------------

void SumChannels(CView<float> source, Size size, View<float> destination)
{
    for (int y = 0; y < size.height; ++y) {
        const float* s = source.row(y);
        float* d = destination.row(y);
        for (int x = 0; x < size.width; ++x)
            d[x] = s[3 * x] + s[3 * x + 1] + s[3 * x + 2];
    }
}

void ReplaceNearZeroValues(View<float> image, Size size, int channels)
{
    if (channels != 1 && channels != kColourChannels)
        return;
    float means[kColourChannels] = {};
    for (int c = 0; c < channels; ++c)
        if (!MeanOfUsableValues(image, size, channels, c, &means[c]))
            ThrowDivisionByZero();
    for (int y = 0; y < size.height; ++y) {
        float* row = image.row(y);
        for (int x = 0; x < size.width; ++x)
            for (int c = 0; c < channels; ++c) {
                float& v = row[static_cast<std::ptrdiff_t>(x) * channels + c];
                if (v <= kNearZero)
                    v = means[c];
            }
    }
}

void ReplaceNearZeroValues(FloatImage& image)
{
    if (image.Empty() || image.Height() == 0)
        ThrowDivisionByZero();
    ReplaceNearZeroValues(image.View(), image.Size(), image.Channels());
}

double Quantile(std::span<const std::uint32_t> histogram, double target)
{
    double sum = 0.0;
    for (std::size_t i = 0; i < histogram.size(); ++i) {
        const double count = histogram[i];
        sum += count;
        if (sum >= target) {
            const double inBin = count - (sum - target);
            if (inBin > 0 && count > 0)
                return static_cast<double>(i) + inBin / count;
            return static_cast<double>(i);
        }
    }
    return static_cast<double>(histogram.size());
}

void ClassifyPixels(CView<float> chromaticity, CView<float> alpha, Size size, const MaskViews& masks,
                    const ClassifySettings& settings)
{
    const Limits limits = LimitsOf(settings);
    std::vector<uint8_t> codes(static_cast<std::size_t>(std::max(size.width, 0)));
    for (int y = 0; y < size.height; ++y)
        ClassifyRow(chromaticity.row(y), alpha.row(y), codes.data(), masks, y, size.width, limits,
                    settings.useCorrection);
}

// ---- The model -------------------------------------------------------------------------

namespace {

// The statistics of a training set with their planes, made aside from the
// model so that a failure leaves the model and the set as they were.
struct Training {
    Statistics statistics;
    FloatImage divisor;
    StatisticsPlanes planes;
    Thresholds suggested;
};

CView<uint8_t> PackedView(const std::vector<uint8_t>& frame, int width)
{
    return {frame.data(), width * kColourChannels};
}

// Per-row work space: the three planes of the working row and the class codes.
struct RowScratch {
    std::vector<float> working;
    std::vector<uint8_t> codes;
    explicit RowScratch(int width)
        : working(static_cast<std::size_t>(width) * kColourChannels), codes(static_cast<std::size_t>(width))
    {
    }
    float* Plane(int c) { return working.data() + static_cast<std::size_t>(c) * codes.size(); }
};

PlanarRow RowOf(const StatisticsPlanes& p, const Statistics& s, const FloatImage& divisor, int y)
{
    return {{p.mean[0].Row(y), p.mean[1].Row(y), p.mean[2].Row(y)},
            {p.variance[0].Row(y), p.variance[1].Row(y), p.variance[2].Row(y)},
            {p.deviation[0].Row(y), p.deviation[1].Row(y), p.deviation[2].Row(y)},
            divisor.Row(y),
            s.brightnessRMS.Empty() ? nullptr : s.brightnessRMS.Row(y),
            s.chromaticityRMS.Empty() ? nullptr : s.chromaticityRMS.Row(y)};
}

// alpha and CD (not normalised) of one row of a frame.
template <class Sample>
void RawDistortions(const Sample* pixels, const PlanarRow& row, RowScratch& scratch, float* alpha, float* cd,
                    int width)
{
    SplitRow(pixels, scratch.Plane(0), scratch.Plane(1), scratch.Plane(2), width);
    DistortionRow(scratch.Plane(0), scratch.Plane(1), scratch.Plane(2), row, alpha, cd, width);
}

// alpha^ and CD^ of a frame of 8-bit samples or of working floats.
template <class Sample>
void NormalisedDistortions(CView<Sample> frame, const Statistics& statistics, const StatisticsPlanes& planes,
                           const FloatImage& divisor, FloatImage& alpha, FloatImage& chromaticity)
{
    const int width = alpha.Width();
    RowScratch scratch(width);
    for (int y = 0; y < alpha.Height(); ++y) {
        const PlanarRow row = RowOf(planes, statistics, divisor, y);
        RawDistortions(frame.row(y), row, scratch, alpha.Row(y), chromaticity.Row(y), width);
        NormaliseRow(alpha.Row(y), chromaticity.Row(y), row.brightnessRMS, row.chromaticityRMS, width);
    }
}

void CopyChannel(const FloatImage& source, int channel, FloatImage& plane)
{
    plane = FloatImage(source.Width(), source.Height(), 1);
    for (int y = 0; y < source.Height(); ++y) {
        const float* s = source.Row(y) + channel;
        float* d = plane.Row(y);
        for (int x = 0; x < source.Width(); ++x)
            d[x] = s[static_cast<std::ptrdiff_t>(x) * kColourChannels];
    }
}

// The planes of mu, sigma^2 and sigma, and the divisor of alpha,
// sum_c(mu_c / sigma_c)^2 with its near-zero values replaced.
void MakePlanes(Training& t)
{
    const Statistics& s = t.statistics;
    const int width = s.mean.Width(), height = s.mean.Height();
    for (int c = 0; c < kColourChannels; ++c) {
        CopyChannel(s.mean, c, t.planes.mean[c]);
        CopyChannel(s.variance, c, t.planes.variance[c]);
        CopyChannel(s.standardDeviation, c, t.planes.deviation[c]);
    }
    const Size size{width, height};
    FloatImage ratio = s.mean;
    Check(prim::div<float, prim::Ch::C3>(s.standardDeviation.CView(), ratio.View(), size));
    Check(prim::sqr<float, prim::Ch::C3>(ratio.View(), size));
    t.divisor = FloatImage(width, height, 1);
    SumChannels(ratio.CView(), size, t.divisor.View());
    ReplaceNearZeroValues(t.divisor);
}

// mu, sigma^2 and sigma.
void ComputeMoments(const std::deque<std::vector<uint8_t>>& images, int width, int height, Training& t)
{
    const Size size{width, height};
    const int n = static_cast<int>(images.size());
    FloatImage sum(width, height, kColourChannels);
    FloatImage sumOfSquares(width, height, kColourChannels);
    FloatImage working(width, height, kColourChannels);
    // The working image: v / 255 in single precision multiplied by 255 is v
    // again for every 8-bit v, so the plain conversion gives it.
    for (const std::vector<uint8_t>& image : images) {
        Check(prim::convert<uint8_t, float, kColourChannels>(PackedView(image, width), working.View(), size));
        Check(prim::add<float, prim::Ch::C3>(working.CView(), sum.View(), size));
        Check(prim::sqr<float, prim::Ch::C3>(working.View(), size));
        Check(prim::add<float, prim::Ch::C3>(working.CView(), sumOfSquares.View(), size));
    }
    const float count[kColourChannels] = {static_cast<float>(n), static_cast<float>(n), static_cast<float>(n)};
    Check(prim::div_c<float, prim::Ch::C3>(count, sumOfSquares.View(), size));
    Check(prim::div_c<float, prim::Ch::C3>(count, sum.View(), size));
    t.statistics.mean = sum;
    Check(prim::sqr<float, prim::Ch::C3>(sum.View(), size));
    Check(prim::sub<float, prim::Ch::C3>(sum.CView(), sumOfSquares.View(), size));
    ReplaceNearZeroValues(sumOfSquares);
    t.statistics.standardDeviation = sumOfSquares;
    t.statistics.variance = std::move(sumOfSquares);
    Check(prim::sqrt<float, prim::Ch::C3>(t.statistics.standardDeviation.View(), size));
}

// The RMS normalisers over the training images.
void ComputeNormalisers(const std::deque<std::vector<uint8_t>>& images, int width, int height, Training& t)
{
    const Size size{width, height};
    FloatImage brightness(width, height, 1);
    FloatImage chromaticity(width, height, 1);
    std::vector<float> alpha(static_cast<std::size_t>(width)), cd(alpha.size());
    RowScratch scratch(width);
    for (const std::vector<uint8_t>& image : images) {
        const CView<uint8_t> frame = PackedView(image, width);
        for (int y = 0; y < height; ++y) {
            RawDistortions(frame.row(y), RowOf(t.planes, t.statistics, t.divisor, y), scratch, alpha.data(),
                           cd.data(), width);
            float* b = brightness.Row(y);
            float* c = chromaticity.Row(y);
            for (int x = 0; x < width; ++x) {
                const float shifted = alpha[static_cast<std::size_t>(x)] - 1.0f;
                b[x] += shifted * shifted;
                c[x] += cd[static_cast<std::size_t>(x)] * cd[static_cast<std::size_t>(x)];
            }
        }
    }
    const float count = static_cast<float>(images.size());
    for (FloatImage* image : {&brightness, &chromaticity}) {
        Check(prim::div_c<float, prim::Ch::C1>(&count, image->View(), size));
        Check(prim::sqrt<float, prim::Ch::C1>(image->View(), size));
        ReplaceNearZeroValues(*image);
    }
    t.statistics.brightnessRMS = std::move(brightness);
    t.statistics.chromaticityRMS = std::move(chromaticity);
}

// tauAlphaLow from a working image of the dark colour.
double ComputeTauAlphaLow(const Training& t, const TuningSettings& settings, int width, int height,
                          const Notifier& notify)
{
    const Thresholds& s = t.suggested;
    double tauAlphaLow = s.tauAlpha1 - 7 * (s.tauAlpha2 - s.tauAlpha1);
    FloatImage dark(width, height, kColourChannels);
    for (int y = 0; y < height; ++y) {
        float* row = dark.Row(y);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < kColourChannels; ++c)
                row[3 * x + c] = static_cast<float>(settings.darkColor[static_cast<std::size_t>(c)]);
    }
    FloatImage alpha(width, height, 1);
    FloatImage chromaticity(width, height, 1);
    NormalisedDistortions<float>(dark.CView(), t.statistics, t.planes, t.divisor, alpha, chromaticity);
    std::vector<std::uint32_t> bins(kDarkBins, 0);
    int pixels = 0;
    for (int y = 0; y < height; ++y) {
        const float* a = alpha.Row(y);
        for (int x = 0; x < width; ++x) {
            const double value = a[x];
            if (value < s.tauAlpha1) {
                ++bins[static_cast<std::size_t>(Clamp(std::trunc(value) + 200.0, kDarkBins - 1))];
                ++pixels;
            }
        }
    }
    if (pixels >= kMinimumDarkPixels) {
        const double v = Quantile(bins, settings.darkColorDetectionRate * pixels) - 200.0;
        tauAlphaLow = std::min(s.tauAlpha1, v);
    } else if (notify) {
        char text[512];
        std::snprintf(text, sizeof text,
                      "A significant statistics could not be built to compute TauAlphaLow. Only %d pixels could be "
                      "used, whereas a minimum of %d is requested. The TauAlphaLow value has been empirically set.",
                      pixels, kMinimumDarkPixels);
        notify(kLevelWarning, text);
    }
    return tauAlphaLow;
}

void AutoTuneThresholds(const std::deque<std::vector<uint8_t>>& images, int width, int height,
                        const TuningSettings& settings, const Notifier& notify, Training& t)
{
    std::vector<std::uint32_t> alphaBins(kTuningBins, 0);
    std::vector<std::uint32_t> chromaticityBins(kTuningBins, 0);
    FloatImage alpha(width, height, 1);
    FloatImage chromaticity(width, height, 1);
    for (const std::vector<uint8_t>& image : images) {
        NormalisedDistortions(PackedView(image, width), t.statistics, t.planes, t.divisor, alpha, chromaticity);
        CountTuningBins(alpha, chromaticity, alphaBins, chromaticityBins);
    }
    const double n = static_cast<double>(images.size()) * height * width;
    const double r = settings.detectionRate;
    t.suggested.tauAlpha1 = (Quantile(alphaBins, (1 - r) * n) - 10000) / 1000;
    t.suggested.tauAlpha2 = (Quantile(alphaBins, r * n) - 10000) / 1000;
    t.suggested.tauCD = Quantile(chromaticityBins, r * n) / 1000;
    t.suggested.tauAlphaLow = ComputeTauAlphaLow(t, settings, width, height, notify);
    if (notify)
        notify(kLevelInfo, Format("Suggested parameters are:\n    tauCD = %f\n    tauAlpha1 = %f\n    tauAlpha2 = "
                                  "%f\n    tauAlphaLow = %f\n",
                                  t.suggested.tauCD, t.suggested.tauAlpha1, t.suggested.tauAlpha2,
                                  t.suggested.tauAlphaLow));
}

bool SameSize(const FloatImage& image, int width, int height, int channels)
{
    return !image.Empty() && image.Width() == width && image.Height() == height && image.Channels() == channels;
}

}  // namespace

BrightnessChromaticityModel::BrightnessChromaticityModel(Notifier notify) : notify(std::move(notify)) {}

void BrightnessChromaticityModel::StartTraining(int width, int height)
{
    if (collecting)
        return;
    if (width <= 0 || height <= 0)
        throw CLogicExceptionImpl("Invalid training image size %d x %d\n", width, height);
    workingWidth = width;
    workingHeight = height;
    collecting = true;
    trained = false;
    trainingSet.clear();
}

void BrightnessChromaticityModel::AddTrainingImage(CView<uint8_t> frame, Size size, int capacity)
{
    if (size.width != workingWidth || size.height != workingHeight)
        throw CLogicExceptionImpl("The training image is %d x %d pixels, the training set holds %d x %d\n",
                                  size.width, size.height, workingWidth, workingHeight);
    const std::size_t rowBytes = static_cast<std::size_t>(size.width) * kColourChannels;
    std::vector<uint8_t> image;
    if (trainingSet.size() >= static_cast<std::size_t>(std::max(capacity, 1))) {
        image = std::move(trainingSet.front());
        trainingSet.pop_front();
    }
    image.resize(rowBytes * static_cast<std::size_t>(size.height));
    for (int y = 0; y < size.height; ++y)
        std::memcpy(image.data() + rowBytes * static_cast<std::size_t>(y), frame.row(y), rowBytes);
    trainingSet.push_back(std::move(image));
}

void BrightnessChromaticityModel::ComputeStatistics(const TuningSettings& settings)
{
    if (!collecting)
        return;
    if (trainingSet.empty())
        throw CLogicExceptionImpl("Training set is empty\n");
    Training t;
    ComputeMoments(trainingSet, workingWidth, workingHeight, t);
    MakePlanes(t);
    ComputeNormalisers(trainingSet, workingWidth, workingHeight, t);
    AutoTuneThresholds(trainingSet, workingWidth, workingHeight, settings, notify, t);
    FloatImage alpha(workingWidth, workingHeight, 1);
    FloatImage chromaticity(workingWidth, workingHeight, 1);
    statistics = std::move(t.statistics);
    planes = std::move(t.planes);
    brightnessDivisor = std::move(t.divisor);
    suggested = t.suggested;
    alphaImage = std::move(alpha);
    chromaticityImage = std::move(chromaticity);
    trainingSet.clear();
    collecting = false;
    trained = true;
}

void BrightnessChromaticityModel::DiscardStatistics()
{
    statistics = Statistics();
    planes = StatisticsPlanes();
    brightnessDivisor = FloatImage();
    trained = false;
}

void BrightnessChromaticityModel::InstallStatistics(Statistics loaded, const Thresholds& thresholds)
{
    const int width = loaded.mean.Width();
    const int height = loaded.mean.Height();
    if (!SameSize(loaded.mean, width, height, 3) || !SameSize(loaded.standardDeviation, width, height, 3) ||
        !SameSize(loaded.variance, width, height, 3) || !SameSize(loaded.brightnessRMS, width, height, 1) ||
        !SameSize(loaded.chromaticityRMS, width, height, 1))
        throw CLogicExceptionImpl("The statistics images do not match one another\n");
    // Every divisor must be usable, as after a training (where these values
    // were replaced already, so that a model read back is not changed).
    for (FloatImage* divisor : {&loaded.variance, &loaded.standardDeviation, &loaded.brightnessRMS,
                                &loaded.chromaticityRMS})
        ReplaceNearZeroValues(*divisor);
    Training t;
    t.statistics = std::move(loaded);
    MakePlanes(t);
    FloatImage alpha(width, height, 1);
    FloatImage chromaticity(width, height, 1);

    statistics = std::move(t.statistics);
    planes = std::move(t.planes);
    brightnessDivisor = std::move(t.divisor);
    alphaImage = std::move(alpha);
    chromaticityImage = std::move(chromaticity);
    suggested = thresholds;
    workingWidth = width;
    workingHeight = height;
    collecting = false;
    trained = true;
}

void BrightnessChromaticityModel::CheckTrainedFrame(Size size) const
{
    if (!trained)
        throw CLogicExceptionImpl("The background model is not trained\n");
    if (size.width != statistics.mean.Width() || size.height != statistics.mean.Height())
        throw CLogicExceptionImpl("The image is %d x %d pixels, the background model %d x %d\n", size.width,
                                  size.height, statistics.mean.Width(), statistics.mean.Height());
}

void BrightnessChromaticityModel::ComputeNormalisedDistortions(CView<uint8_t> frame, Size size)
{
    CheckTrainedFrame(size);
    NormalisedDistortions(frame, statistics, planes, brightnessDivisor, alphaImage, chromaticityImage);
}

void BrightnessChromaticityModel::SubtractBackground(CView<uint8_t> frame, Size size, const MaskViews& masks,
                                                     const ClassifySettings& settings)
{
    CheckTrainedFrame(size);
    const Limits limits = LimitsOf(settings);
    RowScratch scratch(size.width);
    for (int y = 0; y < size.height; ++y) {
        float* alpha = alphaImage.Row(y);
        float* chromaticity = chromaticityImage.Row(y);
        const PlanarRow row = RowOf(planes, statistics, brightnessDivisor, y);
        RawDistortions(frame.row(y), row, scratch, alpha, chromaticity, size.width);
        NormaliseRow(alpha, chromaticity, row.brightnessRMS, row.chromaticityRMS, size.width);
        ClassifyRow(chromaticity, alpha, scratch.codes.data(), masks, y, size.width, limits, settings.useCorrection);
    }
}

}  // namespace Qev::filtering
