// The metafile kernel: loads a CGM file through the CGM reader into a toolkit sheet, whole or
// picture by picture (composite files), with the picture descriptor, the current attributes, the
// primitives, the tile arrays and the system's application structures.
//
// Element handlers answer 1 to go on and 0 to stop the load; the load functions answer 0 for
// success and 1 for failure. One load (single-file or composite) runs at a time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cgmrt/rti/RTI_Reader.h"
#include "did/bridge/CVT_Raster.h"
#include "image/CMAP_ColorMap.h"
#include "toolkit/ZI_Types.h"
#include "toolkit/kernel/ZLK_Picture.h"

// Called once per primitive element while a file loads; lets the host serve its window.
typedef void (*ZLK_PollHook)();

// What the user-data callback receives for one attribute of a "UserData" structure.
struct ZLK_UserDataRecord {
    int32_t kind;        // 0 integers (int32_t), 1 reals (double), 2 texts (const char*)
    int32_t count;       // number of values
    const void* values;  // the values, valid during the call
};

// Called for "UserData" structures: (client, "PM_BEGIN_STRUCTURE" / attribute / "PM_END_STRUCTURE", record).
typedef int (*ZLK_UserDataCallback)(void* client, const char* text, const ZLK_UserDataRecord* record);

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

// ---- loading ----
// Loads every picture of the file into the sheet; 0 parsed to its end, 1 failure.
int ZLK_LoadFile(ZI_Sheet* sheet, const char* path, ZLK_PollHook pollHook, ZLK_UserDataCallback userData);
// How many elements of a kind that changes the picture but that the system does not draw
// (graphical primitives such as POLYBEZIER or NURB, segment copies, line type, hatch and pattern
// definitions, figures) the last load passed over; 0 for other elements.
uint32_t ZLK_SkippedDrawingElements(int32_t element);
// Layer (0 base .. 3 hotspot, 4 none) and name of the file's first picture; 0 or 1.
int ZLK_InquireFirstPicture(const char* path, int32_t* layer, std::string* name);
// How many pictures (BEGIN PICTURE elements) the file holds, read to its end; 0 or 1.
int ZLK_CountPictures(const char* path, int32_t* count);
// Reads the metafile descriptor up to the first BEGIN PICTURE and keeps the file open; 0 or 1.
int ZLK_OpenComposite(const char* path, ZI_Sheet* sheet, ZLK_PollHook pollHook, ZLK_UserDataCallback userData);
// Reads the current picture of the open composite file into the sheet; hands back the layer and
// name of the following picture (left as given when the file ends). 0 or 1.
int ZLK_LoadNextPicture(ZI_Sheet* sheet, ZLK_PollHook pollHook, ZLK_UserDataCallback userData, int32_t* layer,
                        std::string* name);
// Ends an open composite load and releases everything it holds; harmless when none is open.
void ZLK_CloseComposite();
// 1 while a composite load is open.
int ZLK_CompositeOpen();
// The path the open composite load reads, as ZLK_OpenComposite was given it; null when none is open.
const char* ZLK_CompositePath();
// 1 while a composite load is open and none of its pictures has been read yet.
int ZLK_CompositeAtFirstPicture();
// Splits "name:type:layer" into the layer code and the name; 0 when the layer word is known.
int ZLK_SplitPictureName(const char* pictureName, int32_t* layer, std::string* name);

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
