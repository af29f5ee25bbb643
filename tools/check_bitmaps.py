#!/usr/bin/python3
"""Checks the committed bitmaps and icon, and draws contact sheets to look at.

    /usr/bin/python3 tools/check_bitmaps.py [SHEET_DIR]

Decodes every file with ImageMagick (/usr/bin/convert) and, as a second
opinion, with Pillow, so a fault of our own BMP writer cannot hide; walks the
RLE8 streams by their rules; and matches the text strip's letters and digits
and the code strip's digits against ImageMagick's own rendering of the same
font. Prints one line per check and exits non-zero when one fails. The sheets
(PNG, 4x) go to SHEET_DIR, /tmp/sorvane-sheets by default.
"""

import os
import struct
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_bitmaps  # noqa: E402  (only for the font sizes and stretch it drew with)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BITMAPS = os.path.join(ROOT, "resources", "bitmaps")
ICON = os.path.join(ROOT, "resources", "icons", "sorvane3d.ico")
CONVERT = "/usr/bin/convert"
MONO_FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"
CELL, CELLS = 32, 96

failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def bitmap_path(resource_id):
    names = [n for n in os.listdir(BITMAPS) if n.startswith(f"{resource_id}-") and n.endswith(".bmp")]
    check(len(names) == 1, f"exactly one bitmap {resource_id}-*.bmp ({names})")
    return os.path.join(BITMAPS, names[0]) if names else None


def magick_pixels(path, channels):
    """(width, height, bytes top row first) as ImageMagick decodes the file."""
    size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path + "[0]"],
                          check=True, capture_output=True, text=True).stdout.split()
    raw = subprocess.run([CONVERT, path + "[0]", "-depth", "8", ("gray:-" if channels == 1 else "rgb:-")],
                         check=True, capture_output=True).stdout
    return int(size[0]), int(size[1]), raw


def read_header(path):
    data = open(path, "rb").read()
    (magic, file_size, _, _, offset) = struct.unpack_from("<2sIHHI", data, 0)
    (header_size, width, height, planes, bpp, compression, image_size, _, _, used, _) = \
        struct.unpack_from("<IiiHHIIiiII", data, 14)
    return {"data": data, "magic": magic, "file_size": file_size, "offset": offset,
            "header_size": header_size, "width": width, "height": height, "planes": planes,
            "bpp": bpp, "compression": compression, "image_size": image_size, "used": used}


def rle8_problems(header):
    """Walks a BI_RLE8 stream; returns a list of rule violations (empty when sound)."""
    data = header["data"]
    pos, end = header["offset"], header["offset"] + header["image_size"]
    width, height = header["width"], header["height"]
    problems, x, rows = [], 0, 0
    while pos + 1 < end:
        count, value = data[pos], data[pos + 1]
        pos += 2
        if count > 0:
            x += count
        elif value == 0:
            if x != width:
                problems.append(f"row {rows} holds {x} pixels")
            x, rows = 0, rows + 1
        elif value == 1:
            break
        elif value == 2:
            problems.append("delta escape")
            pos += 2
        else:
            if value < 3:
                problems.append(f"absolute run of {value}")
            pos += value + (value & 1)
            x += value
        if x > width:
            problems.append(f"row {rows} overflows")
    else:
        problems.append("no end-of-bitmap escape")
    if pos != end:
        problems.append(f"stream ends at {pos}, image size says {end}")
    if rows != height:
        problems.append(f"{rows} rows, header says {height}")
    return problems


def cell(pixels, k, width=CELL * CELLS):
    return [pixels[y * width + k * CELL + x] for y in range(CELL) for x in range(CELL)]


