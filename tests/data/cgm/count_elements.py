#!/usr/bin/env python3
"""Counts the elements of a CGM file by keyword, independently of the reader under test.

Binary files are walked header by header (short and long form, partitions, pad bytes; the
elements inside a BEGMFDEFAULTS are counted as well); clear-text files are split at their
terminators outside strings and comments. Prints one "KEYWORD count" line per element kind.

    python3 count_elements.py file.cgm > file.cgm.counts
"""
import sys
from collections import Counter

# (class, identifier, keyword) in element-number order; the first match wins (4/0 is INCRLINE).
ROWS = [
    (4, 1, "LINE"),
    (4, 7, "POLYGON"),
    (4, 4, "TEXT"),
    (4, 5, "RESTRTEXT"),
    (4, 17, "ELLIPSE"),
    (4, 18, "ELLIPARC"),
    (5, 2, "LINETYPE"),
    (5, 3, "LINEWIDTH"),
    (5, 4, "LINECOLR"),
    (5, 22, "INTSTYLE"),
    (5, 23, "FILLCOLR"),
    (5, 29, "EDGECOLR"),
    (0, 1, "BEGMF"),
    (0, 2, "ENDMF"),
    (0, 3, "BEGPIC"),
    (0, 4, "BEGPICBODY"),
    (0, 5, "ENDPIC"),
    (1, 1, "MFVERSION"),
    (1, 2, "MFDESC"),
    (1, 3, "VDCTYPE"),
    (1, 4, "INTEGERPREC"),
    (1, 5, "REALPREC"),
    (1, 6, "INDEXPREC"),
    (1, 7, "COLRPREC"),
    (1, 8, "COLRINDEXPREC"),
    (1, 9, "MAXCOLRINDEX"),
    (1, 10, "COLRVALUEEXT"),
    (1, 11, "MFELEMLIST"),
    (1, 12, "BEGMFDEFAULTS"),
    (1, 0, "ENDMFDEFAULTS"),
    (1, 13, "FONTLIST"),
    (1, 14, "CHARSETLIST"),
    (1, 15, "CHARCODING"),
    (2, 1, "SCALEMODE"),
    (2, 2, "COLRMODE"),
    (2, 3, "LINEWIDTHMODE"),
    (2, 4, "MARKERSIZEMODE"),
    (2, 5, "EDGEWIDTHMODE"),
    (2, 6, "VDCEXT"),
    (2, 7, "BACKCOLR"),
    (3, 1, "VDCINTEGERPREC"),
    (3, 2, "VDCREALPREC"),
    (3, 3, "AUXCOLR"),
    (3, 4, "TRANSPARENCY"),
    (3, 5, "CLIPRECT"),
    (3, 6, "CLIP"),
    (4, 0, "INCRLINE"),
    (4, 2, "DISJTLINE"),
    (4, 0, "INCRDISJTLINE"),
    (4, 3, "MARKER"),
    (4, 0, "INCRMARKER"),
    (4, 6, "APNDTEXT"),
    (4, 0, "INCRPOLYGON"),
    (4, 8, "POLYGONSET"),
    (4, 0, "INCRPOLYGONSET"),
    (4, 9, "CELLARRAY"),
    (4, 10, "GDP"),
    (4, 11, "RECT"),
    (4, 12, "CIRCLE"),
    (4, 13, "ARC3PT"),
    (4, 14, "ARC3PTCLOSE"),
    (4, 15, "ARCCTR"),
    (4, 16, "ARCCTRCLOSE"),
    (4, 19, "ELLIPARCCLOSE"),
    (5, 1, "LINEINDEX"),
    (5, 5, "MARKERINDEX"),
    (5, 6, "MARKERTYPE"),
    (5, 7, "MARKERSIZE"),
    (5, 8, "MARKERCOLR"),
    (5, 9, "TEXTINDEX"),
    (5, 10, "TEXTFONTINDEX"),
    (5, 11, "TEXTPREC"),
    (5, 12, "CHAREXPAN"),
    (5, 13, "CHARSPACE"),
    (5, 14, "TEXTCOLR"),
    (5, 15, "CHARHEIGHT"),
    (5, 16, "CHARORI"),
    (5, 17, "TEXTPATH"),
    (5, 18, "TEXTALIGN"),
    (5, 19, "CHARSETINDEX"),
    (5, 20, "ALTCHARSETINDEX"),
    (5, 21, "FILLINDEX"),
    (5, 24, "HATCHINDEX"),
    (5, 25, "PATINDEX"),
    (5, 26, "EDGEINDEX"),
    (5, 27, "EDGETYPE"),
    (5, 28, "EDGEWIDTH"),
    (5, 30, "EDGEVIS"),
    (5, 31, "FILLREFPT"),
    (5, 32, "PATTABLE"),
    (5, 33, "PATSIZE"),
    (5, 34, "COLRTABLE"),
    (5, 35, "ASF"),
    (6, 1, "ESCAPE"),
    (7, 1, "MESSAGE"),
    (7, 2, "APPLDATA"),
    (-1, 0, "DRAWINGSET"),
    (-1, 1, "DRAWINGPLUS"),
    (0, 0, "NOOP"),
    (0, 21, "BEGAPS"),
    (0, 22, "BEGAPSBODY"),
    (0, 23, "ENDAPS"),
    (9, 1, "APSATTR"),
    (0, 19, "BEGTILEARRAY"),
    (0, 20, "ENDTILEARRAY"),
    (4, 28, "BITONALTILE"),
    (4, 29, "TILE"),
    (3, 20, "TRANSPCELLCOLR"),
    (4, 20, "ARCCTRREV"),
    (4, 21, "CONNEDGE"),
    (4, 22, "HYPERBARC"),
    (4, 23, "PARABARC"),
    (4, 24, "NUB"),
    (4, 25, "NURB"),
    (4, 26, "POLYBEZIER"),
    (4, 27, "SYMBOL"),
    (0, 6, "BEGSEG"),
    (0, 7, "ENDSEG"),
    (0, 8, "BEGFIGURE"),
    (0, 9, "ENDFIGURE"),
    (0, 13, "BEGPROTREGION"),
    (0, 14, "ENDPROTREGION"),
    (0, 15, "BEGCOMPOLINE"),
    (0, 16, "ENDCOMPOLINE"),
    (0, 17, "BEGCOMPOTEXTPATH"),
    (0, 18, "ENDCOMPOTEXTPATH"),
    (1, 16, "NAMEPREC"),
    (1, 17, "MAXVDCEXT"),
    (1, 18, "SEGPRIEXT"),
    (1, 19, "COLRMODEL"),
    (1, 20, "COLRCALIB"),
    (1, 21, "FONTPROP"),
    (1, 22, "GLYPHMAP"),
    (1, 23, "SYMBOLLIST"),
    (2, 8, "DEVVP"),
    (2, 9, "DEVVPMODE"),
    (2, 10, "DEVVPMAP"),
    (2, 11, "LINEREP"),
    (2, 12, "MARKERREP"),
    (2, 13, "TEXTREP"),
    (2, 14, "FILLREP"),
    (2, 15, "EDGEREP"),
    (2, 16, "INTSTYLEMODE"),
    (2, 17, "LINEEDGETYPEDEF"),
    (2, 18, "HATCHSTYLEDEF"),
    (2, 19, "GEOPATDEF"),
    (3, 7, "LINECLIPMODE"),
    (3, 8, "MARKERCLIPMODE"),
    (3, 9, "EDGECLIPMODE"),
    (3, 10, "NEWREGION"),
    (3, 11, "SAVEPRIMCONT"),
    (3, 12, "RESPRIMCONT"),
    (3, 17, "PROTREGION"),
    (3, 18, "GENTEXTPATHMODE"),
    (3, 19, "MITRELIMIT"),
    (5, 36, "PICKID"),
    (5, 37, "LINECAP"),
    (5, 38, "LINEJOIN"),
    (5, 39, "LINETYPECONT"),
    (5, 40, "LINETYPEINITOFFSET"),
    (5, 41, "TEXTSCORETYPE"),
    (5, 42, "RESTRTEXTTYPE"),
    (5, 43, "INTERPINT"),
    (5, 44, "EDGECAP"),
    (5, 45, "EDGEJOIN"),
    (5, 46, "EDGETYPECONT"),
    (5, 47, "EDGETYPEINITOFFSET"),
    (5, 48, "SYMBOLINDEX"),
    (5, 49, "SYMBOLCOLR"),
    (5, 50, "SYMBOLSIZE"),
    (5, 51, "SYMBOLORI"),
    (8, 1, "COPYSEG"),
    (8, 2, "INHFILTER"),
    (8, 3, "CLIPINH"),
    (8, 4, "SEGTRAN"),
    (8, 5, "SEGHIGHL"),
    (8, 6, "SEGDISPPRI"),
    (8, 7, "SEGPICKPRI"),
    (1, 24, "PICDIR"),
    (2, 20, "APSDIR"),
    (-1, 2, "VERSION2"),
    (-1, 3, "EXTDPRIM"),
    (-1, 4, "VERSION2GKSM"),
    (-1, 5, "VERSION3"),
    (-1, 6, "VERSION4"),
    (7, 3, "OBSAPSATTR"),
]


