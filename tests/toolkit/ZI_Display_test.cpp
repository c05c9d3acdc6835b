// The display traversal through the recording fake driver: the redraw interrupt, selection
// marks and the highlight colour, hotspots, boundary sheets, callout arrowheads, the region
// filter and the entry points' argument checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../did/draw/DID_FakeDriver.h"
#include "did/draw/DID_Region.h"
#include "did/draw/DID_TextLayout.h"
#include "did/draw/DID_Transform.h"
#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"

namespace {

// One polygon the device was asked to fill, with the override in force at that moment.
struct FilledPolygon {
    // The tests tell shapes apart by this count: an added line gives 2, a callout's arrowhead 4, a
    // text box 5 and a boundary sheet's crossed box 8.
    int count;
    int kind;
    int style;
    // A copy, so that a test can still read the points after the drawing call has returned.
    std::vector<DidPoint> points;
    // Taken during the call because the traversal switches the override off again after an object;
    // reading the device afterwards would show 0.
    int overrideOn;
    // Red, green and blue in that order. They are copied even when overrideOn is 0, so check
    // overrideOn before giving them any meaning.
    int32_t overrideRgb[3];
};

// The device slot is a plain function pointer with no argument for a test's own data, so the
// record lives outside the fixture. It lasts for the whole program, which is why SetUp empties it.
std::vector<FilledPolygon>& Filled()
{
    static std::vector<FilledPolygon> filled;
    return filled;
}

// The slot's function from before CaptureFill was installed. SetUp must save it first: saved
// afterwards it would be CaptureFill itself, which would then call itself without end.
int (*_recordFill)(DidDevice*, const DidPoint*, int, int, int, int, int) = nullptr;

// Keeps the points and the override of every fill, then lets the fake driver log the call.
int CaptureFill(DidDevice* device, const DidPoint* points, int count, int kind, int style, int edge, int flag)
{
    // Copies count points from the array, so count must not be negative. The closing braces zero
    // overrideRgb, which the loop then fills.
    FilledPolygon f{count, kind, style, std::vector<DidPoint>(points, points + count), device->colorOverride, {}};
    for (int i = 0; i < 3; ++i) f.overrideRgb[i] = device->overrideColor[i];
    Filled().push_back(f);
    // Passing on the driver's own answer keeps the capture invisible to the traversal.
    return _recordFill(device, points, count, kind, style, edge, flag);
}

// Fixture with a view 100 units wide, centred on (50, 50), on 100 x 100 pixels. One world unit is
// therefore one pixel, and device y is 100 minus world y, which lets the tests state expected
// positions as plain numbers.
class ZiDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
        ASSERT_EQ(ZI_NewWindow(&window), ZI_OK);
        ZI_WindowProperties view{};
        view.viewWidth = 100.0f;
        view.viewCentreX = 50.0f;
        view.viewCentreY = 50.0f;
        view.pixelWidth = 100;
        view.pixelHeight = 100;
        ASSERT_EQ(ZI_PutWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE |
                                                            ZI_WIN_PROP_PIXEL_WIDTH | ZI_WIN_PROP_PIXEL_HEIGHT),
                  ZI_OK);
        ASSERT_EQ(DID_CreateDevice(&device), 1);
        driver = new DidFakeDriver(device);
        // Saved and replaced only after the fake driver has been attached to the device, so that
        // CaptureFill sits in front of the driver and both records are kept.
        _recordFill = device->slots.FillPolygon;
        device->slots.FillPolygon = CaptureFill;
        Filled().clear();
        // The halo setting takes no window, so a value set by one test would carry over into the
        // next.
        ZI_SetTextHalo(0, 0.0f);
    }
    void TearDown() override
    {
        DID_DestroyDevice(device);
        delete driver;
        ZI_ToolkitClose();
    }

    ZI_Sheet* NewSheet(int32_t type, const char* name = nullptr)
    {
        ZI_SheetProperties p{};
        p.sheetType = type;
        p.name = const_cast<char*>(name);
        p.scale = 1.0f;
        p.visible = 1;
        ZI_Sheet* s = nullptr;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void. If creation fails, the test goes on with whatever s then holds, null at
        // the start.
        EXPECT_EQ(ZI_CreateSheet(window, nullptr, &p, &s), ZI_OK);
        return s;
    }
    // A solid polyline from (x, 10) to (x + 5, 20).
    ZI_Object* AddLine(void* container, float x)
    {
        DidPoint points[2] = {{x, 10.0f, 0}, {x + 5.0f, 20.0f, 0}};
        // When drawn, such a line reaches the device as one FillPolygon call, so the tests take
        // Filled().size() as the number of lines drawn.
        PolylineData d{};
        d.count = 2;
        d.points = points;
        d.line.lineType = 1;
        d.fill.interiorStyle = 5;
        d.fill.edgeVisible = 1;
        ZI_Object* o = nullptr;
        EXPECT_EQ(ZI_CreatePolyline(container, &d, &o), ZI_OK);
        return o;
    }
    // Goes through the general ZI_CreateObject, with the toolkit state's table and pool and the
    // present ends of the sheet's object and hotspot lists. The colour may be null where a test
    // does not look at the highlight.
    ZI_Object* AddHotspot(ZI_Sheet* sheet, const char* colour)
    {
        ToolkitState* state = ZI_GetState();
        HotspotInfo info{};
        info.active = 1;
        info.colorName = const_cast<char*>(colour);
        ZI_Object* h = nullptr;
        EXPECT_EQ(ZI_CreateObject(&h, 0, state->objectTable, state->objectPool, sheet, ZI_TYPE_HOTSPOT,
                                  sheet->objects.last, sheet->hotspots.last, &info, 1, 1),
                  ZI_OK);
        return h;
    }
    // The -1 sets every type bit, so nothing is left out because of its type. A result of 0 does
    // not prove that something was drawn: an empty window answers 0 too, so the tests also look at
    // Filled().
    int Display(void* object) { return ZI_DisplayClipped(device, object, 0, 0, nullptr, nullptr, -1, nullptr); }
    // The point counts in drawing order, a short signature of a picture: {2, 4} is a two-point
    // leader followed by its arrowhead.
    std::vector<int> Counts() const
    {
        std::vector<int> counts;
        for (const FilledPolygon& f : Filled()) counts.push_back(f.count);
        return counts;
    }

    ZI_Window* window = nullptr;
    DidDevice* device = nullptr;
    DidFakeDriver* driver = nullptr;
};

