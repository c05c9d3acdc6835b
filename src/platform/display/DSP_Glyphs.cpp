// The lookup of the presenter's glyphs by character code.
#include "platform/display/DSP_Glyphs.h"

#include <array>
#include <cstddef>

const DSP_Glyph& DSP_GlyphOf(unsigned char code)
{
    static const DSP_Glyph blank{0, 0.0f, 0.0f, 1.0f, 0.5f, 0, 0};
    // Built once, on the first call. Every slot starts as the blank, so a code without a glyph
    // still finds a valid entry and no slot is null.
    static const std::array<const DSP_Glyph*, 256> byCode = [] {
        std::array<const DSP_Glyph*, 256> table;
        table.fill(&blank);
        for (int g = 0; g < DSP_GlyphCount; ++g)
            table[std::size_t(DSP_Glyphs[g].code & 0xFF)] = &DSP_Glyphs[g];
        return table;
    }();
    return *byCode[code];
}
