#!/usr/bin/python3
"""Makes the saver's built-in pictures from freely licensed images in Debian packages.

Writes resources/pictures/<id>-<what>.jpg (ids 201..244 without 243) and
resources/PICTURES.md, the credits. Run it with Debian's Python after
`scripts/install-deps --tools` (Pillow, the source packages, xplanet and povray):

    /usr/bin/python3 tools/make_pictures.py            # the pictures and the credits
    /usr/bin/python3 tools/make_pictures.py --sheet DIR  # also contact sheets in DIR
    /usr/bin/python3 tools/make_pictures.py --packages DIR --only 214
        # the sources from packages unpacked into DIR (apt-get download; dpkg-deb -x PKG DIR)

Each picture is cut from its source (a file in a package, a globe that xplanet
projects from a map, or a scene that povray renders), put on black where the
source is transparent, adjusted, scaled to fit its box and written as a
baseline JFIF JPEG at 72 dots per inch, with no other metadata. The same
packages and tools give the same bytes.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageChops, ImageEnhance, ImageOps

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PICTURES = os.path.join(ROOT, "resources", "pictures")
CREDITS = os.path.join(ROOT, "resources", "PICTURES.md")
CODE_GLYPHS = os.path.join(ROOT, "resources", "bitmaps", "102-code-glyphs.bmp")
# Where the source packages' files are read: "/" when they are installed, or the folder they were
# unpacked into (--packages). The credits always name the installed paths.
packages_root = "/"

IDS = [i for i in range(201, 245) if i != 243]
MIN_SIZE = (200, 120)   # smallest width and height the saver's pictures have
MAX_SIZE = (347, 437)   # largest
QUALITY = 88

SKIMAGE = "/usr/lib/python3/dist-packages/skimage/data/"
CLIPART = "/usr/share/openclipart/png/"
NEBULAE = "/usr/share/stellarium/nebulae/default/"
TEXTURES = "/usr/share/stellarium/textures/"
XPLANET = "/usr/share/xplanet/images/"
WALLPAPERS = "/usr/share/backgrounds/"
SCENES = "/usr/share/doc/povray/examples/advanced/"

# Licences as the packages' copyright files (/usr/share/doc/<package>/copyright) give them.
SKIMAGE_LICENCE = "BSD-3-Clause (the package's `Files: *`)"
CLIPART_LICENCE = "Public domain (Creative Commons Public Domain Dedication, the whole package)"
NASA_VE = ("Not copyrighted: NASA imagery, free of licensing fees, credit NASA "
           "(`Files: xplanet/images/*`, NASA-not-copyrighted)")
CC_BY_3 = "CC-BY-3.0"
CC_BY_SA_3 = "CC-BY-SA-3.0"
STELLARIUM = (" (%s of the program's credits, which the copyright file quotes; its "
              "`Files: *` says GPL-2+)")
POVRAY_LICENCE = "CC-BY-SA-3.0 (`Files: distribution/scenes/advanced/*`)"


class Picture:
    """One built-in picture.

    kind: "file" (path in package), "globe" (xplanet: body, maps, latitude,
    longitude, date), "povray" (scene file, rendered at render_size).
    crop: (left, top, right, bottom) as fractions of the source, applied after
    trim. trim: cut the source to the box of its non-black pixels plus this
    fraction of margin. box: the largest (width, height) the result may have;
    it is scaled to fit, and a result narrower or lower than MIN_SIZE is put in the middle of a
    black ground of that size. invert, contrast, brightness, colour: adjustments.
    """

    def __init__(self, id, what, package, source, author, licence, kind="file",
                 crop=None, trim=None, box=(320, 320), invert=False, contrast=1.0,
                 brightness=1.0, colour=1.0, autocontrast=0, globe=None,
                 render_size=(320, 240), note=""):
        self.id = id
        self.what = what
        self.package = package
        self.source = source
        self.author = author
        self.licence = licence
        self.kind = kind
        self.crop = crop
        self.trim = trim
        self.box = box
        self.invert = invert
        self.contrast = contrast
        self.brightness = brightness
        self.colour = colour
        self.autocontrast = autocontrast
        self.globe = globe
        self.render_size = render_size
        self.note = note

    @property
    def sources(self):
        """The files the picture is made from."""
        if self.kind == "globe":
            return [path for _, path in sorted(self.globe["maps"].items())]
        return [self.source]

    @property
    def file_name(self):
        return "%d-%s.jpg" % (self.id, self.what)


def globe(body, latitude, longitude, date, maps, shade=15, night_gain=1.0):
    """xplanet's view of body from above latitude, longitude at date (UTC). maps: xplanet's map
    keys to files. night_gain brightens the night map's city lights by that factor."""
    return dict(body=body, latitude=latitude, longitude=longitude, date=date, maps=maps,
                shade=shade, night_gain=night_gain)


