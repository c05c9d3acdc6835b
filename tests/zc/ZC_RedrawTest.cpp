// Redrawing a window on its canvas (whole, a rectangle, cleared), the grid of author windows, the
// hotspot highlight drawn between paints, and the window-system hooks that make runtime windows.
#include <cstdlib>
#include <string>
#include <vector>

#include "ZC_SheetFixture.h"
#include "menulang/ZC_MenuRecords.h"
#include "platform/gdi/GDI_Gdi.h"
#include "platform/gdi/GDI_Surface.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/menus/ZC_Redraw.h"
#include "zc/rubber/ZC_Rubber.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

// Reads pixels back from the canvas surface to check redraws, clears, the grid and the hotspot
// highlight, then checks the records, menus and tool bar that the window-system hooks build. The
// redraw tests use a view of one world unit to the pixel, so world coordinates serve as pixel
// positions. Paint attaches a device context to the window before the redraw and releases it
// afterwards; code that draws between paints has to find its own. The hook tests share a host
// window whose procedure copies tool bar messages into a static list, emptied in SetUp.
class RedrawTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        // One world unit to the pixel, the origin at the canvas's bottom left.
        PutView(200.0f, 100.0f, 100.0f, 200);
        // Ties the canvas HWND to the toolkit window. The highlight test hands the mouse handler
        // nothing but the HWND.
        ASSERT_EQ(SetWindowIdProperty(canvas, window), 1);
    }
    uint32_t Pixel(int x, int y) const {
        // Rows are stored one after another: in a surface 200 wide, (100, 85) is index 85 * 200 +
        // 100 = 17100. There is no bounds check, so x and y must lie inside the surface.
        const GDI_Surface* surface = USR_WindowSurface(canvas);
        return surface->pixels[static_cast<size_t>(y) * static_cast<size_t>(surface->width) + static_cast<size_t>(x)];
    }
    // A paint: the canvas's context attached while the window is redrawn.
    void Paint(int clear, const DidPair* minimum, const DidPair* maximum) {
        // RedrawWindow takes no context as an argument, so one must be attached first. The check
        // on it is an EXPECT, not an ASSERT, so the context is released even when the redraw
        // fails. Null corners ask for the whole window.
        HDC dc = GetDC(canvas);
        SetWindowDrawDC(window, dc, 0);
        EXPECT_EQ(RedrawWindow(window, clear, minimum, maximum), 1);
        ReleaseWindowDC(window, 0);
    }
};

TEST_F(RedrawTest, WindowsAndRectanglesAreRedrawnAndCleared) {
    AddSquare(AddSheet(ZI_SHEET_BASE, "base"), DidPoint{100, 100, 0}, 30.0f);
    // Sampled before the first paint. The same pixel must still match after a clearing redraw,
    // which shows that clearing uses this colour too.
    const uint32_t background = Pixel(5, 5);
    Paint(1, nullptr, nullptr);
    const uint32_t ink = Pixel(100, 100);
    EXPECT_NE(ink, background);
    EXPECT_EQ(Pixel(5, 5), background);

    const DidPair low{90.0f, 90.0f}, high{110.0f, 110.0f};
    // No context is attached at this point, so the call has to get one itself; the null currentDC
    // checked below shows that it does not leave it behind.
    EXPECT_EQ(ClearWorldRect(window, &low, &high), 1);
    EXPECT_EQ(Pixel(100, 100), background);
    // 15 units from the centre is well within a square of radius 30, while the cleared rows run
    // from 90 to 110. The ink here shows that the clear kept to its rectangle.
    EXPECT_EQ(Pixel(100, 85), ink);  // outside the cleared rectangle
    EXPECT_EQ(state->windowData->currentDC, nullptr);

    Paint(1, &low, &high);
    EXPECT_EQ(Pixel(100, 100), ink);

    HDC dc = GetDC(canvas);
    SetWindowDrawDC(window, dc, 0);
    // Unlike ClearWorldRect above, this is called with a context attached, as during a paint.
    EXPECT_EQ(ClearWindow(window), 1);
    ReleaseWindowDC(window, 0);
    EXPECT_EQ(Pixel(100, 100), background);
    EXPECT_EQ(Pixel(100, 85), background);
    EXPECT_EQ(RedrawWindow(nullptr, 1, nullptr, nullptr), 0);
}

