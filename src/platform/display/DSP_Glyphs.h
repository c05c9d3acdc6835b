// The presenter's own stroke glyphs, which letter its menus, message boxes and button faces: the
// glyph set of the built-in stroke font (the Hershey "futural" set and the Latin-1 letters composed
// from it), written by tools/fontgen/fontgen.py --presenter into DSP_GlyphData.cpp from the same
// source as the drawing layer's copy, so that the presenter's text looks as before without the
// platform reaching up into the drawing layer. Units are cell units: one unit is the cap height.
#pragma once

// One glyph: its character code, its cell metrics and the range of its strokes in DSP_Strokes.
struct DSP_Glyph {
    int code;            // character code 0..255
    float left;          // offset of the ink box from the pen
    float top;           // top of the ink box above the baseline
    float height;        // height of the ink box
    float advance;       // pen advance after the glyph
    int firstStroke;     // first stroke in DSP_Strokes
    int strokeCount;     // number of strokes
};

// One stroke: a run of points in DSP_Points.
struct DSP_Stroke {
    int firstPoint;      // first point in DSP_Points
    int pointCount;      // number of points
};

// A point relative to the lower-left corner of its glyph's ink box.
struct DSP_Point {
    float x;             // cell units to the right
    float y;             // cell units up
};

extern const DSP_Glyph DSP_Glyphs[];    // the glyphs in code order
extern const int DSP_GlyphCount;        // number of glyphs
extern const DSP_Stroke DSP_Strokes[];  // every glyph's strokes
extern const int DSP_StrokeCount;       // number of strokes
extern const DSP_Point DSP_Points[];    // every stroke's points
extern const int DSP_PointCount;        // number of points

// The glyph of a character code; a code the set lacks (the blank among them) is an empty glyph
// half a cell wide.
const DSP_Glyph& DSP_GlyphOf(unsigned char code);
