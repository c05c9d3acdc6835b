// The outline builder end to end: a loaded drawing in a toolkit window drawn on a real window of
// the platform through the drawing device, with the runtime's slots played by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "did/didw/DIDW_Driver.h"
#include "did/didw/DIDW_Region.h"
#include "did/didw/DID_Outline.h"
#include "did/draw/DID_Transform.h"
#include "platform/user/USR_User.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Outline.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Kernel.h"

namespace {

constexpr int kCanvas = 200;

// What the runtime keeps of a window and what the test watches it do.
struct TestWindowState {
    DidDevice* device = nullptr;
    HWND canvas = nullptr;
    std::vector<int32_t> cursors;
    int dcTaken = 0;
    int dcGiven = 0;
};

TestWindowState* StateOf(void* window)
{
    void* data = nullptr;
    ZI_GetWindowClientData(static_cast<ZI_Window*>(window), &data);
    return static_cast<TestWindowState*>(data);
}

void* TestGetWindowState(void* window) { return StateOf(window); }
void* TestGetDevice(void* state) { return static_cast<TestWindowState*>(state)->device; }
void TestSetCursor(void* window, int32_t kind) { StateOf(window)->cursors.push_back(kind); }
int TestGetWindowDC(void* window, int32_t) { return ++StateOf(window)->dcTaken; }
void TestReleaseWindowDC(void* window) { ++StateOf(window)->dcGiven; }
int TestGetCanvasHwnd(void* region, void* state)
{
    static_cast<RegionRecord*>(region)->window = static_cast<TestWindowState*>(state)->canvas;
    return 1;
}

LRESULT Canvas(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The window's view, background, target and sheet colour, to compare before and after.
struct WindowSnapshot {
    float viewWidth, centreX, centreY;
    int32_t pixelWidth, pixelHeight;
    int32_t background[3];
    void* target;
    int kind;
    bool named;
    bool operator==(const WindowSnapshot& o) const
    {
        return viewWidth == o.viewWidth && centreX == o.centreX && centreY == o.centreY &&
               pixelWidth == o.pixelWidth && pixelHeight == o.pixelHeight && background[0] == o.background[0] &&
               background[1] == o.background[1] && background[2] == o.background[2] && target == o.target &&
               kind == o.kind && named == o.named;
    }
};

class OutlineBuilder : public ::testing::Test {
protected:
    void SetUp() override
    {
        USR_ResetForTests();
        WNDCLASSA wc{};
        wc.lpfnWndProc = &Canvas;
        wc.lpszClassName = "OutlineCanvas";
        ASSERT_NE(RegisterClassA(&wc), 0);
        state.canvas = CreateWindowExA(0, "OutlineCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, kCanvas, kCanvas, nullptr,
                                       nullptr, nullptr, nullptr);
        ASSERT_NE(state.canvas, nullptr);
        dc = GetDC(state.canvas);
        DID_InitTables(nullptr, nullptr);
        RGN_InitTable();
        ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
        ASSERT_EQ(ZI_NewWindow(&window), ZI_OK);
        ZI_WindowProperties view{};
        view.viewWidth = float(kCanvas);
        view.viewCentreX = view.viewCentreY = float(kCanvas) / 2;
        view.pixelWidth = view.pixelHeight = kCanvas;
        ASSERT_EQ(ZI_PutWindowProperties(window, &view,
                                         ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH |
                                             ZI_WIN_PROP_PIXEL_HEIGHT),
                  ZI_OK);
        ZI_SheetProperties p{};
        p.sheetType = ZI_SHEET_BASE;
        p.visible = 1;
        ASSERT_EQ(ZI_CreateSheet(window, nullptr, &p, &sheet), ZI_OK);
        const std::string path = std::string(KARVELIN_TEST_DATA) + "/outline/rect_circle.cgm";
        ASSERT_EQ(ZLK_LoadFile(sheet, path.c_str(), nullptr, nullptr), 0);
        ASSERT_EQ(DID_CreateDevice(&state.device), 1);
        ASSERT_EQ(DIDW_Open(state.device, state.canvas, dc, RGB(255, 255, 255), 0, 0), 1);
        ASSERT_EQ(DID_SetWorldWindow(state.device, view.viewWidth, DidPair{view.viewCentreX, view.viewCentreY},
                                     float(kCanvas), float(kCanvas), nullptr, 1),
                  DID_OK);
        ZI_SetWindowClientData(window, &state);

        ZI_FillOutlineServices(&services);
        DID_FillOutlineServices(&services);
        services.GetWindowState = &TestGetWindowState;
        services.GetDevice = &TestGetDevice;
        services.SetCursor = &TestSetCursor;
        services.GetWindowDC = &TestGetWindowDC;
        services.ReleaseWindowDC = &TestReleaseWindowDC;
        services.GetCanvasHwnd = &TestGetCanvasHwnd;
    }
    void TearDown() override
    {
        OUTL_EmptyPointArrayList(&result);
        ZI_SetWindowClientData(window, nullptr);
        ZI_ToolkitClose();
        DID_DestroyDevice(state.device);
        ReleaseDC(state.canvas, dc);
        USR_ResetForTests();
    }

    WindowSnapshot Snapshot()
    {
        WindowSnapshot s{};
        ZI_WindowProperties* p = nullptr;
        const uint32_t mask =
            ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH | ZI_WIN_PROP_PIXEL_HEIGHT;
        EXPECT_EQ(ZI_GetWindowProperties(window, &p, mask), ZI_OK);
        s.viewWidth = p->viewWidth;
        s.centreX = p->viewCentreX;
        s.centreY = p->viewCentreY;
        s.pixelWidth = p->pixelWidth;
        s.pixelHeight = p->pixelHeight;
        ZI_FreeWindowProperties(p, mask);
        DID_GetBackground(state.device, s.background);
        DID_GetTarget(state.device, &s.target, &s.kind);
        ZI_SheetProperties* sp = nullptr;
        EXPECT_EQ(ZI_GetSheetProperties(sheet, &sp, ZI_SHEET_PROP_DISPLAY_COLOR), ZI_OK);
        s.named = sp->displayColorName != nullptr;
        ZI_FreeSheetProperties(sp, ZI_SHEET_PROP_DISPLAY_COLOR);
        return s;
    }

    int32_t Trace(std::vector<float> points)
    {
        return OUTL_TraceObjectOutlines(&services, window, points.data(), int32_t(points.size() / 2), &result, 1);
    }

    // The world box {min x, min y, max x, max y} of each outline.
    std::vector<std::vector<float>> Boxes() const
    {
        std::vector<std::vector<float>> boxes;
        for (const PointPairArray* a = result.first; a; a = a->next) {
            std::vector<float> b{1e9f, 1e9f, -1e9f, -1e9f};
            for (int i = 0; i < a->count; ++i) {
                b[0] = std::min(b[0], a->points[i].x);
                b[1] = std::min(b[1], a->points[i].y);
                b[2] = std::max(b[2], a->points[i].x);
                b[3] = std::max(b[3], a->points[i].y);
            }
            boxes.push_back(b);
        }
        return boxes;
    }

    TestWindowState state;
    HDC dc = nullptr;
    ZI_Window* window = nullptr;
    ZI_Sheet* sheet = nullptr;
    OutlineServices services{};
    PointPairArrayList result{};
};

TEST_F(OutlineBuilder, OutlinesRunOnePixelOutsideTheDrawnObjectsAndTheWindowIsAsItWas)
{
    const WindowSnapshot before = Snapshot();
    ASSERT_EQ(Trace({5, 5, 195, 5, 195, 150, 5, 150}), 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(state.cursors, (std::vector<int32_t>{OUTL_CURSOR_WAIT, OUTL_CURSOR_NORMAL}));
    EXPECT_EQ(state.dcTaken, 1);
    EXPECT_EQ(state.dcGiven, 1);

    // One world unit is one pixel, world y = 200 - row. The circle's top comes first in the row
    // scan. The rectangle's fill covers columns 20 to 59 and world y 21 to 80 (the fill leaves
    // out its right and bottom edges): its outline's box is that grown by one pixel, exactly,
    // its corners kept by the reduction. The circle covers the pixels whose centres lie inside,
    // columns 100 to 159 and world y 71 to 130; the reduction may cut its outline's extremes by up to a pixel.
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    const std::vector<float> circle = {99, 70, 160, 131}, rectangle = {19, 20, 60, 81};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(boxes[0][i], circle[i], 1.0) << "circle side " << i;
        EXPECT_EQ(boxes[1][i], rectangle[i]) << "rectangle side " << i;
    }
    for (const PointPairArray* a = result.first; a; a = a->next) EXPECT_GE(a->count, 4);
}

TEST_F(OutlineBuilder, PolygonReachingPastTheCanvasTracesWhatBothImageAndMaskCover)
{
    // The box is 300 x 270 pixels, but the read-back stops at the device's 200 x 200: rows past
    // world y 41 are not read, and the rectangle's outline closes along the last row read.
    ASSERT_EQ(Trace({-40, -30, 260, -30, 260, 240, -40, 240}), 0);
    const auto boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], (std::vector<float>{19, 40, 60, 81}));
}