def keyword_of(cls, ident):
    for c, i, k in ROWS:
        if c == cls and i == ident:
            return k
    return None


def walk_binary(data, counts):
    pos = 0
    while pos + 2 <= len(data):
        word = (data[pos] << 8) | data[pos + 1]
        pos += 2
        cls, ident, length = word >> 12, (word >> 5) & 0x7F, word & 0x1F
        params = bytearray()
        more = False
        if length == 31:
            while True:
                w = (data[pos] << 8) | data[pos + 1]
                pos += 2
                more, length = bool(w & 0x8000), w & 0x7FFF
                params += data[pos:pos + length]
                pos += length + (length & 1)
                if not more:
                    break
        else:
            params += data[pos:pos + length]
            pos += length + (length & 1)
        key = keyword_of(cls, ident)
        if key == "ENDMF":
            counts[key] += 1
            return
        if key is None:
            continue
        counts[key] += 1
        if key == "BEGMFDEFAULTS":
            walk_binary(bytes(params), counts)
            counts["ENDMFDEFAULTS"] += 1


def walk_text(text, counts):
    element = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == "%":
            j = text.find("%", i + 1)
            i = n if j < 0 else j + 1
            element.append(" ")
            continue
        if c in "'\"":
            j = i + 1
            while j < n:
                if text[j] == c:
                    if j + 1 < n and text[j + 1] == c:
                        j += 2
                        continue
                    break
                j += 1
            i = j + 1
            element.append(" ")
            continue
        if c in ";/":
            words = "".join(element).replace("(", " ").replace(")", " ").split()
            if words:
                key = words[0].replace("_", "").replace("$", "").upper()
                counts[key] += 1
                if key == "ENDMF":
                    return
            element = []
        else:
            element.append(c)
        i += 1


def main():
    data = open(sys.argv[1], "rb").read()
    counts = Counter()
    if len(data) >= 2 and data[0] == 0 and 0x20 <= data[1] <= 0x3F:
        walk_binary(data, counts)
    else:
        walk_text(data.decode("latin-1"), counts)
    for key in sorted(counts):
        print(key, counts[key])


if __name__ == "__main__":
    main()
