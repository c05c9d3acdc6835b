// View and preference commands as command lines against a headless runtime window holding a
// GNU plotutils drawing: zooming, the display, the magnifier settings and refusals, the
// background, the default attributes, the preferences, the host's menus, the timer and the
// extent boxes.
#include <cmath>
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"
#include "did/draw/DID_TextLayout.h"
#include "toolkit/ZI_Display.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/sheets/ZC_Sheets.h"

namespace {

// Sends view and preference commands through Run and looks for their effect in three places: the
// window's view and state, the settings read through getters, and the calls made to the host.
// SetUp replaces the host's hooks with ones that append a line to a shared log, so a test can
// compare the exact calls and their order. It then opens one drawing, whose extent the zoom tests
// take as their measure. Most refusals are still answered 1, so the tests recognise them by a
// message box or by a value that did not move.
struct View {
    float width, x, y;
};

class ViewCommandTest : public CommandTest {
protected:
    // The hook lambdas capture nothing, so they reach the log through a static function and not
    // through a fixture member. The log therefore outlives a test, and SetUp has to clear it.
    static std::vector<std::string>& Calls() {
        static std::vector<std::string> calls;
        return calls;
    }
    // What the host's hook hands out as its default zoom increment. With 0, "zoom -increment"
    // without a value leaves the window's increment alone.
    static float& DefaultIncrement() {
        static float increment = 0.0f;
        return increment;
    }
    void SetUp() override {
        CommandTest::SetUp();
        Calls().clear();
        DefaultIncrement() = 0.0f;
        AppHooks* hooks = ZC_GetAppHooks();
        // The comma expression logs the call first and then yields 1 as the hook's answer; the
        // hooks below follow the same pattern.
        hooks->InvalidateWorldRect = [](ZI_Window*, int erase, const DidPair*, const DidPair*) {
            return Calls().push_back("invalidate " + std::to_string(erase)), 1;
        };
        hooks->GetDefaultZoomIncrement = [](ZI_Window*, float* increment) {
            *increment = DefaultIncrement();
            return 1;
        };
        hooks->SetHostBackground = [](ZI_Window*, int r, int g, int b) {
            return Calls().push_back("background " + std::to_string(r) + " " + std::to_string(g) + " " +
                                     std::to_string(b)),
                   1;
        };
        hooks->RaiseWindow = [](ZI_Window*) { return Calls().push_back("raise"), 1; };
        hooks->RedlineMenu = [] { return Calls().push_back("redline menu"), 1; };
        hooks->TextMenu = [] { return Calls().push_back("text menu"), 1; };
        hooks->Sleep = [](double seconds) { return Calls().push_back("sleep " + std::to_string(seconds)), 1; };
        hooks->EnableScrollBars = [](ZI_Window*, int on) { return Calls().push_back("scroll bars " + std::to_string(on)), 1; };
        hooks->EnableWindowControls = [](ZI_Window*, int on) { return Calls().push_back("controls " + std::to_string(on)), 1; };
        // This kind passes the edit window check of "setproperty"; the test of that refusal
        // changes the kind in the state afterwards.
        window = CurrentWindow(ZC_KIND_REDLINE_RUNTIME);
        state = ZC_GetWindowState(window);
        // The canvas is square, so a view covers the same world length in both directions. The
        // zoom box test relies on this when it derives the width from the larger side.
        ASSERT_EQ(ZI_SetWindowPixelSize(window, 200, 200), ZI_OK);
        const std::string file = Fixture("pu_fill_binary.cgm");
        ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), "x", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 1);
        // Opening the drawing may already have reached the hooks, so the log is emptied again and
        // a test sees just the calls of its own commands.
        Calls().clear();
    }
    View ViewNow() const {
        const ZI_WindowProperties& p = window->properties;
        return View{p.viewWidth, p.viewCentreX, p.viewCentreY};
    }
    // The mask names the width and the centre alone, so the other zeroed fields are not meant to
    // be applied. A failed assertion here leaves this helper but not the calling test.
    void SetView(float width, float x, float y) {
        ZI_WindowProperties p{};
        p.viewWidth = width;
        p.viewCentreX = x;
        p.viewCentreY = y;
        ASSERT_EQ(ZI_PutWindowProperties(window, &p, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE), ZI_OK);
    }
    // Joins text and caption, as in "Value out of range / Scalar Error", so that one comparison
    // covers both, along with the number and order of the boxes.
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const ShownMessage& m : Messages()) texts.push_back(m.text + " / " + m.caption);
        return texts;
    }

    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
};

