// The toolkit's process-wide state: opening, closing, the error code and the pending-release list.
#include <cstdio>
#include <cstring>

#include "did/draw/DID_ColorTable.h"
#include "did/draw/FNT_Font.h"
#include "foundation/UTIL_File.h"
#include "toolkit/ZI_Internal.h"
#include "toolkit/ZI_Module.h"
#include "toolkit/kernel/ZLK_Picture.h"

// Holds the single toolkit instance in static storage and marks it open by pointing `open` at that
// storage, so the other functions here test that pointer first. Opening builds pools, handle
// table, colour and pattern tables, font cache and default sheet in turn, then may load a start-up
// file. Closing runs the pending-release list, then tears down windows and the default sheet
// before the pools. The error code lives in the open state, or in a separate field while closed.
constexpr uint32_t ZI_BLOCKS_PER_CHUNK = 1024;  // object records, handles and pending nodes per chunk

static ZI_ModuleState _ZI_ModuleStorage;

ZI_ModuleState& _ZI_Module()
{
    return _ZI_ModuleStorage;
}

void ZI_SetError(int32_t code)
{
    if (_ZI_ModuleStorage.open) _ZI_ModuleStorage.open->errorCode = code;
    else _ZI_ModuleStorage.closedErrorCode = code;
}

int ZI_Fail(int32_t code)
{
    ZI_SetError(code);
    return ZI_FAIL;
}

int32_t ZI_GetError()
{
    return _ZI_ModuleStorage.open ? _ZI_ModuleStorage.open->errorCode : _ZI_ModuleStorage.closedErrorCode;
}

ToolkitState* ZI_GetState()
{
    return _ZI_ModuleStorage.open;
}

ZI_Sheet* ZI_GetDefaultSheet()
{
    return _ZI_ModuleStorage.open ? _ZI_ModuleStorage.open->defaultSheet : nullptr;
}

// The watcher is kept outside ToolkitState, so it survives closing and reopening, as does the
// start-up loader.
void ZI_SetFreeWatcher(ZI_FreeWatcher watcher)
{
    _ZI_ModuleStorage.freeWatcher = watcher;
}

void ZI_NotifyFreed(const void* record)
{
    if (_ZI_ModuleStorage.freeWatcher && record) _ZI_ModuleStorage.freeWatcher(record);
}

void ZI_SetStartupLoader(ZI_StartupLoader loader)
{
    _ZI_ModuleStorage.startupLoader = loader;
}

// A closed toolkit counts as empty and gives 1.
int ZI_PendingListEmpty()
{
    return !_ZI_ModuleStorage.open || _ZI_ModuleStorage.open->pending.count == 0 ? 1 : 0;
}

// Besides emptying the list, this replaces the toolkit's own colour and pattern tables with new
// ones, so pointers to the old tables must not be kept across a flush.
int ZI_FlushPendingList(void (*progress)())
{
    ToolkitState* state = _ZI_ModuleStorage.open;
    if (!state) return ZI_OK;
    ZI_PendingNode* node = state->pending.first;
    while (node) {
        // Read before the node goes back to its pool, after which its fields must not be touched.
        ZI_PendingNode* next = node->next;
        if (progress) progress();
        // A callback takes precedence: when a node has both, its object is not destroyed here.
        if (node->callback) node->callback(node->first, node->second, 1);
        else if (node->object) ZI_DestroyObject(node->object);
        POOL_Free(state->smallBlockPool, node);
        node = next;
    }
    state->pending = {};
    DID_FreeColorTable(state->colorTable);
    DID_FreePatternTable(state->patternTable);
    state->colorTable = DID_NewColorTable();
    state->patternTable = DID_NewPatternTable();
    return ZI_OK;
}

// Builds the default properties sheet with its tables, descriptor and the named patterns.
static bool _ZI_MakeDefaultSheet(ToolkitState* state)
{
    ZI_SheetProperties properties{};
    // The cast only satisfies the field's type; this literal must never reach free().
    properties.name = const_cast<char*>("default properties sheet");
    properties.scale = 1.0f;
    state->defaultSheet = ZI_MakeSheet(&properties, 1);
    if (!state->defaultSheet) return false;
    // On failure the sheet stays in the state, where ZI_ToolkitClose finds and frees it.
    if (!ZLK_NewPictureDescriptor(state->defaultSheet)) return false;
    NameTable* patterns = ZI_BuildNamedPatterns();
    if (!patterns) return false;
    // The result is kept so that the temporary table is freed whether or not the merge worked.
    const bool merged = DID_MergePatternTables(state->defaultSheet->patternTable, patterns) == DID_OK;
    DID_FreePatternTable(patterns);
    return merged;
}

