#pragma once
// The FFT size table and the analysis window table that the spectral blocks
// of the audio catalogs share: the combo items of their size and window
// parameters, the size each item gives for an input buffer, the window code
// an FFT buffer stores for each window item, the windows' coefficients, and
// the frame of the newest samples that slides over a stream.
//
// Window items and codes differ for two windows: item 1 is BlackmanStd (code
// 2), item 2 Bartlett (code 1).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace Qev::spectral {

// ---- sizes ----------------------------------------------------------------------
inline constexpr std::int32_t kSizeItemCount = 8;
inline constexpr std::int32_t kLeastPossibleSize = 0;
// The item texts; the first one is the block's own ("Least possible FFT",
// "Least possible window size").
inline constexpr std::array<const char*, kSizeItemCount> kSizeItems = {
    "Least possible FFT", "256", "512", "1024", "2048", "4096", "8192", "16384"};
inline constexpr const char* kLeastPossibleWindowSize = "Least possible window size";
// The largest order a transform takes (the primitives' real FFT).
inline constexpr std::int32_t kMaxOrder = 27;

struct FftSize {
    std::int32_t size = 0;   // N = 2^order
    std::int32_t order = 0;
};
// The size of the item for buffers of `samples` samples: for the first item
// the smallest power of two, at least 2, not below the samples (nothing when
// that passes 2^kMaxOrder); for items 1 to 7 their fixed size, whatever the
// samples; nothing for other items.
std::optional<FftSize> SizeOfItem(std::int32_t item, std::int32_t samples);
// Whether the item is one of the fixed sizes (1 to 7).
constexpr bool IsFixedSize(std::int32_t item) { return item >= 1 && item < kSizeItemCount; }

// ---- windows --------------------------------------------------------------------
inline constexpr std::int32_t kWindowItemCount = 6;
enum WindowItem : std::int32_t {
    kNoWindow = 0,
    kBlackmanStdWindow = 1,
    kBartlettWindow = 2,
    kHammingWindow = 3,
    kHannWindow = 4,
    kKaiserWindow = 5,
};
inline constexpr std::array<const char*, kWindowItemCount> kWindowItems = {"None",    "BlackmanStd", "Bartlett",
                                                                           "Hamming", "Hann",        "Kaiser"};
// The Kaiser window's alpha.
inline constexpr float kKaiserAlpha = 1.0f;

// The window code of an FFT buffer (qev/IFftBuffer.h) for the item; nothing
// for items outside 0 to 5.
std::optional<std::int32_t> WindowCode(std::int32_t item);

// The five windows of one length, made once: each the window function applied
// to N ones, so that a table holds its coefficients.
class WindowTables {
public:
    WindowTables() = default;
    // Throws a logic exception when the primitives refuse the length.
    explicit WindowTables(std::int32_t n);

    std::int32_t Size() const { return m_size; }
    // The coefficients of a window item (1 to 5); null for "None" and for
    // items outside the table.
    const double* Coefficients(std::int32_t item) const;

private:
    std::int32_t m_size = 0;
    std::array<std::vector<double>, kWindowItemCount> m_tables;
};

// ---- sliding frames ---------------------------------------------------------------
// The newest N samples of a stream, oldest first and contiguous, zeros before
// the first samples. A push of up to N samples slides the frame on by as many
// without moving the others: each sample is held twice, N apart, in 2N places.
class SlidingFrame {
public:
    SlidingFrame() = default;
    explicit SlidingFrame(std::int32_t n);

    std::int32_t Size() const { return m_size; }
    // Slides the frame on by `count` samples (0 to N).
    void Push(const double* samples, std::int32_t count);
    const double* Frame() const { return m_ring.data() + m_start; }

private:
    std::int32_t m_size = 0;
    std::int32_t m_start = 0;  // where the frame begins, 0 .. N - 1
    std::vector<double> m_ring;
};

}  // namespace Qev::spectral
