#!/usr/bin/python3
"""The built-in pictures' credits: resources/PICTURES.md's table credits every file of
resources/pictures, and each place a package carries the credits names the same author and
licence for each picture: the Debian copyright file, the Windows read-me and the installer's
licence text. The man page points to the copyright file.

    tests/credits_test.py [SOURCE_DIR]

It also checks itself on a copy of those files with faults put in, so that a check which finds
nothing cannot pass unnoticed.
"""

import fnmatch
import html
import os
import re
import shutil
import sys
import tempfile

PICTURES = "resources/pictures"
TABLE = "resources/PICTURES.md"
COPYRIGHT = "packaging/copyright"
README = "packaging/windows/readme.htm"
INSTALLER_TEXT = "packaging/windows/license.txt"
MAN_PAGE = "packaging/sorvane3d.6"
LICENSE = "LICENSE"

# The table's licence column starts with one of these; what the copyright file calls it (its
# License: short name), what the read-me and the installer show, and where the read-me links.
LICENCES = [
    ("CC-BY-3.0", "CC-BY-3.0", "CC-BY-3.0", "https://creativecommons.org/licenses/by/3.0/"),
    ("CC-BY-4.0", "CC-BY-4.0", "CC-BY-4.0", "https://creativecommons.org/licenses/by/4.0/"),
    ("CC-BY-SA-3.0", "CC-BY-SA-3.0", "CC-BY-SA-3.0",
     "https://creativecommons.org/licenses/by-sa/3.0/"),
    ("BSD-3-Clause", "BSD-3-Clause", "BSD-3-Clause", "#bsd-3-clause"),
    ("Public domain", "public-domain", "public domain", None),
    ("Not copyrighted: NASA imagery", "NASA-not-copyrighted", "not copyrighted (NASA imagery)",
     None),
    ("JPL image use policy", "JPL-image-use-policy", "JPL image use policy", None),
]


def read(root, name):
    with open(os.path.join(root, name), encoding="utf-8") as f:
        return f.read()


def licence_of(column):
    """(short name, shown name, link) of a table licence column, or None."""
    for lead, short, shown, link in LICENCES:
        if column == lead or re.match(re.escape(lead) + r"[ ;:(,]", column):
            return short, shown, link
    return None


def table_rows(root):
    rows = {}
    pattern = re.compile(r"^\| (\d+) \| `([^`]+)` \|([^|]*)\|([^|]*)\| ([^|]+) \| ([^|]+) \|$")
    for line in read(root, TABLE).splitlines():
        m = pattern.match(line)
        if m:
            rows[m.group(2)] = (m.group(5).strip(), m.group(6).strip())
    return rows


def copyright_paragraphs(text):
    """The DEP-5 paragraphs as dicts of field -> value (continuation lines joined by newlines)."""
    paragraphs = []
    for block in re.split(r"\n\s*\n", text.strip("\n")):
        fields, name = {}, None
        for line in block.splitlines():
            if line[:1] in (" ", "\t") and name:
                fields[name] += "\n" + line.strip()
            else:
                name, _, value = line.partition(":")
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def check_copyright(root, rows, problems):
    paragraphs = copyright_paragraphs(read(root, COPYRIGHT))
    texts = {p["License"].split("\n")[0] for p in paragraphs if "Files" not in p and "License" in p}
    for name, (author, column) in sorted(rows.items()):
        short = licence_of(column)[0]
        path = PICTURES + "/" + name
        # The last paragraph whose patterns match a file is the one that holds for it.
        found = None
        for p in paragraphs:
            patterns = p.get("Files", "").split()
            if any(fnmatch.fnmatchcase(path, pattern) for pattern in patterns):
                found = p
        if found is None or found["Files"].split() == ["*"]:
            problems.append("%s: %s has no paragraph for %s" % (COPYRIGHT, name, path))
            continue
        if found.get("License", "").split("\n")[0] != short:
            problems.append("%s: %s is under \"%s\", not %s"
                            % (COPYRIGHT, name, found.get("License"), short))
        # The author's name is what comes before a "; how it was made" note.
        holder = author.split(";")[0].strip()
        if holder not in found.get("Copyright", ""):
            problems.append("%s: %s's Copyright does not name %s" % (COPYRIGHT, name, holder))
        if short not in texts:
            problems.append("%s: no License paragraph gives the text of %s" % (COPYRIGHT, short))


def check_readme(root, rows, problems):
    text = read(root, README)
    start = text.find('id="picture-credits"')
    if start < 0:
        problems.append("%s: no section \"Picture credits\" (id picture-credits)" % README)
        return
    cells = {}
    row = re.compile(r"<tr><td>([^<]+)</td><td>([^<]*)</td><td>(.*?)</td></tr>")
    for m in row.finditer(text, start):
        link = re.fullmatch(r'<a href="([^"]+)">([^<]+)</a>', m.group(3))
        shown, href = (link.group(2), link.group(1)) if link else (m.group(3), None)
        cells[html.unescape(m.group(1))] = (html.unescape(m.group(2)), html.unescape(shown), href)
    for name, (author, column) in sorted(rows.items()):
        _, shown, link = licence_of(column)
        if name not in cells:
            problems.append("%s: no row for %s" % (README, name))
        elif cells[name] != (author, shown, link):
            problems.append("%s: %s reads %s, not %s"
                            % (README, name, cells[name], (author, shown, link)))
    for anchor in sorted({link[1:] for _, _, link in cells.values() if link and link[0] == "#"}):
        if 'id="%s"' % anchor not in text:
            problems.append("%s: the link #%s leads nowhere" % (README, anchor))


