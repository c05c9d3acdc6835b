// Rubber bands on the platform's surface: every figure drawn twice leaves the canvas as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gdi/GDI_Gdi.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Window.h"
#include "../ZC_CanvasFixture.h"

namespace {

using RubberTest = CanvasTest;

// R2_NOT inverts whatever pixel is already there and ignores the pen's colour, so a second
// identical pass inverts it back. No copy of the covered pixels is needed, but both passes must
// hit exactly the same pixels.
TEST_F(RubberTest, EveryFigureDrawnTwiceLeavesThePixelsAsTheyWere) {
    ASSERT_EQ(ZC_LocatorBegin(&state->prompt), 1);
    EXPECT_EQ(data->rubberBandActive, 1);
    EXPECT_EQ(GetROP2(state->prompt.locator->dc), R2_NOT);
    // A picture under the rubber bands, so that inverting shows on more than one colour.
    HBRUSH grey = CreateSolidBrush(RGB(90, 140, 200));
    RECT block{30, 20, 70, 60};
    // FillRect copies the brush regardless of the context's R2_NOT mode, so the block gets its
    // real colour. The snapshot below must come after this fill, or the block itself would count
    // as a leftover mark.
    FillRect(state->prompt.locator->dc, &block, grey);
    DeleteObject(grey);
    const std::vector<uint32_t> before = Pixels();
    const int16_t polyline[] = {5, 5, 40, 0, 0, 30, -40, 10};
    struct Figure {
        const char* name;
        // A plain function pointer accepts only lambdas without captures. The polyline needs the
        // local array, so it is drawn after the loop instead of from the table.
        int (*draw)(void* prompt);
    };
    const Figure figures[] = {
        {"rectangle", [](void* p) { return ZC_RubberRectangle(p, 10, 10, 90, 50); }},
        {"arc", [](void* p) { return ZC_RubberArc(p, 60, 40, 25); }},
        {"crosshair", [](void* p) { return ZC_RubberCrosshair(p, 50, 30); }},
        {"ellipse", [](void* p) { return ZC_RubberEllipse(p, 20, 15, 70, 40); }},
        {"line", [](void* p) { return ZC_RubberLine(p, 0, 0, 110, 70); }},
    };
    for (const Figure& figure : figures) {
        ASSERT_EQ(figure.draw(&state->prompt), 1) << figure.name;
        // Without this check a figure that draws nothing would pass the restoration check below.
        EXPECT_NE(Pixels(), before) << figure.name << " drew nothing";
        ASSERT_EQ(figure.draw(&state->prompt), 1) << figure.name;
        EXPECT_EQ(Pixels(), before) << figure.name << " left marks";
    }
    // The count is in points, not array elements: eight numbers make four x, y pairs.
    ASSERT_EQ(ZC_RubberPolyline(&state->prompt, polyline, 4), 1);
    EXPECT_NE(Pixels(), before);
    ASSERT_EQ(ZC_RubberPolyline(&state->prompt, polyline, 4), 1);
    EXPECT_EQ(Pixels(), before);
    ZC_LocatorEnd(&state->prompt);
    EXPECT_EQ(data->rubberBandActive, 0);
}

TEST_F(RubberTest, TheHollowBrushPenFallsBackToTheDashedCosmeticPen) {
    LOGBRUSH hollow{};
    hollow.lbStyle = BS_HOLLOW;
    EXPECT_EQ(ExtCreatePen(ZC_RUBBER_PEN_STYLE, 0, &hollow, 0, nullptr), nullptr);
    EXPECT_EQ(ZC_RUBBER_PEN_STYLE, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH);
    HPEN pen = ZC_NewRubberPen();
    ASSERT_NE(pen, nullptr);
    // OBJ_PEN tells the fallback from an ExtCreatePen pen, which would report OBJ_EXTPEN.
    EXPECT_EQ(GetObjectType(pen), OBJ_PEN);
    DeleteObject(pen);
    // Drawn plainly over a transparent background, the pen leaves gaps: it is dashed.
    HDC dc = GetDC(canvas);
    // In opaque mode the gaps between dashes would be painted with the background colour and could
    // count as changed.
    SetBkMode(dc, TRANSPARENT);
    const std::vector<uint32_t> before = Pixels();
    HPEN dashed = ZC_NewRubberPen();
    HGDIOBJ previous = SelectObject(dc, dashed);
    MoveToEx(dc, 0, 40, nullptr);
    LineTo(dc, 100, 40);
    // The pen has to be out of the context before DeleteObject, since GDI does not delete a
    // selected pen.
    SelectObject(dc, previous);
    DeleteObject(dashed);
    ReleaseDC(canvas, dc);
    const std::vector<uint32_t> after = Pixels();
    const int width = USR_WindowSurface(canvas)->width;
    int changed = 0;
    // LineTo leaves out its end point, so a solid line would cover x 0 to 99, all 100 pixels. The
    // upper bound of 90 therefore proves gaps, and the lower bound of 20 proves visible dashes.
    for (int x = 0; x < 100; ++x) changed += after[40 * width + x] != before[40 * width + x];
    EXPECT_GT(changed, 20);
    EXPECT_LT(changed, 90);
}

TEST_F(RubberTest, TheLocatorTakesTheDrawingAreaAndThePointer) {
    POINT origin{0, 0};
    ClientToScreen(canvas, &origin);
    // The cursor is set in screen coordinates, while firstDevice is expected relative to the
    // canvas corner.
    SetCursorPos(origin.x + 25, origin.y + 35);
    ASSERT_EQ(ZC_LocatorBegin(&state->prompt), 1);
    EXPECT_FLOAT_EQ(state->prompt.firstDevice.x, 25.0f);
    EXPECT_FLOAT_EQ(state->prompt.firstDevice.y, 35.0f);
    // The maximum is the last pixel inside the area, one less than the size: 120 by 80 gives 119
    // and 79.
    EXPECT_FLOAT_EQ(state->prompt.locatorMaximum.x, 119.0f);
    EXPECT_FLOAT_EQ(state->prompt.locatorMaximum.y, 79.0f);
    DidPair at, size;
    ASSERT_EQ(ZC_GetLocatorRect(&state->prompt, &at, &size), 1);
    EXPECT_FLOAT_EQ(size.x, 120.0f);
    EXPECT_FLOAT_EQ(size.y, 80.0f);
    const DidPair inset{4.0f, 6.0f};
    ZC_SetLocatorRect(&state->prompt, &inset, &size);
    ASSERT_EQ(ZC_GetLocatorRect(&state->prompt, &at, nullptr), 1);
    EXPECT_FLOAT_EQ(at.y, 6.0f);
    // Only x is outside here, 500 against a width of 120, while y is 5. That is enough for
    // firstDevice.x to become -1, the mark of a pointer outside the area.
    SetCursorPos(origin.x + 500, origin.y + 5);
    ASSERT_EQ(ZC_LocatorBegin(&state->prompt), 1);
    EXPECT_FLOAT_EQ(state->prompt.firstDevice.x, -1.0f);
}

TEST_F(RubberTest, WithoutAHolderNothingIsDrawn) {
    PromptState bare;
    EXPECT_EQ(ZC_RubberLine(&bare, 0, 0, 5, 5), 0);
    EXPECT_EQ(ZC_RubberRectangle(nullptr, 0, 0, 5, 5), 0);
    EXPECT_EQ(ZC_GetLocatorRect(&bare, nullptr, nullptr), 0);
    // A holder whose context is not yet taken draws nothing either.
    EXPECT_EQ(ZC_RubberLine(&state->prompt, 0, 0, 5, 5), 0);
    EXPECT_EQ(NewLocatorHolder(NewToolkitWindow()), nullptr);
}

TEST_F(RubberTest, GridCrossesIncludeTheLastRowAndColumn) {
    const std::vector<uint32_t> before = Pixels();
    // Starting at 10 with a spacing of 20, columns fall at x 10, 30 and 50 and rows at y 10 and
    // 30, so (50, 30) is the last cross. Unlike the rubber figures, this draws without a
    // ZC_LocatorBegin.
    ASSERT_EQ(ZC_DrawGridCrosses(state->prompt.locator, 10.0f, 10.0f, 50.0f, 30.0f, 20.0f, 20.0f), 1);
    const GDI_Surface* surface = USR_WindowSurface(canvas);
    // The surface is read live, so each call compares the current pixel with the snapshot taken
    // before drawing.
    auto differs = [&](int x, int y) { return surface->pixels[y * surface->width + x] != before[y * surface->width + x]; };
    EXPECT_TRUE(differs(50, 30));
    EXPECT_TRUE(differs(48, 30));
    EXPECT_TRUE(differs(50, 31));
    EXPECT_TRUE(differs(50, 28));
    // The arm below the centre covers y 31 but ends before 33, and (20, 20) lies between crosses.
    EXPECT_FALSE(differs(50, 33));
    EXPECT_FALSE(differs(20, 20));
}

}  // namespace
