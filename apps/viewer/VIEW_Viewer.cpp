// The viewer's session: open, load, fit, draw, write, close.
#include "VIEW_Viewer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cgmrt/CGM_Tables.h"
#include "did/didw/DIDW_Driver.h"
#include "did/didw/DIDW_Region.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"
#include "platform/user/USR_User.h"
#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Kernel.h"

static const char* const _VIEW_ClassName = "KarvelinView";

static LRESULT _VIEW_WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The device paints the background itself; erasing would wipe a drawing already made.
    if (message == WM_ERASEBKGND) return 1;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

static bool _VIEW_RegisterClass()
{
    WNDCLASSA existing{};
    if (GetClassInfoA(nullptr, _VIEW_ClassName, &existing)) return true;
    WNDCLASSA wc{};
    wc.lpfnWndProc = &_VIEW_WindowProc;
    wc.lpszClassName = _VIEW_ClassName;
    return RegisterClassA(&wc) != 0;
}

int VIEW_Open(ViewSession* session, int width, int height)
{
    *session = ViewSession{};
    if (width < 1 || height < 1 || width > VIEW_MAX_SIDE || height > VIEW_MAX_SIDE) return 1;
    if (ZI_ToolkitOpen("runtime", 0) != ZI_OK) return 1;
    DID_InitTables(nullptr, nullptr);
    RGN_InitTable();
    session->width = width;
    session->height = height;
    if (!_VIEW_RegisterClass()) return VIEW_Close(session), 1;
    session->hwnd = CreateWindowExA(0, _VIEW_ClassName, "Karvelin", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                    nullptr, nullptr, nullptr, nullptr);
    if (!session->hwnd) return VIEW_Close(session), 1;
    session->dc = GetDC(session->hwnd);
    if (!session->dc || DID_CreateDevice(&session->device) != DID_OK) return VIEW_Close(session), 1;
    if (DIDW_Open(session->device, session->hwnd, session->dc, RGB(255, 255, 255), 0, 256) != DID_OK)
        return VIEW_Close(session), 1;
    DID_SetBackground(session->device, 255, 255, 255, 1);
    if (ZI_NewWindow(&session->window) != ZI_OK) return VIEW_Close(session), 1;
    if (ZI_SetWindowPixelSize(session->window, width, height) != ZI_OK) return VIEW_Close(session), 1;
    return 0;
}

// The part of a path after its last "/" or "\".
static std::string _VIEW_BaseName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// A new sheet of the window with the properties a drawing's sheets get when it is opened.
static ZI_Sheet* _VIEW_NewSheet(ViewSession* session, int32_t type, const std::string& name, const char* path)
{
    ZI_SheetProperties p{};
    p.sheetType = type;
    p.name = const_cast<char*>(name.c_str());
    p.fileName = const_cast<char*>(path);
    p.displayColorName = const_cast<char*>("native");
    p.visible = 1;
    p.shownAsBoundary = 0;
    p.text = const_cast<char*>("native");
    p.scale = 1.0f;
    p.word = 1;
    ZI_Sheet* sheet = nullptr;
    if (ZI_CreateSheet(session->window, nullptr, &p, &sheet) != ZI_OK) return nullptr;
    return sheet;
}

// The picture's background becomes the window's and the device's.
static void _VIEW_TakeBackground(ViewSession* session, ZI_Sheet* sheet)
{
    ColorEntry* colour = nullptr;
    if (ZI_GetSheetBackground(sheet, &colour) != ZI_OK || !colour) return;
    ZI_WindowProperties p{};
    p.background = colour;
    ZI_PutWindowProperties(session->window, &p, ZI_WIN_PROP_BACKGROUND);
    DID_SetBackground(session->device, colour->red, colour->green, colour->blue, 1);
}

// The sheet type of a picture: its own layer, else base for the first and overlay for the
// others (a window holds one base sheet).
static int32_t _VIEW_SheetType(int32_t layer, int sheetIndex)
{
    if (layer >= ZI_SHEET_BASE && layer <= ZI_SHEET_HOTSPOT) return layer;
    return sheetIndex == 0 ? ZI_SHEET_BASE : ZI_SHEET_OVERLAY;
}

int VIEW_LoadFile(ViewSession* session, const char* path)
{
    if (!session->window || !path) return 1;
    int32_t layer = 4;
    std::string name;
    if (ZI_InquireFirstPicture(path, &layer, &name) != ZI_OK) {
        // The opening below fails the same way and says so; its messages are the ones kept.
        layer = 4;
        ERR_Clear();
    }
    if (name.empty()) name = _VIEW_BaseName(path);
    ZI_Sheet* sheet = _VIEW_NewSheet(session, _VIEW_SheetType(layer, 0), name, path);
    if (!sheet) return 1;
    if (ZI_OpenComposite(path, sheet, nullptr, nullptr) != ZI_OK) {
        ZI_DestroyObject(sheet);
        ZI_CloseComposite();
        return 1;
    }
    for (;;) {
        int32_t nextLayer = 4;
        std::string nextName;
        if (ZI_LoadNextPicture(path, sheet, nullptr, nullptr, &nextLayer, &nextName) != ZI_OK) {
            ZI_DestroyObject(sheet);
            ZI_CloseComposite();
            return 1;
        }
        ZI_SetSheetModified(sheet, 0);
        if (session->sheetCount++ == 0) _VIEW_TakeBackground(session, sheet);
        if (nextName.empty()) break;
        sheet = _VIEW_NewSheet(session, _VIEW_SheetType(nextLayer, session->sheetCount), nextName, path);
        if (!sheet) {
            ZI_CloseComposite();
            return 1;
        }
    }
    ZI_CloseComposite();
    return 0;
}