// ---- the redraw interrupt ----

struct InterruptLog {
    std::vector<size_t> drawnBefore;  // objects drawn before each call
    size_t stopAtCall = 0;            // 1-based call that answers 1, 0 never
};

// The entry is added before the comparison, so the size is the 1-based number of the present call.
// It is then at least 1 and can never equal a stopAtCall of 0.
int LogInterrupt(void* argument)
{
    auto* log = static_cast<InterruptLog*>(argument);
    log->drawnBefore.push_back(Filled().size());
    return log->drawnBefore.size() == log->stopAtCall ? 1 : 0;
}

TEST_F(ZiDisplay, InterruptRunsBeforeObjectsOneFourSevenAtIntervalThree)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    for (int i = 0; i < 8; ++i) AddLine(sheet, static_cast<float>(i));
    // With interval 3 and eight lines the calls come before objects 1, 4 and 7, when 0, 3 and 6
    // lines are drawn. An interval of 0 or below acts like 1 and asks before every object.
    struct Case {
        int32_t interval;
        std::vector<size_t> expected;
    } cases[] = {{3, {0, 3, 6}}, {0, {0, 1, 2, 3, 4, 5, 6, 7}}, {-2, {0, 1, 2, 3, 4, 5, 6, 7}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        InterruptLog log;
        // The window is given the address of a local log, so the log has to outlive the display.
        // The next turn registers its own before anything is drawn again.
        ZI_SetRedrawInterrupt(window, LogInterrupt, &log, c.interval);
        Filled().clear();
        EXPECT_EQ(Display(window), 0);
        EXPECT_EQ(log.drawnBefore, c.expected);
        EXPECT_EQ(Filled().size(), 8u);
    }
}

TEST_F(ZiDisplay, InterruptAnsweringOneStopsTheSheetAndEveryLaterSheet)
{
    ZI_Sheet* base = NewSheet(ZI_SHEET_BASE);
    ZI_Sheet* overlay = NewSheet(ZI_SHEET_OVERLAY);
    for (int i = 0; i < 6; ++i) AddLine(base, static_cast<float>(i));
    AddLine(overlay, 50.0f);
    InterruptLog log;
    log.stopAtCall = 2;  // before object 4
    ZI_SetRedrawInterrupt(window, LogInterrupt, &log, 3);
    // Call 1 comes with nothing drawn and lets the display go on; call 2 comes after three lines
    // and stops it. The window still answers 0, so its result does not reveal the interruption.
    EXPECT_EQ(Display(window), 0);
    EXPECT_EQ(Filled().size(), 3u);
    // A third call would mean that the overlay sheet had been started.
    EXPECT_EQ(log.drawnBefore.size(), 2u);
    // A sheet drawn alone reports the interruption.
    log = InterruptLog{};
    // The log was emptied in place, so the address registered with the window still holds. Its
    // count starts again, and the first call now stops the display before any line.
    log.stopAtCall = 1;
    Filled().clear();
    EXPECT_EQ(Display(base), ZI_DISPLAY_INTERRUPTED);
    EXPECT_TRUE(Filled().empty());
}

