// What every presenter shares: whether a display is named, and snapshots as PNG.
#include "platform/display/DSP_Display.h"

#include <cstdlib>

bool DSP_DisplayNamed()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}