def earth(id, what, latitude, longitude, date, night_gain=1.0):
    """The Earth as xplanet lights it at that date (UTC), city lights on the night side."""
    return Picture(id, what, "xplanet-images", XPLANET + "earth.jpg",
                   "NASA Visible Earth; projected with xplanet", NASA_VE, kind="globe",
                   globe=globe("earth", latitude, longitude, date,
                               {"map": XPLANET + "earth.jpg", "night_map": XPLANET + "night.jpg"},
                               night_gain=night_gain),
                   box=(240, 240), contrast=1.15)


def drawing(id, what, path, author, box):
    """An openclipart drawing, cut to its box on black."""
    return Picture(id, what, "openclipart-png", CLIPART + path, author, CLIPART_LICENCE,
                   trim=0.03, box=box)


def scene(id, what, path, author, header, **adjust):
    """A povray example scene, rendered at 280 x 210. header: the licence the scene file's own
    header names."""
    return Picture(id, what, "povray-examples", SCENES + path,
                   author + " (Persistence of Vision Raytracer Pty. Ltd.); rendered with povray",
                   POVRAY_LICENCE + "; the scene's header: " + header, kind="povray",
                   render_size=(280, 210), box=(280, 210), **adjust)


SET = [
    # --- People and space
    Picture(201, "astronaut", "python3-skimage", SKIMAGE + "astronaut.png",
            "NASA (Eileen Collins, NASA Great Images database)",
            SKIMAGE_LICENCE + "; upstream: public domain, no known copyright restrictions",
            crop=(0.1, 0.0, 0.9, 0.8), box=(256, 256)),
    Picture(202, "night-launch", "python3-skimage", SKIMAGE + "rocket.jpg",
            "SpaceX (launch of DSCOVR on Falcon 9)",
            SKIMAGE_LICENCE + "; upstream: released into the public domain by SpaceX",
            crop=(0.25, 0.0, 0.75, 1.0), box=(220, 320), brightness=1.2, contrast=1.2),
    earth(203, "earth-africa", 20, 15, "20260321.080000"),
    earth(204, "earth-dusk", 35, 55, "20260621.150000", night_gain=8.0),
    earth(205, "earth-asia", 25, 100, "20260321.060000"),
    Picture(206, "moon", "stellarium-data", TEXTURES + "moon_4k.jpg",
            "USGS Astrogeology and Clementine data (via Stellarium); projected with xplanet",
            "Public domain" + STELLARIUM % "section 4.4",
            kind="globe", globe=globe("moon", 0, 0, "20260228.120000",
                                      {"map": TEXTURES + "moon_4k.jpg"}),
            box=(240, 240), contrast=1.8),
    Picture(207, "mars", "stellarium-data", TEXTURES + "mars.png",
            "NASA/JPL-Caltech (map from maps.jpl.nasa.gov, via Stellarium); projected with xplanet",
            "JPL image use policy: any purpose, credit \"Courtesy NASA/JPL-Caltech\""
            + STELLARIUM % "sections 4.5 and 10.2",
            kind="globe", globe=globe("mars", 10, -40, "20260321.120000",
                                      {"map": TEXTURES + "mars.png"}),
            box=(240, 240), contrast=1.5, colour=1.3, brightness=1.2),
    drawing(208, "saturn", "science/astronomy/saturn_dan_gerhards_01.png",
            "dan gerhards", box=(300, 256)),
    Picture(209, "eta-carinae", "stellarium-data", NEBULAE + "etaCarinae.png",
            "Georg Zotti", CC_BY_3 + STELLARIUM % "section 4.17",
            crop=(0.15, 0.15, 0.85, 0.85), box=(256, 256), autocontrast=0.5, brightness=1.3),
    Picture(210, "cats-eye-nebula", "stellarium-data", NEBULAE + "n6543.png",
            "Andrey Kuznetsov, Kepler Observatory",
            CC_BY_3 + STELLARIUM % "section 4.15",
            crop=(0.28, 0.28, 0.72, 0.72), box=(240, 240), autocontrast=0.5, brightness=1.4),
    Picture(211, "iris-nebula", "stellarium-data", NEBULAE + "n7023.png",
            "Andrey Kuznetsov, Kepler Observatory",
            CC_BY_3 + STELLARIUM % "section 4.15",
            crop=(0.25, 0.25, 0.75, 0.75), box=(240, 240), autocontrast=0.5, brightness=1.5),
    # --- Drawings (openclipart)
    drawing(212, "tiger", "animals/mammals/big_cats/tiger_graig_ryan_smith_-_01.png",
            "graig ryan smith", box=(256, 256)),
    drawing(213, "robot-rb1", "recreation/toys/robot_ganson.png", "ganson", box=(240, 330)),
    # Cut above the signature in the corner, which the credits carry instead.
    Picture(214, "dragonfly", "openclipart-png",
            CLIPART + "animals/bugs/blue_dragonfly_ghuul_ghu_01.png", "ghuul ghu",
            CLIPART_LICENCE, trim=0.03, crop=(0.06, 0.04, 0.92, 0.88), box=(256, 256),
            contrast=1.8, brightness=1.3),
    drawing(215, "lighthouse", "buildings/lighthouse_matthew_gates_.png",
            "matthew gates", box=(220, 437)),
    drawing(216, "sailing", "recreation/holiday/sailing_sunset.png", "not named", box=(280, 256)),
    drawing(217, "owl", "animals/birds/owl_on_branch_ganson.png", "ganson", box=(240, 400)),
    drawing(218, "rocket", "transportation/vehicles/rocket.png", "not named", box=(256, 256)),
    drawing(219, "motorcycle", "transportation/motorcycle_jarno_vasama_.png",
            "jarno vasama", box=(300, 200)),
    drawing(220, "einstein", "people/einstein_01.png", "not named", box=(240, 300)),
    drawing(221, "composer", "people/bach_ganson.png", "ganson", box=(256, 256)),
    drawing(222, "iris", "people/bodypart/iris_and_pupil_chris_hin_01.png",
            "chris hin", box=(240, 240)),
    # --- Photographs (scikit-image's data) and more drawings
    Picture(223, "horse", "python3-skimage", SKIMAGE + "horse.png",
            "Andreas Preuss (marauder), openclipart",
            SKIMAGE_LICENCE + "; upstream: CC0", invert=True, box=(280, 240)),
    Picture(224, "cat", "python3-skimage", SKIMAGE + "chelsea.png",
            "Stefan van der Walt", SKIMAGE_LICENCE + "; upstream: CC0",
            crop=(0.15, 0.0, 0.85, 1.0), box=(256, 256), contrast=1.25),
    Picture(225, "cameraman", "python3-skimage", SKIMAGE + "camera.png",
            "Lav Varshney", SKIMAGE_LICENCE + "; upstream: CC0",
            crop=(0.0, 0.0, 0.8, 0.85), box=(256, 256), contrast=1.2),
    Picture(226, "coffee", "python3-skimage", SKIMAGE + "coffee.png",
            "Rachel Michetti", SKIMAGE_LICENCE + "; upstream: CC0",
            crop=(0.12, 0.0, 0.88, 1.0), box=(270, 256), contrast=1.1),
    Picture(227, "coins", "python3-skimage", SKIMAGE + "coins.png",
            "Brooklyn Museum collection",
            SKIMAGE_LICENCE + "; upstream: no known copyright restrictions",
            box=(280, 240), autocontrast=2),
    drawing(228, "pumpkin", "recreation/holiday/pumpkin2_yemu_01.png", "yemu", box=(256, 256)),
    drawing(229, "penguin", "animals/emperor_penguin_ralf_ste_01.png", "ralf ste", box=(280, 400)),
    drawing(230, "computer", "computer/hardware/computer1.png", "not named", box=(256, 256)),
    # --- Scenes rendered with povray, and more drawings
    scene(231, "pawns", "pawns.pov", "Douglas Otwell", CC_BY_SA_3, contrast=1.5, brightness=1.3),
    scene(232, "teapot", "teapot/teapot.pov", "Alexander Enzmann", CC_BY_3, contrast=1.2,
          brightness=1.2),
    drawing(233, "skull-and-bones", "signs_and_symbols/skull-and-bones-aj_aj_as_01.png",
            "aj", box=(256, 256)),
    drawing(234, "ladybird", "animals/bugs/ladybug_01.png", "not named", box=(256, 256)),
    Picture(235, "sunset", "lomiri-wallpapers-16.04",
            WALLPAPERS + "sunset_by_Aitzol_Berasategi.jpg", "Aitzol Berasategi",
            "CC-BY-4.0 (`Files: 16.04/sunset_by_Aitzol_Berasategi.jpg`)",
            crop=(0.3, 0.15, 0.75, 0.75), box=(280, 256), contrast=1.2),
    scene(236, "drums", "drums2/drums.pov", "Dan Farmer", CC_BY_SA_3),
    drawing(237, "wolf", "animals/mammals/stylized_wolf_head_geral_01.png",
            "geral", box=(240, 256)),
    drawing(238, "swallowtail", "animals/bugs/butterfly_jonathan_dietr_01.png",
            "jonathan dietr", box=(256, 256)),
    Picture(239, "goldfish", "ukui-wallpapers", WALLPAPERS + "goldfish.png",
            "Ubuntu Kylin contributors", CC_BY_SA_3 + " (the package's `Files: *`)",
            crop=(0.22, 0.22, 0.68, 0.78), box=(280, 256)),
    drawing(240, "tree-frog", "animals/red-eye_frog_mirko_maisc_01.png",
            "mirko maisc", box=(256, 256)),
    drawing(241, "butterfly", "animals/bugs/farfalla_butterfly_fra1.png",
            "not named", box=(256, 256)),
    Picture(242, "ngc-281", "stellarium-data", NEBULAE + "n281.png",
            "Andrey Kuznetsov, Kepler Observatory",
            CC_BY_3 + STELLARIUM % "section 4.15",
            crop=(0.15, 0.15, 0.85, 0.85), box=(256, 256), autocontrast=0.5, brightness=1.3),
    Picture(244, "edge-on-galaxy", "stellarium-data", NEBULAE + "n891.png",
            "Oleg Bryzgalov", CC_BY_3 + STELLARIUM % "section 4.16",
            crop=(0.2, 0.2, 0.8, 0.8), box=(240, 240), autocontrast=0.5, brightness=1.4),
]


