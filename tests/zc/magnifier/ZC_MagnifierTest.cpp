// The magnifier on a runtime window with a drawing device and a GNU plotutils drawing: memory
// checks, the fall-back from the raster to the vector magnifier, the vector magnifier's strips,
// the dialog's Close button and closing during a prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../ZC_SheetFixture.h"
#include "commands/table/ZC_CommandTable.h"
#include "did/didw/DIDW_Event.h"
#include "did/draw/DID_Event.h"
#include "did/draw/DID_Transform.h"
#include "platform/gdi/GDI_Surface.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Transform.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/cursor/ZC_ClickTracker.h"
#include "zc/cursor/ZC_Cursor.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/menus/ZC_Redraw.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/state/ZC_Globals.h"

namespace {

class MagnifierTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        FillWindowSystemHooks();
        data = ZC_GetWindowData(window);
        ASSERT_NE(state->device, nullptr);  // made with the window state, on the canvas
        const std::string file = Data("cgm/pu_fill_binary.cgm");
        ASSERT_EQ(ZC_OpenCgm(window, file.c_str(), "x", nullptr, 0, 0, 1, ZC_REDLINE_SKIP, 0, 0, 0, 1, nullptr), 1);
    }
    void TearDown() override {
        ZC_CloseMagnifier(window);
        SheetWindowTest::TearDown();
    }
    // Opens the magnifier in the mode given with the runtime's factor limited for the view.
    bool Open(int mode, float factor = -1.0f) {
        ZC_SetMagnifierMode(mode);
        EXPECT_EQ(ZC_LimitMagnification(window, &factor), 1);
        state->magnifier.factor = factor;
        std::vector<int32_t> geometry(ZC_MAGNIFIER_GEOMETRY_WORDS, -1);
        return (mode == 1 ? ZC_OpenMagnifierWindow(window, geometry.data(), &state->magnifier.factor)
                          : ZC_OpenMagnifierBitmap(window, geometry.data())) == 1;
    }
    HWND Dialog() const { return data->magnifierFrame; }
    std::vector<uint32_t> Picture() const { return USR_WindowSurface(data->magnifierPicture)->pixels; }
    // Picture pixels that are not the white background.
    long Drawn() const {
        const std::vector<uint32_t> pixels = Picture();
        return std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
    }
    // The world point under a canvas pixel, worked out by hand from the view: its centre at the
    // canvas's middle, square pixels of viewWidth / pixelWidth units, y upwards.
    // The whole window drawn on its canvas, in a paint as the host's painting does it.
    void PaintCanvas() {
        HDC dc = GetDC(canvas);
        SetWindowDrawDC(window, dc, 0);
        EXPECT_EQ(RedrawWindow(window, 1, nullptr, nullptr), 1);
        ReleaseWindowDC(window, 0);
    }
    // The share of the magnifier's picture pixels that show the canvas pixel they enlarge: the
    // picture's middle at the canvas pixel under the point, factor picture pixels a canvas pixel,
    // each matched by a canvas pixel within slack of where it falls.
    double MagnifiedShare(DidPair point, float factor, int slack) const {
        const GDI_Surface& picture = *USR_WindowSurface(data->magnifierPicture);
        const GDI_Surface& drawing = *USR_WindowSurface(canvas);
        long matched = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) {
                const int u = int(std::floor(point.x + (x - picture.width / 2.0f) / factor));
                const int v = int(std::floor(point.y + (y - picture.height / 2.0f) / factor));
                bool found = false;
                for (int dv = -slack; dv <= slack && !found; ++dv)
                    for (int du = -slack; du <= slack && !found; ++du)
                        found = GDI_SurfacePixel(drawing, u + du, v + dv) == GDI_SurfacePixel(picture, x, y);
                matched += found;
            }
        return double(matched) / (double(picture.width) * picture.height);
    }
    DidPair WorldAt(float x, float y) const {
        const ZI_WindowProperties& p = window->properties;
        const float unit = p.viewWidth / float(p.pixelWidth);
        return DidPair{p.viewCentreX + (x - float(p.pixelWidth) / 2) * unit, p.viewCentreY - (y - float(p.pixelHeight) / 2) * unit};
    }

    RuntimeWindowData* data = nullptr;
};

