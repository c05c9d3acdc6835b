// Redline files and lock files. Redline markup lives in sheets stored as CGM files beside the
// drawing, named after it with a three-digit extension; a redline window also writes a lock
// file beside the drawing so that one process at a time redlines it. This module owns both file
// formats, the per-window RedlineState, the default redline colour and the texts that name and
// log redline objects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/ZI_Types.h"

struct RedlineState {
    int32_t redlineNumber = 1;   // the next redline sheet's number; 0 when 999 is used up
    int32_t mode = 0;            // 1 for the control's window
    int32_t reserved[2] = {};
};

struct RedlineAttributes {
    std::string colourName;
    int32_t red = 0, green = 0, blue = 0;
};

struct LockInfo {
    std::string lockPath;
    std::string user;
    std::string date;
    std::string time;
    int32_t processId = 0;
};

constexpr int32_t ZC_REDLINE_MAX_NUMBER = 999;
constexpr const char* ZC_LOCK_HEADER = "Drovane Author redlining lock file";
constexpr size_t ZC_LOCK_LINE_MAX = 126;

int ZC_NewRedlineState(int mode, RedlineState** state);  // 1, 0 when memory runs out
void ZC_FreeRedlineState(RedlineState* state);
int ZC_GetRedlineNumber(const RedlineState* state, int32_t* number);  // 1, 0 for a null argument
int ZC_SetRedlineNumber(RedlineState* state, int32_t number);         // 1, 0 for a null state

void ZC_InitRedlineAttributes();   // "red" 255, 0, 0
void ZC_ClearRedlineAttributes();
int ZC_GetRedlineAttributes(void* any, RedlineAttributes** record);  // 1

int ZC_IsThreeDigits(const char* text);  // 1 for exactly three characters "0" to "9"
// The redline files among the listed names of a folder, the next free number (1 with none; 0
// when 999 is used); names ends with a null entry (caller frees with ZC_FreeNameList). 1.
int ZC_ListRedlineFiles(const char* baseName, const std::vector<std::string>* directoryList, int* count,
                        char*** names, int32_t* next);
void ZC_FreeNameList(char** names);
// The drawing's redline files as full paths, sorted; the next number goes to the window's state.
int ZC_FindRedlineFiles(ZI_Window* window, const char* drawingPath, int* count, char*** names);
int ZC_RedlineFileName(const RedlineState* state, const char* drawingPath, std::string* fileName,
                       std::string* sheetName);                        // 1, 0 without a base name
int ZC_LockFileName(const char* drawingPath, std::string* lockPath);    // 1, 0 without a base name
int ZC_WriteLockFile(const char* drawingPath);                          // 1 created and written
int ZC_ReadLockFile(const char* drawingPath, LockInfo** lockInfo);      // 1 valid or missing (null), 0 invalid
void ZC_FreeLockInfo(LockInfo** lockInfo);
int ZC_RemoveLockFile(const char* drawingPath);                         // 1 when our own lock was removed

int ZC_OpenRedlineForWriting(ZI_Window* window, const char* drawingPath, int loadMode, int count, char** names,
                             int show);
int ZC_AskOpenRedlines(ZI_Window* window, char** names, int count, int loadMode, int* loaded);
int ZC_OpenAssociatedRedlines(ZI_Window* window, char** names, int count, int* loaded);  // 1
int ZC_CreateRedlineSheet(ZI_Window* window, const char* drawingPath);   // 1 when the sheet exists
// Before a new redline sheet is first written: creates its file exclusively, taking the next free
// number when another window or process took the sheet's own since the drawing was opened (the
// sheet's file and name then follow). 1 when the sheet has a file of its own to write (also when
// it had one already); 0 with errno when no file could be made (EEXIST: every number is used).
int ZC_ClaimRedlineFile(ZI_Sheet* sheet);
// The file a save claimed and then could not write goes again (an empty redline file would fail
// to open next time), and the sheet claims one at its next save.
void ZC_ReleaseRedlineFile(ZI_Sheet* sheet);
int ZC_EndRedlining(ZI_Window* window);
// Writes every redline sheet of a redlining window that holds markup not saved yet to its own
// file, as closing a sheet of a redline-capable window does without asking; 1 when all were
// written (or none needed it), 0 when one could not be.
int ZC_SaveModifiedRedlines(ZI_Window* window);
int ZC_RedliningActiveNotMagnifying(ZI_Window* window);

int ZC_NextRedlineObjectName(std::string* text);   // 1
int ZC_LogRedlineObject(std::string* text);        // 1
int ZC_JoinLogText(const char* author, const char* date, const char* text, std::string* result);  // 1
std::string ZC_AuthorName();                       // hook 66, "(NONE)" without an answer