TEST_F(ViewCommandTest, ZoomSteps) {
    DidPair minimum, maximum;
    ASSERT_EQ(ZI_GetWindowExtent(window, &minimum, &maximum), ZI_OK);
    // A quarter of the drawing's width. At increment 2, "-in" halves it to an eighth and "-out"
    // doubles it to a half.
    const float start = (maximum.x - minimum.x) / 4.0f;
    const float cx = (minimum.x + maximum.x) / 2.0f, cy = (minimum.y + maximum.y) / 2.0f;
    struct Case {
        std::vector<std::string> words;
        float increment;   // the window's increment before the command
        float width;       // the view width after, as a multiple of the start
        float incrementAfter;
    } cases[] = {
        {{"zoom", "-in"}, 2.0f, 0.5f, 2.0f},
        {{"zoom", "-out"}, 2.0f, 2.0f, 2.0f},
        {{"zoom", "-i"}, 1.0f, 1.0f, 1.0f},                 // an increment of 1 changes nothing
        {{"zoom", "-increment", "1.5"}, 2.0f, 1.0f, 1.5f},
        {{"zoom", "-inc", "3"}, 2.0f, 1.0f, 2.0f},          // out of range: its box, no change
        {{"zoom", "-increment"}, 2.0f, 1.0f, 2.0f},         // the host gives no default here
        {{"zoom", "-box"}, 2.0f, 1.0f, 2.0f},               // no option: the box prompt, not entered
    };
    // View and increment are set anew for each row, so no row depends on the one before. The
    // message boxes do add up over the loop, and the single one expected after it comes from the
    // increment of 3.
    for (const Case& c : cases) {
        SetView(start, cx, cy);
        state->zoomIncrement = c.increment;
        EXPECT_EQ(Run(c.words), 1) << c.words[1];
        // The tolerance scales with the start width, so the check does not depend on the size of
        // the drawing's units.
        EXPECT_NEAR(ViewNow().width, start * c.width, start * 1e-4) << c.words[1];
        EXPECT_FLOAT_EQ(state->zoomIncrement, c.incrementAfter) << c.words[1];
    }
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"Value out of range / Scalar Error"});

    // The same command that changed nothing in the loop now takes the host's 1.25, since the hook
    // no longer gives 0.
    DefaultIncrement() = 1.25f;
    EXPECT_EQ(Run({"zoom", "-increment"}), 1);
    EXPECT_FLOAT_EQ(state->zoomIncrement, 1.25f);

    // The view starts centred on the drawing's lower-left corner, so a fit that failed to move the
    // centre would be noticed.
    SetView(start, minimum.x, minimum.y);
    EXPECT_EQ(Run({"zoom", "-fit"}), 1);
    EXPECT_NEAR(ViewNow().x, cx, (maximum.x - minimum.x) * 1e-3);
    EXPECT_NEAR(ViewNow().y, cy, (maximum.y - minimum.y) * 1e-3);
}

TEST_F(ViewCommandTest, ZoomBoxFromTwoCornersWithoutAPrompt) {
    DidPair minimum, maximum;
    ASSERT_EQ(ZI_GetWindowExtent(window, &minimum, &maximum), ZI_OK);
    const float x1 = minimum.x, y1 = minimum.y;
    // The second corner lies a third of the way across and up, so the box is off centre and a
    // plain fit could not pass for it.
    const float x2 = minimum.x + (maximum.x - minimum.x) / 3.0f, y2 = minimum.y + (maximum.y - minimum.y) / 3.0f;
    EXPECT_EQ(Run({"zoom", "-xy", std::to_string(x1), std::to_string(y1), "-xy", std::to_string(x2), std::to_string(y2)}),
              1);
    EXPECT_NEAR(ViewNow().x, (x1 + x2) / 2.0f, 1e-2);
    EXPECT_NEAR(ViewNow().y, (y1 + y2) / 2.0f, 1e-2);
    // The square canvas shows the larger side of the box with 2 percent to spare.
    EXPECT_NEAR(ViewNow().width, std::max(x2 - x1, y2 - y1) * 1.02f, 1e-2);
    // One corner is not a box.
    const View before = ViewNow();
    EXPECT_EQ(Run({"zoom", "-xy", "1", "2"}), 1);
    EXPECT_FLOAT_EQ(ViewNow().width, before.width);
}

