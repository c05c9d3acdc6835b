// Windows: hierarchy, destruction, properties, geometry, hit testing, painting and surfaces.
#include <filesystem>
#include <string>
#include <unistd.h>
#include "platform/gdi/GDI_Gdi.h"
#include "platform/gdi/GDI_Surface.h"

#include "USR_UserTest.h"

namespace {

using WindowTest = UserTest;

TEST_F(WindowTest, ADestroyedWindowIsGoneAndEveryCallOnItFailsHarmlessly)
{
    HWND top = MakeWindow(WS_OVERLAPPEDWINDOW, 0, 0, 200, 200);
    HWND child = MakeWindow(WS_CHILD, 0, 0, 50, 50, top, 3);
    heard.clear();
    ASSERT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    // WM_DESTROY goes to the parent first, WM_NCDESTROY to the children first.
    std::vector<std::pair<UINT, HWND>> order;
    for (const auto& h : heard)
        if (h.message == WM_DESTROY || h.message == WM_NCDESTROY)
            order.push_back({h.message, h.hwnd});
    const std::vector<std::pair<UINT, HWND>> expected{
        {WM_DESTROY, top}, {WM_DESTROY, child}, {WM_NCDESTROY, child}, {WM_NCDESTROY, top}};
    EXPECT_EQ(order, expected);

    RECT r{1, 2, 3, 4};
    EXPECT_FALSE(GetClientRect(top, &r));
    EXPECT_FALSE(SetWindowTextA(top, "x"));
    EXPECT_FALSE(MoveWindow(top, 0, 0, 10, 10, TRUE));
    // A message to a dead handle reaches no procedure and answers 0, so code that still holds the
    // handle carries on.
    EXPECT_EQ(SendMessageA(top, WM_USER, 0, 0), 0);
    EXPECT_FALSE(DestroyWindow(top));
    EXPECT_FALSE(SetPropA(top, "p", reinterpret_cast<HANDLE>(1)));
    // The child went down with its parent, so its handle is just as dead and has no parent to
    // report.
    EXPECT_EQ(GetParent(child), nullptr);
    EXPECT_EQ(USR_WindowSurface(top), nullptr);
    // The slot is used again, under another handle.
    HWND again = MakeWindow(WS_OVERLAPPED, 0, 0, 10, 10);
    EXPECT_NE(again, top);
    EXPECT_NE(again, child);
    // The old handle must stay dead even though its slot is occupied, or a caller holding it would
    // act on a stranger's window.
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowTest, TheDesktopAnswersNothingAndStays)
{
    HWND desktop = GetDesktopWindow();
    EXPECT_TRUE(IsWindow(desktop));
    // The desktop has no procedure of the program behind it; a private message simply answers 0.
    EXPECT_EQ(SendMessageA(desktop, WM_USER + 1124, 1, 0), 0);
    EXPECT_FALSE(DestroyWindow(desktop));
    EXPECT_TRUE(IsWindow(desktop));
    RECT r{};
    ASSERT_TRUE(GetClientRect(desktop, &r));
    // The desktop's client area is the whole screen, so its width and the screen metric must
    // agree.
    EXPECT_EQ(r.right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(WindowTest, ParentsChildrenAndIdentifiers)
{
    HWND top = MakeWindow(WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, 0, "Main Frame");
    HWND canvas = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, top, 101);
    HWND bar = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 100, 100, 20, top, 102);
    // Made without WS_VISIBLE: parent links, control numbers and enumeration must work for hidden
    // windows too.
    HWND inner = MakeWindow(WS_CHILD, 0, 0, 10, 10, canvas, 201);
    EXPECT_EQ(GetParent(canvas), top);
    EXPECT_EQ(GetParent(inner), canvas);
    EXPECT_EQ(GetParent(top), nullptr);
    EXPECT_EQ(GetDlgItem(top, 102), bar);
    EXPECT_EQ(GetDlgItem(top, 201), nullptr);  // not a direct child
    EXPECT_EQ(GetDlgCtrlID(inner), 201);
    // Class name and title are both compared without regard to case.
    EXPECT_EQ(FindWindowA("recorder", "main frame"), top);
    EXPECT_EQ(FindWindowA(nullptr, "Other"), nullptr);
    char name[32];
    // The answer is the number of characters copied, 8 for "Recorder", without the terminating
    // zero.
    EXPECT_EQ(GetClassNameA(canvas, name, sizeof name), 8);
    EXPECT_STREQ(name, "Recorder");

    std::vector<HWND> seen;
    EnumChildWindows(
        top,
        [](HWND hwnd, LPARAM data) -> BOOL {
            reinterpret_cast<std::vector<HWND>*>(data)->push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen, (std::vector<HWND>{bar, canvas, inner}));  // Z-order, newest on top, depth first

    // SetParent answers the previous parent, here canvas, and null when it refuses.
    EXPECT_EQ(SetParent(inner, bar), canvas);
    EXPECT_EQ(GetParent(inner), bar);
    // By now inner hangs under bar and bar under top, so accepting this would close a ring that no
    // walk up the parents could leave.
    EXPECT_EQ(SetParent(top, inner), nullptr);  // a window cannot go under its own descendant
}

TEST_F(WindowTest, PropertiesAreKeptPerWindowIgnoringCase)
{
    HWND a = MakeWindow(WS_OVERLAPPED, 0, 0, 10, 10);
    HWND b = MakeWindow(WS_OVERLAPPED, 0, 0, 10, 10);
    HANDLE one = reinterpret_cast<HANDLE>(1), two = reinterpret_cast<HANDLE>(2);
    ASSERT_TRUE(SetPropA(a, "zi_handle", one));
    EXPECT_EQ(GetPropA(a, "ZI_HANDLE"), one);
    // The same name on another window is a separate entry, so b knows nothing of what was set on
    // a.
    EXPECT_EQ(GetPropA(b, "zi_handle"), nullptr);
    ASSERT_TRUE(SetPropA(a, "zi_handle", two));  // replaces
    EXPECT_EQ(GetPropA(a, "zi_handle"), two);
    // Removal hands back the stored value, and a second removal finds nothing and answers null.
    EXPECT_EQ(RemovePropA(a, "Zi_Handle"), two);
    EXPECT_EQ(GetPropA(a, "zi_handle"), nullptr);
    EXPECT_EQ(RemovePropA(a, "zi_handle"), nullptr);
    SetPropA(b, "x", one);
    // Properties go with their window: the handle b finds nothing afterwards.
    DestroyWindow(b);
    EXPECT_EQ(GetPropA(b, "x"), nullptr);
}

TEST_F(WindowTest, TheFrameComesFromTheStyleAndTheMetrics)
{
    HWND framed = MakeWindow(WS_OVERLAPPEDWINDOW, 10, 20, 400, 300);
    RECT client{}, window{};
    ASSERT_TRUE(GetClientRect(framed, &client));
    const int frame = GetSystemMetrics(SM_CXFRAME);
    // The sizing frame is taken from both sides, and in the height the caption is taken once more,
    // from the top only.
    EXPECT_EQ(client.right, 400 - 2 * frame);
    EXPECT_EQ(client.bottom, 300 - 2 * frame - GetSystemMetrics(SM_CYCAPTION));
    ASSERT_TRUE(GetWindowRect(framed, &window));
    EXPECT_EQ(window.left, 10);
    // Window rectangles are in screen coordinates with the far edge exclusive: 20 + 300 = 320.
    EXPECT_EQ(window.bottom, 320);
    POINT p{0, 0};
    ClientToScreen(framed, &p);
    // The client origin lies one frame width in from the left, and one frame plus the caption down
    // from the top. ScreenToClient has to undo exactly that shift.
    EXPECT_EQ(p.x, 10 + frame);
    EXPECT_EQ(p.y, 20 + frame + GetSystemMetrics(SM_CYCAPTION));
    ScreenToClient(framed, &p);
    EXPECT_EQ(p.x, 0);

    // The changed metric has to count for a window that already exists, without moving or creating
    // it again.
    USR_SetSystemMetric(SM_CYCAPTION, 30);
    ASSERT_TRUE(GetClientRect(framed, &client));
    EXPECT_EQ(client.bottom, 300 - 2 * frame - 30);

    // A vertical scroll bar stands inside the window but outside the client area, so only the
    // client width shrinks.
    ASSERT_TRUE(ShowScrollBar(framed, SB_VERT, TRUE));
    ASSERT_TRUE(GetClientRect(framed, &client));
    EXPECT_EQ(client.right, 400 - 2 * frame - GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(WindowTest, MovingAndSizingTellTheWindow)
{
    HWND w = MakeWindow(WS_POPUP, 0, 0, 100, 100);
    // Drops what creation sent, so that the counts below belong to the move alone.
    heard.clear();
    ASSERT_TRUE(MoveWindow(w, 5, 6, 120, 80, TRUE));
    const auto sizes = HeardOf(WM_SIZE);
    ASSERT_EQ(sizes.size(), 1u);
    // WM_SIZE carries the client size, width in the low word and height in the high word. A bare
    // popup has no frame, so it is the full 120 by 80.
    EXPECT_EQ(sizes[0].lParam, LPARAM(MAKELONG(120, 80)));
    ASSERT_EQ(HeardOf(WM_MOVE).size(), 1u);
    // The surface must follow the new size, or drawing in the added part would have nowhere to go.
    EXPECT_EQ(USR_WindowSurface(w)->width, 120);
    heard.clear();
    // With both flags set the four zeros are ignored: only the Z-order is touched, no WM_SIZE is
    // sent, and the window still spans 5 to 5 + 120 = 125.
    ASSERT_TRUE(SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
    EXPECT_TRUE(HeardOf(WM_SIZE).empty());
    RECT r{};
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right, 125);
}

TEST_F(WindowTest, APositionAboutToChangeIsAskedFirstAndMayBeMended)
{
    // A procedure that holds the width at 150 or more and sees the old rectangle still in place.
    WNDCLASSA wide{};
    wide.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_WINDOWPOSCHANGING) {
            auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
            RECT now{};
            // The question comes before anything is applied: in the first move below pos->cx is 90
            // while this rectangle is still 200 wide.
            GetWindowRect(hwnd, &now);
            // Kept as a window property because a procedure without captures cannot write to the
            // test's variables.
            SetPropA(hwnd, "seen width", reinterpret_cast<HANDLE>(static_cast<intptr_t>(now.right - now.left)));
            // The structure is the caller's own, so a width written here replaces the requested
            // one; the other fields pass unchanged.
            if (pos->cx < 150) pos->cx = 150;
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    wide.lpszClassName = "Wide";
    ASSERT_NE(RegisterClassA(&wide), 0);
    HWND w = CreateWindowExA(0, "Wide", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    RECT r{};
    // The requested 90 becomes 150, while the position and the height of 60 are taken as asked.
    ASSERT_TRUE(MoveWindow(w, 10, 20, 90, 60, TRUE));
    GetWindowRect(w, &r);
    EXPECT_EQ(reinterpret_cast<intptr_t>(GetPropA(w, "seen width")), 200);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 60);
    // SetWindowPos asks the same question as MoveWindow, so 100 is raised to 150 here too.
    ASSERT_TRUE(SetWindowPos(w, nullptr, 30, 40, 100, 70, SWP_NOZORDER));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right - r.left, 150);
    EXPECT_EQ(r.bottom - r.top, 70);
    // 400 is above the minimum and passes as it is. SWP_NOMOVE discards the zero position, so the
    // left edge stays at 30.
    ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, 400, 80, SWP_NOZORDER | SWP_NOMOVE));
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.right - r.left, 400);
    EXPECT_EQ(GetSystemMetrics(SM_CXSIZE), 18);
}

