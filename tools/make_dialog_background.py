#!/usr/bin/python3
"""Draws the settings dialog's background, bitmaps 104 and 1104.

The layout comes from dialog template 2003 in resources/sorvane3d.rc: every label is placed
beside the control it names, so a change of the template's rectangles moves the labels with
the next run. The left half holds the title and a still of the rain, rendered by the Linux
program's render command (build it first: cmake --preset linux && cmake --build --preset linux):

    /usr/bin/python3 tools/make_dialog_background.py [--program build/linux/sorvane3d]

Writes resources/bitmaps/104-dialog.bmp (557 x 480, drawn for 96 dpi, where one dialog unit is
1.5 x 1.627 pixels) and resources/bitmaps/1104-dialog-2x.bmp (1114 x 960, the same picture for
scaled displays), both 256 colours, run-length coded. It stops with a message when a label
would overlap a control or another label, or leave the dialog. The output is the same byte for
byte for the same fonts, Pillow and rain still.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_bitmaps import BITMAPS, ROOT, SANS_FONT, load_font, text_mask, write_rle8  # noqa: E402

RC_FILE = os.path.join(ROOT, "resources", "sorvane3d.rc")
TEMPLATE_ID = 2003
TEMPLATE_NAME = "SORVANE_DIALOG_SETTINGS"  # its name in src/common/resource_ids.h
SIZE = (557, 480)                     # pixels at 96 dpi
UNITS = (371, 295)                    # dialog units
LABEL_FONT = ("/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf", 0)
LABEL_SIZE = 11                       # pixels at 96 dpi
END_SIZE = 10                         # the words at a scroll bar's ends
LABEL_COLOUR = (200, 255, 210)        # white-green on black
END_COLOUR = (120, 200, 140)
RULE_COLOUR = (0, 70, 40)             # the thin lines between groups
EDGE_COLOUR = (0, 120, 70)            # the window's outline
GAP = 3                               # dialog units between a control and its label
LIST_HEIGHT = 12                      # dialog units of a closed drop-down list (its template
                                      # height is that of the list opened)

# Labels: (text, where) by control id. "right" of a check box or radio button, "above" an edit,
# a drop-down list, a scroll bar or a swatch, "left" of a digits field (or of the battery's scroll
# bar, whose read-out takes the line above it). Scroll bars also name their two ends; a digits
# field may also have words after it (AFTER).
LABELS = {
    1021: ("Show the clock", "right"),
    1025: ("12-hour clock", "right"),
    1000: ("Show the countdown", "right"),
    1042: ("Each monitor its own rain", "right"),
    1040: ("One rain across all monitors", "right"),
    1041: ("The primary monitor only", "right"),
    1043: ("Clock and countdown\non every monitor", "right"),
    1009: ("Countdown message", "above"),
    1010: ("Day", "left"),
    1011: ("Month", "left"),
    1012: ("Year", "left"),
    1003: ("Flat 2D rain", "right"),
    1004: ("3D scene", "right"),
    1033: ("Mouse turns the scene", "right"),
    1023: ("Camera rotation", "right"),
    1005: ("Glyph size", "above"),
    1006: ("Line density", "above"),
    1001: ("Forward movement", "right"),
    1017: ("Forward speed", "above"),
    1002: ("Sideways movement", "right"),
    1015: ("Fall speed", "above"),
    1018: ("Normal", "above"),
    1019: ("Highlight", "above"),
    1008: ("Show pictures", "right"),
    1022: ("Pictures in relief", "right"),
    1031: ("Background", "left"),
    1007: ("Picture size", "above"),
    1016: ("Picture delay", "above"),
    1032: ("No picture colours", "right"),
    1026: ("My pictures", "right"),
    1028: ("Only mine", "right"),
    1027: ("File names as captions", "right"),
    1030: ("Picture folder", "above"),
    1035: ("Frame rate limit", "above"),
    1037: ("Glyph set", "above"),
    1038: ("Custom glyphs", "above"),
    1050: ("Burn-in guard", "right"),
    1051: ("Calm: less motion", "right"),
    1052: ("On battery", "left"),
    1054: ("Blank after", "left"),
    1055: ("Lighter drawing on a software renderer", "right"),
}
AFTER = {
    1054: "minutes (0 = never)",
}
ENDS = {
    1005: ("Small", "Big"),
    1006: ("Low", "Very high"),
    1017: ("Slow", "Fast"),
    1015: ("Slow", "Fast"),
    1007: ("Full size", "One third"),
    1016: ("Shorter", "Longer"),
    1035: ("No limit", "240"),
}
# Thin rules between the right half's groups, in dialog units: (y, from x, to x).
RULES = ((38, 176, 264), (84, 176, 357), (113, 176, 357), (147, 176, 357), (206, 176, 264))

# The left half: the title over the rain still, in dialog units (x, y, width, height).
TITLE_BOX = (6, 4, 158, 52)
RAIN_BOX = (6, 60, 158, 32)
RAIN_FRAMES = 300
RAIN_SETTINGS = ("Show Countdown=0", "NumLines=1100", "GlyphSize=24")
RAIN_TIME = "2026-12-24 21:30:00"


def parse_template(path):
    """The controls of template 2003: a list of (id, kind, (x, y, w, h)) in dialog units."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    block = re.search(r"^(?:%d|%s)\s+DIALOGEX\b.*?^BEGIN\s*$(.*?)^END\s*$" % (TEMPLATE_ID, TEMPLATE_NAME),
                      text, re.S | re.M)
    if not block:
        sys.exit(f"no DIALOGEX {TEMPLATE_ID} in {path}")
    number = r"\s*(-?\d+)\s*"
    rect = ",".join([number] * 4)
    controls = []
    for line in block.group(1).splitlines():
        line = line.split("//")[0].strip()
        if not line:
            continue
        m = re.match(r'(DEFPUSHBUTTON|PUSHBUTTON)\s+"[^"]*"\s*,' + number + "," + rect, line)
        if m:
            controls.append((int(m.group(2)), "button", tuple(int(v) for v in m.groups()[2:6])))
            continue
        m = re.match(r"(EDITTEXT|SCROLLBAR)\s+" + number + "," + rect, line)
        if m:
            kind = "edit" if m.group(1) == "EDITTEXT" else "scrollbar"
            controls.append((int(m.group(2)), kind, tuple(int(v) for v in m.groups()[2:6])))
            continue
        m = re.match(r'CONTROL\s+(?:"[^"]*"|\w+)\s*,' + number + r',\s*"(\w+)"\s*,[^,]*,' + rect, line)
        if m:
            kind = {"button": "check", "static": "static", "combobox": "list"}[m.group(2).lower()]
            box = tuple(int(v) for v in m.groups()[2:6])
            if kind == "list":
                box = box[:3] + (LIST_HEIGHT,)  # closed: the height of one line
            controls.append((int(m.group(1)), kind, box))
            continue
        sys.exit(f"cannot read this line of template {TEMPLATE_ID}: {line}")
    return controls


