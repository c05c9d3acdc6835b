// Opening drawings into a runtime window as sheets, and the sheet records the runtime keeps.
#include "zc/sheets/ZC_Sheets.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"
#include "menulang/ZC_MenuPredicates.h"
#include "platform/kernel/KRN_File.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/menus/ZC_MenuStatePredicates.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

// The module's state: the sheets' client records (the toolkit frees a sheet without telling its
// client, so the records are held here; a sheet's record replaces a stale one at the same
// address), and what the last opening said, kept past the error stack's clearing for whoever
// opened it. Made on first use.
struct SheetsModuleState {
    // The map owns each record; the sheet's client data holds just a plain pointer to it.
    std::map<ZI_Sheet*, std::unique_ptr<ZC_SheetRecord>> records;
    std::vector<std::string> openMessages;
};

SheetsModuleState& _ZC_SheetsState() {
    static SheetsModuleState state;
    return state;
}

std::map<ZI_Sheet*, std::unique_ptr<ZC_SheetRecord>>& _ZC_SheetRecords() { return _ZC_SheetsState().records; }
std::vector<std::string>& _ZC_OpenMessages() { return _ZC_SheetsState().openMessages; }

// Copies the texts out of the error stack, so it must run before ZC_ClearErrors. Entries with no
// text are dropped, and the previous opening's messages are replaced.
void _ZC_KeepOpenMessages() {
    std::vector<std::string>& kept = _ZC_OpenMessages();
    kept.clear();
    ErrorEntry* entries = nullptr;
    int count = 0;
    ERR_GetAll(&entries, &count);
    for (int i = 0; entries && i < count; ++i)
        if (entries[i].message && *entries[i].message) kept.emplace_back(entries[i].message);
}

int32_t _ZC_SheetCount(ZI_Window* window) {
    int32_t count = 0;
    // A failed count reads as 0, the same as an empty window.
    if (ZI_GetSheetCount(window, &count) != ZI_OK) return 0;
    return count;
}

// The sheet names and types of a file's pictures: the first picture's name and layer override
// the caller's (a picture layer 4 names no type).
void _ZC_ApplyPicture(ZI_Window* window, ZI_SheetProperties* properties, std::string* name, int32_t layer,
                      const std::string& pictureName) {
    if (!pictureName.empty()) {
        *name = pictureName;
        // The pointer is taken only after the name is made unique, since that may change the
        // string's buffer. The caller's string must outlive the properties and stay unchanged
        // while they are in use.
        ZC_MakeUniqueName(window, name, 0);
        properties->name = const_cast<char*>(name->c_str());
    }
    if (layer != ZC_SHEET_NO_TYPE) properties->sheetType = layer;
}

// Gathers what the load did, so that ZC_LoadSheets can choose the smallest repaint that is enough.
struct LoadOutcome {
    int pictures = 0;
    bool backgroundChanged = false;
};

// Takes the loaded picture's background for the window when it decides it.
void _ZC_TakeBackground(ZI_Window* window, ZI_Sheet* sheet, LoadOutcome* outcome) {
    int32_t type = -1;
    ZI_GetSheetType(sheet, &type);
    // Outside the author, a sheet decides only while it is alone in the window, so a file's second
    // picture no longer does. In the author the sheet's type decides, whatever the count.
    const bool decides = ZC_GetApplicationKind() != ZC_APP_AUTHOR ? _ZC_SheetCount(window) == 1 : type == ZC_SHEET_BASE;
    ColorEntry* colour = nullptr;
    if (!decides || ZI_GetSheetBackground(sheet, &colour) != ZI_OK || !colour) return;
    ColorEntry* before = nullptr;
    ZC_GetBackgroundColour(window, &before);
    // Colour entries are compared by address, not by their red, green and blue.
    if (before != colour) outcome->backgroundChanged = true;
    ZC_SetBackgroundColour(window, colour);
    // The host follows only the first picture of a load; the count was raised before this call, so
    // that picture sees 1.
    if (outcome->pictures == 1) AppHook_SetHostBackground(window, colour->red, colour->green, colour->blue);
}

