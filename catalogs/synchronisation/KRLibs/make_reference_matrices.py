#!/usr/bin/python3
# Writes the reference matrices of the recurrence engines' tests into
# reference/: two random series (one sample per line, one column per channel,
# printed with every digit) and the recurrence matrices that
# scipy.spatial.distance.cdist gives for them (one row per line, "0"/"1" per
# entry): metric minkowski with p 1, 2 and 3, and chebyshev (the engines'
# order 0). An entry is 1 where the distance is below the threshold.
# Beside them, RR(epsilon, tau) for tau 1 to 10 of three curves (the first
# series, its channel 0 alone, the second series; a pair counts when its
# Euclidean distance is at most epsilon), one curve per line, and the matrix
# of their CPR indexes (numpy.corrcoef, clipped at 0).
#
# Run once with python3-scipy 1.10.1; the files are kept in the tree.
import os

import numpy as np
from scipy.spatial.distance import cdist

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference")
EPSILON = 0.4
ORDERS = {"p1": ("minkowski", 1), "p2": ("minkowski", 2), "p3": ("minkowski", 3), "max": ("chebyshev", None)}


def write_series(name, series):
    with open(os.path.join(HERE, name), "w") as out:
        for sample in series:
            out.write(" ".join(repr(float(v)) for v in sample) + "\n")


def write_matrix(name, matrix):
    with open(os.path.join(HERE, name), "w") as out:
        for row in matrix:
            out.write("".join("1" if v else "0" for v in row) + "\n")


def distances(a, b, order):
    metric, p = ORDERS[order]
    return cdist(a, b, metric) if p is None else cdist(a, b, metric, p=p)


def recurrence_rates(series, taus):
    near = cdist(series, series) <= EPSILON
    return [float(np.mean(np.diagonal(near, offset=tau))) for tau in taus]


def main():
    os.makedirs(HERE, exist_ok=True)
    rng = np.random.default_rng(20261228)
    first = rng.random((40, 3))
    second = rng.random((30, 3))
    write_series("first_series.txt", first)
    write_series("second_series.txt", second)
    for order in ORDERS:
        write_matrix(f"recurrence_{order}.txt", distances(first, first, order) < EPSILON)
        write_matrix(f"cross_recurrence_{order}.txt", distances(first, second, order) < EPSILON)
    taus = range(1, 11)
    curves = np.array([recurrence_rates(first, taus), recurrence_rates(first[:, :1], taus),
                       recurrence_rates(second, taus)])
    write_series("recurrence_rates.txt", curves)
    write_series("cpr_matrix.txt", np.clip(np.corrcoef(curves), 0, None))


if __name__ == "__main__":
    main()