// ---- what is drawn at all ----

TEST_F(ZiDisplay, EmptyHiddenAndNotDrawnWindowsAndSheetsDrawNothing)
{
    EXPECT_EQ(Display(window), 0);  // no sheets
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    AddLine(sheet, 0.0f);
    window->displayFlags |= ZI_FLAG_NOT_DRAWN;
    EXPECT_EQ(Display(window), 0);
    // Each switch is put back before the next one is tried, so that only one reason at a time can
    // keep the line from being drawn.
    window->displayFlags &= ~ZI_FLAG_NOT_DRAWN;
    sheet->properties.visible = 2;  // only exactly 1 is visible
    EXPECT_EQ(Display(window), 0);
    sheet->properties.visible = 1;
    sheet->flags |= ZI_FLAG_NOT_DRAWN;
    EXPECT_EQ(Display(window), 0);
    // Nothing cleared the record since SetUp, so this one check covers all the displays above.
    EXPECT_TRUE(Filled().empty());
    sheet->flags &= ~ZI_FLAG_NOT_DRAWN;
    // The counter-check: with every switch back the line does appear, so the empty record above
    // was due to the switches.
    EXPECT_EQ(Display(window), 0);
    EXPECT_EQ(Filled().size(), 1u);
}

TEST_F(ZiDisplay, TheViewIsAppliedOnceAndTheSegmentTransformReset)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    AddLine(sheet, 0.0f);
    ASSERT_TRUE(window->displayFlags & ZI_FLAG_VIEW_CHANGED);
    EXPECT_EQ(Display(window), 0);
    EXPECT_FALSE(window->displayFlags & ZI_FLAG_VIEW_CHANGED);
    EXPECT_FLOAT_EQ(device->worldWindowWidth, 100.0f);
    // World (0, 10) lands at device (0, 90): the view maps y upwards.
    ASSERT_EQ(Filled().size(), 1u);
    // This is the matrix the display left on the device. A transform left over from an object
    // would move the point; with the view alone, x stays 0 and y becomes 100 - 10 = 90.
    const DidMatrix& m = DID_CurrentMatrix(device);
    const DidPair p = DID_MatrixApply(m, 0.0, 10.0);
    EXPECT_NEAR(p.x, 0.0f, 1e-4);
    EXPECT_NEAR(p.y, 90.0f, 1e-4);
}

TEST_F(ZiDisplay, TypeBitsSelectWhatIsDrawn)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    AddLine(sheet, 0.0f);
    // Every bit except the polyline's: the sheet's only object is refused and the result is 1.
    // With the polyline's bit alone, the next call draws it and answers 0.
    EXPECT_EQ(ZI_DisplayClipped(device, window, 0, 0, nullptr, nullptr, ~ZI_DISPLAY_POLYLINE, nullptr), 1);
    EXPECT_TRUE(Filled().empty());
    EXPECT_EQ(ZI_DisplayClipped(device, window, 0, 0, nullptr, nullptr, ZI_DISPLAY_POLYLINE, nullptr), 0);
    EXPECT_EQ(Filled().size(), 1u);
}

// ---- selection ----

