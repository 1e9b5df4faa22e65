#pragma once
// The statistical background model of the brightness/chromaticity distortion
// background subtraction.
//
// From colour images of the empty scene the model learns, per pixel and
// channel, the mean mu and the deviation sigma of the colour, and per pixel
// how far brightness and chromaticity normally wander:
//   brightness distortion   alpha = sum_c(I_c mu_c / sigma_c^2) / sum_c(mu_c / sigma_c)^2
//   chromaticity distortion CD    = sqrt(sum_c((I_c - alpha mu_c) / sigma_c)^2)
//   normalisers             a = RMS over the training images of (alpha - 1), b = RMS of CD
//   normalised distortions  alpha^ = (alpha - 1) / a, CD^ = CD / b
// A pixel whose colour direction departs from the learned one is foreground,
// one that only became darker is shaded background, one that only became
// brighter is highlighted background. Four thresholds on alpha^ and CD^ are
// suggested from the training images for a requested detection rate.
//
// Images are three 8-bit channels (RGB or BGR alike: every channel is treated
// the same), the working image holds them as floats in 0..255 (v / 255 in
// single precision multiplied by 255, which is v again). All model
// images are single-precision and every operation keeps the order of the
// whole-image operations it stands for, so the running step, done pixel by
// pixel in one pass, gives the values of the step-by-step form.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "catalogs/filtering/bc_distortion/float_image.h"
#include "common/primitives/core.h"

namespace Qev::filtering {

// A value counts as near zero when it is at most this (negative values too).
inline constexpr float kNearZero = 0.0001f;

// Bins of the tuning histograms: alpha^ from -10 to 10 and CD^ from 0 to 20 in
// steps of 0.001; the dark histogram spans alpha^ from -200 to 0 in steps of 1.
inline constexpr int kTuningBins = 20001;
inline constexpr int kDarkBins = 201;
// Fewer dark pixels than this below tauAlpha1 leave tauAlphaLow to the
// empirical rule.
inline constexpr int kMinimumDarkPixels = 100;

// Message levels of the notifications the model posts.
inline constexpr int kLevelInfo = 1;
inline constexpr int kLevelWarning = 2;

struct Thresholds {
    double tauCD = -3.0;
    double tauAlpha1 = -1.0;
    double tauAlpha2 = 1.0;
    double tauAlphaLow = -30.0;
};

// What the threshold tuning takes from the block's parameters.
struct TuningSettings {
    double detectionRate = 0.9999;
    // Written into the three channels of the working image as they stand
    // (red into channel 0), unscaled.
    std::array<double, 3> darkColor = {0.1, 0.1, 0.1};
    double darkColorDetectionRate = 0.9;
};

struct ClassifySettings {
    Thresholds thresholds;
    bool useCorrection = true;
    double correctionPercentage = 0.0;
};

// The masks to write, one byte per pixel (255 in the class, 0 elsewhere); a
// view with a null pointer is not requested and costs nothing.
struct MaskViews {
    prim::View<std::uint8_t> foreground;
    prim::View<std::uint8_t> shaded;
    prim::View<std::uint8_t> highlighted;
};

// Level and text of a message for the user.
using Notifier = std::function<void(int level, const std::string& text)>;

// destination = channel 0 + channel 1 + channel 2 of a three-channel source.
void SumChannels(prim::CView<float> source, prim::Size size, prim::View<float> destination);

// The guard of every image that serves as a divisor: per channel, values that
// are near zero become the mean of the values whose magnitude exceeds
// kNearZero (summed in single precision). A channel without such a value
// throws std::runtime_error "Division by zero" before anything is changed.
// One or three channels; other channel counts are left as they are.
void ReplaceNearZeroValues(prim::View<float> image, prim::Size size, int channels);
void ReplaceNearZeroValues(FloatImage& image);

// The quantile of a histogram: the counters summed as doubles from bin 0 up; at
// the first bin i where the sum s reaches the target, i + x / H[i] with
// x = H[i] - (s - target) when x > 0 and H[i] > 0, else i; the number of bins
// when no bin reaches the target.
double Quantile(std::span<const std::uint32_t> histogram, double target);

// The classification of alpha^ and CD^ planes into the requested masks.
void ClassifyPixels(prim::CView<float> chromaticity, prim::CView<float> alpha, prim::Size size,
                    const MaskViews& masks, const ClassifySettings& settings);

// The five statistics images of a trained model: mu, sigma and sigma^2 of three
// channels, the two normalisers of one.
struct Statistics {
    FloatImage mean;
    FloatImage standardDeviation;
    FloatImage variance;
    FloatImage brightnessRMS;
    FloatImage chromaticityRMS;
};

// The same statistics as planes of one channel each (mu, sigma^2 and sigma per
// colour channel), for the per-pixel loops.
struct StatisticsPlanes {
    FloatImage mean[3];
    FloatImage variance[3];
    FloatImage deviation[3];
};

class BrightnessChromaticityModel {
public:
    explicit BrightnessChromaticityModel(Notifier notify = {});

