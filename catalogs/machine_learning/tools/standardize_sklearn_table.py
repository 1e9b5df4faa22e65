#!/usr/bin/python3
# Writes standardize_sklearn_table.h: random training sets and feature
# vectors and the standardised vectors that scikit-learn's StandardScaler
# gives, for the standardisers' test. Run with Debian's python3-sklearn
# (1.2.1):
#   /usr/bin/python3 standardize_sklearn_table.py > standardize_sklearn_table.h
#
# The standardisers standardise x against the training set and x together,
# with the sample deviation (divisor N - 1 for the N = r + 1 rows). The
# scaler is fitted on those N rows with its defaults (with_mean, with_std),
# whose deviation has the divisor N, so its result is multiplied by
# sqrt((N - 1) / N). A column whose values are all equal gives 0 in both.
import math

import numpy
import sklearn
from sklearn.preprocessing import StandardScaler

# (rows, columns, constant column or -1)
CASES = [(2, 2, -1), (5, 3, -1), (12, 4, 2), (40, 6, -1), (3, 1, -1), (100, 8, 0)]


def numbers(values):
    return "{" + ", ".join(repr(float(v)) for v in values) + "}"


def main():
    rng = numpy.random.default_rng(1051)
    print("#pragma once")
    print("// Made by standardize_sklearn_table.py with scikit-learn " + sklearn.__version__ + "; do not edit.")
    print("#include <cstdint>")
    print("#include <vector>")
    print()
    print("namespace Qev::ml::testing {")
    print()
    print("struct StandardScalerCase {")
    print("    std::int32_t rows;")
    print("    std::int32_t columns;")
    print("    std::vector<double> training;  // row by row")
    print("    std::vector<double> x;")
    print("    std::vector<double> expected;")
    print("};")
    print()
    print("inline const std::vector<StandardScalerCase> kStandardScalerCases = {")
    for rows, columns, constant in CASES:
        training = rng.normal(loc=rng.uniform(-50, 50, columns), scale=rng.uniform(0.1, 20, columns),
                              size=(rows, columns))
        x = rng.normal(loc=training.mean(axis=0), scale=training.std(axis=0) + 1.0, size=(1, columns))
        if constant >= 0:
            training[:, constant] = 3.25
            x[0, constant] = 3.25
        together = numpy.vstack([training, x])
        n = together.shape[0]
        expected = StandardScaler().fit(together).transform(x)[0] * math.sqrt((n - 1) / n)
        print("    {%d, %d," % (rows, columns))
        print("     " + numbers(training.flatten()) + ",")
        print("     " + numbers(x[0]) + ",")
        print("     " + numbers(expected) + "},")
    print("};")
    print()
    print("}  // namespace Qev::ml::testing")


main()
