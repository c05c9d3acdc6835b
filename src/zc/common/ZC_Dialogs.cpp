// Dialogs, message boxes, value prompts and help.
#include "zc/common/ZC_Dialogs.h"

#include <cstdlib>
#include <cstring>

#include "foundation/ERR_Error.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {
// The module's state: the help file the dialogs' Help buttons open.
struct DialogsState {
    std::string helpPath;
};
DialogsState g_dialogs;

// Source name and line given to ERR_Push for each message from ZC_ErrorBox, so an entry shows that
// it came through this module, not which caller raised it.
constexpr const char* kDialogsSource = "ZC_Dialogs";
constexpr int kErrorBoxLine = 63;
constexpr DWORD kMustExistFlags = 0x1834;  // path and file must exist, hide read-only, no folder change, Help, hook
// kMustExistFlags less the bit 0x1000 (file must exist): the folder is still checked, but the user
// may type the name of a file that does not exist yet.
constexpr DWORD kPathMustExistFlags = 0x0834;
// Also drops the bit 0x0800 (path must exist), so the dialog tests neither folder nor file, and
// the caller must cope with a path that is not there.
constexpr DWORD kFilterDialogFlags = 0x34;
constexpr size_t kPathRoom = 260;

HWND _ZC_HostOf(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    return data ? data->hostWindow : nullptr;
}

// SendMessageA returns only after the host has handled the message. That is why a request may live
// on the caller's stack and merely borrow its strings and choice list; the host must not keep the
// pointer afterwards.
LRESULT _ZC_SendRequest(HWND host, UINT message, PromptRequest* request) {
    return SendMessageA(host, message, 0, reinterpret_cast<LPARAM>(request));
}

// The host calls this through request->convert with the typed text. Both limits are inclusive:
// with 1 to 10, "10" is stored, while "11" or "abc" returns 0 and leaves integerValue as it was.
// Reading stops at the first character that is not a digit, so "7 mm" counts as 7.
int _ZC_ConvertInteger(PromptRequest* request, const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || value < request->minimum || value > request->maximum) return 0;
    request->integerValue = static_cast<int>(value);
    return 1;
}

int _ZC_ConvertFloat(PromptRequest* request, const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || value < request->minimum || value > request->maximum) return 0;
    request->floatValue = static_cast<float>(value);
    return 1;
}

// Cuts the text so that it would fit a buffer of textLength bytes with its terminator: with
// textLength 5, "abcdefg" is stored as "abcd". A textLength of 0 stores an empty text. The answer
// is still 1 then; _ZC_PromptForText turns an empty result into 0.
int _ZC_ConvertText(PromptRequest* request, const char* text) {
    if (!text) return 0;
    request->textValue.assign(text, strnlen(text, request->textLength ? request->textLength - 1 : 0));
    return 1;
}

// A text or choice prompt: 1 when the host accepted a non-empty text.
int _ZC_PromptForText(ZI_Window* window, std::string* text, size_t length, const char* prompt, const char* caption,
                      const std::vector<std::string>* choices, UINT message) {
    HWND host = _ZC_HostOf(window);
    if (!host || !text) return 0;
    PromptRequest request;
    request.kind = 3;
    request.convert = _ZC_ConvertText;
    request.text = prompt;
    request.caption = caption;
    request.choices = choices;
    request.textLength = length;
    // On a refusal the caller's text stays untouched. An accepted but empty text does overwrite
    // it, although 0 is returned below.
    if (_ZC_SendRequest(host, message, &request) != 1) return 0;
    *text = request.textValue;
    return text->empty() ? 0 : 1;
}

// One open dialog; 1 with the chosen path, 0 cancelled.
int _ZC_RunOpenDialog(OPENFILENAMEA* ofn, char* file) {
    // The dialog takes the buffer's content as its initial file name, so it is emptied to keep a
    // previously chosen name from reappearing. file must be the buffer ofn->lpstrFile points to.
    file[0] = '\0';
    if (GetOpenFileNameA(ofn)) return 1;
    CommDlgExtendedError();
    AppHook_FlushDisplay();
    return 0;
}
}  // namespace

