// What every presenter shares: whether a display is named, and snapshots as PNG.
#include "platform/display/DSP_Display.h"

#include <cstdlib>

bool DSP_DisplayNamed()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int DSP_WriteSnapshotPng(HWND top, const char* path)
{
    GDI_Surface shown;
    if (!path || DSP_Snapshot(top, shown) != DSP_OK)
        return DSP_FAILED;
    return GDI_WritePng(shown, path) == 0 ? DSP_OK : DSP_FAILED;
}