// The values accumulate over the calls: the second one moves x from 10 to 30 while the width and y
// 20 stay from the first.
TEST_F(ViewCommandTest, SetDisplayPassesOnlyTheValuesGiven) {
    DidPair minimum, maximum;
    ASSERT_EQ(ZI_GetWindowExtent(window, &minimum, &maximum), ZI_OK);
    const float width = (maximum.x - minimum.x) / 2.0f;
    EXPECT_EQ(Run({"setdisplay", "-zoomwidth", std::to_string(width), "-xcenter", "10", "-ycenter", "20"}), 1);
    EXPECT_NEAR(ViewNow().width, width, width * 1e-4);
    EXPECT_FLOAT_EQ(ViewNow().x, 10.0f);
    EXPECT_FLOAT_EQ(ViewNow().y, 20.0f);
    EXPECT_EQ(Run({"setdisplay", "-xcenter", "30"}), 1);
    EXPECT_NEAR(ViewNow().width, width, width * 1e-4);
    EXPECT_FLOAT_EQ(ViewNow().x, 30.0f);
    EXPECT_FLOAT_EQ(ViewNow().y, 20.0f);
    EXPECT_EQ(Run({"setdisplay", "-ycenter", "600000"}), 1);  // out of range: its box, the rest stays
    EXPECT_FLOAT_EQ(ViewNow().y, 20.0f);
    // Three commands, three repaints: the one whose only value was refused asks for a repaint too.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"invalidate 1", "invalidate 1", "invalidate 1"}));
}

TEST_F(ViewCommandTest, SetMagnifierStoresTheSettingsGiven) {
    struct Case {
        std::vector<std::string> words;
        int width, height, x, y, megabytes, mode;
        float factor;
    } cases[] = {
        {{"setmagnifier", "-width", "400", "-height", "20", "-x", "5", "-y", "6", "-maxmeg", "8", "-magnification", "4",
          "-type", "raster"},
         400, 300, 5, 6, 8, 1, 4.0f},
        {{"setmagnifier", "-type", "bitmap"}, 360, 300, 0, 0, 16, 0, 6.0f},
        {{"setmagnifier", "-maxmeg", "33", "-magnification", "0.5", "-x", "2000"}, 360, 300, 0, 0, 16, 0, 6.0f},
        {{"setmagnifier", "-width"}, 360, 300, 0, 0, 16, 0, 6.0f},
    };
    // A refused value does not hold back the others: in the first row height 20 is rejected and
    // 300 stays, while the width, place, megabytes, type and factor are taken. Boxes are counted
    // over all rows: one from that height and three from the third row. A "-width" without its
    // value changes nothing and adds no box.
    for (const Case& c : cases) {
        // Returns the magnifier settings to their defaults, which the last three rows expect
        // untouched: 360 by 300 at 0, 0 with 16 megabytes, mode 0 and factor 6. The command source
        // and current window are set again after it, before the command runs.
        ZC_ResetRuntimeGlobals();
        ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
        ZC_SetCurrentWindow(window);
        EXPECT_EQ(Run(c.words), 1) << c.words[1];
        EXPECT_EQ(ZC_GetMagnifierWidth(), c.width) << c.words[1];
        EXPECT_EQ(ZC_GetMagnifierHeight(), c.height) << c.words[1];
        EXPECT_EQ(ZC_GetMagnifierX(), c.x) << c.words[1];
        EXPECT_EQ(ZC_GetMagnifierY(), c.y) << c.words[1];
        EXPECT_EQ(ZC_GetMagnifierMaxMegabytes(), c.megabytes) << c.words[1];
        EXPECT_EQ(ZC_GetMagnifierMode(), c.mode) << c.words[1];
        EXPECT_FLOAT_EQ(ZC_GetMagnifierFactor(), c.factor) << c.words[1];
    }
    // The refused height, megabytes, factor and place each showed their box.
    EXPECT_EQ(Messages().size(), 4u);
}

