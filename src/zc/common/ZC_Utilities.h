// Small operations of the runtime's common layer: the message line with counts and plurals,
// replies to the linked process, the timer, the check of a drawing's path before it is opened,
// unique names of windows, sheets and hotspots, the window background colour, plane geometry,
// the constraint callbacks of interactive prompts and the conversions between device, world and
// sheet units (units 0: the window's active sheet; 1: world units of the window).
#pragma once

#include <cstdint>
#include <string>

#include "did/draw/DID_Types.h"
#include "toolkit/ZI_Types.h"

struct ColorEntry;
struct PromptState;

constexpr size_t ZC_MESSAGE_MAX = 255;   // characters of a message line
constexpr int ZC_UNITS_SHEET = 0;
constexpr int ZC_UNITS_WORLD = 1;

// ---- messages and replies ----
// The message line of a top-level runtime window: each "#" takes the next of the counts, the first
// "&" becomes "s" when the first count is not 1 and is removed otherwise. 1, or 0 when the window
// is not a top-level runtime window.
int ZC_ShowMessage(ZI_Window* window, const char* text, const int* counts, int countCount);
std::string ZC_FormatMessage(const char* text, const int* counts, int countCount);  // the line's text
// A reply to the companion (else standard output) and to the socket peer. 0 for null, 1 empty.
int ZC_Reply(ZI_Window* window, const char* text);
int ZC_CheckCgmFile(const char* path);  // 1 openable; else 0 with the reason on the error stack

// ---- texts ----
std::string ZC_TrimmedText(const char* text);  // without the spaces and tabs at both ends; "" for null
std::string ZC_DateText();                     // today's "month/day/yy" (UTIL_DateString); "" when the clock fails

// ---- the timer ----
void ZC_TimerReset();
int ZC_TimerWaitUntil(const double* seconds);  // waits until start + seconds; 0 for null
int ZC_TimerPause(const double* seconds);      // waits the seconds; 0 for null

// ---- names and the background ----
// Makes name unique among all windows (container null), a window's sheets or a sheet's
// hotspots by a number after it; 1.
int ZC_MakeUniqueName(void* container, std::string* name, int notify);
int ZC_GetBackgroundColour(ZI_Window* window, ColorEntry** colour);  // the property, else "white"
int ZC_SetBackgroundColour(ZI_Window* window, ColorEntry* colour);
int ZC_SetBackgroundByName(ZI_Window* window, const char* name);     // hook 11's answer; 0 unknown

// ---- geometry ----
float ZC_Distance(float x1, float y1, float x2, float y2);
int ZC_SegmentLength(const float segment[4], float* length);       // 1 when above 0
float ZC_AngleOfVector(DidPair p0, DidPair p1);                    // p1 to p0 in degrees, [0, 360)
int ZC_CircleFrom3Points(DidPair points[3], float* radius);         // centre over points[0]; 0 collinear
DidPair ZC_ParallelogramCorner(DidPair points[4]);              // sets and answers the fourth corner
int ZC_PolygonCentroid(const DidPair* points, int count, DidPair* centre);  // 0: first point (no area)
float ZC_TriangleArea(const DidPair points[3]);
DidPair ZC_TriangleCentroid(const DidPair points[3]);
int ZC_IntersectLines(const DidPair* pointsA, const DidPair* pointsB, int i, int j, int infinite, DidPair* point);
DidPair ZC_NearestOnSegment(DidPair p, DidPair a, DidPair b);      // a for a segment of no length
float ZC_PointSegmentDistance(DidPair p, DidPair a, DidPair b);
int ZC_LastPointsCoincide(ZI_Window* window, const DidPair* points, int count);
void ZC_UnionRect(DidPair* minimum, DidPair* maximum, DidPair otherMinimum, DidPair otherMaximum);
int ZC_MakeVertexList(DidPoint** list, int count, const DidPair* points);  // new[]; 0 refused
int ZC_ReducePolyline(ZI_Window* window, DidPair* points, int* count, double tolerance);
int ZC_GetObjectSheet(const void* object, ZI_Sheet** sheet);
void ZC_TrimTrailing(char* text);                                  // blanks and line ends, not the first character

// ---- prompt constraints (which: 0 the device point, 2 the world point, 1 both) ----
void ZC_ApplyConstraint(PromptState* prompt, int which);
void ZC_ConstrainDiagonal(PromptState* prompt, int which);
void ZC_ConstrainToAngle(PromptState* prompt, int which);
void ZC_ClearConstraintState(PromptState* prompt);

// ---- unit conversions: each clears its output; 1 converted, 0 not ----
int ZC_DeviceToUnitsLength(ZI_Window* window, int units, float* out, float length);
int ZC_UnitsToDeviceLength(ZI_Window* window, int units, float* out, float length);
int ZC_SheetLengthToUnits(ZI_Window* window, int units, float* out, float length);
int ZC_WorldPointToUnits(ZI_Window* window, int units, DidPair* out, DidPair point);
int ZC_DevicePointToUnits(ZI_Window* window, int units, DidPair* out, DidPair point);
int ZC_SheetPointToUnits(ZI_Window* window, int units, DidPair* out, DidPair point);
int ZC_UnitsPointToDevice(ZI_Window* window, int units, DidPair* out, DidPair point);
int ZC_WindowToSheetPoint(ZI_Window* window, int units, DidPair* out, DidPair point);

// ---- small hook wrappers ----
int ZC_PointerMoved(void* tracker);                                // hook 13
int ZC_NewClickTracker(ZI_Window* window, int dx, int dy, void** tracker);  // hook 112
int ZC_EnableScrollBars(ZI_Window* window, int enable);           // hook 99
int ZC_FlushDisplay();                                             // hook 62
int ZC_SetEnterMark(ZI_Window* window, int value);
