#!/usr/bin/env python3
"""Writes the structured-data-record fixtures byte by byte from the binary and clear-text layouts
of ISO 8632-3 and 8632-4, without any CGM library: python3 make_sdr_fixtures.py (in this folder).

Binary defaults throughout: 16-bit VDC integers, indexes and integers, 8-bit colour indexes.
An SDR parameter is a count like a string's (one byte below 255, or 255 and a 16-bit word whose
top bit announces a further part), then its members: data type (index), value count (integer),
values.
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


def element(cls, ident, params=b""):
    """One element in one partition: short form below 31 bytes, long form otherwise."""
    n = len(params)
    if n < 31:
        out = u16((cls << 12) | (ident << 5) | n)
    else:
        assert n < 32768
        out = u16((cls << 12) | (ident << 5) | 31) + u16(n)
    out += params
    if n & 1:
        out += b"\x00"
    return out


def member_text(text):
    return u16(14) + i16(1) + s(text)  # type 14 (string fixed), count 1, the string


def member_int(v):
    return u16(6) + i16(1) + i16(v)  # type 6 (integer), count 1, the value


def sdr_short(members):
    assert len(members) < 255
    return u8(len(members)) + members


def sdr_long(members):
    assert len(members) < 32768
    return u8(255) + u16(len(members)) + members


BEGMF = lambda name: element(0, 1, s(name))
ENDMF = element(0, 2)
BEGPIC = lambda name: element(0, 3, s(name))
BEGPICBODY = element(0, 4)
ENDPIC = element(0, 5)
MFVERSION = element(1, 1, i16(4))
VDCEXT = element(2, 6, i16(0) + i16(0) + i16(1000) + i16(1000))
BEGAPS = lambda ident, kind: element(0, 21, s(ident) + s(kind) + i16(0))  # inheritance STLIST
BEGAPSBODY = element(0, 22)
ENDAPS = element(0, 23)
APSATTR = lambda name, sdr: element(9, 1, s(name) + sdr)
LINE = lambda *xy: element(4, 1, b"".join(i16(v) for v in xy))


def hotspot_file(frame):
    return b"".join([
        BEGMF("sdr"), MFVERSION, BEGPIC("p"), VDCEXT, BEGPICBODY,
        # A structure of a type the system does not know: its attributes are passed over,
        # one of them a record of two members.
        BEGAPS("l1", "layer"), APSATTR("name", frame(member_text("Layer 1"))),
        APSATTR("region", frame(member_int(5) + member_text("x"))), BEGAPSBODY,
        LINE(0, 0, 10, 10), ENDAPS,
        BEGAPS("h1", "Hotspot"), APSATTR("Description", frame(member_text("h1xyz"))), BEGAPSBODY,
        LINE(100, 100, 900, 900), ENDAPS,
        LINE(0, 1000, 1000, 0),
        ENDPIC, ENDMF,
    ])


def damaged_file():
    # The Description's record names SDR type 30, outside 1 to 22.
    bad = sdr_short(u16(30) + i16(1) + s("h1xyz"))
    return b"".join([
        BEGMF("sdr"), MFVERSION, BEGPIC("p"), VDCEXT, BEGPICBODY,
        BEGAPS("h1", "Hotspot"), APSATTR("Description", bad), BEGAPSBODY,
        LINE(100, 100, 900, 900), ENDAPS,
        ENDPIC, ENDMF,
    ])


def truncated_line_file():
    # A LINE whose header announces 8 bytes but whose last point lacks its y: the file ends.
    return b"".join([
        BEGMF("sdr"), MFVERSION, BEGPIC("p"), VDCEXT, BEGPICBODY,
        LINE(0, 0, 10, 10),
        u16((4 << 12) | (1 << 5) | 8) + i16(1) + i16(2) + i16(3),
    ])


CLEAR_TEXT = """BEGMF 'sdr';
MFVERSION 4;
BEGPIC 'p';
VDCEXT (0,0) (1000,1000);
BEGPICBODY;
BEGAPS 'l1' 'layer' STLIST;
APSATTR 'name' "14 1 'Layer 1'";
APSATTR 'region' "6 1 5 14 1 'x'";
BEGAPSBODY;
LINE (0,0) (10,10);
ENDAPS;
BEGAPS 'h1' 'Hotspot' STLIST;
APSATTR 'Description' "14 1 'h1xyz'";
BEGAPSBODY;
LINE (100,100) (900,900);
ENDAPS;
LINE (0,1000) (1000,0);
ENDPIC;
ENDMF;
"""

# Line 7 names SDR type 30.
CLEAR_TEXT_DAMAGED = CLEAR_TEXT.replace("\"14 1 'Layer 1'\"", "\"30 1 'Layer 1'\"")

# Line 6's LINE has a point without its y.
CLEAR_TEXT_BAD_LINE = """BEGMF 'sdr';
MFVERSION 4;
BEGPIC 'p';
VDCEXT (0,0) (1000,1000);
BEGPICBODY;
LINE (0,0) (10);
ENDPIC;
ENDMF;
"""

if __name__ == "__main__":
    files = {
        "hotspot_short.cgm": hotspot_file(sdr_short),
        "hotspot_long.cgm": hotspot_file(sdr_long),
        "hotspot_damaged.cgm": damaged_file(),
        "line_truncated.cgm": truncated_line_file(),
        "hotspot_clear.cgm": CLEAR_TEXT.encode(),
        "hotspot_clear_damaged.cgm": CLEAR_TEXT_DAMAGED.encode(),
        "line_clear_bad.cgm": CLEAR_TEXT_BAD_LINE.encode(),
    }
    for name, data in files.items():
        with open(name, "wb") as f:
            f.write(data)
