// The built-in font "SCREEN": the font every text falls back on when its font file cannot be
// found or read, and the font of every "swiss" text. Its glyphs are constant data
// (FNT_BuiltinData.cpp); the record is assembled from them on first use and lives as long as the
// program.
#include <cstring>

#include "did/draw/FNT_BuiltinData.h"
#include "did/draw/FNT_Font.h"

const float FNT_SizeFactors[41] = {
    0.000f, 0.318f, 0.333f, 0.333f, 0.571f, 0.571f, 0.333f, 0.333f, 0.333f, 0.190f, 0.333f,
    0.182f, 0.333f, 0.269f, 0.318f, 0.318f, 0.281f, 0.282f, 0.284f, 0.256f, 0.273f, 0.272f,
    0.275f, 0.252f, 0.286f, 0.280f, 0.284f, 0.240f, 0.246f, 0.281f, 0.276f, 0.284f, 0.285f,
    0.220f, 0.247f, 0.264f, 0.264f, 0.346f, 0.354f, 0.240f, 0.284f,
};

static void _FNT_FillBuiltin(FontRecord* font) {
    std::strcpy(font->pod, "SCREEN");
    std::strcpy(font->pfont, "swiss");
    std::strcpy(font->sfont, "FONT25");
    font->design = 1;
    font->sizeFactor = 0.28f;
    font->lineSpacing = 1.55f;
    font->stretch[0] = font->stretch[1] = 0;
    font->slant[0] = font->slant[1] = 0;
    // The glyphs are single strokes, so the driver draws them as lines rather than filling them.
    font->outline = 0;
    font->fontNumber = 25;
    for (FontCell& cell : font->cells) {
        cell.width = 0.5f;
        cell.height = 1.0f;
        cell.left = 0;
        cell.top = 0;
        cell.advance = 0.5f;
    }
    for (int g = 0; g < FNT_BuiltinGlyphCount; ++g) {
        const FNT_BuiltinGlyph& glyph = FNT_BuiltinGlyphs[g];
        FontCell& cell = font->cells[glyph.code & 0xFF];
        cell.width = glyph.width;
        cell.height = glyph.height;
        cell.left = glyph.left;
        cell.top = glyph.top;
        cell.advance = glyph.advance;
        for (int s = glyph.firstStroke; s < glyph.firstStroke + glyph.strokeCount; ++s) {
            const FNT_BuiltinStroke& stroke = FNT_BuiltinStrokes[s];
            std::vector<FontPoint> points;
            for (int p = stroke.firstPoint; p < stroke.firstPoint + stroke.pointCount; ++p)
                points.push_back({FNT_BuiltinPoints[p].x, FNT_BuiltinPoints[p].y});
            cell.pointCounts.push_back(stroke.pointCount);
            cell.polylines.push_back(std::move(points));
        }
    }
}

FontRecord* FNT_BuiltinFont() {
    static FontRecord* const font = [] {
        static FontRecord record{};
        _FNT_FillBuiltin(&record);
        return &record;
    }();
    return font;
}
