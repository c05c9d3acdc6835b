// The presenter letters its menus and message boxes with its own copy of the built-in font's
// glyphs; both are written by the font generator from one source, and every code must agree, or
// the presenter's text would no longer look like the drawings' text (codes without a glyph, the
// blank among them, included).
#include <gtest/gtest.h>

#include "did/draw/FNT_Font.h"
#include "platform/display/DSP_Glyphs.h"

namespace {

TEST(PresenterGlyphs, EveryCodeHasTheBuiltInFontsMetricsAndStrokes)
{
    const FontRecord* font = FNT_BuiltinFont();
    ASSERT_NE(font, nullptr);
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        const FontCell& cell = font->cells[code];
        const DSP_Glyph& glyph = DSP_GlyphOf(static_cast<unsigned char>(code));
        EXPECT_EQ(glyph.left, cell.left);
        EXPECT_EQ(glyph.top, cell.top);
        EXPECT_EQ(glyph.height, cell.height);
        EXPECT_EQ(glyph.advance, cell.advance);
        ASSERT_EQ(size_t(glyph.strokeCount), cell.polylines.size());
        for (int s = 0; s < glyph.strokeCount; ++s) {
            const DSP_Stroke& stroke = DSP_Strokes[glyph.firstStroke + s];
            const auto& line = cell.polylines[size_t(s)];
            ASSERT_EQ(size_t(stroke.pointCount), line.size());
            for (int k = 0; k < stroke.pointCount; ++k) {
                EXPECT_EQ(DSP_Points[stroke.firstPoint + k].x, line[size_t(k)].x);
                EXPECT_EQ(DSP_Points[stroke.firstPoint + k].y, line[size_t(k)].y);
            }
        }
    }
}

}  // namespace
