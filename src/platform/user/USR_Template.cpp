// Dialogs from built-in templates and the two control classes they use ("Button", "Static").
#include <algorithm>
#include <string>

#include "platform/gdi/GDI_Gdi.h"
#include "platform/kernel/KRN_Error.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_State.h"
#include "platform/user/USR_Window.h"

// Builds dialogs from registered templates and runs modal ones to their end without a message
// loop. CreateDialogParamA finds the template by number, turns its dialog units into pixels, makes
// the frame and the controls, and sends WM_INITDIALOG. DialogBoxParamA shows that window, takes
// one scripted reply, presses the button it names and reads the result that EndDialog stored.
// DefDlgProcA offers messages to the caller's procedure before the default handling. Two window
// properties link these steps: one holds the template for later unit conversion, the other marks a
// dialog that has ended.
static const char* const _USR_DialogClass = "#32770";
static const int _USR_DialogResult = 24;  // our own dialog word, after DWLP_USER: the EndDialog result
static const DWORD _USR_ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// ---- controls -----------------------------------------------------------------------------------

static void _USR_Click(HWND button)
{
    // The identifier travels in the low word and BN_CLICKED in the high one. The send is
    // synchronous and the parent may destroy the button meanwhile, so the callers do not touch the
    // window afterwards.
    SendMessageA(GetParent(button), WM_COMMAND, WPARAM(MAKELONG(WORD(GetDlgCtrlID(button)), BN_CLICKED)),
                 reinterpret_cast<LPARAM>(button));
}

static LRESULT _USR_ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_LBUTTONDOWN:
        SetCapture(hwnd);
        return 0;
    case WM_LBUTTONUP: {
        // Must be read before ReleaseCapture, which gives up the very capture being tested.
        const bool captured = GetCapture() == hwnd;
        ReleaseCapture();
        RECT client{};
        GetClientRect(hwnd, &client);
        // Under capture the pointer can be left of or above the button, so the halves are read as
        // signed: 0xFFFB is -5, not 65531.
        const POINT at{int16_t(LOWORD(uintptr_t(lParam))), int16_t(HIWORD(uintptr_t(lParam)))};
        // A click counts when the button is let go over the button it was pressed on.
        if (captured && at.x >= 0 && at.y >= 0 && at.x < client.right && at.y < client.bottom)
            _USR_Click(hwnd);
        return 0;
    }
    case WM_KEYUP:
        if (wParam == WPARAM(VK_SPACE))
            _USR_Click(hwnd);
        return 0;
    default:
        if (message == BM_CLICK) {
            _USR_Click(hwnd);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

static LRESULT _USR_StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    // The BeginPaint and EndPaint pair runs even when nothing is drawn, because it is what clears
    // the update area; without it WM_PAINT would keep coming.
    PAINTSTRUCT paint;
    HDC hdc = BeginPaint(hwnd, &paint);
    if (hdc && (DWORD(GetWindowLongPtrA(hwnd, GWL_STYLE)) & 0x1F) == SS_BLACKFRAME) {
        RECT r{};
        GetClientRect(hwnd, &r);
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        // Four strips one pixel thick. Right and bottom are exclusive, so in a client area 100
        // wide the right edge covers only x = 99.
        const RECT edges[] = {{r.left, r.top, r.right, r.top + 1},
                              {r.left, r.bottom - 1, r.right, r.bottom},
                              {r.left, r.top, r.left + 1, r.bottom},
                              {r.right - 1, r.top, r.right, r.bottom}};
        for (const RECT& edge : edges)
            FillRect(hdc, &edge, black);
    }
    EndPaint(hwnd, &paint);
    return 0;
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Null until CreateDialogParamA stores the procedure, so messages sent while the frame is
    // being created get the default handling.
    DLGPROC proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
    if (proc) {
        // Cleared before each call, so a result left by an earlier message is not returned for
        // this one.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(dialog, message, wParam, lParam);
        // A non-zero return means handled, and the real answer is then in DWLP_MSGRESULT.
        // WM_INITDIALOG is the exception: its return value itself tells whether the default focus
        // is wanted.
        if (handled)
            return message == WM_INITDIALOG ? handled : GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
    if (message == WM_CLOSE) {
        // Closing a dialog is its Cancel command; the procedure decides whether it ends.
        SendMessageA(dialog, WM_COMMAND, WPARAM(IDCANCEL), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return 0;
    }
    if (message == WM_INITDIALOG)
        return 0;
    return DefWindowProcA(dialog, message, wParam, lParam);
}

// Registers each class only when the name is unknown, so a class the program already registered
// under that name stays in use. Running it for every dialog also brings the classes back after the
// class table was cleared.
static void _USR_EnsureClasses()
{
    WNDCLASSA info{};
    if (!GetClassInfoA(nullptr, _USR_DialogClass, &info)) {
        WNDCLASSA dialog{};
        dialog.lpfnWndProc = &DefDlgProcA;
        // Room for four 8-byte words; the last one, at _USR_DialogResult, ends at 24 + 8 = 32, so
        // a smaller value would leave no place for the result.
        dialog.cbWndExtra = 32;
        // A system colour number plus one may stand in for a brush; the added one keeps colour 0
        // apart from a null brush.
        dialog.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        dialog.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        dialog.lpszClassName = _USR_DialogClass;
        RegisterClassA(&dialog);
    }
    if (!GetClassInfoA(nullptr, "Button", &info)) {
        WNDCLASSA button{};
        button.lpfnWndProc = &_USR_ButtonProc;
        button.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_BTNFACE + 1));
        button.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        button.lpszClassName = "Button";
        RegisterClassA(&button);
    }
    if (!GetClassInfoA(nullptr, "Static", &info)) {
        WNDCLASSA label{};
        label.lpfnWndProc = &_USR_StaticProc;
        label.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        label.lpszClassName = "Static";
        RegisterClassA(&label);
    }
}