    // The model state: 0 to be trained yet, 1 currently training, 2 trained.
    int Status() const noexcept { return trained ? 2 : collecting ? 1 : 0; }
    bool IsCollecting() const noexcept { return collecting; }
    bool IsTrained() const noexcept { return trained; }
    std::size_t TrainingSetSize() const noexcept { return trainingSet.size(); }
    // The image size of the open training phase, or of the trained model.
    int Width() const noexcept { return workingWidth; }
    int Height() const noexcept { return workingHeight; }
    // Valid while trained.
    const Statistics& GetStatistics() const noexcept { return statistics; }
    const Thresholds& SuggestedThresholds() const noexcept { return suggested; }
    // alpha^ and CD^ of the last image classified.
    const FloatImage& AlphaImage() const noexcept { return alphaImage; }
    const FloatImage& ChromaticityImage() const noexcept { return chromaticityImage; }

    // Opens a training phase for images of this size (nothing while one is
    // open): the stored images go, the model is no longer trained.
    void StartTraining(int width, int height);
    // Closes the open phase without training: its images go.
    void AbandonTraining() noexcept
    {
        collecting = false;
        trainingSet.clear();
    }
    // Stores a copy of the frame as the newest training image; when the set
    // holds capacity images or more, the oldest goes. A frame of another size
    // than the phase's is refused (logic exception), nothing changes.
    void AddTrainingImage(prim::CView<std::uint8_t> frame, prim::Size size, int capacity);
    // Turns the training set into the trained model and suggests thresholds;
    // nothing unless a phase is open. An empty set throws the logic exception
    // "Training set is empty\n". Every divisor is tested before the model or
    // the set changes: a scene without noise throws "Division by zero"
    // (std::runtime_error) and the training images stay for the next attempt.
    void ComputeStatistics(const TuningSettings& settings);
    // The statistics images go; the model is no longer trained.
    void DiscardStatistics();
    // The model no longer counts as trained; its images stay.
    void Untrain() noexcept { trained = false; }
    // Installs statistics read back and their thresholds: the model is
    // trained and no phase is open; the training set stays. The images must
    // have one size, three channels (mean, deviation, variance) and one
    // (normalisers), with every divisor usable; otherwise a logic exception or
    // "Division by zero", and nothing changes.
    void InstallStatistics(Statistics loaded, const Thresholds& thresholds);

    // alpha^ and CD^ of the frame into AlphaImage() and ChromaticityImage();
    // the model must be trained and the frame of its size.
    void ComputeNormalisedDistortions(prim::CView<std::uint8_t> frame, prim::Size size);
    // The same and the classification, in one pass over the frame.
    void SubtractBackground(prim::CView<std::uint8_t> frame, prim::Size size, const MaskViews& masks,
                            const ClassifySettings& settings);

private:
    void CheckTrainedFrame(prim::Size size) const;

    Notifier notify;
    bool collecting = false;
    bool trained = false;
    int workingWidth = 0;
    int workingHeight = 0;

    // Stored training images (8-bit, three channels, rows packed), oldest first.
    std::deque<std::vector<std::uint8_t>> trainingSet;

    Statistics statistics;
    StatisticsPlanes planes;
    Thresholds suggested;
    // sum_c(mu_c / sigma_c)^2 with its near-zero values replaced: the divisor
    // of alpha, fixed by the statistics.
    FloatImage brightnessDivisor;
    FloatImage alphaImage;
    FloatImage chromaticityImage;
};

}  // namespace Qev::filtering
