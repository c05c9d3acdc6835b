// What the component layer keeps for the whole process, in one block: the class factories, the
// module's lock count, the presenter, the registration descriptions, the bindings under way and
// the download limits. Not part of the interface.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/ole/OLE_Com.h"
#include "platform/ole/OLE_Moniker.h"
#include "platform/user/USR_Types.h"

class COleObjectFactory;
struct OlePresenter;
struct OleTypeLibrary;

struct OleState {
    std::vector<COleObjectFactory*> factories;  // every factory of the process, in order made
    long moduleLocks = 0;                       // LockServer and live objects: the module stays
    const OlePresenter* presenter = nullptr;    // shows a control's window, or none (headless)
    std::map<HINSTANCE, std::string> moduleFiles;             // each module's file, for registering
    std::map<HINSTANCE, const OleTypeLibrary*> libraries;     // each module's type library
    std::map<uintptr_t, IBinding*> bindings;    // the bindings under way, by number
    uintptr_t nextBinding = 1;                  // numbers are never reused
    HWND stepWindow = nullptr;                  // the window whose messages step the bindings
    unsigned long long byteLimit = OLE_MAX_DOWNLOAD;  // the largest download taken
    long secondLimit = OLE_DOWNLOAD_SECONDS;          // the longest a download may take
};

// The one state, made on first use (factories are static objects of modules: the state must exist
// before the first is made) and never destroyed.
OleState& OLE_State();
