// Self-registration into the registry's classes root: type libraries (from the descriptions a
// module gives), control classes with their ProgIDs, property pages, and their removal.
//
// Keys written (our own layout, in the classes root):
//   TypeLib\{lib}\<major>.<minor> = name; ...\0\win32 = module file; ...\FLAGS = "0"; ...\HELPDIR
//   Interface\{iid} = name; ...\TypeLib = {lib}
//   CLSID\{class} = type name; ...\ProgID, \InprocServer32 (ThreadingModel), \Control,
//     \ToolboxBitmap32 = "file, id", \MiscStatus = "0" and \MiscStatus\1 = the status bits,
//     \TypeLib = {lib}, \Version = "major.minor"
//   <ProgID> = type name; ...\CLSID = {class}
// Results: TRUE done, FALSE when the registry refused a write or the library is not described.
#pragma once

#include <string>
#include <vector>

#include "platform/ole/OLE_Com.h"
#include "platform/user/USR_Types.h"

// One method of a dispatch interface.
struct OleMethodDescription {
    std::string name;
    int32_t dispid;
};
// One interface of a type library.
struct OleInterfaceDescription {
    IID iid;
    std::string name;
    bool events;                                // an event (source) interface
    std::vector<OleMethodDescription> methods;
};
// A module's type library: what the registry and the automation layer learn of its interfaces.
struct OleTypeLibrary {
    GUID id;
    std::string name;
    WORD major = 1;
    WORD minor = 0;
    std::vector<OleInterfaceDescription> interfaces;
};

constexpr int OLE_APARTMENT_THREADED = 2;       // the threading flag of an apartment-threaded control

// The module's own facts: its file (written as the server of its classes) and its type library.
void OLE_SetModuleFile(HINSTANCE instance, const char* file);
std::string OLE_ModuleFile(HINSTANCE instance);
void OLE_DescribeTypeLibrary(HINSTANCE instance, const OleTypeLibrary* library);
const OleTypeLibrary* OLE_FindTypeLibrary(REFGUID id);

BOOL AfxOleRegisterTypeLib(HINSTANCE instance, REFGUID library, LPCSTR helpFolder);
BOOL AfxOleUnregisterTypeLib(REFGUID library);
BOOL AfxOleRegisterControlClass(HINSTANCE instance, REFCLSID clsid, LPCSTR progId, const char* typeName,
                                UINT toolboxBitmap, int threading, DWORD miscStatus, REFGUID library,
                                WORD major, WORD minor);
BOOL AfxOleRegisterPropertyPageClass(HINSTANCE instance, REFCLSID clsid, const char* typeName);
BOOL AfxOleUnregisterClass(REFCLSID clsid, LPCSTR progId);   // progId may be null

// Reads a text value of a classes-root key ("" for the default value); false when absent.
bool OLE_ReadClassesText(const std::string& key, const char* name, std::string* value);
