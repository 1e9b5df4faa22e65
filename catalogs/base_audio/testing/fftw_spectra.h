#pragma once
// Spectra that FFTW computes from real signals, as bins and in the packed
// layout of FFT buffers (R0, R1, I1, ..., R(N/2 - 1), I(N/2 - 1), R(N/2)),
// for the tests of the spectral blocks.
#include <fftw3.h>

#include <cstddef>
#include <utility>
#include <vector>

namespace Qev::testing {

using Bins = std::vector<std::pair<double, double>>;  // bins 0 .. N/2, (re, im)

inline Bins FftwSpectrum(const std::vector<double>& signal)
{
    const int n = static_cast<int>(signal.size());
    std::vector<double> in(signal);
    auto* out = static_cast<fftw_complex*>(fftw_malloc(sizeof(fftw_complex) * static_cast<std::size_t>(n / 2 + 1)));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in.data(), out, FFTW_ESTIMATE);
    fftw_execute(plan);
    Bins bins;
    for (int k = 0; k <= n / 2; ++k)
        bins.emplace_back(out[k][0], out[k][1]);
    fftw_destroy_plan(plan);
    fftw_free(out);
    return bins;
}

inline std::vector<double> Packed(const Bins& bins)
{
    const int n = 2 * (static_cast<int>(bins.size()) - 1);
    std::vector<double> pack(static_cast<std::size_t>(n));
    pack[0] = bins[0].first;
    for (int k = 1; k < n / 2; ++k) {
        pack[static_cast<std::size_t>(2 * k - 1)] = bins[static_cast<std::size_t>(k)].first;
        pack[static_cast<std::size_t>(2 * k)] = bins[static_cast<std::size_t>(k)].second;
    }
    pack[static_cast<std::size_t>(n - 1)] = bins[static_cast<std::size_t>(n / 2)].first;
    return pack;
}

}  // namespace Qev::testing
