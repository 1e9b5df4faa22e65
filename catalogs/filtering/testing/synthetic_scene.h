#pragma once
// A synthetic colour sequence with known ground truth, for the tests and the
// benchmark of the background models: a static textured background with
// Gaussian noise in every frame, a square of its own colour moving across it,
// and a band of rows in shadow (the background darkened by a fixed factor).
// Frames are 8-bit, three channels, rows packed; everything follows from the
// seeds, so two runs give the same frames.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace Qev::filtering::testing {

// The class of each pixel of a frame.
enum class Truth : std::uint8_t { Background = 0, Foreground = 1, Shadow = 2 };

struct SceneFrame {
    std::vector<std::uint8_t> pixels;  // width x height x 3
    std::vector<Truth> truth;          // width x height
};

class SyntheticScene {
public:
    // At 320 x 240: a square of 48 pixels, the band of rows 150 to 189;
    // smaller scenes scale them.
    static constexpr double kShadowFactor = 0.55;
    static constexpr double kNoiseDeviation = 2.0;

    SyntheticScene(int width = 320, int height = 240, unsigned seed = 7) : m_width(width), m_height(height)
    {
        std::mt19937 texture(seed);
        std::uniform_real_distribution<double> grain(-20.0, 20.0);
        m_background.resize(static_cast<std::size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                double* p = &m_background[(static_cast<std::size_t>(y) * width + x) * 3];
                p[0] = 90 + 40 * std::sin(x / 9.0) + grain(texture);
                p[1] = 120 + 35 * std::cos(y / 7.0) + grain(texture);
                p[2] = 150 + 30 * std::sin((x + y) / 13.0) + grain(texture);
            }
    }

    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // A frame of the empty scene (no square, no shadow), as for training.
    SceneFrame Empty(unsigned frame) const { return Make(frame, false); }
    // A frame with the square at its place for this frame number and the band in shadow.
    SceneFrame Busy(unsigned frame) const { return Make(frame, true); }

private:
    SceneFrame Make(unsigned frame, bool busy) const
    {
        SceneFrame out;
        const std::size_t pixels = static_cast<std::size_t>(m_width) * m_height;
        out.pixels.resize(pixels * 3);
        out.truth.assign(pixels, Truth::Background);
        std::mt19937 noise(1000003u * (frame + 1));
        std::normal_distribution<double> gauss(0.0, kNoiseDeviation);
        const int side = std::max(2, std::min(m_width, m_height) / 5);
        const int top = m_height / 6;
        const int bandTop = m_height * 5 / 8;
        const int bandRows = m_height / 6;
        const auto travel = [](int length) { return static_cast<unsigned>(std::max(1, length)); };
        const int squareX = static_cast<int>((frame * 5u) % travel(m_width - side));
        const int squareY = top + static_cast<int>((frame * 3u) % travel(m_height - side - top));
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * m_width + x;
                const bool inSquare =
                    busy && x >= squareX && x < squareX + side && y >= squareY && y < squareY + side;
                const bool inBand = busy && y >= bandTop && y < bandTop + bandRows;
                double colour[3];
                for (int c = 0; c < 3; ++c)
                    colour[c] = m_background[i * 3 + c] * (inBand ? kShadowFactor : 1.0);
                if (inSquare) {
                    colour[0] = 225;
                    colour[1] = 40;
                    colour[2] = 70;
                    out.truth[i] = Truth::Foreground;
                } else if (inBand) {
                    out.truth[i] = Truth::Shadow;
                }
                for (int c = 0; c < 3; ++c)
                    out.pixels[i * 3 + c] =
                        static_cast<std::uint8_t>(std::clamp(std::lround(colour[c] + gauss(noise)), 0L, 255L));
            }
        return out;
    }

    int m_width;
    int m_height;
    std::vector<double> m_background;
};

// Precision and recall of a foreground mask (nonzero: foreground) against the
// truth, accumulated over frames.
struct ForegroundScore {
    double truePositives = 0;
    double falsePositives = 0;
    double falseNegatives = 0;

    void Add(const std::uint8_t* mask, int step, const SceneFrame& frame, int width, int height)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool detected = mask[static_cast<std::size_t>(y) * step + x] != 0;
                const bool foreground = frame.truth[static_cast<std::size_t>(y) * width + x] == Truth::Foreground;
                truePositives += detected && foreground;
                falsePositives += detected && !foreground;
                falseNegatives += !detected && foreground;
            }
    }
    double FMeasure() const
    {
        const double precision = truePositives / std::max(1.0, truePositives + falsePositives);
        const double recall = truePositives / std::max(1.0, truePositives + falseNegatives);
        return precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0.0;
    }
};

}  // namespace Qev::filtering::testing