class Scale:
    """Dialog units to pixels for one output size."""

    def __init__(self, factor):
        self.factor = factor
        self.sx = SIZE[0] * factor / UNITS[0]
        self.sy = SIZE[1] * factor / UNITS[1]

    def box(self, rect):
        x, y, w, h = rect
        return (round(x * self.sx), round(y * self.sy), round((x + w) * self.sx), round((y + h) * self.sy))


def text_size(font, text):
    box = ImageDraw.Draw(Image.new("L", (1, 1))).multiline_textbbox((0, 0), text, font=font, spacing=0)
    return box[2] - box[0], box[3] - box[1], box


def place_labels(controls, scale):
    """Every label and end word as (text, font, colour, box in pixels)."""
    font = load_font(LABEL_FONT, LABEL_SIZE * scale.factor)
    end_font = load_font(LABEL_FONT, END_SIZE * scale.factor)
    gap = round(GAP * scale.sx)
    placed = []
    for cid, _kind, rect in controls:
        left, top, right, bottom = scale.box(rect)
        if cid in LABELS:
            text, where = LABELS[cid]
            w, h, ink = text_size(font, text)
            if where == "right":
                x, y = right + gap, (top + bottom - h) // 2
            elif where == "left":
                x, y = left - gap - w, (top + bottom - h) // 2
            else:
                x, y = left, top - round(1.5 * scale.sy) - h
            placed.append((text, font, LABEL_COLOUR, (x - ink[0], y - ink[1]), (x, y, x + w, y + h), cid))
        if cid in AFTER:
            w, h, ink = text_size(font, AFTER[cid])
            x, y = right + gap, (top + bottom - h) // 2
            placed.append((AFTER[cid], font, LABEL_COLOUR, (x - ink[0], y - ink[1]), (x, y, x + w, y + h), cid))
        if cid in ENDS:
            for word, at_right in zip(ENDS[cid], (False, True)):
                w, h, ink = text_size(end_font, word)
                x = right - w if at_right else left
                y = bottom + round(1.5 * scale.sy)
                placed.append((word, end_font, END_COLOUR, (x - ink[0], y - ink[1]), (x, y, x + w, y + h), cid))
    return placed


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def check_layout(controls, placed, scale):
    width, height = SIZE[0] * scale.factor, SIZE[1] * scale.factor
    boxes = [(cid, scale.box(rect)) for cid, kind, rect in controls if cid != 1014]
    for text, _f, _c, _o, box, owner in placed:
        name = text.replace("\n", " ")
        if box[0] < 0 or box[1] < 0 or box[2] > width or box[3] > height:
            sys.exit(f"label '{name}' of {owner} leaves the dialog: {box}")
        for cid, cbox in boxes:
            if overlaps(box, cbox):
                sys.exit(f"label '{name}' of {owner} overlaps control {cid}")
    for i, a in enumerate(placed):
        for b in placed[i + 1:]:
            if overlaps(a[4], b[4]):
                sys.exit(f"labels '{a[0]}' and '{b[0]}' overlap")


