// The registry: a hierarchical store of keys and values under three roots, with the Win32 calls
// the system makes on it. The store lives in one text file, named by the environment variable
// KARVELIN_REGISTRY (default "$XDG_CONFIG_HOME/karvelin/registry.txt", or
// "$HOME/.config/karvelin/registry.txt" without XDG_CONFIG_HOME). It is read on the first call
// and rewritten atomically (temporary file, then rename) after every change, so a crash never
// leaves a half-written store and another program always reads a whole one.
//
// Key and value names are matched ignoring ASCII case and keep the case they were created with.
// Handles are opaque slots with a generation counter: a closed handle answers
// ERROR_INVALID_HANDLE, a handle on a key deleted meanwhile answers ERROR_KEY_DELETED.
#pragma once

#include <cstdint>

#include "platform/kernel/KRN_Types.h"

// ---- handles ------------------------------------------------------------------------------
struct PLT_KeyTag {};          // tag of registry key handles
typedef PLT_KeyTag* HKEY;      // an open registry key
typedef HKEY* PHKEY;           // where an opened key is stored
typedef DWORD REGSAM;          // access rights asked for a key

// The predefined roots, with their Win32 values.
#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))   // classes root
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))   // current user's root
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))  // machine root

// ---- access rights ------------------------------------------------------------------------
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;         // read values
constexpr REGSAM KEY_SET_VALUE = 0x0002;           // write and delete values
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;      // create sub-keys
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;  // list sub-keys
constexpr REGSAM KEY_NOTIFY = 0x0010;              // change notification (accepted, no effect)
constexpr REGSAM KEY_READ = 0x20019;               // query, enumerate, notify
constexpr REGSAM KEY_WRITE = 0x20006;              // set values, create sub-keys
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;         // everything

// ---- value types --------------------------------------------------------------------------
constexpr DWORD REG_NONE = 0;        // no type
constexpr DWORD REG_SZ = 1;          // NUL-terminated text
constexpr DWORD REG_EXPAND_SZ = 2;   // text with %VARIABLE% references (stored as given)
constexpr DWORD REG_BINARY = 3;      // raw bytes
constexpr DWORD REG_DWORD = 4;       // 32-bit number, little-endian

// ---- options and dispositions -------------------------------------------------------------
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;  // the key is saved in the store
constexpr DWORD REG_OPTION_VOLATILE = 1;      // the key lives only until the program ends
constexpr DWORD REG_CREATED_NEW_KEY = 1;      // RegCreateKeyExA made the key
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;  // RegCreateKeyExA found the key

// ---- result codes beyond the kernel's -----------------------------------------------------
constexpr LONG ERROR_BAD_NETPATH = 53;             // a remote machine was named
constexpr LONG ERROR_OUTOFMEMORY = 14;             // memory ran out
constexpr LONG ERROR_MORE_DATA = 234;              // the caller's buffer is too small
constexpr LONG ERROR_NO_MORE_ITEMS = 259;          // enumeration reached its end
constexpr LONG ERROR_BADDB = 1009;                 // the store file is damaged; changes are refused
constexpr LONG ERROR_BADKEY = 1010;                // a key name is not valid
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;    // the store could not be written
constexpr LONG ERROR_KEY_DELETED = 1018;           // the key was deleted while open

// ---- the Win32 calls ----------------------------------------------------------------------
// Opens an existing sub-key (subKey null or "" opens the key itself again).
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result);
// Opens a sub-key, creating it and any missing keys on its path; disposition may be null.
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                     REGSAM access, void* security, PHKEY result, LPDWORD disposition);
// Reads a value: type and size always (when asked), data when the buffer is large enough.
LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, BYTE* data,
                      LPDWORD size);
// Writes a value (null or "" names the key's default value).
LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data,
                    DWORD size);
// Deletes a sub-key that has no sub-keys of its own, with its values.
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey);
// Closes a handle; the predefined roots close without effect.
LONG RegCloseKey(HKEY key);
// Connects to a machine's root: only the local machine (null, "" or "\\localhost") is served.
LONG RegConnectRegistryA(LPCSTR machine, HKEY root, PHKEY result);
// The name of the index-th sub-key (in creation order) into name; size in: buffer, out: length.
LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD size, LPDWORD reserved,
                   LPSTR keyClass, LPDWORD classSize, void* lastWrite);

// ---- our own controls (tests and start-up) ------------------------------------------------
// The path of the store file as it is chosen now from the environment.
const char* REG_StorePath();
#ifdef KARVELIN_TEST_SEAMS
// Forgets everything held in memory, invalidates every open handle, and reads the store named by
// the environment again on the next call (tests use it to "reopen" the store).
void REG_Reload();
#endif
// True when the store file could not be read as a whole; changes are then refused with
// ERROR_BADDB so that the file is never overwritten with a partial copy.
bool REG_StoreDamaged();

// Points at which the failure injector can make a call fail.
enum REG_FailurePoint {
    REG_FAIL_NONE = 0,      // no injected failure
    REG_FAIL_SAVE = 1,      // the next write of the store fails (nothing reaches the file)
    REG_FAIL_LOAD = 2,      // the next read of the store fails as if the file were unreadable
    REG_FAIL_CALL = 3,      // the next call of the named function answers the given code
};
// Arms the failure injector once: point, the Win32 function's name for REG_FAIL_CALL (else
// ignored) and the code it answers. REG_FAIL_NONE disarms it.
#ifdef KARVELIN_TEST_SEAMS
void REG_InjectFailure(REG_FailurePoint point, const char* function, LONG code);
#endif
