// The metafile kernel's element handlers, which the CGM reader calls back while a load runs, and
// the steps they share: the structure stack, colours, tints and patterns, the attribute bundles
// from the picture descriptor, primitives and tiles, and application structures.
//
// Everything here that succeeds or fails answers as the reader's element callbacks do: 1 to go on
// (or: done), 0 to stop the load (or: failed). Functions that hand back a record answer it or null.
#pragma once

#include <cstdint>
#include <vector>

#include "toolkit/kernel/ZLK_Kernel.h"

// The caller data every element handler receives through its callback header.
struct ZLK_LoadContext {
    ZI_Sheet* sheet;                    // the sheet being loaded
    ZLK_PollHook pollHook;              // called at every primitive, or null
    BlockPool* objectPool;              // the toolkit's object pool
    RefHandlePool* objectTable;         // the toolkit's object handle table
    ZLK_UserDataCallback userData;      // the "UserData" callback, or null
    ZI_Object* lastObject;              // the object created most recently
    ZI_Group* currentGroup;             // the group new primitives join, or null
    // The sheet's polymarkers and the hotspots holding one, in their order: their extents wait
    // for the sheet's final size, and the pass that settles them visits these alone.
    std::vector<ZI_Object*> markerHolders;
};

// Structure marker kinds.
constexpr int32_t ZLK_MARKER_UNKNOWN = 1;      // a structure the kernel does not know
constexpr int32_t ZLK_MARKER_COLOR_TABLE = 2;  // "PM_ColorTable" (holds the sheet)
constexpr int32_t ZLK_MARKER_USER_DATA = 3;    // "UserData"
constexpr int32_t ZLK_MARKER_SHEET_DATA = 4;   // "SheetData"

// A structure marker: presents itself as a record of type 0 on the structure stack.
struct ZLK_StructureMarker {
    int32_t type;     // always 0
    int32_t kind;     // ZLK_MARKER_*
    ZI_Sheet* sheet;  // the colour-table marker's sheet
};

// ---- picture descriptor ----
// Frees the descriptor's parts and sets every field to its default ("black" and "white" are
// found by value in the sheet's colour table, added when missing). 0 when memory runs out.
int ZLK_SetDescriptorDefaults(ZI_Sheet* sheet, PictureDescriptor* descriptor);
// Frees the colour table; with whole also the font list and the metafile part; always clears the
// picture part and the flags; with release frees the descriptor itself.
void ZLK_FreePictureDescriptor(PictureDescriptor* descriptor, int whole, int release);
// Registers every element handler of the kernel on an open reader file.
void ZLK_RegisterHandlers(int32_t file);

// ---- structure stack ----
int ZLK_StackInit();                       // 1, or 0 when no memory (also sets up the markers)
void ZLK_StackFree();                      // empties and frees the stack
void* ZLK_StackPush(void* container);      // the container, or null when the stack cannot grow
void* ZLK_StackTop();                      // the top container or null
void* ZLK_StackPop();                      // the container taken off, or null when empty
int ZLK_PushMarker(int32_t kind);          // pushes the marker of kind 1, 3 or 4; 1 or 0
int ZLK_PushColorTableMarker(ZI_Sheet* sheet);  // pushes the colour-table marker; 1 or 0
int32_t ZLK_MarkerKind(const void* container);  // the kind of one of the kernel's markers, else 0

// ---- colours, tints and patterns ----
// The sheet's colour entry of a CGM colour (direct or through the colour cache); 1 or 0 (none).
int ZLK_ConvertColor(ZI_Sheet* sheet, ColorEntry** colour, const CgmColour* cgm);
// Sizes the colour cache to the table's capacity and empties it; 0 without entries.
int ZLK_ResetColorCache(ZI_Sheet* sheet, const PictureDescriptor* table);
void ZLK_FreeColorCache();                 // frees the colour cache
// The tint (0..1) of the first ESCAPE 500 of that pattern index; 1 when found.
int ZLK_FindTint(int32_t patternIndex, float* tint);
void ZLK_FreeTints();                      // empties the tint list
// The pattern registered for a pattern index by PATTERN TABLE (the latest), or null.
PatternEntry* ZLK_FindPatternByIndex(int32_t patternIndex);
void ZLK_FreePatternIndexTable();          // empties the pattern index table

// ---- attribute bundles from the descriptor ----
// which 1: the edge values; else the line values.
void ZLK_LineAttributesFromDescriptor(ZI_Sheet* sheet, LineAttributes* line, int which);
// 1, or 0 when a tinted colour cannot be added.
int ZLK_FillAttributesFromDescriptor(ZI_Sheet* sheet, NameTable* colorTable, NameTable* patternTable,
                                     FillAttributes* fill);
void ZLK_MarkerAttributesFromDescriptor(ZI_Sheet* sheet, MarkerAttributes* marker);
// 0 when the font name cannot be copied.
int ZLK_TextAttributesFromDescriptor(ZI_Sheet* sheet, TextAttributes* text);
// The colour lightened (grey) or desaturated to the tint; 0 for a tint outside 0..1.
int ZLK_TintColor(int* redOut, int* greenOut, int* blueOut, int red, int green, int blue, float tint);
// A colour map of the picture's colour table for an indexed tile array, or null.
ColorMap* ZLK_TileColorMap(const PictureDescriptor* table, float colourScale, float colourOffset);

// ---- primitives and tiles ----
// Builds the primitive of one element into the container on top of the stack; 1 go on, 0 stop.
int ZLK_BuildPrimitive(ZLK_LoadContext* context, int32_t element, const void* params);
int ZLK_CellArray(const CgmCallbackHeader* header, const void* params, int32_t* ownBuffer);
int ZLK_BitonalTile(const CgmCallbackHeader* header, const void* params, int32_t* ownBuffer);
int ZLK_Tile(const CgmCallbackHeader* header, const void* params, int32_t* ownBuffer);
int ZLK_EndTileArray(const CgmCallbackHeader* header);

// ---- application structures ----
int ZLK_BeginStructure(const CgmCallbackHeader* header, const void* params);
int ZLK_StructureAttribute(const CgmCallbackHeader* header, const void* params);
int ZLK_EndStructure(const CgmCallbackHeader* header);
