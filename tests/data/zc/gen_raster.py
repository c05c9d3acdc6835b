#!/usr/bin/env python3
"""Writes the two raster drawings of the runtime's magnification tests element by element:

  raster_g4.cgm    (binary encoding) one bitonal tile coded T.6 (Group 4): the 1728 x 2339 page
                   of ../ccitt/page_t6.bin (coded by libtiff), one VDC unit a cell
  raster_cells.cgm (clear text) a 1200 x 6 cell array of colour indexes 0 and 1 over (0,0)-(1200,600),
                   one VDC unit a cell along its rows, and a line along its top

Usage: python3 gen_raster.py  (in this folder)
"""
import struct

with open("../ccitt/page_t6.bin", "rb") as source:
    page = source.read()
width, height, length = struct.unpack("<III", page[:12])
coded = page[12:12 + length]

def element(cls, ident, data=b""):
    """One element in the binary encoding: the short header, or the long one with its data in
    partitions of at most 32766 bytes; odd lengths are padded to a whole word."""
    if len(data) < 31:
        out = struct.pack(">H", (cls << 12) | (ident << 5) | len(data)) + data
        return out + (b"\0" if len(data) % 2 else b"")
    out = struct.pack(">H", (cls << 12) | (ident << 5) | 31)
    while True:
        piece, data = data[:32766], data[32766:]
        out += struct.pack(">H", (0x8000 if data else 0) | len(piece)) + piece
        if len(piece) % 2:
            out += b"\0"
        if not data:
            return out


def string(text):
    return bytes([len(text)]) + text.encode()


def integers(*values):
    return b"".join(struct.pack(">h", v) for v in values)


def fixed(value):  # the default real precision: 16 whole and 16 fraction bits
    return struct.pack(">hH", int(value), int((value - int(value)) * 65536))


with open("raster_g4.cgm", "wb") as out:
    out.write(element(0, 1, string("g4 page")))                      # BEGMF
    out.write(element(1, 1, integers(3)))                            # MFVERSION 3
    out.write(element(0, 3, string("page")))                         # BEGPIC
    out.write(element(2, 6, integers(0, 0, width, height)))          # VDCEXT
    out.write(element(0, 4))                                         # BEGPICBODY
    out.write(element(5, 34, bytes([0, 255, 255, 255, 0, 0, 0])))    # COLRTABLE: 0 white, 1 black
    # BEGTILEARRAY: the tile's top left corner, cells along x (0 degrees) in rows going down (270
    # degrees, enumerated 1), one tile of the whole page, one VDC unit a cell, no offset.
    out.write(element(0, 19, integers(0, height, 0, 1, 1, 1, width, height) + fixed(1.0) + fixed(1.0) +
                      integers(0, 0, width, height)))
    # BITONALTILE: T.6 (compression 2), no row padding, background 0 and foreground 1, a framed
    # data record of one integer, then the coded page.
    out.write(element(4, 28, integers(2, 0) + bytes([0, 1]) + bytes([6]) + integers(4, 1, 0) + coded))
    out.write(element(0, 20))                                        # ENDTILEARRAY
    out.write(element(0, 5))                                         # ENDPIC
    out.write(element(0, 2))                                         # ENDMF

columns, rows = 1200, 6
with open("raster_cells.cgm", "w") as out:
    out.write("BEGMF 'cells';\nMFVERSION 1;\nMFELEMLIST 'DRAWINGPLUS';\nVDCTYPE integer;\n")
    out.write("BEGPIC 'cells';\nVDCEXT (0,0) (%d,600);\nBEGPICBODY;\n" % columns)
    out.write("COLRTABLE 0 255 255 255 0 0 0;\n")
    values = " ".join(str((x // 10 + y) % 2) for y in range(rows) for x in range(columns))
    out.write("CELLARRAY (0,600) (%d,0) (%d,600) %d %d 8 %s;\n" % (columns, columns, columns, rows, values))
    out.write("LINE (0,600) (%d,600);\nENDPIC;\nENDMF;\n" % columns)
