#pragma once
// The circular Hough transform of one radius: the edges of a grey picture
// (Canny), each edge pixel voting for the centres at that radius from it in
// an accumulator of 8-bit cells, and the strongest cells kept apart by a
// minimum distance. The steps are separate so that each can be checked.
//
// The picture is an 8-bit, one-channel matrix seen through its rows: every
// byte of a row up to its step is a pixel of the scans (the bytes past the
// width as well, which the image datatype keeps at zero), and a vote or a
// cell is counted only inside the width and the height.
#include <opencv2/core/mat.hpp>

#include <cstdint>
#include <functional>
#include <vector>

namespace Qev::opencv::hough {

// One step around a circle: rows and columns from the voting pixel.
struct Offset {
    std::int32_t dy = 0;
    std::int32_t dx = 0;
    bool operator==(const Offset&) const = default;
};

// The largest radius whose steps are listed (8R of them).
inline constexpr std::int32_t kLargestRadius = 1 << 24;

// The steps around the circle of radius R: for j = 0 .. 8R - 1, the angle
// j * 2 pi / 8R, dy = ceil(R cos) and dx = ceil(R sin); a step equal to the
// one kept before it is skipped (consecutive repeats only). None for R < 1;
// std::invalid_argument beyond kLargestRadius.
std::vector<Offset> CircleOffsets(std::int32_t radius);

// The accumulator: one 8-bit cell per byte of the picture's rows (the
// picture's size and row step), a vote wrapping at 256.
struct Accumulator {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::size_t step = 0;
    std::vector<std::uint8_t> cells;

    std::uint8_t At(std::int32_t x, std::int32_t y) const { return cells[static_cast<std::size_t>(y) * step + x]; }
};

// Asked between rows of the long scans: true ends the scan where it is.
using StopAsked = std::function<bool()>;

// Every pixel of the edges that is 255 votes once for each step of the
// offsets that lands inside the picture. The accumulator starts at zero.
Accumulator AccumulateCircle(const cv::Mat& edges, const std::vector<Offset>& offsets,
                             const StopAsked& stop = nullptr);

// A candidate centre: its column, its row and its votes.
struct Candidate {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t votes = 0;
    bool operator==(const Candidate&) const = default;
};

// The `count` strongest cells, none within `minDistance` of a stronger one.
// The cells are read row after row; a cell stronger than the weakest of the
// list clears every entry within the distance that it beats and takes the
// place of the last one cleared (or of the weakest), unless an entry within
// the distance is at least as strong. Unused entries are (0, 0, 0).
std::vector<Candidate> FindCircleMaxima(const Accumulator& accumulator, std::int32_t count,
                                        std::int32_t minDistance, const StopAsked& stop = nullptr);

// Every entry's votes scaled so that the strongest has 255 (truncated).
void NormalizeVotes(std::vector<Candidate>& candidates);

// Every entry whose (normalised) votes are below the threshold gets the
// position (-1, -1).
void RejectWeakCircles(std::vector<Candidate>& candidates, std::int32_t threshold);

// The whole search on the grey picture, which receives its Canny edges
// (thresholds T / 2 and T, aperture 3): the circles (x, y, R) of the entries
// left at a position with x > 0 and y > 0, in the list's order. A radius
// beyond the picture's width + height votes nowhere inside: no circles.
std::vector<cv::Vec3f> HoughCirclesFixedRadius(cv::Mat& picture, std::int32_t radius, std::int32_t minDistance,
                                               std::int32_t cannyThreshold, std::int32_t accumulatorThreshold,
                                               std::int32_t maximumCircles, const StopAsked& stop = nullptr);

}  // namespace Qev::opencv::hough
