#pragma once
// The rarity of a bin number: -ln((1 - S / D) F + 1e-16), where S sums the
// distances of the bin to the others compared with it, F is the share of them
// in the same bin and D = (count - 1) * B the largest possible S, B bins.
// The others are the input's own recent bins (rarity) or the bins of the
// other inputs at the same instant (contrast). The constant keeps the
// logarithm finite when F is 0.
#include <vector>

namespace Qev::gesture {

// The first bin j (from 1) whose cumulative width w[0] + ... + w[j - 1] is
// at least the value; a value above the total width keeps `previous`.
double RarityBin(double value, const double* widths, int binCount, double previous);

// The rarity of bins[reference] among bins[0 .. count - 1] (itself included),
// with binCount bins.
double RarityAmong(const double* bins, int count, int reference, int binCount);

// The last `memory` bin numbers of one input, the newest last, zero at first.
class RarityHistory {
public:
    explicit RarityHistory(int memory) : m_bins(static_cast<std::size_t>(memory), 0.0) {}
    // Drops the oldest bin, keeps this one and gives its rarity in the history.
    double Push(double bin, int binCount);

private:
    std::vector<double> m_bins;
};

}  // namespace Qev::gesture
