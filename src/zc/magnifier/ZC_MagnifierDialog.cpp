// The magnifier dialog: its template (the picture frame and a Close button) and its procedure,
// which keeps the picture fitted to the dialog's size, keeps the dialog wide enough for its
// buttons and closes the magnifier.
#include <algorithm>

#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/magnifier/ZC_Magnifier.h"
#include "zc/window/ZC_Window.h"

namespace {

const USR_DialogItem kMagnifierItems[] = {
    {"Button", "Close", ZC_MAGNIFIER_CLOSE, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 78, 180, 50, 14},
    {"Static", "", ZC_MAGNIFIER_PICTURE, SS_BLACKFRAME | WS_VISIBLE | WS_DISABLED, 3, 4, 194, 167},
};
const USR_DialogTemplate kMagnifierTemplate = {
    ZC_MAGNIFIER_DIALOG, ZC_MAGNIFIER_CAPTION, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
    0, 0, 205, 201, "MS Sans Serif", 8, kMagnifierItems, int(sizeof(kMagnifierItems) / sizeof(kMagnifierItems[0])),
};

constexpr int kPictureMargin = 10;        // the picture's distance from the left and top edges
constexpr int kPictureWidthMargin = 20;
constexpr int kPictureHeightMargin = 50;  // room for the buttons under the picture
constexpr int kButtonRowFromBottom = 30;
// The buttons in the order they are lined up, and the gap after each.
constexpr int kButtonRow[] = {ZC_MAGNIFIER_LABEL, ZC_MAGNIFIER_FACTORS, ZC_MAGNIFIER_CLOSE, ZC_MAGNIFIER_HELP};
constexpr int kGapAfterFirst = 20, kGap = 10;

}  // namespace

void ZC_RegisterMagnifierDialog() { USR_RegisterDialogTemplate(&kMagnifierTemplate); }

static void _ZC_ActivateOwner(HWND dialog) {
    if (HWND owner = GetWindow(dialog, GW_OWNER)) PostMessageA(owner, WM_ACTIVATE, 1, 0);
}

static int _ZC_WindowWidth(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect.right - rect.left;
}

static void _ZC_MagnifierResized(HWND dialog, int width, int height) {
    // The dialog's user word keeps its last client size.
    const LONG_PTR last = GetWindowLongPtrA(dialog, DWLP_USER);
    if (width > LOWORD(uintptr_t(last)) || height > HIWORD(uintptr_t(last))) InvalidateRect(dialog, nullptr, TRUE);
    SetWindowLongPtrA(dialog, DWLP_USER, LONG_PTR(MAKELONG(WORD(width), WORD(height))));
    const int pictureWidth = std::max(0, width - kPictureWidthMargin);
    const int pictureHeight = std::max(0, height - kPictureHeightMargin);
    if (HWND picture = GetDlgItem(dialog, ZC_MAGNIFIER_PICTURE))
        MoveWindow(picture, kPictureMargin, kPictureMargin, pictureWidth, pictureHeight, TRUE);
    ZI_Window* window = ZC_GetMagnifierWindow();
    if (WindowState* state = ZC_GetWindowState(window)) {
        state->magnifier.width = pictureWidth;
        state->magnifier.height = pictureHeight;
        state->magnifier.stateBits |= ZC_MAGNIFIER_NEW_BITMAP;
    }
    int x = kPictureMargin, placed = 0;
    for (int id : kButtonRow) {
        HWND button = GetDlgItem(dialog, id);
        if (!button) continue;
        RECT rect{};
        GetWindowRect(button, &rect);
        MoveWindow(button, x, height - kButtonRowFromBottom, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        x += rect.right - rect.left + (placed++ == 0 ? kGapAfterFirst : kGap);
    }
    _ZC_ActivateOwner(dialog);
}

// The dialog may not become narrower than its buttons side by side with their margins.
static void _ZC_KeepButtonsVisible(HWND dialog, WINDOWPOS* position) {
    if (!position || (position->flags & SWP_NOSIZE)) return;
    int smallest = 2 * kPictureMargin;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgCtrlID(child) != ZC_MAGNIFIER_PICTURE) smallest += _ZC_WindowWidth(child) + kGap;
    position->cx = std::max(position->cx, smallest);
}

INT_PTR ZC_MagnifierDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // The template has no scale list or label: the picture and the Close button are all.
            return TRUE;
        case WM_SIZE:
            _ZC_MagnifierResized(dialog, LOWORD(lParam), HIWORD(lParam));
            return TRUE;
        case WM_WINDOWPOSCHANGING:
            _ZC_KeepButtonsVisible(dialog, reinterpret_cast<WINDOWPOS*>(lParam));
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case ZC_MAGNIFIER_CLOSE:
                    ZC_CloseMagnifierDialog(dialog);
                    return TRUE;
                case ZC_MAGNIFIER_HELP:
                    ZC_ShowHelpTopic(ZC_GetMagnifierWindow(), ZC_MAGNIFIER_HELP_TOPIC);
                    _ZC_ActivateOwner(dialog);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_CLOSE:
            ZC_CloseMagnifierDialog(dialog);
            return TRUE;
        case WM_LBUTTONDOWN:
            _ZC_ActivateOwner(dialog);
            return TRUE;
        default:
            return FALSE;
    }
}