// ---- portable operations ----
void ZC_ErrorBox(const char* text) {
    // Shows nothing by itself: the message waits on the stack until ZC_ShowErrors is called.
    if (text && *text) ERR_Push(text, ERR_SEVERITY_ERROR, kDialogsSource, kErrorBoxLine);
}

void ZC_ClearErrors() { ERR_Clear(); }
int ZC_ErrorCount() { return ERR_Count(); }

void ZC_ShowErrors(const char* caption) {
    ErrorEntry* entries = nullptr;
    int count = 0;
    ERR_GetAll(&entries, &count);
    if (!entries || count <= 0) return;
    std::vector<std::string> lines;
    // An entry without a message becomes an empty line, since a std::string must not be built from
    // null.
    for (int i = 0; i < count; ++i) lines.emplace_back(entries[i].message ? entries[i].message : "");
    ZC_MessageBoxLines(nullptr, lines, caption, ZC_ICON_ERROR);
}

int ZC_MessageBox(ZI_Window* window, const char* text, const char* caption, int icon) {
    return AppHook_MessageBox(window, text, caption, icon);
}

int ZC_QuestionBox(ZI_Window* window, const char* text, const char* caption, int withCancel) {
    return AppHook_QuestionBox(window, text, caption, withCancel);
}

int ZC_MessageBoxLines(ZI_Window* window, const std::vector<std::string>& lines, const char* caption, int icon) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text += '\n';
        text += lines[i];
    }
    return ZC_MessageBox(window, text.c_str(), caption, icon);
}

// ---- the hooks' implementations ----
int ZC_MessageBoxHook(ZI_Window* window, const char* text, const char* caption, int) {
    HWND host = _ZC_HostOf(window);
    if (host) BringWindowToTop(host);
    return MessageBoxA(host, text, caption, MB_SYSTEMMODAL | MB_ICONEXCLAMATION);
}

int ZC_QuestionBoxHook(ZI_Window* window, const char* text, const char* caption, int withCancel) {
    HWND host = _ZC_HostOf(window);
    if (host) BringWindowToTop(host);
    // Only exactly 1 adds the Cancel button; any other value gives Yes and No.
    const UINT buttons = withCancel == 1 ? MB_YESNOCANCEL : MB_YESNO;
    const int answer = MessageBoxA(host, text, caption, MB_SYSTEMMODAL | MB_ICONQUESTION | buttons);
    if (answer == IDCANCEL) return ZC_ANSWER_CANCEL;
    if (answer == IDYES) return ZC_ANSWER_YES;
    // Other results, such as the 0 of a box that could not be shown, are passed on untranslated.
    if (answer != IDNO) return answer;
    // A declined exit lets the pointer run the selection tool again.
    if (text && std::strstr(text, "exit")) {
        ZI_Window* current = nullptr;
        ZC_GetCurrentWindow(&current, nullptr);
        if (RuntimeWindowData* data = ZC_GetWindowData(current)) data->toolsOnMove = 1;
    }
    return ZC_ANSWER_NO;
}

int ZC_PromptIntegerHook(ZI_Window* window, int* value, int minimum, int maximum, const char* text,
                         const char* caption) {
    HWND host = _ZC_HostOf(window);
    if (!host) return 0;
    PromptRequest request;
    request.kind = 1;
    request.convert = _ZC_ConvertInteger;
    request.minimum = minimum;
    request.maximum = maximum;
    request.text = text;
    request.caption = caption;
    if (_ZC_SendRequest(host, ZC_MSG_PROMPT_INTEGER, &request) != 1) return 0;
    // Reached only after acceptance, so a declined prompt leaves the caller's value alone.
    if (value) *value = request.integerValue;
    return 1;
}