void _ZC_FinishSheet(ZI_Sheet* sheet, ZI_Sheet** lastSheet) {
    // Loading is not a change by the user: without this a sheet just opened could be offered for
    // saving when it is closed.
    ZC_ClearSheetModified(sheet);
    ZC_AttachSheetRecord(sheet);
    if (lastSheet) *lastSheet = sheet;
}

// Says that the file holds more pictures than the load made sheets of: they are not shown.
void _ZC_WarnPicturesLeft(const std::string& file, int loaded) {
    int32_t count = 0;
    // With 5 pictures in the file and 2 loaded the warning says "only the first 2 are shown"; with
    // 1 loaded it says "only the first is shown". A file that cannot be counted gives no warning.
    if (ZLK_CountPictures(file.c_str(), &count) != 0 || count <= loaded) return;
    const std::string shown = loaded == 1 ? "only the first is shown" : "only the first " + std::to_string(loaded) + " are shown";
    const std::string text = "'" + file + "' holds " + std::to_string(count) + " pictures: " + shown;
    ERR_Push(text.c_str(), ERR_SEVERITY_WARNING, __FILE__, __LINE__);
}

// Loads the file's pictures one by one, a sheet each; false with LastErrorCode on failure.
bool _ZC_LoadPictures(ZI_Window* window, ZI_Transform* transform, ZI_SheetProperties properties, ZI_Sheet* first,
                      ZI_Sheet** lastSheet, LoadOutcome* outcome) {
    const std::string file = properties.fileName;
    if (ZI_OpenComposite(file.c_str(), first, ZC_RedrawPoll, nullptr) != ZI_OK) {
        // The first sheet was created by the caller, but from here on this function destroys it if
        // its picture cannot be loaded.
        ZI_DestroyObject(first);
        LastErrorCode = ZC_ERROR_NO_PICTURE;
        return false;
    }
    ZI_Sheet* sheet = first;
    std::string name;
    for (;;) {
        // The first pass uses the sheet passed in; later passes create one from the properties,
        // which the previous picture's load has updated with the next name and layer.
        if (!sheet && (ZI_CreateSheet(window, transform, &properties, &sheet) != ZI_OK || !sheet)) {
            LastErrorCode = ZC_ERROR_NO_SHEET;
            return false;
        }
        int32_t nextLayer = ZC_SHEET_NO_TYPE;
        std::string nextName;
        // Each load also reports the name and layer of the picture after it, because the next
        // sheet needs them when it is created.
        if (ZI_LoadNextPicture(file.c_str(), sheet, ZC_RedrawPoll, nullptr, &nextLayer, &nextName) != ZI_OK) {
            // Only the sheet being filled goes. Those of earlier pictures are finished and stay in
            // the window, although the load as a whole fails.
            ZI_DestroyObject(sheet);
            LastErrorCode = ZC_ERROR_NO_PICTURE;
            return false;
        }
        ++outcome->pictures;
        _ZC_FinishSheet(sheet, lastSheet);
        _ZC_TakeBackground(window, sheet, outcome);
        if (nextName.empty()) {
            // Still open: the file goes on with a picture that names no sheet of a composite
            // file, where the load ends.
            if (ZLK_CompositeOpen()) _ZC_WarnPicturesLeft(file, outcome->pictures);
            return true;
        }
        _ZC_ApplyPicture(window, &properties, &name, nextLayer, nextName);
        // Null makes the next pass create a sheet, and keeps the finished one from being loaded
        // into again.
        sheet = nullptr;
    }
}

}  // namespace

// ---- sheet records and parameters ----

ZI_SheetProperties ZC_SheetParameters(int32_t type, const char* name, const char* fileName, const char* colour,
                                      int32_t visible, float x, float y, float scale, const char* creator,
                                      const char* date) {
    // The text fields are borrowed pointers, not copies, so the caller's strings must live as long
    // as the block is used.
    ZI_SheetProperties properties{};
    properties.sheetType = type;
    properties.name = const_cast<char*>(name);
    properties.fileName = const_cast<char*>(fileName);
    properties.displayColorName = const_cast<char*>(colour ? colour : "native");
    properties.visible = visible;
    properties.shownAsBoundary = 0;
    properties.text = const_cast<char*>("native");
    properties.xOffset = x;
    properties.yOffset = y;
    properties.scale = scale;
    properties.creator = const_cast<char*>(creator);
    properties.date = const_cast<char*>(date);
    properties.description = nullptr;
    // ZC_SheetIsSavable tests for this 1; _ZC_OpenCgm sets it to 0 for a drawing that may not be
    // saved.
    properties.word = 1;
    return properties;
}

