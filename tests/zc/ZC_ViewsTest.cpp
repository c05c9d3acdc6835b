// The view of a runtime window: zoom boxes, limits and increments, and the window hooks'
// invalidation, scroll bars, tool buttons and text preferences.
#include <limits>

#include "ZC_SheetFixture.h"
#include "did/draw/DID_Records.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/views/ZC_Views.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

// Checks how zoom requests become a view width and centre, and what the window hooks answer.
// Fixture tests start with a CGM drawing open, change the view through the ZC_ calls and read the
// result back from the toolkit, so the two layers are compared. The pixel, scroll and geometry
// formulas depend on their arguments alone and run without the fixture.
class ViewsTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        const std::string file = Data("zc/two_pictures.cgm");
        ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), "x", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 1);
    }
    float ViewWidth() const {
        // The toolkit hands out the record, so it is freed with the same mask once the width is
        // copied. ASSERT cannot stand in a function that returns a value.
        ZI_WindowProperties* view = nullptr;
        EXPECT_EQ(ZI_GetWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
        const float width = view->viewWidth;
        ZI_FreeWindowProperties(view, ZI_WIN_PROP_VIEW_WIDTH);
        return width;
    }
};

TEST_F(ViewsTest, ZoomBoxFollowsTheLongerSideOfTheCanvas) {
    float width = 0, cx = 0, cy = 0;
    ZC_ComputeZoomBox(window, 0, 0, 100, 10, &width, &cx, &cy);
    EXPECT_FLOAT_EQ(width, 100);
    EXPECT_FLOAT_EQ(cx, 50);
    EXPECT_FLOAT_EQ(cy, 5);
    ZC_ComputeZoomBox(window, 0, 0, 10, 100, &width, &cx, &cy);
    EXPECT_FLOAT_EQ(width, 100);
    ZC_ComputeZoomBox(window, 3, 3, 3, 3, &width, &cx, &cy);  // an empty box
    EXPECT_FLOAT_EQ(width, 0);
    // A canvas of 0 by 0 pixels has no ratio of sides to scale the height by, so the box's own
    // width of 10 is the answer, where the same box gave 100 above.
    ZC_SetWindowPixelSize(window, 0, 0);
    ZC_ComputeZoomBox(window, 0, 0, 10, 100, &width, &cx, &cy);
    EXPECT_FLOAT_EQ(width, 10);
}

TEST_F(ViewsTest, WidthLimitsAndMargin) {
    // The view gets 2% more than the box: 100 wide becomes 102.
    ASSERT_EQ(ZC_ZoomToBox(window, 100, 100, 200, 110), 1);
    EXPECT_FLOAT_EQ(ViewWidth(), 102);
    DidPair low, high;
    ASSERT_EQ(ZI_GetWindowExtent(window, &low, &high), ZI_OK);
    ASSERT_EQ(ZC_ZoomToBox(window, 100, 100, 101, 101), 1);
    EXPECT_FLOAT_EQ(ViewWidth(), (high.x - low.x) * 0.02f);  // 2% of the drawing's width
    float huge = 1e9f;
    // The width goes in by pointer because the limited value is written back: 1e9 returns as
    // 500000, and the window holds the same number.
    ASSERT_EQ(ZC_SetViewWidth(window, &huge), 1);
    EXPECT_FLOAT_EQ(huge, 500000);
    EXPECT_FLOAT_EQ(ViewWidth(), 500000);
}