// The colour test's look at the objects the hit search found: whether one was a cell array
// with a colour image.
bool colourCellArrayFound = false;
const RasterImage* WatchedCellArrayImage(void* object)
{
    OutlineServices plain{};
    ZI_FillOutlineServices(&plain);
    const RasterImage* image = plain.CellArrayImage(object);
    if (image && IMG_GetFormatType(image) != IMG_TYPE_BITONAL) colourCellArrayFound = true;
    return image;
}

TEST_F(OutlineBuilder, ColourCellArraysAreSimplifiedIntoAreasOfTheirColours)
{
    ZI_Sheet* cells = nullptr;
    ZI_SheetProperties p{};
    p.sheetType = ZI_SHEET_OVERLAY;
    p.visible = 1;
    ASSERT_EQ(ZI_CreateSheet(window, nullptr, &p, &cells), ZI_OK);
    const std::string path = std::string(KARVELIN_TEST_DATA) + "/outline/colour_cells.cgm";
    ASSERT_EQ(ZLK_LoadFile(cells, path.c_str(), nullptr, nullptr), 0);
    p.visible = 0;
    ASSERT_EQ(ZI_PutSheetProperties(sheet, &p, ZI_SHEET_PROP_VISIBLE), ZI_OK);  // only the cells
    services.CellArrayImage = &WatchedCellArrayImage;
    colourCellArrayFound = false;
    ASSERT_EQ(Trace({5, 5, 195, 5, 195, 195, 5, 195}), 0);
    EXPECT_TRUE(colourCellArrayFound);
    // The cells, simplified and made grey, stand out from the background as one area whose
    // outline runs one pixel outside the cell array's box (the cells' own areas follow).
    const auto boxes = Boxes();
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), std::vector<float>{19, 20, 180, 181}), boxes.end());
}

