// Saving sheets to CGM files, their modified marks, and closing sheets.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"
#include "platform/kernel/KRN_Path.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_UndoApply.h"
#include "toolkit/cgmout/CGMOUT_Writer.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/menus/ZC_MenuStatePredicates.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

WindowState* _ZC_SheetWindowState(ZI_Sheet* sheet, ZI_Window** window) {
    ZI_Window* owner = nullptr;
    if (!sheet || ZI_GetObjectWindow(sheet, &owner) != ZI_OK) owner = nullptr;
    if (window) *window = owner;
    return owner ? ZC_GetWindowState(owner) : nullptr;
}

std::string _ZC_Format(const char* format, const char* a, const char* b = "") {
    char text[2048];
    std::snprintf(text, sizeof text, format, a ? a : "", b ? b : "");
    return text;
}

CgmSaveOptions _ZC_SaveOptions() {
    CgmSaveOptions options{};
    options.version = ZC_GetSaveOption() == 1 ? 4 : 1;
    options.encoding = ZC_GetClearText() != 1 ? 1 : 0;
    return options;
}

// Writes the sheet or the objects; a link is written through to the file it names, so the
// link stays a link.
bool _ZC_Write(ZI_Sheet* sheet, const std::string& path, ZI_Object* const* objects, int32_t count) {
    LastErrorCode = 0;
    const CgmSaveOptions options = _ZC_SaveOptions();
    const std::string target = KRN_FollowLinks(path.c_str());
    if (objects) return ZI_SaveObjects(sheet, target.c_str(), &options, objects, count) == ZI_OK;
    return ZI_SaveSheet(sheet, target.c_str(), &options) == ZI_OK;
}

// Whether a save without a path may write the sheet to its file name: a sheet of one picture
// of a file of several has no file of its own (writing it there would lose the other pictures),
// so it is asked for one like a sheet without a file name.
bool _ZC_HasOwnFile(const ZI_Sheet* sheet) {
    return sheet->properties.fileName && *sheet->properties.fileName &&
           !(sheet->flags & ZI_FLAG_PICTURE_OF_SEVERAL);
}

// The save's failure box: what failed, then why.
void _ZC_SaveFailed(ZI_Window* window, const std::string& text, const char* caption) {
    std::vector<std::string> lines{text};
    const std::string reason = ZC_SaveFailureReason();
    if (!reason.empty()) lines.push_back(reason);
    ZC_MessageBoxLines(window, lines, caption, ZC_ICON_ERROR);
}

}  // namespace

bool ZC_ConfirmLeftOut(ZI_Window* window, const std::vector<ZI_Sheet*>& sheets, const std::string& path,
                       const CgmSaveOptions& options, const char* caption) {
    std::string leftOut;
    bool ownFile = false;
    const std::string target = KRN_FollowLinks(path.c_str());
    for (ZI_Sheet* sheet : sheets) {
        std::string summary;
        if (CGMOUT_LeftOut(sheet, &options, &summary) > 0) leftOut += (leftOut.empty() ? "" : ", ") + summary;
        if (sheet->properties.fileName && *sheet->properties.fileName &&
            KRN_FollowLinks(sheet->properties.fileName) == target)
            ownFile = true;
    }
    if (leftOut.empty()) return true;
    const std::string text = "The save to " + path + " leaves out what the drawing holds and this save cannot write: " +
                             leftOut + ".";
    if (!ownFile) {
        ZC_MessageBox(window, text.c_str(), caption, 0);
        return true;
    }
    // Over the drawing's own file it is lost for good: only a yes writes.
    const std::string question = text + "\n\nSave over the drawing's own file anyway?";
    return ZC_QuestionBox(window, question.c_str(), caption, 0) == ZC_ANSWER_YES;
}

std::string ZC_SaveFailureReason() {
    if (ZI_GetError() == ZI_ERR_LOAD_FAILED)
        return "A sheet that did not load completely is not saved: it holds only part of its drawing.";
    const char* writer = CGMW_ErrorText(CGMW_GetError());
    if (!writer) return "";
    // What the system said when it refused the file: the reason a person can act on.
    const int system = CGMW_SystemError();
    return system != 0 ? std::string(writer) + " (" + std::strerror(system) + ")" : std::string(writer);
}