TEST_F(ZiDisplay, SelectedObjectGetsMarksWithoutShowSelectionAndTheGridColourWithIt)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    ZI_Object* line = AddLine(sheet, 0.0f);
    ASSERT_EQ(ZI_SetObjectSelection(line, ZI_SELECT_SET), ZI_OK);
    ZI_WindowProperties grid{};
    grid.gridColorName = const_cast<char*>("green");
    ASSERT_EQ(ZI_PutWindowProperties(window, &grid, ZI_WIN_PROP_GRID_COLOR), ZI_OK);
    // The colour was put by name; this is the entry it was resolved to. Comparing with the entry
    // keeps the test free of fixed numbers for green.
    ColorEntry* green = window->properties.cachedGridColor;
    ASSERT_NE(green, nullptr);

    EXPECT_EQ(Display(window), 0);
    ASSERT_EQ(Filled().size(), 1u);
    EXPECT_EQ(Filled()[0].overrideOn, 0);
    // One mark for each of the line's two points, while the line itself keeps its own colour.
    EXPECT_EQ(driver->callsOf("DrawPointMarks"), std::vector<std::string>{"DrawPointMarks count=2"});

    window->displayFlags |= ZI_FLAG_SELECTION_MARKS;
    // The driver's log and Filled() are separate records, so both must be emptied before the next
    // display is judged.
    driver->clear();
    Filled().clear();
    EXPECT_EQ(Display(window), 0);
    ASSERT_EQ(Filled().size(), 1u);
    EXPECT_EQ(Filled()[0].overrideOn, 1);
    EXPECT_EQ(Filled()[0].overrideRgb[0], green->red);
    EXPECT_EQ(Filled()[0].overrideRgb[1], green->green);
    EXPECT_EQ(Filled()[0].overrideRgb[2], green->blue);
    EXPECT_TRUE(driver->callsOf("DrawPointMarks").empty());
    EXPECT_EQ(device->colorOverride, 0);  // switched off again after the object

    // A highlighted primitive always gets its marks.
    line->flags |= ZI_FLAG_TOUCHED;
    driver->clear();
    EXPECT_EQ(Display(window), 0);
    EXPECT_EQ(driver->callsOf("DrawPointMarks").size(), 1u);
}

TEST_F(ZiDisplay, ShowSelectionWithoutGridColourDrawsInRed)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    ZI_Object* line = AddLine(sheet, 0.0f);
    ASSERT_EQ(ZI_SetObjectSelection(line, ZI_SELECT_SET), ZI_OK);
    window->displayFlags |= ZI_FLAG_SELECTION_MARKS;
    EXPECT_EQ(Display(window), 0);
    ASSERT_EQ(Filled().size(), 1u);
    EXPECT_EQ(Filled()[0].overrideOn, 1);
    EXPECT_EQ(Filled()[0].overrideRgb[0], 255);
    EXPECT_EQ(Filled()[0].overrideRgb[1], 0);
}

TEST_F(ZiDisplay, SheetDisplayColourOverridesEveryObject)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    AddLine(sheet, 0.0f);
    sheet->properties.displayColorName = strdup("blue");
    EXPECT_EQ(Display(window), 0);
    ASSERT_EQ(Filled().size(), 1u);
    EXPECT_EQ(Filled()[0].overrideOn, 1);
    EXPECT_EQ(Filled()[0].overrideRgb[2], 255);
    // The field is written directly, bypassing the property functions, so the test releases the
    // old string itself before replacing the pointer.
    std::free(sheet->properties.displayColorName);
    sheet->properties.displayColorName = strdup("native");
    Filled().clear();
    EXPECT_EQ(Display(window), 0);
    // The name "native" sets no override, so the line is drawn in its own colour, just as if the
    // sheet had no display colour.
    EXPECT_EQ(Filled()[0].overrideOn, 0);
}

// ---- hotspots ----

TEST_F(ZiDisplay, HotspotDrawsItsMembersOnlyWhileHighlighted)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_HOTSPOT);
    ZI_Object* hotspot = AddHotspot(sheet, "blue");
    // The container is the hotspot and not the sheet, which makes the line a member whose drawing
    // depends on the hotspot's state.
    AddLine(hotspot, 0.0f);
    AddLine(hotspot, 10.0f);
    EXPECT_EQ(Display(window), 0);
    EXPECT_TRUE(Filled().empty());

    hotspot->flags |= ZI_FLAG_HOVER;
    EXPECT_EQ(Display(window), 0);
    ASSERT_EQ(Filled().size(), 2u);
    // The members take the hotspot's colour, not their own: blue gives 0 in the red place and 255
    // in the blue one.
    EXPECT_EQ(Filled()[0].overrideOn, 1);
    EXPECT_EQ(Filled()[0].overrideRgb[0], 0);
    EXPECT_EQ(Filled()[0].overrideRgb[2], 255);
    EXPECT_EQ(device->colorOverride, 0);  // put back after the hotspot
}

TEST_F(ZiDisplay, HotspotOutsideAHotspotSheetIsNotDrawn)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    ZI_Object* hotspot = AddHotspot(sheet, nullptr);
    AddLine(hotspot, 0.0f);
    // Highlighted on purpose, so that the sheet's type is the only thing left that can keep the
    // members from being drawn. The result is 1, as when the type bits refuse everything.
    hotspot->flags |= ZI_FLAG_HOVER;
    EXPECT_EQ(Display(window), 1);
    EXPECT_TRUE(Filled().empty());
}

