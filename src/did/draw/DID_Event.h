// Event sources: one per window, turning its window-system messages into toolkit events for the
// functions registered on it. This half holds the records, the program-wide list of sources,
// the callbacks and their dispatch, and the dispatchers of the source class's operations; the
// window-system half (the event wait, the translation of messages, the window source class)
// is in did/didw/DIDW_Event.h.
//
// Status results of event sources are 0 for success and 1 for failure.
#pragma once

#include <cstdint>

struct EventSource;
struct ToolkitEvent;

// Status values of event sources.
constexpr int EVS_OK = 0;
constexpr int EVS_FAIL = 1;

// Event types (word 0 of a ToolkitEvent).
enum EvsEventType : int32_t {
    EVS_NONE = 0,           // nothing
    EVS_ABORT = 1,          // the wait was aborted
    EVS_MOTION = 3,         // pointer motion
    EVS_BUTTON_PRESS = 4,   // a button went down
    EVS_BUTTON_RELEASE = 5, // a button came up
    EVS_KEY_PRESS = 6,      // a key went down, or a character
    EVS_KEY_RELEASE = 7,    // a key came up
    EVS_ENTER = 8,          // the pointer entered the waiting window
    EVS_LEAVE = 9,          // the pointer left it
    EVS_QUIT = 10,          // the quit message
    EVS_DOUBLE_CLICK = 12,  // a double click
    EVS_STOPPED = 13,       // stopped by the background callback
};

// Modifier bits (word 1).
constexpr int32_t EVS_MOD_BUTTON = 1;    // a mouse button is down
constexpr int32_t EVS_MOD_CAPS = 2;      // Caps Lock on
constexpr int32_t EVS_MOD_SHIFT = 12;    // Shift (4 + 8)
constexpr int32_t EVS_MOD_CONTROL = 16;  // Control

// The mask bit of coalesced motion: a wait whose own-window mask holds it merges queued moves.
constexpr uint32_t EVS_MASK_MOTION_COALESCED = 0x800;

// A toolkit event, 25 words in this order.
struct ToolkitEvent {
    int32_t type;            // 0: EvsEventType
    int32_t modifiers;       // 1: EVS_MOD_ bits
    int32_t button;          // 2: 1 left, 2 middle, 3 right
    int32_t x, y;            // 3, 4: client pixels of the source's window
    uint32_t time;           // 5: message time
    EventSource* source;     // 6: the source the event belongs to
    int32_t word7;           // 7: not set
    void* window;            // 8: window handle of the message
    int32_t word9;           // 9: not set
    uint32_t message;        // 10: the window-system message number
    char character[4];       // 11: the character byte and a zero byte
    int32_t words12to23[12]; // 12 to 23: not set
    int32_t keyCode;         // 24: toolkit key code; 1 for a character message
};

// A function registered on a source; its answer is not read.
typedef int (*EvsCallbackFunction)(EventSource* source, ToolkitEvent* event, void* clientData);
// The other-window filter and the background callback of a wait. A filter's nonzero answer ends
// the wait as aborted; the background callback's 1 ends it as aborted, 2 as stopped (type 13).
typedef int (*EvsFilterFunction)(EventSource* source, ToolkitEvent* event, void* clientData);

// One registered callback.
struct EvsCallback {
    int32_t word0;                 // 0
    EvsCallback* next;             // next record of its list
    EvsCallback* previous;         // previous record of its list
    uint32_t eventMask;            // bit (1 << type) for each event type it takes
    EvsCallbackFunction function;  // the function
    void* clientData;              // its data
};

// A list of callbacks, in order of registration.
struct EvsCallbackList {
    EvsCallback* head;  // first record
    EvsCallback* tail;  // last record
    int32_t count;      // records
};

