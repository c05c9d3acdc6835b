// Event sources: the program-wide list, callbacks and their dispatch, and the class dispatchers.
#include "did/draw/DID_Event.h"

#include <new>
#include <vector>

namespace {

// The program-wide state of event sources: the list, the enter flag and the serial counter.
struct EvsState {
    EvsSourceList sources{};
    int enterFlag = 0;
    // Rises by one for each new source and is not reset, so a number is not handed out twice.
    uint64_t lastSerial = 0;
};

EvsState& _EVS_State()
{
    // Built on the first call, so code that runs during static initialisation elsewhere can
    // already use the list.
    static EvsState state;
    return state;
}

}  // namespace

// ---- callback lists ----

static void _EVS_Append(EvsCallbackList* list, EvsCallback* record)
{
    record->next = nullptr;
    record->previous = list->tail;
    if (list->tail)
        list->tail->next = record;
    else
        list->head = record;
    list->tail = record;
    ++list->count;
}

// The record must be on this very list: at either end the head or tail is rewritten, and the count
// drops without a check.
static void _EVS_Remove(EvsCallbackList* list, EvsCallback* record)
{
    if (record->previous)
        record->previous->next = record->next;
    else
        list->head = record->next;
    if (record->next)
        record->next->previous = record->previous;
    else
        list->tail = record->previous;
    record->next = record->previous = nullptr;
    --list->count;
}

// Compares addresses only and does not read the record, so it can be asked about one that may have
// been freed.
static bool _EVS_Holds(const EvsCallbackList* list, const EvsCallback* record)
{
    for (const EvsCallback* r = list->head; r; r = r->next)
        if (r == record) return true;
    return false;
}

static void _EVS_FreeAll(EvsCallbackList* list)
{
    EvsCallback* record = list->head;
    while (record) {
        // The next pointer has to be read before the record is deleted.
        EvsCallback* next = record->next;
        delete record;
        record = next;
    }
    *list = EvsCallbackList{};
}

// ---- the program-wide list ----

EvsSourceList* EVS_SourceList()
{
    return &_EVS_State().sources;
}

// The source must not be in the list yet, since its links are overwritten; EVS_New has already
// linked the sources it makes.
void EVS_Link(EventSource* source)
{
    if (!source) return;
    EvsSourceList& list = _EVS_State().sources;
    source->next = nullptr;
    source->previous = list.tail;
    if (list.tail)
        list.tail->next = source;
    else
        list.head = source;
    list.tail = source;
    ++list.count;
}

void EVS_Unlink(EventSource* source)
{
    if (!source) return;
    EvsSourceList& list = _EVS_State().sources;
    bool linked = false;
    // The links cannot tell whether a source is listed, because a sole source has two null links
    // just like an unlinked one. The search also makes a second unlink harmless.
    for (EventSource* s = list.head; s; s = s->next)
        if (s == source) linked = true;
    if (!linked) return;
    if (source->previous)
        source->previous->next = source->next;
    else
        list.head = source->next;
    if (source->next)
        source->next->previous = source->previous;
    else
        list.tail = source->previous;
    source->next = source->previous = nullptr;
    --list.count;
}

// The address alone is not enough: a new source may be given the memory of a destroyed one, and
// then only the serial differs.
int EVS_IsAlive(const EventSource* source, uint64_t serial)
{
    if (!source) return 0;
    // Only sources still in the list are read, so a destroyed source is never touched.
    for (const EventSource* s = _EVS_State().sources.head; s; s = s->next)
        if (s == source && s->serial == serial) return 1;
    return 0;
}

EventSource* EVS_FindWindowSource(const void* window)
{
    if (!window) return nullptr;
    for (EventSource* s = _EVS_State().sources.head; s; s = s->next)
        if (s->windowHolder && s->windowHolder->window == window) return s;
    return nullptr;
}

int EVS_GetEnterFlag()
{
    return _EVS_State().enterFlag;
}

void EVS_SetEnterFlag(int inside)
{
    _EVS_State().enterFlag = inside ? 1 : 0;
}

// ---- sources ----

int EVS_New(EventSource** sourceOut)
{
    if (sourceOut) *sourceOut = nullptr;
    EventSource* source = new (std::nothrow) EventSource{};
    if (!source) return EVS_FAIL;
    // The first source gets 1, so serial 0 matches no source made here.
    source->serial = ++_EVS_State().lastSerial;
    EVS_Link(source);
    if (sourceOut) *sourceOut = source;
    return EVS_OK;
}

void EVS_Destroy(EventSource* source)
{
    if (!source) return;
    // Unlinking comes first, so that during Close the source already counts as not alive and
    // window lookups miss it. Close still gets a readable source, but one with both callback lists
    // empty.
    EVS_Unlink(source);
    _EVS_FreeAll(&source->callbacks);
    _EVS_FreeAll(&source->callbacksInCall);
    if (source->sourceClass && source->sourceClass->Close) source->sourceClass->Close(source);
    delete source;
}