int ZC_PromptFloatHook(ZI_Window* window, float* value, double minimum, double maximum, const char* text,
                       const char* caption) {
    HWND host = _ZC_HostOf(window);
    if (!host) return 0;
    PromptRequest request;
    request.kind = 2;
    request.convert = _ZC_ConvertFloat;
    // The caller's present value travels with the request, so the host can read it before asking;
    // the integer prompt sends none.
    if (value) request.floatValue = *value;
    request.minimum = static_cast<float>(minimum);
    request.maximum = static_cast<float>(maximum);
    request.text = text;
    request.caption = caption;
    const LRESULT answer = _ZC_SendRequest(host, ZC_MSG_PROMPT_FLOAT, &request);
    if (answer == 1 && value) *value = request.floatValue;
    // Passes on the host's answer as it is, unlike the integer and text prompts, which reduce
    // everything but 1 to 0. The value is written for 1 alone.
    return static_cast<int>(answer);
}

int ZC_PromptTextHook(ZI_Window* window, std::string* text, size_t length, const char* prompt, const char* caption) {
    return _ZC_PromptForText(window, text, length, prompt, caption, nullptr, ZC_MSG_PROMPT_TEXT);
}

int ZC_PromptChoiceHook(ZI_Window* window, std::string* text, size_t length, const char* prompt, const char*,
                        const std::vector<std::string>* choices) {
    // The choice list goes to the host without a caption.
    return _ZC_PromptForText(window, text, length, prompt, nullptr, choices, ZC_MSG_PROMPT_CHOICE);
}

// Sends no convert function and leaves kind at 0: the host reads value and the texts, and puts its
// reply in result. The reply is copied out only when the answer is 1.
int ZC_HostRequestHook(ZI_Window* window, int* result, int value, const char* text, const char* caption) {
    HWND host = _ZC_HostOf(window);
    if (!host) return 0;
    PromptRequest request;
    request.value = value;
    request.text = text;
    request.caption = caption;
    const LRESULT answer = _ZC_SendRequest(host, ZC_MSG_HOST_REQUEST, &request);
    if (answer == 1 && result) *result = request.result;
    return static_cast<int>(answer);
}

int ZC_DefaultZoomIncrementHook(ZI_Window* window, float* increment) {
    HWND host = _ZC_HostOf(window);
    // The message carries the window itself, not a request. It must go before the state is read,
    // so that an increment the host stores while handling it is the one returned. Without a host
    // the increment already in the state is used.
    if (host) SendMessageA(host, ZC_MSG_ZOOM_INCREMENT, 0, reinterpret_cast<LPARAM>(window));
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    if (increment) *increment = state->zoomIncrement;
    return 1;
}

int ZC_AboutBoxHook(ZI_Window* window) {
    static const char* const kTitles[] = {"Drovane Runtime", "Drovane Author", "         Sparvel"};
    static const char* const kCaptions[] = {"About Drovane", "About Sparvel"};
    const int kind = ZC_GetApplicationKind();
    // The request points into the tables at the first entry that applies. Edition 0 is the default
    // for any kind not tested below; ZC_APP_SPARVEL, for example, starts at the third title and
    // the second caption.
    AboutBoxRequest request{kTitles, 0, window, kCaptions};
    if (kind == ZC_APP_AUTHOR) request = {kTitles + 1, 1, window, kCaptions};
    if (kind == ZC_APP_SPARVEL) request = {kTitles + 2, 5, window, kCaptions + 1};
    HWND host = _ZC_HostOf(window);
    if (!host) return 0;
    return static_cast<int>(SendMessageA(host, ZC_MSG_ABOUT_BOX, 0, reinterpret_cast<LPARAM>(&request)));
}

