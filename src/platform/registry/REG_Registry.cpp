// The registry's Win32 calls over the in-memory tree, with loading and atomic saving of the store.
#include "platform/registry/REG_Registry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/KRN_File.h"
#include "platform/registry/REG_Module.h"
#include "platform/registry/REG_Store.h"

RegState& _REG_State()
{
    // Never destroyed: a module stopped at the process's end may still read its keys.
    static RegState* const state = new RegState();
    return *state;
}

static const char* const _REG_RootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE"};
static const uintptr_t _REG_FirstRoot = 0x80000000u;

static std::string _REG_ChoosePath()
{
    const char* named = std::getenv("KARVELIN_REGISTRY");
    if (named && *named)
        return named;
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config)
        return std::string(config) + "/karvelin/registry.txt";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/karvelin/registry.txt";
}

static bool _REG_TakeInjected(REG_FailurePoint point)
{
    RegState& state = _REG_State();
    if (state.failPoint != point)
        return false;
    state.failPoint = REG_FAIL_NONE;
    return true;
}

// Answers true (and the injected code) when the injector is armed for this function.
static bool _REG_CallFails(const char* function, LONG& code)
{
    RegState& state = _REG_State();
    if (state.failPoint != REG_FAIL_CALL || state.failFunction != function)
        return false;
    code = state.failCode;
    state.failPoint = REG_FAIL_NONE;
    return true;
}

static void _REG_Load()
{
    RegState& state = _REG_State();
    if (state.loaded)
        return;
    state.loaded = true;
    state.damaged = false;
    state.path = _REG_ChoosePath();
    state.roots.clear();
    for (const char* name : _REG_RootNames) {
        auto root = std::make_shared<RegNode>();
        root->name = name;
        state.roots.push_back(root);
    }
    std::vector<unsigned char> bytes;
    const int err = _REG_TakeInjected(REG_FAIL_LOAD) ? EIO : KRN_ReadFile(state.path.c_str(), bytes);
    if (err == ENOENT)
        return;  // no store yet: an empty registry
    if (err != 0) {
        state.damaged = true;  // unreadable: never overwrite what we could not read
        return;
    }
    const std::string text(bytes.begin(), bytes.end());
    if (!REG_ParseStore(text, state.roots))
        state.damaged = true;
}

// Creates the store's folder and its parents when missing.
static void _REG_MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        KRN_MakeFolder(path.substr(0, slash).c_str());
}

// Writes the whole tree; answers ERROR_SUCCESS or the code of the failure.
static LONG _REG_Save()
{
    RegState& state = _REG_State();
    if (_REG_TakeInjected(REG_FAIL_SAVE))
        return ERROR_REGISTRY_IO_FAILED;
    const std::string text = REG_FormatStore(state.roots);
    _REG_MakeFolders(state.path);
    if (KRN_WriteFileAtomic(state.path.c_str(), text.data(), text.size()) != 0)
        return ERROR_REGISTRY_IO_FAILED;
    return ERROR_SUCCESS;
}

// Saves after a change; when the save fails the change is undone, so memory and file agree.
// A change to a volatile key is never saved, so it stands as made.
static LONG _REG_Commit(bool isVolatile, const std::function<void()>& undo)
{
    if (isVolatile)
        return ERROR_SUCCESS;
    const LONG result = _REG_Save();
    if (result != ERROR_SUCCESS)
        undo();
    return result;
}

static uintptr_t _REG_HandleValue(HKEY key) { return reinterpret_cast<uintptr_t>(key); }

// True for the values of the three predefined roots.
static bool _REG_IsRoot(uintptr_t value) { return value >= _REG_FirstRoot && value < _REG_FirstRoot + 3; }

// The open slot a (non-root) handle value names: the slot in its low half, its generation in the
// high half; null when the slot is out of range, free, or reused since the handle was made.
static RegHandle* _REG_FindHandle(uintptr_t value)
{
    RegState& state = _REG_State();
    const uint64_t slot = uint64_t(value) & 0xFFFFFFFFu;
    const uint32_t generation = uint32_t(uint64_t(value) >> 32);
    if (slot == 0 || slot > state.handles.size())
        return nullptr;
    RegHandle& handle = state.handles[slot - 1];
    if (!handle.node || handle.generation != generation)
        return nullptr;
    return &handle;
}

// Frees a slot; its generation moves on so copies of the old handle are refused.
void _REG_ReleaseHandle(RegHandle& handle)
{
    handle.node.reset();
    ++handle.generation;
}

