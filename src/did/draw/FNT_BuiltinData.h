// The glyph data of the built-in stroke font, generated once by tools/fontgen/fontgen.py from the
// Hershey "futural" glyph set (see tests/data/fonts/README.md) and kept as constant data.
#pragma once

// One glyph: its character code, its cell metrics in cell units (one unit is the cap height) and
// the range of its strokes in FNT_BuiltinStrokes.
struct FNT_BuiltinGlyph {
    int code;            // character code 0..255
    float width;         // width of the ink box
    float height;        // height of the ink box
    float left;          // offset of the ink box from the pen
    float top;           // top of the ink box above the baseline
    float advance;       // pen advance after the glyph
    int firstStroke;     // first stroke in FNT_BuiltinStrokes
    int strokeCount;     // number of strokes
};

// One stroke: a run of points in FNT_BuiltinPoints.
struct FNT_BuiltinStroke {
    int firstPoint;      // first point in FNT_BuiltinPoints
    int pointCount;      // number of points
};

// A point relative to the lower-left corner of its glyph's ink box.
struct FNT_BuiltinPoint {
    float x;             // cell units to the right
    float y;             // cell units up
};

extern const FNT_BuiltinGlyph FNT_BuiltinGlyphs[];    // the glyphs in code order
extern const int FNT_BuiltinGlyphCount;               // number of glyphs
extern const FNT_BuiltinStroke FNT_BuiltinStrokes[];  // every glyph's strokes
extern const int FNT_BuiltinStrokeCount;              // number of strokes
extern const FNT_BuiltinPoint FNT_BuiltinPoints[];    // every stroke's points
extern const int FNT_BuiltinPointCount;               // number of points