def located(path):
    """The source path as installed, under the folder the packages are read from."""
    return os.path.join(packages_root, os.path.relpath(path, "/"))


def on_black(image):
    """The image in RGB, transparent parts black."""
    if image.mode in ("RGBA", "LA") or (image.mode == "P" and "transparency" in image.info):
        rgba = image.convert("RGBA")
        ground = Image.new("RGBA", rgba.size, (0, 0, 0, 255))
        return Image.alpha_composite(ground, rgba).convert("RGB")
    return image.convert("RGB")


def run(command, cwd=None):
    result = subprocess.run(command, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)
    if result.returncode != 0:
        sys.exit("%s failed:\n%s" % (command[0], result.stdout))


def render_globe(picture, work):
    g = picture.globe
    config = os.path.join(work, "xplanet-%d.conf" % picture.id)
    with open(config, "w") as f:
        f.write("[default]\nshade=%d\n[%s]\n" % (g["shade"], g["body"]))
        for key, value in sorted(g["maps"].items()):
            if key == "night_map" and g["night_gain"] != 1.0:
                lights = ImageEnhance.Brightness(Image.open(located(value)).convert("RGB"))
                value = os.path.join(work, "night-%d.png" % picture.id)
                lights.enhance(g["night_gain"]).save(value)
            else:
                value = located(value)
            f.write("%s=%s\n" % (key, value))
    out = os.path.join(work, "globe-%d.png" % picture.id)
    run(["xplanet", "-config", config, "-body", g["body"], "-num_times", "1", "-output", out,
         "-geometry", "%dx%d" % picture.box, "-latitude", str(g["latitude"]),
         "-longitude", str(g["longitude"]), "-radius", "46", "-starfreq", "0",
         "-date", g["date"]])
    return Image.open(out)


