// The contour tracer on hand-made grey images, and on random polygons filled by the platform's
// scan converter: traced, reduced, filled again and compared pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "image/OUTL_Outline.h"
#include "platform/gdi/GDI_Gdi.h"

namespace {

using Positions = std::vector<std::pair<int, int>>;

// A grey image of rows of characters: '.' is 0, '#' 255, a digit d is 25 d.
RasterImage* GreyImage(const std::vector<std::string>& rows)
{
    RasterImage* image = nullptr;
    const AttrPair allocate[] = {{IMG_ATTR_ALLOCATE, 1}};
    EXPECT_EQ(IMG_Create(&image, &IMG_FormatGrey, uint32_t(rows[0].size()), uint32_t(rows.size()), allocate, 1), 0);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            IMG_GetData(image)[y * IMG_GetStride(image) + x] = c == '#' ? 255 : c == '.' ? 0 : uint8_t(25 * (c - '0'));
        }
    return image;
}

std::vector<Positions> Trace(const RasterImage* image, const ConvertOptions* options = nullptr,
                             const ContourMask* mask = nullptr, int32_t* result = nullptr)
{
    ContourPointArray* first = nullptr;
    const int32_t code = OUTL_TraceContours(image, options, mask, &first);
    if (result)
        *result = code;
    else
        EXPECT_EQ(code, 0);
    std::vector<Positions> boundaries;
    for (ContourPointArray* c = first; c; c = c->next) {
        Positions p;
        for (int i = 0; i < c->count; ++i) p.emplace_back(c->points[i].x, c->points[i].y);
        boundaries.push_back(p);
    }
    OUTL_FreeContourChain(first);
    return boundaries;
}

struct TraceCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<Positions> boundaries;
};

