// The application hook table: the window services (windows, menus, cursors, dialogs, message
// boxes, drawing devices, redrawing, the companion process, socket links) that the runtime's
// common layer, the command handlers and the outline tracer reach only through it. The table
// has 135 slots, all empty until the start-up fills them (FillAppHooks, zc/startup); each named
// slot has one dispatcher, AppHook_<name>, which calls the slot with its arguments and answers its result,
// or does nothing and answers 0 (null, false) while the slot is empty. A second table of 16
// slots, WindowSystemHooks, serves the runtime's own window-system code.
//
// A third table, CommandHooks, holds what the runtime takes from the command language above it
// (the command table, the start-up window, the socket links and the companion); the command
// language fills it (ZC_FillCommandHooks) before the program starts the runtime.
//
// The tables are filled once at start-up, read-only afterwards and never cleared.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "did/draw/DID_Types.h"
#include "platform/user/USR_Types.h"
#include "toolkit/ZI_Types.h"

// Puts tables of function pointers between callers and the code that does the work, so the two
// sides share signatures but need no direct link to each other. ZC_APP_HOOK_LIST is the single
// source for the application table: expanded with different macros it yields the members of
// AppHooks, the slot constants and the dispatcher declarations, and the .cpp expands it again for
// the bodies. Start-up code gets a table from its getter and assigns the slots; later calls go
// through dispatchers that test the slot first. Filling must come before use, because an early
// call is not queued but simply answers zero.
struct ApiLink;
// These types appear here only behind pointers, so a forward declaration is enough and their
// definitions are not needed to include this header. A slot that took one of them by value would
// need the full type wherever it is called or defined.
struct CommandRecord;
struct EventSource;
struct ToolkitEvent;
struct DidDevice;
struct WindowState;
struct RuntimeWindowData;
struct WindowOptions;

// Slot numbers run from 0 to 134 (CompanionRead), hence 135. The count includes the unnamed slots,
// so it is larger than the number of members in AppHooks, and a slot number must not be used as an
// index into that struct: UpdateScrollBars is slot 6 but the fourth member, because 3, 4 and 5 are
// left out.
constexpr int ZC_APP_HOOK_SLOTS = 135;
// As above, this counts slot numbers and not members: the highest one noted in WindowSystemHooks
// is 15, while the struct declares just the slots that have a name.
constexpr int ZC_WINDOW_SYSTEM_HOOK_SLOTS = 16;

// Question answers.
constexpr int ZC_ANSWER_YES = 3;
// No is a nonzero value, so an answer must be compared with these constants and not used as a
// truth value: a plain if (answer) would take 2 as agreement.
constexpr int ZC_ANSWER_NO = 2;
// None of the three answers is 0. A 0 from AppHook_QuestionBox therefore cannot be mistaken for
// one of them; it is what the dispatcher gives when slot 101 is empty and no question was asked.
constexpr int ZC_ANSWER_CANCEL = 6;

