// Point input driven by the platform's input script: points from the command line, the point
// loop of each kind of prompt, backing up, finishing, aborting, and the filters that let menus
// and caption buttons end a prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../../support/USR_ScriptedInput.h"
#include "../../support/ZI_TestLines.h"
#include "did/didw/DIDW_Event.h"
#include "did/draw/DID_Records.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"
#include "platform/user/USR_Script.h"
#include "../ZC_CanvasFixture.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

class PromptTest : public ScriptedCanvasTest {
protected:
    void SetUp() override {
        ScriptedCanvasTest::SetUp();
        ASSERT_NE(state->eventSource, nullptr);  // made with the window's device
        hooks = ZC_GetAppHooks();
        hooks->StatusText = [](ZI_Window*, const char* text) {
            statusTexts().push_back(text ? text : "(none)");
            return 1;
        };
        statusTexts().clear();
        ShowWorldAsPixels();
        sheet = NewActiveSheet();
    }
    static std::vector<std::string>& statusTexts() {
        static std::vector<std::string> texts;
        return texts;
    }
    int Run(int kind, void* callerData = nullptr) {
        EXPECT_EQ(ZC_SetupPrompt(&state->prompt, kind, nullptr, 0, callerData), 1);
        return ZC_InteractivePrompt(window);
    }
    // The sheet is the world here (scale 1, no offset): a pixel's point is worked out by hand.
    static DidPair World(int x, int y) { return WorldOfPixel(x, y); }
    void ExpectPoint(size_t index, int x, int y) const {
        ASSERT_LT(index, state->prompt.points.size());
        const DidPair expected = World(x, y);
        EXPECT_FLOAT_EQ(state->prompt.points[index].x, expected.x) << index;
        EXPECT_FLOAT_EQ(state->prompt.points[index].y, expected.y) << index;
    }
    // A line on the sheet between two canvas pixels.
    ZI_Object* AddLine(int x1, int y1, int x2, int y2) {
        const DidPair a = World(x1, y1), b = World(x2, y2);
        return ZI_TestAddLine(sheet, a.x, a.y, b.x, b.y);
    }
    AppHooks* hooks = nullptr;
    ZI_Sheet* sheet = nullptr;
};

TEST_F(PromptTest, PointsFromTheCommandLineNeedNoInteraction) {
    ASSERT_EQ(ZC_SetupPrompt(&state->prompt, ZC_REQUEST_LINE, nullptr, 0, nullptr), 1);
    char w0[] = "addline", w1[] = "-xy", w2[] = "1", w3[] = "2", w4[] = "-x", w5[] = "3.5", w6[] = "-4", w7[] = "-c";
    char* words[] = {w0, w1, w2, w3, w4, w5, w6, w7, nullptr};
    int count = 8;
    EXPECT_EQ(ZC_GetPoints(window, &count, words), 1);
    ASSERT_EQ(state->prompt.pointCount, 2);
    EXPECT_FLOAT_EQ(state->prompt.points[1].x, 3.5f);
    EXPECT_FLOAT_EQ(state->prompt.points[1].y, -4.0f);
    EXPECT_EQ(count, 2);  // the options and their values are taken out
    EXPECT_STREQ(words[1], "-c");

    // One pair for a two-point request: not complete, and no prompt runs.
    char* one[] = {w0, w1, w2, w3, nullptr};
    count = 4;
    EXPECT_EQ(ZC_GetPoints(window, &count, one), 0);
    EXPECT_EQ(state->prompt.pointCount, 1);
    EXPECT_TRUE(statusTexts().empty());
}

TEST_F(PromptTest, AMenuCommandGivenPointsBecomesAnInteractiveFollowUp) {
    ZC_SetCommandSource(ZC_SOURCE_MENU);
    DidPair out[2] = {};
    ASSERT_EQ(ZC_SetupPrompt(&state->prompt, ZC_REQUEST_DISPLAY_CENTRE, out, 2, nullptr), 1);
    char w0[] = "zoom", w1[] = "-xy", w2[] = "7", w3[] = "8";
    char* words[] = {w0, w1, w2, w3, nullptr};
    int count = 4;
    EXPECT_EQ(ZC_GetPoints(window, &count, words), 1);
    EXPECT_EQ(ZC_GetCommandSource(), ZC_SOURCE_STARTUP);
    EXPECT_FLOAT_EQ(out[0].x, 7.0f);
    EXPECT_FLOAT_EQ(out[0].y, 8.0f);
}

