// The viewer program's session: the toolkit, one toolkit window with a drawing device from the
// GDI driver on a window surface of the platform layer, the sheets of one file, and the picture
// of the window as PNG. Results are 0 for success and 1 for failure; the reasons of a failed
// load are left in the error stack for the caller to show.
#pragma once

#include <string>

#include "did/draw/DID_Device.h"
#include "platform/gdi/GDI_Surface.h"
#include "platform/user/USR_Types.h"
#include "toolkit/ZI_Types.h"

#include "VIEW_Arguments.h"

// Pixels kept free around the drawing when the view is fitted to it.
constexpr double VIEW_FIT_MARGIN = 4.0;

// One window showing one drawing.
struct ViewSession {
    HWND hwnd = nullptr;           // the platform window whose client surface is drawn
    HDC dc = nullptr;              // its DC, held while the device is open
    DidDevice* device = nullptr;   // the window's drawing device
    ZI_Window* window = nullptr;   // the toolkit window
    int width = 0, height = 0;     // client size in pixels
    int sheetCount = 0;            // sheets loaded from the file
};

// Opens the toolkit, a window of the size and its drawing device; the toolkit must be closed.
int VIEW_Open(ViewSession* session, int width, int height);
// Loads every picture of the file into sheets of the window, as the control's opening does.
int VIEW_LoadFile(ViewSession* session, const char* path);
// Fits the view to the window's drawing as a new window fits its default sheet.
int VIEW_FitToDrawing(ViewSession* session);
// Draws the whole window on its surface.
int VIEW_Draw(ViewSession* session);
// The window's client surface, or null.
const GDI_Surface* VIEW_Surface(const ViewSession* session);
// Writes the window's picture as PNG.
int VIEW_WritePng(const ViewSession* session, const char* path);
// Releases the device, the window and the toolkit.
void VIEW_Close(ViewSession* session);
// The whole program: load, fit, draw and write; the process's exit code (0 written).
int VIEW_Run(const ViewOptions& options);
