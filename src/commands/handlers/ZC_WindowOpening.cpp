/*
 * Turns the words of a window-opening command into WindowOptions, opens the window through the
 * host and may load a drawing into it. The options start from those stored with the parent window,
 * then flags, sizes, kind and title are applied in that order. ZC_OpenWindow stores the result in
 * the new window's state, where it becomes the starting point for windows opened from that one.
 * The readers share one count and word array, and what is left of it supplies the arguments for
 * opening the drawing.
 */
#include "commands/handlers/ZC_WindowOpening.h"

#include <cstring>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/table/ZC_CommandTable.h"
#include "foundation/OPT_Option.h"
#include "script/bsh/BSH_Interpreter.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/prompt/ZC_Prompt.h"
#include "zc/select/ZC_Select.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

// Indexes into WindowOptions::values. The first nine follow the same order as the magnifier
// geometry words, so they cannot be renumbered on their own.
enum : int {
    OPTION_ICONIFY = 0,
    OPTION_SCROLL_BARS = 1,
    OPTION_MENU_BAR = 2,
    OPTION_FILE_MENU = 3,
    OPTION_DECORATIONS = 4,
    OPTION_WIDTH = 5,
    OPTION_HEIGHT = 6,
    OPTION_X = 7,
    OPTION_Y = 8,
    OPTION_RESIZABLE = 9,
    OPTION_KIND = 10,
    OPTION_CANVAS_X = 12,
    OPTION_CANVAS_Y = 13,
    OPTION_CANVAS_WIDTH = 14,
    OPTION_CANVAS_HEIGHT = 15,
    OPTION_POPUP = 16,
};

// A canvas option, and only without it the window option it overrides.
struct SizeOption {
    const char* canvasName;
    int canvasField;
    const char* windowName;
    int windowMinimum;
    int windowField;
    // The limits hold for both names of the row: "canvaswidth" and "width" each accept 200 to
    // 2000.
    int lowest;
    int highest;
};
constexpr SizeOption _ZC_SizeOptions[] = {
    {"canvaswidth", OPTION_CANVAS_WIDTH, "width", 3, OPTION_WIDTH, 200, 2000},
    {"canvasheight", OPTION_CANVAS_HEIGHT, "height", 1, OPTION_HEIGHT, 150, 2000},
    {"canvasx", OPTION_CANVAS_X, "x", 1, OPTION_X, 0, 1280},
    {"canvasy", OPTION_CANVAS_Y, "y", 1, OPTION_Y, 0, 1280},
};

// The first four are picked by index in _ZC_EditionTitle, so their order matters. The last is not
// produced there but is still recognised by ZC_IsEditionTitle.
const char* const _ZC_EditionTitles[] = {"Drovane Runtime", "Drovane Runtime with Redline", "Drovane Author",
                                         "Drovane Redline", "Sparvel"};

}  // namespace

static const char* _ZC_EditionTitle(int kind) {
    switch (kind) {
    case ZC_KIND_RUNTIME: return _ZC_EditionTitles[0];
    case ZC_KIND_REDLINE_RUNTIME: return _ZC_EditionTitles[1];
    case ZC_KIND_AUTHOR: return _ZC_EditionTitles[2];
    case ZC_KIND_REDLINE: return _ZC_EditionTitles[3];
    default: return "";
    }
}

// A size of 0 is turned away first because size - 1 would wrap to a huge number. strncpy adds no
// terminator when the title fills its room, hence the explicit one: size 8 keeps at most seven
// characters.
void ZC_EditionName(int kind, char* buffer, size_t size) {
    if (!buffer || size == 0) return;
    std::strncpy(buffer, _ZC_EditionTitle(kind), size - 1);
    buffer[size - 1] = '\0';
}

int ZC_IsEditionTitle(const char* text) {
    if (!text) return 0;
    for (const char* title : _ZC_EditionTitles)
        if (std::strcmp(text, title) == 0) return 1;
    return 0;
}

