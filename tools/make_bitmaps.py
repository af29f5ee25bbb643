#!/usr/bin/python3
"""Draws the saver's bitmaps and its icon from free fonts.

Writes resources/bitmaps/{101,102,103,105,106}-*.bmp and resources/icons/sorvane3d.ico.
Run it with Debian's Python (it needs python3-pil and the fonts that
`scripts/install-deps --tools` installs):

    /usr/bin/python3 tools/make_bitmaps.py

The output is deterministic: the same fonts and Pillow give the same bytes.
"""

import io
import math
import os
import struct
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BITMAPS = os.path.join(ROOT, "resources", "bitmaps")
ICONS = os.path.join(ROOT, "resources", "icons")

KANA_FONT = ("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 5)  # Noto Sans Mono CJK JP Bold
MONO_FONT = ("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf", 0)
SANS_FONT = ("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0)

CELL = 32       # glyph cells are 32 x 32 pixels
CELLS = 96      # both strips hold 96 cells side by side
SS = 8          # glyphs are drawn at 8x and box-filtered down, for clean edges

# Half-width katakana are drawn about half a cell wide; widened by this much they
# read as the tall, narrow signs of the rain.
KANA_STRETCH = 1.4

# Code strip cells 1..53: the 46 full-size half-width katakana (the small ones
# and the long-vowel bar are dropped: they repeat or vanish at this size), about
# half of them mirrored, then seven favourites again in the other orientation.
# Each entry is (character, mirrored).
KANA_SIGNS = [
    ("ｦ", True), ("ｱ", False), ("ｲ", True), ("ｳ", False), ("ｴ", False),
    ("ｵ", True), ("ｶ", False), ("ｷ", True), ("ｸ", True), ("ｹ", True),
    ("ｺ", False), ("ｻ", True), ("ｼ", True), ("ｽ", True), ("ｾ", True),
    ("ｿ", True), ("ﾀ", True), ("ﾁ", False), ("ﾂ", True), ("ﾃ", False),
    ("ﾄ", False), ("ﾅ", True), ("ﾆ", False), ("ﾇ", True), ("ﾈ", False),
    ("ﾉ", True), ("ﾊ", False), ("ﾋ", True), ("ﾌ", True), ("ﾍ", False),
    ("ﾎ", True), ("ﾏ", False), ("ﾐ", True), ("ﾑ", False), ("ﾒ", True),
    ("ﾓ", False), ("ﾔ", False), ("ﾕ", False), ("ﾖ", True), ("ﾗ", False),
    ("ﾘ", True), ("ﾙ", True), ("ﾚ", True), ("ﾛ", False), ("ﾜ", True),
    ("ﾝ", False),
    ("ｸ", False), ("ﾀ", False), ("ｼ", False), ("ﾘ", False), ("ﾇ", False),
    ("ﾑ", True), ("ﾔ", True),
]
CODE_SYMBOLS = [":", ".", "\"", "=", "*", "+", "<", ">", "¦"]   # cells 54..62
CODE_DIGITS = "0123456789"                                      # cells 63..72
# Cells 73..77: (character, horizontal scale, vertical scale, emboldened). The
# full-width signs are a whole cell wide in the font, so they are narrowed to
# stand like the katakana (about 18 x 23 pixels) and thickened to match their strokes.
CODE_EXTRAS = [("日", 0.79, 0.9, True), ("ヰ", 0.73, 0.93, True), ("ヱ", 0.72, 0.97, True),
               ("｢", KANA_STRETCH, 1.0, False), ("｣", KANA_STRETCH, 1.0, False)]

# Font sizes (the em, in pixels at 1x), chosen so the glow still fits inside the cell.
KANA_SIZE = 29      # font size of the katakana and the extra signs
CODE_MONO_SIZE = 30  # font size of the code strip's digits and symbols
TEXT_SIZE = 27      # font size of the text strip
# Text is drawn with a pen advance of three quarters of a cell; widened by this
# much the letters fill that pitch instead of standing apart.
TEXT_STRETCH = 1.2

# Tone of a glyph: the body runs from EDGE_GREY on thin parts to white in the
# core; the glow is a blur of the body of radius GLOW_SIGMA at GLOW_GAIN.
EDGE_GREY = 0.80
GLOW_SIGMA = 1.7
GLOW_GAIN = 0.72
FLOOR = 3           # levels below this become black, so the ground is clean


def load_font(face, size):
    path, index = face
    if not os.path.exists(path):
        sys.exit(f"missing font {path}: run scripts/install-deps --tools")
    return ImageFont.truetype(path, size, index=index)


# ---------------------------------------------------------------- glyph cells

def ink(font, text, xscale=1.0, yscale=1.0, mirror=False):
    """The glyph's coverage at SS x, cropped to its ink; None when it has none."""
    size = font.size * 3
    canvas = Image.new("L", (size, size), 0)
    ImageDraw.Draw(canvas).text((size // 2, size // 2), text, font=font, fill=255, anchor="mm")
    box = canvas.getbbox()
    if box is None:
        return None
    glyph = canvas.crop(box)
    if xscale != 1.0 or yscale != 1.0:
        glyph = glyph.resize((max(1, round(glyph.width * xscale)), max(1, round(glyph.height * yscale))),
                             Image.LANCZOS)
    if mirror:
        glyph = glyph.transpose(Image.FLIP_LEFT_RIGHT)
    return glyph


def embolden(glyph):
    """The glyph with its strokes a quarter pixel thicker on each side."""
    padded = Image.new("L", (glyph.width + 4, glyph.height + 4), 0)
    padded.paste(glyph, (2, 2))
    return padded.filter(ImageFilter.MaxFilter(5))


def centred_cell(glyph):
    """An SS x cell with the glyph's ink centred in it."""
    side = CELL * SS
    cell = Image.new("L", (side, side), 0)
    if glyph is not None:
        cell.paste(glyph, ((side - glyph.width) // 2, (side - glyph.height) // 2))
    return cell


def text_cell(font, char, baseline):
    """An SS x cell with a text character on the shared baseline, centred on its
    advance and widened by TEXT_STRETCH."""
    side = CELL * SS
    narrow = round(side / TEXT_STRETCH)
    cell = Image.new("L", (narrow, side), 0)
    # The baseline on a whole output pixel, so the feet of the letters come out crisp.
    ImageDraw.Draw(cell).text(((narrow - font.getlength(char)) / 2, round(baseline / SS) * SS),
                              char, font=font, fill=255, anchor="ls")
    return cell.resize((side, side), Image.LANCZOS)


def blur_pass(values, width, height, kernel, step, length):
    """One direction of the blur: `step` apart within lines of `length` samples."""
    radius = len(kernel) // 2
    out = [0.0] * (width * height)
    for index in range(width * height):
        pos = (index // step) % length
        acc = 0.0
        for i, k in enumerate(kernel):
            other = pos + i - radius
            if 0 <= other < length:
                acc += k * values[index + (other - pos) * step]
        out[index] = acc
    return out


def gaussian(values, width, height, sigma):
    """Separable Gaussian blur of a row-major float list (zero outside)."""
    radius = int(math.ceil(sigma * 3))
    kernel = [math.exp(-(i * i) / (2 * sigma * sigma)) for i in range(-radius, radius + 1)]
    total = sum(kernel)
    kernel = [k / total for k in kernel]
    rows = blur_pass(values, width, height, kernel, 1, width)
    return blur_pass(rows, width, height, kernel, width, height)


def shade(cell):
    """Turns an SS x coverage cell into the final 32 x 32 grey levels (row-major bytes).

    The body is light grey where strokes are thin or at their rims and white in
    their core; a dimmer blur of it lies under it as the glow.
    """
    coverage = [v / 255.0 for v in cell.resize((CELL, CELL), Image.BOX).getdata()]
    # How deep inside a stroke a pixel is: a small blur of the coverage.
    core = gaussian(coverage, CELL, CELL, 0.9)
    glow = gaussian(coverage, CELL, CELL, GLOW_SIGMA)
    levels = bytearray(CELL * CELL)
    for i, c in enumerate(coverage):
        body = c * (EDGE_GREY + (1.0 - EDGE_GREY) * min(1.0, core[i] * 1.3))
        value = body + GLOW_GAIN * glow[i] * (1.0 - c)
        level = int(round(min(1.0, value) * 255))
        levels[i] = level if level >= FLOOR else 0
    return levels


def strip(cells):
    """Lays CELLS cells (each 32 x 32 bytes or None for black) side by side, top row first."""
    width = CELL * CELLS
    pixels = bytearray(width * CELL)
    for k, levels in enumerate(cells):
        if levels is None:
            continue
        for y in range(CELL):
            start = y * width + k * CELL
            pixels[start:start + CELL] = levels[y * CELL:(y + 1) * CELL]
    return pixels


def code_strip():
    kana = load_font(KANA_FONT, KANA_SIZE * SS)
    mono = load_font(MONO_FONT, CODE_MONO_SIZE * SS)
    glyphs = [ink(kana, ch, KANA_STRETCH, mirror=mirror) for ch, mirror in KANA_SIGNS]
    glyphs += [ink(mono, ch) for ch in CODE_SYMBOLS]
    glyphs += [ink(mono, ch) for ch in CODE_DIGITS]
    for ch, xscale, yscale, bold in CODE_EXTRAS:
        glyph = ink(kana, ch, xscale, yscale)
        glyphs.append(embolden(glyph) if bold else glyph)
    assert len(glyphs) == 77
    cells = [None] + [shade(centred_cell(g)) for g in glyphs] + [None] * (CELLS - 78)
    return strip(cells)


def text_baseline(font):
    """The baseline (SS x pixels from the cell top) that centres the ink of all of ASCII."""
    top, bottom = 0, 0
    for code in range(33, 127):
        box = font.getbbox(chr(code), anchor="ls")
        top, bottom = min(top, box[1]), max(bottom, box[3])
    return (CELL * SS - (bottom - top)) / 2 - top


def font_strip():
    font = load_font(MONO_FONT, TEXT_SIZE * SS)
    baseline = text_baseline(font)
    cells = []
    for k in range(CELLS):
        code = 32 + k
        char = "~" if code == 127 else chr(code)
        cells.append(shade(text_cell(font, char, baseline)))
    return strip(cells)


# ---------------------------------------------------------------- BMP files

def grey_palette():
    return b"".join(bytes((i, i, i, 0)) for i in range(256))


def rle8_row(row):
    """One row in BI_RLE8: runs of a repeated index, and literal stretches of at least 3."""
    out = bytearray()
    literal = bytearray()

    def flush_literal():
        data = literal
        while data:
            chunk, data = data[:255], data[255:]
            if len(chunk) < 3:
                # Literal runs need at least 3 bytes; shorter ones go as runs of one.
                for b in chunk:
                    out.extend((1, b))
            else:
                out.extend((0, len(chunk)))
                out.extend(chunk)
                if len(chunk) % 2:
                    out.append(0)  # literal runs are padded to 16 bits
        literal.clear()

    i = 0
    while i < len(row):
        run = 1
        while i + run < len(row) and row[i + run] == row[i] and run < 255:
            run += 1
        if run >= 3:
            flush_literal()
            out.extend((run, row[i]))
        else:
            literal.extend(row[i:i + run])
        i += run
    flush_literal()
    out.extend((0, 0))  # end of line
    return out


def bmp_headers(width, height, bpp, compression, image_size, palette):
    offset = 14 + 40 + len(palette)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bpp, compression, image_size,
                       2835, 2835, len(palette) // 4, 0)
    file_header = b"BM" + struct.pack("<IHHI", offset + image_size, 0, 0, offset)
    return file_header + info + palette


def write_rle8(path, width, height, pixels, palette):
    """An 8-bit BMP, run-length coded, bottom-up; pixels are palette indices, top row first,
    and palette is the BMP's colour table (4 bytes an entry: blue, green, red, 0)."""
    data = bytearray()
    for y in range(height - 1, -1, -1):
        data += rle8_row(pixels[y * width:(y + 1) * width])
    data += bytes((0, 1))  # end of bitmap
    write_file(path, bmp_headers(width, height, 8, 1, len(data), palette) + data)


def write_rle8_grey(path, width, height, pixels):
    """An 8-bit grey BMP (index = grey level), run-length coded, bottom-up."""
    write_rle8(path, width, height, pixels, grey_palette())


def write_rgb24(path, image):
    """A 24-bit BMP, bottom-up, rows padded to 4 bytes."""
    width, height = image.size
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = image.getpixel((x, y))
            row += bytes((b, g, r))
        data += row + bytes(stride - len(row))
    write_file(path, bmp_headers(width, height, 24, 0, len(data), b"") + data)


def write_file(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)
    print(f"wrote {os.path.relpath(path, ROOT)} ({len(data)} bytes)")


# ---------------------------------------------------------------- small images

# The two 3 x 3 images: a soft dot and a bright plus, grey on black. Their
# corners stay black because the top-left pixel is the key colour.
def small_image(centre, arms):
    image = Image.new("RGB", (3, 3), (0, 0, 0))
    image.putpixel((1, 1), (centre,) * 3)
    for xy in ((1, 0), (0, 1), (2, 1), (1, 2)):
        image.putpixel(xy, (arms,) * 3)
    return image


# ---------------------------------------------------------------- rain motif

def glyph_sprite(code_pixels, k, side):
    """Code strip cell k, glow included, scaled to side x side (mode L)."""
    cell = Image.frombytes("L", (CELL * CELLS, CELL), bytes(code_pixels)).crop((k * CELL, 0, (k + 1) * CELL, CELL))
    return cell.resize((side, side), Image.LANCZOS)


def draw_column(layer, sprite_of, x, head_y, pitch, length, head, trail, strength, rng, head_gain=1.0, falloff=1.3):
    """Adds one falling column to an RGB float layer: a whitish head at head_y
    (its glyph's top edge) and `length` glyphs above it fading out upwards."""
    width, height = layer["size"]
    for j in range(length + 1):
        y = head_y - j * pitch
        if y + pitch <= 0:
            break
        sprite = sprite_of(1 + rng.randrange(77))
        colour = head if j == 0 else trail
        fade = strength * (head_gain if j == 0 else 0.8 * (1.0 - j / (length + 1)) ** falloff)
        for sy in range(sprite.height):
            py = y + sy
            if not 0 <= py < height:
                continue
            for sx in range(sprite.width):
                px = x + sx
                v = sprite.getpixel((sx, sy))
                if v == 0 or not 0 <= px < width:
                    continue
                i = py * width + px
                for c in range(3):
                    layer["rgb"][c][i] += colour[c] * fade * v / 255.0


def new_layer(width, height):
    return {"size": (width, height), "rgb": [[0.0] * (width * height) for _ in range(3)]}


# ---------------------------------------------------------------- title artwork

TITLE_SIZE = (256, 128)
TITLE_GROUND = (2, 14, 10)        # the key colour: every corner is exactly this
TITLE_TEXT_TOP = (200, 255, 215)  # "SORVANE" runs from this at the top ...
TITLE_TEXT_BOTTOM = (40, 225, 120)  # ... to this at the bottom
TITLE_3D = (70, 235, 215)
TITLE_GLOW = (0, 255, 140)


def text_mask(text, font_face, height, spacing, canvas):
    """Coverage (mode L, canvas size) of text in capitals `height` pixels tall,
    letter-spaced, centred; returns the mask and its ink box."""
    w, h = canvas
    font = load_font(font_face, 100)
    cap = font.getbbox("H", anchor="ls")
    size = round(100 * height / (cap[3] - cap[1]))
    font = load_font(font_face, size * 4)
    advance = sum(font.getlength(ch) for ch in text) + spacing * 4 * (len(text) - 1)
    big = Image.new("L", (w * 4, h * 4), 0)
    draw = ImageDraw.Draw(big)
    x = (w * 4 - advance) / 2
    for ch in text:
        draw.text((x, h * 2 + height * 2), ch, font=font, fill=255, anchor="ls")
        x += font.getlength(ch) + spacing * 4
    mask = big.resize((w, h), Image.BOX)
    return mask, mask.getbbox()


def place(mask, box, centre_y):
    """The mask moved up or down so its ink box is centred on row centre_y; returns it and the moved box."""
    dy = centre_y - (box[1] + box[3]) // 2
    moved = Image.new("L", mask.size, 0)
    moved.paste(mask, (0, dy))
    return moved, (box[0], box[1] + dy, box[2], box[3] + dy)


def title_image(code_pixels, rng):
    w, h = TITLE_SIZE
    sprites = {}

    def sprite_of(k):
        if k not in sprites:
            sprites[k] = glyph_sprite(code_pixels, k, 13)
        return sprites[k]

    rain = new_layer(w, h)
    x = 6
    while x < w - 10:
        draw_column(rain, sprite_of, x, rng.randrange(10, h + 20), 13, rng.randrange(3, 9),
                    (170, 255, 195), (0, 200, 90), 0.35 + 0.25 * rng.random(), rng, head_gain=1.8)
        x += 14 + rng.randrange(8)

    name, name_box = text_mask("SORVANE", SANS_FONT, 30, 3, (w, h))
    name, (_, top, _, bottom) = place(name, name_box, 50)
    three, three_box = text_mask("3D", SANS_FONT, 24, 4, (w, h))
    three, _ = place(three, three_box, 94)
    letters = ImageChops.lighter(name, three)
    glow = letters.filter(ImageFilter.GaussianBlur(4))
    shadow = letters.filter(ImageFilter.GaussianBlur(7))

    image = Image.new("RGB", (w, h))
    out = []
    for y in range(h):
        t = min(1.0, max(0.0, (y - top) / max(1, bottom - top)))
        fill = [TITLE_TEXT_TOP[c] + (TITLE_TEXT_BOTTOM[c] - TITLE_TEXT_TOP[c]) * t for c in range(3)]
        for x in range(w):
            i = y * w + x
            # Fade the rain out towards the border so the corners hold the key colour.
            edge = min(x, y, w - 1 - x, h - 1 - y)
            border = min(1.0, max(0.0, (edge - 2) / 12.0))
            # The letters push the rain back so they stay readable.
            keep = border * (1.0 - 0.85 * shadow.getpixel((x, y)) / 255.0)
            n = name.getpixel((x, y)) / 255.0
            d = three.getpixel((x, y)) / 255.0
            g = glow.getpixel((x, y)) / 255.0
            pixel = []
            for c in range(3):
                v = TITLE_GROUND[c] + rain["rgb"][c][i] * keep
                v += TITLE_GLOW[c] * 0.75 * g * border
                v = v * (1.0 - max(n, d)) + fill[c] * n + TITLE_3D[c] * d
                pixel.append(int(round(min(255.0, v))))
            out.append(tuple(pixel))
    image.putdata(out)
    for corner in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
        assert image.getpixel(corner) == TITLE_GROUND
    return image


# ---------------------------------------------------------------- icon

ICON_SIZES = (16, 32, 48, 256)


def rounded_alpha(size, radius):
    big = Image.new("L", (size * 4, size * 4), 0)
    ImageDraw.Draw(big).rounded_rectangle((0, 0, size * 4 - 1, size * 4 - 1), radius * 4, fill=255)
    return big.resize((size, size), Image.BOX)


def icon_image(code_pixels, size, rng):
    """The program icon at one size: green glyph columns on a black tile."""
    layer = new_layer(size, size)
    head, trail = (200, 255, 215), (0, 235, 90)
    if size <= 16:
        # Too small for glyphs: three columns of two-pixel dashes.
        for x, head_y, length in ((2, 11, 4), (7, 7, 3), (12, 13, 4)):
            for j in range(length + 1):
                fade = 1.0 if j == 0 else 0.9 * (1.0 - j / (length + 1))
                colour = head if j == 0 else trail
                for y in range(head_y - 3 * j, head_y - 3 * j + 2):
                    for xx in (x, x + 1):
                        if 0 <= y < size:
                            for c in range(3):
                                layer["rgb"][c][y * size + xx] += colour[c] * fade
    else:
        columns = 3
        side = round(size / columns * 0.92)
        pitch = round(side * 0.86)
        sprites = {}

        def sprite_of(k):
            if k not in sprites:
                sprites[k] = glyph_sprite(code_pixels, k, side)
            return sprites[k]

        heads = (0.6, 0.78, 0.42)
        for n in range(columns):
            x = round((n + 0.5) * size / columns - side / 2)
            head_y = round(heads[n] * size - side / 2)
            draw_column(layer, sprite_of, x, head_y, pitch, 5, head, trail, 1.0, rng, falloff=1.8)
    alpha = rounded_alpha(size, max(2, size // 8))
    image = Image.new("RGBA", (size, size))
    image.putdata([tuple(int(round(min(255.0, layer["rgb"][c][i]))) for c in range(3)) + (alpha.getpixel((i % size, i // size)),)
                   for i in range(size * size)])
    return image


def ico_bitmap_entry(image):
    """An icon image as a 32-bit DIB with its AND mask (the form every Windows reads)."""
    size = image.width
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = bytearray()
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = image.getpixel((x, y))
            colour += bytes((b, g, r, a))
            if a == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + mask


def write_ico(path, images):
    entries = []
    for image in images:
        if image.width >= 256:
            buffer = io.BytesIO()
            image.save(buffer, "PNG", optimize=True)
            entries.append((image.width, buffer.getvalue()))
        else:
            entries.append((image.width, ico_bitmap_entry(image)))
    data = bytearray(struct.pack("<HHH", 0, 1, len(entries)))
    offset = 6 + 16 * len(entries)
    for size, blob in entries:
        side = 0 if size >= 256 else size
        data += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    for _, blob in entries:
        data += blob
    write_file(path, bytes(data))


# ---------------------------------------------------------------- main

def main():
    import random
    rng = random.Random(3)
    code = code_strip()
    write_rle8_grey(os.path.join(BITMAPS, "102-code-glyphs.bmp"), CELL * CELLS, CELL, code)
    write_rle8_grey(os.path.join(BITMAPS, "103-font-glyphs.bmp"), CELL * CELLS, CELL, font_strip())
    write_rgb24(os.path.join(BITMAPS, "101-dot.bmp"), small_image(255, 72))
    write_rgb24(os.path.join(BITMAPS, "106-cross.bmp"), small_image(255, 200))
    write_rgb24(os.path.join(BITMAPS, "105-title.bmp"), title_image(code, rng))
    write_ico(os.path.join(ICONS, "sorvane3d.ico"), [icon_image(code, s, rng) for s in ICON_SIZES])


if __name__ == "__main__":
    main()
