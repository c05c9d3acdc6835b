// Stand-in window devices: a drawing device for the window (opened on its canvas when it has
// one) and an event source on the canvas.
#include "zc/seams/ZC_WindowDeviceSeam.h"

#include "did/didw/DIDW_Driver.h"
#include "did/didw/DIDW_Event.h"
#include "did/draw/DID_Device.h"
#include "platform/gdi/GDI_Gdi.h"
#include "platform/user/USR_Window.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

int ZC_CreateWindowDevice(WindowState* state, RuntimeWindowData* data) {
    if (!state || !data) return 0;
    DidDevice* device = nullptr;
    if (DID_CreateDevice(&device) != 1 || !device) return 0;
    // Without a live canvas the device is still created and stored, but it is not opened and gets
    // no event source.
    if (data->canvas && IsWindow(data->canvas)) {
        HDC dc = GetDC(data->canvas);
        if (!dc || DIDW_Open(device, data->canvas, dc, RGB(255, 255, 255), 0, ZC_GetMaxColors()) != 1) {
            // On failure the context and the new device are given up here, and state is left
            // unchanged.
            if (dc) ReleaseDC(data->canvas, dc);
            DID_DestroyDevice(device);
            return 0;
        }
        ReleaseDC(data->canvas, dc);
        EVS_NewWindowSource(data->canvas, &state->eventSource);
    }
    // The device is stored only after opening has succeeded, so state never receives one that
    // failed to open.
    state->device = device;
    return 1;
}

int ZC_DestroyWindowDevice(WindowState* state) {
    if (!state) return 0;
    if (state->eventSource) EVS_CloseWindowSource(state->eventSource);
    // Clearing both pointers lets a second call pass without closing anything twice.
    state->eventSource = nullptr;
    if (state->device) DID_DestroyDevice(state->device);
    state->device = nullptr;
    return 1;
}

int ZC_IsTopLevelWindowHook(ZI_Window* window) {
    RuntimeWindowData* data = ZC_GetWindowData(window);
    // Only the exact value 1 counts as top-level; a window without data answers 0.
    return data && data->topLevel == 1 ? 1 : 0;
}
