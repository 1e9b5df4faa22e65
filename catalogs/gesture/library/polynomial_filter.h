#pragma once
// The catalog's polynomial smoothing and differentiation filter: a
// least-squares cubic fitted over a window of N samples (N odd, at least 5),
// evaluated as a fixed convolution. One filter gives one quantity - the
// smoothed value (d = 0) or the first, second or third derivative per sample
// step (d = 1 to 3, scaled by d!) - for every channel of one bound series,
// and writes it back into that series, in place.
//
// Setup(series, N, D, sliding, d) binds the series (not owned: the caller
// keeps it alive while it calls Apply), reads its channel and sample count S,
// builds the N x 4 coefficient matrix and one zero history per channel. It
// refuses (false, the filter left empty) an even N or one below 5, a delay D
// outside 0 .. H (H = (N + 1) / 2), a derivative order outside 0 .. 3, a
// missing series or one without samples; all of them are checked before
// anything is sized or built. A singular normal matrix (a zero pivot) is
// refused as well.
//
// Apply() pushes the series' S samples into the histories, writes the filtered
// values over them and moves the histories on: by one sample in sliding mode
// (the series is taken as the previous one advanced by one sample, its last
// sample the new one), by S samples in block mode (every call brings S new
// samples). Output k is the cubic (or its d-th derivative) of the N stream
// samples centred D samples before input sample k; positions after the newest
// sample hold it repeated. Right after Setup the histories are zero, so the
// first outputs mix the new samples with zeros. Apply does nothing on a filter
// that is not set up, allocates nothing and costs N multiply-adds per sample
// and channel.
//
// Clear() releases the histories (the next Apply needs a new Setup).
#include <cstdint>
#include <vector>

#include "qev/ITimeSeries.h"

namespace Qev {

class CPolynomialFilter {
public:
    static constexpr int kTerms = 4;
    static constexpr int kMinimumWindow = 5;
    static constexpr int kMaximumDerivative = 3;

    CPolynomialFilter() = default;
    CPolynomialFilter(const CPolynomialFilter&) = delete;
    CPolynomialFilter& operator=(const CPolynomialFilter&) = delete;

    bool Setup(IStaticTimeSeries* series, int windowLength, int delay, bool sliding, int derivative);
    void Apply();
    void Clear();

    bool IsReady() const { return m_series != nullptr && !m_histories.empty(); }
    int WindowLength() const { return m_window; }
    int HalfWindow() const { return m_half; }
    int Delay() const { return m_delay; }
    int BlockCount() const { return m_blocks; }
    // The length L = (K + 1) * S + N of each channel's history.
    int HistoryLength() const { return m_length; }
    // The history of a channel as the filter sees it, L values (null for a
    // channel it does not have).
    const double* History(int channel) const;
    // The N x 4 coefficient matrix, row-major: column j gives the coefficient
    // of t^j of the least-squares cubic through the window.
    const std::vector<double>& Coefficients() const { return m_matrix; }

    // The coefficient matrix of a window of N nodes -M .. M (M = (N - 1) / 2)
    // for the cubic: A times the inverse of A^T A, the inverse by Gauss-Jordan
    // elimination with complete pivoting. False, the matrix untouched, for an
    // N that is not odd and at least 5 or a zero pivot.
    static bool BuildCoefficients(int windowLength, std::vector<double>& matrix);

    // x[k] = scale * (sum over r < n of window[k + r] * weights[r]), k < s.
    using Convolution = void (*)(const double* window, const double* weights, int n, double* x, int s,
                                 double scale);

private:
    // One channel's history: the L values the filter sees start at `start`
    // of `values`; a sliding step moves `start` on and the values are moved
    // back to the front only when the spare room is used up.
    struct ChannelHistory {
        std::vector<double> values;
        std::size_t start = 0;
    };

    void Slide(ChannelHistory& history) const;

    IStaticTimeSeries* m_series = nullptr;
    std::vector<double> m_matrix;
    std::vector<double> m_column;  // the matrix column of the derivative order
    std::vector<ChannelHistory> m_histories;
    int m_channels = 0;
    int m_samples = 0;
    int m_window = 0;
    int m_half = 0;
    int m_blocks = 0;
    int m_length = 0;
    int m_delay = 0;
    int m_derivative = 0;
    double m_scale = 1.0;
    bool m_sliding = true;
    int m_first = 0;  // where the first new sample goes
    int m_base = 0;   // where the window of output 0 starts
    Convolution m_convolve = nullptr;
};

}  // namespace Qev