int EVS_AddCallback(EventSource* source, uint32_t eventMask, EvsCallbackFunction function, void* clientData)
{
    if (!source) return EVS_FAIL;
    // Duplicates are not looked for: the same function registered twice has two records and is
    // called twice.
    EvsCallback* record = new (std::nothrow) EvsCallback{};
    if (!record) return EVS_FAIL;
    record->eventMask = eventMask;
    record->function = function;
    record->clientData = clientData;
    _EVS_Append(&source->callbacks, record);
    return EVS_OK;
}

void EVS_SwapOtherWindowFilter(EventSource* source, EvsFilterFunction function, void* clientData,
                               EvsFilterFunction* oldFunctionOut, void** oldDataOut)
{
    if (!source) return;
    // The old pair is handed out before it is overwritten, so a caller can install a filter for
    // one wait and then put the old one back with a second call.
    if (oldFunctionOut) *oldFunctionOut = source->otherWindowFilter;
    if (oldDataOut) *oldDataOut = source->otherWindowData;
    source->otherWindowFilter = function;
    source->otherWindowData = clientData;
}

void EVS_SwapBackgroundFilter(EventSource* source, EvsFilterFunction function, void* clientData,
                              EvsFilterFunction* oldFunctionOut, void** oldDataOut)
{
    if (!source) return;
    if (oldFunctionOut) *oldFunctionOut = source->backgroundFilter;
    if (oldDataOut) *oldDataOut = source->backgroundData;
    source->backgroundFilter = function;
    source->backgroundData = clientData;
}

int EVS_Dispatch(EventSource* source, ToolkitEvent* event)
{
    if (!source || !event) return 0;
    // Kept in a local because the source may be gone when a callback returns.
    const uint64_t serial = source->serial;
    // A double click, type 12, gives 0x1000. Motion gives 8 here, so a callback mask needs 8 for
    // motion, not the coalesced bit.
    const uint32_t bit = uint32_t(1) << (uint32_t(event->type) % 32u);
    // The records present now are visited once each, in list order; records a callback adds
    // meanwhile wait for the next dispatch.
    std::vector<EvsCallback*> present;
    try {
        for (EvsCallback* r = source->callbacks.head; r; r = r->next) present.push_back(r);
    } catch (const std::bad_alloc&) {
        // Nothing has been called yet, so the lists are unchanged.
        return 0;
    }
    int called = 0;
    for (EvsCallback* record : present) {
        // Membership is tested before the mask is read, as an earlier callback may have changed
        // the list.
        if (!_EVS_Holds(&source->callbacks, record) || !(record->eventMask & bit)) continue;
        // While it runs the record sits on the in-call list, so that the callback may change
        // the callback list around it.
        _EVS_Remove(&source->callbacks, record);
        // A nested dispatch on the same source does not find this record, so a callback is not
        // entered again while it runs.
        _EVS_Append(&source->callbacksInCall, record);
        if (record->function) record->function(source, event, record->clientData);
        called = 1;
        // The callback may have destroyed the source (closing its window): touch nothing more.
        if (!EVS_IsAlive(source, serial)) return called;
        _EVS_Remove(&source->callbacksInCall, record);
        // Called records go to the tail, behind skipped ones: from A, B, C with only A and C
        // matching, the list becomes B, C, A and then B, A, C.
        _EVS_Append(&source->callbacks, record);
    }
    return called;
}

// ---- class dispatchers ----

int EVS_NextEvent(EventSource* source, uint32_t ownMask, uint32_t otherMask, uint32_t backgroundMask,
                  ToolkitEvent* event)
{
    if (!source || !source->sourceClass || !source->sourceClass->WaitEvent) {
        // The type is set so that a caller who ignores the result does not act on an old event.
        if (event) event->type = EVS_NONE;
        return EVS_FAIL;
    }
    return source->sourceClass->WaitEvent(source, ownMask, otherMask, backgroundMask, event);
}

int EVS_Modifiers(EventSource* source)
{
    if (!source || !source->sourceClass || !source->sourceClass->Modifiers) return 0;
    return source->sourceClass->Modifiers(source);
}

void* EVS_EventWindow(EventSource* source, const ToolkitEvent* event)
{
    if (!source || !source->sourceClass || !source->sourceClass->EventWindow) return nullptr;
    return source->sourceClass->EventWindow(source, event);
}

uint32_t EVS_EventMaskBit(int32_t type, uint32_t mask)
{
    // Motion is type 3, hence 8; with mask 0x808 the coalesced bit wins and the answer is 0x800.
    if (type == EVS_MOTION) return (mask & EVS_MASK_MOTION_COALESCED) ? EVS_MASK_MOTION_COALESCED : 8u;
    return uint32_t(1) << (uint32_t(type) % 32u);
}
