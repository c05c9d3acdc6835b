// The control's window as a container makes it, used with the pointer and keys: the feedback a
// prompt draws into it (the zoom box of its popup menu, the crosshair, the snap marker), live
// snapping to a line's end, the arrow keys and the cursor over a hotspot. Nothing here builds the
// window's records by hand: what the control's own creation gave the window is what is tested.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../support/USR_ScriptedInput.h"
#include "control/CTL_KarvelinCtrl.h"
#include "control/CTL_Module.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"
#include "script/bsh/BSH_Interpreter.h"
#include "toolkit/ZI_Pick.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

namespace fs = std::filesystem;

// A 1000-unit square with both diagonals and a hotspot over (100,100)-(400,400).
const fs::path kDrawing = fs::path(KARVELIN_TEST_DATA) / "display" / "hotspot_link.cgm";

// The control's pixels at the moment a script posts kCapture to the probe window: what the
// window shows in the middle of a prompt.
constexpr UINT kCapture = WM_USER + 1;
std::vector<std::vector<uint32_t>> captured;
HWND controlWindow = nullptr;

LRESULT ProbeProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kCapture) {
        captured.push_back(USR_WindowSurface(controlWindow)->pixels);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The container's site: it offers nothing beyond itself.
class Site : public OLE_Object<IOleClientSite> {
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IOleClientSite); }
};

class ControlFeedbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("ctl_feedback_" + std::to_string(::getpid()));
        fs::create_directories(root / "tmp");
        ::setenv("KARVELIN_DRIVE", root.c_str(), 1);
        ::setenv("TMP", (root / "tmp").c_str(), 1);
        USR_ResetForTests();
        ZC_ResetRuntimeGlobals();
        ClearAppHooks();
        CTL_ResetSharedSize();
        testing::internal::CaptureStderr();
        ASSERT_EQ(CTL_ModuleInit(), TRUE);
        testing::internal::GetCapturedStderr();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "CtlFeedbackContainer";
        RegisterClassA(&wc);
        WNDCLASSA probe{};
        probe.lpfnWndProc = ProbeProc;
        probe.lpszClassName = "CtlFeedbackProbe";
        RegisterClassA(&probe);
        container = CreateWindowExA(0, "CtlFeedbackContainer", "container", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                    700, 700, nullptr, nullptr, nullptr, nullptr);
        CreateWindowExA(0, "CtlFeedbackProbe", "probe", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
        control = std::make_unique<CKarvelinCtrl>();
        ASSERT_NE(control->CreateControlWindow(container, 0, 0), nullptr);
        // The control saves the redlines drawn here beside the drawing when it is destroyed:
        // it opens a copy in the test's own folder, never the one in the source tree.
        const fs::path drawing = root / Drawing().filename();
        fs::copy_file(Drawing(), drawing, fs::copy_options::overwrite_existing);
        OlePropertyBag bag;
        bag.Write("FileName", drawing.string());
        control->Load(&bag);
        auto* site = new Site();
        control->SetClientSite(site);
        site->Release();
        MSG msg;
        for (int i = 0; i < 100000 && OLE_BindingsUnderWay() > 0; ++i)
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        hwnd = controlWindow = control->GetSafeHwnd();
        window = control->RuntimeWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_EQ(control->Download().OpenedCount(), 1);
        UpdateWindow(hwnd);
        captured.clear();
        StartScriptedInput(hwnd);
    }
    void TearDown() override
    {
        StopScriptedInput();
        control.reset();
        if (ZC_IsRuntimeStarted()) ZC_ConfirmExit(1, ZC_APP_RUNTIME);
        ZC_RuntimeShutdown();
        ClearAppHooks();
        CTL_ModuleExit();
        USR_ClearReplyScript();
        USR_ResetForTests();
        ::unsetenv("TMP");
        ::unsetenv("KARVELIN_DRIVE");
        fs::remove_all(root);
    }
    virtual fs::path Drawing() const { return kDrawing; }
    std::vector<uint32_t> Pixels() const { return USR_WindowSurface(hwnd)->pixels; }
    // The window pixel of a world point of the drawing.
    POINT Device(float x, float y) const
    {
        DidPair device{};
        ZI_WorldToDevicePoint(window, &device, DidPair{x, y});
        return POINT{LONG(device.x + 0.5f), LONG(device.y + 0.5f)};
    }
    std::string At(LONG x, LONG y) const { return ScriptPoint(hwnd, int(x), int(y)); }
    int Width() const { return int(USR_WindowSurface(hwnd)->width); }
    // The pixels of a capture that differ from the picture before.
    static std::vector<POINT> Changed(const std::vector<uint32_t>& before, const std::vector<uint32_t>& now, int width)
    {
        std::vector<POINT> changed;
        for (size_t i = 0; i < before.size() && i < now.size(); ++i)
            if (before[i] != now[i]) changed.push_back(POINT{LONG(i % size_t(width)), LONG(i / size_t(width))});
        return changed;
    }
    int RunPrompt(int kind)
    {
        std::vector<DidPair> points(3);
        WindowState* state = ZC_GetWindowState(window);
        EXPECT_EQ(ZC_SetupPrompt(&state->prompt, kind, points.data(), 3, nullptr), 1);
        return ZC_InteractivePrompt(window);
    }

    fs::path root;
    HWND container = nullptr;
    HWND hwnd = nullptr;
    ZI_Window* window = nullptr;
    std::unique_ptr<CKarvelinCtrl> control;
};

