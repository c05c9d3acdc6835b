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
