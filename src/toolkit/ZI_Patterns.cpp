// The 19 built-in named fill patterns that the default properties sheet offers. Each pattern is
// drawn by a small rule over its cells (1 black, 0 white) and stored as an 8-bit mapped image
// with a two-entry colour map: 0 white, 1 black.
#include <cmath>
#include <cstdlib>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_Device.h"
#include "toolkit/ZI_Internal.h"

namespace {

typedef int (*_ZI_CellRule)(int x, int y);

// The zips: period 8 rows; rows in pairs, each pair a rule over the column in a group of four.
int _ZI_Zip75(int x, int y)
{
    const int pair = (y % 8) / 2, c = x % 4;
    if (pair == 0 || pair == 2) return 1;
    return pair == 1 ? (c >= 2) : (c < 2);
}
int _ZI_Zip63(int x, int y)
{
    const int pair = (y % 8) / 2, c = x % 4;
    if (pair == 0 || pair == 2) return 1;
    return pair == 1 ? (c == 3) : (c == 1);
}
int _ZI_Zip50(int x, int y)
{
    const int pair = (y % 8) / 2, c = x % 4;
    return c == pair || c == (pair + 1) % 4;
}
int _ZI_Zip38(int x, int y)
{
    const int pair = (y % 8) / 2, c = x % 4;
    if (pair == 1 || pair == 3) return 0;
    return pair == 0 ? (c != 3) : (c != 1);
}
int _ZI_Zip25(int x, int y)
{
    const int pair = (y % 8) / 2, c = x % 4;
    if (pair == 1 || pair == 3) return 0;
    return pair == 0 ? (c < 2) : (c >= 2);
}
int _ZI_Zip12(int x, int y)
{
    const int pair = (y % 8) / 2, c = x % 8;
    if (pair == 0) return c == 4 || c == 5;
    if (pair == 2) return c == 0 || c == 1;
    return 0;
}
int _ZI_Zigzag(int x, int y)
{
    const int offset = std::abs(x % 8 - 4);  // chevron: rises and falls every 8 columns
    return (y + offset) % 8 < 3;
}
int _ZI_ZerosAndCrosses(int x, int y)
{
    if (y < 16) {  // rings on the upper half
        const double dx = (x % 16) - 7.5, dy = y - 7.5;
        const double r = std::sqrt(dx * dx + dy * dy);
        return std::fabs(r - 4.5) < 0.8;
    }
    // Diagonal crosses on the lower half, offset by half a tile.
    const int cx = (x + 8) % 16 - 8, cy = y - 24;
    return (cx == cy || cx == -cy) && std::abs(cx) <= 4;
}
int _ZI_Steel(int x, int y)
{
    const int d = (x + y) % 8;
    return d == 0 || d == 2;
}
int _ZI_Flexible(int x, int y)
{
    const double centre = 7.5 + 3.5 * std::sin(2 * M_PI * x / 16.0);
    return std::fabs(y - centre) <= 1.2;
}
int _ZI_FishScale(int x, int y)
{
    // Arcs of radius 4 centred every 8 columns, the next row of scales shifted by 4.
    const int row = (y % 8), shift = ((y / 8) % 2) * 4;
    const double dx = ((x + shift) % 8) - 3.5, dy = row - 0.5;
    const double r = std::sqrt(dx * dx + dy * dy);
    return std::fabs(r - 4.0) < 0.9 && dy >= 0;
}
int _ZI_DashedVertical(int x, int y)
{
    if (x == 4) return y < 10;
    if (x == 12) return (y + 8) % 16 < 10;
    return 0;
}
int _ZI_DashedRightDiagonal(int x, int y)
{
    const int i = x - 3;
    return i >= 0 && i < 10 && y == 12 - i;
}
int _ZI_DashedLeftDiagonal(int x, int y)
{
    const int i = x - 3;
    return i >= 0 && i < 10 && y == 3 + i;
}
// Outlines of horizontal bricks: mortar rows every 5 or 6 rows, joints every 11 columns, each
// course shifted against the one below.
int _ZI_Bricks(int x, int y)
{
    static const int mortar[6] = {0, 5, 11, 16, 21, 27};
    int course = 0;
    for (int i = 0; i < 6; ++i) {
        if (y == mortar[i]) return 1;
        if (y > mortar[i]) course = i;
    }
    const int shift = (course % 2) * 5;
    return (x + shift) % 11 == 0;
}
int _ZI_BricksFilled(int x, int y) { return !_ZI_Bricks(x, y); }
int _ZI_BricksVertical(int x, int y) { return _ZI_Bricks(y, x); }
int _ZI_BricksVerticalFilled(int x, int y) { return !_ZI_Bricks(y, x); }
int _ZI_BasketWeave(int x, int y)
{
    const bool even = ((x / 8) + (y / 8)) % 2 == 0;
    const int d = even ? (x + y) % 8 : (x - y + 16) % 8;
    return d < 4 && !(x % 8 == 7 && y % 8 == 7);
}

struct _ZI_NamedPatternRow {
    const char* name;
    int width, height;
    _ZI_CellRule rule;
};

const _ZI_NamedPatternRow _ZI_NAMED_PATTERNS[19] = {
    {"Zip 75", 32, 32, _ZI_Zip75},
    {"Zip 63", 16, 16, _ZI_Zip63},
    {"Zip 50", 16, 16, _ZI_Zip50},
    {"Zip 38", 16, 16, _ZI_Zip38},
    {"Zip 25", 16, 16, _ZI_Zip25},
    {"Zip 12", 16, 16, _ZI_Zip12},
    {"Zigzag", 16, 16, _ZI_Zigzag},
    {"Zeros and Crosses", 32, 32, _ZI_ZerosAndCrosses},
    {"Steel", 16, 16, _ZI_Steel},
    {"Flexible", 16, 16, _ZI_Flexible},
    {"Fish Scale", 16, 16, _ZI_FishScale},
    {"Dashed Vertical", 16, 16, _ZI_DashedVertical},
    {"Dashed Right Diagonal", 16, 16, _ZI_DashedRightDiagonal},
    {"Dashed Left Diagonal", 16, 16, _ZI_DashedLeftDiagonal},
    {"Bricks Vertical Filled", 32, 32, _ZI_BricksVerticalFilled},
    {"Bricks Vertical", 32, 32, _ZI_BricksVertical},
    {"Bricks Filled", 32, 32, _ZI_BricksFilled},
    {"Bricks", 32, 32, _ZI_Bricks},
    {"Basket Weave", 16, 16, _ZI_BasketWeave},
};

}  // namespace