// The flags are looked up in this order whatever the order of the words: later ones win.
static void _ZC_ReadFlags(int32_t* values, int* noTarget, int* count, char** words) {
    // Each flag sets a fixed value and an absent one leaves the field alone, so a setting
    // inherited from the parent, such as a hidden menu bar, survives when no word mentions it.
    if (OPT_TakeFlag("noscrollbar", 3, count, words)) values[OPTION_SCROLL_BARS] = 1;
    if (OPT_TakeFlag("ondemandscrollbar", 3, count, words)) values[OPTION_SCROLL_BARS] = 2;
    if (OPT_TakeFlag("noresize", 3, count, words)) values[OPTION_RESIZABLE] = 0;
    if (OPT_TakeFlag("nomenubar", 3, count, words)) values[OPTION_MENU_BAR] = 0;
    if (OPT_TakeFlag("nofilemenu", 3, count, words)) values[OPTION_FILE_MENU] = 0;
    // Overrides the scroll bar flags above: together with "ondemandscrollbar" the field ends as 1,
    // not 2.
    if (OPT_TakeFlag("nodecorations", 3, count, words)) {
        values[OPTION_SCROLL_BARS] = 1;
        values[OPTION_MENU_BAR] = 0;
        values[OPTION_FILE_MENU] = 0;
        values[OPTION_DECORATIONS] = 0;
    }
    // Read after "nofilemenu" and "nodecorations", so the file menu field ends as 2 even when
    // either is given too.
    if (OPT_TakeFlag("exit", 1, count, words)) values[OPTION_FILE_MENU] = 2;
    *noTarget = OPT_TakeFlag("notarget", 3, count, words) ? 1 : 0;
    if (OPT_TakeFlag("nopopup", 3, count, words)) values[OPTION_POPUP] = 0;
    if (OPT_TakeFlag("iconify", 1, count, words)) values[OPTION_ICONIFY] = 1;
}

static void _ZC_ReadSizes(ZI_Window* parent, int32_t* values, int* count, char** words) {
    for (const SizeOption& size : _ZC_SizeOptions) {
        // An out-of-range value shows its box and leaves the field as it was.
        int value = 0;
        // The presence of the canvas option decides, not its validity: with "canvaswidth 100" the
        // value is refused, and "width" is still not consulted.
        if (OPT_HasValue(size.canvasName, 7, count, words)) {
            if (OPT_IntegerOrPrompt(parent, &value, size.canvasName, 7, size.lowest, size.highest, nullptr, nullptr, 0,
                                    count, words))
                values[size.canvasField] = value;
        } else if (OPT_IntegerOrPrompt(parent, &value, size.windowName, size.windowMinimum, size.lowest, size.highest,
                                       nullptr, nullptr, 0, count, words)) {
            values[size.windowField] = value;
        }
    }
}

// The kind has to be settled before the title, because the fallback title is chosen by kind. It is
// set anew on every call, so the parent's kind is not inherited.
int ZLCMD_GetWindowOptions(WindowOptions* options, std::string* windowName, std::string* title, int* noTarget,
                           ZI_Window* parent, int* count, char** words) {
    const WindowState* state = ZC_GetWindowState(parent);
    *options = state ? state->windowOptions : ZC_DefaultWindowOptions();
    *title = state ? state->windowOptions.title : std::string();
    if (!OPT_StringOrPrompt(parent, windowName, ZC_WINDOW_TEXT_ROOM, "window", 1, nullptr, nullptr, 0, count, words))
        *windowName = "default";
    _ZC_ReadFlags(options->values, noTarget, count, words);
    _ZC_ReadSizes(parent, options->values, count, words);
    const bool redline = OPT_TakeFlag("redline", 1, count, words) != 0;
    if (ZC_GetApplicationKind() == ZC_APP_RUNTIME)
        options->values[OPTION_KIND] = redline ? ZC_KIND_REDLINE_RUNTIME : ZC_KIND_RUNTIME;
    else
        options->values[OPTION_KIND] = redline ? ZC_KIND_REDLINE : ZC_KIND_AUTHOR;
    std::string given;
    // A given title wins. Otherwise an inherited custom title is kept, while an empty or edition
    // title is replaced, so a redline window opened from an author window does not carry the
    // author title.
    if (OPT_StringOrPrompt(parent, &given, ZC_WINDOW_TEXT_ROOM, "title", 2, nullptr, nullptr, 0, count, words))
        *title = given;
    else if (title->empty() || ZC_IsEditionTitle(title->c_str()))
        *title = _ZC_EditionTitle(options->values[OPTION_KIND]);
    options->title = *title;
    return 1;
}

