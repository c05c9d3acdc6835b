// What a running prompt draws under the pointer: the figure of its type, the full-window
// crosshair, the Shift cross, the ruler marks and the segments entered so far. Everything is
// drawn by inversion (zc/rubber), so the prompt keeps each figure's shown mark and draws a figure
// again only to take it away: at the end of a prompt the window's pixels are as they were.
#pragma once

#include "did/draw/DID_Types.h"

struct PromptState;
typedef void (*PromptFeedback)(PromptState* prompt);

// Installs the rubber-band and crosshair feedback of the prompt's type (the crosshair only when
// the runtime's crosshair preference is on). 0 for a type outside 0-18.
int ZC_InstallPromptFeedback(PromptState* prompt);

// The feedback group (figure, crosshair, Shift cross, ruler marks) on or off; each does nothing
// when the group already is.
void ZC_ShowPromptFeedback(PromptState* prompt);
void ZC_HidePromptFeedback(PromptState* prompt);
// The segments between the accepted points of polylines and sketches on or off.
void ZC_ShowPromptSegments(PromptState* prompt);
void ZC_HidePromptSegments(PromptState* prompt);

// A drag list's points to world units while the pointer is away, and back to device pixels
// (differences rounded to the nearest integer, halves toward zero) for the view it finds when
// it comes back.
void ZC_KeepDragListWorld(PromptState* prompt);
void ZC_RecomputeDragList(PromptState* prompt);

// Device pixels of a world point in the prompt's units, clamped to -8000..8000 and rounded.
DidPair ZC_PromptToDevice(const PromptState* prompt, DidPair world);
DidPair ZC_PromptToWorld(const PromptState* prompt, DidPair device);