TEST_F(ViewsTest, IncrementsAndSteps) {
    float width = 400;
    ZC_SetViewWidth(window, &width);
    ASSERT_EQ(ZC_ZoomStep(window, 1), 1);
    EXPECT_FLOAT_EQ(ViewWidth(), 800);
    ASSERT_EQ(ZC_ZoomStep(window, 0), 1);
    EXPECT_FLOAT_EQ(ViewWidth(), 400);
    const float one = 1.0f, zero = 0.0f, negative = -2.0f;
    EXPECT_EQ(ZC_SetZoomIncrement(window, &zero), 0);
    ZC_SetZoomIncrement(window, nullptr);  // the host gives no default of its own here
    EXPECT_FLOAT_EQ(state->zoomIncrement, 2.0f);
    // An increment of 1 may be stored, but a step with it could change nothing, so the step
    // reports 0 and the view stays at 400.
    EXPECT_EQ(ZC_SetZoomIncrement(window, &one), 1);
    EXPECT_EQ(ZC_ZoomStep(window, 1), 0);
    EXPECT_FLOAT_EQ(ViewWidth(), 400);
    ZC_SetZoomIncrement(window, &negative);
    EXPECT_EQ(ZC_ZoomAboutPoint(window, 1, 10, 10), 0);
    EXPECT_FLOAT_EQ(ViewWidth(), 400);
}

TEST_F(ViewsTest, ZoomAboutAPointKeepsItInPlace) {
    const float width = ViewWidth();
    DidPair before, after;
    ZI_WorldToDevicePoint(window, &before, DidPair{250, 700});
    // Direction 1 halves the view width here, the opposite of ZC_ZoomStep, where 1 doubles it. The
    // half pixel of tolerance below is for rounding in the transform.
    ASSERT_EQ(ZC_ZoomAboutPoint(window, 1, 250, 700), 1);
    ZI_WorldToDevicePoint(window, &after, DidPair{250, 700});
    EXPECT_NEAR(after.x, before.x, 0.5);
    EXPECT_NEAR(after.y, before.y, 0.5);
    EXPECT_FLOAT_EQ(ViewWidth(), width / 2);
}

TEST_F(ViewsTest, ZoomToSelectionTakesTheSelectedObjectsOnly) {
    ZI_Sheet* plan = nullptr;
    ASSERT_EQ(ZC_FindSheet(window, "plan", &plan), 1);
    ZI_SetActiveSheet(plan);
    EXPECT_EQ(ZC_ZoomToSelection(window), 0);  // nothing selected
    ZI_Object* selected = AddSquare(plan, DidPoint{600, 400}, 100);
    ZI_Object* highlighted = AddSquare(plan, DidPoint{100, 900}, 50);
    ASSERT_EQ(ZI_SelectObject(selected), ZI_OK);
    // The flag marks this square without selecting it. If it counted, the view would have to span
    // both squares, and the width and centre below would differ.
    highlighted->flags |= ZI_FLAG_TOUCHED;
    ASSERT_EQ(ZC_ZoomToSelection(window), 1);
    DidPair low, high;
    ASSERT_EQ(ZI_GetObjectExtent(selected, &low, &high), ZI_OK);
    ZI_WindowProperties* view = nullptr;
    ASSERT_EQ(ZI_GetWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE), ZI_OK);
    EXPECT_FLOAT_EQ(view->viewWidth, (high.x - low.x) * 1.02f);
    EXPECT_FLOAT_EQ(view->viewCentreX, (low.x + high.x) / 2);
    EXPECT_FLOAT_EQ(view->viewCentreY, (low.y + high.y) / 2);
    ZI_FreeWindowProperties(view, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE);
}

TEST_F(ViewsTest, ADrawingWithoutWidthKeepsItsView) {
    ZC_CloseSheets(window, 1, 1);
    ZI_Sheet* dot = AddSheet(ZC_SHEET_BASE, "dot");
    AddSquare(dot, DidPoint{50, 50}, 0);
    DidPair low, high;
    ASSERT_EQ(ZI_GetWindowExtent(window, &low, &high), ZI_OK);
    ASSERT_EQ(high.x - low.x, 0.0f);
    float width = 300;
    ASSERT_EQ(ZC_SetViewWidth(window, &width), 1);
    // The fit reports success though it changes nothing: taking the extent's width of 0 as the
    // view width would leave the transform nothing to scale by.
    EXPECT_EQ(ZC_ZoomToFit(window), 1);
    EXPECT_FLOAT_EQ(ViewWidth(), 300);
    float none = 0;
    EXPECT_EQ(ZC_SetViewWidth(window, &none), 0);
    EXPECT_FLOAT_EQ(ViewWidth(), 300);
    DidPair device;
    EXPECT_EQ(ZI_WorldToDevicePoint(window, &device, DidPair{50, 50}), ZI_OK);
}

