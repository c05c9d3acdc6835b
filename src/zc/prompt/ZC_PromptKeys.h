// The keys a running prompt understands besides its points: the arrow keys that walk the
// pointer (faster while they repeat), "r" that repeats the window's last figure from the current
// point, and the coordinate read-out shown in the message line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "did/draw/DID_Types.h"
#include "toolkit/ZI_Types.h"

struct PromptState;
struct ToolkitEvent;

// The arrow step goes back to one pixel at every prompt's start.
void ZC_ResetArrowStep();
float ZC_ArrowStep();
// An arrow key (virtual key code) at time (milliseconds): the step grows by a tenth when the key
// comes within 200 ms of the previous arrow move, else it is one pixel again; the pointer moves
// by it, kept inside the drawing area. 1 moved, 0 for another key or without a drawing area.
int ZC_ArrowKeyMove(ZI_Window* window, PromptState* prompt, int virtualKey, uint32_t time);

// "r": when the window's last points outnumber the points entered and are more than one, the
// prompt gets them, moved so that they continue from its last entered point (the pointer being
// the first when none is entered), up to its maximum and never past the prompt's capacity; the
// prompt then finishes (exit code 2). 1 repeated, 0 nothing done.
int ZC_RepeatLastPoints(PromptState* prompt, const std::vector<DidPair>& lastPoints, DidPair pointer);

// The read-out text of a prompt of type promptType for the current point; the relative part
// is added when a point was accepted (last). Empty for type 15 and for unknown types.
std::string ZC_CoordsText(int promptType, int snapMode, DidPair current, const DidPair* last);
// Shows the read-out of the window's prompt in its message line when the read-out flag is 1;
// an unknown type is reported on standard error. 1 shown.
int ZC_DisplayCoords(ZI_Window* window, PromptState* prompt, DidPair current, int snapMode);

// What a key asks of the running prompt.
enum ZC_PromptKeyAction : int {
    ZC_KEY_REDRAW = 0,   // nothing but a redraw (also: a snap key that found nothing)
    ZC_KEY_POINT = 1,    // the key point is set: it is accepted at once
    ZC_KEY_BACK_UP = 2,  // the last point is taken back (or the prompt cancelled)
    ZC_KEY_FINISH = 3,   // the prompt finishes with the points it has
    ZC_KEY_MOVED = 4,    // an arrow moved the pointer: the motion that follows redraws
    ZC_KEY_DONE = 5,     // handled entirely (the exit code may be set)
};
// A key pressed in the drawing area of the window's running prompt (nothing in magnifier
// prompts): the one-letter snaps, back-up, finish, zoom, undo and repeat, the arrows, and in a
// selection the edit commands that end it with the pointer as its one point.
int ZC_HandlePromptKey(ZI_Window* window, PromptState* prompt, const ToolkitEvent* event);
