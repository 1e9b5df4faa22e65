#include "catalogs/base_math/scalar/fir_design.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>

namespace Qev::math {

namespace {

// 2 f sinc(2 f t), the ideal low-pass of cut-off f at time t.
double IdealLowPass(double f, double t)
{
    if (t == 0.0)
        return 2.0 * f;
    const double x = std::numbers::pi * t;
    return std::sin(2.0 * f * x) / x;
}

double ResponseAt(const std::vector<double>& taps, double frequency)
{
    std::complex<double> sum = 0.0;
    for (std::size_t k = 0; k < taps.size(); ++k)
        sum += taps[k] * std::polar(1.0, -2.0 * std::numbers::pi * frequency * static_cast<double>(k));
    return std::abs(sum);
}

}  // namespace

std::vector<double> FirWindowWeights(FirWindow window, std::int32_t n)
{
    std::vector<double> w(static_cast<std::size_t>(std::max(n, 0)), 1.0);
    if (n < 2)
        return w;
    const double last = n - 1;
    for (std::int32_t k = 0; k < n; ++k) {
        const double phase = 2.0 * std::numbers::pi * k / last;
        double& weight = w[static_cast<std::size_t>(k)];
        switch (window) {
        case FirWindow::Bartlett: weight = 1.0 - std::fabs(2.0 * k / last - 1.0); break;
        case FirWindow::Blackman: weight = 0.42 - 0.5 * std::cos(phase) + 0.08 * std::cos(2.0 * phase); break;
        case FirWindow::Hamming: weight = 0.54 - 0.46 * std::cos(phase); break;
        case FirWindow::Hann: weight = 0.5 - 0.5 * std::cos(phase); break;
        case FirWindow::Rectangular: break;
        }
    }
    return w;
}

double FirGain(const std::vector<double>& taps, double frequency) { return ResponseAt(taps, frequency); }

FirDesign DesignFir(FirType type, double f1, double f2, std::int32_t n, FirWindow window, bool normalise)
{
    FirDesign design;
    if (n < 1) {
        design.failure = "the number of taps is less than 1";
        return design;
    }
    if (!(f1 >= 0.0 && f1 <= 0.5) || (type == FirType::BandPass && !(f2 >= 0.0 && f2 <= 0.5))) {
        design.failure = "a cut-off frequency lies outside 0 to 0.5";
        return design;
    }
    if (type == FirType::BandPass && !(f1 < f2)) {
        design.failure = "the first cut-off frequency is not lower than the second";
        return design;
    }
    // A high-pass needs an odd length; an even count ends with a 0 tap.
    const std::int32_t length = type == FirType::HighPass && n % 2 == 0 ? n - 1 : n;
    const std::vector<double> w = FirWindowWeights(window, length);
    const double middle = (length - 1) / 2.0;
    std::vector<double>& h = design.taps;
    h.assign(static_cast<std::size_t>(n), 0.0);
    for (std::int32_t k = 0; k < length; ++k) {
        const double t = k - middle;
        double ideal = 0.0;
        switch (type) {
        case FirType::LowPass: ideal = IdealLowPass(f1, t); break;
        case FirType::HighPass: ideal = (t == 0.0 ? 1.0 : 0.0) - IdealLowPass(f1, t); break;
        case FirType::BandPass: ideal = IdealLowPass(f2, t) - IdealLowPass(f1, t); break;
        }
        h[static_cast<std::size_t>(k)] = w[static_cast<std::size_t>(k)] * ideal;
    }
    if (normalise) {
        const double at = type == FirType::LowPass ? 0.0 : type == FirType::HighPass ? 0.5 : (f1 + f2) / 2.0;
        const double gain = ResponseAt(h, at);
        if (!(gain > 1e-12) || !std::isfinite(gain)) {
            design.taps.clear();
            design.failure = "the taps cannot be normalised: the filter passes no frequency of its band";
            return design;
        }
        for (double& tap : h)
            tap /= gain;
    }
    return design;
}

FirFilter::FirFilter(std::vector<double> taps)
    : m_taps(std::move(taps)), m_reversed(m_taps.rbegin(), m_taps.rend()), m_delay(2 * m_taps.size(), 0.0)
{
}

double FirFilter::Push(double x)
{
    const std::size_t n = m_taps.size();
    if (n == 0)
        return 0.0;
    m_delay[m_next] = x;
    m_delay[m_next + n] = x;
    m_next = m_next + 1 == n ? 0 : m_next + 1;
    // The n samples from the oldest to x lie at m_delay[m_next .. m_next + n).
    return std::inner_product(m_reversed.begin(), m_reversed.end(), m_delay.begin() + static_cast<std::ptrdiff_t>(m_next),
                              0.0);
}

void FirFilter::Prime(double x, std::int64_t count)
{
    const auto pushes = static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, static_cast<std::int64_t>(m_taps.size())));
    for (std::size_t i = 0; i < pushes; ++i)
        Push(x);
}

}  // namespace Qev::math
