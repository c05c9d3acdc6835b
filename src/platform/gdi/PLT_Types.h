// Colour values, records and handle types shared by the platform modules (gdi, user, ...).
//
// The system's code was written against the 32-bit Windows API; these are our own declarations
// with the documented sizes, layouts and values, so that calls read as they were designed.
// Handles are opaque: their values are encoded table slots with a generation counter, never
// pointers to real memory, so a stale or wrong handle can be detected and refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/PLT_Scalars.h"

// ---- colour values ------------------------------------------------------------------------
typedef uint32_t COLORREF;        // colour value 0x00BBGGRR (high byte selects palette forms)

// ---- word packing -------------------------------------------------------------------------
// Low 16 bits of a value.
constexpr WORD LOWORD(uintptr_t v) { return (WORD)(v & 0xFFFF); }
// Bits 16..31 of a value.
constexpr WORD HIWORD(uintptr_t v) { return (WORD)((v >> 16) & 0xFFFF); }
// Two 16-bit words packed into a 32-bit value, low word first.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return (DWORD)lo | ((DWORD)hi << 16); }

// ---- colours ------------------------------------------------------------------------------
// An explicit RGB colour value.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return (COLORREF)r | ((COLORREF)g << 8) | ((COLORREF)b << 16); }
// Red component of a colour value.
constexpr BYTE GetRValue(COLORREF c) { return (BYTE)(c & 0xFF); }
// Green component of a colour value.
constexpr BYTE GetGValue(COLORREF c) { return (BYTE)((c >> 8) & 0xFF); }
// Blue component of a colour value.
constexpr BYTE GetBValue(COLORREF c) { return (BYTE)((c >> 16) & 0xFF); }
// A colour that resolves to the nearest entry of the selected palette on a palette device.
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
// A colour given as an index into the selected palette.
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | (COLORREF)i; }
// Answer of colour queries that have no colour to give (outside the surface, bad handle).
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// ---- geometry records ---------------------------------------------------------------------
// A point in device or logical coordinates.
struct POINT {
    LONG x;
    LONG y;
};
// A width and height.
struct SIZE {
    LONG cx;
    LONG cy;
};
// A rectangle; right and bottom are exclusive.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef POINT* LPPOINT;  // pointer to a point
typedef RECT* LPRECT;    // pointer to a rectangle
typedef const RECT* LPCRECT;  // pointer to a constant rectangle

// ---- handle types -------------------------------------------------------------------------
// Each handle type points at its own empty tag; the GDI object tags derive from one base so
// that any GDI handle converts to HGDIOBJ implicitly, as the system's code expects.
struct PLT_WindowTag {};                         // tag of window handles (owned by the user module)
struct PLT_GdiObjTag {};                         // tag of any GDI object handle
struct PLT_DcTag {};                             // tag of device-context handles
struct PLT_PenTag : PLT_GdiObjTag {};            // tag of pen handles
struct PLT_BrushTag : PLT_GdiObjTag {};          // tag of brush handles
struct PLT_BitmapTag : PLT_GdiObjTag {};         // tag of bitmap handles
struct PLT_RgnTag : PLT_GdiObjTag {};            // tag of region handles
struct PLT_PaletteTag : PLT_GdiObjTag {};        // tag of palette handles
struct PLT_FontTag : PLT_GdiObjTag {};           // tag of font handles

typedef PLT_WindowTag* HWND;       // a window
typedef PLT_DcTag* HDC;            // a device context
typedef PLT_GdiObjTag* HGDIOBJ;    // any GDI object
typedef PLT_PenTag* HPEN;          // a pen
typedef PLT_BrushTag* HBRUSH;      // a brush
typedef PLT_BitmapTag* HBITMAP;    // a bitmap
typedef PLT_RgnTag* HRGN;          // a region
typedef PLT_PaletteTag* HPALETTE;  // a palette
typedef PLT_FontTag* HFONT;        // a font
