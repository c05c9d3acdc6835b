#include "foundation/ERR_Error.h"

#include <cstdlib>

#include "foundation/UTIL_String.h"

int32_t LastErrorCode = 0;

const char* const SeverityNameTable[4] = {"Informational", "Warning      ", "Error        ", "Fatal        "};

// The stack lives for the whole program; the runtime shows it after a failed operation.
static ErrorEntry _ERR_Stack[ERR_STACK_SIZE];
static int _ERR_Count = 0;

int ERR_Push(const char* message, int severity, const char* sourceFile, int line)
{
    if (_ERR_Count >= ERR_STACK_SIZE)
        return 1;
    char* messageCopy = UTIL_StrDup(message);
    char* fileCopy = UTIL_StrDup(sourceFile);
    if (!messageCopy || !fileCopy) {
        std::free(messageCopy);
        std::free(fileCopy);
        return 1;
    }
    ErrorEntry& entry = _ERR_Stack[_ERR_Count++];
    entry.severity = severity;
    entry.message = messageCopy;
    entry.sourceFile = fileCopy;
    entry.line = line;
    return 0;
}

int ERR_Clear()
{
    for (int i = _ERR_Count - 1; i >= 0; --i) {
        std::free(_ERR_Stack[i].message);
        std::free(_ERR_Stack[i].sourceFile);
        _ERR_Stack[i] = ErrorEntry{0, nullptr, nullptr, 0};
    }
    _ERR_Count = 0;
    return 0;
}

int ERR_GetAll(ErrorEntry** entries, int* count)
{
    if (entries)
        *entries = _ERR_Count > 0 ? _ERR_Stack : nullptr;
    if (count)
        *count = _ERR_Count;
    return 0;
}

int ERR_Count() { return _ERR_Count; }