TEST_F(MagnifierTest, PictureSizesAreCheckedInSixtyFourBits) {
    const int depth = DID_GetDepth(state->device);
    ASSERT_GT(depth, 0);
    const int megabyteRows = 8 * 1048576 / depth / 1024;  // rows of 1024 pixels in one megabyte
    struct Case {
        int width, height, fits;
    } cases[] = {
        {360, 300, 1},
        {1024, 16 * megabyteRows, 1},        // exactly the limit of 16
        {1024, 17 * megabyteRows, 0},
        {70000, 70000, 0},                   // 32 bits would wrap this product round
        {0, 0, 1},
    };
    for (const Case& c : cases) {
        int ok = -1;
        EXPECT_EQ(ZC_MagnifierSizeFitsMemory(window, c.width, c.height, &ok), 1);
        EXPECT_EQ(ok, c.fits) << c.width << " x " << c.height;
    }
    // The whole visible drawing: the 200 pixel canvas grown by 1% at factor 6 fits 16 megabytes,
    // at factor 40 it does not, and the limit decides.
    int ok = -1;
    EXPECT_EQ(ZC_MagnifierFitsMemory(window, 6.0f, &ok), 1);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(ZC_MagnifierFitsMemory(window, 40.0f, &ok), 1);
    EXPECT_EQ(ok, 0);
    ZC_SetMagnifierMaxMegabytes(1);
    EXPECT_EQ(ZC_MagnifierFitsMemory(window, 6.0f, &ok), 1);
    EXPECT_EQ(ok, 0);
    // Without a device there is nothing to measure.
    ZI_Window* bare = NewToolkitWindow();
    ASSERT_EQ(ZC_NewWindowState(bare, new RuntimeWindowData()), 1);
    WindowState* bareState = ZC_GetWindowState(bare);
    DID_DestroyDevice(bareState->device);
    bareState->device = nullptr;
    EXPECT_EQ(ZC_MagnifierFitsMemory(bare, 6.0f, &ok), 0);
    EXPECT_EQ(ZC_MagnifierSizeFitsMemory(bare, 10, 10, &ok), 0);
    EXPECT_EQ(ok, 0);
}

