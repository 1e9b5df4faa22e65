#!/usr/bin/env python3
"""Draws the main window's toolbar strips and icons as PNG files (run by hand;
the PNG files are kept in the repository; other scripts import its Image). Toolbar pictures are 16 x 15 on the
key colour RGB(0, 128, 128), which the bars and menus make transparent."""
import struct
import zlib
import os

KEY = (0, 128, 128, 255)
CLEAR = (0, 0, 0, 0)


class Image:
    def __init__(self, w, h, bg=KEY):
        self.w, self.h = w, h
        self.px = [[bg] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # inclusive, filled
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.set(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def tri(self, pts, c):
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        for y in range(min(ys), max(ys) + 1):
            for x in range(min(xs), max(xs) + 1):
                if inside(pts, x + 0.5, y + 0.5):
                    self.set(x, y, c)

    def disc(self, cx, cy, r, c, ring=False):
        for y in range(self.h):
            for x in range(self.w):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if (abs(d - r) < 0.7) if ring else (d <= r):
                    self.set(x, y, c)

    def blit(self, other, ox):
        for y in range(other.h):
            for x in range(other.w):
                self.px[y][ox + x] = other.px[y][x]

    def png(self, path, alpha=True):  # without alpha: RGB pixels, the fourth value left out
        channels = 4 if alpha else 3
        raw = b"".join(b"\0" + bytes(v for p in row for v in p[:channels]) for row in self.px)
        def chunk(t, d):
            return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
        colour_type = 6 if alpha else 2
        data = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, colour_type, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))
        with open(path, "wb") as f:
            f.write(data)


def inside(pts, x, y):
    sign = None
    for i in range(len(pts)):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
        cross = (bx - ax) * (y - ay) - (by - ay) * (x - ax)
        if cross != 0:
            s = cross > 0
            if sign is None:
                sign = s
            elif s != sign:
                return False
    return True


BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
GREY = (128, 128, 128, 255)
LIGHT = (192, 192, 192, 255)
YELLOW = (240, 200, 60, 255)
DARKYELLOW = (170, 130, 20, 255)
BLUE = (30, 80, 200, 255)
NAVY = (0, 0, 128, 255)
GREEN = (20, 160, 40, 255)
RED = (210, 30, 30, 255)
ORANGE = (240, 140, 20, 255)


def page(im, x0=3, y0=1, x1=12, y1=14):
    im.rect(x0, y0, x1, y1, WHITE)
    im.frame(x0, y0, x1, y1, BLACK)
    for i in range(3):  # the folded corner
        im.set(x1 - i, y0 + 2 - i, KEY)
    im.line(x1 - 3, y0, x1 - 3, y0 + 3, BLACK)
    im.line(x1 - 3, y0 + 3, x1, y0 + 3, BLACK)
    im.set(x1 - 2, y0, KEY); im.set(x1 - 1, y0, KEY); im.set(x1, y0, KEY)
    im.set(x1 - 1, y0 + 1, KEY); im.set(x1, y0 + 1, KEY); im.set(x1, y0 + 2, KEY)
    im.line(x1 - 2, y0 + 1, x1, y0 + 3, BLACK)


def icon_new():
    im = Image(16, 15); page(im); return im


def icon_open():
    im = Image(16, 15)
    im.rect(1, 4, 12, 13, DARKYELLOW); im.frame(1, 4, 12, 13, BLACK)
    im.rect(1, 3, 5, 4, DARKYELLOW); im.frame(1, 2, 5, 4, BLACK)
    im.tri([(3, 7), (15, 7), (12, 13), (1, 13)], YELLOW)
    im.line(3, 7, 15, 7, BLACK); im.line(15, 7, 12, 13, BLACK); im.line(1, 13, 12, 13, BLACK)
    return im


def floppy(im, ox=0, oy=0):
    im.rect(1 + ox, 1 + oy, 14 + ox, 14 + oy, NAVY)
    im.rect(4 + ox, 1 + oy, 11 + ox, 6 + oy, WHITE)
    im.rect(5 + ox, 9 + oy, 10 + ox, 14 + oy, LIGHT)
    im.rect(6 + ox, 10 + oy, 7 + ox, 13 + oy, NAVY)


def icon_save():
    im = Image(16, 15); floppy(im); return im