def ink_box(values, width, height, threshold=128):
    xs = [i % width for i, v in enumerate(values) if v >= threshold]
    ys = [i // width for i, v in enumerate(values) if v >= threshold]
    if not xs:
        return None
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def shape(values, width, height):
    """The set of body pixels, moved so its ink box starts at (0, 0)."""
    box = ink_box(values, width, height)
    if box is None:
        return frozenset()
    return frozenset((i % width - box[0], i // width - box[1])
                     for i, v in enumerate(values) if v >= 128)


def reference_shape(char, point_size, stretch=1.0):
    """The character as ImageMagick renders the same font, white on black,
    widened by stretch."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "ref.gray")
        subprocess.run([CONVERT, "-background", "black", "-fill", "white", "-font", MONO_FONT,
                        "-pointsize", str(point_size), "label:" + char,
                        "-resize", f"{stretch * 100:.3f}x100%!", "-depth", "8",
                        "-format", "%w %h", "-write", "info:" + out + ".size", "gray:" + out],
                       check=True, capture_output=True)
        w, h = map(int, open(out + ".size").read().split())
        return shape(open(out, "rb").read(), w, h)


def overlap(a, b):
    """The best intersection over union of two shapes, shifted by up to 2 pixels."""
    best = 0.0
    for dx in range(-2, 3):
        for dy in range(-2, 3):
            moved = frozenset((x + dx, y + dy) for x, y in a)
            best = max(best, len(moved & b) / max(1, len(moved | b)))
    return best


def check_identities(pixels, cells_and_chars, point_size, what, stretch=1.0):
    refs = {ch: reference_shape(ch, point_size, stretch) for _, ch in cells_and_chars}
    wrong = []
    for k, ch in cells_and_chars:
        got = shape(cell(pixels, k), CELL, CELL)
        best = max(refs, key=lambda r: overlap(got, refs[r]))
        if best != ch:
            wrong.append(f"cell {k} looks like {best!r}, not {ch!r}")
    check(not wrong, f"{what}: each cell matches its own character best {wrong[:5]}")


def check_strip(resource_id, sheet_dir):
    path = bitmap_path(resource_id)
    if path is None:
        return None
    header = read_header(path)
    check(header["magic"] == b"BM" and header["file_size"] == len(header["data"]),
          f"{resource_id}: BMP signature and file size")
    check((header["width"], header["height"], header["bpp"], header["compression"]) == (3072, 32, 8, 1),
          f"{resource_id}: 3072 x 32, bottom-up, 8-bit, BI_RLE8")
    palette = header["data"][54:header["offset"]]
    greys = all(palette[i] == palette[i + 1] == palette[i + 2] for i in range(0, len(palette), 4))
    check(greys and len(palette) // 4 in (header["used"], 256), f"{resource_id}: palette of greys")
    problems = rle8_problems(header)
    check(not problems, f"{resource_id}: RLE8 stream follows the rules {problems[:3]}")
    width, height, pixels = magick_pixels(path, 1)
    pil = Image.open(path).convert("L").tobytes()
    check(pil == pixels, f"{resource_id}: ImageMagick and Pillow decode the same pixels")
    sheet(pixels, os.path.join(sheet_dir, f"{resource_id}-strip.png"))
    return pixels


def body_and_glow(values):
    body = sum(1 for v in values if v >= 200)
    glow = sum(1 for v in values if 8 <= v < 100)
    return body, glow, max(values)


def check_code_strip(pixels):
    blanks = [max(cell(pixels, k)) for k in (0, 78)]
    check(max(blanks) <= 8, f"102: cells 0 and 78 are blank (max levels {blanks})")
    unused = max(max(cell(pixels, k)) for k in range(79, CELLS))
    check(unused == 0, f"102: cells 79..95 are black (max level {unused})")
    check_glyph_cells(pixels, range(1, 78), "102")
    off_centre = []
    for k in range(1, 78):
        box = ink_box(cell(pixels, k), CELL, CELL)
        cx, cy = (box[0] + box[2]) / 2, (box[1] + box[3]) / 2
        if abs(cx - 16) > 1.5 or abs(cy - 16) > 1.5:
            off_centre.append(k)
    check(not off_centre, f"102: every sign is centred in its cell {off_centre}")
    check_identities(pixels, [(63 + d, str(d)) for d in range(10)], make_bitmaps.CODE_MONO_SIZE, "102 digits")


def check_glyph_cells(pixels, cells, what):
    weak, dull, edges = [], [], []
    for k in cells:
        values = cell(pixels, k)
        body, glow, peak = body_and_glow(values)
        if peak < 250 or body < 12:
            weak.append(k)
        if glow < body / 2:
            dull.append(k)
        ring = [values[i] for i in range(CELL * CELL)
                if i % CELL in (0, CELL - 1) or i // CELL in (0, CELL - 1)]
        if max(ring) > 48:
            edges.append(k)
    check(not weak, f"{what}: every glyph has a white body {weak}")
    check(not dull, f"{what}: every glyph has a glow around it {dull}")
    check(not edges, f"{what}: no glyph runs into its cell's edge {edges}")


def check_font_strip(pixels):
    space = max(cell(pixels, 0))
    check(space <= 8, f"103: cell 0 (space) is blank (max level {space})")
    check(cell(pixels, 95) == cell(pixels, 94), "103: cell 95 repeats the tilde of cell 94")
    check_glyph_cells(pixels, [k for k in range(1, 95) if chr(32 + k) not in ".,'`-"], "103")
    alnum = [(ord(ch) - 32, ch) for ch in "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"]
    check_identities(pixels, alnum, make_bitmaps.TEXT_SIZE, "103 letters and digits", make_bitmaps.TEXT_STRETCH)
    # Text sits on one baseline: the bottoms of flat-footed letters agree.
    bottoms = {ink_box(cell(pixels, ord(ch) - 32), CELL, CELL)[3] for ch in "AHKMNXhkmnx"}
    check(len(bottoms) == 1, f"103: letters share one baseline (bottoms {sorted(bottoms)})")


def check_small(resource_id):
    path = bitmap_path(resource_id)
    if path is None:
        return
    width, height, pixels = magick_pixels(path, 3)
    check((width, height) == (3, 3), f"{resource_id}: 3 x 3 pixels")
    check(pixels[0:3] == b"\0\0\0" and max(pixels) > 0, f"{resource_id}: black key corner, something lit")


def check_title(sheet_dir):
    path = bitmap_path(105)
    if path is None:
        return
    width, height, pixels = magick_pixels(path, 3)
    check((width, height) == (256, 128), "105: 256 x 128")

    def px(x, y):
        i = (y * width + x) * 3
        return tuple(pixels[i:i + 3])
    key = px(0, 0)
    corners = [px(x, y) for x in (0, 1, 2, width - 3, width - 2, width - 1)
               for y in (0, 1, 2, height - 3, height - 2, height - 1)]
    check(all(c == key for c in corners) and max(key) < 40, f"105: dark key colour {key} at every corner")
    greener = sum(1 for i in range(0, len(pixels), 3) if pixels[i + 1] > 150 and pixels[i + 1] > pixels[i] + 40)
    check(greener > 1500, f"105: bright green artwork ({greener} pixels)")
    Image.frombytes("RGB", (width, height), pixels).resize((width * 4, height * 4), Image.NEAREST) \
        .save(os.path.join(sheet_dir, "105-title.png"))


def check_icon(sheet_dir):
    ok = os.path.exists(ICON)
    check(ok, "icon exists")
    if not ok:
        return
    data = open(ICON, "rb").read()
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    sizes = []
    for n in range(count):
        w, h, _, _, planes, bpp, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * n)
        sizes.append(w or 256)
        check(offset + length <= len(data) and bpp == 32, f"icon entry {w or 256}: 32-bit, inside the file")
    check((reserved, kind) == (0, 1) and sorted(sizes) == [16, 32, 48, 256], f"icon holds 16, 32, 48, 256 ({sizes})")
    tiles = []
    for n in range(count):
        out = subprocess.run([CONVERT, f"{ICON}[{n}]", "png:-"], check=True, capture_output=True).stdout
        with tempfile.NamedTemporaryFile(suffix=".png") as f:
            f.write(out)
            f.flush()
            image = Image.open(f.name).convert("RGBA")
            image.load()
        r, g, b, a = image.split()
        check(g.getextrema()[1] > 180 and r.getextrema()[1] < g.getextrema()[1],
              f"icon {image.width}: green glyphs")
        tiles.append(image)
    row = Image.new("RGBA", (sum(max(256, t.width) for t in tiles), 256), (64, 64, 64, 255))
    x = 0
    for t in tiles:
        scale = 256 // t.width
        big = t.resize((t.width * scale, t.height * scale), Image.NEAREST)
        row.alpha_composite(big, (x, 0))
        x += 256
    row.save(os.path.join(sheet_dir, "icon.png"))


def sheet(pixels, path):
    """A strip as 4 rows of 24 cells with grid lines, scaled 4x."""
    strip = Image.frombytes("L", (CELL * CELLS, CELL), bytes(pixels))
    grid = Image.new("L", (24 * (CELL + 2), 4 * (CELL + 2)), 60)
    for k in range(CELLS):
        grid.paste(strip.crop((k * CELL, 0, (k + 1) * CELL, CELL)),
                   ((k % 24) * (CELL + 2) + 1, (k // 24) * (CELL + 2) + 1))
    grid.resize((grid.width * 4, grid.height * 4), Image.NEAREST).save(path)


def main():
    sheet_dir = sys.argv[1] if len(sys.argv) > 1 else "/tmp/sorvane-sheets"
    os.makedirs(sheet_dir, exist_ok=True)
    code = check_strip(102, sheet_dir)
    if code is not None:
        check_code_strip(code)
    text = check_strip(103, sheet_dir)
    if text is not None:
        check_font_strip(text)
    check_small(101)
    check_small(106)
    check_title(sheet_dir)
    check_icon(sheet_dir)
    print(f"{len(failures)} failed; contact sheets in {sheet_dir}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
