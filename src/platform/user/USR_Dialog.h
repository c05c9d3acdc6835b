// Menus, popup menus, message boxes, the open- and save-file dialogs and help. Nothing is shown
// to a person here: the choices come from the reply script (USR_Script.h), a request without a
// reply takes the safe default (cancel, "no") and every request is logged. A presenter may later
// show them for real.
#pragma once

#include "platform/user/USR_Types.h"

// ---- menu flags and constants -------------------------------------------------------------------
constexpr UINT MF_STRING = 0x0000;      // a text item
constexpr UINT MF_BYCOMMAND = 0x0000;   // the item is named by its identifier
constexpr UINT MF_ENABLED = 0x0000;     // the item can be chosen
constexpr UINT MF_UNCHECKED = 0x0000;   // no check mark
constexpr UINT MF_GRAYED = 0x0001;      // greyed: cannot be chosen
constexpr UINT MF_DISABLED = 0x0002;    // disabled: cannot be chosen
constexpr UINT MF_CHECKED = 0x0008;     // check mark
constexpr UINT MF_POPUP = 0x0010;       // the identifier argument is a sub-menu handle
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_BYPOSITION = 0x0400;  // the item is named by its position
constexpr UINT MF_SEPARATOR = 0x0800;   // a separator line
constexpr UINT MF_HELP = 0x4000;        // right-aligned help item of a menu bar
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_NONOTIFY = 0x0080;   // no WM_COMMAND
constexpr UINT TPM_RETURNCMD = 0x0100;  // answer the chosen identifier instead of posting WM_COMMAND
constexpr UINT USR_MENU_ERROR = 0xFFFFFFFFu;  // answer of menu queries that fail (-1)

// ---- menus --------------------------------------------------------------------------------------
HMENU CreateMenu();                                                    // an empty menu bar
HMENU CreatePopupMenu();                                               // an empty popup menu
BOOL DestroyMenu(HMENU menu);                                          // destroys it and its sub-menus
BOOL IsMenu(HMENU menu);                                               // a live menu
BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text);  // adds an item at the end
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);               // removes an item, keeping its sub-menu
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);                // MF_ENABLED / MF_GRAYED / MF_DISABLED; the old state or -1
UINT GetMenuState(HMENU menu, UINT item, UINT flags);                  // the item's flags, -1 when absent
int GetMenuItemCount(HMENU menu);                                      // items, -1 for a bad menu
UINT GetMenuItemID(HMENU menu, int position);                          // the identifier, -1 for a sub-menu or none
HMENU GetSubMenu(HMENU menu, int position);                            // the sub-menu at a position
int GetMenuStringA(HMENU menu, UINT item, LPSTR out, int size, UINT flags);  // the item's text; its length
BOOL SetMenu(HWND hwnd, HMENU menu);                                   // attaches a menu bar to a top-level window (changes its client area)
HMENU GetMenu(HWND hwnd);                                              // the window's menu bar
BOOL DrawMenuBar(HWND hwnd);                                           // redraws the menu bar (logged)
// Shows a popup menu: the reply script chooses. With TPM_RETURNCMD it answers the chosen
// identifier (0 for none); otherwise it posts WM_COMMAND to owner and answers TRUE when an item
// was chosen.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

// ---- message boxes ------------------------------------------------------------------------------
constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONERROR = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONWARNING = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr UINT MB_SETFOREGROUND = 0x10000;
constexpr UINT MB_TOPMOST = 0x40000;
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
// A message box: the reply script's answer when it is one of the box's buttons, else the safe
// default (OK for MB_OK, "no" for MB_YESNO, cancel or abort for the others).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// ---- the open- and save-file dialogs ------------------------------------------------------------
typedef UINT_PTR (*LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);  // dialog hook (not called)
// The open-file dialog's record, field for field as the system fills it.
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;        // pairs of NUL-terminated texts, ending with an empty one
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    LPSTR lpstrFile;           // in: the initial name; out: the chosen path
    DWORD nMaxFile;            // size of lpstrFile
    LPSTR lpstrFileTitle;      // out: the name without its folder (may be null)
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;          // out: offset of the name in lpstrFile
    WORD nFileExtension;       // out: offset of the extension in lpstrFile (0 for none)
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
// The open-file dialog: the next "openfile" reply; FALSE for a cancel, no reply, or a path that
// does not fit lpstrFile (CommDlgExtendedError then answers FNERR_BUFFERTOOSMALL).
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);  // the save-file dialog, answered the same way
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;
DWORD CommDlgExtendedError();               // 0, or the reason of the last dialog failure

