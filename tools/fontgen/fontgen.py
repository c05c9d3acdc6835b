#!/usr/bin/env python3
"""Generate the built-in stroke font (src/did/draw/FNT_BuiltinData.cpp) from Hershey font data,
and with --presenter the same glyphs as the presenter's own table
(src/platform/display/DSP_GlyphData.cpp), which letters menus and message boxes.

Run once by hand; the output is committed and CMake never runs this script:

    python3 tools/fontgen/fontgen.py /usr/share/hershey-fonts/futural.jhf \
        > src/did/draw/FNT_BuiltinData.cpp
    python3 tools/fontgen/fontgen.py --presenter /usr/share/hershey-fonts/futural.jhf \
        > src/platform/display/DSP_GlyphData.cpp

The source is the Hershey "futural" (Futura light, simplex) glyph set in James Hurt's .jhf
format, as shipped by the Debian package hershey-fonts-data.  A .jhf record is: a 5-character
glyph id, a 3-character vertex count, the left and right bearings as two characters, then the
vertices as character pairs (x, y), each coordinate being the character code minus 'R'; the pair
" R" lifts the pen.  Hershey y grows downwards and the baseline of this set lies at y = 9, the cap
height being 21 units.

The built-in font keeps its glyphs in cell units: one unit is the cap height, so every Hershey
coordinate is divided by 21.  Each cell stores its ink box (width, height), the offset of the ink
from the pen (left), the top of the ink above the baseline (top) and the advance; the points are
stored relative to the ink box's lower-left corner, which is how the text layout places them.

Characters that the Hershey ASCII set lacks (the Latin-1 letters with diacritics, a few signs)
are composed here from Hershey glyphs plus small hand-authored strokes (accents, the pound sign,
the sharp s...).
"""
import math
import sys

UNIT = 21.0          # Hershey units per cap height
BASELINE = 9         # Hershey y of the baseline (y grows downwards)
XHEIGHT = 14         # height of the lower-case letters above the baseline


def parse_jhf(path):
    """Answer {code: (left, right, [stroke, ...])} for codes 32..126; strokes are lists of
    (x, y) with y up and the baseline at 0."""
    glyphs = {}
    with open(path, encoding="ascii") as f:
        records = [line.rstrip("\n") for line in f if line.strip()]
    for index, line in enumerate(records[:95]):
        count = int(line[5:8])
        body = line[8:]
        left = ord(body[0]) - ord("R")
        right = ord(body[1]) - ord("R")
        strokes, current = [], []
        pairs = body[2:]
        for k in range(count - 1):
            pair = pairs[2 * k:2 * k + 2]
            if pair == " R":
                if current:
                    strokes.append(current)
                current = []
                continue
            x = ord(pair[0]) - ord("R")
            y = BASELINE - (ord(pair[1]) - ord("R"))
            current.append((float(x), float(y)))
        if current:
            strokes.append(current)
        glyphs[32 + index] = (left, right, strokes)
    return glyphs


def moved(strokes, dx=0.0, dy=0.0, sx=1.0, sy=1.0):
    return [[(x * sx + dx, y * sy + dy) for x, y in s] for s in strokes]


def ink_box(strokes):
    xs = [x for s in strokes for x, _ in s]
    ys = [y for s in strokes for _, y in s]
    return min(xs), min(ys), max(xs), max(ys)


def circle(cx, cy, r, n=16):
    return [[(cx + r * math.cos(2 * math.pi * k / n), cy + r * math.sin(2 * math.pi * k / n))
             for k in range(n + 1)]]


# Accent marks, centred on x = 0 with their foot at y = 0 (Hershey units, y up).
def dot(cx, cy):
    return [[(cx, cy - 0.8), (cx - 0.8, cy), (cx, cy + 0.8), (cx + 0.8, cy), (cx, cy - 0.8)]]


ACCENTS = {
    "grave": [[(-2.0, 4.0), (1.5, 0.0)]],
    "acute": [[(2.0, 4.0), (-1.5, 0.0)]],
    "circumflex": [[(-3.5, 0.0), (0.0, 3.5), (3.5, 0.0)]],
    "tilde": [[(-4.0, 0.0), (-4.0, 1.2), (-3.0, 2.4), (-1.5, 2.4), (1.5, 0.6), (3.0, 0.6),
               (4.0, 1.8), (4.0, 3.0)]],
    "diaeresis": dot(-2.5, 1.0) + dot(2.5, 1.0),
    "ring": circle(0.0, 2.0, 2.0, 12),
}


def with_accent(glyph, accent, upper):
    left, right, strokes = glyph
    x0, _, x1, _ = ink_box(strokes)
    foot = UNIT + 2.0 if upper else XHEIGHT + 2.0
    return (left, right, strokes + moved(ACCENTS[accent], dx=(x0 + x1) / 2.0, dy=foot))


def with_cedilla(glyph):
    left, right, strokes = glyph
    x0, _, x1, _ = ink_box(strokes)
    cx = (x0 + x1) / 2.0
    hook = [[(cx, 0.0), (cx, -1.5), (cx + 1.5, -2.2), (cx + 2.0, -3.2), (cx + 1.2, -4.2),
             (cx - 1.5, -4.5)]]
    return (left, right, strokes + hook)


