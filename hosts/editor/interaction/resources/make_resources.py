#!/usr/bin/env python3
"""Draws the pictures of the block interaction widgets and enciphers their text
resources (run by hand; the files it writes are kept in the repository):
bitmap_151.png, the About box's side banner (73 x 246); bitmap_152.png, its
emblem (48 x 48); icon_162.png and icon_163.png, the bool generator button's
two images (16 x 16); tq_scrambled_txt_155.bin and tq_scrambled_txt_156.bin,
credits.txt and license.txt enciphered with the key the editor reads them with
(each byte XOR the key's byte at the same place modulo its length)."""
import os
import sys

KEY = b"Qevra.Editor.Texts"  # kTextResourceKey in interaction_resources.cpp

here = os.path.dirname(os.path.abspath(__file__))
# The drawing of the frame's pictures.
sys.path.insert(0, os.path.join(here, "..", "..", "frame", "resources"))
from make_images import CLEAR, Image  # noqa: E402


def mix(a, b, t):
    return tuple(round(a[i] + (b[i] - a[i]) * t) for i in range(3)) + (255,)


NIGHT = (16, 32, 72, 255)
TEAL = (20, 130, 140, 255)
WHITE = (255, 255, 255, 255)
AMBER = (250, 180, 40, 255)
DARK = (40, 40, 40, 255)
GREY = (150, 150, 150, 255)
PALE = (225, 225, 225, 255)


def node(im, x, y, w, h, fill):
    """A block: a filled box with a light edge, a pin on either side."""
    im.rect(x, y, x + w, y + h, fill)
    im.rect(x, y, x + w, y, WHITE)
    im.rect(x - 2, y + h // 2 - 1, x - 1, y + h // 2 + 1, WHITE)
    im.rect(x + w + 1, y + h // 2 - 1, x + w + 2, y + h // 2 + 1, WHITE)


def banner():
    """A column of blocks joined by links on a night-to-teal gradient."""
    w, h = 73, 246
    im = Image(w, h, CLEAR)
    for y in range(h):
        im.rect(0, y, w - 1, y, mix(NIGHT, TEAL, y / (h - 1)))
    nodes = [(14, 26), (40, 62), (12, 104), (42, 146), (16, 188)]
    for (x0, y0), (x1, y1) in zip(nodes, nodes[1:]):
        # A link from the right pin of one block down to the left pin of the next.
        ax, ay, bx, by = x0 + 19, y0 + 6, x1 - 3, y1 + 6
        mid = (ay + by) // 2
        im.line(ax, ay, ax + 4, ay, AMBER)
        im.line(ax + 4, ay, ax + 4, mid, AMBER)
        im.line(ax + 4, mid, bx - 4, mid, AMBER)
        im.line(bx - 4, mid, bx - 4, by, AMBER)
        im.line(bx - 4, by, bx, by, AMBER)
    for i, (x, y) in enumerate(nodes):
        node(im, x, y, 16, 12, AMBER if i == 2 else mix(NIGHT, WHITE, 0.35))
    return im


def emblem():
    """Three blocks in a loop inside a rounded square."""
    im = Image(48, 48, CLEAR)
    for y in range(48):
        for x in range(48):
            cx, cy = min(max(x + 0.5, 8), 40), min(max(y + 0.5, 8), 40)
            if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= 64:
                im.set(x, y, mix(NIGHT, TEAL, (x + y) / 94))
    im.line(14, 15, 33, 15, AMBER)
    im.line(33, 15, 24, 32, AMBER)
    im.line(24, 32, 14, 15, AMBER)
    for x, y in ((14, 15), (33, 15), (24, 32)):
        im.rect(x - 5, y - 4, x + 5, y + 4, WHITE)
        im.rect(x - 4, y - 3, x + 4, y + 3, AMBER if (x, y) == (24, 32) else PALE)
    return im


def toggle(lit):
    """A round switch lamp: lit (the image under the pointer) or at rest."""
    im = Image(16, 16, CLEAR)
    im.disc(7.5, 7.5, 7.2, DARK)
    im.disc(7.5, 7.5, 6.2, AMBER if lit else GREY)
    im.disc(6, 6, 2, WHITE if lit else PALE)
    return im


banner().png(os.path.join(here, "bitmap_151.png"))
emblem().png(os.path.join(here, "bitmap_152.png"))
toggle(True).png(os.path.join(here, "icon_162.png"))
toggle(False).png(os.path.join(here, "icon_163.png"))
for source, rid in (("credits.txt", 155), ("license.txt", 156)):
    with open(os.path.join(here, source), "rb") as f:
        text = f.read()
    scrambled = bytes(b ^ KEY[i % len(KEY)] for i, b in enumerate(text))
    with open(os.path.join(here, "tq_scrambled_txt_%d.bin" % rid), "wb") as f:
        f.write(scrambled)