const std::string kCaptureStep = "post user+1 0 0 to \"probe\"\n";

TEST_F(ControlFeedbackTest, TheZoomBoxOfThePopupMenuIsOnTheWindowWhileItIsDraggedAndLeavesNothing)
{
    const std::vector<uint32_t> before = Pixels();
    ASSERT_EQ(USR_LoadReplyScript("menu label \"Zoom Box\"\n", nullptr), 0);
    // The person opens the popup, chooses "Zoom Box", presses at (100, 120), drags to (300, 260)
    // and gives up with the right button.
    LoadScript("click right " + At(50, 50) + "\npress left " + At(100, 120) + "\nmove " + At(200, 200) + "\nmove " +
               At(300, 260) + "\n" + kCaptureStep + "click right " + At(300, 260) + "\n" + kCaptureStep);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    EXPECT_EQ(USR_RepliesLeft(), 0);
    ASSERT_EQ(captured.size(), 2u);
    // Mid-drag: a rectangle from the press point to the pointer, on its four sides only.
    const std::vector<POINT> changed = Changed(before, captured[0], Width());
    ASSERT_GT(changed.size(), 300u) << "no rubber band on the window";
    for (const POINT& p : changed) {
        const bool onSide = ((p.x == 100 || p.x == 299) && p.y >= 120 && p.y <= 259) ||
                            ((p.y == 120 || p.y == 259) && p.x >= 100 && p.x <= 299);
        ASSERT_TRUE(onSide) << p.x << "," << p.y;
    }
    EXPECT_EQ(captured[1], before) << "the aborted box left marks";
}

TEST_F(ControlFeedbackTest, TheMagnifierBoxFollowsThePointer)
{
    const std::vector<uint32_t> before = Pixels();
    ASSERT_EQ(USR_LoadReplyScript("menu label \"Magnify\"\n", nullptr), 0);
    // The magnifier's window opens at the screen's top left: the pointer stays below and right of it.
    LoadScript("click right " + At(50, 50) + "\nmove " + At(500, 450) + "\n" + kCaptureStep + "move " + At(450, 520) +
               "\n" + kCaptureStep + "click right " + At(450, 520) + "\n");
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    EXPECT_EQ(USR_RepliesLeft(), 0);
    ASSERT_EQ(captured.size(), 2u);
    // A box centred on the pointer, the magnifier's picture divided by the factor.
    for (size_t i = 0; i < 2; ++i) {
        const POINT centre = i == 0 ? POINT{500, 450} : POINT{450, 520};
        const std::vector<POINT> changed = Changed(before, captured[i], Width());
        ASSERT_GT(changed.size(), 40u) << "no magnifier box";
        LONG left = 10000, right = -1, top = 10000, bottom = -1;
        for (const POINT& p : changed) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        EXPECT_NEAR((left + right) / 2.0, centre.x, 1.5) << i;
        EXPECT_NEAR((top + bottom) / 2.0, centre.y, 1.5) << i;
    }
}