def with_slash(glyph):
    left, right, strokes = glyph
    x0, y0, x1, y1 = ink_box(strokes)
    return (left, right, strokes + [[(x0 - 1.0, y0 - 1.0), (x1 + 1.0, y1 + 1.0)]])


def dotless(glyph):
    """An 'i' without its dot, as the base of the accented i's."""
    left, right, strokes = glyph
    return (left, right, [s for s in strokes if min(y for _, y in s) < XHEIGHT + 1])


def turned(glyph, pivot_y):
    """The glyph turned by half a circle about (0, pivot_y): the inverted ! and ?."""
    left, right, strokes = glyph
    return (-right, -left, [[(-x, 2 * pivot_y - y) for x, y in s] for s in strokes])


def compose(glyphs):
    g = dict(glyphs)
    out = {}
    for code in range(33, 123):
        out[code] = g[code]
    out[126] = g[126]
    # 0: the empty box shown for a character the font does not have; 1: a diamond mark.
    out[0] = (-8, 8, [[(-5.0, 0.0), (5.0, 0.0), (5.0, 21.0), (-5.0, 21.0), (-5.0, 0.0)]])
    out[1] = (-8, 8, [[(0.0, 0.0), (6.0, 10.5), (0.0, 21.0), (-6.0, 10.5), (0.0, 0.0)]])
    degree = (-5, 5, circle(0.0, 18.0, 3.0, 12))
    plus_left, plus_right, plus = g[ord("+")]
    plusminus = (plus_left, plus_right, moved(plus, dy=2.0) + [[(-9.0, 0.0), (9.0, 0.0)]])
    diameter = (-10, 10, circle(0.0, 10.5, 8.0, 20) + [[(-9.0, 0.0), (9.0, 21.0)]])
    out[127], out[128], out[129] = degree, plusminus, diameter
    out[176], out[177] = degree, plusminus
    out[161] = turned(g[ord("!")], 7.0)
    out[191] = turned(g[ord("?")], 7.0)
    out[163] = (-8, 9, [[(6.0, 18.0), (5.0, 20.0), (3.0, 21.0), (0.0, 21.0), (-2.0, 20.0),
                         (-3.0, 18.0), (-3.0, 3.0), (-4.0, 1.0), (-6.0, 0.0), (7.0, 0.0)],
                        [(-7.0, 11.0), (3.0, 11.0)]])
    out[164] = (-9, 9, circle(0.0, 10.0, 5.0, 16) +
                [[(-3.5, 13.5), (-6.5, 16.5)], [(3.5, 13.5), (6.5, 16.5)],
                 [(-3.5, 6.5), (-6.5, 3.5)], [(3.5, 6.5), (6.5, 3.5)]])
    s_left, s_right, s_strokes = g[ord("S")]
    out[167] = (s_left, s_right, moved(s_strokes, dy=9.0, sx=0.6, sy=0.6) +
                moved(s_strokes, dy=-3.0, sx=0.6, sy=0.6))
    out[168] = (-5, 5, moved(ACCENTS["diaeresis"], dy=XHEIGHT + 2.0))
    out[198] = (-12, 12, [[(-10.0, 0.0), (1.0, 21.0), (10.0, 21.0)],
                          [(1.0, 21.0), (1.0, 0.0), (10.0, 0.0)],
                          [(1.0, 11.0), (8.0, 11.0)], [(-5.5, 8.0), (1.0, 8.0)]])
    a_left, a_right, a_strokes = g[ord("a")]
    e_left, e_right, e_strokes = g[ord("e")]
    shift = (a_right - a_left) - 4.0
    out[230] = (a_left, int(a_right + shift + e_right - e_left - (a_right - a_left) + 2),
                a_strokes + moved(e_strokes, dx=shift))
    out[223] = (-9, 8, [[(-6.0, 0.0), (-6.0, 15.0), (-5.0, 18.0), (-3.0, 20.0), (0.0, 21.0),
                         (2.0, 21.0), (4.0, 20.0), (5.0, 18.0), (5.0, 16.0), (4.0, 14.0),
                         (2.0, 13.0), (0.0, 12.5), (3.0, 11.5), (5.0, 10.0), (6.0, 7.0),
                         (6.0, 4.0), (5.0, 2.0), (3.0, 0.5), (1.0, 0.0), (-1.0, 0.0)]])
    letters = {
        192: ("A", "grave"), 193: ("A", "acute"), 194: ("A", "circumflex"), 195: ("A", "tilde"),
        196: ("A", "diaeresis"), 197: ("A", "ring"), 200: ("E", "grave"), 201: ("E", "acute"),
        202: ("E", "circumflex"), 203: ("E", "diaeresis"), 205: ("I", "acute"),
        206: ("I", "circumflex"), 207: ("I", "diaeresis"), 209: ("N", "tilde"),
        211: ("O", "acute"), 212: ("O", "circumflex"), 213: ("O", "tilde"),
        214: ("O", "diaeresis"), 217: ("U", "grave"), 218: ("U", "acute"),
        219: ("U", "circumflex"), 220: ("U", "diaeresis"),
        224: ("a", "grave"), 225: ("a", "acute"), 226: ("a", "circumflex"), 227: ("a", "tilde"),
        228: ("a", "diaeresis"), 229: ("a", "ring"), 232: ("e", "grave"), 233: ("e", "acute"),
        234: ("e", "circumflex"), 235: ("e", "diaeresis"), 237: ("i", "acute"),
        238: ("i", "circumflex"), 239: ("i", "diaeresis"), 241: ("n", "tilde"),
        243: ("o", "acute"), 244: ("o", "circumflex"), 245: ("o", "tilde"),
        246: ("o", "diaeresis"), 249: ("u", "grave"), 250: ("u", "acute"),
        251: ("u", "circumflex"), 252: ("u", "diaeresis"),
    }
    for code, (base, accent) in letters.items():
        glyph = g[ord(base)]
        if base == "i":
            glyph = dotless(glyph)
        out[code] = with_accent(glyph, accent, base.isupper())
    out[199] = with_cedilla(g[ord("C")])
    out[231] = with_cedilla(g[ord("c")])
    out[216] = with_slash(g[ord("O")])
    out[248] = with_slash(g[ord("o")])
    return out


