/*
 * Resolves the window, list or hotspot a command names, and prints the shared diagnostics when
 * there is no window. The loud window lookups answer the window's kind, or 0 after printing, so a
 * handler can return at once on 0. ZC_TargetWindow and ZC_TargetOrMainWindow both build on the
 * quiet lookup, while ZC_EditTargetWindow skips its kind range. Printed text passes through one
 * stream, standard output unless another was set.
 */
#include "commands/handlers/ZC_HandlerSupport.h"

#include <cstdarg>
#include <cstdio>

#include "commands/nlist/NLIST_Registry.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {
std::FILE* g_diagnostics = nullptr;
}

std::FILE* ZC_DiagnosticStream() { return g_diagnostics ? g_diagnostics : stdout; }

void ZC_SetDiagnosticStream(std::FILE* stream) { g_diagnostics = stream; }

void ZC_DiagnosticLine(const char* format, ...) {
    std::FILE* stream = ZC_DiagnosticStream();
    va_list values;
    va_start(values, format);
    // The values go straight into the printf call, so the format must match them in number and
    // type.
    std::vfprintf(stream, format, values);
    va_end(values);
    // Flushed per line, so that a diagnostic is out before whatever the command does next, even on
    // a buffered stream.
    std::fflush(stream);
}

void ZC_CommandDiagnostic(const char* handler, const char* text) {
    ZC_DiagnosticLine("[%s] ***%s***\n", handler, text);
}

int ZC_QuietTargetWindow(ZI_Window** window, WindowState** state) {
    ZI_Window* found = nullptr;
    WindowState* foundState = nullptr;
    const int kind = ZC_GetCurrentWindow(&found, &foundState);
    const bool drawing = found && kind >= ZC_KIND_RUNTIME && kind <= ZC_KIND_LAST;
    // Both results are written on failure too, so a caller's old pointers do not survive a 0
    // answer.
    if (window) *window = drawing ? found : nullptr;
    if (state) *state = drawing ? foundState : nullptr;
    return drawing ? kind : 0;
}

int ZC_TargetWindow(const char* handler, ZI_Window** window, WindowState** state) {
    const int kind = ZC_QuietTargetWindow(window, state);
    if (!kind) ZC_CommandDiagnostic(handler, ZC_NO_TARGET_WINDOW);
    return kind;
}

int ZC_EditTargetWindow(const char* handler, ZI_Window** window, WindowState** state) {
    ZI_Window* found = nullptr;
    WindowState* foundState = nullptr;
    const int kind = ZC_GetCurrentWindow(&found, &foundState);
    if (window) *window = kind ? found : nullptr;
    if (state) *state = kind ? foundState : nullptr;
    if (!kind) ZC_CommandDiagnostic(handler, ZC_NO_TARGET_WINDOW);
    return kind;
}

int ZC_TargetOrMainWindow(const char* handler, ZI_Window** window, WindowState** state) {
    const int kind = ZC_QuietTargetWindow(window, state);
    if (kind) return kind;
    ZI_Window* main = ZC_GetMainWindow();
    if (window) *window = main;
    if (main) return ZC_KIND_MAIN;
    ZC_CommandDiagnostic(handler, ZC_NO_MAIN_WINDOW);
    return 0;
}

bool ZC_ListMembers(const char* name, std::vector<std::string>* members) {
    // Cleared before the lookup, so name must not point into one of the strings in members.
    members->clear();
    const NamedListMembers* list = NLIST_Find(name);
    if (!list || list->empty()) return false;
    *members = *list;
    return true;
}

bool ZC_ListNameVector(const char* list, std::vector<std::string>* names, std::vector<char*>* vector) {
    vector->clear();
    if (!ZC_ListMembers(list, names)) return false;
    // The pointers are taken after names is filled, since growing or changing it later could move
    // the texts and leave them dangling.
    for (std::string& name : *names) vector->push_back(name.data());
    vector->push_back(nullptr);
    return true;
}

ZI_Object* ZC_HotspotOfSheet(ZI_Sheet* sheet, const char* name) {
    ZI_Object* hotspot = nullptr;
    if (!sheet || ZI_FindHotspot(sheet, name, &hotspot) != ZI_OK) return nullptr;
    return hotspot;
}

ZI_Object* ZC_HotspotOfNamedSheet(ZI_Window* window, const char* sheetName, const char* hotspotName) {
    ZI_Sheet* sheet = nullptr;
    ZC_FindSheet(window, sheetName, &sheet);
    return ZC_HotspotOfSheet(sheet, hotspotName);
}