TEST_F(ControlFeedbackTest, TheCrosshairCrossesTheWholeWindowAtThePointer)
{
    ZC_SetCrosshairPreference(1);
    const std::vector<uint32_t> before = Pixels();
    LoadScript("move " + At(150, 170) + "\n" + kCaptureStep + "click right " + At(150, 170) + "\n");
    RunPrompt(ZC_REQUEST_DISPLAY_CENTRE);
    ASSERT_EQ(captured.size(), 1u);
    const std::vector<POINT> changed = Changed(before, captured[0], Width());
    int onRow = 0, onColumn = 0;
    for (const POINT& p : changed) {
        onRow += p.y == 170;
        onColumn += p.x == 150;
    }
    EXPECT_GT(onRow, Width() * 9 / 10);
    EXPECT_GT(onColumn, 500);
    EXPECT_EQ(Pixels(), before);
}

TEST_F(ControlFeedbackTest, APointerNearALinesEndSnapsToItAndShowsTheMarker)
{
    // A redline line from (100, 100) to (500, 100), drawn by the command a menu runs (snapping
    // looks at the active sheet, the redline sheet); the pointer rests 3 pixels beyond its left end.
    ZC_SetCommandSource(ZC_SOURCE_MENU);
    testing::internal::CaptureStdout();
    BSH_Execute(ZC_GetInterpreter(), "addline -xy 100 100 -xy 500 100");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    UpdateWindow(hwnd);
    const POINT end = Device(100.0f, 100.0f);
    const POINT near{end.x - 3, end.y};
    const std::vector<uint32_t> before = Pixels();
    // The posted capture stands for a pause: the snap runs while no input waits.
    LoadScript("move " + At(near.x, near.y) + "\n" + kCaptureStep + "click left " + At(near.x, near.y) + "\nmove " +
               At(300, 300) + "\nclick left " + At(300, 300) + "\n");
    EXPECT_EQ(RunPrompt(ZC_REQUEST_LINE), 1);
    const PromptState& prompt = ZC_GetWindowState(window)->prompt;
    ASSERT_EQ(prompt.pointCount, 2);
    EXPECT_FLOAT_EQ(prompt.points[0].x, 100.0f);
    EXPECT_FLOAT_EQ(prompt.points[0].y, 100.0f);
    ASSERT_EQ(captured.size(), 1u);
    // The marker: a 10-pixel box around the end.
    const std::vector<POINT> marker = Changed(before, captured[0], Width());
    ASSERT_GT(marker.size(), 20u) << "no snap marker";
    for (const POINT& p : marker) {
        EXPECT_LE(std::abs(p.x - end.x), 6) << p.x << "," << p.y;
        EXPECT_LE(std::abs(p.y - end.y), 6) << p.x << "," << p.y;
    }
}

TEST_F(ControlFeedbackTest, ArrowKeysWalkThePointerForTheNextPoint)
{
    LoadScript("move " + At(200, 200) + "\nkey right\nwait 400\nkey right\nwait 400\nkey up\nclick left\nmove " +
               At(400, 300) + "\nclick left " + At(400, 300) + "\n");
    ZC_GetWindowState(window)->gridSpacingX = ZC_GetWindowState(window)->gridSpacingY = 0.0f;
    ZC_SetSnapEnabled(0);
    EXPECT_EQ(RunPrompt(ZC_REQUEST_LINE), 1);
    const PromptState& prompt = ZC_GetWindowState(window)->prompt;
    ASSERT_EQ(prompt.pointCount, 2);
    DidPair device{};
    ZI_WorldToDevicePoint(window, &device, prompt.points[0]);
    EXPECT_NEAR(device.x, 202.0f, 0.51f);
    EXPECT_NEAR(device.y, 199.0f, 0.51f);
}

