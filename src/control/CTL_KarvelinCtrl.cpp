// The control class: its runtime window, painting, mouse, menu commands and properties.
#include "control/CTL_KarvelinCtrl.h"

#include <cstdlib>
#include <iterator>

#include "control/CTL_Module.h"
#include "control/CTL_State.h"
#include "platform/kernel/KRN_File.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Window.h"
#include "zc/hotspots/ZC_Hotspots.h"
#include "zc/menus/ZC_MenuCommands.h"
#include "zc/menus/ZC_MenuCommands.h"
#include "zc/menus/ZC_MenuConfig.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/menus/ZC_Menus.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowclose/ZC_WindowClose.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {
constexpr int kRedlineMenuMode = 3;
constexpr int kRedlineStateMode = 1;
}  // namespace

// The "%i" conversion takes its base from the digits: "600" gives 600, "0x10" gives 16 and "010"
// gives 8. The height is tried only after the width was read, so a file holding "800 x" sets the
// width to 800 and keeps the height. True says only that the file opened.
bool CTL_ReadSizeFile(const char* path)
{
    std::FILE* file = KRN_FileOpen(path, "r");
    if (!file) return false;
    int value = 0;
    if (std::fscanf(file, "%i", &value) == 1) {
        CTL_State().sharedWidth = value;
        if (std::fscanf(file, "%i", &value) == 1) CTL_State().sharedHeight = value;
    }
    std::fclose(file);
    return true;
}

// Identifiers between the ranges belong to nobody: 30500 is above 29999 and below 31000, so it
// gives CTL_ROUTE_NONE, while 31899 is still a link and 31900 is a menu item again. The identifier
// is unsigned, so the first range needs no lower bound.
CtlCommandRoute CTL_RouteOf(UINT id)
{
    if (id <= CTL_MENU_LAST || (id >= CTL_ITEM_FIRST && id <= CTL_ITEM_LAST)) return CTL_ROUTE_MENU;
    if (id >= CTL_LINK_FIRST && id <= CTL_LINK_LAST) return CTL_ROUTE_LINK;
    return CTL_ROUTE_NONE;
}

CKarvelinCtrl::CKarvelinCtrl()
{
    // The file is read again for each new control, and before the size is used. When it cannot be
    // opened, the control starts with the size the process already shares.
    CTL_ReadSizeFile(CTL_SIZE_FILE);
    SetInitialSize(CTL_State().sharedWidth, CTL_State().sharedHeight);
}

CKarvelinCtrl::~CKarvelinCtrl()
{
    // The runtime window goes with its control: nothing may draw into a window that is gone.
    // The redlines drawn in it go to their files first, as closing a redline sheet writes them:
    // a person who closes the viewer keeps what they drew.
    if (window_) {
        ZC_SaveModifiedRedlines(window_);
        // The control window is one setting for the process, and each control that initializes its
        // window takes it over. It is cleared only while it still names this window, so closing an
        // older control leaves a newer one's setting alone.
        if (ZC_GetControlWindow() == window_) ZC_SetControlWindow(nullptr);
        ZC_CloseOneWindow(window_);
        window_ = nullptr;
        // The download is a member and is destroyed after this body has run, so it must not keep a
        // pointer to the closed window.
        download_.SetWindowId(nullptr);
    }
}

int CKarvelinCtrl::OnCreate(const CREATESTRUCTA* create)
{
    if (COleControl::OnCreate(create) == -1) return -1;
    HWND handle = GetSafeHwnd();
    window_ = NewRuntimeWindow(handle);
    // Creation still succeeds without a runtime window. The control then lives with a null
    // window_, which the destructor and OnSize check for.
    if (!window_) return 0;
    ZC_SetCurrentWindow(window_);
    download_.SetWindowId(window_);
    SetRectInContainer(RECT{0, 0, CTL_State().sharedWidth, CTL_State().sharedHeight});
    SetControlSize(CTL_State().sharedWidth, CTL_State().sharedHeight);
    InitControlWindow(handle, window_, CTL_State().sharedWidth, CTL_State().sharedHeight);
    return 0;
}

// A window without state or window data skips the matching part of the setup, and the steps after
// it still run. The menu bar needs a loaded definition, and an existing redline state is kept
// rather than replaced.
void CKarvelinCtrl::InitControlWindow(HWND handle, ZI_Window* window, int width, int height)
{
    if (WindowState* state = ZC_GetWindowState(window)) {
        state->kind = ZC_KIND_REDLINE_RUNTIME;
        state->menuDefinition = LoadMenuBarConfig(kRedlineMenuMode);
        state->fileMenuOn = 0;
        state->viewerMode = 1;
        if (RuntimeWindowData* data = state->windowData) {
            // The control has a single platform window, which serves the runtime as both host and
            // canvas.
            data->hostWindow = data->canvas = handle;
            data->windowId = window;
            if (state->menuDefinition) data->menuBar = BuildMenuBar(state->menuDefinition, nullptr, handle);
            if (!state->redlineState) ZC_NewRedlineState(kRedlineStateMode, &state->redlineState);
            ZC_SetWindowPixelSize(window, width, height);
        }
    }
    const char* const preferences[2] = {CTL_LINE_THICKNESS, CTL_TEXT_HEIGHT};
    CheckTextPreferences(preferences);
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
    // The mouse position arrives relative to the control, but the popup menu is placed on the
    // screen. With the control's client area at (100, 50), a click at (10, 20) becomes (110, 70).
    ClientToScreen(GetSafeHwnd(), &point);
    ShowPopupMenu(GetSafeHwnd(), point.x, point.y);
}

