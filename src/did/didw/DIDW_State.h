// What the window driver keeps for the whole program, in one block: the shared palette and the
// dash style the system's pens take. Not part of the interface.
#pragma once

#include <cstdint>
#include <vector>

#include "did/didw/DIDW_Driver.h"

// The program-wide palette state.
struct DidwPaletteState {
    int openDevices = 0;                     // devices opened and not closed
    bool initialised = false;                // set by the first open, stays set
    bool blockExists = false;                // the logical-palette block exists
    std::vector<PALETTEENTRY> entries;       // up to 16 entries of the block
    HPALETTE handle = nullptr;               // made on demand from the block
    bool poolExists = false;                 // the colour-entry pool exists
    std::vector<DidwColorEntry> pool;        // records; addresses stay put while the pool lives
    DidwColorEntry* inUse = nullptr;         // entries in use, newest first
    DidwColorEntry* freeList = nullptr;      // free records
    bool arraysExist = false;                // the two colour-map-colour arrays exist
    std::vector<COLORREF> mapColors;         // per colour-map index: its COLORREF
    std::vector<int32_t> mapIndexes;         // per colour-map index: its palette index
    int colorMapUses = 0;                    // outstanding loads of device colour maps
};

struct DidwState {
    DidwPaletteState palette;
    // 0 until the first fill-attribute call; then PS_USERSTYLE, or 0 for the standard styles of a
    // system whose pens cannot take user dashes.
    DWORD dashStyle = 0;
    bool dashStyleKnown = false;
};

DidwState& _DIDW_State();