// ---- sheets shown as boundary ----

TEST_F(ZiDisplay, BoundarySheetDrawsItsCrossedBoxAndName)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE, "plan");
    AddLine(sheet, 0.0f);
    sheet->properties.shownAsBoundary = 1;
    EXPECT_EQ(Display(window), 0);
    // The crossed box and the box behind the name. The sheet's line is not drawn, or there would
    // be a third fill.
    ASSERT_EQ(Filled().size(), 2u);
    const FilledPolygon& cross = Filled()[0];
    EXPECT_EQ(cross.count, 8);
    EXPECT_EQ(cross.kind, 0);
    const DidRect& e = sheet->extent;
    // One corner coordinate from the start, the middle and the end of the path is compared with
    // the sheet's extent, which shows that the box follows the extent.
    EXPECT_FLOAT_EQ(cross.points[0].x, e.x1);
    EXPECT_FLOAT_EQ(cross.points[2].y, e.y2);
    EXPECT_FLOAT_EQ(cross.points[7].x, e.x2);
    const FilledPolygon& labelBox = Filled()[1];
    EXPECT_EQ(labelBox.count, 5);
    EXPECT_EQ(labelBox.style, 2);
    EXPECT_EQ(driver->callsOf("DrawStrokeText").size(), 1u);  // the name
}

TEST_F(ZiDisplay, BoundarySheetWithOnlyAnEmptyHotspotDrawsNothing)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_HOTSPOT);
    AddHotspot(sheet, nullptr);
    // The sheet does hold an object, but a hotspot without members gives nothing to draw a box
    // around.
    sheet->properties.shownAsBoundary = 1;
    EXPECT_EQ(Display(window), 0);
    EXPECT_TRUE(Filled().empty());
    EXPECT_TRUE(driver->callsOf("DrawStrokeText").empty());
}

// ---- callouts ----

class ZiDisplayCallout : public ZiDisplay {
protected:
    // The text height also sets the arrowhead's size: its length is the height divided by 1.1, so
    // a height of 11 gives 10. No string is set, so a callout made here draws no text box unless
    // the test adds a text later.
    ZI_Object* AddCallout(std::vector<DidPoint> leader, float height)
    {
        TextAttributes* text = nullptr;
        EXPECT_EQ(ZI_GetTextAttributes(nullptr, &text, DID_TEXT_ALL), ZI_OK);
        CalloutData d{};
        d.kind = 0;
        d.count = static_cast<int32_t>(leader.size());
        d.points = leader.data();
        d.line.lineType = 1;
        d.line.lineColor = black();
        d.text = *text;
        d.text.characterHeight = height;
        ZI_Object* o = nullptr;
        EXPECT_EQ(ZI_CreateCallout(sheet, &d, &o), ZI_OK);
        // d.text is a plain struct copy and shares any pointers with these attributes, so they may
        // be freed only after the callout has been created.
        DID_FreeTextAttributes(text, DID_TEXT_ALL, 1);
        return o;
    }
    ColorEntry* black()
    {
        ColorEntry* e = nullptr;
        DID_FindColorByName(sheet->colorTable, "black", &e);
        return e;
    }
    void SetUp() override
    {
        // The base set-up comes first because NewSheet needs its window.
        ZiDisplay::SetUp();
        sheet = NewSheet(ZI_SHEET_REDLINE);
    }
    ZI_Sheet* sheet = nullptr;
};

TEST_F(ZiDisplayCallout, ShortLeaderHasItsArrowheadAtTheFirstPointAndIsDrawnWhole)
{
    // Arrow length 11 / 1.1 = 10 is longer than the leader's 5.
    AddCallout({{20, 20, 0}, {23, 24, 0}}, 11.0f);
    EXPECT_EQ(Display(window), 0);
    ASSERT_EQ(Counts(), (std::vector<int>{2, 4}));
    const FilledPolygon& leader = Filled()[0];
    EXPECT_FLOAT_EQ(leader.points[0].x, 20.0f);
    EXPECT_FLOAT_EQ(leader.points[1].y, 24.0f);
    const FilledPolygon& head = Filled()[1];
    EXPECT_EQ(head.kind, 2);
    EXPECT_EQ(head.style, 2);
    // The leader runs 3 across and 4 up, so no point lies 10 along it. All the head's points fall
    // on the first point, and the leader keeps its full length.
    for (const DidPoint& p : head.points) {
        EXPECT_FLOAT_EQ(p.x, 20.0f);
        EXPECT_FLOAT_EQ(p.y, 20.0f);
    }
}

