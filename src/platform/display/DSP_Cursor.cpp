// The ".cur" layout: a 6-byte directory (reserved, type 2, count), 16-byte entries (width, height,
// colours, reserved, hot spot x and y, length, offset), and each image as a bitmap header, a
// colour table, the colour (XOR) rows and the AND mask rows, bottom row first, rows 4-byte aligned.
#include "platform/display/DSP_Cursor.h"

#include "platform/PLT_Bytes.h"

static size_t _DSP_Stride(uint64_t width, uint64_t bits) { return size_t(((width * bits + 31) / 32) * 4); }

// The colour of pixel x of a colour row.
static uint32_t _DSP_Colour(const unsigned char* row, int x, int bits, const std::vector<uint32_t>& table)
{
    switch (bits) {
    case 1: return table[(row[x / 8] >> (7 - x % 8)) & 1];
    case 4: return table[(row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF];
    case 8: return table[row[x]];
    case 24: return uint32_t(row[x * 3]) | uint32_t(row[x * 3 + 1]) << 8 | uint32_t(row[x * 3 + 2]) << 16;
    default: return uint32_t(row[x * 4]) | uint32_t(row[x * 4 + 1]) << 8 | uint32_t(row[x * 4 + 2]) << 16 |
                    uint32_t(row[x * 4 + 3]) << 24;
    }
}

int DSP_DecodeCursorFile(const std::vector<unsigned char>& bytes, DSP_CursorPicture* out)
{
    if (!out || bytes.size() < 22 || PLT_LittleEndian(bytes, 0, 2) != 0 || PLT_LittleEndian(bytes, 2, 2) != 2 || PLT_LittleEndian(bytes, 4, 2) < 1)
        return 1;
    const uint64_t offset = PLT_LittleEndian(bytes, 18, 4);
    if (offset + 40 > bytes.size() || PLT_LittleEndian(bytes, size_t(offset), 4) != 40)
        return 1;
    const size_t header = size_t(offset);
    const int32_t width = int32_t(PLT_LittleEndian(bytes, header + 4, 4));
    const int32_t doubled = int32_t(PLT_LittleEndian(bytes, header + 8, 4));
    const int bits = int(PLT_LittleEndian(bytes, header + 14, 2));
    const uint32_t compression = PLT_LittleEndian(bytes, header + 16, 4);
    const uint32_t used = PLT_LittleEndian(bytes, header + 32, 4);
    const int32_t height = doubled / 2;
    if (width <= 0 || height <= 0 || width > DSP_CURSOR_MAX_SIDE || height > DSP_CURSOR_MAX_SIDE || compression != 0 ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32))
        return 1;
    const uint64_t colours = bits <= 8 ? (used && used <= (1u << bits) ? used : (1u << bits)) : 0;
    const uint64_t tableAt = offset + 40, xorAt = tableAt + colours * 4;
    const size_t xorStride = _DSP_Stride(uint64_t(width), uint64_t(bits)), andStride = _DSP_Stride(uint64_t(width), 1);
    const uint64_t andAt = xorAt + uint64_t(xorStride) * uint64_t(height);
    if (andAt + uint64_t(andStride) * uint64_t(height) > bytes.size())
        return 1;
    std::vector<uint32_t> table(size_t(1) << (bits <= 8 ? bits : 0), 0);
    for (uint64_t i = 0; i < colours; ++i)
        table[size_t(i)] = PLT_LittleEndian(bytes, size_t(tableAt + i * 4), 3);
    out->width = width;
    out->height = height;
    out->hotSpot = {LONG(PLT_LittleEndian(bytes, 10, 2)), LONG(PLT_LittleEndian(bytes, 12, 2))};
    out->argb.assign(size_t(width) * size_t(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        const size_t source = size_t(height - 1 - y);  // bottom row first
        const unsigned char* colourRow = &bytes[size_t(xorAt) + source * xorStride];
        const unsigned char* maskRow = &bytes[size_t(andAt) + source * andStride];
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t colour = _DSP_Colour(colourRow, x, bits, table);
            const bool see = (maskRow[x / 8] >> (7 - x % 8)) & 1;
            uint32_t pixel = 0;
            if (bits == 32 && (colour >> 24))
                pixel = colour;                        // the image carries its own alpha
            else if (!see)
                pixel = 0xFF000000u | (colour & 0xFFFFFFu);
            else if (colour & 0xFFFFFFu)
                pixel = 0xFF000000u;                   // inverts the screen: shown black
            out->argb[size_t(y) * size_t(width) + size_t(x)] = pixel;
        }
    }
    return 0;
}
