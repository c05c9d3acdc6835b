// Helpers shared by the toolkit's sources: intrusive list linking, text copies and the
// sheet-level steps that several modules use. Not part of the interface.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "did/draw/DID_Device.h"
#include "toolkit/ZI_Toolkit.h"

// Links record after position (null: at the front) through the given link members.
template <typename T>
static inline void _ZI_LinkAfter(ZI_List<T>& list, T* record, T* after, T* T::*next, T* T::*previous)
{
    if (!after) {
        record->*previous = nullptr;
        record->*next = list.first;
        if (list.first) list.first->*previous = record;
        list.first = record;
        if (!list.last) list.last = record;
    } else {
        record->*previous = after;
        record->*next = after->*next;
        if (after->*next) (after->*next)->*previous = record;
        after->*next = record;
        if (list.last == after) list.last = record;
    }
    ++list.count;
}

// Appends record at the end of the list.
template <typename T>
static inline void _ZI_Append(ZI_List<T>& list, T* record, T* T::*next, T* T::*previous)
{
    _ZI_LinkAfter(list, record, list.last, next, previous);
}

// 1 when record is in the list (walked through next).
template <typename T>
static inline bool _ZI_InList(const ZI_List<T>& list, const T* record, T* T::*next)
{
    for (const T* r = list.first; r; r = r->*next)
        if (r == record) return true;
    return false;
}

// Unlinks record; its own links keep the former neighbours (undo puts it back from them).
template <typename T>
static inline void _ZI_Unlink(ZI_List<T>& list, T* record, T* T::*next, T* T::*previous)
{
    if (record->*previous) (record->*previous)->*next = record->*next;
    else list.first = record->*next;
    if (record->*next) (record->*next)->*previous = record->*previous;
    else list.last = record->*previous;
    --list.count;
}

// The type word of any toolkit record (-1 for null).
static inline int32_t _ZI_TypeOf(const void* record)
{
    return record ? *static_cast<const int32_t*>(record) : -1;
}

// A malloc copy of a text; ok false when memory runs out (null stays null).
char* _ZI_DupText(const char* text, bool* ok);
// Replaces *field by a copy of text; false when memory runs out (the field then stays).
bool _ZI_ReplaceText(char** field, const char* text);

// The record of a primitive's type data (the pointer of records held apart), or null.
void* _ZI_PrimitiveRecord(ZI_Object* object);
// The group word of a primitive's record, or null when the object is no primitive.
int32_t* _ZI_GroupWord(ZI_Object* object);
// The extent field of a primitive's record, or null.
DidRect* _ZI_ExtentField(ZI_Object* object);
// The sheet that holds an object (through its hotspot for a member), or null.
ZI_Sheet* _ZI_SheetOfObject(const ZI_Object* object);
// Computes a primitive's extent through the drawing layer (polymarkers sized by the sheet).
void _ZI_ComputeRecordExtent(ZI_Sheet* sheet, ZI_Object* object);
// Sets up a sheet's default bundles, hotspot and link defaults (colours from its own table).
void _ZI_InitSheetDefaults(ZI_Sheet* sheet);
// The least and the greatest of four values, each compared with the one kept so far in the
// order given (the first of equal values wins, as a walk over the four would pick it), written
// out and inline so that the union taken at every insertion stays a few register compares.
static inline float _ZI_Least(float a, float b, float c, float d)
{
    return std::min(std::min(std::min(a, b), c), d);
}

static inline float _ZI_Greatest(float a, float b, float c, float d)
{
    return std::max(std::max(std::max(a, b), c), d);
}

// Union of two extents, per axis over all eight values.
static inline DidRect _ZI_UnionExtent(const DidRect& a, const DidRect& b)
{
    DidRect r;
    r.x1 = _ZI_Least(a.x1, a.x2, b.x1, b.x2);
    r.y1 = _ZI_Least(a.y1, a.y2, b.y1, b.y2);
    r.x2 = _ZI_Greatest(a.x1, a.x2, b.x1, b.x2);
    r.y2 = _ZI_Greatest(a.y1, a.y2, b.y1, b.y2);
    return r;
}
// Frees the undo or redo list's steps (callbacks told they are discarded) and, when asked, its pool.
void _ZI_EmptyUndoList(UndoList* list, int destroyPool);
// Makes an undo list empty with its limit and a pool.
int _ZI_InitUndoList(UndoList* list, int32_t limit);
// The stored sheet scale and offset after attaching (or detaching) a transform.
void _ZI_AttachTransform(ZI_Sheet* sheet, const ZI_Transform* transform);
void _ZI_DetachTransform(ZI_Sheet* sheet, const ZI_Transform* transform);
// Frees a transform record and its name.
void _ZI_FreeTransform(ZI_Transform* transform);
// Frees every text of hotspot information.
void _ZI_FreeLinkInfoTexts(LinkInfo* info);