TEST_F(PromptTest, ALineTakesTwoClicksAndBecomesTheLastPoints) {
    Script("click left " + At(20, 30) + "\nclick left " + At(60, 50) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 1);
    ASSERT_EQ(state->prompt.pointCount, 2);
    ExpectPoint(0, 20, 30);
    ExpectPoint(1, 60, 50);
    ASSERT_EQ(state->lastPoints.size(), 2u);
    EXPECT_TRUE(state->prompt.devicePoints.empty());  // the prompt has ended
    const std::vector<std::string> texts = {"Enter line start point", "Enter line end point", "(none)"};
    EXPECT_EQ(statusTexts(), texts);
}

TEST_F(PromptTest, APolylineEndsOnASecondClickOnTheSameSpot) {
    Script("click left " + At(10, 10) + "\nclick left " + At(40, 10) + "\nclick left " + At(40, 40) +
           "\nwait 400\nclick left " + At(41, 41) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_POLYLINE), 1);
    ASSERT_EQ(state->prompt.pointCount, 3);
    ExpectPoint(2, 40, 40);
}

TEST_F(PromptTest, APolylineEndsOnADoubleClickOrE) {
    SetClassLongPtrA(canvas, GCL_STYLE, CS_DBLCLKS);
    Script("click left " + At(10, 10) + "\ndblclick left " + At(50, 20) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_POLYLINE), 1);
    EXPECT_EQ(state->prompt.pointCount, 3);  // the double click's press and the double click itself
    EXPECT_TRUE(state->prompt.flags & ZC_PROMPT_FLAG_DOUBLE);

    Script("click left " + At(10, 10) + "\nwait 400\nclick left " + At(30, 10) + "\nkey e\n");
    EXPECT_EQ(Run(ZC_REQUEST_POLYLINE), 1);
    EXPECT_EQ(state->prompt.pointCount, 2);
}

TEST_F(PromptTest, TheMessageLineSaysHowALineOfManyPointsEnds) {
    static std::vector<std::string> lines;
    lines.clear();
    hooks->ShowMessageLine = [](ZI_Window*, const char* text) {
        lines.push_back(text ? text : "(none)");
        return 1;
    };
    Script("click left " + At(10, 10) + "\nwait 400\nclick left " + At(40, 10) + "\nwait 400\nclick left " + At(40, 40) +
           "\nkey e\n");
    EXPECT_EQ(Run(ZC_REQUEST_POLYLINE), 1);
    const auto hint = std::find(lines.begin(), lines.end(), std::string(ZC_PROMPT_FINISH_HINT));
    ASSERT_NE(hint, lines.end());
    // Not before the second point: the first two lines ask for the first and the second.
    EXPECT_EQ(std::count(lines.begin(), lines.begin() + 2, std::string(ZC_PROMPT_FINISH_HINT)), 0);
    EXPECT_EQ(lines.back(), "");  // the prompt's end empties the line
    // A line of two points ends by itself: no hint.
    lines.clear();
    Script("click left " + At(10, 10) + "\nclick left " + At(40, 10) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string(ZC_PROMPT_FINISH_HINT)), 0);
}

TEST_F(PromptTest, AClickTakesThePointTheLiveSnapFound) {
    // The line's end lies 3 pixels left of and above the pointer, its nearest point 3 pixels
    // above it: the end wins, the nearer touch point not being four times nearer.
    AddLine(20, 30, 100, 30);
    state->gridSpacingX = state->gridSpacingY = 0.0f;  // the unit grid would catch every pixel here
    const std::vector<uint32_t> before = Pixels();
    // The posted message stands for a pause: the snap runs while no input waits.
    Script("move " + At(23, 33) + "\npost 0 0 0\nclick left " + At(23, 33) + "\nmove " + At(80, 60) +
           "\npost 0 0 0\nclick left " + At(80, 60) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 1);
    ExpectPoint(0, 20, 30);
    ExpectPoint(1, 80, 60);  // nothing within reach: the pointer itself
    EXPECT_EQ(Pixels(), before);  // the marker went with the prompt
}

