// Messages, replies, the timer, path checks, unique names and the background colour.
#include "zc/common/ZC_Utilities.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/ERR_Error.h"
#include "foundation/UTIL_File.h"
#include "foundation/UTIL_String.h"
#include "foundation/UTIL_Time.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {
constexpr const char* kUtilitiesSource = "ZC_Utilities";
// Selects the background among the window properties; reading, freeing and writing must all pass
// the same mask.
constexpr uint32_t kBackgroundMask = 0x800;

// The names of the records a name must differ from; false for a container that has none.
bool _ZC_ExistingNames(void* container, std::vector<std::string>* names) {
    void** records = nullptr;
    int32_t count = 0;
    int32_t type = -1;
    bool listed = false;
    if (!container) listed = ZI_ListWindows(reinterpret_cast<ZI_Window***>(&records), &count) == ZI_OK;
    else if (ZI_GetObjectType(container, &type) == ZI_OK && type == ZI_TYPE_WINDOW)
        listed = ZI_ListSheets(static_cast<ZI_Window*>(container), reinterpret_cast<ZI_Sheet***>(&records), &count) == ZI_OK;
    else if (type == ZI_TYPE_SHEET)
        listed = ZI_ListHotspots(static_cast<ZI_Sheet*>(container), reinterpret_cast<ZI_Object***>(&records), &count) == ZI_OK;
    if (!listed) return false;
    for (int32_t i = 0; i < count; ++i) {
        // Each name is a separate allocation, copied into the vector and freed here. The array is
        // freed after the loop, but the records it points to are not.
        char* name = nullptr;
        if (ZI_GetObjectName(records[i], &name) == ZI_OK && name) names->emplace_back(name);
        std::free(name);
    }
    std::free(records);
    return true;
}

// The container is the parent of the renamed object, so a window container means a sheet was
// renamed, and any other container that is not null means a hotspot.
void _ZC_TellNewName(void* container, const std::string& name) {
    int32_t type = -1;
    const char* format = "Window name changed to:  %s";
    const char* caption = "Window Name Changed";
    if (container && ZI_GetObjectType(container, &type) == ZI_OK && type == ZI_TYPE_WINDOW) {
        format = "Sheet name changed to:  %s";
        caption = "Sheet Name Changed";
    } else if (container) {
        format = "Hotspot name changed to:  %s";
        caption = "Hotspot Name Changed";
    }
    // The two characters of "%s" are counted although the name replaces them, so the text and its
    // terminator always fit.
    std::vector<char> text(std::strlen(format) + name.size() + 1);
    std::snprintf(text.data(), text.size(), format, name.c_str());
    ZC_MessageBox(nullptr, text.data(), caption, 0);
}
}  // namespace

// ---- messages and replies ----
std::string ZC_FormatMessage(const char* text, const int* counts, int countCount) {
    std::string out;
    int next = 0;
    const bool haveCounts = counts && countCount > 0;
    for (const char* c = text ? text : ""; *c; ++c) {
        if (*c == '#' && haveCounts && next < countCount) out += std::to_string(counts[next++]);
        else out += *c;
    }
    // Searched after the counts are in, which is harmless because they add only digits and signs.
    // Later ampersands stay as they are.
    const size_t ampersand = out.find('&');
    if (ampersand != std::string::npos) {
        if (haveCounts && counts[0] != 1) out[ampersand] = 's';
        else out.erase(ampersand, 1);
    }
    if (out.size() > ZC_MESSAGE_MAX) out.resize(ZC_MESSAGE_MAX);
    return out;
}

int ZC_ShowMessage(ZI_Window* window, const char* text, const int* counts, int countCount) {
    if (!AppHook_IsTopLevelWindow(window)) return 0;
    const std::string line = ZC_FormatMessage(text, counts, countCount);
    AppHook_ShowMessageLine(window, line.c_str());
    return 1;
}

int ZC_Reply(ZI_Window*, const char* text) {
    if (!text) return 0;
    if (!*text) return 1;
    bool printed = false;
    // Standard output is used only while the companion is on and its write answers 0. The link
    // below is tried either way, and its answer then replaces the printed one.
    if (ZC_IsStdinCompanionOn() && AppHook_CompanionWrite(text) == 0) {
        std::fputs(text, stdout);
        // The last character exists because an empty text has already returned.
        if (text[std::strlen(text) - 1] != '\n') std::fputc('\n', stdout);
        std::fflush(stdout);
        printed = true;
    }
    if (ZC_HasApiLink()) return CommandHook_LinkSend(text);
    return printed ? 1 : 0;
}

std::string ZC_TrimmedText(const char* text) {
    std::string trimmed = text ? text : "";
    // The trim works on the string's own buffer and does not change its recorded size; the resize
    // below cuts it at the new terminator.
    UTIL_TrimBlanks(trimmed.data());
    trimmed.resize(std::strlen(trimmed.c_str()));
    return trimmed;
}

std::string ZC_DateText() {
    char* date = UTIL_DateString();
    std::string text = date ? date : "";
    // The date text is allocated for the caller, so it is freed once copied; freeing null does
    // nothing.
    std::free(date);
    return text;
}