TEST_F(WindowTest, WindowFromPointFindsTheTopmostVisibleChild)
{
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 300, 300);
    HWND a = MakeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, 1);
    HWND b = MakeWindow(WS_CHILD | WS_VISIBLE, 50, 50, 100, 100, top, 2);  // made later: on top of a
    // Child positions are relative to the parent's client area: 50 + 40 puts this window at 90 to
    // 110 on the screen.
    HWND inB = MakeWindow(WS_CHILD | WS_VISIBLE, 40, 40, 20, 20, b, 3);
    // a covers 10 to 110 and b covers 50 to 150, so (60, 60) lies in both and the Z-order decides.
    // (95, 95) lies in both as well, and there the search goes on into b's own child.
    EXPECT_EQ(WindowFromPoint({60, 60}), b);
    EXPECT_EQ(WindowFromPoint({20, 20}), a);
    EXPECT_EQ(WindowFromPoint({95, 95}), inB);
    EXPECT_EQ(WindowFromPoint({200, 20}), top);
    EXPECT_EQ(WindowFromPoint({400, 400}), nullptr);
    // Raising a to the top of its siblings turns the answer for the shared point around.
    SetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint({60, 60}), a);
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(WindowFromPoint({60, 60}), b);
    // A disabled window is passed over as a hidden one is. With a hidden and b disabled, only
    // their parent is left at this point.
    EnableWindow(b, FALSE);
    EXPECT_EQ(WindowFromPoint({60, 60}), top);
    // Another top-level window over the first one.
    HWND over = MakeWindow(WS_POPUP | WS_VISIBLE, 250, 250, 100, 100);
    EXPECT_EQ(WindowFromPoint({260, 260}), over);
    // A minimised window no longer covers its old place, so the point falls through to the window
    // beneath.
    ShowWindow(over, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(over));
    EXPECT_EQ(WindowFromPoint({260, 260}), top);
    // This call takes client coordinates of the parent and looks at direct children without
    // skipping hidden ones, unlike WindowFromPoint.
    EXPECT_EQ(ChildWindowFromPoint(top, {20, 20}), a);  // hidden, yet a child there
}