TEST_F(ViewsTest, InvalidationClearsThePaintedMark) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    data->painted = 1;
    const DidPair low{0, 0}, high{1000, 1000};
    EXPECT_EQ(ZC_InvalidateArea(window, 0, &low, &high), 1);
    EXPECT_EQ(data->painted, 0);
}

TEST(WindowHookFormulas, PixelRounding) {
    // Exact halves go towards zero: 2.5 gives 2 and -2.5 gives -2. The 1.5 row tells this apart
    // from rounding to even, which would give 2.
    const struct {
        float value;
        int pixel;
    } cases[] = {{2.5f, 2}, {-2.5f, -2}, {2.6f, 3}, {-2.6f, -3}, {0.4f, 0}, {3.0f, 3}, {1.5f, 1}};
    for (const auto& c : cases) EXPECT_EQ(ZC_RoundPixel(c.value), c.pixel) << c.value;
}

TEST(WindowHookFormulas, ScrollPositionAndThumb) {
    // The middle is 50 and a positive offset lowers it: with a fit of 100, an offset of 10 gives
    // 40. Large offsets stop at 0 or 100.
    const struct {
        float offset, fit;
        int position;
    } positions[] = {{0, 100, 50}, {10, 100, 40}, {-10, 100, 60}, {0.5f, 100, 50}, {1000, 100, 0}, {-1000, 100, 100},
                     {5, 0, 50}};
    for (const auto& c : positions) EXPECT_EQ(ZC_ScrollPosition(c.offset, c.fit), c.position) << c.offset;
    // The thumb does not shrink in step with the view: half the fit gives 12, not half of 50. A
    // fit of 0 gives the full 50.
    EXPECT_EQ(ZC_ScrollThumbSize(50, 100), 12);
    EXPECT_EQ(ZC_ScrollThumbSize(100, 100), 50);
    EXPECT_EQ(ZC_ScrollThumbSize(0.1f, 100), 1);
    EXPECT_EQ(ZC_ScrollThumbSize(10, 0), 50);
}

TEST(WindowHookFormulas, WildValuesStayWithinThePixelRange) {
    // A fit to wild extents gives tiny, huge or no widths at all; nothing may leave the int range.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = 1e-30f;
    // Converting a float outside the int range is undefined in C++, so both converters stop at
    // 2^30 either way and turn NaN into 0.
    const struct {
        float value;
        int pixel;
    } pixels[] = {{nan, 0}, {inf, 1 << 30}, {-inf, -(1 << 30)}, {3e38f, 1 << 30}, {-3e38f, -(1 << 30)}};
    for (const auto& c : pixels) EXPECT_EQ(ZC_RoundPixel(c.value), c.pixel) << c.value;
    for (const auto& c : pixels) EXPECT_EQ(ZC_TruncatePixel(c.value), c.pixel) << c.value;
    EXPECT_EQ(ZC_TruncatePixel(-2.7), -2);
    EXPECT_EQ(ZC_TruncatePixel(2.7), 2);
    const struct {
        float offset, fit;
        int position;
    } positions[] = {{1, tiny, 0}, {-1, tiny, 100}, {nan, 100, 50}, {1, nan, 50}, {inf, 100, 0}, {1, inf, 50},
                     {1, -tiny, 100}};
    for (const auto& c : positions) EXPECT_EQ(ZC_ScrollPosition(c.offset, c.fit), c.position) << c.offset << " " << c.fit;
    // Minus infinity over infinity is NaN by division, yet the last row expects 1, not the 50
    // given for a NaN input.
    const struct {
        float view, fit;
        int thumb;
    } thumbs[] = {{-inf, 100, 1}, {nan, 100, 50}, {1, nan, 50}, {-3e38f, tiny, 1}, {1, inf, 1}, {inf, 100, 50}, {-inf, inf, 1}};
    for (const auto& c : thumbs) EXPECT_EQ(ZC_ScrollThumbSize(c.view, c.fit), c.thumb) << c.view << " " << c.fit;
}

