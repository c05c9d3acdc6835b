// The toolkit's doors to CGM files: loading a whole file into a sheet, the first picture of a
// file, composite files picture by picture, and the background colour a file gave its sheet.
#include "toolkit/ZI_File.h"

#include <cstring>

#include "toolkit/cgmout/CGMOUT_Writer.h"
#include "toolkit/ZI_Compose.h"
#include "toolkit/ZI_Toolkit.h"

// What every load into a sheet does after the kernel read the file.
static void _ZI_AfterLoad(ZI_Sheet* sheet)
{
    sheet->flags |= ZI_FLAG_LOADED;
    ZI_Sheet* defaults = ZI_GetDefaultSheet();
    if (defaults && sheet != defaults) {
        if (defaults->colorTable && sheet->colorTable) DID_MergeColorTables(defaults->colorTable, sheet->colorTable);
        if (defaults->patternTable && sheet->patternTable)
            DID_MergePatternTables(defaults->patternTable, sheet->patternTable);
    }
    if (sheet->objects.count == 0 && sheet->pictureDescriptor) {
        const float* e = sheet->pictureDescriptor->vdcExtent;
        sheet->extent = DidRect{e[0], e[1], e[2], e[3]};
    }
}

// The sheet's file name becomes a copy of the path; false when memory runs out.
static bool _ZI_SetFileName(ZI_Sheet* sheet, const char* path)
{
    ZI_SheetProperties properties{};
    properties.fileName = const_cast<char*>(path);
    return ZI_PutSheetProperties(sheet, &properties, ZI_SHEET_PROP_FILE_NAME) == ZI_OK;
}

int ZI_LoadCgm(const char* path, ZI_Sheet* sheet, ZLK_PollHook pollHook, ZLK_UserDataCallback userData,
               int32_t* layer, uint8_t* flag)
{
    ZI_SetError(ZI_ERR_NONE);
    if (layer) *layer = 4;
    if (flag) *flag = 0;
    if (!sheet || sheet->type != ZI_TYPE_SHEET || !path) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (!_ZI_SetFileName(sheet, path)) return ZI_Fail(ZI_ERR_NO_MEMORY);
    if (ZLK_LoadFile(sheet, path, pollHook, userData) != 0) {
        sheet->flags |= ZI_FLAG_LOAD_FAILED;
        return ZI_Fail(ZI_ERR_CGM);
    }
    _ZI_AfterLoad(sheet);
    return ZI_OK;
}

int ZI_InquireFirstPicture(const char* path, int32_t* layer, std::string* name)
{
    ZI_SetError(ZI_ERR_NONE);
    if (ZLK_InquireFirstPicture(path, layer, name) != 0) return ZI_Fail(ZI_ERR_CGM);
    return ZI_OK;
}

int ZI_OpenComposite(const char* path, ZI_Sheet* sheet, ZLK_PollHook pollHook, ZLK_UserDataCallback userData)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!sheet || sheet->type != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (ZLK_OpenComposite(path, sheet, pollHook, userData) != 0) return ZI_Fail(ZI_ERR_CGM);
    return ZI_OK;
}

int ZI_LoadNextPicture(const char* path, ZI_Sheet* sheet, ZLK_PollHook pollHook, ZLK_UserDataCallback userData,
                       int32_t* layer, std::string* name)
{
    ZI_SetError(ZI_ERR_NONE);
    if (layer) *layer = 4;
    if (name) name->clear();
    if (!sheet || sheet->type != ZI_TYPE_SHEET || !path) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    // The picture comes from the file the kernel keeps open; a path naming another file must not
    // give that picture this file's name.
    const char* openPath = ZLK_CompositePath();
    if (openPath && std::strcmp(openPath, path) != 0) return ZI_Fail(ZI_ERR_CGM);
    if (!_ZI_SetFileName(sheet, path)) return ZI_Fail(ZI_ERR_NO_MEMORY);
    const bool firstPicture = ZLK_CompositeAtFirstPicture() == 1;
    if (ZLK_LoadNextPicture(sheet, pollHook, userData, layer, name) != 0) {
        sheet->flags |= ZI_FLAG_LOAD_FAILED;
        return ZI_Fail(ZI_ERR_CGM);
    }
    // A picture that came after another, or one the file goes on past (the load stays open at
    // the next BEGIN PICTURE), is not the whole file: writing the sheet over it would lose the
    // file's other pictures. Whether the caller loads the rest does not matter.
    if (!firstPicture || ZLK_CompositeOpen()) sheet->flags |= ZI_FLAG_PICTURE_OF_SEVERAL;
    else sheet->flags &= ~ZI_FLAG_PICTURE_OF_SEVERAL;
    _ZI_AfterLoad(sheet);
    return ZI_OK;
}