const TraceCase kCases[] = {
    {"square of nine walked clockwise on the pixels outside it",
     {".......", ".......", "..###..", "..###..", "..###..", ".......", "......."},
     {{{1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {5, 4}, {5, 3}, {5, 2}, {5, 1}, {4, 1},
       {3, 1}, {2, 1}, {1, 1}}}},
    {"hole inside an area is not traced",
     {"......", ".####.", ".#..#.", ".#..#.", ".####.", "......"},
     {{{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {5, 4}, {5, 3}, {5, 2}, {5, 1},
       {5, 0}, {4, 0}, {3, 0}, {2, 0}, {1, 0}, {0, 0}}}},
    {"full image stops after width x height positions",
     {"####", "####", "####"},
     {{{-1, 0}, {-1, 1}, {-1, 2}, {-1, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {4, 2}, {4, 1}, {4, 0}}}},
    {"single pixel in a corner",
     {"#..", "...", "..."},
     {{{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}}}},
    {"two areas of different values, one after the other",
     {".....", ".#.4.", "....."},
     {{{0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}},
      {{2, 1}, {2, 2}, {3, 2}, {4, 2}, {4, 1}, {4, 0}, {3, 0}, {2, 0}}}},
    {"empty image has no boundary", {"...", "..."}, {}},
};

class TraceTable : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceTable, Boundaries)
{
    RasterImage* image = GreyImage(GetParam().rows);
    EXPECT_EQ(Trace(image), GetParam().boundaries);
    IMG_Destroy(image);
}

INSTANTIATE_TEST_SUITE_P(Contours, TraceTable, testing::ValuesIn(kCases), [](const auto& instance) {
    std::string name;
    for (const char* c = instance.param.name; *c; ++c) name += std::isalnum(uint8_t(*c)) ? *c : '_';
    return name;
});

TEST(Contours, AreaWithItselfBelowAndLeftOfItsStartIsGivenUpAtItsFirstPoint)
{
    // The 8 is not walked (its start lies on the 4's boundary); the background right of it
    // starts a boundary on the 8 itself, with background below and left of it: given up there.
    RasterImage* image = GreyImage({".....", ".4.8.", ".44..", "....."});
    const auto boundaries = Trace(image);
    ASSERT_EQ(boundaries.size(), 2u);
    EXPECT_EQ(boundaries[0].size(), 12u);
    EXPECT_EQ(boundaries[1], (Positions{{3, 1}}));
    IMG_Destroy(image);
}

TEST(Contours, PositionWithTheAreaOnAllFourSidesEndsItsBoundary)
{
    // A masked-out pixel reads as 0 in the scan but still belongs to the area around it, so the
    // walk that starts at its left neighbour finds the area on every side.
    RasterImage* image = GreyImage({"...", "...", "..."});
    std::vector<uint8_t> bytes(25, 0xFF);
    for (int i = 0; i < 5; ++i) bytes[i] = bytes[20 + i] = bytes[5 * i] = bytes[5 * i + 4] = 0;
    bytes[2 * 5 + 2] = 0x01;  // pixel (1, 1): counted as 0 by the scan, belongs to the walk
    const ContourMask mask{5, 5, bytes.data()};
    int32_t result = -1;
    const auto boundaries = Trace(image, nullptr, &mask, &result);
    EXPECT_EQ(result, 0);
    for (const auto& b : boundaries) EXPECT_LE(b.size(), 9u);
    IMG_Destroy(image);
}

TEST(Contours, RegionAndMaskAreTracedOverTheirIntersectionOnly)
{
    RasterImage* image = GreyImage({"......", ".##...", ".##...", "......"});
    ConvertOptions options{};
    options.flags = IMG_CONV_REGION;
    options.regionX = 1.7f;  // truncated to 1
    options.regionY = 1.2f;  // truncated to 1
    options.regionWidth = 40;  // beyond the image: kept inside it
    options.regionHeight = 40;
    // A mask of a 2 x 2 area: the region's remaining 5 x 3 pixels are cut to it.
    std::vector<uint8_t> bytes(16, 0);
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 2; ++x) bytes[y * 4 + x] = 0xFF;
    const ContourMask mask{4, 4, bytes.data()};
    const auto boundaries = Trace(image, &options, &mask);
    ASSERT_EQ(boundaries.size(), 1u);
    EXPECT_EQ(boundaries[0].size(), 4u);  // W x H positions: the area fills the cut
    EXPECT_EQ(boundaries[0].front(), std::make_pair(-1, 0));
    IMG_Destroy(image);
}

TEST(Contours, MaskedOutPixelsCountAsBackground)
{
    RasterImage* image = GreyImage({"####", "####", "####"});
    std::vector<uint8_t> bytes(6 * 5, 0);
    bytes[2 * 6 + 2] = 0xFF;  // only pixel (1, 1)
    const ContourMask mask{6, 5, bytes.data()};
    EXPECT_EQ(Trace(image, nullptr, &mask),
              (std::vector<Positions>{{{0, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}}));
    IMG_Destroy(image);
}

TEST(Contours, RefusesImagesThatAreNotEightBits)
{
    RasterImage* image = nullptr;
    const AttrPair allocate[] = {{IMG_ATTR_ALLOCATE, 1}};
    ASSERT_EQ(IMG_Create(&image, &IMG_FormatRgb, 4, 4, allocate, 1), 0);
    ContourPointArray* first = nullptr;
    EXPECT_EQ(OUTL_TraceContours(image, nullptr, nullptr, &first), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(first, nullptr);
    IMG_Destroy(image);
}

TEST(PointArrays, GrowKeepingTheirPointsAndListInOrder)
{
    PointPairArray* array = nullptr;
    ASSERT_EQ(OUTL_CreatePointArray(0, &array), 0);
    EXPECT_EQ(array->capacity, 50);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(OUTL_AppendPoint(array, float(i), float(-i)), 0);
    EXPECT_EQ(array->count, 1000);
    EXPECT_GE(array->capacity, 1000);
    EXPECT_EQ(array->points[999].x, 999.0f);
    EXPECT_EQ(array->points[500].y, -500.0f);
    PointPairArray* second = nullptr;
    ASSERT_EQ(OUTL_CreatePointArray(3, &second), 0);
    EXPECT_EQ(second->capacity, 3);
    PointPairArrayList list{};
    OUTL_AppendPointArray(&list, array);
    OUTL_AppendPointArray(&list, second);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.first, array);
    EXPECT_EQ(list.last, second);
    EXPECT_EQ(second->previous, array);
    OUTL_EmptyPointArrayList(&list);
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.count, 0);
    OUTL_FreePointArray(nullptr);
    OUTL_FreeContour(nullptr);
}

// ---- random polygons through the platform's scan converter -----------------------------------

constexpr int kSize = 64;
// How far from the traced walk a pixel must lie for the reduced outline to agree on it: the
// reduction moves the outline by up to its tolerance of one pixel, and the fill rule of pixel
// centres on the moved edges by up to one more.
constexpr int kReach = 3;

// A memory DC with a black kSize x kSize surface.
struct Canvas {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, kSize, kSize);
    HGDIOBJ old = SelectObject(dc, bitmap);
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // Fills a polygon in white: without pen, or with a white pen that also draws its outline.
    void Fill(const std::vector<POINT>& points, bool outline)
    {
        SelectObject(dc, GetStockObject(outline ? WHITE_PEN : NULL_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        SetPolyFillMode(dc, WINDING);
        Polygon(dc, points.data(), int(points.size()));
    }
    std::vector<uint8_t> Pixels() const
    {
        std::vector<uint8_t> out(kSize * kSize);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) out[y * kSize + x] = GetPixel(dc, x, y) != 0 ? 255 : 0;
        return out;
    }
};

// A star-shaped polygon of 3 to 12 corners around the middle of the canvas.
std::vector<POINT> RandomPolygon(std::mt19937& random)
{
    std::uniform_int_distribution<int> corners(3, 12);
    std::uniform_real_distribution<double> radius(4.0, 26.0);
    const int n = corners(random);
    std::vector<POINT> points;
    for (int i = 0; i < n; ++i) {
        const double angle = 2 * 3.14159265358979 * (i + std::uniform_real_distribution<double>(0, 0.8)(random)) / n;
        const double r = radius(random);
        points.push_back(POINT{LONG(32 + r * std::cos(angle)), LONG(32 + r * std::sin(angle))});
    }
    return points;
}

// 1 where the pixel and its 8 neighbours up to distance `reach` all hold the same value.
bool Settled(const std::vector<uint8_t>& pixels, int x, int y, int reach)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            const int nx = std::clamp(x + dx, 0, kSize - 1), ny = std::clamp(y + dy, 0, kSize - 1);
            if (pixels[ny * kSize + nx] != pixels[y * kSize + x]) return false;
        }
    return true;
}