def icon_save_all():
    im = Image(16, 15)
    im.rect(4, 0, 15, 10, NAVY); im.rect(6, 0, 13, 4, WHITE)
    im.rect(0, 4, 11, 14, NAVY); im.frame(0, 4, 11, 14, KEY)
    im.rect(1, 5, 10, 14, NAVY); im.rect(3, 5, 8, 8, WHITE); im.rect(4, 11, 7, 14, LIGHT)
    return im


def icon_cut():
    im = Image(16, 15)
    im.line(4, 1, 9, 9, GREY); im.line(11, 1, 6, 9, GREY)
    im.disc(5, 11, 2.5, NAVY, ring=True); im.disc(10, 11, 2.5, NAVY, ring=True)
    return im


def icon_copy():
    im = Image(16, 15); page(im, 1, 0, 9, 10); page(im, 6, 4, 14, 14); return im


def icon_paste():
    im = Image(16, 15)
    im.rect(1, 2, 11, 14, DARKYELLOW); im.frame(1, 2, 11, 14, BLACK)
    im.rect(4, 1, 8, 3, GREY); im.frame(4, 1, 8, 3, BLACK)
    page(im, 7, 6, 14, 14)
    return im


def arrow(im, left):
    # a curved arrow: the arc and the head
    pts = [(12, 11), (12, 7), (11, 5), (9, 4), (6, 4)]
    if not left:
        pts = [(15 - x, y) for x, y in pts]
    for a, b in zip(pts, pts[1:]):
        im.line(a[0], a[1], b[0], b[1], BLUE)
        im.line(a[0], a[1] + 1, b[0], b[1] + 1, BLUE)
    head = [(2, 4), (6, 0), (6, 8)] if left else [(13, 4), (9, 0), (9, 8)]
    im.tri(head, BLUE)


def icon_undo():
    im = Image(16, 15); arrow(im, True); return im


def icon_redo():
    im = Image(16, 15); arrow(im, False); return im


def blank():
    return Image(16, 15)


def lens(im, sign):
    im.disc(6, 6, 4.5, WHITE); im.disc(6, 6, 4.5, BLACK, ring=True)
    im.line(9, 9, 14, 14, BLACK); im.line(10, 9, 14, 13, BLACK)
    im.line(4, 6, 8, 6, BLACK)
    if sign == "+":
        im.line(6, 4, 6, 8, BLACK)


def icon_zoom_in():
    im = Image(16, 15); lens(im, "+"); return im


def icon_zoom_out():
    im = Image(16, 15); lens(im, "-"); return im


def icon_print():
    im = Image(16, 15)
    page(im, 4, 0, 11, 6)
    im.rect(1, 6, 14, 11, LIGHT); im.frame(1, 6, 14, 11, BLACK)
    im.rect(4, 10, 11, 14, WHITE); im.frame(4, 10, 11, 14, BLACK)
    im.set(12, 8, GREEN)
    return im


def icon_about():
    im = Image(16, 15)
    im.disc(7.5, 7, 6.5, BLUE)
    im.rect(7, 3, 8, 4, WHITE); im.rect(7, 6, 8, 11, WHITE); im.rect(6, 6, 6, 6, WHITE); im.rect(6, 11, 9, 11, WHITE)
    return im


def bar_window(accent, where):
    im = Image(16, 15)
    im.rect(1, 1, 14, 13, WHITE); im.frame(1, 1, 14, 13, BLACK); im.rect(1, 1, 14, 3, NAVY)
    if where == "left":
        im.rect(2, 4, 6, 12, accent)
    elif where == "bottom":
        im.rect(2, 9, 13, 12, accent)
    elif where == "right":
        im.rect(9, 4, 13, 12, accent)
    return im


def icon_library():
    im = bar_window(ORANGE, "left")
    for y in (5, 7, 9, 11):
        im.line(8, y, 13, y, GREY)
    return im


def icon_search():
    im = bar_window(LIGHT, "left")
    im.disc(9, 7, 2.5, BLACK, ring=True); im.line(11, 9, 13, 11, BLACK)
    return im


def icon_properties():
    im = bar_window(LIGHT, "left")
    for y in (5, 7, 9, 11):
        im.line(3, y, 5, y, BLACK)
    im.line(8, 6, 13, 6, GREY); im.line(8, 9, 13, 9, GREY)
    return im


def icon_console():
    im = bar_window(BLACK, "bottom")
    im.line(3, 10, 4, 11, GREEN); im.line(6, 11, 8, 11, GREEN)
    return im