int ZC_AttachSheetRecord(ZI_Sheet* sheet) {
    if (!sheet) return 0;
    auto& records = _ZC_SheetRecords();
    auto record = std::make_unique<ZC_SheetRecord>();
    // The client data is switched to the new record before the map assignment frees a former one,
    // so the sheet does not point at a freed record.
    ZI_SetSheetClientData(sheet, record.get());
    records[sheet] = std::move(record);
    return 1;
}

// Must run while the sheet still exists, as it resets the sheet's client data; ZC_RemoveSheet
// calls it before destroying the sheet. A sheet without a record is left alone.
void ZC_FreeSheetRecord(ZI_Sheet* sheet) {
    auto& records = _ZC_SheetRecords();
    auto found = records.find(sheet);
    if (found == records.end()) return;
    records.erase(found);
    ZI_SetSheetClientData(sheet, nullptr);
}

ZC_SheetRecord* ZC_GetSheetRecord(ZI_Sheet* sheet) {
    void* data = nullptr;
    if (!sheet || ZI_GetSheetClientData(sheet, &data) != ZI_OK || !data) return nullptr;
    auto& records = _ZC_SheetRecords();
    auto found = records.find(sheet);
    // Both sides must agree. A new sheet at a freed sheet's address would find the old record in
    // the map, but its client data does not point there, so it gets null.
    if (found == records.end() || found->second.get() != data) return nullptr;
    return found->second.get();
}

// ---- opening ----

int ZC_MayOpenSheet(ZI_Window* window, int* allowed) {
    // The result says whether the question could be answered; the answer itself is in allowed,
    // which is 0 for any kind not listed below.
    if (allowed) *allowed = 0;
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !allowed) return 0;
    switch (state->kind) {
    case 2: case 4: case 5: case 7: case 8: *allowed = 1; break;
    // These two kinds depend on what the window already holds: one refuses while redlining exists,
    // the other once a sheet is loaded.
    case ZC_KIND_REDLINE_RUNTIME: *allowed = ZC_StateRedliningExists(window) ? 0 : 1; break;
    case ZC_KIND_REDLINE: *allowed = ZC_CondSheetIsLoaded(window) ? 0 : 1; break;
    default: break;
    }
    return 1;
}

int ZC_LoadSheets(ZI_Window* window, ZI_Transform* transform, ZI_SheetProperties* properties, int show,
                  ZI_Sheet** lastSheet) {
    // A window without a drawing device still takes sheets; only the drawing below needs one.
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !properties) return 0;
    // Works on a copy, so the first picture's name and layer do not change the caller's block.
    ZI_SheetProperties block = *properties;
    std::string name = block.name ? block.name : "";
    const bool fromFile = block.fileName && *block.fileName;
    if (fromFile) {
        int32_t layer = ZC_SHEET_NO_TYPE;
        std::string pictureName;
        // The sheet is created before its picture is loaded, so the name and layer are looked up
        // ahead. If that fails the caller's values stand.
        if (ZI_InquireFirstPicture(block.fileName, &layer, &pictureName) == ZI_OK)
            _ZC_ApplyPicture(window, &block, &name, layer, pictureName);
    }
    // Has to be asked before the sheet is created, since the new sheet itself would make the count
    // 1.
    const bool wasEmpty = _ZC_SheetCount(window) == 0;
    ZI_Sheet* sheet = nullptr;
    if (ZI_CreateSheet(window, transform, &block, &sheet) != ZI_OK || !sheet) {
        LastErrorCode = ZC_ERROR_NO_SHEET;
        return 0;
    }
    LoadOutcome outcome;
    ZI_Sheet* last = sheet;
    if (fromFile) {
        const bool loaded = _ZC_LoadPictures(window, transform, block, sheet, &last, &outcome);
        // Every way out of a picture-by-picture load ends it, so the next load starts afresh.
        ZI_CloseComposite();
        if (!loaded) return 0;
    } else {
        _ZC_FinishSheet(sheet, &last);
    }
    // Receives the sheet of the last picture, not the first, and is left untouched on failure.
    if (lastSheet) *lastSheet = last;
    if (!show || !state->device) return 1;
    AppHook_Refresh(window, 0);
    const bool several = outcome.pictures > 1;
    // The first drawing in an empty window is fitted to it. Otherwise a changed background or
    // several new sheets invalidate the whole window, and a single sheet is drawn alone over what
    // is there.
    if (fromFile && wasEmpty) {
        if (outcome.backgroundChanged || several) DID_Erase(state->device);
        ZC_ZoomToFit(window);
    } else if (outcome.backgroundChanged || several) {
        ZC_InvalidateArea(window, 1, nullptr, nullptr);
    } else {
        ZC_DrawObjectNow(state->device, last, 0, 0, ZC_RedrawCheckCallback);
    }
    return 1;
}

