// The window-system half of event sources: the window source class, the event wait that runs
// while interactive input waits for a point, the translation of window messages into toolkit
// events and the table of key codes. The records and the callback dispatch are in
// did/draw/DID_Event.h.
#pragma once

#include "did/draw/DID_Event.h"
#include "platform/user/USR_Types.h"

// The private messages the event wait understands.
constexpr UINT EVS_MSG_ABORT = WM_USER + 2000;        // ends a wait as aborted (3024)
constexpr UINT EVS_MSG_ENTER_LEAVE = WM_USER + 2001;  // first parameter 0 leave, 1 or 2 enter (3025)

// The masks the runtime's interactive input waits with.
constexpr uint32_t EVS_OWN_WINDOW_MASK = 0x3BF0;   // events of the waiting window that end the wait
constexpr uint32_t EVS_OTHER_WINDOW_MASK = 0x1210; // events of other windows shown to the filter
constexpr uint32_t EVS_BACKGROUND_MASK = 0x60;     // messages shown to the background callback

// A new source of the window with the window source class; 0, or 1 (nothing made) when memory fails.
int EVS_NewWindowSource(void* window, EventSource** sourceOut);
// The operations of window sources, in slot order.
const EventSourceClass* EVS_WindowSourceClass();

// Class operation 0: takes messages until one ends the wait and leaves that event; answers 0
// (1 only without a source or an event record).
int EVS_WaitEvent(EventSource* source, uint32_t ownMask, uint32_t otherMask, uint32_t backgroundMask,
                  ToolkitEvent* event);
// Class operation 1: sends WM_QUIT to the source's window and frees the window holder.
void EVS_CloseWindowSource(EventSource* source);
// Class operation 2: the event's window word.
void* EVS_GetEventWindow(EventSource* source, const ToolkitEvent* event);
// Class operation 3: Shift gives 12, Control adds 16, Caps Lock on adds 2.
int EVS_GetModifiers(EventSource* source);
// Class operation 4: the next message as an event without taking it (type 0 for none); waits for
// a message first when waitFlag is set; answers 0.
int EVS_PollEvent(EventSource* source, int waitFlag, ToolkitEvent* event);

// Turns a message into an event as seen by the waiting window of holder: 0 when it is an event,
// 1 when it is not (the type may still say abort).
int EVS_TranslateMessage(const EvsWindowHolder* holder, const MSG* msg, ToolkitEvent* event);
// The toolkit key code of a looked-up key value (0 outside the table); with an event, also sets
// its key code and, for some keys, its character, and for Escape in the waiting window
// (ownWindow set) turns it into a press of button 2.
int EVS_MapVirtualKey(int keyValue, ToolkitEvent* event, int ownWindow);