// Answers 1 even when no window came back, so callers must test the window pointer. Without
// options the new window's state is left untouched.
int ZC_OpenWindow(const char* windowName, const char* remote, ZI_Window** window, const WindowOptions* options) {
    AppHook_OpenTopWindow(windowName, remote, window, options);
    WindowState* state = *window ? ZC_GetWindowState(*window) : nullptr;
    if (state && options) {
        ZC_ResetPromptPoints(*window);
        state->windowOptions = *options;
        // The popup setting is kept twice, in the stored options and in this flag; both must
        // change together.
        state->linkPopupFlag = options->values[OPTION_POPUP];
        ZC_StoreWorldRect(*window);
    }
    return 1;
}

std::string ZC_OpenCgmCommandText(int count, char** words) {
    std::string text = "opencgm ";
    for (int i = 0; i < count && words[i]; ++i) {
        // Only a leading command word is dropped; the same word later on is kept as an argument.
        // The words openwindow, a.cgm and b give "opencgm a.cgm b " with a closing blank.
        if (i == 0 && std::strcmp(words[i], "openwindow") == 0) continue;
        text += words[i];
        text += ' ';
    }
    return text;
}

int ZC_OpenWindowFromWords(BshInterpreter* interpreter, ZI_Window* parent, bool remote, int* count, char** words,
                           ZI_Window** opened) {
    *opened = nullptr;
    WindowOptions options;
    std::string windowName, title;
    int noTarget = 0;
    ZLCMD_GetWindowOptions(&options, &windowName, &title, &noTarget, parent, count, words);
    std::string identifier;
    if (remote) {
        int id = 0;
        // A refused or missing id ends the command before a window is opened, and is the one case
        // that answers 0.
        if (!OPT_IntegerOrPrompt(parent, &id, "id", 2, 0, 2147483647, nullptr, nullptr, 0, count, words)) return 0;
        identifier = std::to_string(id);
    }
    // The host hands the new window back as the source's current window; with "notarget" the
    // window that was current before stays so.
    ZI_Window* previous = nullptr;
    ZC_GetCurrentWindow(&previous, nullptr);
    ZI_Window* window = nullptr;
    ZC_OpenWindow(windowName.c_str(), remote ? identifier.c_str() : nullptr, &window, &options);
    if (noTarget) ZC_SetCurrentWindow(previous);
    // With "notarget" the window is open but *opened stays null, and neither the drawing words nor
    // the redline tool are handled.
    if (noTarget || !window) return 1;
    ZC_SetCurrentWindow(window);
    *opened = window;
    // The new window is already current when the drawing is opened. "cgm" is tried first, so "cmp"
    // is not looked for when both are given.
    if (OPT_TakeFlag("cgm", 3, count, words))
        BSH_Execute(interpreter, ZC_OpenCgmCommandText(*count, words).c_str());
    else if (OPT_TakeFlag("cmp", 3, count, words))
        ZLCMD_OpenComposite(interpreter, *count, words);
    if (options.values[OPTION_KIND] == ZC_KIND_REDLINE) ZC_RegisterTool(window, "selectredline");
    return 1;
}
