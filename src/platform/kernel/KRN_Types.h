// The few Win32 scalar types, limits and result values that the platform layer's Win32-named
// calls take and answer. Declared here once so that every platform module (kernel, registry,
// gdi, user) shares one definition; the widths are the ones the system relies on (DWORD is
// 32 bits, BOOL an int).
#pragma once

#include <cstdint>

typedef int BOOL;                 // Win32 truth value: non-zero true
typedef uint32_t DWORD;           // 32-bit unsigned word
typedef uint16_t WORD;            // 16-bit unsigned word
typedef uint8_t BYTE;             // 8-bit unsigned byte
typedef unsigned int UINT;        // unsigned integer
typedef int32_t LONG;             // 32-bit signed word
typedef char* LPSTR;              // writable text
typedef const char* LPCSTR;       // read-only text
typedef DWORD* LPDWORD;           // pointer to a 32-bit word
typedef void* HANDLE;             // opaque kernel handle (folder searches)

#ifndef TRUE
#define TRUE 1                    // Win32 true
#endif
#ifndef FALSE
#define FALSE 0                   // Win32 false
#endif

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