int ZC_IsSheetModified(ZI_Sheet* sheet, int* modified) {
    int32_t flag = 0;
    if (!modified || ZI_GetSheetModified(sheet, &flag) != ZI_OK) return 0;
    *modified = flag ? 1 : 0;
    ZI_Window* window = nullptr;
    WindowState* state = _ZC_SheetWindowState(sheet, &window);
    ZI_Sheet* active = nullptr;
    // The fresh redline sheet of a redlining window counts only once something was drawn on it.
    if (state && state->redliningActive && ZI_GetActiveSheet(window, &active) == ZI_OK && active == sheet) {
        int32_t count = 0;
        ZI_GetCount(sheet, &count);
        if (count < 1) *modified = 0;
    }
    return 1;
}

int ZC_MarkSheetModified(void* object) {
    ZI_Sheet* sheet = nullptr;
    if (!object || ZI_GetObjectSheet(object, &sheet) != ZI_OK || !sheet) return 0;
    WindowState* state = _ZC_SheetWindowState(sheet, nullptr);
    if (!state || (state->kind != 3 && state->kind != 4 && state->kind != 6)) return 0;
    // What a hotspot's link changes in a drawing is not the user's change to save; redlines its
    // commands draw are, and "saveredlining" must write them.
    int32_t type = -1;
    ZI_GetSheetType(sheet, &type);
    if (ZC_GetCommandSource() == ZC_SOURCE_HOTSPOT && type != ZC_SHEET_REDLINE) return 0;
    return ZI_SetSheetModified(sheet, 1) == ZI_OK ? 1 : 0;
}

int ZC_ClearSheetModified(ZI_Sheet* sheet) { return sheet && ZI_SetSheetModified(sheet, 0) == ZI_OK ? 1 : 0; }

int ZC_SheetIsSavable(ZI_Sheet* sheet) { return sheet && sheet->properties.word == 1 ? 1 : 0; }

int ZC_FindSheet(ZI_Window* window, const char* name, ZI_Sheet** sheet) {
    if (!sheet) return 0;
    *sheet = nullptr;
    return name && ZI_FindSheet(window, name, sheet) == ZI_OK && *sheet ? 1 : 0;
}

const ZI_List<ZI_Group>* ZC_GetSheetGroups(const ZI_Sheet* sheet) {
    return sheet && sheet->type == ZI_TYPE_SHEET ? &sheet->groups : nullptr;
}

int ZC_ClearObjectArea(void* object, DidPair* minimum, DidPair* maximum) {
    if (!minimum || !maximum) return 0;
    return object && ZI_GetObjectExtent(object, minimum, maximum) == ZI_OK ? 1 : 0;
}

int ZC_SaveSheet(ZI_Sheet* sheet, const char* path, ZI_Object* const* objects, int32_t count) {
    int modified = 0;
    if (!ZC_IsSheetModified(sheet, &modified)) return 0;
    ZI_Window* window = nullptr;
    WindowState* state = _ZC_SheetWindowState(sheet, &window);
    if (state && state->redliningActive && !modified) return 1;
    const char* sheetName = sheet->properties.name ? sheet->properties.name : "";
    if (path) {
        if (!objects && !ZC_ConfirmLeftOut(window, {sheet}, path, _ZC_SaveOptions(), "Save Sheet As")) return 0;
        if (!_ZC_Write(sheet, path, objects, count)) {
            _ZC_SaveFailed(window, _ZC_Format("Unable to save sheet to  %s", path), "Save Sheet As");
            return 0;
        }
        if (!sheet->properties.fileName || !*sheet->properties.fileName) {
            ZI_SheetProperties properties{};
            properties.fileName = const_cast<char*>(path);
            ZI_PutSheetProperties(sheet, &properties, ZI_SHEET_PROP_FILE_NAME);
        }
        ZC_ClearSheetModified(sheet);
        return 1;
    }
    std::string file = _ZC_HasOwnFile(sheet) ? sheet->properties.fileName : "";
    if (file.empty()) {
        const std::string title = _ZC_Format("CGM file to save sheet %s in", sheetName);
        if (!ZC_FileDialog(window, title.c_str(), 5, &file, 1) || file.empty()) return 0;
        ZI_SheetProperties properties{};
        properties.fileName = const_cast<char*>(file.c_str());
        ZI_PutSheetProperties(sheet, &properties, ZI_SHEET_PROP_FILE_NAME);
        // From now on the sheet is the only picture of the file just chosen.
        sheet->flags &= ~ZI_FLAG_PICTURE_OF_SEVERAL;
    }
    if (!objects && !ZC_ConfirmLeftOut(window, {sheet}, file, _ZC_SaveOptions(), "Save Sheet")) return 0;
    // A new redline sheet takes its number when its file is made: another window may have
    // written the number it was given since (the file and the sheet's name may move on).
    const ZC_SheetRecord* record = ZC_GetSheetRecord(sheet);
    const bool claiming = record && record->redlineFileUnclaimed;
    if (claiming) {
        if (!ZC_ClaimRedlineFile(sheet)) {
            _ZC_SaveFailed(window, _ZC_Format("Unable to save %s to\n%s", sheetName, file.c_str()), "Save Sheet");
            return 0;
        }
        file = sheet->properties.fileName;
        sheetName = sheet->properties.name ? sheet->properties.name : "";
    }
    if (!_ZC_Write(sheet, file, objects, count)) {
        // The file made for this save holds nothing: it goes, so that no empty redline file stays.
        if (claiming) ZC_ReleaseRedlineFile(sheet);
        _ZC_SaveFailed(window, _ZC_Format("Unable to save %s to\n%s", sheetName, file.c_str()), "Save Sheet");
        return 0;
    }
    ZC_ClearSheetModified(sheet);
    return 1;
}