int ZI_CloseComposite()
{
    ZI_SetError(ZI_ERR_NONE);
    ZLK_CloseComposite();
    return ZI_OK;
}

int ZI_GetSheetBackground(ZI_Sheet* sheet, ColorEntry** colour)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!colour) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *colour = nullptr;
    if (!sheet || sheet->type != ZI_TYPE_SHEET || !sheet->pictureDescriptor) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *colour = sheet->pictureDescriptor->backgroundColor;
    return ZI_OK;
}

// The sheet's own file name when no path is given; null when it has none.
static const char* _ZI_SavePath(ZI_Sheet* sheet, const char* path)
{
    if (path) return path;
    return sheet->properties.fileName && *sheet->properties.fileName ? sheet->properties.fileName : nullptr;
}

static FontCache* _ZI_Fonts()
{
    ToolkitState* toolkit = ZI_GetState();
    return toolkit ? toolkit->fontRegistry : nullptr;
}

int ZI_SaveSheet(ZI_Sheet* sheet, const char* path, const CgmSaveOptions* options)
{
    return ZI_SaveObjects(sheet, path, options, nullptr, 0);
}

int ZI_SaveObjects(ZI_Sheet* sheet, const char* path, const CgmSaveOptions* options, ZI_Object* const* objects,
                   int32_t count)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!sheet || sheet->type != ZI_TYPE_SHEET) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    // What a failed load left is only part of the file it names: writing it would replace the
    // whole drawing by that part.
    if (sheet->flags & ZI_FLAG_LOAD_FAILED) return ZI_Fail(ZI_ERR_LOAD_FAILED);
    // One picture of a file of several has no file of its own to go back to.
    if (!path && (sheet->flags & ZI_FLAG_PICTURE_OF_SEVERAL)) return ZI_Fail(ZI_ERR_PICTURE_OF_SEVERAL);
    // A sheet that was never loaded nor named has nowhere to go; that is no toolkit error.
    const char* target = _ZI_SavePath(sheet, path);
    if (!target || !options) return ZI_FAIL;
    return CGMOUT_WriteSheet(sheet, target, objects, objects ? count : 0, options, _ZI_Fonts(), 0);
}

int ZI_SaveWindowAsCgm(ToolkitState* /*toolkit*/, ZI_Window* window, const char* path, const CgmSaveOptions* options)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!window || window->type != ZI_TYPE_WINDOW) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    if (!path || !options) return ZI_FAIL;
    for (ZI_Sheet* sheet = window->sheets.first; sheet; sheet = sheet->next)
        if (sheet->properties.visible == 1 && sheet->properties.shownAsBoundary != 1 &&
            (sheet->flags & ZI_FLAG_LOAD_FAILED)) {
            return ZI_Fail(ZI_ERR_LOAD_FAILED);
        }
    ZI_Sheet* composed = ZI_ComposeWindowSheet(nullptr, window);
    if (!composed || composed->type != ZI_TYPE_SHEET) {
        if (composed) ZI_FreeSheet(composed);
        return ZI_FAIL;
    }
    const int result = CGMOUT_WriteSheet(composed, path, nullptr, 0, options, _ZI_Fonts(), 1);
    ZI_FreeSheet(composed);
    return result;
}

// The start-up loader the toolkit calls for its start-up file: every picture into the sheet.
static int _ZI_LoadStartup(const char* path, ZI_Sheet* sheet, int* pictureCount)
{
    if (pictureCount) *pictureCount = 0;
    int32_t layer = 4;
    uint8_t flag = 0;
    return ZI_LoadCgm(path, sheet, nullptr, nullptr, &layer, &flag);
}

void ZI_InstallCgmLoader() { ZI_SetStartupLoader(&_ZI_LoadStartup); }