// One line per named slot: slot number, name, result type, parameters, argument names. The
// slots left out (3, 4, 5, 8, 9, 14, 15, 24, 26, 30, 31, 34, 41, 46, 67, 81, 92, 103, 104, 106,
// 117, 118, 132, 133) have no name and no caller; the three dispatch tables behind 25, 38 and
// 78 are never filled and have no caller either, so those slots are left out as well.
#define ZC_APP_HOOK_LIST(X)                                                                                   \
    X(0, AboutBox, int, (ZI_Window * window), (window))                                                      \
    X(1, InputMessageFilter, int, (EventSource * source, ToolkitEvent * event, void* prompt), (source, event, prompt)) \
    X(2, InputFilterTest, int, (EventSource * source, ToolkitEvent * event, void* prompt), (source, event, prompt)) \
    X(6, UpdateScrollBars, int, (ZI_Window * window, int horizontal, int vertical), (window, horizontal, vertical)) \
    X(7, ShowRulers, int, (ZI_Window * window, int on), (window, on))                                        \
    X(10, SetBusyCursor, int, (ZI_Window * window), (window))                                                \
    X(11, SetHostBackground, int, (ZI_Window * window, int red, int green, int blue), (window, red, green, blue)) \
    X(12, RedrawCheck, int, (void* argument), (argument))                                                    \
    X(13, PointerMoved, int, (void* tracker), (tracker))                                                     \
    X(16, ApplyTool, int, (ZI_Window * window), (window))                                                    \
    X(17, ReleaseWindowDC, int, (ZI_Window * window, int mode), (window, mode))                              \
    X(18, CloseMagnifierWindow, int, (ZI_Window * window), (window))                                         \
    X(19, DestroyWindow, int, (ZI_Window * window), (window))                                                \
    X(20, OpenClientLink, ApiLink*, (const char* host, int port, ZI_Window* window), (host, port, window))   \
    X(21, OpenServerLink, ApiLink*, (const char* host, int port, ZI_Window* window), (host, port, window))   \
    X(22, StartStdinCompanion, int, (ZI_Window * window), (window))                                          \
    X(23, PaintMagnifier, int, (ZI_Window * window, const float* worldRect), (window, worldRect))            \
    X(27, OpenMagnifierWindow, HWND, (ZI_Window * window, int32_t* width, int32_t* height, const int32_t* geometry), \
      (window, width, height, geometry))                                                                     \
    X(28, CreateMagnifierDevice, int, (WindowState * state, RuntimeWindowData* data), (state, data))         \
    X(29, RaiseWindow, int, (ZI_Window * window), (window))                                                  \
    X(32, NoOperation, int, (), ())                                                                          \
    X(33, NotifyWindowChanged, int, (ZI_Window * window), (window))                                          \
    X(35, ListsChanged, int, (ZI_Window * window), (window))                                                 \
    X(36, CreateMagnifierBitmap, int, (ZI_Window * window), (window))                                        \
    X(37, CreateWindowDevice, int, (WindowState * state, RuntimeWindowData* data), (state, data))            \
    X(39, DestroyMagnifierDevice, int, (WindowState * state), (state))                                       \
    X(40, FreeMenuEntry, int, (int isMenu, void* entry, void* data), (isMenu, entry, data))                 \
    X(42, DestroyWindowDevice, int, (WindowState * state), (state))                                          \
    X(43, DisableApiLinks, int, (), ())                                                                      \
    X(44, SuspendCompanion, int, (), ())                                                                     \
    X(45, InvalidateWorldRect, int, (ZI_Window * window, int erase, const DidPair* minimum, const DidPair* maximum), \
      (window, erase, minimum, maximum))                                                                     \
    X(47, DrawPointMarker, int, (DidDevice * device, DidPair point, int kind), (device, point, kind))        \
    X(48, DrawGrid, int, (ZI_Window * window, const DidPair* minimum, const DidPair* maximum), (window, minimum, maximum)) \
    X(49, DrawNow, int, (DidDevice * device, void* object, int a, int b, ZI_RedrawCallback check),            \
      (device, object, a, b, check))                                                                         \
    X(50, RefreshRulers, int, (ZI_Window * window), (window))                                                \
    X(51, RubberRectangle, int, (void* prompt, int x1, int y1, int x2, int y2), (prompt, x1, y1, x2, y2))                                                    \
    X(52, RubberArc, int, (void* prompt, int cx, int cy, int radius), (prompt, cx, cy, radius))                                                          \
    X(53, RubberCrosshair, int, (void* prompt, int x, int y), (prompt, x, y))                                                    \
    X(54, RubberEllipse, int, (void* prompt, int x, int y, int width, int height), (prompt, x, y, width, height))                                                      \
    X(55, RubberLine, int, (void* prompt, int x1, int y1, int x2, int y2), (prompt, x1, y1, x2, y2))                                                         \
    X(56, RubberPolyline, int, (void* prompt, const int16_t* points, int count), (prompt, points, count))                                                     \
    X(57, ListDirectory, int, (const char* directory, std::vector<std::string>* names), (directory, names))  \
    X(58, ClearWindow, int, (ZI_Window * window), (window))                                                  \
    X(59, ClearWorldRect, int, (ZI_Window * window, const DidPair* minimum, const DidPair* maximum), (window, minimum, maximum)) \
    X(60, CloseAllAndExit, int, (ZI_Window * *windows, int count), (windows, count))                         \
    X(61, FileOpenDialog, int,                                                                               \
      (const char* title, ZI_Window* window, std::string* path, std::string* name, std::string* type, int kind, int flag), \
      (title, window, path, name, type, kind, flag))                                                         \
    X(62, FlushDisplay, int, (), ())                                                                         \
    X(63, DeleteMagnifierBitmap, int, (ZI_Window * window), (window))                                        \
    X(64, GetWindowDC, int, (ZI_Window * window, int mode), (window, mode))                                  \
    X(65, FileBaseName, int, (ZI_Window * window, const char* path, std::string* name, std::string* type),   \
      (window, path, name, type))                                                                            \
    X(66, GetRedlineAuthor, int, (std::string * author), (author))                                           \
    X(68, GetLocatorRect, int, (void* prompt, DidPair* minimum, DidPair* maximum), (prompt, minimum, maximum)) \
    X(69, ModalKeyInput, uint8_t*, (ZI_Window * window), (window))                  \
    X(70, GetHostWindowId, intptr_t, (WindowState * state), (state))                                         \
    X(71, GetDefaultZoomIncrement, int, (ZI_Window * window, float* increment), (window, increment))         \
    X(72, DrawObjectWithDC, int, (DidDevice * device, void* object, int a, int b, ZI_RedrawCallback check),   \
      (device, object, a, b, check))                                                                         \
    X(73, IconifyWindow, int, (ZI_Window * window), (window))                                                \
    X(74, RedrawMagnifierArea, int, (ZI_Window * window, DidPair point), (window, point))                    \
    X(75, InputPending, int, (), ())                                                                         \
    X(76, IsTopLevelWindow, int, (ZI_Window * window), (window))                                             \
    X(77, RulersShown, int, (ZI_Window * window), (window))                                                  \
    X(79, UniconifyWindow, int, (ZI_Window * window), (window))                                              \
    X(80, SetPointerPos, int, (ZI_Window * window, int x, int y), (window, x, y))                            \
    X(82, MoveWindow, int, (ZI_Window * window, int x, int y), (window, x, y))                               \
    X(83, NormalCursor, int, (ZI_Window * window), (window))                                                 \
    X(84, OpenTopWindow, int, (const char* name, const char* remote, ZI_Window** window, const WindowOptions* options), \
      (name, remote, window, options))                                                                       \
    X(85, LocatorInit, int, (void* prompt), (prompt))                                                        \
    X(86, LocatorEnd, int, (void* prompt), (prompt))                                                         \
    X(87, LocatorReleaseDC, int, (void* prompt), (prompt))                                                   \
    X(88, HostRequest, int, (ZI_Window * window, int* result, int value, const char* text, const char* caption), \
      (window, result, value, text, caption))                                                                \
    X(89, LocatorBegin, int, (void* prompt), (prompt))                                                       \
    X(90, PromptInteger, int, (ZI_Window * window, int* value, int minimum, int maximum, const char* text, const char* caption), \
      (window, value, minimum, maximum, text, caption))                                                      \
    X(91, StatusText, int, (ZI_Window * window, const char* text), (window, text))                           \
    X(93, SnapHook, int, (void* prompt), (prompt))                                                           \
    X(94, ClipPointer, int, (void* holder), (holder))                                                        \
    X(95, PromptFloat, int,                                                                                  \
      (ZI_Window * window, float* value, double minimum, double maximum, const char* text, const char* caption), \
      (window, value, minimum, maximum, text, caption))                                                      \
    X(96, PromptText, int, (ZI_Window * window, std::string* text, size_t length, const char* prompt, const char* caption), \
      (window, text, length, prompt, caption))                                                               \
    X(97, PromptChoice, int,                                                                                 \
      (ZI_Window * window, std::string* text, size_t length, const char* prompt, const char* caption,        \
       const std::vector<std::string>* choices),                                                             \
      (window, text, length, prompt, caption, choices))                                                      \
    X(98, FileDialogWithFilter, int,                                                                         \
      (ZI_Window * window, const char* typeName, const char* pattern, int mode, const char* title,            \
       const char* initialFolder, const char* defaultFile, std::string* result),                             \
      (window, typeName, pattern, mode, title, initialFolder, defaultFile, result))                          \
    X(99, EnableScrollBars, int, (ZI_Window * window, int enable), (window, enable))                         \
    X(100, EnableWindowControls, int, (ZI_Window * window, int flag), (window, flag))                        \
    X(101, QuestionBox, int, (ZI_Window * window, const char* text, const char* caption, int withCancel),    \
      (window, text, caption, withCancel))                                                                   \
    X(102, EnableApiLinks, int, (), ())                                                                      \
    X(105, ShowMessageLine, int, (ZI_Window * window, const char* text), (window, text))                     \
    X(107, ResizeWindow, int, (ZI_Window * window, int width, int height, int canvas), (window, width, height, canvas)) \
    X(108, MagnifierClosing, int, (ZI_Window * window), (window))                                            \
    X(109, CompanionWrite, int, (const char* text), (text))                                                  \
    X(110, SetCursorKind, int, (void* promptArea, int kind), (promptArea, kind))                             \
    X(111, MagnifierFollow, int, (ZI_Window * window, float factor), (window, factor))                       \
    X(112, NewClickTracker, int, (ZI_Window * window, int dx, int dy, void** tracker), (window, dx, dy, tracker)) \
    X(113, SetLocatorRect, int, (void* prompt, const DidPair* minimum, const DidPair* maximum), (prompt, minimum, maximum)) \
    X(114, EnableMenuItem, int, (ZI_Window * window, void* entry, int enabled), (window, entry, enabled))    \
    X(115, GetCanvasHwnd, int, (void* out, WindowState* state), (out, state))                                \
    X(116, SetWindowTitle, int, (ZI_Window * window, const char* text), (window, text))                      \
    X(119, Sleep, int, (double seconds), (seconds))                                                          \
    X(120, MessageBox, int, (ZI_Window * window, const char* text, const char* caption, int icon),           \
      (window, text, caption, icon))                                                                         \
    X(121, RedrawAreaWithDC, int,                                                                            \
      (DidDevice * device, void* object, int a, int b, DidPair* minimum, DidPair* maximum, ZI_RedrawCallback check), \
      (device, object, a, b, minimum, maximum, check))                                                       \
    X(122, UndoDone, int, (ZI_Window * window), (window))                                                    \
    X(123, ToolChanged, int, (ZI_Window * window, int done), (window, done))                                 \
    X(124, Refresh, int, (ZI_Window * window, int repaint), (window, repaint))                               \
    X(125, RefreshMenus, int, (ZI_Window * window), (window))                                                \
    X(126, RepaintMagnifier, int, (ZI_Window * window, DidPair centre), (window, centre))                    \
    X(127, ShowWindow, int, (ZI_Window * window), (window))                                                  \
    X(128, HideWindow, int, (ZI_Window * window), (window))                                                  \
    X(129, GraphicsMenu, int, (), ())                                                                        \
    X(130, RedlineMenu, int, (), ())                                                                         \
    X(131, TextMenu, int, (), ())                                                                            \
    X(134, CompanionRead, int, (std::string * text), (text))