int ZC_CheckCgmFile(const char* path) {
    struct Reason {
        const char* format;
        int line;
    };
    // The starting reason also covers a null path, which passes none of the tests below. The
    // folder test comes first, because a readable folder would otherwise pass as an openable file.
    Reason reason{"Unable to open CGM file '%s'.\nThe file does not exist.", 372};
    if (path && UTIL_FileTest(path, UTIL_TEST_FOLDER)) reason = {"Unable to open CGM file '%s', it is a directory", 360};
    else if (path && UTIL_FileTest(path, UTIL_TEST_EXISTS | UTIL_TEST_READABLE)) return 1;
    else if (path && UTIL_FileTest(path, UTIL_TEST_EXISTS))
        reason = {"Unable to open CGM file '%s'.\nThe user has no read rights.", 376};
    const std::string shown = path ? path : "";
    std::vector<char> text(std::strlen(reason.format) + shown.size() + 1);
    std::snprintf(text.data(), text.size(), reason.format, shown.c_str());
    ERR_Push(text.data(), ERR_SEVERITY_ERROR, kUtilitiesSource, reason.line);
    return 0;
}

// ---- the timer ----
void ZC_TimerReset() {
    double now = 0.0;
    UTIL_TimeSeconds(&now);
    ZC_SetTimerStart(now);
}

// Sleeps only for what is left since ZC_TimerReset: with a start of 100, 5 seconds asked and 103
// now, it waits 2. Time spent between calls is thus absorbed, and a moment already past returns 1
// at once.
int ZC_TimerWaitUntil(const double* seconds) {
    if (!seconds) return 0;
    double now = 0.0;
    UTIL_TimeSeconds(&now);
    const double left = ZC_GetTimerStart() + *seconds - now;
    if (left >= 0.0) AppHook_Sleep(left);
    return 1;
}

// Waits the full time from now and neither reads nor moves the timer's start.
int ZC_TimerPause(const double* seconds) {
    if (!seconds) return 0;
    AppHook_Sleep(*seconds);
    return 1;
}

// ---- names and the background ----
int ZC_MakeUniqueName(void* container, std::string* name, int notify) {
    if (!name) return 1;
    std::vector<std::string> names;
    if (!_ZC_ExistingNames(container, &names)) return 1;
    // Compares exactly, so names that differ only in case do not clash.
    auto taken = [&names](const std::string& candidate) {
        for (const std::string& existing : names)
            if (existing == candidate) return true;
        return false;
    };
    // Each number is added to the original name, not to the last candidate: with "Sheet" and
    // "Sheet1" taken the result is "Sheet2", not "Sheet12".
    std::string candidate = *name;
    int number = 0;
    while (taken(candidate)) candidate = *name + std::to_string(++number);
    *name = candidate;
    // The user is told only when the name really changed, the caller passed exactly 1 and the
    // application is the authoring kind.
    if (notify == 1 && number > 0 && ZC_GetApplicationKind() == ZC_APP_AUTHOR) _ZC_TellNewName(container, candidate);
    return 1;
}

int ZC_GetBackgroundColour(ZI_Window* window, ColorEntry** colour) {
    if (!colour) return 0;
    *colour = nullptr;
    ZI_WindowProperties* properties = nullptr;
    if (ZC_IsLiveWindow(window) && ZI_GetWindowProperties(window, &properties, kBackgroundMask) == ZI_OK && properties) {
        *colour = properties->background;
        ZI_FreeWindowProperties(properties, kBackgroundMask);
    }
    // Reached for a window that is not live, a failed query or an unset property. The 1 below does
    // not depend on this lookup.
    if (!*colour) ZI_LookupColor(window, "white", colour);
    return 1;
}

int ZC_SetBackgroundColour(ZI_Window* window, ColorEntry* colour) {
    if (!ZC_IsLiveWindow(window)) return 0;
    // The other members stay zero; the mask limits the write to the background.
    ZI_WindowProperties properties{};
    properties.background = colour;
    return ZI_PutWindowProperties(window, &properties, kBackgroundMask) == ZI_OK ? 1 : 0;
}

int ZC_SetBackgroundByName(ZI_Window* window, const char* name) {
    ColorEntry* colour = nullptr;
    if (!ZC_IsLiveWindow(window) || !name || ZI_LookupColor(window, name, &colour) != ZI_OK || !colour) return 0;
    ZC_SetBackgroundColour(window, colour);
    // The toolkit property and the host window hold the colour separately, so both are set; the
    // answer is the host hook's alone.
    const int answer = AppHook_SetHostBackground(window, colour->red, colour->green, colour->blue);
    // Passing TRUE erases the canvas on the next paint, so the new colour also shows where nothing
    // is drawn.
    if (HWND canvas = GetCanvasHandle(window)) InvalidateRect(canvas, nullptr, TRUE);
    return answer;
}

// ---- small hook wrappers ----
int ZC_PointerMoved(void* tracker) { return AppHook_PointerMoved(tracker); }
int ZC_NewClickTracker(ZI_Window* window, int dx, int dy, void** tracker) {
    return AppHook_NewClickTracker(window, dx, dy, tracker);
}
int ZC_EnableScrollBars(ZI_Window* window, int enable) { return AppHook_EnableScrollBars(window, enable); }
int ZC_FlushDisplay() { return AppHook_FlushDisplay(); }

int ZC_SetEnterMark(ZI_Window* window, int value) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    state->enterMark = value;
    return 1;
}