def icon_navigator():
    im = bar_window(LIGHT, "right")
    im.frame(10, 6, 12, 9, RED)
    return im


def icon_tabs():
    im = Image(16, 15)
    im.rect(1, 4, 14, 13, WHITE); im.frame(1, 4, 14, 13, BLACK)
    im.rect(1, 1, 6, 4, WHITE); im.frame(1, 1, 6, 4, BLACK); im.line(2, 4, 5, 4, WHITE)
    im.rect(7, 2, 12, 3, LIGHT); im.frame(7, 2, 12, 4, BLACK)
    return im


def icon_cascade():
    im = Image(16, 15)
    for o in (0, 3, 6):
        im.rect(1 + o, 1 + o, 9 + o, 8 + o, WHITE); im.frame(1 + o, 1 + o, 9 + o, 8 + o, BLACK)
        im.rect(2 + o, 2 + o, 8 + o, 2 + o, NAVY)
    return im


def icon_tile():
    im = Image(16, 15)
    for y0, y1 in ((1, 6), (8, 13)):
        im.rect(1, y0, 14, y1, WHITE); im.frame(1, y0, 14, y1, BLACK); im.rect(2, y0 + 1, 13, y0 + 1, NAVY)
    return im


def icon_start():
    im = Image(16, 15); im.tri([(4, 1), (13, 7), (4, 13)], GREEN); return im


def icon_step():
    im = Image(16, 15); im.tri([(2, 1), (10, 7), (2, 13)], GREEN); im.rect(11, 1, 13, 13, GREEN); return im


def icon_pause():
    im = Image(16, 15); im.rect(3, 2, 6, 12, BLUE); im.rect(9, 2, 12, 12, BLUE); return im


def icon_stop():
    im = Image(16, 15); im.rect(3, 2, 12, 11, RED); return im


def icon_profiling():
    im = Image(16, 15)
    im.line(1, 13, 14, 13, BLACK); im.line(1, 1, 1, 13, BLACK)
    im.rect(3, 8, 5, 12, BLUE); im.rect(7, 4, 9, 12, ORANGE); im.rect(11, 6, 13, 12, GREEN)
    return im


def strip(icons, path):
    im = Image(16 * len(icons), 15)
    for i, icon in enumerate(icons):
        im.blit(icon, 16 * i)
    im.png(path)


def app_icon(size):
    im = Image(size, size, CLEAR)
    s = size / 32.0
    def r(v):
        return int(round(v * s))
    im.rect(r(2), r(2), r(29), r(29), (32, 62, 32, 255))
    # three blocks joined by links
    for (x, y, c) in ((4, 6, ORANGE), (4, 19, BLUE), (19, 12, GREEN)):
        im.rect(r(x), r(y), r(x + 8), r(y + 7), c)
    im.line(r(12), r(9), r(19), r(15), WHITE)
    im.line(r(12), r(22), r(19), r(16), WHITE)
    return im


def doc_icon():
    im = Image(16, 16, CLEAR)
    page(im, 2, 0, 13, 15)
    for y in range(16):
        for x in range(16):
            if im.px[y][x] == KEY:
                im.px[y][x] = CLEAR
    im.rect(4, 6, 7, 8, ORANGE); im.rect(9, 10, 11, 12, GREEN); im.line(7, 7, 9, 11, BLACK)
    return im


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    # Toolbar 130: New, Open, Save, Save All | Cut, Copy, Paste | Undo, Redo | zoom box, Zoom In, Zoom Out | Print, About
    strip([icon_new(), icon_open(), icon_save(), icon_save_all(), icon_cut(), icon_copy(), icon_paste(), icon_undo(),
           icon_redo(), blank(), icon_zoom_in(), icon_zoom_out(), icon_print(), icon_about()],
          os.path.join(here, "bitmap_130.png"))
    # Toolbar 131: the five bars | tabs, cascade, tile
    strip([icon_library(), icon_search(), icon_properties(), icon_console(), icon_navigator(), icon_tabs(),
           icon_cascade(), icon_tile()], os.path.join(here, "bitmap_131.png"))
    # Toolbar 146: run-level box | Start, Step, Pause, Stop | time display | Profiling
    strip([blank(), icon_start(), icon_step(), icon_pause(), icon_stop(), blank(), icon_profiling()],
          os.path.join(here, "bitmap_146.png"))
    app_icon(32).png(os.path.join(here, "icon_128.png"))
    doc_icon().png(os.path.join(here, "icon_129.png"))