int ZC_FileOpenDialogHook(const char* title, ZI_Window* window, std::string* path, std::string* name,
                          std::string* type, int kind, int) {
    const bool cgm = kind == 1 || kind == 2 || kind == 5;
    // A filter is a list of label and pattern pairs, each string ended by a zero, with one more
    // zero closing the list. The literal's own terminator supplies that last one.
    static const char kCgmFilter[] = "CGM Files (*.CGM)\0*.CGM\0";
    static const char kCompositeFilter[] = "Composite Files (*.CMP)\0*.CMP\0";
    char file[kPathRoom] = "";
    char fileTitle[kPathRoom] = "";
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = _ZC_HostOf(window);
    ofn.lpstrFilter = cgm ? kCgmFilter : kCompositeFilter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = kPathRoom;
    ofn.lpstrFileTitle = fileTitle;
    ofn.nMaxFileTitle = kPathRoom;
    ofn.lpstrTitle = title;
    ofn.Flags = kind == 1 || kind == 2 ? kMustExistFlags : kPathMustExistFlags;
    ofn.lpstrDefExt = cgm ? "*.cgm" : "*.cmp";
    // A file whose base name the runtime refuses is asked for again, until it is accepted, the
    // dialog is cancelled or nothing checks base names.
    for (;;) {
        fileTitle[0] = '\0';
        if (!_ZC_RunOpenDialog(&ofn, file)) return 0;
        // Path and name are written before the base name is checked. If the user cancels after a
        // refusal, they still hold the refused file, so callers must go by the return value.
        if (path) *path = file;
        if (kind != 1) return 1;
        // The full path is only the starting value; the base name hook receives name and type and
        // may replace them.
        if (name) *name = file;
        if (!ZC_IsAppHookFilled(ZC_SLOT_FileBaseName)) return 1;
        if (AppHook_FileBaseName(window, file, name, type)) return 1;
    }
}

int ZC_FileDialogWithFilterHook(ZI_Window* window, const char* typeName, const char* pattern, int mode,
                                const char* title, const char* initialFolder, const char* defaultFile,
                                std::string* result) {
    const std::string usedPattern = pattern && *pattern ? pattern : "*.*";
    // No space is put between the type name and "Files", so typeName must bring its own: "Text "
    // with "*.txt" gives the label "Text Files (*.txt)".
    std::string filter = std::string(typeName ? typeName : "") + "Files (" + usedPattern + ")";
    // The zeros are pushed one by one because appending a C string stops at its first zero and
    // would lose them. filter must not change after c_str() is taken below.
    filter.push_back('\0');
    filter += usedPattern;
    filter.push_back('\0');
    filter.push_back('\0');
    char file[kPathRoom] = "";
    // Offers defaultFile as the initial name. At most 259 characters are copied into the zeroed
    // buffer, so the last byte stays a terminator.
    if (defaultFile) std::strncpy(file, defaultFile, kPathRoom - 1);
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = _ZC_HostOf(window);
    ofn.lpstrFilter = filter.c_str();
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file;
    ofn.nMaxFile = kPathRoom;
    ofn.lpstrInitialDir = initialFolder;
    ofn.lpstrTitle = title;
    ofn.Flags = mode == 1 ? kFilterDialogFlags : kMustExistFlags;
    if (!GetOpenFileNameA(&ofn)) return 0;
    if (result) *result = file;
    return 1;
}

// ---- help ----
void ZC_SetHelpPath(const std::string& path) { g_dialogs.helpPath = path; }
// Returns a reference to the stored path, so a later ZC_SetHelpPath shows through it; copy it to
// keep the old one.
const std::string& ZC_GetHelpPath() { return g_dialogs.helpPath; }

int ZC_ShowHelpTopic(ZI_Window* window, unsigned long topic) {
    if (!window) return 0;
    HWND host = _ZC_HostOf(window);
    // The topic number counts only for HELP_CONTEXT; HELP_CONTENTS ignores it.
    return WinHelpA(host, g_dialogs.helpPath.c_str(), topic == 0 ? HELP_CONTENTS : HELP_CONTEXT, topic);
}

// HELP_QUIT asks the help program to close, which it does only when no other program is still
// using it.
int ZC_QuitHelp(ZI_Window* window) { return WinHelpA(_ZC_HostOf(window), g_dialogs.helpPath.c_str(), HELP_QUIT, 0); }
