// The toolkit's doors to CGM files: whole-file loads, the first picture of a file, composite
// files picture by picture, and the background colour of a loaded sheet. Results are 0 for
// success and 1 for failure, with the reason in the toolkit's error code (9 for the file itself).
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/cgmout/CGMOUT_Writer.h"
#include "toolkit/kernel/ZLK_Kernel.h"

// Loads every picture of the file into the sheet; layer gets 4 and flag 0.
int ZI_LoadCgm(const char* path, ZI_Sheet* sheet, ZLK_PollHook pollHook, ZLK_UserDataCallback userData,
               int32_t* layer, uint8_t* flag);
// The layer code and name of the file's first picture.
int ZI_InquireFirstPicture(const char* path, int32_t* layer, std::string* name);
// Opens a composite file and reads it up to its first picture.
int ZI_OpenComposite(const char* path, ZI_Sheet* sheet, ZLK_PollHook pollHook, ZLK_UserDataCallback userData);
// Loads the current picture of the composite file open at path (as ZI_OpenComposite was given
// it); layer and name of the next one (4 and empty after the last). A path other than the open
// file's fails with error 9 and leaves the sheet as it was. A picture that is not the file's only
// one marks its sheet ZI_FLAG_PICTURE_OF_SEVERAL.
int ZI_LoadNextPicture(const char* path, ZI_Sheet* sheet, ZLK_PollHook pollHook, ZLK_UserDataCallback userData,
                       int32_t* layer, std::string* name);
// Ends an open composite load (every early exit of its caller); harmless when none is open.
int ZI_CloseComposite();
// The background colour the loaded file gave the sheet.
int ZI_GetSheetBackground(ZI_Sheet* sheet, ColorEntry** colour);
// Writes the whole sheet (path null: its own file name; none: 1 without an error code). A sheet
// marked ZI_FLAG_PICTURE_OF_SEVERAL is never written to its own file name.
int ZI_SaveSheet(ZI_Sheet* sheet, const char* path, const CgmSaveOptions* options);
// Writes the count objects of the sheet, in array order.
int ZI_SaveObjects(ZI_Sheet* sheet, const char* path, const CgmSaveOptions* options, ZI_Object* const* objects,
                   int32_t count);
// Writes every visible sheet of the window as one metafile, a picture per sheet.
int ZI_SaveWindowAsCgm(ToolkitState* toolkit, ZI_Window* window, const char* path, const CgmSaveOptions* options);
// Makes the toolkit load its start-up file through the metafile kernel.
void ZI_InstallCgmLoader();