int VIEW_FitToDrawing(ViewSession* session)
{
    if (!session->window) return 1;
    DidPair minimum, maximum;
    if (ZI_GetWindowExtent(session->window, &minimum, &maximum) != ZI_OK) return 1;
    const double w = std::fabs(maximum.x - minimum.x), h = std::fabs(maximum.y - minimum.y);
    const double pw = session->width, ph = session->height;
    // A few pixels of margin on every side: strokes and edges that lie on the extent are drawn
    // whole instead of being cut by the picture's border.
    const double margin = std::min(VIEW_FIT_MARGIN, std::min(pw, ph) / 4.0);
    const double unitsPerPixel = std::max(w / (pw - 2 * margin), h / (ph - 2 * margin));
    ZI_WindowProperties p{};
    p.viewWidth = static_cast<float>(unitsPerPixel * pw);
    if (!(p.viewWidth > 0.0f)) p.viewWidth = 10.0f;
    p.viewCentreX = static_cast<float>((minimum.x + maximum.x) / 2.0);
    p.viewCentreY = static_cast<float>((minimum.y + maximum.y) / 2.0);
    return ZI_PutWindowProperties(session->window, &p, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE);
}

int VIEW_Draw(ViewSession* session)
{
    if (!session->device || !session->window) return 1;
    return ZI_DisplayObject(session->device, session->window, 0, 0, 1, nullptr);
}

const GDI_Surface* VIEW_Surface(const ViewSession* session)
{
    return session->hwnd ? USR_WindowSurface(session->hwnd) : nullptr;
}

int VIEW_WritePng(const ViewSession* session, const char* path)
{
    if (!session->hwnd || !path) return 1;
    return USR_WriteWindowPng(session->hwnd, path) == 0 ? 0 : 1;
}

void VIEW_Close(ViewSession* session)
{
    if (session->device) DID_DestroyDevice(session->device);
    if (session->dc) ReleaseDC(session->hwnd, session->dc);
    if (session->hwnd) DestroyWindow(session->hwnd);
    ZI_ToolkitClose();
    *session = ViewSession{};
}

// Every message of the error stack, one per line, then the stack emptied.
static void _VIEW_ShowErrors()
{
    ErrorEntry* entries = nullptr;
    int count = 0;
    ERR_GetAll(&entries, &count);
    for (int i = 0; i < count; ++i)
        if (entries[i].message) std::fprintf(stderr, "%s\n", entries[i].message);
    ERR_Clear();
}

// One line per kind of element that the drawing holds but the system does not draw.
static void _VIEW_ShowSkipped()
{
    for (int32_t e = 0; e < CGM_ELEMENT_COUNT; ++e)
        if (const uint32_t n = ZLK_SkippedDrawingElements(e))
            std::fprintf(stderr, "skipped %u %s element%s\n", n, CgmElementTable[e].keyword, n == 1 ? "" : "s");
}

int VIEW_Run(const ViewOptions& options)
{
    ViewSession session;
    ERR_Clear();
    if (VIEW_Open(&session, options.width, options.height) != 0) {
        std::fprintf(stderr, "Unable to open a %dx%d window\n", options.width, options.height);
        return 1;
    }
    if (VIEW_LoadFile(&session, options.file.c_str()) != 0) {
        // The failure first, then the reasons the load collected (what failed and where).
        std::fprintf(stderr, "Can't open CGM file '%.1000s'\n", options.file.c_str());
        _VIEW_ShowErrors();
        VIEW_Close(&session);
        return 1;
    }
    // What the load passed over (attributes it could not read, kinds of elements it does not
    // draw) is said, though the drawing opened.
    _VIEW_ShowErrors();
    _VIEW_ShowSkipped();
    VIEW_FitToDrawing(&session);
    VIEW_Draw(&session);
    errno = 0;
    const int written = VIEW_WritePng(&session, options.output.c_str());
    // The system's reason (no such folder, a folder of that name, a full disk), taken before
    // anything else can change it.
    const int reason = errno;
    VIEW_Close(&session);
    if (written != 0) {
        if (reason != 0)
            std::fprintf(stderr, "Unable to write %s: %s\n", options.output.c_str(), std::strerror(reason));
        else
            std::fprintf(stderr, "Unable to write %s\n", options.output.c_str());
        return 1;
    }
    return 0;
}