// The table: one typed member per named slot (its slot number in ZC_AppHookSlot), null when empty.
struct AppHooks {
// Slot 69 expands to uint8_t*(*ModalKeyInput)(ZI_Window * window) = nullptr. The parentheses
// around the list's parameters keep their commas inside one macro argument. The null initialiser
// is what the dispatchers rely on: without it a table that was never filled would hold stray
// addresses that pass their test. Because each member is fully typed, the compiler rejects an
// operation with a different signature; ZC_SetPointerPosHook, for example, fits slot 80 exactly.
#define ZC_HOOK_MEMBER(slot, name, result, params, args) result(*name) params = nullptr;
    // The members are laid out in the order of the list, so adding, removing or moving a line
    // shifts the ones after it. Code compiled against the old list would then read the wrong slot,
    // which is why everything that includes this header has to be rebuilt after such a change.
    ZC_APP_HOOK_LIST(ZC_HOOK_MEMBER)
#undef ZC_HOOK_MEMBER
};

// Slot numbers by name (ZC_SLOT_MessageBox is 120).
enum ZC_AppHookSlot {
// The number is assigned explicitly because the list has gaps. Automatic numbering would give
// UpdateScrollBars 3, its position after slots 0, 1 and 2, instead of its slot number 6. It also
// means that reordering the list leaves these constants unchanged.
#define ZC_HOOK_SLOT(slot, name, result, params, args) ZC_SLOT_##name = slot,
    // A repeated name fails to compile, but a repeated number does not, since two enumerators may
    // share a value. ZC_IsAppHookFilled returns at the first line whose number matches, so it
    // would then report on the earlier slot only. Check that a number is free before giving it to
    // a new line.
    ZC_APP_HOOK_LIST(ZC_HOOK_SLOT)
#undef ZC_HOOK_SLOT
};