TEST_F(ZiDisplayCallout, LongLeaderStartsAtTheArrowBase)
{
    AddCallout({{0, 50, 0}, {30, 50, 0}, {30, 80, 0}}, 11.0f);
    EXPECT_EQ(Display(window), 0);
    ASSERT_EQ(Counts(), (std::vector<int>{3, 4}));
    const FilledPolygon& leader = Filled()[0];
    // The arrow's base is 10 along the first segment, at (10, 50). The leader keeps its three
    // points, but the first moves there from x = 0, so the line does not run under the head.
    EXPECT_NEAR(leader.points[0].x, 10.0f, 1e-4);
    EXPECT_FLOAT_EQ(leader.points[1].x, 30.0f);
    const FilledPolygon& head = Filled()[1];
    EXPECT_FLOAT_EQ(head.points[0].x, 0.0f);
    EXPECT_NEAR(head.points[1].x, 10.0f, 1e-4);
    // The base is half as wide as the arrow is long: 5 for a length of 10, which puts its corners
    // 2.5 above and below y = 50.
    EXPECT_NEAR(head.points[1].y, 52.5f, 1e-4);
    EXPECT_NEAR(head.points[2].y, 47.5f, 1e-4);
}

TEST_F(ZiDisplayCallout, NoArrowheadWhenArrowsAreNotShown)
{
    AddCallout({{0, 50, 0}, {30, 50, 0}}, 11.0f);
    // The zeroed struct carries calloutArrows = 0 and the mask names that property, so this turns
    // the arrows off. The tests above rely on their being on in a new window.
    ZI_WindowProperties p{};
    ASSERT_EQ(ZI_PutWindowProperties(window, &p, ZI_WIN_PROP_CALLOUT_ARROWS), ZI_OK);
    EXPECT_EQ(Display(window), 0);
    EXPECT_EQ(Counts(), std::vector<int>{2});
}

TEST_F(ZiDisplayCallout, HalosDrawTheLeaderAndArrowInTheBackgroundFirst)
{
    AddCallout({{0, 50, 0}, {30, 50, 0}}, 11.0f);
    ZI_WindowProperties p{};
    p.textHalos = 1;
    p.calloutArrows = 1;
    ASSERT_EQ(ZI_PutWindowProperties(window, &p, ZI_WIN_PROP_TEXT_HALOS | ZI_WIN_PROP_CALLOUT_ARROWS), ZI_OK);
    // The halo takes the device's background colour, so it is set to a known white for the check
    // of the override below.
    ASSERT_EQ(DID_SetBackground(device, 255, 255, 255, 1), 1);
    EXPECT_EQ(Display(window), 0);
    // Halo of the leader, halo of the head, then the leader and the head themselves. The halos
    // must come first, or they would cover what they surround.
    ASSERT_EQ(Counts(), (std::vector<int>{2, 4, 2, 4}));
    EXPECT_EQ(Filled()[0].overrideOn, 1);   // halo of the leader in the background colour
    EXPECT_EQ(Filled()[0].overrideRgb[0], 255);
    EXPECT_EQ(Filled()[1].overrideOn, 1);
    EXPECT_GT(std::fabs(Filled()[1].points[1].y - Filled()[1].points[2].y),
              std::fabs(Filled()[3].points[1].y - Filled()[3].points[2].y));  // a wider base
    EXPECT_EQ(Filled()[2].overrideOn, 0);   // then the leader itself
}

