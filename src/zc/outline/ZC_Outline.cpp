// The runtime's slots of the outline builder's operation table.
#include "zc/outline/ZC_Outline.h"

#include "did/didw/DID_Outline.h"
#include "toolkit/ZI_Outline.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/window/ZC_Window.h"

static ZI_Window* _ZC_Window(void* window) { return static_cast<ZI_Window*>(window); }

// The table passes windows and states as untyped pointers. The WindowState returned here comes
// back as the state argument of _ZC_OutlineDevice and _ZC_OutlineCanvas, so all three must agree
// on the type.
static void* _ZC_OutlineWindowState(void* window) { return ZC_GetWindowState(_ZC_Window(window)); }

// Reads through state without a null test, so a null window state must be caught before this slot
// is called.
static void* _ZC_OutlineDevice(void* state) { return static_cast<WindowState*>(state)->device; }

static void _ZC_OutlineCursor(void* window, int32_t kind)
{
    if (kind == OUTL_CURSOR_WAIT)
        AppHook_SetBusyCursor(_ZC_Window(window));
    else
        AppHook_NormalCursor(_ZC_Window(window));
}

static int _ZC_OutlineGetDC(void* window, int32_t mode) { return AppHook_GetWindowDC(_ZC_Window(window), mode); }

static void _ZC_OutlineReleaseDC(void* window) { AppHook_ReleaseWindowDC(_ZC_Window(window), 0); }

static int _ZC_OutlineCanvas(void* region, void* state)
{
    return AppHook_GetCanvasHwnd(region, static_cast<WindowState*>(state));
}

void ZC_FillOutlineServices(OutlineServices* services)
{
    ZI_FillOutlineServices(services);
    DID_FillOutlineServices(services);
    // Set after both layers have filled the table, so the runtime's functions stand in these six
    // slots whatever the layers put there.
    services->GetWindowState = &_ZC_OutlineWindowState;
    services->GetDevice = &_ZC_OutlineDevice;
    services->SetCursor = &_ZC_OutlineCursor;
    services->GetWindowDC = &_ZC_OutlineGetDC;
    services->ReleaseWindowDC = &_ZC_OutlineReleaseDC;
    services->GetCanvasHwnd = &_ZC_OutlineCanvas;
}
