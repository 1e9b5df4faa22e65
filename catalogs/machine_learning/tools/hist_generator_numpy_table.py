#!/usr/bin/python3
# Writes hist_generator_numpy_table.h: random sequences and their histograms
# as numpy.histogram gives them, for the histogram generator's test. Run with
# Debian's python3-numpy (1.24.2):
#   /usr/bin/python3 hist_generator_numpy_table.py > hist_generator_numpy_table.h
#
# numpy counts the values in [lo, hi] alone (the block puts values beyond the
# ends into the end bins), so every value lies inside the range. The
# sequence is cut into H parts as the block cuts it: value i of L into part
# trunc(H * (i / L)); L and H have no common factor, so no value sits on a
# boundary between parts. A value whose bin numpy and the block's rule
# trunc(B * (v - lo) / (hi - lo)) would place on either side of an edge is
# drawn again.
import numpy

# (bins, lo, hi, histograms, density, length)
CASES = [
    (25, 0.0, 1.0, 1, False, 200),
    (25, 0.0, 1.0, 1, True, 200),
    (10, -3.5, 2.25, 3, False, 301),
    (7, -1.0, 1.0, 2, True, 151),
    (1, 5.0, 6.0, 1, False, 17),
    (64, -100.0, 100.0, 4, True, 1001),
]


def own_bin(v, lo, hi, bins):
    if v <= lo:
        return 0
    if v >= hi:
        return bins - 1
    return min(int(bins * (v - lo) / (hi - lo)), bins - 1)


def numbers(values):
    return "{" + ", ".join(repr(float(v)) for v in values) + "}"


def main():
    rng = numpy.random.default_rng(20231)
    print("#pragma once")
    print("// Made by hist_generator_numpy_table.py with numpy " + numpy.__version__ + "; do not edit.")
    print("#include <cstdint>")
    print("#include <vector>")
    print()
    print("namespace Qev::ml::testing {")
    print()
    print("struct NumpyHistogramCase {")
    print("    std::int32_t bins;")
    print("    double lo;")
    print("    double hi;")
    print("    std::int32_t histograms;")
    print("    bool density;")
    print("    std::vector<double> values;")
    print("    std::vector<std::vector<double>> expected;")
    print("    std::vector<double> centres;")
    print("};")
    print()
    print("inline const std::vector<NumpyHistogramCase> kNumpyHistograms = {")
    for bins, lo, hi, histograms, density, length in CASES:
        edges = numpy.histogram_bin_edges([], bins=bins, range=(lo, hi))
        values = []
        while len(values) < length:
            v = float(rng.uniform(lo, hi))
            numpy_bin = numpy.histogram([v], bins=bins, range=(lo, hi))[0].argmax()
            if numpy_bin == own_bin(v, lo, hi, bins):
                values.append(v)
        parts = [[] for _ in range(histograms)]
        for i, v in enumerate(values):
            parts[int(histograms * (i / length))].append(v)
        expected = [numpy.histogram(part, bins=bins, range=(lo, hi), density=density)[0] for part in parts]
        centres = (edges[:-1] + edges[1:]) / 2
        print("    {%d, %r, %r, %d, %s," % (bins, lo, hi, histograms, "true" if density else "false"))
        print("     " + numbers(values) + ",")
        print("     {" + ", ".join(numbers(h) for h in expected) + "},")
        print("     " + numbers(centres) + "},")
    print("};")
    print()
    print("}  // namespace Qev::ml::testing")


main()
