#!/usr/bin/python3
# Writes the reference table of the gesture segmenter's smoothing test: a
# head moving along x, one skeleton a second, weight 2.0, so that the
# kinetic energy of skeleton i is (x[i] - x[i-1])^2 (0 for the first). From
# the eleventh skeleton on the block smooths its last ten energies with the
# least-squares cubic of window 15 that ends just before the newest one, the
# ten energies of every call following those of the calls before (zeros
# before the first). Made once with scipy 1.10.1; its output is pasted into
# gesture_segmenter_test.cpp.
import math

import numpy as np
from scipy.signal import savgol_filter

WINDOW = 15
SAMPLES = 10
COUNT = 40
PAD = 20

x = [0.4 * math.sin(0.21 * i) + 0.002 * i * i for i in range(COUNT)]
energy = [0.0] + [(x[i] - x[i - 1]) ** 2 for i in range(1, COUNT)]
calls = COUNT - SAMPLES
stream = [0.0] * PAD
for j in range(calls):
    stream += energy[j + 1:j + 1 + SAMPLES]
smoothed = savgol_filter(np.array(stream), WINDOW, 3)
delay = WINDOW // 2 + 1
for i in range(COUNT):
    if i < SAMPLES:
        print("    {%.17g, 0.0, false}," % x[i])
    else:
        j = i - SAMPLES
        print("    {%.17g, %.17g, true}," % (x[i], smoothed[PAD + j * SAMPLES + SAMPLES - 1 - delay]))