// Drawings whose first image is a raster: the zoom at which it shows one image pixel per device
// pixel of the control's 600-pixel window, once fitted.
struct RasterCase {
    const char* file;
    float fittedZoom;
};

class RasterDrawingTest : public ControlFeedbackTest, public ::testing::WithParamInterface<RasterCase> {
protected:
    fs::path Drawing() const override { return fs::path(KARVELIN_TEST_DATA) / "zc" / GetParam().file; }
};

TEST_P(RasterDrawingTest, MagnifiesUpToOneImagePixelPerDevicePixel)
{
    float zoom = 0.0f;
    ASSERT_EQ(ZI_GetImageZoomFactor(window, 0, 0, &zoom), ZI_OK);
    EXPECT_NEAR(zoom, GetParam().fittedZoom, 0.01f);
    // The magnifier's factor goes up to that zoom and no further; "Magnify" can be chosen.
    float factor = -1.0f;
    ASSERT_EQ(ZC_LimitMagnification(window, &factor), 1);
    EXPECT_FLOAT_EQ(factor, zoom);
    factor = 1.5f;
    ZC_LimitMagnification(window, &factor);
    EXPECT_FLOAT_EQ(factor, 1.5f);
    ASSERT_EQ(USR_LoadReplyScript("menu label \"Magnify\"\n", nullptr), 0);
    LoadScript("click right " + At(50, 50) + "\nmove " + At(500, 450) + "\nclick right " + At(500, 450) + "\n");
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) DispatchMessageA(&msg);
    EXPECT_EQ(USR_RepliesLeft(), 0);
    EXPECT_EQ(USR_LogCount("unanswered"), 0) << "Magnify was greyed";
    // Zooming in past one image pixel per device pixel stops there.
    while (ZC_ZoomStep(window, 0) && zoom > 1.0f) ZI_GetImageZoomFactor(window, 0, 0, &zoom);
    ZI_GetImageZoomFactor(window, 0, 0, &zoom);
    EXPECT_NEAR(zoom, 1.0f, 1e-4f);
}

// The page (1728 x 2339 cells) is fitted by its height, 2339 x 1.02 units across 600 pixels; the
// strip of cells (1200 across) by its width, 1200 x 1.02 units.
INSTANTIATE_TEST_SUITE_P(Rasters, RasterDrawingTest,
                         ::testing::Values(RasterCase{"raster_g4.cgm", 2339.0f * 1.02f / 600.0f},
                                           RasterCase{"raster_cells.cgm", 1200.0f * 1.02f / 600.0f}));

// A drawing whose only image is 2 by 2 cells keeps its fitted view: the image cannot be shown
// at one cell a pixel without shrinking the whole drawing to a few pixels.
class SmallImageTest : public ControlFeedbackTest {
protected:
    fs::path Drawing() const override { return fs::path(KARVELIN_TEST_DATA) / "outline" / "colour_cells.cgm"; }
};

TEST_F(SmallImageTest, KeepsItsFittedView)
{
    ZI_WindowProperties* view = nullptr;
    ASSERT_EQ(ZI_GetWindowProperties(window, &view, ZI_WIN_PROP_VIEW_WIDTH), ZI_OK);
    EXPECT_NEAR(view->viewWidth, 160.0f * 1.02f, 0.5f);  // the cells' 160 units and the fit's margin
    ZI_FreeWindowProperties(view, ZI_WIN_PROP_VIEW_WIDTH);
}

}  // namespace
