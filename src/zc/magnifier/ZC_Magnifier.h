// The magnifier: an enlarged view of the drawing around the pointer in a modeless dialog while a
// magnify prompt runs. The raster magnifier draws the whole visible drawing once into an
// off-screen bitmap at the magnified resolution and copies the part around the pointer; the
// vector magnifier redraws into the dialog for each position, keeping what stays visible and
// drawing only the uncovered strips. Memory limits decide whether the bitmaps may be made; the
// raster magnifier gives way to the vector one when they are exceeded.
//
// Operations take the toolkit window and answer 1 for success, 0 for failure; without a
// WindowState, window records, device or dialog they answer 0 and draw nothing.
#pragma once

#include <cstdint>

#include "did/draw/DID_Types.h"
#include "platform/user/USR_Types.h"
#include "toolkit/ZI_Types.h"

struct WindowState;
struct RuntimeWindowData;

// The dialog and its controls.
constexpr int ZC_MAGNIFIER_DIALOG = 115;
constexpr int ZC_MAGNIFIER_PICTURE = 1010;
constexpr int ZC_MAGNIFIER_HELP = 1011;
constexpr int ZC_MAGNIFIER_FACTORS = 1015;
constexpr int ZC_MAGNIFIER_LABEL = 1016;
constexpr int ZC_MAGNIFIER_CLOSE = 1018;
constexpr const char* ZC_MAGNIFIER_CAPTION = "Magnifier";
constexpr const char* ZC_MAGNIFY_CAPTION = "Magnify";
constexpr const char* ZC_MAGNIFIER_IN_USE = "Magnifier in use";
constexpr const char* ZC_MAGNIFIER_MAXMEG = "maxmeg limit exceeded";
constexpr const char* ZC_MAGNIFIER_FAILED = "Magnifier creation failed";
constexpr int ZC_MAGNIFIER_HELP_TOPIC = 131187;

// Magnifier geometry words of a WindowOptions value array: width, height, x and y (-1: the
// runtime's setting).
constexpr int ZC_MAGNIFIER_GEOMETRY_WIDTH = 5;
constexpr int ZC_MAGNIFIER_GEOMETRY_HEIGHT = 6;
constexpr int ZC_MAGNIFIER_GEOMETRY_X = 7;
constexpr int ZC_MAGNIFIER_GEOMETRY_Y = 8;
constexpr int ZC_MAGNIFIER_GEOMETRY_WORDS = 9;

// ZC_SetMagnifierOptions mask bits.
constexpr int ZC_MAGNIFIER_SET_WIDTH = 1;
constexpr int ZC_MAGNIFIER_SET_HEIGHT = 2;
constexpr int ZC_MAGNIFIER_SET_X = 4;
constexpr int ZC_MAGNIFIER_SET_Y = 8;
constexpr int ZC_MAGNIFIER_SET_MEGABYTES = 16;
constexpr int ZC_MAGNIFIER_SET_FACTOR = 32;
constexpr int ZC_MAGNIFIER_SET_MODE = 64;

// ---- the common layer ----
// A factor of -1.0 means the runtime's factor. With an image on the first visible sheet that has
// one, its natural zoom caps the factor; otherwise the magnified width (view width / factor)
// stays at least 2% of the drawing's width.
int ZC_LimitMagnification(ZI_Window* window, float* factor);
// ok = 1 when the visible drawing (grown by 1%) magnified by factor fits the memory limit.
int ZC_MagnifierFitsMemory(ZI_Window* window, float factor, int* ok);
// ok = 1 when a picture of width by height pixels at the device's depth fits the memory limit.
int ZC_MagnifierSizeFitsMemory(ZI_Window* window, int width, int height, int* ok);
// Raster mode: opens the dialog (geometry: ZC_MAGNIFIER_GEOMETRY_WORDS words) and renders.
int ZC_OpenMagnifierWindow(ZI_Window* window, const int32_t* geometry, float* factor);
// Vector mode: opens the dialog and makes the bitmap that keeps the picture.
int ZC_OpenMagnifierBitmap(ZI_Window* window, const int32_t* geometry);
// Raster mode: the visible drawing into the window device's off-screen bitmap at the factor.
int ZC_RenderMagnifier(ZI_Window* window, float* factor);
// Closes the window's magnifier when it has one (window property 16); 1 when it had.
int ZC_CloseMagnifier(ZI_Window* window);
int ZC_EndRasterMagnifier(WindowState* state);  // vector mode from now on; the bitmap to be made
// The "setmagnifier" settings: values holds width, height, x and y in words 5 to 8; 1.
int ZC_SetMagnifierOptions(const int32_t* values, float magnification, int megabytes, int mode, int mask);
int ZC_MagnifierFollow(ZI_Window* window, float factor);
int ZC_MagnifierShowRaster(ZI_Window* window, DidPair devicePoint);
int ZC_MagnifierShowVector(ZI_Window* window, DidPair worldPoint);
// The magnifier box of a magnify prompt at the pointer (device pixels): the rubber rectangle of
// the magnified area (drawn twice it is gone again) and, unless erasing, the picture for it.
int ZC_MagnifierFeedback(ZI_Window* window, DidPair devicePoint, int erasing);

// The uncovered parts of a picture of width by height pixels after its content moved by
// (moveX, moveY) pixels towards the pointer (positive: the pointer went right, or up): at most
// two strips in picture pixels, the horizontal one shortened where it meets the vertical one.
// Answers the strip count, or -1 when the move is larger than the picture (all of it is new).
int ZC_MagnifierStrips(int moveX, int moveY, int width, int height, RECT strips[2]);

// ---- the dialog ----
// Registers dialog template 115 with the platform (once per process is enough; repeating is harmless).
void ZC_RegisterMagnifierDialog();
INT_PTR ZC_MagnifierDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// The Close button and the close message: the magnifier window's prompt is aborted, the picture
// given up and the tool name given back; the dialog ends (it is destroyed by ZC_CloseMagnifier).
void ZC_CloseMagnifierDialog(HWND dialog);
ZI_Window* ZC_GetMagnifierWindow();  // the window whose magnifier is open, or null

// ---- hook slots (stored by ZC_FillMagnifierHooks) ----
HWND ZC_OpenMagnifierWindowHook(ZI_Window* window, int32_t* width, int32_t* height, const int32_t* geometry);  // 27
int ZC_CreateMagnifierDeviceHook(WindowState* state, RuntimeWindowData* data);  // 28
int ZC_CreateMagnifierBitmapHook(ZI_Window* window);                           // 36
int ZC_DeleteMagnifierBitmapHook(ZI_Window* window);                           // 63
int ZC_PaintMagnifierHook(ZI_Window* window, const float* worldRect);          // 23
int ZC_RedrawMagnifierAreaHook(ZI_Window* window, DidPair point);              // 74
int ZC_RepaintMagnifierHook(ZI_Window* window, DidPair centre);                // 126
int ZC_CloseMagnifierWindowHook(ZI_Window* window);                            // 18
int ZC_MagnifierClosingHook(ZI_Window* window);                                // 108
int ZC_MagnifierFollowHook(ZI_Window* window, float factor);                   // 111
int ZC_DestroyMagnifierDeviceHook(WindowState* state);                         // 39
void ZC_FillMagnifierHooks();