// The dispatchers.
#define ZC_HOOK_DISPATCHER(slot, name, result, params, args) result AppHook_##name params;
// One new line in the list adds the member, the constant, this declaration, the body and the
// filled check together, so their signatures cannot drift apart. With an empty slot nothing is
// written through output parameters: after AppHook_PromptInteger answers 0, value still holds what
// the caller put there, and after AppHook_NewClickTracker the tracker pointer is untouched.
// Pointer results need a test before use: AppHook_ModalKeyInput gives null for an empty slot,
// whereas ZC_ModalKeyInput reports a missing canvas by a first byte of 0.
ZC_APP_HOOK_LIST(ZC_HOOK_DISPATCHER)
#undef ZC_HOOK_DISPATCHER

AppHooks* ZC_GetAppHooks();     // the one table (ports and tests fill slots through it)
// Use this where a plain 0 is ambiguous: AppHook_InputPending answers 0 both when its operation
// says so and when slot 75 is empty. Pass a ZC_SLOT_ constant, which converts to int by itself.
// The number is compared with each line of the list, so 3, -1 and 135 match nothing and give 0
// without reading outside the table.
int ZC_IsAppHookFilled(int slot);  // 1 when the named slot holds an operation; 0 for empty or unnamed slots
// Empties the application table alone; the window-system and command tables keep their contents.
// The table is overwritten in place, so a pointer obtained earlier from ZC_GetAppHooks stays valid
// and sees the empty slots. Slots set through FillLinkHooks are lost as well and have to be filled
// again with the rest.
void ClearAppHooks();           // every slot empty (tests)

