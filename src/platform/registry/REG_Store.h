// The registry's in-memory tree and its text form (private to the registry module).
//
// The text form, one section per key, in tree order:
//   ; comment
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Vendor\Product]
//   "PathName"=sz:"C:\\Product"
//   ""=dword:0000002a
//   "Blob"=hex(3):01,ff
// Key names in a section line escape "%", "[", "]" and control bytes as %HH; texts in quotes
// escape "\" and '"' with a backslash and control bytes as \xHH.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/KRN_Types.h"

struct RegValue {
    std::string name;                 // as created; matched ignoring case
    DWORD type = 0;                   // REG_SZ, REG_DWORD, ...
    std::vector<unsigned char> data;  // texts are kept without their terminating NUL
};

struct RegNode {
    std::string name;                                // as created; matched ignoring case
    RegNode* parent = nullptr;                       // null for a root
    std::vector<std::shared_ptr<RegNode>> children;  // in creation order
    std::vector<RegValue> values;                    // in creation order
    bool deleted = false;                            // taken out of the tree (handles may remain)
    bool isVolatile = false;                         // never written to the store
};

// Deepest key below a root (as on the platform): deeper keys are refused, which also keeps every
// walk over the tree well inside the stack.
constexpr size_t REG_MAX_DEPTH = 512;

bool REG_NameEquals(const std::string& a, const std::string& b);            // ASCII case-insensitive
RegNode* REG_FindChild(const RegNode& node, const std::string& name);       // child by name or null
RegValue* REG_FindValue(RegNode& node, const std::string& name);            // value by name or null
bool REG_IsTextType(DWORD type);                                             // REG_SZ or REG_EXPAND_SZ

// The text form of the whole tree below the roots (volatile keys left out).
std::string REG_FormatStore(const std::vector<std::shared_ptr<RegNode>>& roots);
// Reads the text form into the roots (which must exist and be empty); answers false when any
// line could not be understood (the lines that could are kept).
bool REG_ParseStore(const std::string& text, std::vector<std::shared_ptr<RegNode>>& roots);
