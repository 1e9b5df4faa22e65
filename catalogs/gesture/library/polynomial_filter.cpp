#include "catalogs/gesture/library/polynomial_filter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

namespace Qev {

namespace {

using Square = std::array<std::array<double, CPolynomialFilter::kTerms>, CPolynomialFilter::kTerms>;

constexpr double kScales[] = {1.0, 1.0, 2.0, 6.0};  // d! for d = 0 .. 3

// Room for this many sliding steps (at least) between two moves of a
// history back to the front of its storage.
constexpr std::size_t kMinimumSlideRoom = 256;

Square Identity()
{
    Square m{};
    for (int i = 0; i < CPolynomialFilter::kTerms; ++i)
        m[i][i] = 1.0;
    return m;
}

// t^j by repeated squaring; 0^0 = 1.
double Power(double t, int j)
{
    double result = 1.0;
    double base = t;
    for (; j > 0; j >>= 1) {
        if (j & 1)
            result *= base;
        base *= base;
    }
    return result;
}

// The inverse of g by Gauss-Jordan elimination with complete pivoting, in
// place: row swaps and row eliminations go to a left matrix, column swaps,
// divisions and column eliminations to a right one, and the inverse is the
// right matrix times the left. False for a zero pivot.
bool Invert(Square& g)
{
    constexpr int n = CPolynomialFilter::kTerms;
    Square left = Identity();
    Square right = Identity();
    for (int i = 0; i < n; ++i) {
        int pivotRow = i;
        int pivotColumn = i;
        double largest = std::fabs(g[i][i]);
        for (int r = i; r < n; ++r)
            for (int c = i; c < n; ++c)
                if (std::fabs(g[r][c]) > largest) {
                    largest = std::fabs(g[r][c]);
                    pivotRow = r;
                    pivotColumn = c;
                }
        if (largest == 0.0)
            return false;
        std::swap(g[pivotRow], g[i]);
        std::swap(left[pivotRow], left[i]);
        for (int r = 0; r < n; ++r) {
            std::swap(g[r][pivotColumn], g[r][i]);
            std::swap(right[r][pivotColumn], right[r][i]);
        }
        const double pivot = g[i][i];
        for (int r = 0; r < n; ++r) {
            g[r][i] /= pivot;
            right[r][i] /= pivot;
        }
        for (int m = i + 1; m < n; ++m) {
            const double factor = g[i][m];
            for (int r = 0; r < n; ++r) {
                g[r][m] -= g[r][i] * factor;
                right[r][m] -= right[r][i] * factor;
            }
        }
        for (int m = i + 1; m < n; ++m) {
            const double factor = g[m][i];
            for (int c = 0; c < n; ++c) {
                g[m][c] -= g[i][c] * factor;
                left[m][c] -= left[i][c] * factor;
            }
        }
    }
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += right[r][k] * left[k][c];
            g[r][c] = sum;
        }
    return true;
}

// Two doubles side by side, added and multiplied at once (SSE2).
using Pair = double __attribute__((vector_size(16)));

Pair LoadPair(const double* at)
{
    Pair pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

// The S outputs of a window of N weights: x[k] = scale times the sum of
// window[k + r] * weights[r] over r < N, the terms taken two at a time in two
// partial sums of pairs (the terms r = 0, 1, 4, 5 ... in the first, 2, 3, 6,
// 7 ... in the second), an odd last term added at the end: few instructions
// and short chains of additions, so that a stream fed one sample at a time is
// held up by neither. The common windows get their own fully unrolled
// instance.
template <int N>
void ConvolveFixed(const double* window, const double* weights, int, double* x, int s, double scale)
{
    constexpr int kPairs = N / 2;
    for (int k = 0; k < s; ++k) {
        const double* w = window + k;
        Pair terms[kPairs];
#pragma GCC unroll 16
        for (int p = 0; p < kPairs; ++p)
            terms[p] = LoadPair(w + 2 * p) * LoadPair(weights + 2 * p);
        if constexpr (N % 2 == 1)
            terms[0] += Pair{w[N - 1] * weights[N - 1], 0.0};
        // Summed as a balanced tree: the chain of additions is as short as it
        // can be.
#pragma GCC unroll 16
        for (int width = 1; width < kPairs; width *= 2)
#pragma GCC unroll 16
            for (int p = 0; p + width < kPairs; p += 2 * width)
                terms[p] += terms[p + width];
        x[k] = (terms[0][0] + terms[0][1]) * scale;
    }
}

void ConvolveAny(const double* window, const double* weights, int n, double* x, int s, double scale)
{
    for (int k = 0; k < s; ++k) {
        const double* w = window + k;
        double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
        int r = 0;
        for (; r + 4 <= n; r += 4) {
            a += w[r] * weights[r];
            b += w[r + 1] * weights[r + 1];
            c += w[r + 2] * weights[r + 2];
            d += w[r + 3] * weights[r + 3];
        }
        for (; r < n; ++r)
            a += w[r] * weights[r];
        x[k] = ((a + b) + (c + d)) * scale;
    }
}

template <int... N>
constexpr auto FixedConvolutions(std::integer_sequence<int, N...>)
{
    return std::array<CPolynomialFilter::Convolution, sizeof...(N)>{&ConvolveFixed<2 * N + 5>...};
}

// Windows of 5, 7, ... 31 samples.
constexpr auto kFixedConvolutions = FixedConvolutions(std::make_integer_sequence<int, 14>());

CPolynomialFilter::Convolution ConvolutionFor(int n)
{
    const int index = (n - 5) / 2;
    return n % 2 == 1 && index >= 0 && index < static_cast<int>(kFixedConvolutions.size())
               ? kFixedConvolutions[static_cast<std::size_t>(index)]
               : &ConvolveAny;
}

}  // namespace

bool CPolynomialFilter::BuildCoefficients(int windowLength, std::vector<double>& matrix)
{
    if (windowLength < kMinimumWindow || windowLength % 2 == 0)
        return false;
    const int n = windowLength;
    const int middle = (n - 1) / 2;
    std::vector<double> design(static_cast<std::size_t>(n) * kTerms);
    for (int r = 0; r < n; ++r)
        for (int j = 0; j < kTerms; ++j)
            design[static_cast<std::size_t>(r) * kTerms + j] = Power(static_cast<double>(r - middle), j);
    Square g{};
    for (int a = 0; a < kTerms; ++a)
        for (int b = 0; b < kTerms; ++b) {
            double sum = 0.0;
            for (int r = 0; r < n; ++r)
                sum += design[static_cast<std::size_t>(r) * kTerms + a] * design[static_cast<std::size_t>(r) * kTerms + b];
            g[a][b] = sum;
        }
    if (!Invert(g))
        return false;
    std::vector<double> built(static_cast<std::size_t>(n) * kTerms);
    for (int r = 0; r < n; ++r)
        for (int j = 0; j < kTerms; ++j) {
            double sum = 0.0;
            for (int k = 0; k < kTerms; ++k)
                sum += design[static_cast<std::size_t>(r) * kTerms + k] * g[k][j];
            built[static_cast<std::size_t>(r) * kTerms + j] = sum;
        }
    matrix = std::move(built);
    return true;
}

bool CPolynomialFilter::Setup(IStaticTimeSeries* series, int windowLength, int delay, bool sliding, int derivative)
{
    // Everything is checked before anything is sized or built.
    Clear();
    m_series = nullptr;
    m_matrix.clear();
    m_column.clear();
    if (!series || windowLength < kMinimumWindow || windowLength % 2 == 0)
        return false;
    const int half = (windowLength + 1) / 2;
    if (delay < 0 || delay > half || derivative < 0 || derivative > kMaximumDerivative)
        return false;
    const int channels = series->GetNumChannels();
    const int samples = series->GetNumSamples();
    if (samples < 1 || channels < 0)
        return false;
    const int blocks = windowLength / samples + (sliding ? 0 : 1);
    const std::int64_t length =
        (static_cast<std::int64_t>(blocks) + 1) * samples + static_cast<std::int64_t>(windowLength);
    if (length > std::numeric_limits<int>::max() / 2)
        return false;
    std::vector<double> matrix;
    if (!BuildCoefficients(windowLength, matrix))
        return false;

    m_matrix = std::move(matrix);
    m_column.resize(static_cast<std::size_t>(windowLength));
    for (int r = 0; r < windowLength; ++r)
        m_column[static_cast<std::size_t>(r)] = m_matrix[static_cast<std::size_t>(r) * kTerms + derivative];
    m_channels = channels;
    m_samples = samples;
    m_window = windowLength;
    m_half = half;
    m_blocks = blocks;
    m_length = static_cast<int>(length);
    m_delay = delay;
    m_derivative = derivative;
    m_scale = kScales[derivative];
    m_sliding = sliding;
    m_first = sliding ? m_length - half + delay - samples : m_length - half - samples;
    m_base = sliding ? blocks * samples : blocks * samples - delay;
    m_convolve = ConvolutionFor(windowLength);
    // A sliding history keeps spare room after its L values (see Slide).
    const std::size_t room =
        sliding ? std::max<std::size_t>(static_cast<std::size_t>(m_length), kMinimumSlideRoom) : 0;
    m_histories.resize(static_cast<std::size_t>(channels));
    for (ChannelHistory& history : m_histories) {
        history.values.assign(static_cast<std::size_t>(m_length) + room, 0.0);
        history.start = 0;
    }
    m_series = series;
    return true;
}

const double* CPolynomialFilter::History(int channel) const
{
    if (channel < 0 || channel >= static_cast<int>(m_histories.size()))
        return nullptr;
    const ChannelHistory& history = m_histories[static_cast<std::size_t>(channel)];
    return history.values.data() + history.start;
}

void CPolynomialFilter::Slide(ChannelHistory& history) const
{
    // Element j - 1 takes element j; the last one keeps its value.
    const auto length = static_cast<std::size_t>(m_length);
    if (history.start + length >= history.values.size()) {
        std::memmove(history.values.data(), history.values.data() + history.start, length * sizeof(double));
        history.start = 0;
    }
    double* values = history.values.data() + history.start;
    values[length] = values[length - 1];
    ++history.start;
}

void CPolynomialFilter::Apply()
{
    if (!IsReady())
        return;
    const int s = m_samples;
    const int first = m_first;
    const int length = m_length;
    for (int c = 0; c < m_channels; ++c) {
        double* x = m_series->GetChannelData(c);
        ChannelHistory& history = m_histories[static_cast<std::size_t>(c)];
        double* h = history.values.data() + history.start;
        // A stream fed one sample at a time pushes one value and, with the
        // delay H, repeats none.
        if (s == 1)
            h[first] = x[0];
        else
            std::memcpy(h + first, x, static_cast<std::size_t>(s) * sizeof(double));
        if (first + s < length)
            std::fill(h + first + s, h + length, x[s - 1]);
        m_convolve(h + m_base, m_column.data(), m_window, x, s, m_scale);
        if (m_sliding)
            Slide(history);
        else
            std::memmove(h, h + s, static_cast<std::size_t>(m_blocks * s + m_half - 1) * sizeof(double));
    }
}

void CPolynomialFilter::Clear()
{
    m_histories.clear();
}

}  // namespace Qev