TEST_F(PromptTest, KeysSnapOnceAndAcceptAtOnce) {
    AddLine(20, 30, 50, 30);
    state->gridSpacingX = state->gridSpacingY = 0.0f;
    // "s": the segment from its end nearer the pointer, (20, 30), to its other end, added to the
    // last point.
    Script("click left " + At(60, 60) + "\nmove " + At(24, 33) + "\nkey s\n");
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 1);
    ExpectPoint(1, 90, 60);
    // "v": where the line through the last point at the constrained angle (vertical: Shift went
    // down with the pointer straight above it) meets the segment's line.
    Script("click left " + At(70, 60) + "\nmove " + At(70, 20) + "\nkeydown shift\nmove " + At(30, 35) +
           "\nkeyup shift\nkey v\n");
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 1);
    ExpectPoint(1, 70, 30);
}

TEST_F(PromptTest, UUndoesAStepAndThePromptGoesOn) {
    static std::vector<std::string> boxes;
    boxes.clear();
    hooks->MessageBox = [](ZI_Window*, const char* text, const char*, int) {
        boxes.push_back(text);
        return 1;
    };
    Script("move " + At(30, 30) + "\nkey u\nclick left " + At(20, 30) + "\nclick left " + At(60, 50) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 1);
    EXPECT_EQ(boxes, std::vector<std::string>{"Nothing to undo"});
    EXPECT_EQ(state->prompt.pointCount, 2);
}

TEST_F(PromptTest, MenusAndCaptionButtonsOfOtherWindowsEndThePrompt) {
    RECT frame{};
    GetWindowRect(host, &frame);
    const std::string closeBox = std::to_string(frame.right - 4) + " " + std::to_string(frame.top + 4);
    const std::string caption = std::to_string((frame.left + frame.right) / 2) + " " + std::to_string(frame.top + 8);
    POINT band{50, 5}, beside{200, 150};  // the host's area above the canvas, and beside it
    ClientToScreen(host, &band);
    ClientToScreen(host, &beside);
    const std::string bandAt = std::to_string(band.x) + " " + std::to_string(band.y);
    const std::string besideAt = std::to_string(beside.x) + " " + std::to_string(beside.y);
    const struct {
        std::string step;
        int result;
    } cases[] = {
        {"post 274 0 0 to \"host\"", 0},                             // a system command
        {"post 278 0 0 to \"host\"", 0},                             // a menu opening
        {"move " + closeBox + "\npost 161 20 0 to \"host\"", 0},     // a press on the close box
        {"move " + bandAt + "\npost 161 5 0 to \"host\"", 0},        // on the menu and tool bar band
        {"move " + besideAt + "\npost 161 1 0 to \"host\"", 1},      // elsewhere on the frame: goes on
        {"click left " + besideAt, 1},                                 // a click in the host: goes on
        {"click left " + closeBox, 0},                                 // the person's click on the close box
        {"click left " + caption, 1},                                  // on the caption's middle: goes on
        {"post 274 61536 0 to \"host\"", 0},                         // the close command of a real window
    };
    for (const auto& c : cases) {
        Script("click left " + At(10, 10) + "\n" + c.step + "\nclick left " + At(30, 30) + "\n");
        EXPECT_EQ(Run(ZC_REQUEST_LINE), c.result) << c.step;
        EXPECT_EQ(state->prompt.exitCode, c.result ? ZC_PROMPT_ACCEPTED : ZC_PROMPT_ABORTED) << c.step;
        // What ended the prompt stays queued for the window's own loop; the next case starts clean.
        USR_ClearInputScript();
        MSG left{};
        while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    EXPECT_TRUE(IsWindow(host));
}

TEST_F(PromptTest, APressOnTheSelectionThatMovesOnDragsIt) {
    ZI_Object* line = AddLine(20, 30, 100, 30);
    ZI_SelectObject(line);
    Script("press left " + At(60, 30) + "\nwait 300\nmove " + At(70, 40) + "\nmove " + At(80, 50) +
           "\nwait 300\nrelease left " + At(80, 50) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_SELECT_OBJECTS), 1);
    EXPECT_EQ(state->prompt.promptType, ZC_PROMPT_DRAG_SELECTION);
    EXPECT_EQ(state->prompt.cursorKind, 6);
    ASSERT_EQ(state->prompt.pointCount, 2);
    ExpectPoint(1, 80, 50);
}

