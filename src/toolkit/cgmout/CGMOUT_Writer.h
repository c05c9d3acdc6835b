// The sheet writer: a sheet, or a chosen list of its objects, saved as one CGM file in the binary
// or the clear-text encoding, with the toolkit's own data (named colours, groups and their NGP
// records, hotspots and links, callouts, regular polygons, text blocks, sheet data) carried as
// application structures in version 4 files. Results are 0 for success and 1 for failure; the
// CGM writer's LastErrorCode tells why a save failed. The target file is replaced only by a save
// that succeeds.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/ZI_Types.h"

// The three words of a save request.
struct CgmSaveOptions {
    int32_t word0;     // not read (the runtime passes 0)
    int32_t version;   // 1: a plain version 1 metafile; 4: version 4 with application structures; else version 4 without
    int32_t encoding;  // non-zero binary, 0 clear text
};

// Writes the sheet (objects null: all its objects in list order; else the count objects of the
// array) to path. composite non-zero names each picture after its sheet and layer.
int CGMOUT_WriteSheet(ZI_Sheet* sheet, const char* path, ZI_Object* const* objects, int32_t count,
                      const CgmSaveOptions* options, FontCache* fontRegistry, int composite);

// What a save of the whole sheet with these options would leave out of what its load kept
// (ZLK_Kept.h): elements of another encoding, ones whose values the save's VDC or precisions
// would change, ones from outside a picture, and application structures in a version 1 file
// (character set, font property, line end and join elements, which change nothing this system
// draws, are not counted).
// Answers how many; summary gets them per kind, as "2 POLYBEZIER elements, 1 application
// structure of type \"layer\"".
int CGMOUT_LeftOut(ZI_Sheet* sheet, const CgmSaveOptions* options, std::string* summary);

// The layer word of a sheet type: "base", "overlay", "redline" or "hotspot".
const char* CGMOUT_LayerWord(int32_t sheetType);
// The picture name of a composite save: name (or "NO NAME"), ":type:" and the layer word.
std::string CGMOUT_PictureName(const char* sheetName, int32_t sheetType);
// 1 when the object is a layer marker text that opens a new picture, else 0.
int CGMOUT_IsLayerMarker(const ZI_Object* object);

#ifdef KARVELIN_TEST_SEAMS
// The save fails at the n-th writer element from now (counting from 1); 0 turns it off.
void CGMOUT_InjectFailure(int32_t element);
#endif
