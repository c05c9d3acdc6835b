// The window driver's test seams: what the shared palette holds, read without changing it. Built
// into test programs only.
#include "did/didw/DIDW_State.h"

int DIDW_OpenDeviceCount() { return _DIDW_State().palette.openDevices; }
int DIDW_PaletteEntryCount() { return static_cast<int>(_DIDW_State().palette.entries.size()); }
HPALETTE DIDW_PaletteHandle() { return _DIDW_State().palette.handle; }

int DIDW_ColorUseCount(int paletteIndex)
{
    for (DidwColorEntry* e = _DIDW_State().palette.inUse; e; e = e->next)
        if (e->paletteIndex == paletteIndex) return e->useCount;
    return 0;
}