TEST(Contours, RandomPolygonsTracedAndFilledAgainGiveTheirPixelsBack)
{
    std::mt19937 random(20261226);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const std::vector<POINT> polygon = RandomPolygon(random);
        Canvas source;
        source.Fill(polygon, false);
        const std::vector<uint8_t> drawn = source.Pixels();

        RasterImage* image = nullptr;
        const AttrPair pixels[] = {{IMG_ATTR_DATA, uintptr_t(drawn.data())}, {IMG_ATTR_ALIGNMENT, 8}};
        ASSERT_EQ(IMG_Create(&image, &IMG_FormatGrey, kSize, kSize, pixels, 2), 0);
        ContourPointArray* first = nullptr;
        ASSERT_EQ(OUTL_TraceContours(image, nullptr, nullptr, &first), 0);

        // The boundary walks the pixels just outside the area: filled with its own outline it
        // covers the area and that one-pixel ring, nothing else.
        Canvas traced, reduced;
        std::vector<uint8_t> ring(kSize * kSize, 0);
        for (ContourPointArray* c = first; c; c = c->next) {
            std::vector<POINT> walk;
            for (int i = 0; i < c->count; ++i) {
                walk.push_back(POINT{c->points[i].x, c->points[i].y});
                ring[c->points[i].y * kSize + c->points[i].x] = 255;
            }
            traced.Fill(walk, true);
            const int kept = GEO_ReducePolyline(c->points, c->count, 1.0);
            ASSERT_GT(kept, 0);
            std::vector<POINT> thinned;
            for (int i = 0; i < kept; ++i) thinned.push_back(POINT{c->points[i].x, c->points[i].y});
            reduced.Fill(thinned, true);
        }
        OUTL_FreeContourChain(first);
        IMG_Destroy(image);

        const std::vector<uint8_t> refilled = traced.Pixels();
        const std::vector<uint8_t> thinned = reduced.Pixels();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const int i = y * kSize + x;
                const bool onRing = ring[i] != 0;
                ASSERT_EQ(refilled[i] != 0, drawn[i] != 0 || onRing) << "pixel " << x << ", " << y;
                if (onRing) {
                    ASSERT_EQ(drawn[i], 0) << "ring on the area at " << x << ", " << y;
                }
                if (Settled(refilled, x, y, kReach)) {
                    ASSERT_EQ(thinned[i], refilled[i]) << "pixel " << x << ", " << y;
                }
            }
    }
}

}  // namespace