TEST_F(WindowTest, PaintingErasesWithTheClassBrushAndValidates)
{
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 40, 30);
    // Paint the surface black so that the erase shows.
    HDC hdc = GetDC(w);
    RECT all{0, 0, 40, 30};
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(w, hdc);
    heard.clear();
    const RECT part{5, 5, 15, 10};
    // A shown window starts with its whole area waiting to be painted. Clearing that first leaves
    // only the part added next, so the erase can be measured.
    ValidateRect(w, nullptr);
    // The TRUE asks for an erase; without it the painting would leave the black pixels as they
    // are.
    InvalidateRect(w, &part, TRUE);
    MSG msg{};
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_PAINT);
    // The recording procedure passes WM_PAINT to DefWindowProcA, which begins and ends a paint.
    // Beginning it sends WM_ERASEBKGND and erases with the white class brush.
    DispatchMessageA(&msg);
    ASSERT_EQ(HeardOf(WM_ERASEBKGND).size(), 1u);
    const GDI_Surface* surface = USR_WindowSurface(w);
    EXPECT_EQ(GDI_SurfacePixel(*surface, 5, 5), RGB(255, 255, 255));  // inside the area: erased
    // The right and bottom edges are exclusive: (14, 9) is the last pixel erased and (15, 10) the
    // first one left black.
    EXPECT_EQ(GDI_SurfacePixel(*surface, 14, 9), RGB(255, 255, 255));
    EXPECT_EQ(GDI_SurfacePixel(*surface, 15, 10), RGB(0, 0, 0));      // outside: left alone
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));        // validated
}