// ZC_OpenCgm, with the path the redline files and the window are named after (null: the file).
static int _ZC_OpenCgm(ZI_Window* window, const char* fileName, const char* drawingPath, const char* sheetName,
                       int32_t* sheetType, int interactive, int newSheet, int show, int redlineMode, int noSavable,
                       float xOffset, float yOffset, float scale, ZI_Sheet** sheet) {
    // Starting with an empty stack ensures that the messages kept at the end belong to this
    // opening.
    ZC_ClearErrors();
    _ZC_OpenMessages().clear();
    int allowed = 0;
    if (!ZC_MayOpenSheet(window, &allowed)) return 0;
    // A refusal is no error: the result is 1, nothing is opened and the caller's sheet pointer is
    // not written.
    if (!allowed) return 1;
    WindowState* state = ZC_GetWindowState(window);
    ZI_SheetProperties block = ZC_SheetParameters(sheetType ? *sheetType : ZC_SHEET_OVERLAY, nullptr, nullptr,
                                                  "native", 1, xOffset, yOffset, scale, nullptr, nullptr);
    std::string name, file, date, creator, failureText, caption;
    // A new sheet takes precedence over the dialog. Its file stays empty, so ZC_LoadSheets creates
    // the sheet without loading pictures.
    if (newSheet) {
        date = ZC_DateText();
        creator = ZC_AuthorName();
        name = "new_sheet";
        ZC_MakeUniqueName(window, &name, 0);
        std::string type;
        if (!AppHook_FileBaseName(window, nullptr, &name, &type)) return 0;
        failureText = "Can't create new sheet '" + name + "'";
        caption = "Create New Sheet";
    } else if (interactive) {
        std::string type;
        if (!AppHook_FileOpenDialog("CGM to Open", window, &file, &name, &type, 1, 0)) return 0;
        if (!ZC_CheckCgmFile(file.c_str())) {
            ZC_ShowErrors("Open CGM");
            ZC_ClearErrors();
            return 0;
        }
        failureText = "Can't open CGM file '" + file + "'";
        caption = "Open CGM";
    } else {
        name = ZC_TrimmedText(sheetName);
        file = fileName ? fileName : "";
        if (noSavable) block.word = 0;
        failureText = "Can't open CGM file '" + file + "'";
        caption = "Open CGM";
    }
    ZC_MakeUniqueName(window, &name, 1);
    // The block points into the local strings, so they must not change between here and the load.
    block.name = const_cast<char*>(name.c_str());
    block.fileName = file.empty() ? nullptr : const_cast<char*>(file.c_str());
    block.creator = creator.empty() ? nullptr : const_cast<char*>(creator.c_str());
    block.date = date.empty() ? nullptr : const_cast<char*>(date.c_str());

    const bool redlineCapable = ZC_IsRedlineKind(state->kind);
    // Pictures are read from the file, but the redlines and the window name follow the drawing. A
    // copy at tmp/a.cgm of plans/a.cgm is loaded from tmp and named after plans. A file picked in
    // the dialog is its own drawing.
    const std::string drawing = !interactive && drawingPath && *drawingPath ? drawingPath : file;
    int redlineCount = 0;
    char** redlineNames = nullptr;
    if (redlineCapable && !drawing.empty())
        ZC_FindRedlineFiles(window, drawing.c_str(), &redlineCount, &redlineNames);
    // With redline files waiting the drawing is not painted yet: 2 files and show 1 give shown 0,
    // and the original show goes to ZC_OpenRedlineForWriting.
    const int shown = redlineCount > 0 ? 0 : show;
    ZC_SetBusyCursor(window);
    ZI_Sheet* made = nullptr;
    const int loaded = ZC_LoadSheets(window, nullptr, &block, shown, &made);
    // ZC_LoadSheets refreshes only when it shows the sheets, so the refresh is made up for here.
    if (!shown) AppHook_Refresh(window, 0);
    ZC_RestoreCursor(window);
    if (sheet) *sheet = loaded ? made : nullptr;
    if (loaded) {
        if (!newSheet) {
            // Counts files, not sheets: a file of three pictures adds 1, and a new sheet adds
            // nothing.
            ZC_SetDrawingCount(window, state->drawingCount + 1);
            ZC_SetWindowName(window, drawing.c_str());
        }
        if (redlineCapable && !drawing.empty())
            ZC_OpenRedlineForWriting(window, drawing.c_str(), redlineMode, redlineCount, redlineNames, show);
        if (state->kind == ZC_KIND_AUTHOR && block.word == 1) ZC_AuthorSheetHook(window, made);
        ZC_UpdateMenuSensitivity(window);
    } else if (interactive && (newSheet || LastErrorCode == ZC_ERROR_NO_PICTURE)) {
        // The prepared text is used only when the load left no error of its own. Openings that are
        // not interactive show no box; their messages are read through ZC_LastOpenMessages.
        if (ZC_ErrorCount() == 0) ZC_ErrorBox(failureText.c_str());
        ZC_ShowErrors(caption.c_str());
    }
    ZC_FreeNameList(redlineNames);
    // The order matters: clearing first would leave nothing to keep.
    _ZC_KeepOpenMessages();
    ZC_ClearErrors();
    return loaded ? 1 : 0;
}

