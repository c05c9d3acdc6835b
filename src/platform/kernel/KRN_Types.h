// The kernel's handle type, limits and result values that the platform layer's Win32-named calls
// take and answer; the scalar types come from the platform's one scalar header.
#pragma once

#include <cstdint>

#include "platform/PLT_Scalars.h"

typedef void* HANDLE;             // opaque kernel handle (folder searches)

constexpr int MAX_PATH = 260;                                       // longest path the system expects
constexpr DWORD ERROR_SUCCESS = 0;                                  // no error
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;                           // no such file
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;                           // no such folder
constexpr DWORD ERROR_ACCESS_DENIED = 5;                            // permission refused
constexpr DWORD ERROR_INVALID_HANDLE = 6;                           // stale or unknown handle
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;                        // allocation failed
constexpr DWORD ERROR_INVALID_PARAMETER = 87;                       // bad argument
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;                    // caller's buffer too small
constexpr DWORD ERROR_NO_MORE_FILES = 18;                           // folder search exhausted
constexpr DWORD ERROR_FILE_EXISTS = 80;                             // exclusive create found a file
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))  // failed open