int _ZC_SheetClosable(ZI_Sheet* sheet, int* asked) {
    int modified = 0;
    if (!ZC_IsSheetModified(sheet, &modified) || !modified) return 1;
    ZI_Window* window = nullptr;
    WindowState* state = _ZC_SheetWindowState(sheet, &window);
    int answer = ZC_ANSWER_YES;
    if (!ZC_IsRedlineCapable(state)) {
        const std::string text = _ZC_Format("Sheet:   %s   modified. \n\nSave it before closing it?",
                                            sheet->properties.name);
        answer = ZC_QuestionBox(window, text.c_str(), "Close - Save?", 1);
        if (asked) *asked = 1;
    }
    if (answer == ZC_ANSWER_NO) return 1;
    if (answer == ZC_ANSWER_YES) return ZC_SaveSheet(sheet, nullptr, nullptr, 0) ? 1 : 0;
    if (answer != ZC_ANSWER_CANCEL) std::fputs("[_ZC_SheetClosable error in sstatus\n", stderr);
    return 0;
}

int ZC_RemoveSheet(ZI_Window* window, const char* name, int repaint) {
    ZI_Sheet* sheet = nullptr;
    if (!ZC_FindSheet(window, name, &sheet)) return 0;
    ZI_Sheet* active = nullptr;
    ZI_GetActiveSheet(window, &active);
    if (!active || active == sheet) ZI_ClearActiveSheet(window);
    ZC_FreeSheetRecord(sheet);
    DidPair minimum, maximum;
    const bool hasExtent = ZC_ClearObjectArea(sheet, &minimum, &maximum) == 1;
    if (repaint && hasExtent) AppHook_ClearWorldRect(window, &minimum, &maximum);
    ZI_DestroyObject(sheet);
    ZI_ClearUndo(window);
    AppHook_RefreshMenus(window);
    if (repaint) {
        if (hasExtent) ZC_InvalidateArea(window, 0, &minimum, &maximum);
        AppHook_Refresh(window, 0);
    }
    return 1;
}

int ZC_CloseSheet(ZI_Window* window, ZI_Sheet* sheet, int repaintArea, int askSave) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !sheet) return 0;
    int asked = 0;
    if (askSave == 1 && !_ZC_SheetClosable(sheet, &asked)) return 0;
    DidPair minimum, maximum;
    const bool hasExtent = ZC_ClearObjectArea(sheet, &minimum, &maximum) == 1;
    if (repaintArea == 1 && hasExtent) AppHook_ClearWorldRect(window, &minimum, &maximum);
    bool backgroundReset = false;
    int32_t type = -1;
    ZI_GetSheetType(sheet, &type);
    if (ZC_GetApplicationKind() == ZC_APP_AUTHOR && type == ZC_SHEET_BASE && state->device) {
        const int32_t* rgb = state->device->backgroundColor;
        if (rgb[0] != 255 || rgb[1] != 255 || rgb[2] != 255) {
            DID_SetBackground(state->device, 255, 255, 255, 0);
            ColorEntry* white = nullptr;
            if (ZI_LookupColor(window, "white", &white) == ZI_OK) ZC_SetBackgroundColour(window, white);
            backgroundReset = true;
        }
    }
    const std::string name = sheet->properties.name ? sheet->properties.name : "";
    ZC_RemoveSheet(window, name.c_str(), 0);
    if (backgroundReset) ZC_InvalidateArea(window, 1, nullptr, nullptr);
    else if (repaintArea == 1 && hasExtent) ZC_InvalidateArea(window, 0, &minimum, &maximum);
    return 1;
}

