#pragma once
// The non-parametric background model of the background subtraction block
// "background_subtraction_korvale": a per-pixel kernel density estimate over
// a small set of background samples.
//
// For every pixel and plane the model holds a kernel width sigma, estimated
// once from the absolute differences of consecutive frames of the empty scene
// (the median absolute difference divided by 0.68 * sqrt(2)), and two tables
// of the Gaussian kernel for that sigma: the kernel itself scaled to 255 and
// the density (the kernel divided by sqrt(2 pi sigma^2)) scaled to 255. A new
// pixel is background when the mean over the samples of the product of its
// per-plane table values reaches the threshold.
//
// Planes: with shadow removal the intensity (b0 + b1 + b2) / 3 and the two
// chromaticities 256 b0 / S and 256 b1 / S of an RGB or BGR image, and the
// sum runs over the chromaticity planes of the samples whose intensity ratio
// to the pixel lies in [alpha, beta]; without, the channels of the image.
//
// Samples: the best frame of each period of window / samples frames (the one
// with the highest probability hint, or a random draw) becomes the newest
// sample, and while the model holds fewer samples than asked for every frame
// does. With an adaptation mask each pixel instead keeps a ring position of
// its own and only background pixels of the candidate are written.
//
// Everything after the tables are built is integer arithmetic. The tables
// take 2 KB per pixel and plane; the histograms of the estimation 1028 bytes.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "common/base/random15.h"

namespace Qev::filtering {

// The values the block's parameters give the model at each activation.
struct KdeSettings {
    double threshold = 0.5;  // probability threshold T, [0, 1]
    int samples = 10;        // samples n (at least 1)
    int window = 1000;       // window Wn (at least n)
    bool normalize = true;   // density tables instead of kernel tables
    double alpha = 0.8;      // shadow test bounds of the intensity ratio
    double beta = 1.2;
    bool whiteForeground = true;  // foreground 255 (and mask background < 127)
};

class KernelDensityModel {
public:
    static constexpr int kHistogramLength = 257;
    static constexpr double kMadToSigma = 0.9616652224137045;  // 0.68 * sqrt(2)
    static constexpr double kSigmaFloor = 1e-10;
    static constexpr double kTwoPi = 6.283;
    static constexpr int kMaxSamples = 127;

    // An image of 8-bit samples: its first byte, the bytes between rows and
    // the channels interleaved in a pixel.
    struct Image {
        const std::uint8_t* data = nullptr;
        std::ptrdiff_t step = 0;
    };

    // A model for images of the size and channels given, empty: no kernel
    // widths, no samples. Shadow removal needs three channels; a masked model
    // adapts through the mask (the adaptation input is linked). The tables
    // are reserved here: std::bad_alloc when they cannot be.
    void Configure(int width, int height, int channels, bool removeShadows, bool masked);
    void Release();
    // Whether the model adapts through a mask (from the next estimation on).
    void SetMasked(bool masked) { m_masked = masked; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Channels() const { return m_channels; }
    int Planes() const { return m_planes; }
    bool RemovesShadows() const { return m_removeShadows; }
    bool Masked() const { return m_masked; }

    // Estimation: discards widths, tables and samples and starts counting.
    void StartEstimation();
    bool Estimating() const { return m_estimating; }
    // One frame of the empty scene: its planes, and their absolute
    // differences to the previous frame's.
    void AccumulateFrame(Image input);
    // Turns the counts into sigma and the tables; the model starts empty.
    void FinishEstimation();
    bool WidthsReady() const { return m_widthsReady; }

    // One activation outside estimation. `input` null: no new frame; `mask`
    // null: no new mask. The output (one byte per pixel) is written only for
    // a new frame, with the widths ready; answers whether it was.
    bool Subtract(const Image* input, const Image* mask, std::optional<double> hint, const KdeSettings& settings,
                  std::uint8_t* output, std::ptrdiff_t outputStep);

    // Drops every sample (the frame counter and the widths stay).
    void ClearSamples();
    int ModelSize() const { return m_modelSize; }
    std::int64_t FrameCounter() const { return m_frameCounter; }

    // Inspection (tests): sigma of a plane's pixel, table entries, a sample.
    double Sigma(int plane, int x, int y) const;
    std::int32_t Kernel(int plane, int x, int y, int d) const;
    std::int32_t Density(int plane, int x, int y, int d) const;
    std::uint8_t SampleValue(int plane, int sample, int x, int y) const;
    std::int32_t Slot(int x, int y) const { return m_slots[Index(x, y)]; }
    // The product of `count` per-plane table values summed over `samples`:
    // the threshold of a pixel to be background.
    static std::int64_t Threshold(double t, int planes, int samples);

private:
    using Plane = std::vector<std::uint8_t>;
    struct PlaneModel {
        std::vector<std::int32_t> histograms;  // P x 257, during estimation
        std::unique_ptr<std::int32_t[]> kernel;   // P x 256
        std::unique_ptr<std::int32_t[]> density;  // P x 256
        std::vector<float> minusTwoSigmaSquared;
        std::vector<float> norm;
        Plane previous;  // empty: none yet
        Plane current;
        Plane candidate;
        std::deque<Plane> samples;  // oldest first
    };

    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y) * m_width + x; }
    void SplitPlanes(Image input);
    void Classify(const KdeSettings& settings, std::int64_t threshold, int modelSize);
    void CommitCandidate(int n, bool maskIsNew, const Image* mask, bool whiteForeground);
    void UpdateMaskedSamples(int n, bool maskIsNew, const Image* mask, bool whiteForeground);
    void BuildTables(PlaneModel& plane);

    int m_width = 0;
    int m_height = 0;
    int m_channels = 0;
    int m_planes = 0;
    std::size_t m_pixels = 0;
    bool m_removeShadows = false;
    bool m_masked = false;
    bool m_estimating = false;
    bool m_widthsReady = false;
    bool m_candidatePending = false;
    std::vector<PlaneModel> m_model;
    // 1 where the pixel of the running activation is background.
    std::vector<std::uint8_t> m_background;
    std::vector<std::int32_t> m_slots;  // masked adaptation: the sample last written
    int m_modelSize = 0;
    double m_bestProbability = 0.0;
    std::int64_t m_frameCounter = 0;
    tqc::random15 m_random;
};

}  // namespace Qev::filtering
