// The control class: its runtime window, painting, mouse, menu commands and properties.
#include "control/CTL_KarvelinCtrl.h"

#include <cstdlib>

#include "commands/menu/ZC_MenuConfig.h"
#include "commands/menu/ZC_MenuSensitivity.h"
#include "platform/kernel/KRN_File.h"
#include "platform/user/USR_Window.h"
#include "zc/seams/ZC_CommandSeam.h"
#include "zc/seams/ZC_ControlSeam.h"
#include "zc/seams/ZC_RuntimeSeam.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {
int g_width = CTL_DEFAULT_SIDE;
int g_height = CTL_DEFAULT_SIDE;
constexpr int kRedlineMenuMode = 3;
constexpr int kRedlineStateMode = 1;
}  // namespace

void CTL_GetSharedSize(int* width, int* height)
{
    if (width) *width = g_width;
    if (height) *height = g_height;
}

void CTL_ResetSharedSize() { g_width = g_height = CTL_DEFAULT_SIDE; }

bool CTL_ReadSizeFile(const char* path)
{
    std::FILE* file = KRN_FileOpen(path, "r");
    if (!file) return false;
    int value = 0;
    if (std::fscanf(file, "%i", &value) == 1) {
        g_width = value;
        if (std::fscanf(file, "%i", &value) == 1) g_height = value;
    }
    std::fclose(file);
    return true;
}

CtlCommandRoute CTL_RouteOf(UINT id)
{
    if (id <= CTL_MENU_LAST || (id >= CTL_ITEM_FIRST && id <= CTL_ITEM_LAST)) return CTL_ROUTE_MENU;
    if (id >= CTL_LINK_FIRST && id <= CTL_LINK_LAST) return CTL_ROUTE_LINK;
    return CTL_ROUTE_NONE;
}

CKarvelinCtrl::CKarvelinCtrl()
{
    CTL_ReadSizeFile(CTL_SIZE_FILE);
    SetInitialSize(g_width, g_height);
}

CKarvelinCtrl::~CKarvelinCtrl()
{
    // The runtime window goes with its control: nothing may draw into a window that is gone.
    if (window_) {
        if (ZC_GetControlWindow() == window_) ZC_SetControlWindow(nullptr);
        ZC_CloseOneWindow(window_);
        window_ = nullptr;
        download_.SetWindowId(nullptr);
    }
}

int CKarvelinCtrl::OnCreate(const CREATESTRUCTA* create)
{
    if (COleControl::OnCreate(create) == -1) return -1;
    HWND handle = GetSafeHwnd();
    window_ = NewRuntimeWindow(handle);
    if (!window_) return 0;
    ZC_SetCurrentWindow(window_);
    download_.SetWindowId(window_);
    SetRectInContainer(RECT{0, 0, g_width, g_height});
    SetControlSize(g_width, g_height);
    InitControlWindow(handle, window_, g_width, g_height);
    return 0;
}

void CKarvelinCtrl::InitControlWindow(HWND handle, ZI_Window* window, int width, int height)
{
    if (WindowState* state = ZC_GetWindowState(window)) {
        state->kind = ZC_KIND_REDLINE_RUNTIME;
        state->menuDefinition = LoadMenuBarConfig(kRedlineMenuMode);
        state->fileMenuOn = 0;
        state->viewerMode = 1;
        if (RuntimeWindowData* data = state->windowData) {
            data->hostWindow = data->canvas = handle;
            data->windowId = window;
            if (state->menuDefinition) data->menuBar = BuildMenuBar(handle, state->menuDefinition, nullptr);
            state->redlineState = ZC_NewRedlineState(window, kRedlineStateMode);
            ZC_SetWindowPixelSize(window, width, height);
        }
    }
    CheckTextPreferences(CTL_LINE_THICKNESS, CTL_TEXT_HEIGHT);
    SetWindowIdProperty(handle, window);
    ZC_UpdateMenuSensitivity(window);
    ZC_SetControlWindow(window);
}

void CKarvelinCtrl::OnDraw(HDC dc, const RECT&, const RECT&) { download_.RedrawIntoDC(dc); }

void CKarvelinCtrl::OnLButtonDown(UINT flags, POINT point)
{
    OnCanvasButtonDown(GetSafeHwnd(), 0, point.x, point.y, flags);
}

void CKarvelinCtrl::OnRButtonDown(UINT, POINT point)
{
    ClientToScreen(GetSafeHwnd(), &point);
    ShowPopupMenu(GetSafeHwnd(), point.x, point.y);
}

void CKarvelinCtrl::OnMouseMove(UINT flags, POINT point)
{
    OnCanvasMouseMove(GetSafeHwnd(), point.x, point.y, flags);
}

BOOL CKarvelinCtrl::OnCommand(UINT id)
{
    switch (CTL_RouteOf(id)) {
    case CTL_ROUTE_MENU:
        OnMenuCommand(id);
        return TRUE;
    case CTL_ROUTE_LINK:
        OnLinkMenuCommand(GetSafeHwnd(), id);
        return TRUE;
    case CTL_ROUTE_NONE:
        break;
    }
    return FALSE;
}

void CKarvelinCtrl::OnMenuCommand(UINT id)
{
    char* text = GetMenuCommandText(GetSafeHwnd(), id);
    if (!text) return;
    ExecuteMenuCommand(GetSafeHwnd(), text);
    std::free(text);
}

void CKarvelinCtrl::AboutBox() {}

void CKarvelinCtrl::DoPropExchange(CPropExchange* exchange)
{
    ExchangeVersion(exchange, OLE_MAKE_VERSION(1, 0), TRUE);
    ExchangeDataPath(exchange, "FileName", &download_);
    EndDataPathExchange(exchange);
}

void CKarvelinCtrl::OnDataPathsReady(int loading) { StartDataPath(&download_, loading); }
