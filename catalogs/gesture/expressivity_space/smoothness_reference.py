#!/usr/bin/python3
# Writes the reference table of the smoothness index block's test: the first
# and second derivatives (per sample) of the least-squares cubic over a
# window of 7 samples, centred on each sample of the stream whose window lies
# inside it. Made once with scipy 1.10.1; its output is pasted into
# smoothness_index_test.cpp.
import math

import numpy as np
from scipy.signal import savgol_filter

WINDOW = 7
COUNT = 40


def stream(t):
    return 3.0 * math.sin(0.31 * t) + 0.05 * t * t - 0.4 * t


y = np.array([stream(t) for t in range(COUNT)])
v = savgol_filter(y, WINDOW, 3, deriv=1)
a = savgol_filter(y, WINDOW, 3, deriv=2)
half = WINDOW // 2
for c in range(half, COUNT - half):
    print("    {%d, %.17g, %.17g}," % (c, v[c], a[c]))
