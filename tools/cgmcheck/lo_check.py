#!/usr/bin/env python3
"""Checks our binary saves against LibreOffice as a peer reader (by hand, not in CI).

    python3 tools/cgmcheck/lo_check.py [CORPUS_DIR] [--resave build/release/tools/cgmcheck/karvelin-resave]

For every .cgm of the folder (default ../shared/corpus/cgm beside the checkout): LibreOffice
converts the original to PNG headless; when it opens it, karvelin-resave loads the drawing and
saves it as a binary version 4 metafile, LibreOffice converts that too, and the two pictures are
compared: whether the save opens, how many pixels are ink in each (pixels that differ from the
page colour), and how much of the ink of one lies where the other has ink too (after shifting
both to their ink's box and scaling to a common size, so that a different page placement does not
count). Needs soffice (libreoffice-draw, libreoffice-impress).
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    """Width, height and rows of (r, g, b) of an 8-bit, non-interlaced PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, width, height, colour, palette = 8, b"", 0, 0, 0, None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0, "8-bit non-interlaced PNGs only"
        elif kind == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour]
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        previous = line
        row = []
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            if colour == 3:
                row.append(palette[px[0]])
            elif channels in (1, 2):
                row.append((px[0], px[0], px[0]))
            else:
                row.append(tuple(px[:3]))
        rows.append(row)
    return width, height, rows


def ink(rows):
    """The set of (x, y) whose colour is not the page's (the commonest colour)."""
    counts = {}
    for row in rows[::4]:
        for px in row[::4]:
            counts[px] = counts.get(px, 0) + 1
    page = max(counts, key=counts.get)
    return {(x, y) for y, row in enumerate(rows) for x, px in enumerate(row)
            if sum(abs(a - b) for a, b in zip(px, page)) > 96}


def normalised(points, size=200):
    """The points moved to their box and scaled to size by size cells."""
    if not points:
        return set()
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    x0, y0 = min(xs), min(ys)
    scale = (size - 1) / max(max(xs) - x0, max(ys) - y0, 1)
    return {(int((x - x0) * scale), int((y - y0) * scale)) for x, y in points}


def overlap(a, b):
    """The share of the cells of a that b has too, each widened by one cell."""
    if not a:
        return 0.0
    wide = {(x + dx, y + dy) for x, y in b for dx in (-1, 0, 1) for dy in (-1, 0, 1)}
    return sum(1 for p in a if p in wide) / len(a)


def to_png(cgm, folder, home):
    out = os.path.join(folder, os.path.splitext(os.path.basename(cgm))[0] + ".png")
    if os.path.exists(out):
        os.remove(out)
    subprocess.run(["soffice", "--headless", "--convert-to", "png", "--outdir", folder, cgm],
                   env=dict(os.environ, HOME=home), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=300)
    return out if os.path.exists(out) else None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    parser = argparse.ArgumentParser()
    parser.add_argument("corpus", nargs="?", default=os.path.join(root, "..", "shared", "corpus", "cgm"))
    parser.add_argument("--resave", default=os.path.join(root, "build", "release", "tools", "cgmcheck",
                                                         "karvelin-resave"))
    args = parser.parse_args()
    if not shutil.which("soffice"):
        sys.exit("soffice not found: apt-get install libreoffice-draw libreoffice-impress")
    files = sorted(f for f in os.listdir(args.corpus) if f.lower().endswith(".cgm"))
    work = tempfile.mkdtemp(prefix="karvelin-lo-check-")
    home = os.path.join(work, "home")
    opened = ours_opened = 0
    try:
        for name in files:
            original = os.path.join(args.corpus, name)
            png = to_png(original, os.path.join(work, "original"), home)
            if not png:
                print(f"{name}: LibreOffice does not open the original")
                continue
            opened += 1
            saved = os.path.join(work, "ours", name)
            os.makedirs(os.path.dirname(saved), exist_ok=True)
            resave = subprocess.run([args.resave, original, saved, "binary", "4"], capture_output=True, text=True)
            if resave.returncode != 0:
                print(f"{name}: our save failed: {resave.stderr.strip()}")
                continue
            ours = to_png(saved, os.path.join(work, "ours-png"), home)
            if not ours:
                print(f"{name}: LibreOffice opens the original but not our save")
                continue
            ours_opened += 1
            a = ink(read_png(png)[2])
            b = ink(read_png(ours)[2])
            na, nb = normalised(a), normalised(b)
            print(f"{name}: both open; ink {len(a)} and {len(b)} pixels; "
                  f"{overlap(na, nb):.0%} of the original's ink is ours, {overlap(nb, na):.0%} of ours is the original's"
                  + (f"; {resave.stderr.strip()}" if resave.stderr.strip() else ""))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f"LibreOffice opens {opened} of {len(files)} originals and {ours_opened} of those {opened} as our binary save")


if __name__ == "__main__":
    main()