def check_installer_text(root, rows, problems):
    text = read(root, INSTALLER_TEXT)
    if not text.startswith(read(root, LICENSE).rstrip("\n")):
        problems.append("%s: does not start with the text of %s" % (INSTALLER_TEXT, LICENSE))
    start = text.find("\nPicture credits\n")
    if start < 0:
        problems.append("%s: no section \"Picture credits\"" % INSTALLER_TEXT)
        return
    entries = {}
    entry = re.compile(r"^(\S+\.jpg)\n    by (.+)\n    (.+)$", re.M)
    for m in entry.finditer(text, start):
        entries[m.group(1)] = (m.group(2), m.group(3))
    for name, (author, column) in sorted(rows.items()):
        _, shown, link = licence_of(column)
        want = (author, shown + (" <%s>" % link if link and not link.startswith("#") else ""))
        if name not in entries:
            problems.append("%s: no entry for %s" % (INSTALLER_TEXT, name))
        elif entries[name] != want:
            problems.append("%s: %s reads %s, not %s" % (INSTALLER_TEXT, name, entries[name], want))


def check(root):
    """The problems found, one line each."""
    problems = []
    rows = table_rows(root)
    files = {n for n in os.listdir(os.path.join(root, PICTURES)) if n.endswith(".jpg")}
    for name in sorted(files - set(rows)):
        problems.append("%s: %s has no row" % (TABLE, name))
    for name in sorted(set(rows) - files):
        problems.append("%s: %s has a row but no file" % (TABLE, name))
    for name, (_, column) in sorted(rows.items()):
        if licence_of(column) is None:
            problems.append("%s: %s's licence \"%s\" is none this check knows"
                            % (TABLE, name, column))
    rows = {n: r for n, r in rows.items() if n in files and licence_of(r[1])}
    check_copyright(root, rows, problems)
    check_readme(root, rows, problems)
    check_installer_text(root, rows, problems)
    man = read(root, MAN_PAGE)
    section = man.partition("\n.SH COPYRIGHT\n")[2].partition("\n.SH ")[0]
    if "/usr/share/doc/sorvane3d/copyright" not in section:
        problems.append("%s: no COPYRIGHT section pointing to /usr/share/doc/sorvane3d/copyright"
                        % MAN_PAGE)
    return problems


# Faults put into a copy of the files: (what, change, a text each expected problem holds).
def add_picture(root):
    open(os.path.join(root, PICTURES, "245-extra.jpg"), "w").close()


def add_picture_and_row(root):
    add_picture(root)
    edit(root, TABLE, "| 244 |", "| 245 | `245-extra.jpg` | p | `s` | Someone | CC-BY-4.0 |\n| 244 |")


def edit(root, name, old, new):
    text = read(root, name)
    assert old in text, (name, old)
    with open(os.path.join(root, name), "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


FAULTS = [
    ("a picture without a row in the table", add_picture,
     ["%s: 245-extra.jpg has no row" % TABLE]),
    ("a picture credited in the table only", add_picture_and_row,
     ["%s: 245-extra.jpg has no paragraph" % COPYRIGHT, "%s: no row for 245-extra.jpg" % README,
      "%s: no entry for 245-extra.jpg" % INSTALLER_TEXT]),
    ("a picture gone, its row kept",
     lambda r: os.remove(os.path.join(r, PICTURES, "214-dragonfly.jpg")),
     ["%s: 214-dragonfly.jpg has a row but no file" % TABLE]),
    ("another author in the read-me",
     lambda r: edit(r, README, "<td>Georg Zotti</td>", "<td>G. Zotti</td>"),
     ["%s: 209-eta-carinae.jpg reads" % README]),
    ("another licence in the copyright file",
     lambda r: edit(r, COPYRIGHT, "Copyright: Georg Zotti\nLicense: CC-BY-3.0",
                    "Copyright: Georg Zotti\nLicense: CC-BY-4.0"),
     ["%s: 209-eta-carinae.jpg is under \"CC-BY-4.0\"" % COPYRIGHT]),
    ("another licence link in the installer's text",
     lambda r: edit(r, INSTALLER_TEXT,
                    "by Georg Zotti\n    CC-BY-3.0 <https://creativecommons.org/licenses/by/3.0/>",
                    "by Georg Zotti\n    CC-BY-3.0"),
     ["%s: 209-eta-carinae.jpg reads" % INSTALLER_TEXT]),
]


def copy_of(root, into):
    for name in (TABLE, COPYRIGHT, README, INSTALLER_TEXT, MAN_PAGE, LICENSE):
        os.makedirs(os.path.dirname(os.path.join(into, name)), exist_ok=True)
        shutil.copy(os.path.join(root, name), os.path.join(into, name))
    os.makedirs(os.path.join(into, PICTURES))
    for name in os.listdir(os.path.join(root, PICTURES)):
        open(os.path.join(into, PICTURES, name), "w").close()  # only the names are read


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(here)
    passed = failed = 0
    problems = check(root)
    for p in problems:
        print("FAIL " + p)
    if problems:
        failed += 1
    else:
        passed += 1
        print("ok   every picture is credited alike in the table, %s, %s and %s"
              % (COPYRIGHT, README, INSTALLER_TEXT))
    for what, fault, expected in FAULTS:
        with tempfile.TemporaryDirectory() as work:
            copy_of(root, work)
            fault(work)
            # Only what the fault adds: a fault of the real files shows once, above.
            found = [p for p in check(work) if p not in problems]
        missing = [e for e in expected if not any(p.startswith(e) for p in found)]
        if missing or len(found) != len(expected):
            failed += 1
            print("FAIL the check misses %s: expected %s, found %s" % (what, expected, found))
        else:
            passed += 1
            print("ok   the check finds %s" % what)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
