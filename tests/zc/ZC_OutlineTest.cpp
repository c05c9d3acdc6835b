// The outline builder through the runtime's own operation table, on a runtime window.
#include "ZC_TestSupport.h"

#include <algorithm>
#include <string>

#include "did/didw/DIDW_Region.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_Transform.h"
#include "toolkit/kernel/ZLK_Kernel.h"
#include "zc/outline/ZC_Outline.h"

namespace {

// Runs the outline tracer on a window assembled by hand. Tables come first, then a real canvas,
// the window state with its device, a view, a visible base sheet and the loaded drawing; each step
// relies on those before it. The tracer gets its operations from a filled service table and
// returns a list of point arrays, which the test empties itself. Afterwards the view and the
// drawing DC must be as they were before the trace.
LRESULT _Canvas(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class OutlineTest : public RuntimeTest {};

TEST_F(OutlineTest, RuntimeWindowTracesItsDrawingAndKeepsItsView)
{
    FillAppHooks();
    // What the start-up does before any window: the region table and the drawing layer's tables.
    RGN_InitTable();
    DID_InitTables(nullptr, nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = &_Canvas;
    wc.lpszClassName = "OutlineRuntimeCanvas";
    ASSERT_NE(RegisterClassA(&wc), 0);
    HWND canvas = CreateWindowExA(0, "OutlineRuntimeCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(canvas, nullptr);
    ZI_Window* window = NewToolkitWindow();
    auto* data = new RuntimeWindowData();
    data->canvas = data->hostWindow = canvas;
    data->windowId = window;
    ASSERT_EQ(ZC_NewWindowState(window, data), 1);
    WindowState* state = ZC_GetWindowState(window);
    ASSERT_NE(state->device, nullptr);

    // A view 200 units wide, centred on (100, 100) and shown on 200 pixels, makes one unit one
    // pixel, so the traced coordinates can be read as pixels.
    ZI_WindowProperties view{};
    view.viewWidth = 200;
    view.viewCentreX = view.viewCentreY = 100;
    view.pixelWidth = view.pixelHeight = 200;
    const uint32_t mask =
        ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH | ZI_WIN_PROP_PIXEL_HEIGHT;
    ASSERT_EQ(ZI_PutWindowProperties(window, &view, mask), ZI_OK);
    // The device keeps its own mapping and is given the same view as the toolkit window.
    ASSERT_EQ(DID_SetWorldWindow(state->device, 200, DidPair{100, 100}, 200, 200, nullptr, 1), DID_OK);
    ZI_SheetProperties p{};
    p.sheetType = ZI_SHEET_BASE;
    p.visible = 1;
    ZI_Sheet* sheet = nullptr;
    ASSERT_EQ(ZI_CreateSheet(window, nullptr, &p, &sheet), ZI_OK);
    const std::string path = std::string(KARVELIN_TEST_DATA) + "/outline/rect_circle.cgm";
    ASSERT_EQ(ZLK_LoadFile(sheet, path.c_str(), nullptr, nullptr), 0);

    OutlineServices services{};
    ZC_FillOutlineServices(&services);
    PointPairArrayList result{};
    // Four corners as x, y pairs: the count passed below is 4 points, not 8 numbers.
    float polygon[] = {5, 5, 195, 5, 195, 150, 5, 150};
    ASSERT_EQ(OUTL_TraceObjectOutlines(&services, window, polygon, 4, &result, 1), 0);
    EXPECT_EQ(result.count, 2);
    // The rectangle's outline, second in the row scan, keeps its corners one pixel outside it.
    ASSERT_NE(result.last, nullptr);
    // The limits start the wrong way round, so the first point replaces both.
    float minX = 1e9f, maxX = -1e9f;
    for (int i = 0; i < result.last->count; ++i) {
        minX = std::min(minX, result.last->points[i].x);
        maxX = std::max(maxX, result.last->points[i].x);
    }
    EXPECT_EQ(minX, 19.0f);
    EXPECT_EQ(maxX, 60.0f);
    OUTL_EmptyPointArrayList(&result);

    ZI_WindowProperties* after = nullptr;
    // The same mask is used to fetch and to free.
    ASSERT_EQ(ZI_GetWindowProperties(window, &after, mask), ZI_OK);
    EXPECT_EQ(after->viewCentreX, 100.0f);
    EXPECT_EQ(after->viewCentreY, 100.0f);
    ZI_FreeWindowProperties(after, mask);
    EXPECT_EQ(data->currentDC, nullptr);  // the drawing DC was given back
}

}  // namespace
