#!/usr/bin/env python3
"""Writes kept_elements.cgm byte by byte from the binary encoding of ISO 8632-3, without any CGM
library: python3 make_kept_fixture.py (in this folder).

Binary defaults throughout: 16-bit VDC integers, indexes and integers, 32-bit fixed-point reals.
The picture holds what the system reads and does not turn into objects: a LINE AND EDGE TYPE
DEFINITION (in the picture descriptor, scaled line widths so its dash length is a real), an
application structure of an unknown type ("grobject", with a text and a region attribute) whose
body is a LINE, and a POLYBEZIER between BEGIN FIGURE and END FIGURE; a last LINE follows.
"""
import struct


def u8(v):
    return bytes([v])


def u16(v):
    return struct.pack(">H", v)


def i16(v):
    return struct.pack(">h", v)


def s(text):
    b = text.encode("latin-1")
    assert len(b) < 255
    return u8(len(b)) + b


def fixed32(v):
    whole = int(v // 1)
    return i16(whole) + u16(int(round((v - whole) * 65536)))


def element(cls, ident, params=b""):
    """One element in one partition: short form below 31 bytes, long form otherwise."""
    n = len(params)
    if n < 31:
        out = u16((cls << 12) | (ident << 5) | n)
    else:
        out = u16((cls << 12) | (ident << 5) | 31) + u16(n)
    out += params
    if n & 1:
        out += b"\x00"
    return out


def points(*xy):
    return b"".join(i16(v) for v in xy)


name = u16(14) + i16(1) + s("valve")                      # SDR member: string fixed, one
region = u16(6) + i16(1) + i16(1) + u16(16) + i16(4) + points(100, 100, 200, 200)  # integer 1, 4 VDC
data = b"".join([
    element(0, 1, s("kept")),                             # BEGIN METAFILE
    element(1, 1, i16(4)),                                # METAFILE VERSION 4
    element(0, 3, s("p")),                                # BEGIN PICTURE
    element(2, 3, i16(1)),                                # LINE WIDTH SPECIFICATION MODE scaled
    element(2, 17, i16(-1) + fixed32(12.5) + i16(3) + i16(1)),  # LINE AND EDGE TYPE DEFINITION
    element(2, 6, points(0, 0, 1000, 1000)),              # VDC EXTENT
    element(0, 4),                                        # BEGIN PICTURE BODY
    element(0, 21, s("obj1") + s("grobject") + i16(0)),   # BEGIN APPLICATION STRUCTURE, STLIST
    element(9, 1, s("name") + u8(len(name)) + name),      # APPLICATION STRUCTURE ATTRIBUTE
    element(9, 1, s("region") + u8(len(region)) + region),
    element(0, 22),                                       # BEGIN APPLICATION STRUCTURE BODY
    element(4, 1, points(100, 100, 200, 100)),            # POLYLINE
    element(0, 23),                                       # END APPLICATION STRUCTURE
    element(0, 8),                                        # BEGIN FIGURE
    element(4, 26, i16(1) + points(100, 500, 200, 600, 300, 600, 400, 500)),  # POLYBEZIER
    element(0, 9),                                        # END FIGURE
    element(4, 1, points(0, 0, 1000, 1000)),              # POLYLINE
    element(0, 5),                                        # END PICTURE
    element(0, 2),                                        # END METAFILE
])
with open("kept_elements.cgm", "wb") as out:
    out.write(data)