// Looks for "startup.cgm" and loads it into the default properties sheet when a loader is there.
static void _ZI_LoadStartupFile(ToolkitState* state, const char* folderName)
{
    char path[1024];
    // No file, or no loader, is not an error: opening continues with the built sheet.
    if (!UTIL_FindFile(path, sizeof path, "DROVANE", folderName ? folderName : "", "startup.cgm")) return;
    if (!_ZI_ModuleStorage.startupLoader) return;
    ZI_Sheet* sheet = state->defaultSheet;
    int pictures = 0;
    if (_ZI_ModuleStorage.startupLoader(path, sheet, &pictures) != 0) return;  // the sheet stays as built so far
    // Several pictures only cause this message; the steps below still run.
    if (pictures > 1) std::fputs("[ZI_ToolkitOpen] Unable to load multiple CGMS\n", stdout);
    // Loading must not leave the default sheet looking edited or tied to the start-up file, so the
    // flag and the file name are cleared.
    sheet->flags &= ~ZI_FLAG_MODIFIED;
    _ZI_ReplaceText(&sheet->properties.name, "default_properties_sheet");
    std::free(sheet->properties.fileName);
    sheet->properties.fileName = nullptr;
}

// One pool per object type, its blocks sized for that kind: a polyline's record does not carry
// the room of the largest kind.
static bool _ZI_MakeKindPools(ToolkitState* state)
{
    for (int32_t type = 0; type < 16; ++type) {
        if (type != ZI_TYPE_HOTSPOT && !ZI_IsPrimitiveType(type)) continue;
        const uint32_t size = static_cast<uint32_t>(ZI_ObjectRecordSize(type));
        // Pools already made stay in the state for ZI_ToolkitClose to destroy.
        if (POOL_Create(&state->kindPools[type], ZI_BLOCKS_PER_CHUNK, size) != 0) return false;
    }
    return true;
}

int ZI_ToolkitOpen(const char* folderName, int loadStartup)
{
    if (_ZI_ModuleStorage.open) {
        // A second open closes the first; the caller opens again when it wants a toolkit.
        ZI_ToolkitClose();
        return ZI_FAIL;
    }
    // Set before anything is built: ZI_GetState and ZI_SetError then work during the build, and
    // ZI_ToolkitClose, which does nothing while this is null, can undo a partial one.
    _ZI_ModuleStorage.open = &_ZI_ModuleStorage.storage;
    ToolkitState* state = _ZI_ModuleStorage.open;
    *state = ToolkitState{};
    // The chain stops at the first failure, leaving later members as ToolkitState{} set them.
    const bool made = POOL_Create(&state->objectPool, ZI_BLOCKS_PER_CHUNK, sizeof(ZI_Object)) == 0 &&
                      _ZI_MakeKindPools(state) &&
                      REF_CreatePool(&state->objectTable, ZI_BLOCKS_PER_CHUNK) == 0 &&
                      POOL_Create(&state->smallBlockPool, ZI_BLOCKS_PER_CHUNK, sizeof(ZI_PendingNode)) == 0 &&
                      (state->colorTable = DID_NewColorTable()) != nullptr &&
                      (state->patternTable = DID_NewPatternTable()) != nullptr &&
                      (state->fontRegistry = FNT_NewCache()) != nullptr;
    if (!made || !_ZI_MakeDefaultSheet(state)) {
        ZI_ToolkitClose();
        return ZI_FAIL;
    }
    if (loadStartup) _ZI_LoadStartupFile(state, folderName);
    // Clears any code left by the build or a failed start-up load, neither of which matters once
    // opening succeeds.
    state->errorCode = ZI_ERR_NONE;
    state->clientRelease = nullptr;
    return ZI_OK;
}

int ZI_ToolkitClose()
{
    ToolkitState* state = _ZI_ModuleStorage.open;
    if (!state) return ZI_OK;
    // Must come first, since its nodes live in smallBlockPool and may name objects still to be
    // destroyed. It also leaves fresh tables, freed just below.
    ZI_FlushPendingList(nullptr);
    DID_FreeColorTable(state->colorTable);
    DID_FreePatternTable(state->patternTable);
    state->colorTable = state->patternTable = nullptr;
    // Unlinking moves `first` on to the next window, which is what ends the loop.
    while (ZI_Window* window = state->windows.first) {
        _ZI_Unlink(state->windows, window, &ZI_Window::next, &ZI_Window::previous);
        ZI_FreeWindow(window);
    }
    // The default sheet's objects give their handles back before the table goes.
    if (state->defaultSheet) ZI_FreeSheet(state->defaultSheet);
    state->defaultSheet = nullptr;
    if (state->fontRegistry) FNT_FreeCache(state->fontRegistry);
    if (state->objectTable) REF_DestroyPool(state->objectTable);
    if (state->objectPool) POOL_Destroy(state->objectPool);
    for (BlockPool* pool : state->kindPools) POOL_Destroy(pool);
    if (state->smallBlockPool) POOL_Destroy(state->smallBlockPool);
    *state = ToolkitState{};
    _ZI_ModuleStorage.open = nullptr;
    return ZI_OK;
}

// Writes *ok only when memory runs out, so the caller sets it to true beforehand; null text gives
// null and is no failure.
char* _ZI_DupText(const char* text, bool* ok)
{
    if (!text) return nullptr;
    char* copy = strdup(text);
    if (!copy) *ok = false;
    return copy;
}

// Copies before freeing, so the old text survives a failure and `text` may point into *field. Null
// text empties the field and gives true.
bool _ZI_ReplaceText(char** field, const char* text)
{
    bool ok = true;
    char* copy = _ZI_DupText(text, &ok);
    if (!ok) return false;
    std::free(*field);
    *field = copy;
    return true;
}