// The operations of a kind of source, in slot order.
struct EventSourceClass {
    // 0: waits for the event that ends the wait; answers 0.
    int (*WaitEvent)(EventSource* source, uint32_t ownMask, uint32_t otherMask, uint32_t backgroundMask,
                     ToolkitEvent* event);
    // 1: closes what the source holds.
    void (*Close)(EventSource* source);
    // 2: the window of an event.
    void* (*EventWindow)(EventSource* source, const ToolkitEvent* event);
    // 3: the modifier bits now.
    int (*Modifiers)(EventSource* source);
    // 4: the next event without taking it (waiting first with the flag); answers 0.
    int (*PollEvent)(EventSource* source, int waitFlag, ToolkitEvent* event);
};

// The window of a window source.
struct EvsWindowHolder {
    void* window;  // the window handle
};

// An event source, in the order of its fields.
struct EventSource {
    EventSource* next;                   // next source of the program-wide list
    EventSource* previous;               // previous source
    const EventSourceClass* sourceClass; // the operations
    EvsWindowHolder* windowHolder;       // the window, or null
    EvsCallbackList callbacks;           // registered callbacks
    EvsCallbackList callbacksInCall;     // callbacks while they are being called
    void* otherWindowData;               // data of the other-window filter
    EvsFilterFunction otherWindowFilter; // called for events of other windows during a wait
    void* backgroundData;                // data of the background callback
    EvsFilterFunction backgroundFilter;  // called for messages of windows outside the toolkit
    uint64_t serial;                     // unique number of this source, for liveness checks
};

// The program-wide list of sources.
struct EvsSourceList {
    EventSource* head;  // first source
    EventSource* tail;  // last source
    int32_t count;      // sources
};

// A zeroed source appended to the program-wide list; 0, or 1 when memory fails.
int EVS_New(EventSource** sourceOut);
// Takes the source out of the list, frees its callbacks, closes it through its class and frees it.
void EVS_Destroy(EventSource* source);
// Appends a callback for the event types of the mask; 0, or 1 when memory fails (or no source).
int EVS_AddCallback(EventSource* source, uint32_t eventMask, EvsCallbackFunction function, void* clientData);
// Waits through the class's wait operation and answers its result; 1 (event type 0) without one.
int EVS_NextEvent(EventSource* source, uint32_t ownMask, uint32_t otherMask, uint32_t backgroundMask,
                  ToolkitEvent* event);
// The class's modifier bits; 0 without source, class or operation.
int EVS_Modifiers(EventSource* source);
// The class's window of the event; null without source, class or operation.
void* EVS_EventWindow(EventSource* source, const ToolkitEvent* event);
// Installs an other-window filter and hands back the previous pair (either out may be null).
void EVS_SwapOtherWindowFilter(EventSource* source, EvsFilterFunction function, void* clientData,
                               EvsFilterFunction* oldFunctionOut, void** oldDataOut);
// Installs a background callback and hands back the previous pair (either out may be null).
void EVS_SwapBackgroundFilter(EventSource* source, EvsFilterFunction function, void* clientData,
                              EvsFilterFunction* oldFunctionOut, void** oldDataOut);
// Calls each callback whose mask holds the event's bit, each at most once; 1 when any was called.
int EVS_Dispatch(EventSource* source, ToolkitEvent* event);

// The program-wide list of sources.
EvsSourceList* EVS_SourceList();
// Appends a source to the program-wide list.
void EVS_Link(EventSource* source);
// Takes a source out of the program-wide list (nothing when it is not in it).
void EVS_Unlink(EventSource* source);
// 1 when the source is in the list with the given serial number (it has not been destroyed).
int EVS_IsAlive(const EventSource* source, uint64_t serial);
// The source whose window is the given one, or null.
EventSource* EVS_FindWindowSource(const void* window);

// The mask bit of an event type for a mask: 1 << type, except that motion takes
// EVS_MASK_MOTION_COALESCED when the mask holds it, else 8.
uint32_t EVS_EventMaskBit(int32_t type, uint32_t mask);

// The enter flag: 1 while the pointer is inside the waiting window, else 0 (0 at start).
int EVS_GetEnterFlag();
// Sets the enter flag (for a fresh start of the pointer's tracking, as in tests).
void EVS_SetEnterFlag(int inside);
