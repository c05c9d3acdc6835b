// The CGM reader: opens binary and clear-text metafiles into one of ten file slots and walks them
// element by element, handing each decoded element to the callback registered for its number.
//
// Calling order: RTI_Initialize, RTI_OpenCgmFile, RTI_SetElementCallback per element handled,
// RTI_ParseFile, RTI_GetError, RTI_Terminate. Results follow the codec's convention: 0 success,
// 1 failure, with the reason (2000 to 2026) in the program-wide last error code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "cgmrt/CGM_Tables.h"
#include "cgmrt/CGM_Types.h"

// Number of file slots.
constexpr int32_t RTI_MAX_FILES = 10;

// The reader's error codes.
enum RtiErrorCode : int32_t {
    RTI_ERR_NONE = -1,              // no error
    RTI_ERR_NO_READ_RIGHTS = 2000,  // the file exists but cannot be read
    RTI_ERR_NO_FILE = 2001,         // the path is a directory, or no such file
    RTI_ERR_OPTION = 2002,          // option value outside 0 to 1023
    RTI_ERR_MEMORY = 2003,          // memory allocation failed
    RTI_ERR_OPEN = 2004,            // the file cannot be opened for binary reading
    RTI_ERR_READ = 2005,            // a read of the file failed
    RTI_ERR_ENCODING = 2006,        // neither binary nor clear text
    RTI_ERR_TOO_MANY_FILES = 2008,  // ten files are open
    RTI_ERR_BAD_INDEX = 2009,       // file index outside 0 to 9
    RTI_ERR_NOT_OPEN = 2010,        // no open file at that index
    RTI_ERR_BAD_ELEMENT = 2011,     // element number outside 0 to 185 (or a callback of the wrong kind)
    RTI_ERR_UNKNOWN_ELEMENT = 2012, // malformed element header or element list entry
    RTI_ERR_CALLBACK = 2013,        // an element callback answered 0 or less
    RTI_ERR_DATA_TYPE = 2014,       // data type or integer precision not known
    RTI_ERR_PARAMETERS = 2015,      // parameter data exhausted or inconsistent
    RTI_ERR_REAL_PRECISION = 2016,  // real precision code not known
    RTI_ERR_TOO_LARGE = 2017,       // a size that cannot be held
    RTI_ERR_SDR_SYNTAX = 2018,      // clear-text syntax error inside a structured data record
    RTI_ERR_SDR_TYPE = 2019,        // structured data record type outside 1 to 22, or 7
    RTI_ERR_END_OF_DATA = 2020,     // the data ended before END METAFILE
    RTI_ERR_SYNTAX = 2021,          // clear-text syntax error in an element's parameters
    RTI_ERR_SHORT_DATA = 2022,      // not enough data left in a binary file
    RTI_ERR_REFILL = 2023,          // a read failed while refilling the buffer
    RTI_ERR_TELL = 2024,            // the reading position could not be taken
    RTI_ERR_SEEK = 2025,            // the reading position could not be restored
    RTI_ERR_PAUSED = 2026           // parse paused by a callback answering -2
};

// Callback answer that pauses the parse after BEGMF, BEGPIC or MFDESC.
constexpr int RTI_CALLBACK_PAUSE = -2;

// The first argument of every element callback; valid only during the call.
struct CgmCallbackHeader {
    int32_t element;  // element number 0 to 185
    void* userData;   // the user data given to RTI_ParseFile
};

// Callback families. Each element number takes exactly one family (RTI_CallbackKind); the
// arguments after the header carry the element's decoded parameters, valid during the call only.
enum CgmCallbackKind : int32_t {
    CGM_CB_NONE = 0,           // header only
    CGM_CB_INT = 1,            // one integer (indexes, enumerations, precisions in bits, NOOP's byte count)
    CGM_CB_INT_INT = 2,        // two integers (INTEGERPREC, VDCINTEGERPREC, INDEXPREC)
    CGM_CB_REAL = 3,           // one real (CHAREXPAN, CHARSPACE)
    CGM_CB_INT_REAL = 4,       // mode and factor (SCALEMODE)
    CGM_CB_REAL_REAL_INT = 5,  // two reals and an integer (REALPREC, VDCREALPREC)
    CGM_CB_TEXT = 6,           // one text (BEGMF, BEGPIC, MFDESC)
    CGM_CB_DATA = 7,           // a pointer to the element's parameter record
    CGM_CB_DATA_DATA = 8,      // two pointers (COLRVALUEEXT: smallest and largest colour)
    CGM_CB_CELLS = 9           // a parameter record and the own-buffer flag (CELLARRAY, TILE, BITONALTILE)
};

