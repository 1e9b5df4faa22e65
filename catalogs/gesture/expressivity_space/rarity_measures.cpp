#include "catalogs/gesture/expressivity_space/rarity_measures.h"

#include <algorithm>
#include <cmath>

namespace Qev::gesture {

namespace {

constexpr double kFloor = 1e-16;

}  // namespace

double RarityBin(double value, const double* widths, int binCount, double previous)
{
    double edge = 0.0;
    for (int j = 0; j < binCount; ++j) {
        edge += widths[j];
        if (edge >= value)
            return j + 1;
    }
    return previous;
}

double RarityAmong(const double* bins, int count, int reference, int binCount)
{
    const double bin = bins[reference];
    double distance = 0.0;
    int same = 0;
    for (int j = 0; j < count; ++j) {
        distance += std::abs(bin - bins[j]);
        if (bins[j] == bin)
            ++same;
    }
    const double share = static_cast<double>(same) / count;
    const double largest = static_cast<double>(count - 1) * binCount;
    return -std::log((1.0 - distance / largest) * share + kFloor);
}

double RarityHistory::Push(double bin, int binCount)
{
    std::rotate(m_bins.begin(), m_bins.begin() + 1, m_bins.end());
    m_bins.back() = bin;
    const int memory = static_cast<int>(m_bins.size());
    return RarityAmong(m_bins.data(), memory, memory - 1, binCount);
}

}  // namespace Qev::gesture
