/*
 * Keeps the messages of one operation in a fixed array, oldest first. ERR_Push stores its own
 * copies of both texts and ERR_Clear frees them, so the array handed out by ERR_GetAll is good
 * only until the next clear. LastErrorCode is just defined here; the stack functions neither read
 * nor write it.
 */
#include "foundation/ERR_Error.h"

#include <cstdlib>

#include "foundation/UTIL_String.h"

int32_t LastErrorCode = 0;

const char* const SeverityNameTable[4] = {"Informational", "Warning      ", "Error        ", "Fatal        "};

// The module's state beside the program-wide LastErrorCode: the stack, which lives for the whole
// program; the runtime shows it after a failed operation.
namespace {
struct ErrState {
    ErrorEntry stack[ERR_STACK_SIZE] = {};
    int count = 0;
};
constinit ErrState _ERR_State;
}  // namespace

int ERR_Push(const char* message, int severity, const char* sourceFile, int line)
{
    if (_ERR_State.count >= ERR_STACK_SIZE)
        return 1;
    // Both copies are made before a slot is taken, so a failed copy leaves the stack and its count
    // unchanged.
    char* messageCopy = UTIL_StrDup(message);
    char* fileCopy = UTIL_StrDup(sourceFile);
    if (!messageCopy || !fileCopy) {
        std::free(messageCopy);
        std::free(fileCopy);
        return 1;
    }
    ErrorEntry& entry = _ERR_State.stack[_ERR_State.count++];
    entry.severity = severity;
    entry.message = messageCopy;
    entry.sourceFile = fileCopy;
    entry.line = line;
    return 0;
}

int ERR_Clear()
{
    for (int i = _ERR_State.count - 1; i >= 0; --i) {
        std::free(_ERR_State.stack[i].message);
        std::free(_ERR_State.stack[i].sourceFile);
        _ERR_State.stack[i] = ErrorEntry{0, nullptr, nullptr, 0};
    }
    _ERR_State.count = 0;
    return 0;
}

int ERR_GetAll(ErrorEntry** entries, int* count)
{
    if (entries)
        *entries = _ERR_State.count > 0 ? _ERR_State.stack : nullptr;
    if (count)
        *count = _ERR_State.count;
    return 0;
}

int ERR_Count() { return _ERR_State.count; }