TEST_F(ViewCommandTest, MagnifyRefusalsEndTheCommandAndKeepTheMode) {
    // This window has no drawing device: no picture can be measured against the limit.
    EXPECT_EQ(Run({"magnify"}), 1);
    ZC_SetMagnifierMode(1);
    // The open flag alone makes the next command find the magnifier in use; no magnifier has been
    // opened.
    ZC_SetMagnifierOpen(1);
    EXPECT_EQ(Run({"openmagnifier", "-width", "100"}), 1);
    EXPECT_EQ(MessageTexts(), (std::vector<std::string>{"maxmeg limit exceeded / Magnify", "Magnifier in use / Magnify"}));
    EXPECT_EQ(ZC_GetMagnifierMode(), 1);
    EXPECT_EQ(ZC_IsMagnifierOpen(), 0);  // no window's magnifier is open after all
    // Neither refused command may leave a redraw callback behind on the window.
    EXPECT_EQ(window->redrawCallback, nullptr);
}

TEST_F(ViewCommandTest, CloseMagnifierGivesTheControlsBack) {
    // Setting the flag by hand is enough for the close command to clear it and give back the
    // scroll bars and then the controls.
    ZC_SetMagnifierOpen(1);
    EXPECT_EQ(Run({"closemagnifier"}), 1);
    EXPECT_EQ(ZC_IsMagnifierOpen(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"scroll bars 1", "controls 1"}));
}

TEST_F(ViewCommandTest, BackgroundPropertiesAndPreferences) {
    struct Case {
        std::vector<std::string> words;
        int answer;
        std::vector<std::string> calls;
    } cases[] = {
        {{"setbackground", "-color", "red"}, 1, {"background 255 0 0"}},
        {{"setbackground", "-color", "nosuchcolour"}, 0, {}},
        {{"setbackground"}, 0, {}},
        {{"changepreference", "-menu", "-halos"}, 1, {"raise"}},
        {{"changepreference", "-cleartext"}, 1, {}},  // no repaint
        {{"changepreference", "-halos"}, 1, {"invalidate 1"}},
        {{"changepreference", "-fraction", "20"}, 1, {}},  // refused: nothing changed
        {{"changepreference", "-centertext"}, 1, {"invalidate 1"}},
        {{"setmenu", "-redline"}, 1, {"redline menu"}},
        {{"setmenu", "-text"}, 0, {}},  // the runtime consumes it without effect
        {{"setmenu"}, 0, {}},
        {{"timer", "-elapse", "5"}, 1, {}},  // before any reset the start is long past
        {{"timer", "-pause", "0.5"}, 1, {"sleep 0.500000"}},
        {{"timer", "-pause", "2000"}, 1, {}},
        {{"timer"}, 1, {}},
    };
    // The log is cleared for each row, but the preferences carry over: clear text, halos and
    // centred text, switched on by separate rows, are all still on after the loop. Some rows hold
    // a single word, hence the size check before the second word is printed.
    for (const Case& c : cases) {
        Calls().clear();
        EXPECT_EQ(Run(c.words), c.answer) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
        EXPECT_EQ(Calls(), c.calls) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
    }
    EXPECT_EQ(ZC_GetClearText(), 1);
    EXPECT_EQ(ZC_GetHalos(), 1);
    EXPECT_EQ(ZC_GetCenterText(), 1);
    // The fraction of 20 was refused, so the halo mode is still 0, although "-halos" has switched
    // on the separate halo preference.
    EXPECT_EQ(ZI_GetTextHalo().mode, 0);

    Calls().clear();
    EXPECT_EQ(Run({"changepreference", "-fraction", "0.5", "-interline", "1.5", "-noarrows", "-nocentertext"}), 1);
    EXPECT_EQ(ZI_GetTextHalo().mode, ZI_HALO_FRACTION);
    EXPECT_FLOAT_EQ(ZI_GetTextHalo().size, 0.5f);
    EXPECT_EQ(ZC_GetCenterText(), 0);
    EXPECT_EQ(ZC_GetArrows(), 0);
    // Four options in one command lead to a single repaint.
    EXPECT_EQ(Calls(), std::vector<std::string>{"invalidate 1"});
    // Halo and line spacing are set without naming a window, so they would outlast this one; they
    // are put back for the tests that follow.
    ZI_SetTextHalo(0, 0.0f);
    DID_SetLineSpacing(1.0f);

    Calls().clear();
    EXPECT_EQ(Run({"timer", "-reset"}), 1);
    EXPECT_EQ(Run({"timer", "-elapse", "30"}), 1);
    ASSERT_EQ(Calls().size(), 1u);
    // After a reset, "-elapse 30" sleeps for what is left of 30 seconds since then. The hook only
    // logs the sleep, so the test does not wait. Dropping the six characters of "sleep " leaves
    // the number, and the half second of leeway covers the time between the two commands.
    EXPECT_NEAR(std::stod(Calls()[0].substr(6)), 30.0, 0.5) << Calls()[0];
}