TEST_F(ZiDisplayCallout, TextBoxOfTheHaloGrowsOnlyInWidthMode)
{
    ZI_Object* callout = AddCallout({{0, 50, 0}, {30, 50, 0}}, 5.0f);
    // AddCallout sets no text, so it is put into the finished callout. It starts at x = 32, just
    // past the leader's end at 30.
    callout->data.callout->string = DID_StrDup("AB");
    callout->data.callout->textPosition = DidPoint{32, 50, 0};
    TextData text{};
    text.string = callout->data.callout->string;
    text.position = callout->data.callout->textPosition;
    text.attributes = callout->data.callout->text;
    // Measures the same string, position and attributes that the callout holds, which gives the
    // box that the drawn one is compared with.
    ASSERT_EQ(DID_TextExtent(&text), 1);
    ZI_WindowProperties p{};
    p.textHalos = 1;
    p.calloutArrows = 1;
    ASSERT_EQ(ZI_PutWindowProperties(window, &p, ZI_WIN_PROP_TEXT_HALOS | ZI_WIN_PROP_CALLOUT_ARROWS), ZI_OK);
    struct Case {
        int32_t mode;
        float size;
        float grown;
    } cases[] = {{ZI_HALO_FRACTION, 0.5f, 0.0f}, {ZI_HALO_WIDTH, 0.5f, 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ZI_SetTextHalo(c.mode, c.size);
        Filled().clear();
        EXPECT_EQ(Display(window), 0);
        // The halo and the leader give the first four fills as before; the fifth, with five
        // points, is the text's box.
        ASSERT_EQ(Counts(), (std::vector<int>{2, 4, 2, 4, 5}));
        const FilledPolygon& box = Filled()[4];
        EXPECT_EQ(box.style, 2);
        EXPECT_NEAR(box.points[0].x, text.extent.x1 - c.grown, 1e-4);
        EXPECT_NEAR(box.points[0].y, text.extent.y1 - c.grown, 1e-4);
        EXPECT_NEAR(box.points[2].x, text.extent.x2 + c.grown, 1e-4);
        EXPECT_NEAR(box.points[2].y, text.extent.y2 + c.grown, 1e-4);
    }
    // The driver's log is not emptied between the cases, so this holds for both displays together.
    EXPECT_FALSE(driver->callsOf("DrawStrokeText").empty());
}

// ---- geometry helpers ----

TEST(ZiDisplayGeometry, PointAlongPolyline)
{
    // Two segments of length 10, so the whole line is 20 long.
    const DidPoint line[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    DidPair p{};
    EXPECT_EQ(ZI_PointAlongPolyline(line, 3, 4.0f, 1, &p), 0);
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    // The first segment uses up 10 of the 15 and the other 5 run up the second, giving (10, 5).
    // The answer is the index of the segment that holds the point.
    EXPECT_EQ(ZI_PointAlongPolyline(line, 3, 15.0f, 1, &p), 1);
    EXPECT_FLOAT_EQ(p.x, 10.0f);
    EXPECT_FLOAT_EQ(p.y, 5.0f);
    EXPECT_EQ(ZI_PointAlongPolyline(line, 3, 20.0f, 1, &p), 0);  // not longer than the distance
    // The answer 0 is the same as for a point on the first segment, so it cannot tell the two
    // apart. The point does: it held (10, 5) from the call before and has been set to zero.
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, 0.0f);
}

// ---- the region filter ----

// A region that is the box of the polyline's device points; the point test checks the box.
RegionRecord* BoxOfPolyline(const PolylineData* line, const DidMatrix* m)
{
    auto* r = new RegionRecord{};
    for (int i = 0; i < line->count; ++i) {
        // Moves each point into device coordinates, the space of the points it is tested against.
        // The array is flat, with point i at 2i and 2i + 1, the layout PointsInBox reads.
        const DidPair p = DID_MatrixApply(*m, line->points[i].x, line->points[i].y);
        r->points.push_back(p.x);
        r->points.push_back(p.y);
    }
    r->pointCount = line->count;
    return r;
}

int PointsInBox(const RegionRecord* r, const RegionPointList* list)
{
    // No region or an empty one holds nothing, and the check also keeps points[0] and points[1]
    // below from being read when they do not exist.
    if (!r || r->pointCount < 1) return 0;
    float x1 = r->points[0], x2 = x1, y1 = r->points[1], y2 = y1;
    for (int i = 1; i < r->pointCount; ++i) {
        x1 = std::fmin(x1, r->points[2 * i]);
        x2 = std::fmax(x2, r->points[2 * i]);
        y1 = std::fmin(y1, r->points[2 * i + 1]);
        y2 = std::fmax(y2, r->points[2 * i + 1]);
    }
    // Every listed point must lie in the box. A point on the edge counts as inside, and an empty
    // list answers 1.
    for (int i = 0; i < list->count; ++i) {
        const float x = list->points[2 * i], y = list->points[2 * i + 1];
        if (x < x1 || x > x2 || y < y1 || y > y2) return 0;
    }
    return 1;
}

TEST_F(ZiDisplay, DisplayToCallbackDrawsOnlyPrimitivesWhoseRegionHoldsThePoints)
{
    // The table is shared by the whole program, so its contents are kept here and put back at the
    // end of the test.
    const RegionFunctionTable saved = RGN_Table();
    RGN_Table() = RegionFunctionTable{};
    // Only polylines get a region function. The text has none in the emptied table, which is the
    // case the last check looks at.
    RGN_Table().PolylineRegion = BoxOfPolyline;
    RGN_Table().PointsInRegion = PointsInBox;

    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    AddLine(sheet, 0.0f);   // device x 0..5
    AddLine(sheet, 40.0f);  // device x 40..45
    TextAttributes* attributes = nullptr;
    ASSERT_EQ(ZI_GetTextAttributes(nullptr, &attributes, DID_TEXT_ALL), ZI_OK);
    TextData text{};
    text.string = const_cast<char*>("A");
    text.position = DidPoint{80, 80, 0};
    text.attributes = *attributes;
    text.attributes.characterHeight = 5.0f;
    ZI_Object* label = nullptr;
    ASSERT_EQ(ZI_CreateText(sheet, &text, &label), ZI_OK);
    DID_FreeTextAttributes(attributes, DID_TEXT_ALL, 1);

    // Apply the view first so that the device transform of the filter is the window's.
    EXPECT_EQ(Display(window), 0);
    Filled().clear();
    driver->clear();
    // The second line runs from world (40, 10) to (45, 20), so its device box is x 40 to 45 and y
    // 80 to 90, which holds (42, 85). The first line's box ends at x = 5.
    const float inside[2] = {42.0f, 85.0f};  // device point on the second line's box
    RegionPointList list;
    list.points = inside;
    list.count = 1;
    EXPECT_EQ(ZI_DisplayToCallback(device, window, 0, 0, -1, &list, nullptr), 0);
    ASSERT_EQ(Filled().size(), 1u);
    EXPECT_FLOAT_EQ(Filled()[0].points[0].x, 40.0f);
    EXPECT_FALSE(driver->callsOf("DrawStrokeText").empty());  // a text is always drawn
    RGN_Table() = saved;
}

// ---- entry points ----

TEST_F(ZiDisplay, EntryPointsCheckTheirArguments)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    AddLine(sheet, 0.0f);
    // A missing device answers 0 without drawing, while a missing object answers 1 and sets an
    // error; the two are told apart only by the result.
    EXPECT_EQ(ZI_DisplayObject(nullptr, window, 0, 0, 1, nullptr), 0);
    EXPECT_EQ(ZI_DisplayObject(device, nullptr, 0, 0, 1, nullptr), 1);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_BAD_OBJECT);
    const DidPair min{0, 0}, max{10, 10};
    // A missing corner of the area also draws nothing, yet answers 0.
    EXPECT_EQ(ZI_DisplayArea(device, window, 0, 0, nullptr, &max, nullptr), 0);
    EXPECT_EQ(ZI_DisplayArea(device, nullptr, 0, 0, &min, &max, nullptr), 1);
    EXPECT_EQ(ZI_EndDisplay(nullptr), 1);
    EXPECT_EQ(ZI_GetError(), ZI_ERR_MISSING_ARGUMENT);
    EXPECT_TRUE(Filled().empty());

    EXPECT_EQ(ZI_DisplayObject(device, window, 0, 0, 1, nullptr), 0);
    // The error of the refused call above is gone, so a successful display resets it.
    EXPECT_EQ(ZI_GetError(), ZI_ERR_NONE);
    // The log has been running since SetUp, so a single flush also shows that none of the refused
    // calls flushed.
    EXPECT_EQ(driver->callsOf("Flush").size(), 1u);
    EXPECT_EQ(ZI_EndDisplay(device), 0);
}

