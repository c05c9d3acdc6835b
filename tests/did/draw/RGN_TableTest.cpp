// The region table's wrappers before the table is filled, and the straight-line test.
#include <gtest/gtest.h>

#include <vector>

#include "did/draw/DID_Region.h"

namespace {

TEST(RgnTable, EmptySlotsAnswerNeutralValues)
{
    // Nothing fills the table in this program: every wrapper must answer its neutral value.
    const RegionFunctionTable& table = RGN_Table();
    EXPECT_EQ(table.PolygonRegion, nullptr);
    const float points[] = {0, 0, 4, 0, 0, 4};
    EXPECT_EQ(RGN_FromPoints(points, 3, 0), nullptr);
    EXPECT_EQ(RGN_FromPolyline(nullptr, nullptr), nullptr);
    EXPECT_EQ(RGN_FromArc(nullptr, nullptr), nullptr);
    EXPECT_EQ(RGN_FromCallout(nullptr, nullptr), nullptr);
    EXPECT_EQ(RGN_FromText(nullptr, nullptr), nullptr);
    EXPECT_EQ(RGN_FromCellArray(nullptr, nullptr), nullptr);
    EXPECT_EQ(RGN_FromTileArray(nullptr, nullptr), nullptr);

    RegionRecord* region = RGN_New();  // the record as it is
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(region->region, nullptr);
    EXPECT_EQ(RGN_IsEmpty(region), 1);
    EXPECT_EQ(RGN_RectInRegion(region, 0, 0, 1, 1), 0);
    EXPECT_EQ(RGN_PointsInRegion(region, nullptr), 0);
    RegionMask* mask = reinterpret_cast<RegionMask*>(1);
    EXPECT_EQ(RGN_RegionMask(region, &mask), RGN_MASK_EMPTY);
    EXPECT_EQ(mask, nullptr);
    float box[4] = {7, 7, 7, 7};
    RGN_GetBox(region, box);
    EXPECT_EQ(box[0], 7);  // nothing written
    RGN_Offset(region, 1, 1);
    RGN_FreeMask(nullptr);
    RGN_Free(region);
    RGN_Free(nullptr);
}

TEST(RgnStraightLine, Cases)
{
    const struct {
        std::vector<float> points;
        float tolerance;
        int straight;
    } cases[] = {
        {{0, 0, 10, 5}, 1.0f, 1},                       // two points are always straight
        {{0, 0}, 1.0f, 1},
        {{0, 0, 5, 0.9f, 10, 0}, 1.0f, 1},              // within the tolerance
        {{0, 0, 5, 1.1f, 10, 0}, 1.0f, 0},
        {{0, 0, 5, 5, 10, 10, 20, 20}, 0.01f, 1},       // diagonal
        {{0, 0, 5, 5, 10, 9, 20, 20}, 0.5f, 0},
        {{3, 3, 3, 3, 3, 3}, 1.0f, 1},                  // all the same point
        {{5, 5, 10, 5, 5, 5}, 1.0f, 1},                 // closed: the direction comes from the first point apart
        {{5, 5, 10, 5, 8, 9, 5, 5}, 1.0f, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RGN_IsStraightLine(c.points.data(), int(c.points.size() / 2), c.tolerance), c.straight)
            << c.points.size() / 2 << " points";
    EXPECT_EQ(RGN_IsStraightLine(nullptr, 0, 1.0f), 1);
}

}  // namespace