TEST_F(RedrawTest, TheGridIsDrawnOnlyWithRoomBetweenItsPoints) {
    ZI_Sheet* sheet = AddSheet(ZI_SHEET_BASE, "base");
    ASSERT_EQ(ZI_SetActiveSheet(sheet), ZI_OK);
    state->kind = ZC_KIND_AUTHOR;
    state->gridShown = 1;
    state->prompt.locator = NewLocatorHolder(window);
    const uint32_t background = Pixel(100, 100);
    struct Case {
        // At one unit to the pixel these are spacings of 9 and 20 pixels, one on each side of the
        // limit below which the grid is left out. The refused spacing comes first, so the pixel
        // checks after the loop see the second call's drawing.
        float spacing;
        int drawn;
    } cases[] = {{9.0f, 0}, {20.0f, 1}};
    for (const Case& c : cases) {
        state->gridSpacingX = state->gridSpacingY = c.spacing;
        EXPECT_EQ(DrawGrid(window, nullptr, nullptr), c.drawn) << c.spacing;
    }
    // Grid point (100, 100) is the canvas's pixel (100, 100); between points nothing is drawn.
    EXPECT_NE(Pixel(100, 100), background);
    // With points every 20 units, (110, 110) is halfway between (100, 100) and (120, 120).
    EXPECT_EQ(Pixel(110, 110), background);
    // Only author windows show a grid.
    state->kind = ZC_KIND_RUNTIME;
    // The spacing is still 20, which was drawn a moment ago, so the window kind alone accounts for
    // the refusal.
    EXPECT_EQ(DrawGrid(window, nullptr, nullptr), 0);
    // The test made this holder and frees it; the pointer is then nulled so that nothing later
    // follows it to freed memory.
    delete state->prompt.locator;
    state->prompt.locator = nullptr;
}

TEST_F(RedrawTest, TheHighlightIsDrawnBetweenPaintsOnAFreshContext) {
    ZI_Sheet* sheet = AddSheet(ZI_SHEET_HOTSPOT, "hotspots");
    ZI_Object* hotspot = AddSquareHotspot(sheet, "valve", nullptr, DidPoint{100, 100, 0}, 20.0f);
    state->viewerMode = 1;
    Paint(1, nullptr, nullptr);
    // A copy of the whole surface, so the comparisons below notice a change at any pixel and not
    // just over the hotspot.
    const std::vector<uint32_t> painted = USR_WindowSurface(canvas)->pixels;
    ASSERT_EQ(state->windowData->currentDC, nullptr);

    ASSERT_EQ(OnCanvasMouseMove(canvas, 100, 100, 0), 1);
    ZI_Object* highlighted = nullptr;
    ZI_GetHighlightedHotspot(window, &highlighted);
    EXPECT_EQ(highlighted, hotspot);
    EXPECT_NE(USR_WindowSurface(canvas)->pixels, painted);
    EXPECT_EQ(state->windowData->currentDC, nullptr);

    // (5, 5) lies far outside the square of radius 20 around (100, 100). Leaving the hotspot must
    // bring the surface back exactly, with no repaint in between.
    ASSERT_EQ(OnCanvasMouseMove(canvas, 5, 5, 0), 1);
    EXPECT_EQ(USR_WindowSurface(canvas)->pixels, painted);
}

// A host frame that keeps the tool bars it is handed.
std::vector<std::vector<ToolBarButton>>& ToolBars() {
    // A window procedure is a plain function that cannot reach the fixture's members, hence a
    // static list. It outlives a test, so SetUp clears it.
    static std::vector<std::vector<ToolBarButton>> list;
    return list;
}