// The default text height and line width of new objects.
static std::pair<float, float> Defaults() {
    TextAttributes* text = nullptr;
    LineAttributes* line = nullptr;
    // A null object asks for the defaults and not for the attributes of an existing object.
    EXPECT_EQ(ZI_GetTextAttributes(nullptr, &text, DID_TEXT_ALL), ZI_OK);
    EXPECT_EQ(ZI_GetLineAttributes(nullptr, &line), ZI_OK);
    // A missing structure gives -1, so the comparison fails instead of reading through a null
    // pointer. The values are copied out before both structures are freed.
    const std::pair<float, float> values{text ? text->characterHeight : -1.0f, line ? line->lineWidth : -1.0f};
    DID_FreeTextAttributes(text, DID_TEXT_ALL, 1);
    DID_FreeLineAttributes(line, 0x3F, 1);
    return values;
}

TEST_F(ViewCommandTest, SetPropertyNeedsAnEditWindow) {
    EXPECT_EQ(Run({"setproperty", "-height", "0.5", "-width", "0.02"}), 1);
    EXPECT_EQ(Defaults(), (std::pair<float, float>{0.5f, 0.02f}));
    EXPECT_EQ(Run({"setproperty", "-height", "0", "-width", "-1"}), 1);  // nothing positive: nothing changed
    EXPECT_EQ(Defaults(), (std::pair<float, float>{0.5f, 0.02f}));

    // Changing the kind in the state is enough to have the same window refused, so the command
    // reads the kind when it runs.
    state->kind = ZC_KIND_RUNTIME;
    const auto [answer, printed] = RunPrinted({"setproperty", "-height", "2"});
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(printed, "[ZLCMD_SetProperty] ***Target window must be an author edit window***\n");
}

TEST_F(ViewCommandTest, BoxVisSwitchesTheExtentBoxes) {
    DidDevice* device = nullptr;
    ASSERT_EQ(DID_CreateDevice(&device), DID_OK);
    // The fixture's window has no drawing device, so the test lends it one. Each "boxvis" flips
    // the setting, and the window's state and the device must agree after both: 1 and 1, then 0
    // and 0.
    state->device = device;
    EXPECT_EQ(Run({"boxvis"}), 1);
    EXPECT_EQ(state->boxVisible, 1);
    EXPECT_EQ(device->showExtents, 1);
    EXPECT_EQ(Run({"boxvis"}), 1);
    EXPECT_EQ(state->boxVisible, 0);
    EXPECT_EQ(device->showExtents, 0);
    // The state lets go of the device before it is destroyed, or the teardown would find a
    // dangling pointer there.
    state->device = nullptr;
    DID_DestroyDevice(device);
}

}  // namespace
