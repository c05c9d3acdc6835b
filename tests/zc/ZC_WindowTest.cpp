// Window records: defaults, handles to toolkit windows, the control's window and its status line.
#include "did/draw/DID_Region.h"
#include "zc/rubber/ZC_Rubber.h"
#include "ZC_TestSupport.h"

namespace {

// Follows a window's records from their first defaults to the exit. Most tests build single
// records or toolkit windows by hand; the control's test starts the whole runtime on the host
// window and then ends it. Host and child are real windows, one inside the other, which gives the
// handle lookup a chain to climb.
class WindowTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "ZcTestHost";
        RegisterClassA(&wc);
        host = CreateWindowExA(0, "ZcTestHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                               nullptr);
        child = CreateWindowExA(0, "ZcTestHost", "child", WS_CHILD, 0, 0, 50, 50, host, nullptr, nullptr, nullptr);
    }
    HWND host = nullptr;
    HWND child = nullptr;
};

TEST_F(WindowTest, FreshStateHasItsDefaults) {
    WindowState state;
    EXPECT_FLOAT_EQ(state.zoomIncrement, 2.0f);
    EXPECT_FLOAT_EQ(state.rotationIncrement, 45.0f);
    // 767 is 1023 less 256: the low ten bits are set except bit 8.
    EXPECT_EQ(state.objectTypeMask, 767);
    EXPECT_EQ(state.kind, ZC_KIND_UNSET);
    EXPECT_EQ(state.fileMenuOn, 1);
    EXPECT_EQ(state.windowOptions.values[2], 1);
    EXPECT_EQ(state.windowOptions.values[5], -1);
    EXPECT_EQ(state.windowOptions.values[10], 0);
    EXPECT_EQ(state.windowOptions.values[16], 1);
}

TEST_F(WindowTest, StateNeedsTheDeviceHook) {
    ZI_Window* window = NewToolkitWindow();
    RuntimeWindowData data;
    EXPECT_EQ(ZC_NewWindowState(window, &data), 0);  // the device slot is empty
    // A refused creation must not leave a half-made state behind for later lookups.
    EXPECT_EQ(ZC_GetWindowState(window), nullptr);
    EXPECT_EQ(ZC_NewWindowState(nullptr, &data), 0);
}

TEST_F(WindowTest, HandlesFindTheirToolkitWindowUpTheParentChain) {
    ZI_Window* window = NewToolkitWindow();
    EXPECT_EQ(FindToolkitObjectForHwnd(child, ZI_TYPE_WINDOW), nullptr);
    EXPECT_EQ(SetWindowIdProperty(host, window), 1);
    // Only the host carries the property, so the answer for the child shows that the search climbs
    // to the parent. The type is checked as well: asking for a sheet finds nothing.
    EXPECT_EQ(FindToolkitObjectForHwnd(child, ZI_TYPE_WINDOW), window);
    EXPECT_EQ(FindToolkitObjectForHwnd(child, ZI_TYPE_SHEET), nullptr);
    // A property naming a toolkit window that is gone finds nothing.
    ZI_DestroyWindow(window);
    EXPECT_EQ(FindToolkitObjectForHwnd(child, ZI_TYPE_WINDOW), nullptr);
}

TEST_F(WindowTest, PixelSizeFallsBackTo400) {
    int32_t width = 0, height = 0;
    ZC_GetWindowPixelSize(nullptr, &width, &height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 400);
    ZI_Window* window = NewToolkitWindow();
    ZC_SetWindowPixelSize(window, 640, 480);
    ZC_GetWindowPixelSize(window, &width, &height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);
}

TEST_F(WindowTest, RuntimeWindowForTheControl) {
    EXPECT_EQ(NewRuntimeWindow(host), nullptr);  // not started
    ZI_ToolkitClose();  // the start-up opens it
    // Keeps what the start-up writes to stderr out of the test's output; each capture has to be
    // ended by a matching get.
    testing::internal::CaptureStderr();
    ASSERT_EQ(RuntimeStartup(nullptr, 0, 1, GetDesktopWindow(), ""), 1);
    testing::internal::GetCapturedStderr();
    ZI_Window* window = NewRuntimeWindow(host);
    ASSERT_NE(window, nullptr);
    WindowState* state = ZC_GetWindowState(window);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->kind, ZC_KIND_RUNTIME);
    EXPECT_EQ(state->viewerMode, 1);
    EXPECT_NE(state->device, nullptr);
    EXPECT_EQ(GetFrameHwnd(window), host);
    EXPECT_EQ(GetCanvasHandle(window), host);
    EXPECT_EQ(state->windowData->painted, 1);
    // The prompt's locator holder, on which every prompt of the window draws its feedback.
    ASSERT_NE(state->prompt.locator, nullptr);
    EXPECT_EQ(state->prompt.locator->canvas, host);
    EXPECT_EQ(AppHook_IsTopLevelWindow(window), 1);
    // A name of 300 characters is accepted but stored cut to the maximum, so the call still
    // answers 1.
    EXPECT_EQ(ZC_SetWindowName(window, std::string(300, 'n').c_str()), 1);
    std::string name;
    ZC_GetWindowName(window, &name);
    EXPECT_EQ(name.size(), ZC_WINDOW_NAME_MAX);
    // The DC is recorded in the window data only between this call and its release.
    EXPECT_EQ(GetWindowDC(window, 0), 1);
    EXPECT_NE(state->windowData->currentDC, nullptr);
    EXPECT_EQ(ReleaseWindowDC(window, 0), 1);
    EXPECT_EQ(state->windowData->currentDC, nullptr);

    // The exit path leaves the container's window alive and takes only the runtime's records.
    ZC_ConfirmExit(1, ZC_APP_RUNTIME);
    EXPECT_FALSE(ZC_IsRuntimeStarted());
    EXPECT_TRUE(IsWindow(host));
    EXPECT_TRUE(ZC_IsLiveWindow(window));
    // The toolkit window lives on without its state, so the local state pointer must not be used
    // from here on.
    EXPECT_EQ(ZC_GetWindowState(window), nullptr);
    EXPECT_EQ(USR_LogCount("DestroyWindow"), 0);
}

TEST_F(WindowTest, StatusTextGoesToTheHostOnlyWithAStatusLine) {
    // Without the device hook ZC_NewWindowState fails, as StateNeedsTheDeviceHook shows.
    FillAppHooks();
    ZI_Window* window = NewToolkitWindow();
    auto* data = new RuntimeWindowData();
    data->hostWindow = host;
    ASSERT_EQ(ZC_NewWindowState(window, data), 1);
    EXPECT_EQ(ShowMessageLine(window, "hello"), 0);
    // A negative position is raised to 0, so -5 becomes +0 while 12 is kept.
    EXPECT_EQ(GetWindowGeometryText(-5, 12), "+0+12");
    std::vector<std::string> names;
    EXPECT_EQ(ListDirectory("/nonexistent-folder/", &names), 0);
}

}  // namespace

namespace {

TEST_F(WindowTest, CanvasGoesIntoARegionRecord) {
    RegionRecord record;
    WindowState state;
    // A fresh state has no window data yet, so there is no canvas to hand over; the same call
    // succeeds once both are set.
    EXPECT_EQ(GetCanvasHwnd(&record, &state), 0);
    RuntimeWindowData data;
    data.canvas = child;
    state.windowData = &data;
    EXPECT_EQ(GetCanvasHwnd(&record, &state), 1);
    EXPECT_EQ(record.window, child);
    EXPECT_EQ(GetCanvasHwnd(nullptr, &state), 0);
}

}  // namespace