TEST_F(MagnifierTest, FactorKeepsTheMagnifiedWidthAboveTwoPercentOfTheDrawing) {
    DidPair minimum, maximum;
    ASSERT_EQ(ZI_GetWindowExtent(window, &minimum, &maximum), ZI_OK);
    const float extentWidth = maximum.x - minimum.x;
    ZI_WindowProperties view{};
    view.viewWidth = extentWidth * 0.02f * 3.0f;  // only three times the smallest magnified width
    ASSERT_EQ(ZI_PutWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
    float factor = -1.0f;
    ASSERT_EQ(ZC_LimitMagnification(window, &factor), 1);
    EXPECT_NEAR(factor, 3.0f, 1e-3);
    factor = 2.0f;
    ASSERT_EQ(ZC_LimitMagnification(window, &factor), 1);
    EXPECT_FLOAT_EQ(factor, 2.0f);
}

TEST_F(MagnifierTest, RasterMagnifierCopiesTheMagnifiedDrawing) {
    ASSERT_TRUE(Open(1, 2.0f));
    EXPECT_EQ(state->magnifier.stateBits, 0);
    EXPECT_EQ(ZC_GetMagnifierMode(), 1);
    EXPECT_EQ(ZC_MagnifierFeedback(window, DidPair{100, 100}, 0), 1);
    EXPECT_GT(Drawn(), 0);
    // What it shows is the drawing around the point, twice as large: but for 1 in 1000 pixels
    // (a shifted edge) each matches the window's own picture within a pixel of where it falls.
    // Four pixels off the point, 8 in 100 would not.
    PaintCanvas();
    EXPECT_GE(MagnifiedShare(DidPair{100, 100}, 2.0f, 1), 0.999);
}

TEST_F(MagnifierTest, RasterMagnifierThatOutgrowsTheLimitBecomesTheVectorMagnifier) {
    ASSERT_TRUE(Open(1, 2.0f));
    // A larger factor asks for a new bitmap that the limit no longer allows.
    state->magnifier.factor = 6.0f;
    ZC_SetMagnifierMaxMegabytes(1);
    state->magnifier.stateBits |= ZC_MAGNIFIER_REDRAW_NEW;
    EXPECT_EQ(ZC_MagnifierFeedback(window, DidPair{100, 100}, 0), 1);
    EXPECT_EQ(ZC_GetMagnifierMode(), 0);
    EXPECT_EQ(state->magnifier.stateBits, 0);
    EXPECT_NE(data->magnifierBitmap, nullptr);
    EXPECT_GT(Drawn(), 0);
    PaintCanvas();
    EXPECT_GE(MagnifiedShare(DidPair{100, 100}, 6.0f, 1), 0.999) << "the vector magnifier shows the drawing six times as large";
}

TEST_F(MagnifierTest, NothingIsDrawnWhenNeitherMagnifierFits) {
    ASSERT_TRUE(Open(1, 2.0f));
    state->magnifier.factor = 40.0f;
    state->magnifier.stateBits |= ZC_MAGNIFIER_REDRAW_NEW;
    state->magnifier.width = state->magnifier.height = 4000;  // beyond a megabyte as a picture too
    ZC_SetMagnifierMaxMegabytes(1);
    const std::vector<uint32_t> before = Picture();
    EXPECT_EQ(ZC_MagnifierFeedback(window, DidPair{100, 100}, 0), 0);
    EXPECT_EQ(ZC_GetMagnifierMode(), 1);
    EXPECT_EQ(Picture(), before);
}

TEST(ZcMagnifierStrips, UncoveredStripsOfAMove) {
    struct Case {
        int dx, dy, count;
        RECT first, second;
    } cases[] = {
        {5, 0, 1, {95, 0, 100, 50}, {}},           // right: the right edge is new
        {-5, 0, 1, {0, 0, 5, 50}, {}},
        {0, 4, 1, {0, 0, 100, 4}, {}},             // up: the top rows are new
        {0, -4, 1, {0, 46, 100, 50}, {}},
        {5, 4, 2, {95, 0, 100, 50}, {0, 0, 95, 4}},  // the second strip stops at the first
        {-5, -4, 2, {0, 0, 5, 50}, {5, 46, 100, 50}},
        {100, 50, 1, {0, 0, 100, 50}, {}},         // exactly the picture: the first strip is all
        {101, 0, -1, {}, {}},                      // larger than the picture: all of it
        {0, -51, -1, {}, {}},
    };
    for (const Case& c : cases) {
        RECT strips[2] = {};
        ASSERT_EQ(ZC_MagnifierStrips(c.dx, c.dy, 100, 50, strips), c.count) << c.dx << "," << c.dy;
        if (c.count >= 1) {
            EXPECT_EQ(strips[0].left, c.first.left);
            EXPECT_EQ(strips[0].top, c.first.top);
            EXPECT_EQ(strips[0].right, c.first.right);
            EXPECT_EQ(strips[0].bottom, c.first.bottom);
        }
        if (c.count == 2 && c.second.right > 0) {
            EXPECT_EQ(strips[1].left, c.second.left);
            EXPECT_EQ(strips[1].top, c.second.top);
            EXPECT_EQ(strips[1].right, c.second.right);
            EXPECT_EQ(strips[1].bottom, c.second.bottom);
        }
    }
}

TEST_F(MagnifierTest, VectorMagnifierMovesThePictureAndDrawsOnlyTheStrips) {
    ASSERT_TRUE(Open(0));
    EXPECT_EQ(state->magnifier.stateBits, ZC_MAGNIFIER_REDRAW_NEW);
    const DidPair start = WorldAt(100, 100);
    ASSERT_EQ(ZC_MagnifierShowVector(window, start), 1);
    EXPECT_EQ(state->magnifier.stateBits, 0);
    EXPECT_FLOAT_EQ(state->magnifier.centre.x, start.x);
    ASSERT_GT(Drawn(), 0);
    PaintCanvas();
    EXPECT_GE(MagnifiedShare(DidPair{100, 100}, state->magnifier.factor, 1), 0.999);

    // Less than one picture pixel: nothing moves.
    const std::vector<uint32_t> still = Picture();
    const DidPair nudge{start.x + (WorldAt(101, 100).x - start.x) / (state->magnifier.factor * 10.0f), start.y};
    ASSERT_EQ(ZC_MagnifierShowVector(window, nudge), 1);
    EXPECT_FLOAT_EQ(state->magnifier.centre.x, start.x);
    EXPECT_EQ(Picture(), still);

    // A move of a few window pixels: the strips plus the moved picture give what a whole redraw
    // at the new point gives.
    const DidPair moved = WorldAt(104, 97);
    ASSERT_EQ(ZC_MagnifierShowVector(window, moved), 1);
    EXPECT_FLOAT_EQ(state->magnifier.centre.x, moved.x);
    const std::vector<uint32_t> incremental = Picture();
    state->magnifier.stateBits = ZC_MAGNIFIER_REDRAW;
    ASSERT_EQ(ZC_MagnifierShowVector(window, moved), 1);
    const std::vector<uint32_t> whole = Picture();
    ASSERT_EQ(incremental.size(), whole.size());
    long differing = 0;
    for (size_t i = 0; i < whole.size(); ++i) differing += incremental[i] != whole[i];
    EXPECT_LE(differing, long(whole.size() / 100)) << "of " << whole.size();
}

TEST_F(MagnifierTest, InterruptedRedrawKeepsTheOldCentre) {
    ASSERT_TRUE(Open(0));
    const DidPair start = WorldAt(100, 100);
    ASSERT_EQ(ZC_MagnifierShowVector(window, start), 1);
    // The pointer has moved on at the first check: the strips stop and the old centre stays.
    state->magnifier.interrupt = [](void* argument) {
        static_cast<WindowState*>(argument)->magnifier.redrawComplete = 0;
        return 1;
    };
    state->magnifier.interruptArgument = state;
    state->magnifier.interruptInterval = 1;
    ASSERT_EQ(ZC_MagnifierShowVector(window, WorldAt(110, 100)), 1);
    EXPECT_FLOAT_EQ(state->magnifier.centre.x, start.x);
    EXPECT_EQ(window->redrawCallback, nullptr);
}

TEST_F(MagnifierTest, ClosingTheDialogAbortsThePromptAndGivesTheToolBack) {
    struct Way {
        const char* name;
        void (*close)(HWND dialog);
    } ways[] = {
        {"Close button", [](HWND dialog) { SendMessageA(GetDlgItem(dialog, ZC_MAGNIFIER_CLOSE), BM_CLICK, 0, 0); }},
        {"close message", [](HWND dialog) { SendMessageA(dialog, WM_CLOSE, 0, 0); }},
    };
    for (const Way& way : ways) {
        state->toolName = "select";
        ASSERT_TRUE(Open(0)) << way.name;
        HWND dialog = Dialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(state->toolName, "");
        EXPECT_EQ(ZC_GetMagnifierWindow(), window);
        state->prompt.exitCode = 0;  // a magnify prompt is waiting for its next event

        way.close(dialog);
        EXPECT_EQ(state->prompt.exitCode, 3) << way.name;
        EXPECT_EQ(state->magnifier.shown, 0);
        EXPECT_EQ(state->toolName, "select");
        EXPECT_FALSE(IsWindowVisible(dialog));
        // The prompt's next pointer move draws no picture into the closed magnifier.
        EXPECT_EQ(ZC_MagnifierFeedback(window, DidPair{100, 100}, 0), 0);

        // The command's ending then closes it for good.
        EXPECT_EQ(ZC_CloseMagnifier(window), 1);
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(ZC_GetMagnifierWindow(), nullptr);
        EXPECT_EQ(ZC_CloseMagnifier(window), 0);
    }
}

TEST_F(MagnifierTest, TheDialogsWindowsAreTheMagnifiersAndOthersTellThePictureItWasLeft) {
    EXPECT_EQ(ZC_IsMagnifierControl(Dialog()), 0);  // none open yet
    ASSERT_TRUE(Open(0));
    const auto leaveQueued = [this] {
        MSG message{};
        return PeekMessageA(&message, data->magnifierPicture, EVS_MSG_ENTER_LEAVE, EVS_MSG_ENTER_LEAVE, PM_REMOVE) &&
               message.wParam == 0;
    };
    for (HWND own : {Dialog(), data->magnifierPicture, GetDlgItem(Dialog(), ZC_MAGNIFIER_CLOSE)}) {
        EXPECT_EQ(ZC_IsMagnifierControl(own), 1);
        EXPECT_FALSE(leaveQueued());
    }
    EXPECT_EQ(ZC_IsMagnifierControl(canvas), 0);
    EXPECT_TRUE(leaveQueued());
    ASSERT_EQ(ZC_CloseMagnifier(window), 1);
    EXPECT_EQ(ZC_IsMagnifierControl(canvas), 0);
    EXPECT_FALSE(leaveQueued());
}

TEST_F(MagnifierTest, ClosedMagnifierHasNoFactorToDivideBy) {
    state->toolName = "select";
    ASSERT_TRUE(Open(0));
    ASSERT_EQ(ZC_CloseMagnifier(window), 1);
    EXPECT_EQ(state->magnifier.factor, 0.0f);
    EXPECT_EQ(state->toolName, "select");  // closed by its command, not its dialog
    state->magnifier.shown = 1;              // even a picture thought shown is not drawn
    EXPECT_EQ(ZC_MagnifierShowVector(window, WorldAt(100, 100)), 0);
    EXPECT_EQ(AppHook_RedrawMagnifierArea(window, WorldAt(100, 100)), 0);
    state->magnifier.shown = 0;
}

TEST_F(MagnifierTest, DialogFitsThePictureAndKeepsRoomForItsButton) {
    ASSERT_TRUE(Open(0));
    HWND dialog = Dialog();
    state->magnifier.stateBits = 0;
    MoveWindow(dialog, 0, 0, 500, 400, TRUE);
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_EQ(state->magnifier.width, client.right - 20);
    EXPECT_EQ(state->magnifier.height, client.bottom - 50);
    EXPECT_TRUE(state->magnifier.stateBits & ZC_MAGNIFIER_NEW_BITMAP);
    RECT picture{};
    GetClientRect(data->magnifierPicture, &picture);
    EXPECT_EQ(picture.right, client.right - 20);

    RECT button{};
    GetWindowRect(GetDlgItem(dialog, ZC_MAGNIFIER_CLOSE), &button);
    MoveWindow(dialog, 0, 0, 10, 400, TRUE);
    RECT frame{};
    GetWindowRect(dialog, &frame);
    EXPECT_EQ(frame.right - frame.left, button.right - button.left + 10 + 20);
}

TEST_F(MagnifierTest, ClickTrackerCountsMovesBeyondItsThresholds) {
    ZC_SetCommandSource(ZC_SOURCE_MENU);
    ZC_SetCurrentWindow(window);
    void* tracker = nullptr;
    ASSERT_EQ(ZC_NewClickTracker(window, 3, 3, &tracker), 1);
    state->magnifier.shown = 1;
    SetCursorPos(50, 50);
    EXPECT_EQ(ZC_PointerMoved(tracker), 0);  // the first look only remembers
    EXPECT_EQ(state->magnifier.redrawComplete, 1);
    SetCursorPos(53, 47);
    EXPECT_EQ(ZC_PointerMoved(tracker), 0);
    SetCursorPos(57, 47);
    EXPECT_EQ(ZC_PointerMoved(tracker), 1);
    EXPECT_EQ(state->magnifier.redrawComplete, 0);
    state->magnifier.shown = 0;
    ZC_FreeClickTracker(tracker);
}

}  // namespace

