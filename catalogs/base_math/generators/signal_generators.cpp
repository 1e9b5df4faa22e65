#include "catalogs/base_math/generators/signal_generators.h"

#include <algorithm>
#include <cmath>

namespace KRLibs {

namespace {
// The waveforms' own value of pi, to ten decimals.
constexpr double kPi = 3.1415926535;
}  // namespace

void CKRSignalGeneratorBase::InitTable()
{
    const int n = m_signalFrequency != 0 ? m_samplingFrequency / m_signalFrequency : 0;
    m_table.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    readPosition = 0;
}

void CKRSignalGeneratorBase::FreeTable()
{
    m_table.clear();
    m_table.shrink_to_fit();
    readPosition = 0;
}

void CKRSignalGeneratorBase::GetSamples(double* destination, int count)
{
    const int n = static_cast<int>(m_table.size());
    if (n == 0)
        return;
    const double* table = m_table.data();
    while (count > 0) {
        const int run = std::min(count, n - readPosition);
        std::copy(table + readPosition, table + readPosition + run, destination);
        destination += run;
        count -= run;
        readPosition += run;
        if (readPosition == n)
            readPosition = 0;
    }
}

template <class F>
void CKRSignalGeneratorBase::ComputePeriodic(F&& f)
{
    const double n = static_cast<double>(m_table.size());
    for (std::size_t i = 0; i < m_table.size(); ++i)
        m_table[i] = f(((static_cast<double>(i) - m_phase) / n) * 2.0 * kPi) * m_amplitude + m_offset;
}

void CKRSignalGeneratorZero::Compute() { std::fill(m_table.begin(), m_table.end(), m_offset + 0.0); }

void CKRSignalGeneratorConstant::Compute() { std::fill(m_table.begin(), m_table.end(), m_offset + m_amplitude); }

void CKRSignalGeneratorSine::Compute()
{
    ComputePeriodic([](double x) { return std::sin(x); });
}

void CKRSignalGeneratorCosine::Compute()
{
    ComputePeriodic([](double x) { return std::cos(x); });
}

void CKRSignalGeneratorSquare::Compute()
{
    const std::size_t half = m_table.size() / 2;
    for (std::size_t i = 0; i < m_table.size(); ++i)
        m_table[i] = m_amplitude * (i < half ? 1.0 : -1.0) + m_offset;
}

void CKRSignalGeneratorTriangle::Compute()
{
    const int n = static_cast<int>(m_table.size());
    const int q = n / 4;
    const int m = n / 2;
    // A cycle shorter than 4 samples has no rise: it holds the offset.
    const double step = q > 0 ? m_amplitude / q : 0.0;
    double* table = m_table.data();
    for (int i = 0; i <= q && n > 0; ++i) {
        table[i] = m_offset + i * step;
        table[m - i] = m_offset + i * step;
        table[m + i] = m_offset - i * step;
        table[n - i - 1] = m_offset - i * step;
    }
}

void CKRSignalGeneratorSawtooth::Compute()
{
    const int n = static_cast<int>(m_table.size());
    const int h = n / 2;
    if (h == 0)
        return;
    const double step = m_amplitude / h;
    for (int i = 0; i < h; ++i) {
        m_table[static_cast<std::size_t>(i)] = m_offset + i * step;
        m_table[static_cast<std::size_t>(n - i - 1)] = m_offset - i * step;
    }
}

}  // namespace KRLibs