// A zero-filled mapped image of the size with the white/black colour map; null on failure.
static RasterImage* _ZI_NewPatternImage(int width, int height)
{
    uint8_t red[2] = {255, 0}, green[2] = {255, 0}, blue[2] = {255, 0};
    uint8_t* arrays[3] = {red, green, blue};
    const AttrPair mapAttributes[5] = {{CMAP_ATTR_BITS, 8}, {CMAP_ATTR_FAST, 0}, {CMAP_ATTR_ENTRY_COUNT, 2},
                                       {CMAP_ATTR_ENTRIES, reinterpret_cast<uintptr_t>(arrays)},
                                       {CMAP_ATTR_MODEL, CMAP_MODEL_RGB}};
    ColorMap* map = nullptr;
    if (CMAP_Create(&map, mapAttributes, 5) != 0 || !map) return nullptr;
    // The pattern entry frees these pixels when the table goes: they come from the drawing layer.
    auto* pixels = static_cast<uint8_t*>(DID_Alloc(static_cast<size_t>(width) * height, __FILE__, __LINE__));
    RasterImage* image = nullptr;
    if (pixels) {
        const AttrPair attributes[4] = {{IMG_ATTR_ALLOCATE, 0},
                                        {IMG_ATTR_COLORMAP, reinterpret_cast<uintptr_t>(map)},
                                        {IMG_ATTR_DATA, reinterpret_cast<uintptr_t>(pixels)},
                                        {IMG_ATTR_ALIGNMENT, 8}};
        if (IMG_Create(&image, &IMG_FormatMapped, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                       attributes, 4) != 0)
            image = nullptr;
        if (!image) DID_Free(pixels, __FILE__, __LINE__);
    }
    CMAP_Destroy(map);  // the image keeps its own copy
    return image;
}

// Writes the rule's cells row by row from the first pixel, stepping by the image's stride.
static void _ZI_FillPatternImage(RasterImage* image, const _ZI_NamedPatternRow& row)
{
    uint8_t* line = IMG_GetData(image);
    const uint32_t stride = IMG_GetStride(image);
    for (int y = 0; y < row.height; ++y, line += stride)
        for (int x = 0; x < row.width; ++x) line[x] = static_cast<uint8_t>(row.rule(x, y) ? 1 : 0);
}

NameTable* ZI_BuildNamedPatterns()
{
    NameTable* table = DID_NewPatternTable();
    if (!table) {
        ZI_SetError(ZI_ERR_NO_MEMORY);
        return nullptr;
    }
    for (const _ZI_NamedPatternRow& row : _ZI_NAMED_PATTERNS) {
        RasterImage* image = _ZI_NewPatternImage(row.width, row.height);
        if (!image) {
            ZI_SetError(ZI_ERR_NO_MEMORY);
            return table;  // what was built so far
        }
        _ZI_FillPatternImage(image, row);
        PatternImage pattern{row.width, row.height, image};
        PatternEntry* entry = nullptr;
        if (DID_AddPattern(table, &pattern, row.name, &entry) != DID_OK) {
            DID_Free(IMG_GetData(image), __FILE__, __LINE__);
            const AttrPair clear{IMG_ATTR_DATA, 0};
            IMG_SetAttributes(image, &clear, 1);
            IMG_Destroy(image);
            ZI_SetError(ZI_ERR_NO_MEMORY);
            return table;
        }
    }
    return table;
}
