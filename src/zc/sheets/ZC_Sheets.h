// Drawings placed in a runtime window as sheets: a CGM file opened picture by picture as one or
// more sheets, composite files that list several drawings with their options and named views,
// saving sheets back to CGM files, closing sheets, and a sheet's colour, visibility, boundary
// mode and placement. Everything goes through the toolkit and repaints through the hook table.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "did/draw/DID_Types.h"
#include "toolkit/ZI_Types.h"
#include "toolkit/cgmout/CGMOUT_Writer.h"

// The runtime's sheet types are the toolkit's, plus one for a picture name that names none.
constexpr int32_t ZC_SHEET_BASE = ZI_SHEET_BASE;
constexpr int32_t ZC_SHEET_OVERLAY = ZI_SHEET_OVERLAY;
constexpr int32_t ZC_SHEET_REDLINE = ZI_SHEET_REDLINE;
constexpr int32_t ZC_SHEET_HOTSPOT = ZI_SHEET_HOTSPOT;
constexpr int32_t ZC_SHEET_NO_TYPE = 4;     // a picture name that names no type

constexpr int32_t ZC_REDLINE_ASK = 0;       // redline loading modes
constexpr int32_t ZC_REDLINE_LOAD = 1;
constexpr int32_t ZC_REDLINE_SKIP = 2;

constexpr int32_t ZC_ERROR_NO_SHEET = 1005;    // LastErrorCode: a sheet could not be created
constexpr int32_t ZC_ERROR_NO_PICTURE = 1004;  // LastErrorCode: a picture could not be loaded

constexpr size_t ZC_COMPOSITE_LINE_MAX = 254;

// The client record of every sheet the runtime makes: what its last ungrouping took apart (the
// group the first object left and the objects, each now in a group of its own). Deleting an
// object clears its entry.
struct ZC_SheetRecord {
    std::vector<ZI_Object*> ungrouped;
    ZI_Group* ungroupedFrom = nullptr;
    // A new redline sheet whose file is not made yet: its number is taken when the file is first
    // created (ZC_ClaimRedlineFile), so that two windows redlining one drawing never share one.
    bool redlineFileUnclaimed = false;
};

// One "-file" entry of a composite file, with its defaults.
struct CompositeEntry {
    std::string path;
    std::string colour = "native";
    std::string name = "default";
    std::string typeWord = "callout";
    int32_t visible = 1;
    std::string x = "0.0", y = "0.0", scale = "1.0";
    int view = -1;                 // index into CompositeFile::views, -1 none
};
struct CompositeView {
    std::string name;
    std::string x = "0.0", y = "0.0", scale = "1.0";
};
struct CompositeFile {
    std::vector<CompositeView> views;
    std::vector<CompositeEntry> entries;
};
int ZC_ParseComposite(FILE* stream, CompositeFile* composite);  // 1
int32_t ZC_CompositeSheetType(const char* word);  // base 0, callout/overlay 1, redline 2, hotspot 3, else 1

int ZC_OpenCgm(ZI_Window* window, const char* fileName, const char* sheetName, int32_t* sheetType, int interactive,
               int newSheet, int show, int redlineMode, int noSavable, float xOffset, float yOffset, float scale,
               ZI_Sheet** sheet);
// ZC_OpenCgm of a file that is a copy of the drawing at drawingPath (the control's download):
// the copy is loaded, while the redline files are looked for and named after drawingPath, and the
// window is named after it, as if drawingPath itself had been opened. Not interactive, savable.
int ZC_OpenCgmCopy(ZI_Window* window, const char* fileName, const char* drawingPath, const char* sheetName,
                   int32_t* sheetType, int show, int redlineMode, float xOffset, float yOffset, float scale,
                   ZI_Sheet** sheet);
// What the last ZC_OpenCgm said of the drawing (the load's warnings, and why it failed when it
// did), a message each, kept until the next one: a caller that shows nothing itself (the
// control) can pass them on.
const std::vector<std::string>& ZC_LastOpenMessages();
int ZC_MayOpenSheet(ZI_Window* window, int* allowed);
int ZC_LoadSheets(ZI_Window* window, ZI_Transform* transform, ZI_SheetProperties* properties, int show,
                  ZI_Sheet** lastSheet);
int ZC_OpenComposite(ZI_Window* window, const char* path, int redlineMode);
int ZC_SaveSheet(ZI_Sheet* sheet, const char* path, ZI_Object* const* objects, int32_t count);
// Why the last save failed, in words for its message box (empty when nothing tells): a sheet
// whose load failed, or the writer's refusal. Callers clear LastErrorCode before the save.
std::string ZC_SaveFailureReason();
// Before a whole save writes: tells what it would leave out of what the sheets' loads kept (per
// kind and count) and, when it writes over the file one of them was read from, asks first; an
// answer other than yes is no. true: the save goes on.
bool ZC_ConfirmLeftOut(ZI_Window* window, const std::vector<ZI_Sheet*>& sheets, const std::string& path,
                       const CgmSaveOptions& options, const char* caption);
int _ZC_SheetClosable(ZI_Sheet* sheet, int* asked);
int ZC_CloseSheet(ZI_Window* window, ZI_Sheet* sheet, int repaintArea, int askSave);
int ZC_CloseSheetByName(ZI_Window* window, const char* name, int force);
int ZC_CloseSheets(ZI_Window* window, int all, int force);
int ZC_RemoveSheet(ZI_Window* window, const char* name, int repaint);
int ZC_ColorSheet(ZI_Window* window, const char* sheetName, const char* colour);
int ZC_ColorAllSheets(ZI_Window* window, const char* colour, char** names);
int ZC_ShowSheet(ZI_Window* window, const char* name, int hide);
int ZC_ShowSheets(ZI_Window* window, int hide, int mode, char** names);
int ZC_SetSheetBoundaryMode(ZI_Window* window, const char* name, int mode);
int ZC_TransformSheet(ZI_Window* window, const char* name, int menu, const float* scale, const float* x,
                      const float* y, const float* dx, const float* dy, int repaint);
int ZC_SaveRedlining(ZI_Window* window, const char* path, int all);
int ZC_IsSheetModified(ZI_Sheet* sheet, int* modified);
int ZC_MarkSheetModified(void* object);
int ZC_ClearSheetModified(ZI_Sheet* sheet);
int ZC_SheetIsSavable(ZI_Sheet* sheet);
int ZC_FindSheet(ZI_Window* window, const char* name, ZI_Sheet** sheet);
ZC_SheetRecord* ZC_GetSheetRecord(ZI_Sheet* sheet);  // null for a sheet without one
// The sheet's groups as the toolkit keeps them (first, last, count); null for no sheet.
const ZI_List<ZI_Group>* ZC_GetSheetGroups(const ZI_Sheet* sheet);
int ZC_ClearObjectArea(void* object, DidPair* minimum, DidPair* maximum);
int ZC_AskSaveRedlines(ZI_Window* window, int* asked);
int ZC_FileDialog(ZI_Window* window, const char* text, int kind, std::string* path, int flag);
int ZC_OpenTextFile(const char* path, FILE** stream);
int FileBaseName(ZI_Window* window, const char* path, std::string* name, std::string* type);  // hook 65
int ZC_AttachSheetRecord(ZI_Sheet* sheet);   // 1
void ZC_FreeSheetRecord(ZI_Sheet* sheet);
// The properties record of a new sheet in its fixed order of fields (texts are the caller's).
ZI_SheetProperties ZC_SheetParameters(int32_t type, const char* name, const char* fileName, const char* colour,
                                      int32_t visible, float x, float y, float scale, const char* creator,
                                      const char* date);
