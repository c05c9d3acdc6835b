// What the drawing layer keeps for the whole process beside its tables, in one block. Not part of
// the interface.
#pragma once

#include <cstdint>

#include "did/draw/DID_Device.h"

struct DidModuleState {
    DidAllocHook allocHook = nullptr;      // the embedding's allocation hooks; the system installs none
    DidReleaseHook releaseHook = nullptr;
    uint32_t lastPatternSerial = 0;        // the serial the pattern entry made last was given
    float lineSpacing = 1.0f;              // the line-spacing factor of multi-line texts
    int unnamedFonts = 0;                  // the names made so far for unnamed font entries
};

extern constinit DidModuleState _DID_ModuleStorage;
inline DidModuleState& _DID_Module() { return _DID_ModuleStorage; }
