// Adding drawing objects to the active sheet or hotspot of an edit window: the frame the
// "add..." commands share (the window, the group, the interactive drawing mode, the loop that
// repeats for menu commands) and the calls that make one object each with the window's default
// attributes, or in redline windows the fixed defaults in the redline colour.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "did/draw/DID_Types.h"

struct ZI_Window;
struct WindowState;

// 1 when the window has a WindowState and an active object and, in redline windows, redlining
// is active and no magnifier is open.
int ZC_CanAddToActiveSheet(ZI_Window* window);

// Each makes one object in the window's active object, in the named group (null: none), draws it
// and marks its sheet modified; 1 made, 0 otherwise. first: the polyline starts a new undo step.
int ZC_AddPolyline(ZI_Window* window, const DidPair* points, int count, int first, const char* group);
int ZC_AddCircle(ZI_Window* window, float radius, float centreX, float centreY, const char* group);
int ZC_AddText(ZI_Window* window, const char* text, float x, float y, const char* group);
int ZC_AddCallout(ZI_Window* window, const char* text, const DidPair* points, int count, const char* group);

// Lets the user type a text in place at the point (alignment code, -1: the default's). The text
// grows in the buffer (size bytes) behind a "_" mark; a line feed accepts, code 1 cancels (the
// buffer is emptied), a backspace takes one character back. Typing stops two characters before
// the buffer's end. 1 when the buffer holds a text or an empty text was accepted, else 0.
int ZC_InteractiveText(ZI_Window* window, char* buffer, size_t size, DidPair point, int alignment);

// What the add commands share while one runs.
struct AddCommandFrame {
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    std::string group;          // empty: no group
    bool hasGroup = false;
    bool interactiveMode = false;
};

// Steps 1 to 4 of every add command: the edit window (authorOnly: the circle's own diagnostic),
// the last edit command forgotten, the active sheet checked (failure shows "Unable to add <what>
// to active sheet"), the group. 1 ready, 0 refused.
int ZC_BeginAddCommand(const char* handler, const char* what, bool authorOnly, int* count, char** words,
                       AddCommandFrame* frame);
// Sets up the window's prompt for the request (callerData: what its feedback reads, as the radius
// of a circle of given radius) and begins the interactive drawing mode.
void ZC_BeginAddPrompt(AddCommandFrame* frame, int request, void* callerData = nullptr);
// The points the window's prompt accepted last.
std::vector<DidPair> ZC_AcceptedPoints(const AddCommandFrame& frame);
// Ends the interactive drawing mode when it was begun; answers result.
int ZC_EndAddCommand(AddCommandFrame* frame, int result);
// Whether the loop asks for another object: only for menu commands, and (watchLinks) not while a
// socket request waits.
bool ZC_AddAgain(const AddCommandFrame& frame, bool watchLinks);
constexpr size_t ZC_ADD_TEXT_ROOM = 3000;   // characters of an added text, with its terminator

// The text of a new text or callout: typed in place at the point with the alignment, else the
// "text" option or the host's text prompt. false when no text came.
bool ZC_TakeAddText(const AddCommandFrame& frame, bool interactive, DidPair point, int alignment, std::string* text,
                    int* count, char** words);
// The group name for the object calls: null without a group.
inline const char* ZC_AddGroup(const AddCommandFrame& frame) { return frame.hasGroup ? frame.group.c_str() : nullptr; }