TEST_F(ZiDisplay, DisplayAreaClipsToTheAreaAndPutsTheClipBack)
{
    ZI_Sheet* sheet = NewSheet(ZI_SHEET_BASE);
    AddLine(sheet, 0.0f);
    AddLine(sheet, 60.0f);
    EXPECT_EQ(Display(window), 0);  // the view first
    Filled().clear();
    DidPair before1, before2;
    // Read after the view has been applied, so that the comparison shows only what ZI_DisplayArea
    // does to the clip.
    DID_GetClipRect(device, &before1, &before2);
    const DidPair min{50, 0}, max{100, 100};
    EXPECT_EQ(ZI_DisplayArea(device, window, 0, 0, &min, &max, nullptr), 0);
    // The area begins at x = 50. The line at 60 to 65 lies within it; the one at 0 to 5 lies
    // outside and is skipped entirely, so it never reaches the device to be clipped there.
    ASSERT_EQ(Filled().size(), 1u);
    EXPECT_FLOAT_EQ(Filled()[0].points[0].x, 60.0f);
    DidPair after1, after2;
    DID_GetClipRect(device, &after1, &after2);
    EXPECT_FLOAT_EQ(after1.x, before1.x);
    EXPECT_FLOAT_EQ(after2.y, before2.y);
}

}  // namespace
