// Everything the toolkit keeps between calls, in one block: the toolkit is one per process and its
// interface carries no handle, so what one call leaves for the next lives here and nowhere else.
// Not part of the interface.
#pragma once

#include <cstdint>

#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_Toolkit.h"

// The one hit search of the program (ZI_HitSearch and ZI_NextHit): searches may not be interleaved.
struct ZI_HitSearchState {
    ZI_List<ZI_Object>* list = nullptr;  // the list searched
    void* container = nullptr;           // its sheet or hotspot
    DidMatrix matrix;                    // sheet to device
    DidRect sheetRect;                   // the rectangle
    DidRect deviceRect;                  // its device corners
    uint32_t typeMask = 0;
    int whollyInside = 0;
    ZI_Object* next = nullptr;           // the next object to examine
    ZI_Object* lastFound = nullptr;      // the object the cursor was given last
    intptr_t kept[3] = {0, 0, 0};        // kept for the caller, not used
};

struct ZI_ModuleState {
    ToolkitState storage{};                    // the state of the open toolkit
    ToolkitState* open = nullptr;              // points at storage while the toolkit is open
    int32_t closedErrorCode = 0;               // where the error code goes while the toolkit is closed
    ZI_StartupLoader startupLoader = nullptr;  // installed by the CGM loading above this layer
    ZI_FreeWatcher freeWatcher = nullptr;      // told about records about to be freed
    int32_t lastGroupWord = 0;                 // the word of the group made last (outlives a close)
    ZI_HitSearchState search;                  // the hit search in progress
    TextHaloSetting textHalo = {0, 0.0f};      // the text halo every traversal draws with
};

ZI_ModuleState& _ZI_Module();
