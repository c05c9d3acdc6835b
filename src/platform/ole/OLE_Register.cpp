/*
 * Turns a module's facts into keys under the classes root and removes them again.
 * OLE_SetModuleFile and OLE_DescribeTypeLibrary fill maps in the shared OLE_State, and the
 * registration calls read them, so both must run first: an unknown instance is registered with an
 * empty server path, and an undescribed library is refused. Writes go through _OLE_SetText and
 * removals through _OLE_DeleteTree. A registration stops at its first failed write and leaves the
 * earlier ones in place, while a removal goes on to the remaining keys after a failure.
 */
#include "platform/ole/OLE_Register.h"

#include <cstring>
#include <map>

#include "platform/ole/OLE_State.h"
#include "platform/registry/REG_Registry.h"

namespace {

// Writes one text value, creating the key and its path.
bool _OLE_SetText(const std::string& key, const char* name, const std::string& value)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS)
        return false;
    // The size counts the terminating NUL, so an empty text is written with size 1.
    const LONG status = RegSetValueExA(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                       DWORD(value.size() + 1));
    RegCloseKey(opened);
    return status == ERROR_SUCCESS;
}

// Deletes a key with everything below it; true when it is gone (or was never there).
bool _OLE_DeleteTree(HKEY root, const std::string& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(root, key.c_str(), 0, KEY_ALL_ACCESS, &opened) != ERROR_SUCCESS) return true;
    std::vector<std::string> children;
    // Names are gathered before anything is deleted, because a deletion shifts the later indexes:
    // with children A and B, removing A at index 0 moves B there, and index 1 would then end the
    // loop early. The registry refuses names over 255 characters, so 256 bytes hold any name with
    // its NUL.
    for (DWORD index = 0;; ++index) {
        char name[256];
        DWORD size = sizeof name;
        if (RegEnumKeyExA(opened, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.emplace_back(name, size);
    }
    RegCloseKey(opened);
    for (const std::string& child : children)
        if (!_OLE_DeleteTree(root, key + "\\" + child)) return false;
    // RegDeleteKeyA refuses a key that still has sub-keys, so this works only after the children
    // are gone.
    return RegDeleteKeyA(root, key.c_str()) == ERROR_SUCCESS;
}

std::string _OLE_Version(WORD major, WORD minor)
{
    return std::to_string(major) + "." + std::to_string(minor);
}

}  // namespace

void OLE_SetModuleFile(HINSTANCE instance, const char* file)
{
    OLE_State().moduleFiles[instance] = file ? file : "";
}

std::string OLE_ModuleFile(HINSTANCE instance)
{
    const auto found = OLE_State().moduleFiles.find(instance);
    return found == OLE_State().moduleFiles.end() ? std::string() : found->second;
}

// Only the pointer is kept, so the description must outlive every later lookup. A second call for
// the same instance replaces the first.
void OLE_DescribeTypeLibrary(HINSTANCE instance, const OleTypeLibrary* library)
{
    OLE_State().libraries[instance] = library;
}

// Searches across all modules and skips null entries; the caller must handle null when no id
// matches.
const OleTypeLibrary* OLE_FindTypeLibrary(REFGUID id)
{
    for (const auto& [instance, library] : OLE_State().libraries)
        if (library && IsEqualGUID(library->id, id)) return library;
    return nullptr;
}

// The library is found by its id alone; instance only selects the file path written under win32.
BOOL AfxOleRegisterTypeLib(HINSTANCE instance, REFGUID id, LPCSTR helpFolder)
{
    const OleTypeLibrary* library = OLE_FindTypeLibrary(id);
    if (!library) return FALSE;
    const std::string lib = OLE_GuidText(library->id);
    const std::string base = "TypeLib\\" + lib + "\\" + _OLE_Version(library->major, library->minor);
    bool ok = _OLE_SetText(base, "", library->name) && _OLE_SetText(base + "\\0\\win32", "", OLE_ModuleFile(instance)) &&
              _OLE_SetText(base + "\\FLAGS", "", "0") && _OLE_SetText(base + "\\HELPDIR", "", helpFolder ? helpFolder : "");
    for (const OleInterfaceDescription& item : library->interfaces) {
        const std::string key = "Interface\\" + OLE_GuidText(item.iid);
        ok = ok && _OLE_SetText(key, "", item.name) && _OLE_SetText(key + "\\TypeLib", "", lib);
    }
    return ok ? TRUE : FALSE;
}