TEST_F(WindowTest, AnEraseThatMakesWindowsLeavesTheUpdateStateIntact)
{
    // A procedure that opens windows while it erases: the window table grows (and moves) under
    // GetUpdateRect, which must not write through its old record.
    WNDCLASSA busy{};
    busy.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_ERASEBKGND) {
            for (int i = 0; i < 200; ++i)
                CreateWindowExA(0, "Busy", "", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
            // A result other than 0 says the background is done, which is what clears the pending
            // erase.
            return 1;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    busy.lpszClassName = "Busy";
    ASSERT_NE(RegisterClassA(&busy), 0);
    HWND w = CreateWindowExA(0, "Busy", "", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    const RECT part{2, 2, 8, 8};
    ValidateRect(w, nullptr);
    InvalidateRect(w, &part, TRUE);
    RECT update{};
    // The TRUE makes GetUpdateRect send WM_ERASEBKGND before it returns, so the 200 windows are
    // created in the middle of this call.
    EXPECT_TRUE(GetUpdateRect(w, &update, TRUE));
    // The rectangle must still be the one invalidated above, although the window table changed
    // during the erase.
    EXPECT_EQ(update.left, 2);
    EXPECT_EQ(update.bottom, 8);
    // Erased once: painting now asks for no second erase.
    PAINTSTRUCT paint{};
    // GetUpdateRect does not validate, so there is still an area to paint; only its erase is
    // already done.
    ASSERT_NE(BeginPaint(w, &paint), nullptr);
    EXPECT_FALSE(paint.fErase);
    EndPaint(w, &paint);
}

TEST_F(WindowTest, AProcedureThatDoesNotPaintGetsNoEndlessPaint)
{
    WNDCLASSA lazy{};
    lazy.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // WM_NCCREATE needs an answer other than 0 or the window is not created. All the rest gets
        // 0, so WM_PAINT is taken without BeginPaint and the area is never validated.
        return message == WM_NCCREATE ? DefWindowProcA(hwnd, message, wParam, lParam) : 0;
    };
    lazy.lpszClassName = "Lazy";
    ASSERT_NE(RegisterClassA(&lazy), 0);
    HWND w = CreateWindowExA(0, "Lazy", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    const std::vector<MSG> taken = RunLoop();
    int paints = 0;
    for (const MSG& m : taken)
        paints += m.message == WM_PAINT;
    // The unvalidated area must not bring WM_PAINT back for ever: it is handed out once.
    EXPECT_EQ(paints, 1);
    // WM_QUIT at the end shows that the loop stopped by itself and not at the limit of 1000
    // messages.
    EXPECT_EQ(taken.back().message, WM_QUIT);
}

// Paints a window's client area in one colour.
static void FillClient(HWND hwnd, COLORREF colour)
{
    // A context from GetDC draws straight onto the window's own surface, outside any paint cycle,
    // so even a hidden window can be filled.
    HDC hdc = GetDC(hwnd);
    RECT r{};
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(hdc, &r, brush);
    // The brush was passed to FillRect and never selected into the context, so it may be deleted
    // before the context is released.
    DeleteObject(brush);
    ReleaseDC(hwnd, hdc);
}

TEST_F(WindowTest, AChildSurfaceIsPartOfTheComposedPicture)
{
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 60, 40);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 10, 10, 20, 10, top, 1);
    HWND hidden = MakeWindow(WS_CHILD, 40, 0, 20, 40, top, 2);
    const auto fill = FillClient;
    fill(top, RGB(0, 0, 255));
    fill(child, RGB(255, 0, 0));
    fill(hidden, RGB(0, 255, 0));
    GDI_Surface picture;
    ASSERT_EQ(USR_ComposeWindow(top, picture), 0);
    // The child covers x 10 to 29 and y 10 to 19. The samples take its first and last pixel, then
    // (30, 20) just past its corner, to catch an offset that is wrong by one.
    EXPECT_EQ(GDI_SurfacePixel(picture, 5, 5), RGB(0, 0, 255));
    EXPECT_EQ(GDI_SurfacePixel(picture, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GDI_SurfacePixel(picture, 29, 19), RGB(255, 0, 0));
    EXPECT_EQ(GDI_SurfacePixel(picture, 30, 20), RGB(0, 0, 255));
    EXPECT_EQ(GDI_SurfacePixel(picture, 45, 5), RGB(0, 0, 255));  // a hidden child is not shown
    // The window's own surface keeps only its own pixels.
    EXPECT_EQ(GDI_SurfacePixel(*USR_WindowSurface(top), 10, 10), RGB(0, 0, 255));
}

// The PNG is written row by row without a composed copy: it must hold the composed picture,
// children included, and the window alone when no child shows.
TEST_F(WindowTest, TheWrittenPngIsTheComposedPicture)
{
    HWND top = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 37, 23);
    // From y = 3 a height of 30 would reach 33, past the parent's 23 rows, so the writer has to
    // cut the child off at the bottom edge.
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 5, 3, 20, 30, top, 1);
    HWND grandchild = MakeWindow(WS_CHILD | WS_VISIBLE, 2, 2, 4, 4, child, 2);
    const std::pair<HWND, COLORREF> fills[] = {
        {top, RGB(0, 0, 255)}, {child, RGB(255, 0, 0)}, {grandchild, RGB(0, 255, 0)}};
    for (const auto& [hwnd, colour] : fills)
        FillClient(hwnd, colour);
    // The process number in the name keeps test runs on the same machine from writing to each
    // other's file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("usr_png_" + std::to_string(getpid()) + ".png")).string();
    for (bool childShown : {true, false}) {
        // Hiding the child takes the grandchild off the picture as well, since a window shows only
        // when its parents do.
        ShowWindow(child, childShown ? SW_SHOW : SW_HIDE);
        GDI_Surface composed, written;
        ASSERT_EQ(USR_ComposeWindow(top, composed), 0);
        ASSERT_EQ(USR_WriteWindowPng(top, path.c_str()), 0);
        ASSERT_EQ(GDI_ReadPng(path.c_str(), written), 0);
        EXPECT_EQ(written.width, 37);
        EXPECT_EQ(written.height, 23);
        EXPECT_EQ(written.pixels, composed.pixels) << "child shown " << childShown;
        // The grandchild starts at 5 + 2 = 7 across and 3 + 2 = 5 down, so (8, 6) is green through
        // two levels of nesting, and the top window's blue once the child is hidden.
        EXPECT_EQ(GDI_SurfacePixel(written, 8, 6), childShown ? RGB(0, 255, 0) : RGB(0, 0, 255));
    }
    std::filesystem::remove(path);
}