// ---- templates and dialog units -----------------------------------------------------------------

void USR_RegisterDialogTemplate(const USR_DialogTemplate* dialog)
{
    if (!dialog)
        return;
    auto& templates = USR_State().dialogTemplates;
    for (auto& known : templates)
        if (known->id == dialog->id) {
            known = dialog;
            return;
        }
    templates.push_back(dialog);
}

static const USR_DialogTemplate* _USR_FindTemplate(LPCSTR name)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(name);
    if (!name || value >= 0x10000)
        return nullptr;  // only numbered templates are built in
    for (const USR_DialogTemplate* known : USR_State().dialogTemplates)
        if (uintptr_t(known->id) == value)
            return known;
    return nullptr;
}

// A dialog unit is a quarter of the base width across and an eighth of the base height down. A
// width of 40 units is 40 * 6 / 4 = 60 pixels with a font set and 40 * 8 / 4 = 80 without.
static POINT _USR_BaseUnits(const USR_DialogTemplate* dialog)
{
    if (dialog && dialog->font)
        return {6, 13};
    return {8, 16};
}

// a * b / c rounded to the nearest integer, halves away from zero, as the platform's MulDiv.
static int _USR_MulDiv(int a, int b, int c)
{
    // The wide product cannot overflow. Division truncates towards zero, so half the divisor is
    // added with the product's sign: 5 * 6 / 4 gives 32 / 4 = 8, and -5 gives -8. This expects a
    // positive c; the callers pass 4 and 8.
    const long long product = (long long)a * b;
    return int(product >= 0 ? (product + c / 2) / c : (product - c / 2) / c);
}

static RECT _USR_UnitsToPixels(const USR_DialogTemplate* dialog, RECT units)
{
    const POINT base = _USR_BaseUnits(dialog);
    return {_USR_MulDiv(units.left, base.x, 4), _USR_MulDiv(units.top, base.y, 8), _USR_MulDiv(units.right, base.x, 4),
            _USR_MulDiv(units.bottom, base.y, 8)};
}

static const USR_DialogTemplate* _USR_TemplateOf(HWND dialog)
{
    // Null for a window not made by CreateDialogParamA; _USR_BaseUnits then falls back to 8 by 16.
    return reinterpret_cast<const USR_DialogTemplate*>(GetPropA(dialog, "#DialogTemplate"));
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    if (!rect || !IsWindow(dialog))
        return FALSE;
    *rect = _USR_UnitsToPixels(_USR_TemplateOf(dialog), *rect);
    return TRUE;
}