int ZC_OpenCgm(ZI_Window* window, const char* fileName, const char* sheetName, int32_t* sheetType, int interactive,
               int newSheet, int show, int redlineMode, int noSavable, float xOffset, float yOffset, float scale,
               ZI_Sheet** sheet) {
    return _ZC_OpenCgm(window, fileName, nullptr, sheetName, sheetType, interactive, newSheet, show, redlineMode,
                       noSavable, xOffset, yOffset, scale, sheet);
}

int ZC_OpenCgmCopy(ZI_Window* window, const char* fileName, const char* drawingPath, const char* sheetName,
                   int32_t* sheetType, int show, int redlineMode, float xOffset, float yOffset, float scale,
                   ZI_Sheet** sheet) {
    // The fixed zeros mean no dialog, no new sheet and no bar on saving, so the copy's sheets
    // start out savable.
    return _ZC_OpenCgm(window, fileName, drawingPath, sheetName, sheetType, 0, 0, show, redlineMode, 0, xOffset,
                       yOffset, scale, sheet);
}

// Refers to the module's own list, which the next opening empties; a caller that needs the texts
// longer must copy them.
const std::vector<std::string>& ZC_LastOpenMessages() { return _ZC_OpenMessages(); }

// ---- small file helpers ----

int ZC_FileDialog(ZI_Window* window, const char* text, int kind, std::string* path, int flag) {
    if (!path) return 0;
    return AppHook_FileOpenDialog(text, window, path, nullptr, nullptr, kind, flag);
}

// On success the stream is the caller's to close. On failure it is set to null, also when the path
// is null.
int ZC_OpenTextFile(const char* path, FILE** stream) {
    if (!stream) return 0;
    *stream = path ? KRN_FileOpen(path, "r") : nullptr;
    return *stream ? 1 : 0;
}

int FileBaseName(ZI_Window*, const char* path, std::string* name, std::string* type) {
    // The type is set even when the call then fails for want of a name or path.
    if (type) *type = "1";
    if (!name || !path) return 0;
    const char* slash = std::strrchr(path, '/');
    const char* backslash = std::strrchr(path, '\\');
    // Both separators count and the later one wins: "plans/b\c.cgm" gives "c.cgm". The extension
    // stays, and a path ending in a separator gives an empty name.
    const char* last = slash > backslash ? slash : backslash;
    *name = last ? last + 1 : path;
    return 1;
}