def render_rain(program, size, work):
    frames = os.path.join(work, "frames")
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(work, "config"))  # defaults only
    subprocess.run([program, "--render", frames, "--frames", str(RAIN_FRAMES), "--every", str(RAIN_FRAMES),
                    "--size", f"{size[0]}x{size[1]}", "--time", RAIN_TIME]
                   + [arg for setting in RAIN_SETTINGS for arg in ("--set", setting)],
                   check=True, env=env, stdout=subprocess.DEVNULL)
    return Image.open(os.path.join(frames, "frame-%05d.png" % RAIN_FRAMES)).convert("RGB")


def faded_edges(image, border):
    """The image with its edges fading into black over `border` pixels."""
    w, h = image.size
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle((border, border, w - 1 - border, h - 1 - border), radius=border, fill=255)
    mask = mask.filter(ImageFilter.GaussianBlur(border / 2))
    out = Image.new("RGB", (w, h))
    out.paste(image, (0, 0), mask)
    return out


def title(size, factor):
    w, h = size
    name, box = text_mask("SORVANE", SANS_FONT, 26 * factor, 3 * factor, (w, h))
    three, box3 = text_mask("3D", SANS_FONT, 20 * factor, 4 * factor, (w, h))
    # Stack the name over "3D", centred as a pair.
    name_h, three_h = box[3] - box[1], box3[3] - box3[1]
    space = 8 * factor
    top = (h - name_h - space - three_h) // 2
    layer_name = Image.new("L", (w, h))
    layer_name.paste(name.crop((0, box[1], w, box[3])), (0, top))
    layer_three = Image.new("L", (w, h))
    layer_three.paste(three.crop((0, box3[1], w, box3[3])), (0, top + name_h + space))
    glow = Image.eval(Image.composite(layer_name, layer_three, layer_name).filter(
        ImageFilter.GaussianBlur(4 * factor)), lambda v: min(255, int(v * 1.3)))
    image = Image.new("RGB", (w, h))
    image.paste((0, 150, 80), (0, 0), glow)
    image.paste((210, 255, 220), (0, 0), layer_name)
    image.paste((70, 235, 215), (0, 0), layer_three)
    return image