TEST_F(PromptTest, AModelObjectPickCopiesTheObjectsAttributesAndMeasures) {
    // A bent line: the segment nearest the point gives its direction and length.
    const DidPair a = World(20, 60), b = World(60, 60), c = World(60, 20);
    DidPoint bent[3] = {{a.x, a.y, 0}, {b.x, b.y, 0}, {c.x, c.y, 0}};
    PolylineData polyline{};
    polyline.count = 3;
    polyline.points = bent;
    polyline.line.lineType = 1;
    ZI_Object* path = nullptr;
    ASSERT_EQ(ZI_CreatePolyline(sheet, &polyline, &path), ZI_OK);
    const struct {
        int x, y;
        ZI_Object* object;
        float length, angle;
    } cases[] = {
        {58, 40, path, 40.0f, 90.0f},  // beside the rising segment from (60, 60) to (60, 20)
        {30, 61, path, 40.0f, 0.0f},   // on the first one
    };
    for (const auto& k : cases) {
        ModelObjectRecord record;
        record.typeMask = ZI_MASK_ALL;
        Script("click left " + At(k.x, k.y) + "\n");
        EXPECT_EQ(Run(ZC_REQUEST_MODEL_OBJECT, &record), 1) << k.x;
        EXPECT_EQ(state->prompt.exitCode, ZC_PROMPT_FINISHED);
        EXPECT_EQ(record.object, k.object) << k.x;
        EXPECT_NEAR(record.length, k.length, 1e-3) << k.x;
        EXPECT_NEAR(record.angle, k.angle, 1e-3) << k.x;
        EXPECT_NE(record.lineAttributes, nullptr);
        EXPECT_NE(record.fillAttributes, nullptr);
        EXPECT_EQ(record.textAttributes, nullptr);
        DID_FreeLineAttributes(static_cast<LineAttributes*>(record.lineAttributes), 0x3F, 1);
        DID_FreeFillAttributes(static_cast<FillAttributes*>(record.fillAttributes), 0x7F, 1);
    }
    EXPECT_EQ(state->lastPoints.size(), 0u);  // a pick does not replace the last points
}

TEST_F(PromptTest, APromptThatEndsWithoutItsPointsGivesItsToolUp) {
    // The canvas records what the tool buttons are told.
    static std::vector<std::pair<WPARAM, LPARAM>> told;
    SetWindowLongPtrA(canvas, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == ZC_MSG_PRESS_TOOL) told.emplace_back(wp, lp);
        return DefWindowProcA(w, m, wp, lp);
    }));
    const struct {
        int kind;
        std::string script;
        bool released;
    } cases[] = {
        {ZC_REQUEST_LINE, "click left " + At(10, 10) + "\nclick left " + At(30, 30) + "\n", false},  // both points
        {ZC_REQUEST_LINE, "click left " + At(10, 10) + "\nclick right " + At(30, 30) + "\n", true},  // aborted
        {ZC_REQUEST_LINE, "key escape\n", true},                                                    // cancelled
        {ZC_REQUEST_POLYLINE, "click left " + At(10, 10) + "\nwait 400\nclick left " + At(30, 10) + "\nkey e\n", true},
    };
    for (const auto& c : cases) {
        ZC_PressToolButton(canvas, 7);
        told.clear();
        Script(c.script);
        Run(c.kind);
        EXPECT_EQ(told, (c.released ? std::vector<std::pair<WPARAM, LPARAM>>{{7, 0}}
                                    : std::vector<std::pair<WPARAM, LPARAM>>{})) << c.script;
        ZC_PressToolButton(canvas, 0);
    }
    SetWindowLongPtrA(canvas, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(DefWindowProcA));
}

TEST_F(PromptTest, BackingUpTakesThePointBackAndShowsTheEarlierText) {
    Script("click left " + At(10, 10) + "\nkey d\nclick left " + At(30, 30) + "\nwait 400\nclick left " +
           At(70, 60) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 1);
    ASSERT_EQ(state->prompt.pointCount, 2);
    ExpectPoint(0, 30, 30);
    ExpectPoint(1, 70, 60);
    const std::vector<std::string> texts = {"Enter line start point", "Enter line end point", "Enter line start point",
                                            "Enter line end point", "(none)"};
    EXPECT_EQ(statusTexts(), texts);
}

TEST_F(PromptTest, BackingUpWithoutAPointCancels) {
    Script("key escape\n");  // Escape is a middle-button press: back up
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 0);
    EXPECT_EQ(state->prompt.exitCode, ZC_PROMPT_CANCELLED);
    Script("move " + At(30, 30) + "\nkey d\n");  // keys count with the pointer in the drawing area
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 0);
    EXPECT_EQ(state->prompt.exitCode, ZC_PROMPT_CANCELLED);
    EXPECT_TRUE(state->lastPoints.empty());
}