LRESULT HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == ZC_MSG_TOOL_BAR) {
        // wParam is the index of the last entry, so wParam + 1 entries are copied: 5 means entries
        // 0 to 5. The last one is the closing entry with identifier 0. Copying keeps the list
        // usable after the sender's array is gone.
        const auto* buttons = reinterpret_cast<const ToolBarButton*>(lParam);
        ToolBars().emplace_back(buttons, buttons + wParam + 1);
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class WindowSystemHookTest : public SheetWindowTest {
protected:
    void SetUp() override {
        SheetWindowTest::SetUp();
        FillWindowSystemHooks();
        ToolBars().clear();
        WNDCLASSA wc{};
        wc.lpfnWndProc = HostProc;
        wc.lpszClassName = "ZcToolBarHost";
        // The result is not checked: a later test in the same process registers the same name
        // again. What matters is that the window can be created, which is asserted below.
        RegisterClassA(&wc);
        host = CreateWindowExA(0, "ZcToolBarHost", "Drovane Runtime", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_NE(host, nullptr);
    }
    HWND host = nullptr;
};

TEST_F(WindowSystemHookTest, MakeRuntimeWindowGivesAToolkitWindowItsRecordsAndMenus) {
    struct Case {
        // An ordinary window comes up as a viewer and already marked painted; a redline window
        // does neither but gets a redline state.
        int redline;
        int32_t kind, viewer;
    } cases[] = {{0, ZC_KIND_RUNTIME, 1}, {1, ZC_KIND_REDLINE_RUNTIME, 0}};
    for (const Case& c : cases) {
        ZI_Window* made = NewToolkitWindow();
        MenuDefinition* definition = nullptr;
        MakeRuntimeWindowRequest request;
        request.host = host;
        request.window = made;
        // An output: the hook stores the definition it used here, and the checks below compare it
        // with the one in the window state.
        request.definition = &definition;
        request.redline = c.redline;
        request.mode = 1;
        HMENU bar = WSHook_MakeRuntimeWindow(&request);
        ASSERT_NE(bar, nullptr) << c.redline;
        WindowState* made_state = ZC_GetWindowState(made);
        ASSERT_NE(made_state, nullptr);
        EXPECT_EQ(made_state->menuDefinition, definition);
        EXPECT_EQ(definition->menuBarHandle, bar);
        EXPECT_EQ(made_state->windowData->menuBar, bar);
        EXPECT_EQ(made_state->kind, c.kind);
        EXPECT_EQ(made_state->viewerMode, c.viewer);
        EXPECT_EQ(made_state->windowData->painted, c.viewer);
        EXPECT_EQ(made_state->windowData->canvas, host);
        EXPECT_NE(made_state->device, nullptr);
        EXPECT_NE(made_state->prompt.locator, nullptr);
        EXPECT_EQ(made_state->redlineState != nullptr, c.redline == 1);
        // Both rounds use the same host, so the second window has to replace the first as the one
        // the host is tied to.
        EXPECT_EQ(GetWindowIdProperty(host), made);
        EXPECT_EQ(ZC_GetControlWindow(), made);
        // Built but not shown: only top-level windows attach their bar.
        EXPECT_EQ(GetMenu(host), nullptr);
    }
    MakeRuntimeWindowRequest empty;
    EXPECT_EQ(WSHook_MakeRuntimeWindow(&empty), nullptr);
}

TEST_F(WindowSystemHookTest, CreateTopWindowShowsAMenuBarWithHelpAndAToolBar) {
    WindowOptions options = ZC_DefaultWindowOptions();
    options.values[1] = 2;   // scroll bars on demand
    // Entry 10 carries the window kind, as the check on made_state->kind confirms.
    options.values[10] = ZC_KIND_REDLINE_RUNTIME;
    CreateTopWindowRequest request;
    request.host = host;
    request.name = "plans";
    request.options = &options;
    ZI_Window* made = WSHook_CreateTopWindow(&request);
    ASSERT_NE(made, nullptr);
    WindowState* made_state = ZC_GetWindowState(made);
    ASSERT_NE(made_state, nullptr);
    RuntimeWindowData* data = made_state->windowData;
    EXPECT_EQ(data->topLevel, 1);
    EXPECT_EQ(data->painted, 1);
    EXPECT_EQ(data->toolsOnMove, 1);
    EXPECT_EQ(made_state->kind, ZC_KIND_REDLINE_RUNTIME);
    EXPECT_EQ(made_state->viewerMode, 0);
    EXPECT_NE(made_state->redlineState, nullptr);
    EXPECT_EQ(made_state->horizontalBarShown, 0);
    EXPECT_EQ(GetWindowIdProperty(host), made);
    char title[64] = {};
    GetWindowTextA(host, title, sizeof title);
    // The name is appended to the title the host was created with, after a dash.
    EXPECT_STREQ(title, "Drovane Runtime - plans");
    std::string name;
    ZC_GetWindowName(made, &name);
    EXPECT_EQ(name, "plans");

    ASSERT_NE(data->menuBar, nullptr);
    EXPECT_EQ(GetMenu(host), data->menuBar);
    const int count = GetMenuItemCount(data->menuBar);
    char label[32] = {};
    GetMenuStringA(data->menuBar, static_cast<UINT>(count - 1), label, sizeof label, MF_BYPOSITION);
    EXPECT_STREQ(label, "&Help");

    // One tool bar, its buttons sending the commands of the menu items they name.
    ASSERT_EQ(ToolBars().size(), 1u);
    const std::vector<ToolBarButton>& buttons = ToolBars()[0];
    // At least one real entry besides the closing one.
    ASSERT_GE(buttons.size(), 2u);
    EXPECT_EQ(buttons.back().identifier, 0);
    EXPECT_TRUE(buttons.back().bitmap.empty());
    int named = 0;
    for (size_t i = 0; i + 1 < buttons.size(); ++i) {
        // Entries with identifier 0 before the end carry no command, so there is no menu item to
        // look for.
        if (buttons[i].identifier == 0) continue;
        ++named;
        EXPECT_NE(GetMenuState(data->menuBar, static_cast<UINT>(buttons[i].identifier), MF_BYCOMMAND), USR_MENU_ERROR);
    }
    // Without this count the loop would also pass on a tool bar that names no command at all.
    EXPECT_GT(named, 0);

    CreateTopWindowRequest none;
    EXPECT_EQ(WSHook_CreateTopWindow(&none), nullptr);
}

}  // namespace
