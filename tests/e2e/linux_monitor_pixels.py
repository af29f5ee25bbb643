#!/usr/bin/env python3
"""Reads two screenshots of a saver over several monitors, taken a moment apart, and prints one
line a monitor: NAME lit=SHARE clock=N min_band=SHARE, then for each pair of monitors of
the same size the share of their pixels that differ.

  lit           the share of the monitor's pixels that differ from the background colour;
  clock         pixels of the clock's colour (the highlight at the clock's 0.9 over the
                background, within 8 a channel) in both shots at once: the rain moves, the
                clock stays, its digits drawn from one font at one opacity;
  min_band      the smallest lit share of the monitor's 64-pixel-wide columns (a strip without
                rain shows as 0).

Usage: linux_monitor_pixels.py FIRST.png SECOND.png BACKGROUND_HEX HIGHLIGHT_HEX NAME=WxH+X+Y...
The pictures are read through ImageMagick (/usr/bin/convert) as raw RGB."""
import subprocess
import sys


def read_rgb(path):
    size = subprocess.run(["/usr/bin/convert", path, "-format", "%w %h", "info:"],
                          check=True, capture_output=True, text=True).stdout.split()
    data = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"],
                          check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), data


def parse_monitor(text):
    name, geometry = text.split("=")
    size, x, y = geometry.split("+")
    w, h = size.split("x")
    return name, int(w), int(h), int(x), int(y)


def main():
    first, second, hexcolour, hexhighlight = sys.argv[1:5]
    monitors = [parse_monitor(m) for m in sys.argv[5:]]
    width, _, a = read_rgb(first)
    _, _, b = read_rgb(second)
    bg = bytes.fromhex(hexcolour.lstrip("#"))
    highlight = bytes.fromhex(hexhighlight.lstrip("#"))
    clock = [0.9 * h + 0.1 * g for h, g in zip(highlight, bg)]

    def is_clock(p):
        return all(abs(p[c] - clock[c]) <= 8 for c in range(3))
    crops = {}
    for name, w, h, x0, y0 in monitors:
        lit = still = 0
        bands = [0] * ((w + 63) // 64)
        rows = []
        for y in range(y0, y0 + h):
            start = (y * width + x0) * 3
            row = a[start:start + w * 3]
            rows.append(row)
            other = b[start:start + w * 3]
            for i in range(w):
                p = row[i * 3:i * 3 + 3]
                if p != bg:
                    lit += 1
                    bands[i // 64] += 1
                if is_clock(p) and is_clock(other[i * 3:i * 3 + 3]):
                    still += 1
        band_shares = [bands[k] / (h * min(64, w - k * 64)) for k in range(len(bands))]
        print(f"{name} lit={lit / (w * h):.4f} clock={still} min_band={min(band_shares):.4f}")
        crops[name] = (w, h, rows)
    names = list(crops)
    for i, m in enumerate(names):
        for n in names[i + 1:]:
            if crops[m][:2] != crops[n][:2]:
                continue
            w, h = crops[m][:2]
            differ = sum(1 for r, s in zip(crops[m][2], crops[n][2])
                         for k in range(w) if r[k * 3:k * 3 + 3] != s[k * 3:k * 3 + 3])
            print(f"{m}~{n} differ={differ / (w * h):.4f}")


main()