TEST_F(PromptTest, ARightClickAborts) {
    Script("click left " + At(10, 10) + "\nclick right " + At(30, 30) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 0);
    EXPECT_EQ(state->prompt.exitCode, ZC_PROMPT_ABORTED);
    EXPECT_EQ(state->prompt.pointCount, 1);
    EXPECT_TRUE(state->lastPoints.empty());
}

TEST_F(PromptTest, TheEndOfInputAbortsInsteadOfWaitingForever) {
    Script("click left " + At(10, 10) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 0);
    EXPECT_EQ(state->prompt.exitCode, ZC_PROMPT_ABORTED);
    // Without an event source there is nothing to wait on at all.
    EventSource* source = state->eventSource;
    state->eventSource = nullptr;
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 0);
    state->eventSource = source;
    EXPECT_TRUE(state->prompt.devicePoints.empty());
}

TEST_F(PromptTest, AQuickClickSelectsAtOnePointAndADragGivesTwo) {
    Script("click left " + At(30, 30) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_SELECT_OBJECTS), 1);
    EXPECT_EQ(state->prompt.pointCount, 1);
    ExpectPoint(0, 30, 30);

    Script("press left " + At(20, 20) + "\nwait 300\nmove " + At(40, 30) + "\nmove " + At(70, 50) +
           "\nwait 300\nrelease left " + At(70, 50) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_SELECT_OBJECTS), 1);
    ASSERT_EQ(state->prompt.pointCount, 2);
    ExpectPoint(0, 20, 20);
    ExpectPoint(1, 70, 50);
    EXPECT_TRUE(state->lastPoints.empty());  // selections do not replace the last points
}

TEST_F(PromptTest, ASlowReleaseOnThePressPointStillSelectsAtOnePoint) {
    Script("press left " + At(30, 30) + "\nwait 500\nrelease left " + At(30, 30) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_SELECT_OBJECTS), 1);
    EXPECT_EQ(state->prompt.pointCount, 1);
}

TEST_F(PromptTest, ASketchFollowsTheHeldButtonUntilItsRelease) {
    Script("press left " + At(10, 10) + "\nmove " + At(20, 12) + "\nkey shift\nmove " + At(30, 15) +
           "\nkey shift\nrelease left " + At(35, 18) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_SKETCH), 1);
    ASSERT_EQ(state->prompt.pointCount, 5);  // the press, three moves (the release's own too), the release
    ExpectPoint(1, 20, 12);
    ExpectPoint(2, 30, 15);
    ExpectPoint(4, 35, 18);
    EXPECT_EQ(state->prompt.exitCode, ZC_PROMPT_FINISHED);
}

TEST_F(PromptTest, EveryPromptLeavesThePixelsAsTheyWere) {
    ZC_SetCrosshairPreference(1);
    const std::vector<uint32_t> before = Pixels();
    for (int kind : {ZC_REQUEST_LINE, ZC_REQUEST_POLYLINE, ZC_REQUEST_RECTANGLE, ZC_REQUEST_CIRCLE_CENTRE,
                     ZC_REQUEST_ELLIPSE, ZC_REQUEST_PARALLELOGRAM, ZC_REQUEST_SKETCH, ZC_REQUEST_ZOOM_BOX}) {
        Script("move " + At(15, 15) + "\npress left " + At(20, 20) + "\nmove " + At(50, 40) + "\nwait 300\nrelease left " +
               At(50, 40) + "\nmove " + At(60, 25) + "\nmove " + At(70, 60) + "\nkey escape\nkey escape\nkey escape\n");
        Run(kind);
        EXPECT_EQ(Pixels(), before) << kind;
    }
}

TEST_F(PromptTest, ARepeatedPromptOnTheSameWindowIsRefused) {
    ASSERT_EQ(ZC_SetupPrompt(&state->prompt, ZC_REQUEST_LINE, nullptr, 0, nullptr), 1);
    ASSERT_EQ(ZC_PromptInit(window), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZC_PromptInit(window), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ZC_PromptInit] *** Re-entrant call!***\n");
    ZC_EndPrompt(window);
    // A prompt that cannot start takes nothing, so the next one runs.
    state->prompt.promptType = 42;
    testing::internal::CaptureStderr();
    EXPECT_EQ(ZC_PromptInit(window), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ZC_PromptInit] unknown type (42)\n");
    ASSERT_EQ(ZC_SetupPrompt(&state->prompt, ZC_REQUEST_LINE, nullptr, 0, nullptr), 1);
    EXPECT_EQ(ZC_PromptInit(window), 1);
    ZC_EndPrompt(window);
}