TEST_F(WindowTest, CreationRefusedByTheProcedureGivesNoWindow)
{
    WNDCLASSA refusing{};
    // Answering -1 to WM_CREATE calls the creation off, so the caller gets null although the
    // window existed while the message was sent.
    refusing.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_CREATE)
            return -1;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    refusing.lpszClassName = "Refusing";
    ASSERT_NE(RegisterClassA(&refusing), 0);
    EXPECT_EQ(CreateWindowExA(0, "Refusing", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
    EXPECT_EQ(MakeWindow(WS_CHILD, 0, 0, 10, 10, nullptr), nullptr);  // a child needs a parent
    EXPECT_EQ(RegisterClassA(&refusing), 0);                            // the name is taken
}

TEST_F(WindowTest, TheLogRecordsWhatWasAsked)
{
    HWND w = MakeWindow(WS_OVERLAPPED, 0, 0, 10, 10, nullptr, 0, "First");
    SetWindowTextA(w, "Second");
    // Standard cursors are logged by name, which is why the count below can look for "cross"
    // instead of a handle.
    SetCursor(LoadCursorA(nullptr, IDC_CROSS));
    char title[16];
    GetWindowTextA(w, title, sizeof title);
    EXPECT_STREQ(title, "Second");
    EXPECT_EQ(USR_LogCount("CreateWindowExA"), 1);
    EXPECT_EQ(USR_LogCount("SetWindowTextA"), 1);
    EXPECT_EQ(USR_LogCount("SetCursor cross"), 1);
    const auto& log = USR_RequestLog();
    // The creation is the first entry, so the class registered in SetUp has left no line before
    // it.
    EXPECT_NE(log[0].find("title=\"First\""), std::string::npos);
    // Loading a standard cursor again gives the same handle, so handles can be compared to tell
    // cursors apart.
    EXPECT_EQ(LoadCursorA(nullptr, IDC_CROSS), LoadCursorA(nullptr, IDC_CROSS));
}

TEST_F(WindowTest, VisibilityFollowsTheParentChainAndPaintsWhenShown)
{
    HWND top = MakeWindow(WS_POPUP, 0, 0, 50, 50);
    HWND child = MakeWindow(WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, top, 1);
    EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
    MSG msg{};
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));  // hidden windows are not painted
    // ShowWindow answers whether the window was visible before, not whether it succeeded: FALSE
    // here, TRUE when it is hidden again below.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    // The child's own style never changed; it becomes visible because its parent did.
    EXPECT_TRUE(IsWindowVisible(child));
    // Showing alone makes the area due for painting, without a call to InvalidateRect. The message
    // is only looked at, not removed.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
    EXPECT_EQ(msg.hwnd, top);  // parents before children
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(top));
}