def background(controls, rain_big, factor):
    scale = Scale(factor)
    width, height = SIZE[0] * factor, SIZE[1] * factor
    image = Image.new("RGB", (width, height), (0, 0, 0))
    draw = ImageDraw.Draw(image)

    tb = scale.box(TITLE_BOX)
    image.paste(title((tb[2] - tb[0], tb[3] - tb[1]), factor), tb[:2])
    rb = scale.box(RAIN_BOX)
    rain = rain_big.resize((rb[2] - rb[0], rb[3] - rb[1]), Image.LANCZOS) if rain_big.size != (rb[2] - rb[0], rb[3] - rb[1]) else rain_big
    image.paste(faded_edges(rain, 4 * factor), rb[:2])

    # The window's rounded outline (corner ellipses of 65 pixels at 96 dpi), so its shape shows
    # on a dark desktop.
    radius = 32 * factor
    draw.rounded_rectangle((0, 0, width - 1, height - 1), radius=radius, outline=EDGE_COLOUR, width=2 * factor)

    split = round(170 * scale.sx)
    draw.line((split, round(8 * scale.sy), split, height - round(20 * scale.sy)), fill=RULE_COLOUR, width=factor)
    for y, x0, x1 in RULES:
        line = scale.box((x0, y, x1 - x0, 0))
        for cid, _kind, rect in controls:
            if cid != 1014 and overlaps((line[0], line[1] - factor, line[2], line[1] + factor), scale.box(rect)):
                sys.exit(f"the rule at y {y} crosses control {cid}")
        draw.line((line[0], line[1], line[2], line[1]), fill=RULE_COLOUR, width=factor)

    placed = place_labels(controls, scale)
    check_layout(controls, placed, scale)
    for text, font, colour, origin, _box, _owner in placed:
        draw.multiline_text(origin, text, font=font, fill=colour, spacing=0)
    return image


def palette_bytes(image):
    rgb = image.getpalette()[:768]
    rgb += [0] * (768 - len(rgb))
    return b"".join(bytes((rgb[i + 2], rgb[i + 1], rgb[i], 0)) for i in range(0, 768, 3))


def write_256(path, image):
    indexed = image.quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    write_rle8(path, image.size[0], image.size[1], bytes(indexed.getdata()), palette_bytes(indexed))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", default=os.path.join(ROOT, "build", "linux", "sorvane3d"),
                        help="the Linux program whose render command draws the rain still")
    parser.add_argument("--preview", help="also save both pictures as PNG files in this folder")
    args = parser.parse_args()
    if not os.access(args.program, os.X_OK):
        sys.exit(f"{args.program} is missing: build the Linux program first")
    controls = parse_template(RC_FILE)
    if len(controls) != 48:
        sys.exit(f"template {TEMPLATE_ID} has {len(controls)} controls, not 48")
    big = Scale(2).box(RAIN_BOX)
    with tempfile.TemporaryDirectory() as work:
        rain = render_rain(args.program, (big[2] - big[0], big[3] - big[1]), work)
    for factor, name in ((1, "104-dialog.bmp"), (2, "1104-dialog-2x.bmp")):
        image = background(controls, rain, factor)
        write_256(os.path.join(BITMAPS, name), image)
        if args.preview:
            os.makedirs(args.preview, exist_ok=True)
            image.save(os.path.join(args.preview, name.replace(".bmp", ".png")))


if __name__ == "__main__":
    main()