TEST_F(PromptTest, AnUnknownRequestKindKeepsTheRecord) {
    ASSERT_EQ(ZC_SetupPrompt(&state->prompt, ZC_REQUEST_RECTANGLE, nullptr, 0, nullptr), 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ZC_SetupPrompt(&state->prompt, 31, nullptr, 0, nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ZC_SetupPrompt] Unknown type in ZC_SetupPrompt [31]\n");
    EXPECT_EQ(state->prompt.promptType, ZC_PROMPT_RECTANGLE);
    EXPECT_TRUE(state->prompt.texts.empty());
    int count = 0;
    EXPECT_EQ(ZC_GetPoints(window, &count, nullptr), 0);  // no texts: no prompt
}

TEST_F(PromptTest, RequestKindsDescribeTheirPrompts) {
    const struct {
        int kind, type, cursor, minimum, maximum, units, snap;
        const char* lastText;
    } rows[] = {
        {0, 4, 1, 3, 3, 0, 1, "Enter callout text point"},  {6, 9, 1, 2, 10000, 0, 0, "Release button to finish"},
        {13, 14, 11, 1, 1, 0, 1, "Enter text location"},     {14, 16, 7, 1, 1, 1, 0, "Magnify"},
        {15, 1, 12, 2, 2, 1, 0, "Enter second corner"},      {24, 15, 9, 1, 2, 1, 0, ""},
        {25, 18, 9, 1, 1, 0, 0, "Indicate model object"},    {30, 15, 9, 1, 1, 1, 0, "Indicate object on hotspot to be made active"},
    };
    for (const auto& row : rows) {
        ASSERT_EQ(ZC_SetupPrompt(&state->prompt, row.kind, nullptr, 0, nullptr), 1);
        const PromptState& p = state->prompt;
        EXPECT_EQ(p.promptType, row.type) << row.kind;
        EXPECT_EQ(p.cursorKind, row.cursor) << row.kind;
        EXPECT_EQ(p.minimumPoints, row.minimum) << row.kind;
        EXPECT_EQ(p.maximumPoints, row.maximum) << row.kind;
        EXPECT_EQ(p.units, row.units) << row.kind;
        EXPECT_EQ(p.snapAllowed, row.snap) << row.kind;
        EXPECT_EQ(p.texts[static_cast<size_t>(p.lastTextIndex)], row.lastText) << row.kind;
    }
    // A caller's array holds the request to its capacity.
    DidPair points[5];
    ASSERT_EQ(ZC_SetupPrompt(&state->prompt, ZC_REQUEST_POLYLINE, points, 5, nullptr), 1);
    EXPECT_EQ(state->prompt.maximumPoints, 5);
}

TEST_F(PromptTest, AbortingFromOutsideEndsThePromptAtItsNextEvent) {
    hooks->InputPending = []() {
        ZI_Window** windows = nullptr;
        int32_t count = 0;
        ZI_ListWindows(&windows, &count);
        for (int32_t i = 0; i < count; ++i) ZC_AbortPrompt(windows[i]);
        std::free(windows);
        return 1;
    };
    Script("click left " + At(10, 10) + "\nclick left " + At(20, 20) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_LINE), 0);
    EXPECT_EQ(state->prompt.exitCode, ZC_PROMPT_ABORTED);
}

TEST_F(PromptTest, ResetForgetsTheLastPoint) {
    Script("click left " + At(20, 30) + "\n");
    EXPECT_EQ(Run(ZC_REQUEST_ROTATE_ORIGIN), 1);
    ZC_ResetPromptPoints(window);
    EXPECT_FLOAT_EQ(state->prompt.lastWorld.x, 0.0f);
    EXPECT_FLOAT_EQ(ZC_LastPromptWorldPoint().x, 0.0f);
    EXPECT_FLOAT_EQ(state->prompt.snap.segmentDirection, 500.0f);
    EXPECT_FLOAT_EQ(state->prompt.snap.edgeAngle, -1.0f);
}

}  // namespace