BOOL AfxOleUnregisterTypeLib(REFGUID id)
{
    const OleTypeLibrary* library = OLE_FindTypeLibrary(id);
    if (!library) return FALSE;
    bool ok = _OLE_DeleteTree(HKEY_CLASSES_ROOT, "TypeLib\\" + OLE_GuidText(id));
    // The deletion stands left of && so that it runs even when ok is already false.
    for (const OleInterfaceDescription& item : library->interfaces)
        ok = _OLE_DeleteTree(HKEY_CLASSES_ROOT, "Interface\\" + OLE_GuidText(item.iid)) && ok;
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, LPCSTR progId, const char* typeName,
                                UINT toolboxBitmap, int threading, DWORD miscStatus, REFGUID library,
                                WORD major, WORD minor)
{
    const std::string key = "CLSID\\" + OLE_GuidText(clsid);
    const std::string file = OLE_ModuleFile(instance);
    const std::string name = typeName ? typeName : "";
    // Any threading value other than OLE_APARTMENT_THREADED is written as "Single". The bitmap
    // text joins file and id, so "a.ocx" with 5 gives "a.ocx, 5".
    bool ok = _OLE_SetText(key, "", name) && _OLE_SetText(key + "\\InprocServer32", "", file) &&
              _OLE_SetText(key + "\\InprocServer32", "ThreadingModel",
                           threading == OLE_APARTMENT_THREADED ? "Apartment" : "Single") &&
              _OLE_SetText(key + "\\Control", "", "") &&
              _OLE_SetText(key + "\\ToolboxBitmap32", "", file + ", " + std::to_string(toolboxBitmap)) &&
              _OLE_SetText(key + "\\MiscStatus", "", "0") &&
              _OLE_SetText(key + "\\MiscStatus\\1", "", std::to_string(miscStatus)) &&
              _OLE_SetText(key + "\\TypeLib", "", OLE_GuidText(library)) &&
              _OLE_SetText(key + "\\Version", "", _OLE_Version(major, minor));
    // The ProgID and the class point at each other, so a lookup can start from either side.
    if (ok && progId && *progId)
        ok = _OLE_SetText(key + "\\ProgID", "", progId) && _OLE_SetText(progId, "", name) &&
             _OLE_SetText(std::string(progId) + "\\CLSID", "", OLE_GuidText(clsid));
    return ok ? TRUE : FALSE;
}

BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, const char* typeName)
{
    const std::string key = "CLSID\\" + OLE_GuidText(clsid);
    const bool ok = _OLE_SetText(key, "", typeName ? typeName : "") &&
                    _OLE_SetText(key + "\\InprocServer32", "", OLE_ModuleFile(instance)) &&
                    _OLE_SetText(key + "\\InprocServer32", "ThreadingModel", "Apartment");
    return ok ? TRUE : FALSE;
}

BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCSTR progId)
{
    bool ok = _OLE_DeleteTree(HKEY_CLASSES_ROOT, "CLSID\\" + OLE_GuidText(clsid));
    // The empty check matters: an empty path opens the classes root itself, and _OLE_DeleteTree
    // would then delete every key below it.
    if (progId && *progId) ok = _OLE_DeleteTree(HKEY_CLASSES_ROOT, progId) && ok;
    return ok ? TRUE : FALSE;
}

bool OLE_ReadClassesText(const std::string& key, const char* name, std::string* value)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    // A text needing more than 1024 bytes with its NUL makes the query fail, so the answer is
    // false, as for an absent value.
    char buffer[1024];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LONG status = RegQueryValueExA(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || type != REG_SZ) return false;
    // The returned size includes the NUL, which is dropped here: "abc" comes back as 4 bytes and
    // is assigned as 3. A null value pointer just tests that the text exists.
    if (value) value->assign(buffer, size > 0 && buffer[size - 1] == '\0' ? size - 1 : size);
    return true;
}