TEST_F(WindowTest, TheClassCursorIsSetWhenThePointerMovesOverTheWindow)
{
    HWND w = MakeWindow(WS_POPUP | WS_VISIBLE, 0, 0, 50, 50);
    ValidateRect(w, nullptr);
    HCURSOR cross = LoadCursorA(nullptr, IDC_CROSS);
    // The runtime's form: the cursor handle passed as a 32-bit class word.
    SetClassLongA(w, GCL_HCURSOR, LONG(reinterpret_cast<uintptr_t>(cross)));
    // The handle passed through a 32-bit LONG and must come back whole, so cursor handles have to
    // fit in that width.
    EXPECT_EQ(reinterpret_cast<HCURSOR>(GetClassLongPtrA(w, GCL_HCURSOR)), cross);
    ASSERT_EQ(USR_LoadInputScript("move 10 10\n", nullptr), 0);
    // The pointer lands inside the window, and the default handling of the move sets the class
    // cursor; the test never calls SetCursor itself.
    RunLoop();
    EXPECT_EQ(GetCursor(), cross);
    EXPECT_STREQ(USR_CursorName(GetCursor()), "cross");
    EXPECT_EQ(USR_LogCount("SetClassLongA"), 1);
    EXPECT_EQ(GetWindow(w, GW_CHILD), nullptr);
    HWND child = MakeWindow(WS_CHILD, 0, 0, 5, 5, w, 1);
    // GW_CHILD gives the first child even when it is hidden, and GW_HWNDNEXT ends with null after
    // the last sibling.
    EXPECT_EQ(GetWindow(w, GW_CHILD), child);
    EXPECT_EQ(GetWindow(child, GW_HWNDNEXT), nullptr);
}

TEST_F(WindowTest, WindowWordsAndScrollBars)
{
    HWND w = MakeWindow(WS_OVERLAPPED, 0, 0, 10, 10);
    // The setter answers the previous value, which is 0 for a new window.
    EXPECT_EQ(SetWindowLongPtrA(w, GWLP_USERDATA, 42), 0);
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 42);
    EXPECT_EQ(DWORD(GetWindowLongPtrA(w, GWL_STYLE)) & WS_CHILD, 0u);
    SetScrollRange(w, SB_HORZ, 0, 100, FALSE);
    // The answer is the old position, 0. The requested 150 lies above the range of 0 to 100 and is
    // stored as 100.
    EXPECT_EQ(SetScrollPos(w, SB_HORZ, 150, TRUE), 0);
    EXPECT_EQ(GetScrollPos(w, SB_HORZ), 100);  // kept inside the range
    // SB_BOTH covers the two bars in one call, so asking about the vertical one alone must show it
    // disabled.
    EnableScrollBar(w, SB_BOTH, ESB_DISABLE_BOTH);
    EXPECT_FALSE(USR_ScrollBarEnabled(w, SB_VERT));
}

}  // namespace
