// The basic Win32 scalar types and truth values, declared once for the whole platform layer.
//
// The system's code was written against the 32-bit Windows API; these are our own declarations
// with the widths the system relies on (DWORD is 32 bits, BOOL an int, the message parameters
// pointer-sized). Every platform module (kernel, registry, gdi, user) takes them from here.
#pragma once

#include <cstdint>

typedef int BOOL;                 // truth value: non-zero is true
typedef unsigned char BYTE;       // 8-bit unsigned
typedef unsigned short WORD;      // 16-bit unsigned
typedef uint32_t DWORD;           // 32-bit unsigned
typedef int32_t LONG;             // 32-bit signed
typedef uint32_t ULONG;           // 32-bit unsigned
typedef int INT;                  // native int
typedef unsigned int UINT;        // native unsigned
typedef char CHAR;                // 8-bit character
typedef const char* LPCSTR;       // constant NUL-terminated string
typedef char* LPSTR;              // mutable NUL-terminated string
typedef void* LPVOID;             // untyped pointer
typedef DWORD* LPDWORD;           // pointer to a 32-bit word
typedef uintptr_t WPARAM;         // message parameter (pointer-sized unsigned)
typedef intptr_t LPARAM;          // message parameter (pointer-sized signed)
typedef intptr_t LRESULT;         // message result (pointer-sized signed)

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