TEST(WindowHookFormulas, TopWindowGeometry) {
    int32_t x = -1, y = -1, width = 0, height = 0;
    ZC_TopWindowGeometry(800, 600, &x, &y, &width, &height);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 100);
    EXPECT_EQ(width, 420);
    EXPECT_EQ(height, 400);
    // A width of 2000 is cut to the 800 available. From x = 700 that would still reach 1500, so x
    // goes to 0, while y = 10 is kept.
    x = 700, y = 10, width = 2000, height = 100;
    ZC_TopWindowGeometry(800, 600, &x, &y, &width, &height);
    EXPECT_EQ(width, 800);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 10);
}

// The window procedure takes no argument from the test, so both share this list. It outlives a
// test and is therefore cleared before use.
std::vector<std::pair<WPARAM, LPARAM>>& ToolMessages() {
    static std::vector<std::pair<WPARAM, LPARAM>> list;
    return list;
}
LRESULT ToolCanvas(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ZC_MSG_PRESS_TOOL) ToolMessages().emplace_back(wParam, lParam);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(ViewsTest, ToolButtonReleaseGoesToTheCanvas) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = ToolCanvas;
    wc.lpszClassName = "ToolCanvas";
    RegisterClassA(&wc);
    HWND tools = CreateWindowExA(0, "ToolCanvas", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ToolMessages().clear();
    // Each press arrives as a pair, 1 and then 0 for the release, with the tool number in wParam.
    // No message loop runs here, so the pairs must be delivered before the call returns. A null
    // window adds nothing.
    ZC_PressToolButton(tools, 4);
    ZC_PressToolButton(tools, 7);
    ZC_PressToolButton(nullptr, 0);
    EXPECT_EQ(ToolMessages(), (std::vector<std::pair<WPARAM, LPARAM>>{{4, 1}, {4, 0}, {7, 1}, {7, 0}}));
    DestroyWindow(tools);
}

TEST_F(ViewsTest, TextPreferences) {
    char thickness[] = "0.00667", height[] = "50.0", zero[] = "0";
    char* good[] = {thickness, height};
    EXPECT_EQ(CheckTextPreferences(good), 1);
    TextAttributes* text = nullptr;
    ASSERT_EQ(ZI_GetTextAttributes(nullptr, &text, 2), ZI_OK);
    EXPECT_FLOAT_EQ(text->characterHeight, 50.0f);
    DID_FreeTextAttributes(text, 2, 1);
    // The thickness is still good, so the zero height alone causes the refusal. The 50 expected
    // afterwards was set by the first call.
    char* bad[] = {thickness, zero};
    EXPECT_EQ(CheckTextPreferences(bad), 0);
    ASSERT_EQ(ZI_GetTextAttributes(nullptr, &text, 2), ZI_OK);
    EXPECT_FLOAT_EQ(text->characterHeight, 50.0f);
    DID_FreeTextAttributes(text, 2, 1);
    EXPECT_EQ(messages().back(), "Height out of range, ignored");
}

TEST_F(ViewsTest, ChildHeightsLeaveOutTheCanvas) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = ZC_CANVAS_CLASS;
    RegisterClassA(&wc);
    HWND frame = CreateWindowExA(0, "SheetTestCanvas", "", WS_POPUP, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    CreateWindowExA(0, "SheetTestCanvas", "", WS_CHILD, 0, 0, 300, 30, frame, nullptr, nullptr, nullptr);
    CreateWindowExA(0, ZC_CANVAS_CLASS, "", WS_CHILD, 0, 30, 300, 200, frame, nullptr, nullptr, nullptr);
    int32_t total = 0;
    // The total travels through LPARAM as a pointer and must start at 0, since the callback adds
    // to it. Counting the canvas would give 230.
    EnumChildWindows(frame, SumChildHeights, reinterpret_cast<LPARAM>(&total));
    EXPECT_EQ(total, 30);
    DestroyWindow(frame);
}

}  // namespace