// ---- help ---------------------------------------------------------------------------------------
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_KEY = 0x0101;
BOOL WinHelpA(HWND owner, LPCSTR helpFile, UINT command, UINT_PTR data);  // logged; answers TRUE

// ---- dialogs from built-in templates ------------------------------------------------------------
// A dialog procedure: answers TRUE for a message it handled (the result then is DWLP_MSGRESULT).
typedef INT_PTR (*DLGPROC)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
constexpr int DWLP_MSGRESULT = 0;   // window word of a dialog: the result of a handled message
constexpr int DWLP_DLGPROC = 8;     // window word of a dialog: its dialog procedure
constexpr int DWLP_USER = 16;       // window word of a dialog: free for its owner
constexpr DWORD DS_MODALFRAME = 0x80;  // dialog style: modal frame (a dialog frame)
constexpr DWORD SS_LEFT = 0x00;        // static control: text on the left
constexpr DWORD SS_CENTER = 0x01;      // static control: centred text
constexpr DWORD SS_ICON = 0x03;        // static control: an icon
constexpr DWORD SS_BLACKFRAME = 0x07;  // static control: a black frame
constexpr DWORD BS_PUSHBUTTON = 0x00;  // button control: a push button
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;  // button control: the default push button
constexpr WORD BN_CLICKED = 0;      // WM_COMMAND notification of a clicked button
constexpr UINT BM_CLICK = 0x00F5;   // a button message: click it
constexpr DWORD WS_GROUP = 0x00020000;    // control style: starts a group
constexpr DWORD WS_TABSTOP = 0x00010000;  // control style: Tab stops on it
#define MAKEINTRESOURCEA(id) (reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(WORD(id))))  // a numbered resource

// One control of a dialog template, in dialog units.
struct USR_DialogItem {
    const char* className;   // "Button", "Static" or any registered class
    const char* text;        // the control's text
    int id;                  // its identifier
    DWORD style;             // WS_ and control styles (WS_CHILD is added)
    int x, y, cx, cy;        // position and size in dialog units
};
// A dialog template built into the program (the system's dialogs are not read from resources).
struct USR_DialogTemplate {
    int id;                        // the resource number CreateDialogParamA names
    const char* caption;           // the title
    DWORD style;                   // WS_ and DS_ styles of the dialog
    int x, y, cx, cy;              // position and client size in dialog units
    const char* font;              // font name ("MS Sans Serif"), null for the system font
    int pointSize;                 // its size in points
    const USR_DialogItem* items;   // the controls
    int itemCount;
};
// Makes a template known under its id (replacing an earlier one); the record must stay alive.
void USR_RegisterDialogTemplate(const USR_DialogTemplate* dialog);
BOOL MapDialogRect(HWND dialog, RECT* rect);  // dialog units of that dialog to pixels
// A modeless dialog from a built-in template (MAKEINTRESOURCEA(id)): the window (class "#32770")
// and its controls, then WM_INITDIALOG with param; shown when the template has WS_VISIBLE.
HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
BOOL EndDialog(HWND dialog, INT_PTR result);  // ends a dialog: hides it and keeps the result
// A modal dialog from a built-in template: made as CreateDialogParamA makes it, with its owner
// disabled, and answered at once by the next "dialog" reply whose caption matches (its button is
// pressed); without one it is closed (cancel) and logged as unanswered. A dialog that does not
// end on its answer is ended with IDCANCEL. Answers the EndDialog result, -1 without a template.
INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc, LPARAM param);
LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // what a dialog does by default

#ifdef KARVELIN_TEST_SEAMS
void USR_ResetMenus();  // destroys every menu
void USR_ResetDialogs();  // forgets the dialog templates and control classes
#endif