def clean(stroke):
    """Drop a point equal to the one before it."""
    result = []
    for p in stroke:
        if not result or (abs(result[-1][0] - p[0]) > 1e-9 or abs(result[-1][1] - p[1]) > 1e-9):
            result.append(p)
    return result


def fmt(v):
    text = f"{v:.5f}".rstrip("0").rstrip(".")
    if text in ("-0", ""):
        text = "0"
    return text + ("f" if "." in text else ".0f")


def cells(glyphs):
    """The glyphs in code order as rows (code, width, height, left, top, advance, first stroke,
    stroke count), their strokes as (first point, point count) and their points in cell units."""
    rows, strokes, points = [], [], []
    for code in sorted(glyphs):
        left, right, source = glyphs[code]
        source = [clean(s) for s in source if s]
        x0, y0, x1, y1 = ink_box(source)
        top = y1 / UNIT
        first = len(strokes)
        for s in source:
            strokes.append((len(points), len(s)))
            points.extend(((x - x0) / UNIT, (y - y0) / UNIT) for x, y in s)
        rows.append((code, (x1 - x0) / UNIT, (y1 - y0) / UNIT, (x0 - left) / UNIT, top,
                     (right - left) / UNIT, first, len(source)))
    return rows, strokes, points


def write_tables(w, prefix, rows, strokes, points, with_width):
    """The three arrays and their counts under the names prefix + Glyphs, Strokes, Points."""
    w(f"const {prefix}Glyph {prefix}Glyphs[] = {{\n")
    for code, width, height, left, top, advance, first, count in rows:
        cell = [width] if with_width else []
        cell += [height, left, top, advance] if with_width else [left, top, height, advance]
        w(f"    {{{code}, " + ", ".join(fmt(v) for v in cell) + f", {first}, {count}}},\n")
    w("};\n\n")
    w(f"const int {prefix}GlyphCount = {len(rows)};\n\n")
    w(f"const {prefix}Stroke {prefix}Strokes[] = {{\n")
    for k in range(0, len(strokes), 6):
        w("    " + " ".join(f"{{{a}, {b}}}," for a, b in strokes[k:k + 6]) + "\n")
    w("};\n\n")
    w(f"const int {prefix}StrokeCount = {len(strokes)};\n\n")
    w(f"const {prefix}Point {prefix}Points[] = {{\n")
    for k in range(0, len(points), 4):
        w("    " + " ".join(f"{{{fmt(x)}, {fmt(y)}}}," for x, y in points[k:k + 4]) + "\n")
    w("};\n\n")
    w(f"const int {prefix}PointCount = {len(points)};\n")


def main():
    presenter = "--presenter" in sys.argv[1:]
    source = [a for a in sys.argv[1:] if a != "--presenter"][0]
    rows, strokes, points = cells(compose(parse_jhf(source)))
    w = sys.stdout.write
    flag = " --presenter" if presenter else ""
    w(f"// Generated by tools/fontgen/fontgen.py{flag} from the Hershey \"futural\" glyph set; do not edit.\n")
    w("// The Hershey Fonts were originally created by Dr. A. V. Hershey while working at the\n")
    w("// U. S. National Bureau of Standards. The format of the font data they were converted from\n")
    w("// was originally created by James Hurt, Cognition, Inc. See tests/data/fonts/README.md.\n")
    if presenter:
        w('#include "platform/display/DSP_Glyphs.h"\n\n')
        write_tables(w, "DSP_", rows, strokes, points, with_width=False)
    else:
        w('#include "did/draw/FNT_BuiltinData.h"\n\n')
        write_tables(w, "FNT_Builtin", rows, strokes, points, with_width=True)


if __name__ == "__main__":
    main()
