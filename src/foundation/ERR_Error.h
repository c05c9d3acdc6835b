// Error reporting: the program-wide last error code and the stack of messages meant for the
// user that one operation collects (opening a sheet, playing a video) so that the runtime can
// show them together when the operation has failed.
#pragma once

#include <cstdint>

// The reason of the last failure of the components that answer only success or failure. Each
// component writes codes from its own range; a success never clears it (-1 means "no error",
// set by the components that want to say so).
extern int32_t LastErrorCode;

constexpr int ERR_SEVERITY_INFORMATIONAL = 0;  // severity: information
constexpr int ERR_SEVERITY_WARNING = 1;        // severity: warning
constexpr int ERR_SEVERITY_ERROR = 2;          // severity: error (what every caller passes)
constexpr int ERR_SEVERITY_FATAL = 3;          // severity: fatal
constexpr int ERR_STACK_SIZE = 30;             // entries the stack holds

// One message of the stack; the stack owns the texts.
struct ErrorEntry {
    int32_t severity;   // ERR_SEVERITY_*
    char* message;      // the message for the user (own copy)
    char* sourceFile;   // source file of the code that pushed it (own copy)
    int32_t line;       // line in that file
};

// The display names of the four severities, blank-padded to 13 characters.
extern const char* const SeverityNameTable[4];

int ERR_Push(const char* message, int severity, const char* sourceFile, int line);  // 0 added; 1 stack full or copy failed
int ERR_Clear();                                           // frees every entry, newest first; answers 0
int ERR_GetAll(ErrorEntry** entries, int* count);          // the stack's own array and count (null, 0 when empty); 0
int ERR_Count();                                           // the number of entries held