void CKarvelinCtrl::OnMouseMove(UINT flags, POINT point)
{
    OnCanvasMouseMove(GetSafeHwnd(), point.x, point.y, flags);
}

// TRUE means that the identifier lies in a known range, even when OnMenuCommand finds no text for
// it and does nothing.
BOOL CKarvelinCtrl::OnCommand(UINT id)
{
    switch (CTL_RouteOf(id)) {
    case CTL_ROUTE_MENU:
        OnMenuCommand(id);
        return TRUE;
    case CTL_ROUTE_LINK:
        OnLinkMenuCommand(id);
        return TRUE;
    case CTL_ROUTE_NONE:
        break;
    }
    return FALSE;
}

// The runtime follows the chosen link of the tracked hotspot (links counted from 31001).
void CKarvelinCtrl::OnLinkMenuCommand(UINT id) { ::OnLinkMenuCommand(GetSafeHwnd(), id); }

void CKarvelinCtrl::OnMenuCommand(UINT id)
{
    char* text = GetMenuCommandText(GetSafeHwnd(), id);
    if (!text) return;
    ExecuteMenuCommand(GetSafeHwnd(), text);
    // The text belongs to this method and is released only after the command has run with it.
    std::free(text);
}

// ---- the about box and the property page --------------------------------------------------------

static const USR_DialogItem _CTL_AboutItems[] = {
    {"Static", "", -1, SS_ICON, 11, 17, 20, 20},
    {"Static", CTL_ABOUT_TEXT, -1, SS_LEFT | WS_GROUP, 40, 10, 119, 8},
    {"Button", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE, 201, 7, 50, 14},
};
static const USR_DialogTemplate _CTL_AboutTemplate = {
    CTL_ABOUT_TEMPLATE, CTL_ABOUT_CAPTION, DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 260, 55,
    "MS Sans Serif", 8, _CTL_AboutItems, int(std::size(_CTL_AboutItems))};

static const USR_DialogItem _CTL_PageItems[] = {
    {"Static", "This page has no controls yet.", -1,
     SS_CENTER | WS_VISIBLE, 7, 25, 229, 16},
};
static const USR_DialogTemplate _CTL_PageTemplate = {
    CTL_PAGE_TEMPLATE, CTL_PAGE_CAPTION, DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 250, 62, "MS Sans Serif", 8, _CTL_PageItems,
    int(std::size(_CTL_PageItems))};

// The Escape key and the close box arrive as IDCANCEL, so they end the dialog just as the OK
// button does. The identifier passed to EndDialog becomes the result of AboutBox.
static INT_PTR _CTL_AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

INT_PTR CKarvelinCtrl::AboutBox()
{
    // The template must be registered before the dialog is created, because the dialog names it
    // only by its number.
    USR_RegisterDialogTemplate(&_CTL_AboutTemplate);
    return DialogBoxParamA(CTL_ModuleInstance(), MAKEINTRESOURCEA(CTL_ABOUT_TEMPLATE), nullptr, &_CTL_AboutProc, 0);
}

void CKarvelinPropPage::RegisterTemplate() { USR_RegisterDialogTemplate(&_CTL_PageTemplate); }

HRESULT CKarvelinCtrl::OnInvoke(int32_t dispid)
{
    if (dispid != CTL_DISPID_ABOUTBOX) return DISP_E_MEMBERNOTFOUND;
    AboutBox();
    return S_OK;
}

// A null page only asks whether there is a property page.
BOOL CKarvelinCtrl::GetPropertyPage(CLSID* page) const
{
    if (page) *page = CTL_CLSID_KarvelinPropPage;
    return TRUE;
}

// A side of zero or less keeps the last pixel size, and so does a call made while there is no
// runtime window.
void CKarvelinCtrl::OnSize(int width, int height)
{
    // The runtime fits and hit-tests in the window's pixels: they follow the container's size.
    if (window_ && width > 0 && height > 0) ZC_SetWindowPixelSize(window_, width, height);
}

// The failure and its reason are filled in whatever the state, and either pointer may be null. A
// binding that stopped with an error also gives READYSTATE_COMPLETE, so a caller must look at the
// failure to tell it from success.
LONG CKarvelinCtrl::GetReadyState(HRESULT* failure, std::string* reason) const
{
    if (failure) *failure = download_.FailureResult();
    if (reason) *reason = download_.FailureText();
    if (download_.GetUrl().empty()) return READYSTATE_UNINITIALIZED;
    if (download_.BindingUnderWay()) return READYSTATE_LOADING;
    return READYSTATE_COMPLETE;
}

// Every message ends with a line break, the last one too; no messages give an empty string.
std::string CKarvelinCtrl::GetDataMessages() const
{
    std::string lines;
    for (const std::string& message : download_.Messages()) lines += message + "\n";
    return lines;
}

void CKarvelinCtrl::DoPropExchange(CPropExchange* exchange)
{
    ExchangeVersion(exchange, OLE_MAKE_VERSION(1, 0), TRUE);
    ExchangeDataPath(exchange, "FileName", &download_);
    // This closes the exchange of data paths, so a further data path property must be exchanged
    // before it.
    EndDataPathExchange(exchange);
}

void CKarvelinCtrl::OnDataPathsReady(int loading) { StartDataPath(&download_, loading); }
