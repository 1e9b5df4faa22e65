#!/usr/bin/python3
# What read_image must give for a rectangle of a picture file placed in a
# rectangle of its output, made with numpy alone: the file (a binary PPM, red
# first) read into an array, the rectangle sliced out, turned into the output's
# colour model, and placed by slicing into an output of zeros.
#
#   region_slices.py PICTURE CASES FOLDER
#
# CASES has one case a line:
#   NAME MODEL UNITS SX SY SW SH DX DY DW DH WIDTH HEIGHT
# MODEL is bw, rgb, bgr, bgra or bgr32f; UNITS is px (the rectangles in
# pixels) or fr (fractions: the source's of the file's size, the
# destination's of the output's, each product truncated). FOLDER/NAME.raw
# receives the output's rows, packed (float samples as 32-bit floats of this
# machine's byte order).
import sys

import numpy as np


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b"P6" and int(fields[3]) == 255, "a binary PPM of 8-bit samples"
    width, height = int(fields[1]), int(fields[2])
    pixels = np.frombuffer(data, dtype=np.uint8, count=width * height * 3, offset=at + 1)
    return pixels.reshape(height, width, 3)


def grey(rgb):
    # The weights 0.299, 0.587, 0.114 in 15-bit fixed point, rounded.
    r, g, b = (rgb[..., k].astype(np.int64) for k in range(3))
    return ((9798 * r + 19235 * g + 3735 * b + 16384) >> 15).astype(np.uint8)


def in_model(rgb, model):
    if model == "bw":
        return grey(rgb)
    if model == "rgb":
        return rgb
    bgr = rgb[..., ::-1]
    if model == "bgr":
        return bgr
    if model == "bgra":
        alpha = np.full(rgb.shape[:2] + (1,), 255, dtype=np.uint8)
        return np.concatenate([bgr, alpha], axis=2)
    if model == "bgr32f":
        return bgr.astype(np.float32) / np.float32(255)
    raise ValueError(model)


def main():
    picture = read_ppm(sys.argv[1])
    file_height, file_width = picture.shape[:2]
    with open(sys.argv[2]) as f:
        lines = [line.split() for line in f if line.strip()]
    for name, model, units, *numbers in lines:
        width, height = int(numbers[8]), int(numbers[9])
        if units == "fr":
            f = [float(v) for v in numbers[:8]]
            sx, sw = int(f[0] * file_width), int(f[2] * file_width)
            sy, sh = int(f[1] * file_height), int(f[3] * file_height)
            dx, dw = int(f[4] * width), int(f[6] * width)
            dy, dh = int(f[5] * height), int(f[7] * height)
        else:
            sx, sy, sw, sh, dx, dy, dw, dh = (int(v) for v in numbers[:8])
        assert (sw, sh) == (dw, dh), name + ": the rectangles are of one size"
        part = in_model(picture[sy:sy + sh, sx:sx + sw], model)
        shape = (height, width) + part.shape[2:]
        out = np.zeros(shape, dtype=part.dtype)
        out[dy:dy + dh, dx:dx + dw] = part
        out.tofile(sys.argv[3] + "/" + name + ".raw")


main()