int ZC_AskSaveRedlines(ZI_Window* window, int* asked) {
    if (asked) *asked = 0;
    if (!ZC_StateRedliningExists(window)) return 0;
    if (asked) *asked = 1;
    return ZC_QuestionBox(window, "Do you want to save redlines?", "Close - Save?", 1);
}

// While redlining (unless forced) the user decides whether the redlines are saved on close; false
// when the close is cancelled.
static bool _ZC_AskBeforeClosing(ZI_Window* window, const WindowState* state, int force, int* askSave) {
    *askSave = 0;
    if (force || !state->redliningActive) return true;
    int asked = 0;
    const int answer = ZC_AskSaveRedlines(window, &asked);
    if (answer == ZC_ANSWER_CANCEL) return false;
    *askSave = answer == ZC_ANSWER_YES ? 1 : 0;
    return true;
}

int ZC_CloseSheetByName(ZI_Window* window, const char* name, int force) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    int askSave = 0;
    if (!_ZC_AskBeforeClosing(window, state, force, &askSave)) return 0;
    ZI_Sheet* sheet = nullptr;
    if (!ZC_FindSheet(window, name, &sheet)) return 0;
    int32_t count = 0;
    ZI_GetSheetCount(window, &count);
    if (count == 1) ZC_SetDrawingCount(window, 0);
    if (count == 2 && state->redliningActive) {
        ZC_EndRedlining(window);
        ZC_SetDrawingCount(window, 0);
    }
    ZC_CloseSheet(window, sheet, 1, askSave);
    AppHook_Refresh(window, 0);
    return 1;
}

int ZC_CloseSheets(ZI_Window* window, int all, int force) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state) return 0;
    int askSave = 0;
    if (!_ZC_AskBeforeClosing(window, state, force, &askSave)) return 0;
    if (!all) {
        ZI_Sheet* active = nullptr;
        if (ZI_GetActiveSheet(window, &active) != ZI_OK || !active) return 0;
        ZC_CloseSheet(window, active, 1, askSave);
        AppHook_Refresh(window, 0);
        return 1;
    }
    ZC_SetDrawingCount(window, 0);
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(window, &sheets, &count) != ZI_OK) return 0;
    for (int32_t i = 0; i < count; ++i) ZC_CloseSheet(window, sheets[i], 0, askSave);
    std::free(sheets);
    AppHook_Refresh(window, 1);
    if (ZC_IsRedlineCapable(state)) ZC_EndRedlining(window);
    return 1;
}

int ZC_SaveRedlining(ZI_Window* window, const char* path, int all) {
    WindowState* state = ZC_GetWindowState(window);
    ZI_Sheet* active = nullptr;
    if (!state || ZI_GetActiveSheet(window, &active) != ZI_OK || !active) return 0;
    const bool redlineCapable = ZC_IsRedlineCapable(state);
    // A drawing open for viewing only has no redline file it may write: its number may be
    // another process's (the lock), the reserved 000 (every number used) or in a folder it
    // cannot write.
    if (redlineCapable && !state->redliningActive) {
        const std::string text = _ZC_Format("Redlines are not saved: %s is open for viewing only.",
                                            state->windowName.c_str());
        ZC_MessageBox(window, text.c_str(), "File Open For Viewing Only", ZC_ICON_ERROR);
        return 0;
    }
    bool ok = true;
    if (all == 1) {
        ZI_Sheet** sheets = nullptr;
        int32_t count = 0;
        if (ZI_ListSheets(window, &sheets, &count) != ZI_OK) return 0;
        for (int32_t i = 0; i < count && ok; ++i) {
            int32_t type = -1;
            ZI_GetSheetType(sheets[i], &type);
            if (sheets[i] == active && redlineCapable) ok = ZC_SaveSheet(active, path, nullptr, 0) == 1;
            // Saving redlines never writes the drawing: its sheets (one per picture of a file)
            // would each replace the whole file.
            else if (ZC_SheetIsSavable(sheets[i]) && (!redlineCapable || type == ZC_SHEET_REDLINE))
                ok = ZC_SaveSheet(sheets[i], nullptr, nullptr, 0) == 1;
        }
        std::free(sheets);
    } else if (ZC_SheetIsSavable(active)) {
        ok = ZC_SaveSheet(active, path, nullptr, 0) == 1;
    }
    if (!ok) return 0;
    ZC_UpdateMenuSensitivity(window);
    return 1;
}