// ---- dialogs ------------------------------------------------------------------------------------

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    const USR_DialogTemplate* dialog = _USR_FindTemplate(templateName);
    if (!dialog) {
        SetLastError(_USR_ERROR_RESOURCE_NAME_NOT_FOUND);
        USR_Log("CreateDialogParamA " + std::to_string(reinterpret_cast<uintptr_t>(templateName)) + ": no such template");
        return nullptr;
    }
    _USR_EnsureClasses();
    // WS_VISIBLE is held back so that the dialog does not appear before its controls exist and
    // WM_INITDIALOG has run; the end of this function shows it.
    const DWORD style = (dialog->style & ~WS_VISIBLE) | ((dialog->style & WS_CHILD) ? 0 : WS_POPUP) |
                        ((dialog->style & DS_MODALFRAME) ? WS_DLGFRAME : 0);
    // The template gives the client size. Adding the frame can move left and top below zero, which
    // is why the size is taken as differences later on.
    RECT frame = _USR_UnitsToPixels(dialog, {0, 0, dialog->cx, dialog->cy});
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    const RECT at = _USR_UnitsToPixels(dialog, {dialog->x, dialog->y, 0, 0});
    POINT origin{at.left, at.top};
    // A popup is placed in screen coordinates while the template counts from the owner's client
    // area; a child dialog already uses its parent's coordinates.
    if (owner && !(dialog->style & WS_CHILD))
        ClientToScreen(owner, &origin);
    HWND hwnd = CreateWindowExA(0, _USR_DialogClass, dialog->caption, style, origin.x, origin.y,
                                frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, nullptr);
    if (!hwnd)
        return nullptr;
    USR_Log("CreateDialogParamA " + std::to_string(dialog->id) + " \"" + (dialog->caption ? dialog->caption : "") + "\"");
    SetPropA(hwnd, "#DialogTemplate", const_cast<USR_DialogTemplate*>(dialog));
    SetWindowLongPtrA(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    HWND first = nullptr;
    // The dialog procedure is in place by now and may destroy the window, so its life is checked
    // again before each control and after each later step.
    for (int i = 0; i < dialog->itemCount && IsWindow(hwnd); ++i) {
        const USR_DialogItem& item = dialog->items[i];
        // Both corners are converted and the size is their difference, so controls that touch in
        // units also touch in pixels. With base width 6, x = 5 and cx = 5 give edges 8 and 15, a
        // width of 7, where converting cx alone would give 8 and overlap the neighbour.
        const RECT box = _USR_UnitsToPixels(dialog, {item.x, item.y, item.x + item.cx, item.y + item.cy});
        HWND control = CreateWindowExA(0, item.className, item.text, item.style | WS_CHILD, box.left, box.top,
                                       box.right - box.left, box.bottom - box.top, hwnd,
                                       reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, nullptr);
        if (!control) {
            USR_Log("CreateDialogParamA " + std::to_string(dialog->id) + ": control " + std::to_string(item.id) +
                    " of class \"" + (item.className ? item.className : "") + "\" not made");
            // One control that cannot be made is logged and left out; the dialog goes on without
            // it.
            continue;
        }
        if (!first && (item.style & WS_TABSTOP))
            first = control;
    }
    if (!IsWindow(hwnd))
        return nullptr;
    // The procedure gets the first tab stop in wParam. A non-zero answer puts the focus there, and
    // zero leaves the focus as the procedure set it.
    if (SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first)
        SetFocus(first);
    if (IsWindow(hwnd) && (dialog->style & WS_VISIBLE))
        ShowWindow(hwnd, SW_SHOWNORMAL);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

static bool _USR_IsDialog(HWND hwnd)
{
    // A longer class name is cut to 15 characters and still cannot equal the six of the dialog
    // class.
    char name[16];
    return GetClassNameA(hwnd, name, sizeof name) && std::string(name) == _USR_DialogClass;
}

static const char* const _USR_EndedProperty = "#DialogEnded";

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    if (!_USR_IsDialog(dialog))
        return FALSE;
    // Only records the result and hides the window; DialogBoxParamA reads the word and destroys
    // the dialog afterwards. The separate property is needed because 0 is a valid result and could
    // not mark the end by itself.
    SetWindowLongPtrA(dialog, _USR_DialogResult, result);
    SetPropA(dialog, _USR_EndedProperty, dialog);
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

// The reply's button pressed as a person would: the control's click when the dialog has one of
// that identifier, else the command it would send.
static void _USR_PressDialogButton(HWND dialog, int id)
{
    HWND button = GetDlgItem(dialog, id);
    if (button)
        SendMessageA(button, BM_CLICK, 0, 0);
    else
        SendMessageA(dialog, WM_COMMAND, WPARAM(MAKELONG(WORD(id), BN_CLICKED)), 0);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param)
{
    HWND dialog = CreateDialogParamA(instance, templateName, owner, proc, param);
    if (!dialog)
        return -1;
    const USR_DialogTemplate* shown = _USR_TemplateOf(dialog);
    const std::string caption = shown && shown->caption ? shown->caption : "";
    const std::string request = "DialogBoxParamA " + std::to_string(shown ? shown->id : 0) + " \"" + caption + "\"";
    // The owner takes no input while its modal dialog is up.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOWNORMAL);
    int answer = IDCANCEL;
    const bool answered = USR_TakeDialogReply(caption.c_str(), &answer);
    USR_Log(answered ? request + " answer=" + std::to_string(answer) : "unanswered " + request);
    if (answered)
        _USR_PressDialogButton(dialog, answer);
    else if (IsWindow(dialog) && !GetPropA(dialog, _USR_EndedProperty))
        SendMessageA(dialog, WM_CLOSE, 0, 0);  // the safe default: the dialog is closed (cancel)
    // Nobody is there to press anything else: a dialog that did not end on its answer ends
    // with cancel rather than wait for ever.
    if (IsWindow(dialog) && !GetPropA(dialog, _USR_EndedProperty)) {
        USR_Log("unanswered " + request + ": the dialog did not end on its answer");
        EndDialog(dialog, IDCANCEL);
    }
    // Read before DestroyWindow, since the stored word goes with the window. A dialog that its own
    // procedure destroyed counts as cancelled.
    const INT_PTR result = IsWindow(dialog) ? INT_PTR(GetWindowLongPtrA(dialog, _USR_DialogResult)) : IDCANCEL;
    if (IsWindow(dialog)) {
        RemovePropA(dialog, _USR_EndedProperty);
        DestroyWindow(dialog);
    }
    // The owner may have been destroyed while the answer was handled, so it is checked again.
    if (ownerWasEnabled && IsWindow(owner))
        EnableWindow(owner, TRUE);
    return result;
}
