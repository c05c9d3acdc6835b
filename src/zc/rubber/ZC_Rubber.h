// Rubber-band feedback: the figures a running prompt draws under the pointer, and the locator
// that holds the drawing area's device context and rectangle while it does. Every figure is
// drawn with R2_NOT, so drawing the same figure a second time takes it away again and leaves
// the pixels exactly as they were.
#pragma once

#include <cstdint>

#include "did/draw/DID_Types.h"
#include "platform/gdi/GDI_Gdi.h"
#include "platform/user/USR_Types.h"
#include "toolkit/ZI_Types.h"

struct PromptState;
struct WindowState;

// One per runtime window; its device context is taken by the first prompt and kept between
// prompts until the window closes.
struct LocatorHolder {
    HWND canvas = nullptr;
    HDC dc = nullptr;            // null while none is held
    int32_t x = 0, y = 0;        // the locator rectangle, device pixels
    int32_t width = 0, height = 0;
};

// The rubber pen: geometric, dashed, flat ends, width 0. The platform makes geometric pens only
// of solid brushes, so the hollow brush asked for here makes the cosmetic dashed pen stand in.
constexpr DWORD ZC_RUBBER_PEN_STYLE = 0x10201;

// A holder for the canvas of the window; null without a WindowState, window data or canvas.
LocatorHolder* NewLocatorHolder(ZI_Window* window);
// Gives the window's prompt its holder (unless it has one) and lets the window's records release
// it when they go; 1 when the prompt has a holder.
int ZC_GiveLocatorHolder(ZI_Window* window);

// The pen every rubber figure is drawn with (the caller deletes it).
HPEN ZC_NewRubberPen();

// Hook slots 51-56: each draws one figure into the holder of the prompt (a PromptState);
// 1 drawn, 0 without a holder or its device context.
int ZC_RubberRectangle(void* prompt, int x1, int y1, int x2, int y2);
int ZC_RubberArc(void* prompt, int cx, int cy, int radius);
int ZC_RubberCrosshair(void* prompt, int x, int y);
int ZC_RubberEllipse(void* prompt, int x, int y, int width, int height);
int ZC_RubberLine(void* prompt, int x1, int y1, int x2, int y2);
// points: count pairs, the first absolute, each further one the difference to its predecessor.
int ZC_RubberPolyline(void* prompt, const int16_t* points, int count);

// Hook slots 68 and 113: the locator rectangle as (x, y) in origin and (width, height) in size.
int ZC_GetLocatorRect(void* prompt, DidPair* origin, DidPair* size);
int ZC_SetLocatorRect(void* prompt, const DidPair* origin, const DidPair* size);

// Hook slots 85, 89, 86 and 87: the locator's start, beginning, end and release.
int ZC_LocatorInit(void* prompt);
int ZC_LocatorBegin(void* prompt);
int ZC_LocatorEnd(void* prompt);
int ZC_LocatorReleaseDC(void* prompt);

// The WindowState of the runtime window a canvas belongs to; null when none.
WindowState* ZC_StateOfCanvas(HWND canvas);

// Finds the runtime window of a canvas and sets its rubberBandActive mark; 1 when found.
int ZC_SetInteractionActive(HWND canvas, int flag);

// Crosses of 2 pixels to each side at every grid point from (firstX, firstY) to (lastX, lastY)
// inclusive, in the window's grid colour, on a fresh device context of the canvas.
int ZC_DrawGridCrosses(LocatorHolder* holder, float firstX, float firstY, float lastX, float lastY, float stepX,
                       float stepY);

// Stores the rubber-band and locator operations in their slots of the application hook table.
void ZC_FillRubberHooks();
