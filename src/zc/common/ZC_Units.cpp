// Conversions between device pixels, world units and the active sheet's coordinates.
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/window/ZC_Window.h"

namespace {
// Null for a window that is not live, checked before the toolkit is asked, and for a failed query.
// _ZC_Convert turns that null into a 0 answer.
ZI_Sheet* _ZC_ActiveSheet(ZI_Window* window) {
    ZI_Sheet* sheet = nullptr;
    if (!ZC_IsLiveWindow(window) || ZI_GetActiveSheet(window, &sheet) != ZI_OK) return nullptr;
    return sheet;
}

// One conversion: world units through the window (or, for sheet values, through its active
// sheet), sheet units through the active sheet; a missing conversion copies. The output is
// cleared first and stays 0 without the window or sheet it needs.
template <class Value, class WorldFn, class SheetFn>
int _ZC_Convert(ZI_Window* window, int units, Value* out, Value in, WorldFn world, bool worldThroughSheet,
                SheetFn bySheet) {
    if (!out) return 0;
    *out = Value{};
    // Any units value other than ZC_UNITS_WORLD takes the sheet route. Both converters are cast to
    // one pointer type by the callers, so either can be null here.
    const auto through = units == ZC_UNITS_WORLD ? world : bySheet;
    // A plain copy needs neither window nor sheet, so it succeeds even for a window that is not
    // live.
    if (!through) return *out = in, 1;
    const void* object = window;
    // The converter takes an untyped object, so it must get the kind it expects: the active sheet
    // for sheet converters, the live window for the others.
    if (units != ZC_UNITS_WORLD || worldThroughSheet) object = _ZC_ActiveSheet(window);
    else if (!ZC_IsLiveWindow(window)) object = nullptr;
    return object && through(object, out, in) == ZI_OK ? 1 : 0;
}

using LengthFn = int (*)(const void*, float*, float);
using PointFn = int (*)(const void*, DidPair*, DidPair);
constexpr bool kThroughWindow = false;
constexpr bool kThroughSheet = true;
}  // namespace

int ZC_DeviceToUnitsLength(ZI_Window* window, int units, float* out, float length) {
    return _ZC_Convert(window, units, out, length, LengthFn(ZI_DeviceToWorldLength), kThroughWindow,
                       LengthFn(ZI_DeviceToSheetLength));
}
int ZC_UnitsToDeviceLength(ZI_Window* window, int units, float* out, float length) {
    return _ZC_Convert(window, units, out, length, LengthFn(ZI_WorldToDeviceLength), kThroughWindow,
                       LengthFn(ZI_SheetToDeviceLength));
}
// The input is a sheet length, so sheet units copy it and only world units need a converter. That
// one works through the active sheet, unlike the device conversions.
int ZC_SheetLengthToUnits(ZI_Window* window, int units, float* out, float length) {
    return _ZC_Convert(window, units, out, length, LengthFn(ZI_SheetToWorldLength), kThroughSheet, LengthFn(nullptr));
}
// The units name the output here: world units copy the point, sheet units convert it.
int ZC_WorldPointToUnits(ZI_Window* window, int units, DidPair* out, DidPair point) {
    return _ZC_Convert(window, units, out, point, PointFn(nullptr), kThroughWindow, PointFn(ZI_WorldToSheetPoint));
}
int ZC_DevicePointToUnits(ZI_Window* window, int units, DidPair* out, DidPair point) {
    return _ZC_Convert(window, units, out, point, PointFn(ZI_DeviceToWorldPoint), kThroughWindow,
                       PointFn(ZI_DeviceToSheetPoint));
}
int ZC_SheetPointToUnits(ZI_Window* window, int units, DidPair* out, DidPair point) {
    return _ZC_Convert(window, units, out, point, PointFn(ZI_SheetToWorldPoint), kThroughSheet, PointFn(nullptr));
}
int ZC_UnitsPointToDevice(ZI_Window* window, int units, DidPair* out, DidPair point) {
    return _ZC_Convert(window, units, out, point, PointFn(ZI_WorldToDevicePoint), kThroughWindow,
                       PointFn(ZI_SheetToDevicePoint));
}
// The units name the input here and the result is in sheet coordinates: a world point is converted
// through the active sheet, a sheet point is copied.
int ZC_WindowToSheetPoint(ZI_Window* window, int units, DidPair* out, DidPair point) {
    return _ZC_Convert(window, units, out, point, PointFn(ZI_WorldToSheetPoint), kThroughSheet, PointFn(nullptr));
}