TEST_F(OutlineBuilder, PolygonAroundAnEmptyAreaGivesNoOutline)
{
    EXPECT_EQ(Trace({150, 150, 195, 150, 195, 195, 150, 195}), 0);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(result.first, nullptr);
}

TEST_F(OutlineBuilder, FewerThanThreeDistinctPointsFailAndChangeNothing)
{
    const WindowSnapshot before = Snapshot();
    EXPECT_EQ(Trace({10, 10, 100, 100, 10, 10}), OUTL_FAILED);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(state.cursors.back(), OUTL_CURSOR_NORMAL);
    EXPECT_EQ(state.dcGiven, state.dcTaken);
}

// A read-back that fails late, after the window was changed, still leaves nothing changed.
int FailingReadPixels(void*, const float*, RasterImage** image)
{
    *image = nullptr;
    return 1;  // as an empty driver slot answers: success without an image
}

TEST_F(OutlineBuilder, LateFailureEmptiesTheListAndPutsTheWindowBack)
{
    const WindowSnapshot before = Snapshot();
    services.ReadPixels = &FailingReadPixels;
    EXPECT_EQ(Trace({5, 5, 195, 5, 195, 150, 5, 150}), OUTL_FAILED);
    EXPECT_EQ(result.count, 0);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(OutlineBuilder, WindowWithoutStateFails)
{
    ZI_SetWindowClientData(window, nullptr);
    services.SetCursor = [](void*, int32_t) {};
    services.GetWindowState = [](void*) -> void* { return nullptr; };
    EXPECT_EQ(Trace({5, 5, 195, 5, 195, 150}), OUTL_FAILED);
}

}  // namespace