// ---- the window-system table ----
struct WindowSystemHooks {
    // The request is untyped, so the compiler cannot check it: whoever calls the slot and whoever
    // fills it must agree on the structure behind the pointer. The same holds for the other void*
    // parameters in this table.
    int (*CreateTopWindow)(void* request) = nullptr;                          // 1
    int (*NewToolkitWindow)(void* request) = nullptr;                         // 2
    int (*ShowMenuBar)(ZI_Window* window) = nullptr;                          // 5
    int (*HotspotClick)(ZI_Window* window, void* hotspot) = nullptr;          // 6 (non-viewer click)
    // This is the one member of the table with a dispatcher here. Code that calls another member
    // through ZC_GetWindowSystemHooks has to test it for null first, as calling an empty slot
    // would jump through a null pointer.
    int (*GetClientRect)(HWND handle, RECT* rect) = nullptr;                  // 8
    int (*Answer10)(void* argument) = nullptr;                                // 10
    int (*Answer11)(void* argument) = nullptr;                                // 11
    int (*SetRaiseTarget)(HWND handle) = nullptr;                             // 13
    int (*MakeRuntimeWindow)(void* request) = nullptr;                        // 15
};
// Gives write access to the table itself, not a copy, so an assignment takes effect for the next
// call. Neither the getters nor the dispatchers take a lock; slots must be set before other
// threads start to use them.
WindowSystemHooks* ZC_GetWindowSystemHooks();
// On an empty slot rect is not written. A caller that ignores the answer would go on with whatever
// the structure held before, so set it beforehand or check for 0.
int WSHook_GetClientRect(HWND handle, RECT* rect);  // GetClientRect through the table; 0 when empty