using CgmCbNone = int (*)(const CgmCallbackHeader* header);                              // CGM_CB_NONE
using CgmCbInt = int (*)(const CgmCallbackHeader* header, int32_t value);               // CGM_CB_INT
using CgmCbIntInt = int (*)(const CgmCallbackHeader* header, int32_t a, int32_t b);     // CGM_CB_INT_INT
using CgmCbReal = int (*)(const CgmCallbackHeader* header, double value);               // CGM_CB_REAL
using CgmCbIntReal = int (*)(const CgmCallbackHeader* header, int32_t mode, double factor);  // CGM_CB_INT_REAL
using CgmCbRealRealInt = int (*)(const CgmCallbackHeader* header, double a, double b, int32_t c);  // CGM_CB_REAL_REAL_INT
using CgmCbText = int (*)(const CgmCallbackHeader* header, const char* text);           // CGM_CB_TEXT
using CgmCbData = int (*)(const CgmCallbackHeader* header, const void* params);         // CGM_CB_DATA
using CgmCbDataData = int (*)(const CgmCallbackHeader* header, const void* a, const void* b);  // CGM_CB_DATA_DATA
// CGM_CB_CELLS: *ownBuffer is 1 when the cell data lie in a buffer of their own; a callback that
// sets it to 0 takes the buffer over and releases it with RTIP_Free.
using CgmCbCells = int (*)(const CgmCallbackHeader* header, const void* params, int32_t* ownBuffer);

// A registered callback: its family and the function, stored in a neutral pointer type and
// called only through the type of its family.
struct CgmCallback {
    int32_t kind;      // CgmCallbackKind
    void (*fn)();      // the callback, null when none is registered
};

// The "srcdocid" text header in front of a metafile, overwritten by every inquiry that finds one.
struct CgmFileHeader {
    int32_t size;        // header size: 560 or 800
    char field1[81];     // first field, begins with "srcdocid"
    char field2[81];     // second field
    char field3[81];     // third field
    char field4[81];     // fourth field
    char field5[81];     // fifth field
    char field6[81];     // sixth field
    char field7[321];    // seventh field (at most 80 characters in a 560-byte header)
};

// What the dispatch hands to an element decoder.
struct CgmElementInfo {
    int32_t element;    // element number
    int32_t more;       // 1 when further partitions follow the current one
    int32_t odd;        // 1 when the current partition's length is odd
    int32_t bytesLeft;  // parameter bytes left in the current partition (binary)
    void* userData;     // the user data given to RTI_ParseFile
};

// An element a parse passed over without decoding it, as it stands in the file.
struct RtiPassedOver {
    int32_t element;                // element number, -1 for one of no known number or keyword
    int32_t encoding;               // CGM_ENCODING_BINARY or CGM_ENCODING_CLEAR_TEXT
    const uint8_t* bytes;           // binary: header, parameters and pad byte; clear text: the
                                    // element's text from its keyword to its terminator
    size_t length;
    const CgmDecodingState* state;  // the precisions and modes its values were written in
};
// Told of every element a parse passes over; what it is given is valid during the call only.
using RtiPassedOverHook = void (*)(void* userData, const RtiPassedOver* element);

// One open metafile.
struct CgmParseFile {
    int32_t encoding;                          // CGM_ENCODING_BINARY or CGM_ENCODING_CLEAR_TEXT
    CgmCallback callbacks[CGM_ELEMENT_COUNT];  // element callbacks by element number
    uint8_t* buffer;                           // input buffer start
    size_t capacity;                           // input buffer size
    size_t position;                           // reading position (index into the buffer)
    size_t end;                                // end of the valid data (index into the buffer)
    std::FILE* file;                           // the open file
    uint64_t headerSize;                       // bytes in front of the metafile data
    uint64_t dataLength;                       // size of the file less the header
    uint64_t bufferOffset;                     // offset in the metafile data of buffer[0]
    uint64_t unread;                           // bytes still unread in the file
    int32_t streaming;                         // 1 when the data did not fit the buffer at opening
    int32_t busy;                              // parses of this file in progress
    int32_t closePending;                      // a callback asked to close the file while it was parsed
    CgmDecodingState state;                    // decoding state of the metafile
    RtiPassedOverHook passedOver;              // told of every element passed over, or null
};

