#pragma once
// White noise for the tests of the audio analysis catalogs: uniform in
// [-1, 1], the same for the same seed.
#include <cstddef>
#include <random>
#include <vector>

namespace Qev::testing {

inline std::vector<double> Noise(std::size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::vector<double> samples(n);
    for (double& x : samples)
        x = uniform(generator);
    return samples;
}

}  // namespace Qev::testing