// ---- the command language's table ----
// Each empty slot does nothing and answers 0 (null).
struct CommandHooks {
    // The one member that is data rather than an operation. Only the pointer is stored, so the
    // records must outlive their use through this table, and no length is kept beside it: a reader
    // needs another way to know where the records end.
    const CommandRecord* commandTable = nullptr;                  // the interpreter's builtins
    // The count and the words belong together: the array is passed on as it is, without a check
    // that it really holds count entries.
    int (*OpenStartupWindow)(int count, char** words) = nullptr;  // the start-up's window from its words
    // Takes the table to fill as its argument instead of fetching it. It has no CommandHook_
    // dispatcher, so its caller must test for null. It has to be set before the application table
    // is filled; otherwise the slots it would supply stay null, and a call such as
    // AppHook_OpenClientLink answers null if nothing else fills that slot.
    void (*FillLinkHooks)(AppHooks* hooks) = nullptr;             // the link and companion slots of the table
    int (*LinkSend)(const char* text) = nullptr;                  // a reply to the link's peer
    // While the slot is empty the answer is 0, so a loop that polls for requests sees none waiting
    // and needs no special case for a program without links.
    int (*LinkInputPending)(ZI_Window* window) = nullptr;         // 1 when a request waits
    // Both links are passed by address, which lets the operation change the caller's own pointers
    // as well as release what they refer to.
    void (*FreeLinks)(ApiLink** clientLink, ApiLink** serverLink) = nullptr;
    int (*StopCompanion)() = nullptr;
};
// The command language fills the members through this pointer. The table starts out with null
// members, so a program that sets none of them can still call the dispatchers below.
CommandHooks* ZC_GetCommandHooks();
// Returns the stored pointer unchanged, so the result is null until a table has been set; test it
// before reading the first record.
const CommandRecord* CommandHook_CommandTable();
int CommandHook_OpenStartupWindow(int count, char** words);
// The text is handed on unchanged. With no operation in the slot it is dropped, not kept for a
// later link, and the answer is 0.
int CommandHook_LinkSend(const char* text);
int CommandHook_LinkInputPending(ZI_Window* window);
// Do not take the pointers to be null afterwards merely because this was called: that depends on
// the operation, and without one nothing is released or reset.
void CommandHook_FreeLinks(ApiLink** clientLink, ApiLink** serverLink);
// An answer of 0 does not by itself show that a companion was running or was stopped, since an
// empty slot gives the same value.
int CommandHook_StopCompanion();

// ---- placeholders with no effect that the rest of the system calls ----
int ZC_NgpMenuDialog(ZI_Window* window, void** objects, int flag);  // 0: the "-menu" variants fail
// Unlike the hooks above, this is an ordinary function outside the tables, so filling slots cannot
// change what it does. It ignores both arguments, leaves the sheet as it was and accepts null for
// either.
int ZC_AuthorSheetHook(ZI_Window* window, void* sheet);             // 0
