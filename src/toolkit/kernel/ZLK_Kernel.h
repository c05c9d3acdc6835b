// The metafile kernel's doors: it loads a CGM file through the CGM reader into a toolkit sheet,
// whole or picture by picture (composite files), with the picture descriptor, the current
// attributes, the primitives, the tile arrays and the system's application structures.
//
// Every function here that succeeds or fails answers 0 for success and 1 for failure, as the
// toolkit's operations do. One load (single-file or composite) runs at a time. The element
// handlers and the steps they share, which the reader calls back, are in ZLK_Handlers.h.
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