// The node a handle names, with its access; an error code when the handle is stale or wrong.
static LONG _REG_Resolve(HKEY key, RegNode*& node, REGSAM& access)
{
    _REG_Load();
    RegState& state = _REG_State();
    const uintptr_t value = _REG_HandleValue(key);
    if (_REG_IsRoot(value)) {
        node = state.roots[value - _REG_FirstRoot].get();
        access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    const RegHandle* found = _REG_FindHandle(value);
    if (!found)
        return LONG(ERROR_INVALID_HANDLE);
    const RegHandle& handle = *found;
    if (handle.node->deleted)
        return ERROR_KEY_DELETED;
    node = handle.node.get();
    access = handle.access;
    return ERROR_SUCCESS;
}

// The node a handle names, refused with ERROR_ACCESS_DENIED unless the handle holds `needed`.
static LONG _REG_ResolveFor(HKEY key, REGSAM needed, RegNode*& node)
{
    REGSAM held = 0;
    const LONG code = _REG_Resolve(key, node, held);
    if (code != ERROR_SUCCESS)
        return code;
    if (!(held & needed))
        return LONG(ERROR_ACCESS_DENIED);
    return ERROR_SUCCESS;
}

static std::shared_ptr<RegNode> _REG_Shared(RegNode* node)
{
    if (!node->parent) {
        for (const auto& root : _REG_State().roots)
            if (root.get() == node)
                return root;
        return nullptr;
    }
    for (const auto& child : node->parent->children)
        if (child.get() == node)
            return child;
    return nullptr;
}

static HKEY _REG_NewHandle(RegNode* node, REGSAM access)
{
    RegState& state = _REG_State();
    size_t slot = 0;
    while (slot < state.handles.size() && state.handles[slot].node)
        ++slot;
    if (slot == state.handles.size())
        state.handles.emplace_back();
    RegHandle& handle = state.handles[slot];
    handle.node = _REG_Shared(node);
    handle.access = access;
    const uint64_t value = (uint64_t(handle.generation) << 32) | uint64_t(slot + 1);
    return reinterpret_cast<HKEY>(static_cast<uintptr_t>(value));
}

// Splits "a\b\c" into names; empty parts (doubled or trailing separators) are skipped.
static LONG _REG_SplitPath(LPCSTR subKey, std::vector<std::string>& names)
{
    if (!subKey)
        return ERROR_SUCCESS;
    std::string name;
    for (const char* p = subKey;; ++p) {
        if (*p == '\\' || *p == '\0') {
            if (name.size() > 255)
                return ERROR_BADKEY;
            if (!name.empty())
                names.push_back(name);
            name.clear();
            if (*p == '\0')
                break;
        } else {
            name += *p;
        }
    }
    return ERROR_SUCCESS;
}

// The node a handle names, with its access, and the names of the sub-key path below it.
static LONG _REG_ResolvePath(HKEY key, LPCSTR subKey, RegNode*& node, REGSAM& held,
                             std::vector<std::string>& names)
{
    const LONG code = _REG_Resolve(key, node, held);
    if (code != ERROR_SUCCESS)
        return code;
    return _REG_SplitPath(subKey, names);
}

static RegNode* _REG_Walk(RegNode* node, const std::vector<std::string>& names)
{
    for (const auto& name : names) {
        node = REG_FindChild(*node, name);
        if (!node)
            return nullptr;
    }
    return node;
}

// Marks a key and all below it as deleted (handles to them then answer ERROR_KEY_DELETED), or
// clears the mark when a deletion is undone.
// The existing key at a sub-key path below a handle; ERROR_FILE_NOT_FOUND when a part is missing.
static LONG _REG_FindKey(HKEY key, LPCSTR subKey, RegNode*& found)
{
    RegNode* node = nullptr;
    REGSAM held = 0;
    std::vector<std::string> names;
    const LONG code = _REG_ResolvePath(key, subKey, node, held, names);
    if (code != ERROR_SUCCESS)
        return code;
    found = _REG_Walk(node, names);
    if (!found)
        return LONG(ERROR_FILE_NOT_FOUND);
    return ERROR_SUCCESS;
}

void _REG_SetDeleted(RegNode& node, bool deleted)
{
    node.deleted = deleted;
    for (const auto& child : node.children)
        _REG_SetDeleted(*child, deleted);
}

// ---- the Win32 calls ----------------------------------------------------------------------

LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    (void)options;
    LONG code = 0;
    if (_REG_CallFails("RegOpenKeyExA", code))
        return code;
    if (!result)
        return LONG(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    RegNode* found = nullptr;
    if ((code = _REG_FindKey(key, subKey, found)) != ERROR_SUCCESS)
        return code;
    *result = _REG_NewHandle(found, access);
    return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     void* security, PHKEY result, LPDWORD disposition)
{
    (void)reserved;
    (void)keyClass;
    (void)security;
    LONG code = 0;
    if (_REG_CallFails("RegCreateKeyExA", code))
        return code;
    if (!result)
        return LONG(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    RegNode* node = nullptr;
    REGSAM held = 0;
    std::vector<std::string> names;
    if ((code = _REG_ResolvePath(key, subKey, node, held, names)) != ERROR_SUCCESS)
        return code;
    // Walk as far as the keys exist; the rest is made.
    size_t depth = 0;
    while (depth < names.size()) {
        RegNode* child = REG_FindChild(*node, names[depth]);
        if (!child)
            break;
        node = child;
        ++depth;
    }
    if (depth == names.size()) {
        *result = _REG_NewHandle(node, access);
        if (disposition)
            *disposition = REG_OPENED_EXISTING_KEY;
        return ERROR_SUCCESS;
    }
    if (!(held & KEY_CREATE_SUB_KEY))
        return LONG(ERROR_ACCESS_DENIED);
    size_t level = names.size() - depth;
    for (const RegNode* up = node; up->parent; up = up->parent)
        ++level;
    if (level > REG_MAX_DEPTH)
        return ERROR_BADKEY;
    if (_REG_State().damaged)
        return ERROR_BADDB;
    RegNode* const firstParent = node;
    // A key below a volatile key must be volatile too (it could not be saved without its parent).
    const bool isVolatile = (options & REG_OPTION_VOLATILE) != 0 || node->isVolatile;
    for (; depth < names.size(); ++depth) {
        auto made = std::make_shared<RegNode>();
        made->name = names[depth];
        made->parent = node;
        made->isVolatile = isVolatile;
        node->children.push_back(made);
        node = made.get();
    }
    code = _REG_Commit(isVolatile, [firstParent] {
        _REG_SetDeleted(*firstParent->children.back(), true);
        firstParent->children.pop_back();
    });
    if (code != ERROR_SUCCESS)
        return code;
    *result = _REG_NewHandle(node, access);
    if (disposition)
        *disposition = REG_CREATED_NEW_KEY;
    return ERROR_SUCCESS;
}

// Answers a value's type and data into the caller's fields, each optional: without `size` only
// the type; without `data` the size needed; ERROR_MORE_DATA (with the size needed) when the
// buffer is short. Texts are answered with their terminating NUL, whatever the writer gave.
static LONG _REG_AnswerValue(const RegValue& value, LPDWORD type, BYTE* data, LPDWORD size)
{
    if (type)
        *type = value.type;
    if (!size)
        return ERROR_SUCCESS;
    const bool text = REG_IsTextType(value.type);
    const DWORD needed = DWORD(value.data.size() + (text ? 1 : 0));
    if (!data) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (!value.data.empty())
        std::memcpy(data, value.data.data(), value.data.size());
    if (text)
        data[value.data.size()] = 0;
    *size = needed;
    return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type, BYTE* data, LPDWORD size)
{
    (void)reserved;
    LONG code = 0;
    if (_REG_CallFails("RegQueryValueExA", code))
        return code;
    RegNode* node = nullptr;
    if ((code = _REG_ResolveFor(key, KEY_QUERY_VALUE, node)) != ERROR_SUCCESS)
        return code;
    if (data && !size)
        return LONG(ERROR_INVALID_PARAMETER);
    const RegValue* value = REG_FindValue(*node, name ? name : "");
    if (!value)
        return LONG(ERROR_FILE_NOT_FOUND);
    return _REG_AnswerValue(*value, type, data, size);
}

LONG RegSetValueExA(HKEY key, LPCSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size)
{
    (void)reserved;
    LONG code = 0;
    if (_REG_CallFails("RegSetValueExA", code))
        return code;
    RegNode* node = nullptr;
    if ((code = _REG_ResolveFor(key, KEY_SET_VALUE, node)) != ERROR_SUCCESS)
        return code;
    if (size && !data)
        return LONG(ERROR_INVALID_PARAMETER);
    if (type == REG_DWORD && size != 4)
        return LONG(ERROR_INVALID_PARAMETER);
    if (_REG_State().damaged)
        return ERROR_BADDB;
    RegValue fresh;
    fresh.name = name ? name : "";
    fresh.type = type;
    if (REG_IsTextType(type)) {
        // A text ends at its first NUL or at the given size, whichever comes first.
        DWORD length = 0;
        while (length < size && data[length])
            ++length;
        fresh.data.assign(data, data + length);
    } else if (size) {
        fresh.data.assign(data, data + size);
    }
    RegValue* existing = REG_FindValue(*node, fresh.name);
    if (existing) {
        RegValue old = *existing;
        fresh.name = existing->name;  // keep the case it was created with
        *existing = fresh;
        const size_t at = size_t(existing - node->values.data());
        return _REG_Commit(node->isVolatile, [node, at, old] { node->values[at] = old; });
    }
    node->values.push_back(fresh);
    return _REG_Commit(node->isVolatile, [node] { node->values.pop_back(); });
}

LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    LONG code = 0;
    if (_REG_CallFails("RegDeleteKeyA", code))
        return code;
    if (!subKey)
        return LONG(ERROR_INVALID_PARAMETER);
    RegNode* target = nullptr;
    if ((code = _REG_FindKey(key, subKey, target)) != ERROR_SUCCESS)
        return code;
    // A root cannot go, nor a key that still has sub-keys.
    if (!target->parent || !target->children.empty())
        return LONG(ERROR_ACCESS_DENIED);
    if (_REG_State().damaged)
        return ERROR_BADDB;
    RegNode* parent = target->parent;
    size_t at = 0;
    while (parent->children[at].get() != target)
        ++at;
    std::shared_ptr<RegNode> kept = parent->children[at];
    parent->children.erase(parent->children.begin() + long(at));
    _REG_SetDeleted(*kept, true);
    return _REG_Commit(kept->isVolatile, [parent, at, kept] {
        _REG_SetDeleted(*kept, false);
        parent->children.insert(parent->children.begin() + long(at), kept);
    });
}

LONG RegCloseKey(HKEY key)
{
    LONG code = 0;
    if (_REG_CallFails("RegCloseKey", code))
        return code;
    _REG_Load();
    const uintptr_t value = _REG_HandleValue(key);
    if (_REG_IsRoot(value))
        return ERROR_SUCCESS;
    RegHandle* handle = _REG_FindHandle(value);
    if (!handle)
        return LONG(ERROR_INVALID_HANDLE);
    _REG_ReleaseHandle(*handle);
    return ERROR_SUCCESS;
}

static bool _REG_IsLocalMachine(LPCSTR machine)
{
    if (!machine || !*machine)
        return true;
    const char* name = machine;
    while (*name == '\\')
        ++name;
    return REG_NameEquals(name, "localhost") || REG_NameEquals(name, ".");
}

LONG RegConnectRegistryA(LPCSTR machine, HKEY root, PHKEY result)
{
    LONG code = 0;
    if (_REG_CallFails("RegConnectRegistryA", code))
        return code;
    if (!result)
        return LONG(ERROR_INVALID_PARAMETER);
    *result = nullptr;
    const uintptr_t value = _REG_HandleValue(root);
    if (!_REG_IsRoot(value))
        return LONG(ERROR_INVALID_HANDLE);
    if (!_REG_IsLocalMachine(machine))
        return ERROR_BAD_NETPATH;
    _REG_Load();
    // A connected root is a handle of its own, so closing it is symmetrical with the call.
    *result = _REG_NewHandle(_REG_State().roots[value - _REG_FirstRoot].get(), KEY_ALL_ACCESS);
    return ERROR_SUCCESS;
}

// Copies a name into a caller's buffer of *size bytes; ERROR_MORE_DATA when it does not fit.
static LONG _REG_CopyName(const std::string& name, LPSTR out, LPDWORD size)
{
    if (!out || !size)
        return LONG(ERROR_INVALID_PARAMETER);
    if (*size < name.size() + 1) {
        *size = DWORD(name.size() + 1);
        return ERROR_MORE_DATA;
    }
    std::memcpy(out, name.c_str(), name.size() + 1);
    *size = DWORD(name.size());
    return ERROR_SUCCESS;
}

LONG RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD size, LPDWORD reserved, LPSTR keyClass,
                   LPDWORD classSize, void* lastWrite)
{
    (void)reserved;
    (void)lastWrite;
    LONG code = 0;
    if (_REG_CallFails("RegEnumKeyExA", code))
        return code;
    RegNode* node = nullptr;
    if ((code = _REG_ResolveFor(key, KEY_ENUMERATE_SUB_KEYS, node)) != ERROR_SUCCESS)
        return code;
    if (index >= node->children.size())
        return ERROR_NO_MORE_ITEMS;
    if (keyClass && classSize && *classSize)
        keyClass[0] = 0;
    if (classSize)
        *classSize = 0;
    return _REG_CopyName(node->children[index]->name, name, size);
}

// ---- our own controls ---------------------------------------------------------------------

const char* REG_StorePath()
{
    static std::string path;
    path = _REG_ChoosePath();
    return path.c_str();
}

bool REG_StoreDamaged()
{
    _REG_Load();
    return _REG_State().damaged;
}