namespace {

// The mode each opening of the dialog saw, through the real hook.
std::vector<int>& Openings() {
    static std::vector<int> modes;
    return modes;
}

HWND RecordingOpen(ZI_Window* window, int32_t* width, int32_t* height, const int32_t* geometry) {
    Openings().push_back(ZC_GetMagnifierMode());
    return ZC_OpenMagnifierWindowHook(window, width, height, geometry);
}

// The magnify command with its prompt driven by the input script.
class MagnifyPromptTest : public MagnifierTest {
protected:
    void SetUp() override {
        MagnifierTest::SetUp();
        ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
        ZC_SetCurrentWindow(window);
        ZC_SetMagnifierMode(0);
        ZC_SetMagnifierX(400);  // the dialog beside the canvas, not over it
        state->prompt.locator = NewLocatorHolder(window);
        EVS_SetEnterFlag(1);
        pictures() = 0;
        ZC_GetAppHooks()->RepaintMagnifier = [](ZI_Window* w, DidPair centre) {
            ++pictures();
            return ZC_RepaintMagnifierHook(w, centre);
        };
        width = View().viewWidth;
    }
    void TearDown() override {
        USR_ClearInputScript();
        EVS_SetEnterFlag(0);
        ZC_LocatorReleaseDC(&state->prompt);
        MagnifierTest::TearDown();
    }
    static int& pictures() {
        static int count = 0;
        return count;
    }
    std::string At(int x, int y) const {
        POINT point{x, y};
        ClientToScreen(canvas, &point);
        return std::to_string(point.x) + " " + std::to_string(point.y);
    }
    void Magnify(const std::string& script) {
        ASSERT_EQ(USR_LoadInputScript(script.c_str(), nullptr), 0);
        EXPECT_EQ(ZC_RunCommandWords(nullptr, {"magnify"}), 1);
    }
    ZI_WindowProperties View() const {
        ZI_WindowProperties* properties = nullptr;
        ZI_WindowProperties copy{};
        const uint32_t mask = ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE;
        EXPECT_EQ(ZI_GetWindowProperties(window, &properties, mask), ZI_OK);
        if (properties) copy = *properties;
        ZI_FreeWindowProperties(properties, mask);
        return copy;
    }
    float width = 0.0f;
};

TEST_F(MagnifyPromptTest, ThePictureFollowsThePointerAndTheClickZooms) {
    float factor = -1.0f;
    ASSERT_EQ(ZC_LimitMagnification(window, &factor), 1);
    const DidPair target = WorldAt(120, 90);
    // Two moves, each followed by a pause, then the click.
    Magnify("move " + At(100, 100) + "\npost 0 0 0\nmove " + At(120, 90) + "\npost 0 0 0\nclick left " +
            At(120, 90) + "\n");
    EXPECT_GE(pictures(), 2);
    EXPECT_EQ(state->prompt.exitCode, ZC_PROMPT_CANCELLED);
    const ZI_WindowProperties after = View();
    EXPECT_NEAR(after.viewWidth, width / factor, width * 1e-4);
    EXPECT_NEAR(after.viewCentreX, target.x, width * 1e-3);
    EXPECT_NEAR(after.viewCentreY, target.y, width * 1e-3);
    EXPECT_EQ(ZC_IsMagnifierOpen(), 0);
}

TEST_F(MagnifyPromptTest, ClosingTheDialogDuringThePromptAbortsIt) {
    state->toolName = "select";
    Magnify("move " + At(100, 100) + "\npost 0 0 0\npost WM_CLOSE 0 0 to \"Magnifier\"\nclick left " + At(120, 90) +
            "\n");
    EXPECT_EQ(state->prompt.exitCode, ZC_PROMPT_ABORTED);
    EXPECT_FLOAT_EQ(View().viewWidth, width);  // the click after the close zoomed nothing
    EXPECT_EQ(state->toolName, "select");
    EXPECT_EQ(ZC_IsMagnifierOpen(), 0);
    EXPECT_EQ(data->magnifierFrame, nullptr);
}

TEST_F(MagnifierTest, MagnifyCommandOpensAndAlwaysClosesTheMagnifier) {
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    ZC_SetCurrentWindow(window);
    state->toolName = "select";
    Openings().clear();
    ZC_GetAppHooks()->OpenMagnifierWindow = RecordingOpen;
    struct Case {
        int mode, megabytes;
        int openedAs;  // -1: not opened
    } cases[] = {
        {0, 16, 0},
        {1, 16, 1},
        {1, 1, 0},  // the whole drawing magnified outgrows a megabyte: this run is the vector one
    };
    for (const Case& c : cases) {
        Openings().clear();
        ZC_SetMagnifierMode(c.mode);
        ZC_SetMagnifierMaxMegabytes(c.megabytes);
        EXPECT_EQ(ZC_RunCommandWords(nullptr, {"magnify"}), 1);
        EXPECT_EQ(Openings(), std::vector<int>{c.openedAs}) << c.mode << " " << c.megabytes;
        // No point was entered: the ending closed everything again.
        EXPECT_EQ(ZC_GetMagnifierMode(), c.mode);
        EXPECT_EQ(ZC_IsMagnifierOpen(), 0);
        EXPECT_EQ(data->magnifierFrame, nullptr);
        EXPECT_EQ(state->magnifier.device, nullptr);
        EXPECT_EQ(state->magnifier.interrupt, nullptr);
        EXPECT_EQ(state->toolName, "select");
        EXPECT_EQ(window->redrawCallback, nullptr);
    }
    EXPECT_TRUE(messages().empty());

    // A raster magnifier that cannot open ends the command without a box.
    ZC_GetAppHooks()->OpenMagnifierWindow = [](ZI_Window*, int32_t*, int32_t*, const int32_t*) -> HWND {
        return nullptr;
    };
    ZC_SetMagnifierMode(1);
    ZC_SetMagnifierMaxMegabytes(16);
    EXPECT_EQ(ZC_RunCommandWords(nullptr, {"magnify"}), 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(ZC_IsMagnifierOpen(), 0);
    EXPECT_EQ(ZC_GetMagnifierMode(), 1);
    // The vector one that cannot open says so.
    ZC_SetMagnifierMode(0);
    EXPECT_EQ(ZC_RunCommandWords(nullptr, {"magnify"}), 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Magnifier creation failed"});
}


// What the magnifier's picture held when its dialog was closed.
long& DrawnAtClose() {
    static long drawn = -1;
    return drawn;
}

TEST_F(MagnifierTest, AMagnifyPromptShowsTheDrawingAroundThePointer) {
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    ZC_SetCurrentWindow(window);
    ZC_SetMagnifierMaxMegabytes(16);
    state->prompt.locator = NewLocatorHolder(window);
    USR_UseVirtualClock(true, 1'000'000'000'000'000);  // the script's waits pass at once
    EVS_SetEnterFlag(1);
    static RuntimeWindowData* shown;
    shown = data;
    ZC_GetAppHooks()->CloseMagnifierWindow = [](ZI_Window* closing) {
        const std::vector<uint32_t>& pixels = USR_WindowSurface(shown->magnifierPicture)->pixels;
        DrawnAtClose() = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) { return (p & 0xFFFFFF) != 0xFFFFFF; });
        return ZC_CloseMagnifierWindowHook(closing);
    };
    POINT middle{100, 100};
    ClientToScreen(canvas, &middle);
    const std::string at = std::to_string(middle.x) + " " + std::to_string(middle.y);
    for (int mode : {0, 1}) {
        ZC_SetMagnifierMode(mode);
        DrawnAtClose() = -1;
        // The pointer comes over the middle of the drawing; the script's end then ends the prompt.
        ASSERT_EQ(USR_LoadInputScript(("move " + at + "\nwait 100\n").c_str(), nullptr), 0);
        // The dialog stands beside the canvas: over it, it would take the pointer's moves.
        EXPECT_EQ(ZC_RunCommandWords(nullptr, {"magnify", "-x", "700", "-y", "500"}), 1);
        EXPECT_GT(DrawnAtClose(), 0) << "mode " << mode;
        EXPECT_EQ(ZC_IsMagnifierOpen(), 0);
    }
    USR_ClearInputScript();
    USR_UseVirtualClock(false, 0);
    EVS_SetEnterFlag(0);
    ZC_LocatorReleaseDC(&state->prompt);
    EXPECT_TRUE(messages().empty());
}

}  // namespace