def render_scene(picture, work):
    out = os.path.join(work, "scene-%d.png" % picture.id)
    w, h = picture.render_size
    source = located(picture.source)
    run(["povray", "+I" + source, "+O" + out, "+W%d" % w, "+H%d" % h, "+A0.3",
         "+FN", "-D", "-V", "Display=off", "+WT2"], cwd=os.path.dirname(source))
    return Image.open(out)


def trimmed(image, margin):
    """Cut to the box of the pixels brighter than near-black, plus margin (a fraction)."""
    mask = image.convert("L").point(lambda v: 255 if v > 12 else 0)
    box = mask.getbbox()
    if box is None:
        return image
    l, t, r, b = box
    m = int(round(max(r - l, b - t) * margin))
    return image.crop((max(0, l - m), max(0, t - m), min(image.width, r + m),
                       min(image.height, b + m)))


def fit(image, box):
    w, h = image.size
    scale = min(box[0] / w, box[1] / h)
    size = (max(1, int(round(w * scale))), max(1, int(round(h * scale))))
    return image.resize(size, Image.LANCZOS)


def make(picture, work):
    if picture.kind == "globe":
        image = render_globe(picture, work)
    elif picture.kind == "povray":
        image = render_scene(picture, work)
    else:
        image = Image.open(located(picture.source))
        image.seek(0)
    image = on_black(image)
    if picture.trim is not None:
        image = trimmed(image, picture.trim)
    if picture.crop is not None:
        l, t, r, b = picture.crop
        w, h = image.size
        image = image.crop((int(l * w), int(t * h), int(r * w), int(b * h)))
    if picture.invert:
        image = ImageOps.invert(image)
    if picture.autocontrast:
        image = ImageOps.autocontrast(image, cutoff=picture.autocontrast)
    if picture.contrast != 1.0:
        image = ImageEnhance.Contrast(image).enhance(picture.contrast)
    if picture.brightness != 1.0:
        image = ImageEnhance.Brightness(image).enhance(picture.brightness)
    if picture.colour != 1.0:
        image = ImageEnhance.Color(image).enhance(picture.colour)
    image = fit(image, picture.box)
    if image.width < MIN_SIZE[0] or image.height < MIN_SIZE[1]:
        # A narrow drawing stands in the middle of a black ground of the smallest size.
        w, h = max(image.width, MIN_SIZE[0]), max(image.height, MIN_SIZE[1])
        ground = Image.new("RGB", (w, h))
        ground.paste(image, ((w - image.width) // 2, (h - image.height) // 2))
        image = ground
    w, h = image.size
    if not (MIN_SIZE[0] <= w <= MAX_SIZE[0] and MIN_SIZE[1] <= h <= MAX_SIZE[1]):
        sys.exit("%s: %d x %d is outside %s..%s" % (picture.file_name, w, h, MIN_SIZE, MAX_SIZE))
    return image


def save_jpeg(image, path):
    # Baseline (sequential) with optimised Huffman tables, JFIF density 72 x 72 dpi,
    # 4:2:0 chroma, no EXIF, ICC profile or comment.
    image.save(path, "JPEG", quality=QUALITY, optimize=True, progressive=False, dpi=(72, 72),
               subsampling=2)


def check_jpeg(path):
    """Reads the file back: JFIF, 72 dpi, baseline, 8-bit colour."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:2] == b"\xff\xd8", path
    assert data[2:4] == b"\xff\xe0" and data[6:11] == b"JFIF\0", path
    assert data[13] == 1 and data[14:18] == b"\x00\x48\x00\x48", path + ": not 72 dpi"
    sof = data.find(b"\xff\xc0")
    assert sof > 0 and data.find(b"\xff\xc2") < 0, path + ": not baseline"
    with Image.open(path) as image:
        image.verify()
    return len(data)


def write_credits(pictures):
    lines = [
        "# Built-in pictures",
        "",
        "The saver's 43 built-in pictures (`resources/pictures/<id>-<what>.jpg`, the \"IPIC\"",
        "resources 201..244 without 243) are made by `tools/make_pictures.py` from freely",
        "licensed images in Debian packages. Each licence was read in the package's",
        "`/usr/share/doc/<package>/copyright`; where that file quotes the upstream",
        "credits, the section is named. Every picture was cut, scaled, and for some",
        "adjusted in brightness or contrast or inverted; globes are projections of a",
        "map made with xplanet, scenes are renders made with povray. Pictures under a",
        "share-alike licence are under that licence as adapted here.",
        "",
        "This table is where the credits are kept. What the packages carry follows it, by",
        "hand: `packaging/copyright` (the Debian package), `packaging/windows/readme.htm`",
        "and the installer's `packaging/windows/license.txt`; `tests/credits_test.py`",
        "checks that each names every picture with the author and licence given here.",
        "",
        "| Id | File | Package | Source | Author | Licence |",
        "|---|---|---|---|---|---|",
    ]
    for p in pictures:
        lines.append("| %d | `%s` | %s | %s | %s | %s |" % (
            p.id, p.file_name, p.package, ", ".join("`%s`" % f for f in p.sources), p.author,
            p.licence))
    lines += [
        "",
        "openclipart-png keeps no record of its authors beside the file names; the author",
        "column gives the name as the file name spells it (often cut short), or \"not named\".",
        "",
        "The licences' texts: CC-BY-3.0 <https://creativecommons.org/licenses/by/3.0/>,",
        "CC-BY-SA-3.0 <https://creativecommons.org/licenses/by-sa/3.0/>, CC-BY-4.0",
        "<https://creativecommons.org/licenses/by/4.0/>, CC0-1.0",
        "<https://creativecommons.org/publicdomain/zero/1.0/>, BSD-3-Clause in",
        "`/usr/share/common-licenses/BSD`.",
        "",
    ]
    with open(CREDITS, "w") as f:
        f.write("\n".join(lines))


def rain_view(image, glyphs, step, cell=8, columns=69, rows=66):
    """A rough view of the picture through the rain: the middle of the grid the saver samples at
    "PictureScale" 100 x step, as many cells as the rain has columns and rows on screen with the
    default glyph size, each cell drawn as a code glyph in the cell's colour on black."""
    w, h = image.size
    grid_w, grid_h = int(w / step), int(h / step)
    left, top = grid_w // 2 - columns // 2, grid_h // 2 - rows // 2
    out = Image.new("RGB", (columns * cell, rows * cell))
    for row in range(rows):
        for column in range(columns):
            c, r = left + column, top + row
            if not (0 <= c < grid_w and 0 <= r < grid_h):
                continue
            colour = image.getpixel((int(c * step), int(r * step)))
            glyph = glyphs[(column * 7 + row * 13) % len(glyphs)]
            out.paste(Image.new("RGB", glyph.size, colour), (column * cell, row * cell), glyph)
    return out


def contact_sheets(pictures, folder):
    """Per picture: the picture, then its rain views at "PictureScale" 100 and 300."""
    os.makedirs(folder, exist_ok=True)
    strip = Image.open(CODE_GLYPHS).convert("L")
    glyphs = [strip.crop((32 * k, 0, 32 * k + 32, 32)).resize((8, 8), Image.BOX)
              for k in range(1, 78)]
    tile_w, tile_h = 350 + 2 * 560, 530
    per_sheet = 4
    for n in range(0, len(pictures), per_sheet):
        group = pictures[n:n + per_sheet]
        sheet = Image.new("RGB", (tile_w, per_sheet * tile_h), (30, 30, 30))
        for i, p in enumerate(group):
            with Image.open(os.path.join(PICTURES, p.file_name)) as image:
                image = image.convert("RGB")
                y = i * tile_h
                sheet.paste(image, (0, y))
                sheet.paste(rain_view(image, glyphs, 1.0), (350, y))
                sheet.paste(rain_view(image, glyphs, 3.0), (350 + 560, y))
        sheet.save(os.path.join(folder, "pictures-%02d.png" % (n // per_sheet + 1)))
    overview = Image.new("RGB", (8 * 180, 6 * 220), (20, 20, 20))
    for i, p in enumerate(pictures):
        with Image.open(os.path.join(PICTURES, p.file_name)) as image:
            thumb = image.convert("RGB")
            thumb.thumbnail((175, 215))
            overview.paste(thumb, ((i % 8) * 180, (i // 8) * 220))
    overview.save(os.path.join(folder, "overview.png"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sheet", help="also draw contact sheets into this folder")
    parser.add_argument("--only", type=int, nargs="*", help="make only these ids")
    parser.add_argument("--packages", metavar="DIR",
                        help="read the source packages' files from DIR, where they were unpacked "
                        "(dpkg-deb -x), instead of from the installed packages")
    parser.add_argument("--sheets-only", action="store_true",
                        help="draw the contact sheets of the committed pictures, make nothing")
    args = parser.parse_args()
    global packages_root
    if args.packages:
        packages_root = os.path.abspath(args.packages)

    ids = sorted(p.id for p in SET)
    if ids != IDS:
        sys.exit("the set must have the ids 201..244 without 243, once each")
    if args.sheets_only:
        contact_sheets(SET, args.sheet or "/tmp/sorvane-pictures")
        return
    todo = [p for p in SET if not args.only or p.id in args.only]
    os.makedirs(PICTURES, exist_ok=True)
    if not args.only:
        for name in os.listdir(PICTURES):
            if name.endswith(".jpg"):
                os.remove(os.path.join(PICTURES, name))
    work = tempfile.mkdtemp(prefix="sorvane-pictures-")
    total = 0
    try:
        for p in todo:
            image = make(p, work)
            path = os.path.join(PICTURES, p.file_name)
            save_jpeg(image, path)
            size = check_jpeg(path)
            total += size
            print("%s %d x %d, %d bytes" % (p.file_name, image.width, image.height, size))
    finally:
        shutil.rmtree(work)
    print("%d pictures, %d bytes" % (len(todo), total))
    write_credits(SET)
    if args.sheet:
        contact_sheets(SET, args.sheet)


if __name__ == "__main__":
    main()
