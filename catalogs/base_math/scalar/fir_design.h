#pragma once
// FIR filters designed by windowing, and their single-sample filtering.
// Frequencies are relative: fractions of the stream's sampling rate, 0 to 0.5.
//
//   low-pass   h[k] = w[k] * 2 f1 sinc(2 f1 (k - M))            M = (n - 1) / 2
//   high-pass  h[k] = w[k] * (delta(k - M) - 2 f1 sinc(2 f1 (k - M)))
//   band-pass  h[k] = w[k] * (2 f2 sinc(2 f2 (k - M)) - 2 f1 sinc(2 f1 (k - M)))
//
// An even-length symmetric filter has a zero at half the sampling rate, so it
// cannot pass high frequencies: a high-pass of an even tap count is designed
// with one tap less (odd) and its last tap is 0. Normalised taps have a gain
// of 1 where the band lies: at 0 (low-pass), at 0.5 (high-pass), at the
// band's centre (band-pass).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Qev::math {

// In the order of the FIR block's combos.
enum class FirWindow : std::int32_t { Bartlett = 0, Blackman = 1, Hamming = 2, Hann = 3, Rectangular = 4 };
enum class FirType : std::int32_t { LowPass = 0, HighPass = 1, BandPass = 2 };

struct FirDesign {
    std::vector<double> taps;
    std::string failure;  // why no taps were made ("" when there are taps)
};

// n taps (n >= 1); f2 is used by the band-pass only, which needs f1 < f2.
FirDesign DesignFir(FirType type, double f1, double f2, std::int32_t n, FirWindow window, bool normalise);

// The window's n weights, symmetric.
std::vector<double> FirWindowWeights(FirWindow window, std::int32_t n);

// The magnitude of the filter's response at a relative frequency.
double FirGain(const std::vector<double>& taps, double frequency);

// A filter fed one sample at a time; the delay line starts at zero.
class FirFilter {
public:
    explicit FirFilter(std::vector<double> taps);
    // Pushes x into the delay line and returns the filter's output.
    double Push(double x);
    // Fills the delay line with count pushes of x (more than the tap count
    // changes nothing further).
    void Prime(double x, std::int64_t count);
    const std::vector<double>& Taps() const { return m_taps; }

private:
    std::vector<double> m_taps;
    std::vector<double> m_reversed;  // m_reversed[0] meets the oldest sample
    std::vector<double> m_delay;     // the n last samples, twice, so that they are contiguous
    std::size_t m_next = 0;
};

}  // namespace Qev::math