// Allocation hooks: allocate a byte count, release a pointer.
using RtiAllocFn = void* (*)(size_t size);
using RtiFreeFn = void (*)(void* pointer);

// Initialises the reader with optional allocation hooks (null: the standard allocator); 0 or 1.
int RTI_Initialize(RtiAllocFn allocate, RtiFreeFn release);
// Stores the option value 0 to 1023 (nothing reads it); 1 with 2002 otherwise.
int RTI_SetOption(int32_t value);
// Inquires and opens a metafile; the file index 0 to 9, or -1. encoding gets 0 none, 1 character,
// 2 binary, 3 clear text; hasHeader 1 when a "srcdocid" header precedes the metafile.
int32_t RTI_OpenCgmFile(const char* path, int32_t* encoding, int32_t* hasHeader);
// Closes an open file and empties its slot; 0, or 1 with 2009 or 2010.
int RTI_CloseFile(int32_t file);
// Closes every open file and releases the reader's buffers; 0.
int RTI_Terminate();
// The last error code when it lies in 2000 to 2999, else -1.
int32_t RTI_GetError();
// The reader's text for an error code 2000 to 2026; an empty text for any other code.
const char* RTI_ErrorText(int32_t code);

// Where the last parse stopped on an error, so that a failed load can say where it failed.
struct RtiFailure {
    int32_t element;   // element number, or -1 when no header could be read there
    int32_t encoding;  // CGM_ENCODING_BINARY or CGM_ENCODING_CLEAR_TEXT
    uint64_t offset;   // byte offset of the element's first byte in the file
    uint64_t line;     // clear text: the line of that byte (1 the first); binary 0
};
// How many elements of a number (-1: of no known kind) the parses since RTI_Initialize passed
// over without decoding them (no callback registered, or no decoder).
uint32_t RTI_SkippedCount(int32_t element);
// The place of the last parse's error: 0, or 1 when the last parse did not stop on an error.
int RTI_GetFailure(RtiFailure* failure);
// The text that says what failed where: "APSATTR at byte 392: <the code's text> (2019)", or
// "at line 7" in clear text; answers the length snprintf gives.
int RTI_FormatFailure(const RtiFailure* place, int32_t code, char* out, size_t size);
// Opens the slot and input buffer of a file whose header size and size are known; index or -1.
int32_t RTI_OpenFileBuffer(const char* path, uint64_t headerSize, uint64_t fileSize);
// Empties all callbacks and sets the encoding (2 or 3) and the default decoding state; 0 or 1.
int RTI_ResetFileState(int32_t file, int32_t encoding);

// The callback family of an element number (CGM_CB_NONE for elements without a decoder), or -1.
int32_t RTI_CallbackKind(int32_t element);
// Registers (or, with nullptr, removes) the callback of an element for an open file: 0, or 1 with
// 2009, 2010 or 2011 (2011 also when the callback's family is not the element's).
int RTI_SetElementCallback(int32_t file, int32_t element, std::nullptr_t);
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbNone callback);         // CGM_CB_NONE
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbInt callback);          // CGM_CB_INT
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbIntInt callback);       // CGM_CB_INT_INT
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbReal callback);         // CGM_CB_REAL
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbIntReal callback);      // CGM_CB_INT_REAL
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbRealRealInt callback);  // CGM_CB_REAL_REAL_INT
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbText callback);         // CGM_CB_TEXT
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbData callback);         // CGM_CB_DATA
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbDataData callback);     // CGM_CB_DATA_DATA
int RTI_SetElementCallback(int32_t file, int32_t element, CgmCbCells callback);        // CGM_CB_CELLS
// Sets (or, with nullptr, removes) the hook told of each element the parses of a file pass over:
// 0, or 1 with 2009 or 2010.
int RTI_SetPassedOverHook(int32_t file, RtiPassedOverHook hook);
// Parses the file to END METAFILE: 0; 1 on error or pause (RTI_GetError tells which). The file
// is closed afterwards unless the parse was paused (2026).
int RTI_ParseFile(int32_t file, int32_t skipUnregistered, void* userData);

// Memory through the allocation hooks; a failed allocation pushes its message and sets 2003.
void* RTIP_Alloc(size_t size);
// Releases memory from RTIP_Alloc; null is ignored.
void RTIP_Free(void* pointer);
