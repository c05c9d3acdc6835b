// Toolkit objects: hotspots and graphic primitives, their handles and references, insertion,
// copying, removal, freeing and extents.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_TextLayout.h"
#include "toolkit/ZI_Internal.h"
#include "toolkit/ZI_Undo.h"

// Every field of a primitive record.
constexpr uint32_t _ZI_COPY_ALL = DID_COPY_GEOMETRY | DID_COPY_LINE | DID_COPY_MARKER | DID_COPY_FILL |
                                  DID_COPY_TEXT | DID_COPY_CALLOUT | DID_COPY_EXTENT | DID_COPY_GROUP |
                                  DID_COPY_REFERENCE;

// True when the object is linked in its container's list.
static bool _ZI_InContainer(const ZI_Object* object)
{
    // ZI_InsertObject sets this flag and removal clears it. The parent pointer cannot answer the
    // question: ZI_CopyObject sets it before insertion, and ZI_RemoveObject leaves it in place.
    return (object->flags & ZI_FLAG_IN_CONTAINER) != 0;
}

// ---- type data access ----

void* _ZI_PrimitiveRecord(ZI_Object* object)
{
    // Callouts, cell arrays, polymarkers and tile arrays hold a pointer to their record; the other
    // five types hold the record inside the object. The result is null for a hotspot, and also for
    // a pointer type whose record has not been attached yet.
    if (!object) return nullptr;
    ZI_PrimitiveData& d = object->data;
    switch (object->type) {
    case ZI_TYPE_CALLOUT: return d.callout;
    case ZI_TYPE_CELL_ARRAY: return d.cellArray;
    case ZI_TYPE_ARC: return &d.arc;
    case ZI_TYPE_POLYLINE: return &d.polyline;
    case ZI_TYPE_POLYMARKER: return d.polymarker;
    case ZI_TYPE_TEXT: return &d.text;
    case ZI_TYPE_TILE_ARRAY: return d.tileArray;
    case ZI_TYPE_POLYGON: return &d.polygon;
    case ZI_TYPE_SYMBOL_INSTANCE: return &d.symbolInstance;
    default: return nullptr;
    }
}

// Gives the address, so callers can change the word in place. Null means there is no word: a
// hotspot, another type, or an object whose separate record is not there.
int32_t* _ZI_GroupWord(ZI_Object* object)
{
    void* record = _ZI_PrimitiveRecord(object);
    if (!record) return nullptr;
    switch (object->type) {
    case ZI_TYPE_CALLOUT: return &static_cast<CalloutData*>(record)->group;
    case ZI_TYPE_CELL_ARRAY: return &static_cast<CellArrayData*>(record)->group;
    case ZI_TYPE_ARC: return &static_cast<ArcData*>(record)->group;
    case ZI_TYPE_POLYLINE: return &static_cast<PolylineData*>(record)->group;
    case ZI_TYPE_POLYMARKER: return &static_cast<PolymarkerData*>(record)->group;
    case ZI_TYPE_TEXT: return &static_cast<TextData*>(record)->group;
    case ZI_TYPE_TILE_ARRAY: return &static_cast<TileArrayData*>(record)->group;
    case ZI_TYPE_POLYGON: return &static_cast<PolygonData*>(record)->group;
    case ZI_TYPE_SYMBOL_INSTANCE: return &static_cast<SymbolInstanceData*>(record)->group;
    default: return nullptr;
    }
}

// The extent of a record held apart, or null while the object has none.
template <typename Record>
static DidRect* _ZI_ApartExtent(Record* record)
{
    return record ? &record->extent : nullptr;
}

// Unlike _ZI_PrimitiveRecord this also answers for hotspots, whose extent belongs to the object
// and not to a primitive record. Callers must expect null for a type held apart while its record
// is missing.
DidRect* _ZI_ExtentField(ZI_Object* object)
{
    if (!object) return nullptr;
    ZI_PrimitiveData& d = object->data;
    switch (object->type) {
    case ZI_TYPE_HOTSPOT: return &d.hotspot.extent;
    case ZI_TYPE_CALLOUT: return _ZI_ApartExtent(d.callout);
    case ZI_TYPE_CELL_ARRAY: return _ZI_ApartExtent(d.cellArray);
    case ZI_TYPE_ARC: return &d.arc.extent;
    case ZI_TYPE_POLYLINE: return &d.polyline.extent;
    case ZI_TYPE_POLYMARKER: return _ZI_ApartExtent(d.polymarker);
    case ZI_TYPE_TEXT: return &d.text.extent;
    case ZI_TYPE_TILE_ARRAY: return _ZI_ApartExtent(d.tileArray);
    case ZI_TYPE_POLYGON: return &d.polygon.extent;
    case ZI_TYPE_SYMBOL_INSTANCE: return &d.symbolInstance.extent;
    default: return nullptr;
    }
}

ZI_Sheet* _ZI_SheetOfObject(const ZI_Object* object)
{
    const void* parent = object ? object->parent : nullptr;
    // One step up is enough, because a hotspot sits directly in a sheet: ZI_CreateObject and
    // ZI_InsertObject refuse a hotspot inside a hotspot. A member thus goes member, hotspot,
    // sheet.
    if (_ZI_TypeOf(parent) == ZI_TYPE_HOTSPOT) parent = static_cast<const ZI_Object*>(parent)->parent;
    return _ZI_TypeOf(parent) == ZI_TYPE_SHEET ? static_cast<ZI_Sheet*>(const_cast<void*>(parent)) : nullptr;
}

// Refreshes the extent stored in a primitive's record. Hotspots fall out at the null test, since
// their extent comes from their members through ZI_GrowHotspotExtent and
// ZI_RecomputeHotspotExtent. The sheet may be null and matters for polymarkers alone.
void _ZI_ComputeRecordExtent(ZI_Sheet* sheet, ZI_Object* object)
{
    void* record = _ZI_PrimitiveRecord(object);
    if (!record) return;
    switch (object->type) {
    case ZI_TYPE_CALLOUT: DID_CalloutExtent(static_cast<CalloutData*>(record)); break;
    case ZI_TYPE_CELL_ARRAY: DID_CellArrayExtent(static_cast<CellArrayData*>(record)); break;
    case ZI_TYPE_ARC: DID_ArcExtent(static_cast<ArcData*>(record), nullptr, 0); break;
    case ZI_TYPE_POLYLINE: DID_PolylineExtent(static_cast<PolylineData*>(record)); break;
    case ZI_TYPE_POLYMARKER: {
        // Markers are sized against the sheet: the larger side of its extent.
        float reference = 1.0f;
        // Without a sheet the reference stays 1. A sheet extent from (10, 20) to (210, 120) has
        // sides 200 and 100, so the reference is 200; the absolute values keep it positive when
        // the corners are swapped.
        if (sheet)
            reference = std::max(std::fabs(sheet->extent.x2 - sheet->extent.x1),
                                 std::fabs(sheet->extent.y2 - sheet->extent.y1));
        DID_PolymarkerExtent(static_cast<PolymarkerData*>(record), reference);
        break;
    }
    case ZI_TYPE_TEXT: DID_TextExtent(static_cast<TextData*>(record)); break;
    case ZI_TYPE_TILE_ARRAY: DID_TileArrayExtent(static_cast<TileArrayData*>(record)); break;
    case ZI_TYPE_POLYGON: DID_PolygonExtent(static_cast<PolygonData*>(record)); break;
    case ZI_TYPE_SYMBOL_INSTANCE: DID_SymbolInstanceExtent(static_cast<SymbolInstanceData*>(record)); break;
    default: break;
    }
}

// ---- primitive records by type ----

// Deep copy of a record by type into a zeroed destination record; false when it fails.
static bool _ZI_CopyRecord(int32_t type, void* destination, const void* source)
{
    // The type decides what the untyped pointers are cast to, so it must match both records.
    // Hotspots give false here; ZI_CopyObject copies them piece by piece. After false the
    // destination may be half filled, and the callers free it.
    switch (type) {
    case ZI_TYPE_CALLOUT:
        return DID_CopyCallout(static_cast<CalloutData*>(destination), static_cast<const CalloutData*>(source),
                               _ZI_COPY_ALL) == DID_OK;
    case ZI_TYPE_CELL_ARRAY:
        return DID_CopyCellArray(static_cast<CellArrayData*>(destination),
                                 static_cast<const CellArrayData*>(source), _ZI_COPY_ALL) == DID_OK;
    case ZI_TYPE_ARC:
        return DID_CopyArc(static_cast<ArcData*>(destination), static_cast<const ArcData*>(source), _ZI_COPY_ALL) ==
               DID_OK;
    case ZI_TYPE_POLYLINE:
        return DID_CopyPolyline(static_cast<PolylineData*>(destination), static_cast<const PolylineData*>(source),
                                _ZI_COPY_ALL) == DID_OK;
    case ZI_TYPE_POLYMARKER:
        return DID_CopyPolymarker(static_cast<PolymarkerData*>(destination),
                                  static_cast<const PolymarkerData*>(source), _ZI_COPY_ALL) == DID_OK;
    case ZI_TYPE_TEXT:
        return DID_CopyText(static_cast<TextData*>(destination), static_cast<const TextData*>(source),
                            _ZI_COPY_ALL) == DID_OK;
    case ZI_TYPE_TILE_ARRAY:
        return DID_CopyTileArray(static_cast<TileArrayData*>(destination), static_cast<const TileArrayData*>(source),
                                 _ZI_COPY_ALL) == DID_OK;
    case ZI_TYPE_POLYGON:
        return DID_CopyPolygon(static_cast<PolygonData*>(destination), static_cast<const PolygonData*>(source),
                               _ZI_COPY_ALL) == DID_OK;
    case ZI_TYPE_SYMBOL_INSTANCE:
        return DID_CopySymbolInstance(static_cast<SymbolInstanceData*>(destination),
                                      static_cast<const SymbolInstanceData*>(source), _ZI_COPY_ALL) == DID_OK;
    default: return false;
    }
}

// Frees what a record owns and, with freeRecord, the record itself.
static void _ZI_FreeRecord(int32_t type, void* record, int freeRecord)
{
    // Pass freeRecord 1 for a record held apart, which is a block of its own, and 0 for one held
    // inside, whose bytes are part of the object's pool block.
    if (!record) return;
    switch (type) {
    case ZI_TYPE_CALLOUT: DID_FreeCallout(static_cast<CalloutData*>(record), freeRecord); break;
    case ZI_TYPE_CELL_ARRAY: DID_FreeCellArray(static_cast<CellArrayData*>(record), freeRecord); break;
    case ZI_TYPE_ARC: DID_FreeArc(static_cast<ArcData*>(record), freeRecord); break;
    case ZI_TYPE_POLYLINE: DID_FreePolyline(static_cast<PolylineData*>(record), freeRecord); break;
    case ZI_TYPE_POLYMARKER: DID_FreePolymarker(static_cast<PolymarkerData*>(record), freeRecord); break;
    case ZI_TYPE_TEXT: DID_FreeText(static_cast<TextData*>(record), freeRecord); break;
    case ZI_TYPE_TILE_ARRAY: DID_FreeTileArray(static_cast<TileArrayData*>(record), freeRecord); break;
    case ZI_TYPE_POLYGON: DID_FreePolygon(static_cast<PolygonData*>(record), freeRecord); break;
    case ZI_TYPE_SYMBOL_INSTANCE: DID_FreeSymbolInstance(static_cast<SymbolInstanceData*>(record), freeRecord); break;
    default: break;
    }
}

// Size of the record a type holds apart, 0 for records held inside.
static size_t _ZI_ApartSize(int32_t type)
{
    // A nonzero result also serves as the test for "held apart". This list, _ZI_ApartSlot and
    // _ZI_PrimitiveRecord must name the same types, or a pointer would be taken for a record.
    switch (type) {
    case ZI_TYPE_CALLOUT: return sizeof(CalloutData);
    case ZI_TYPE_CELL_ARRAY: return sizeof(CellArrayData);
    case ZI_TYPE_POLYMARKER: return sizeof(PolymarkerData);
    case ZI_TYPE_TILE_ARRAY: return sizeof(TileArrayData);
    default: return 0;
    }
}

// Size of the record a type holds inside.
static size_t _ZI_InsideSize(int32_t type)
{
    // Clearing and copying by this size, not by the size of ZI_PrimitiveData, keeps within the
    // object's block, which may have been made for just this type.
    switch (type) {
    case ZI_TYPE_ARC: return sizeof(ArcData);
    case ZI_TYPE_POLYLINE: return sizeof(PolylineData);
    case ZI_TYPE_TEXT: return sizeof(TextData);
    case ZI_TYPE_POLYGON: return sizeof(PolygonData);
    case ZI_TYPE_SYMBOL_INSTANCE: return sizeof(SymbolInstanceData);
    default: return 0;
    }
}

// The address of the pointer slot of a record held apart.
static void** _ZI_ApartSlot(int32_t type, ZI_PrimitiveData* data)
{
    // The slot may hold null; a null result means that the type has no slot because its record is
    // held inside.
    switch (type) {
    case ZI_TYPE_CALLOUT: return reinterpret_cast<void**>(&data->callout);
    case ZI_TYPE_CELL_ARRAY: return reinterpret_cast<void**>(&data->cellArray);
    case ZI_TYPE_POLYMARKER: return reinterpret_cast<void**>(&data->polymarker);
    case ZI_TYPE_TILE_ARRAY: return reinterpret_cast<void**>(&data->tileArray);
    default: return nullptr;
    }
}

// Bytes of type data an object of this type needs: a callout needs one pointer, a text the whole
// TextData. A type not known here gets the full ZI_PrimitiveData, the cautious upper end.
size_t ZI_TypeDataSize(int32_t type)
{
    if (type == ZI_TYPE_HOTSPOT) return sizeof(ZI_HotspotData);
    if (_ZI_ApartSize(type)) return sizeof(void*);
    if (const size_t inside = _ZI_InsideSize(type)) return inside;
    return sizeof(ZI_PrimitiveData);
}

// A record ends with the data of its kind, so it can be shorter than ZI_Object. Code that handles
// such a record must not assign or clear a whole ZI_Object, which could reach past the end of the
// block.
size_t ZI_ObjectRecordSize(int32_t type)
{
    return offsetof(ZI_Object, data) + ZI_TypeDataSize(type);
}

// Makes a deep copy of one primitive's data. What the target holds is overwritten without being
// freed, so it must own nothing beforehand. On failure a type held apart leaves the target's slot
// as it was, and a type held inside leaves the bytes zeroed.
int ZI_CopyObjectData(ZI_PrimitiveData* target, const ZI_PrimitiveData* source, int32_t type)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!target || !source || !ZI_IsPrimitiveType(type)) return ZI_Fail(ZI_ERR_WRONG_KIND);
    if (const size_t apart = _ZI_ApartSize(type)) {
        void* const* sourceSlot = _ZI_ApartSlot(type, const_cast<ZI_PrimitiveData*>(source));
        void* copy = DID_Alloc(apart, __FILE__, __LINE__);
        if (!copy || !*sourceSlot || !_ZI_CopyRecord(type, copy, *sourceSlot)) {
            // A copy that failed partway may already own some of its parts, so it is freed as a
            // full record and not just as a block.
            if (copy) _ZI_FreeRecord(type, copy, 1);
            return ZI_Fail(ZI_ERR_NO_MEMORY);
        }
        *_ZI_ApartSlot(type, target) = copy;
        return ZI_OK;
    }
    std::memset(static_cast<void*>(target), 0, _ZI_InsideSize(type));
    if (!_ZI_CopyRecord(type, target, source)) {
        _ZI_FreeRecord(type, target, 0);
        std::memset(static_cast<void*>(target), 0, _ZI_InsideSize(type));
        return ZI_Fail(ZI_ERR_NO_MEMORY);
    }
    return ZI_OK;
}

// Leaves the slot null or the record zeroed, so that freeing the object later finds nothing to
// free twice. The object itself and its handle stay.
int ZI_FreePrimitiveData(int32_t type, ZI_PrimitiveData* data)
{
    if (!data || !ZI_IsPrimitiveType(type)) return ZI_FAIL;
    if (void** slot = _ZI_ApartSlot(type, data)) {
        _ZI_FreeRecord(type, *slot, 1);
        *slot = nullptr;
    } else {
        _ZI_FreeRecord(type, data, 0);
        std::memset(static_cast<void*>(data), 0, _ZI_InsideSize(type));
    }
    return ZI_OK;
}

int ZI_FreeObjectData(ZI_Object* object)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!object || !ZI_IsPrimitiveType(object->type)) return ZI_Fail(ZI_ERR_WRONG_KIND);
    return ZI_FreePrimitiveData(object->type, &object->data);
}

// ---- records, handles and freeing ----

int ZI_TakeObjectRecord(ZI_Object** object, BlockPool* pool, int32_t type)
{
    if (!object) return ZI_FAIL;
    *object = nullptr;
    // The toolkit's own records are sized by kind; a caller's pool must hold the kind's bytes.
    const ToolkitState* state = ZI_GetState();
    bool sizedForKind = false;  // a kind pool's blocks were made for exactly this kind
    // The range test guards the index into kindPools, as the type comes from the caller. The swap
    // happens just for the toolkit's own pool; another pool passed in is used as it is.
    if (state && pool == state->objectPool && type >= 0 && type < 16 && state->kindPools[type]) {
        pool = state->kindPools[type];
        sizedForKind = true;
    }
    void* block = nullptr;
    // The order of the tests counts: the pool must be known to exist before its block size is
    // read. The size test refuses a pool whose blocks are too small for the kind, before anything
    // is written to one.
    if (!pool || (!sizedForKind && pool->blockSize < ZI_ObjectRecordSize(type)) || POOL_AllocZero(pool, &block) != 0 ||
        !block)
        return ZI_FAIL;
    // The zeroed block is the record: constructing a whole ZI_Object would write past a kind's bytes.
    ZI_Object* record = static_cast<ZI_Object*>(block);
    record->type = type;
    // The pool actually used is remembered, which may be a kind pool and not the one passed in.
    // _ZI_ReturnRecord must give the block back to this one.
    record->pool = pool;
    *object = record;
    return ZI_OK;
}

// Takes a zeroed record and gives it a handle whose release calls ZI_ObjectReleased. The object is
// in no list yet, and ZI_InsertObject adds the references; until then ZI_FreeObject is the way to
// get rid of it.
int ZI_NewObjectRecord(ZI_Object** object, RefHandlePool* table, BlockPool* pool, int32_t type)
{
    if (!object) return ZI_FAIL;
    *object = nullptr;
    ZI_Object* record = nullptr;
    if (!table || ZI_TakeObjectRecord(&record, pool, type) != ZI_OK) return ZI_FAIL;
    if (REF_NewHandle(table, ZI_ObjectReleased, reinterpret_cast<uintptr_t>(record), 0, &record->handle) != 0) {
        // The record owns nothing so far and has no handle, so returning its block is enough.
        POOL_Free(record->pool, record);
        return ZI_FAIL;
    }
    *object = record;
    return ZI_OK;
}

// The handle table calls this with the address registered in ZI_NewObjectRecord or ZI_PlaceObject.
// This is how giving up a reference ends in ZI_FreeObject, so code that releases one must not
// touch the object afterwards unless it knows that others remain.
int32_t ZI_ObjectReleased(uintptr_t object, uintptr_t /*unused*/)
{
    ZI_FreeObject(reinterpret_cast<ZI_Object*>(object));
    return 1;
}

// Gives the object's handle and block back.
static void _ZI_ReturnRecord(ZI_Object* object)
{
    // The block goes back last, because the lines before it still read and write the record. A
    // null handle is accepted, as ZI_PlaceObject can fail before it has made one.
    if (object->handle) REF_ReturnHandle(object->handle);
    object->handle = nullptr;
    object->type = -1;  // a stale pointer can no longer pass for an object
    if (object->pool) POOL_Free(object->pool, object);
}

// Frees the hotspot with its information, members and links. ZI_FreeObject deals with the copy
// partner and the client data before it comes here, so callers should normally go through that.
int ZI_FreeHotspot(ZI_Object* hotspot)
{
    if (!hotspot || hotspot->type != ZI_TYPE_HOTSPOT) return ZI_FAIL;
    ZI_HotspotData& h = hotspot->data.hotspot;
    ZI_ClearHotspotInfo(&h.info);
    // The members go without touching the hotspot's sheet, which may be gone already when the
    // last reference of a removed hotspot is released.
    while (ZI_Object* member = h.members.first) {
        // Each member is taken out of the list before its reference is released, since the release
        // may free it. A member that undo still counts survives, without parent and neighbours.
        _ZI_Unlink(h.members, member, &ZI_Object::next, &ZI_Object::previous);
        member->flags &= ~ZI_FLAG_MEMBERSHIP;
        member->parent = nullptr;
        member->next = member->previous = nullptr;
        if (REF_GetCount(member->handle) > 0) REF_Release(member->handle);
        else ZI_FreeObject(member);
    }
    // The links go while the hotspot's type is still valid: ZI_FreeLink checks it before clearing
    // currentLink in this record.
    ZI_FreeLinks(&h.links);
    h.currentLink = nullptr;
    // Members removed earlier that undo keeps outlive the hotspot: they lose it as parent.
    ZI_ForgetUndoParent(hotspot);
    // The watcher is told while the record still exists; the next line gives its memory back.
    ZI_NotifyFreed(hotspot);
    _ZI_ReturnRecord(hotspot);
    return ZI_OK;
}

// Frees an object whatever its reference count says and without unlinking it. Objects that a list
// or undo counts must be let go through REF_Release, as _ZI_ReleaseOnce does, and must be out of
// their lists first.
int ZI_FreeObject(ZI_Object* object)
{
    if (!object) return ZI_FAIL;
    // The partner is cleared only if it still points back here. It may have been paired with a
    // newer copy since, and that pairing must stay.
    if (object->copyPartner && object->copyPartner->copyPartner == object) object->copyPartner->copyPartner = nullptr;
    object->copyPartner = nullptr;
    ToolkitState* state = ZI_GetState();
    // Client data is handed to the release function installed in the toolkit state. This comes
    // before the branch for hotspots, so hotspots and primitives are treated alike.
    if (object->clientData && state && state->clientRelease) {
        state->clientRelease(object->clientData);
        object->clientData = nullptr;
    }
    if (object->type == ZI_TYPE_HOTSPOT) return ZI_FreeHotspot(object);
    if (ZI_IsPrimitiveType(object->type)) ZI_FreePrimitiveData(object->type, &object->data);
    object->region = nullptr;  // the region layer owns no region of ours: nothing sets it
    _ZI_ReturnRecord(object);
    return ZI_OK;
}

// ---- creation and insertion ----

int ZI_AttachObjectData(ZI_Sheet* sheet, ZI_Object* object, void* data, int copy)
{
    // Fills the type data of a new object. With copy set, the caller keeps its data; without it,
    // the object takes the data over. Either way the object's own data must still be zeroed,
    // because nothing old is freed here.
    if (!object || !data || !ZI_IsPrimitiveType(object->type)) return ZI_Fail(ZI_ERR_WRONG_KIND);
    const int32_t type = object->type;
    if (void** slot = _ZI_ApartSlot(type, &object->data)) {
        if (copy) {
            void* record = DID_Alloc(_ZI_ApartSize(type), __FILE__, __LINE__);
            if (!record || !_ZI_CopyRecord(type, record, data)) {
                if (record) _ZI_FreeRecord(type, record, 1);
                return ZI_Fail(ZI_ERR_NO_MEMORY);
            }
            *slot = record;
        } else {
            *slot = data;
        }
    } else if (copy) {
        // This fills the bytes in place without clearing them first, relying on the zeroed block
        // from ZI_TakeObjectRecord. If the copy fails they are cleared again, so that freeing the
        // object later finds no half-made parts.
        if (!_ZI_CopyRecord(type, &object->data, data)) {
            _ZI_FreeRecord(type, &object->data, 0);
            std::memset(static_cast<void*>(&object->data), 0, _ZI_InsideSize(type));
            return ZI_Fail(ZI_ERR_NO_MEMORY);
        }
    } else {
        // Only the record's own bytes are copied, so pointers inside it now belong to the object.
        // The caller must not free what they point to, but its outer structure is still its own.
        std::memcpy(static_cast<void*>(&object->data), data, _ZI_InsideSize(type));
    }
    // ZI_InsertObject reads the stored extent to grow the container, so it has to be up to date
    // before the object is inserted.
    _ZI_ComputeRecordExtent(sheet, object);
    return ZI_OK;
}

// A redline sheet loaded from a file without objects has its file's extent, which is the
// drawing's: the markup drawn on it later widens that extent instead of shrinking the sheet to
// the first mark, so that the file saved again still covers the drawing.
static bool _ZI_KeepsEmptyExtent(const ZI_Sheet* sheet)
{
    return sheet->properties.sheetType == ZI_SHEET_REDLINE && (sheet->flags & ZI_FLAG_LOADED);
}

// Links an object that has a handle into a sheet or hotspot and takes the container's references.
// A primitive gets one; a hotspot gets two, for the sheet's object list and its hotspot list.
// Failures are found before anything is linked, so a refused object is unchanged and still the
// caller's.
int ZI_InsertObject(void* container, ZI_Object* object, ZI_Object* after, ZI_Object* hotspotAfter,
                    int registerColors, int updateExtent)
{
    if (!object) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const int32_t containerType = _ZI_TypeOf(container);
    const bool primitive = ZI_IsPrimitiveType(object->type);
    if (_ZI_InContainer(object)) return ZI_Fail(ZI_ERR_WRONG_KIND);  // linking it twice would break both lists
    ZI_Sheet* sheet = nullptr;
    DidRect objectExtent{};
    if (primitive && containerType == ZI_TYPE_HOTSPOT) {
        ZI_Object* hotspot = static_cast<ZI_Object*>(container);
        _ZI_LinkAfter(hotspot->data.hotspot.members, object, after, &ZI_Object::next, &ZI_Object::previous);
        // This must follow the linking, because ZI_GrowHotspotExtent looks at the member count:
        // with one member the extent is replaced, with more it is widened.
        if (const DidRect* e = _ZI_ExtentField(object)) ZI_GrowHotspotExtent(hotspot, e);
        // The sheet below is widened by the whole hotspot and not just by the new member, as the
        // hotspot is what the sheet contains.
        objectExtent = hotspot->data.hotspot.extent;
        sheet = _ZI_TypeOf(hotspot->parent) == ZI_TYPE_SHEET ? static_cast<ZI_Sheet*>(hotspot->parent) : nullptr;
        // A hotspot that is not in its sheet yet (a copy being built) leaves the sheet alone.
        if (sheet && !_ZI_InContainer(hotspot)) sheet = nullptr;
    } else if (containerType == ZI_TYPE_SHEET && (primitive || object->type == ZI_TYPE_HOTSPOT)) {
        sheet = static_cast<ZI_Sheet*>(container);
        _ZI_LinkAfter(sheet->objects, object, after, &ZI_Object::next, &ZI_Object::previous);
        if (object->type == ZI_TYPE_HOTSPOT) {
            _ZI_LinkAfter(sheet->hotspots, object, hotspotAfter, &ZI_Object::hotspotNext, &ZI_Object::hotspotPrevious);
            object->flags |= ZI_FLAG_IN_HOTSPOT_LIST;
            // The hotspot list counts as a holder of its own. ZI_RemoveObject gives this reference
            // back separately and recognises it by the flag set above.
            REF_AddRef(object->handle);
        } else if ((object->type == ZI_TYPE_CELL_ARRAY || object->type == ZI_TYPE_TILE_ARRAY) && !sheet->imageObject) {
            // The sheet remembers the first image inserted; later ones leave it alone. When that
            // object is removed, ZI_RemoveObject looks for another in the object list.
            sheet->imageObject = object;
        }
        if (const DidRect* e = _ZI_ExtentField(object)) objectExtent = *e;
    } else {
        return ZI_Fail(ZI_ERR_WRONG_KIND);
    }
    object->flags |= ZI_FLAG_IN_CONTAINER;
    REF_AddRef(object->handle);
    if (sheet) {
        // The object is already counted here, so a count of 1 means it is alone and its extent
        // replaces the sheet's. With (0, 0)-(10, 10) in place, adding (5, 5)-(20, 8) gives (0,
        // 0)-(20, 10).
        if (updateExtent) {
            sheet->extent = sheet->objects.count > 1 || _ZI_KeepsEmptyExtent(sheet)
                                ? _ZI_UnionExtent(sheet->extent, objectExtent)
                                : objectExtent;
        } else {
            // Skipping the update marks the extent as out of date, and ZI_GetExtent recomputes it
            // when next asked. That spares the work on each step when many objects go in.
            sheet->flags |= ZI_FLAG_EXTENT_STALE;
        }
        if (registerColors) ZI_AdoptObjectColors(object, sheet->colorTable, sheet->patternTable);
    }
    object->parent = container;
    return ZI_OK;
}

// Makes an object, fills it and inserts it as one step: either the finished object is in its
// container or *object is null. Null data is allowed for a hotspot alone, which then starts with
// its sheet's default information.
int ZI_CreateObject(ZI_Object** object, int registerColors, RefHandlePool* table, BlockPool* pool, void* container,
                    int32_t type, ZI_Object* after, ZI_Object* hotspotAfter, void* data, int copyData,
                    int updateExtent)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!object) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *object = nullptr;
    const int32_t containerType = _ZI_TypeOf(container);
    if ((type != ZI_TYPE_HOTSPOT && !ZI_IsPrimitiveType(type)) ||
        (containerType != ZI_TYPE_SHEET && containerType != ZI_TYPE_HOTSPOT) ||
        (type == ZI_TYPE_HOTSPOT && containerType != ZI_TYPE_SHEET)) {
        return ZI_Fail(ZI_ERR_WRONG_KIND);
    }
    if (type != ZI_TYPE_HOTSPOT && !data) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    ZI_Object* made = nullptr;
    if (ZI_NewObjectRecord(&made, table, pool, type) != ZI_OK) return ZI_Fail(ZI_ERR_NO_MEMORY);
    bool ok = true;
    if (type == ZI_TYPE_HOTSPOT) {
        ZI_Sheet* sheet = static_cast<ZI_Sheet*>(container);
        const HotspotInfo* info = data ? static_cast<const HotspotInfo*>(data) : &sheet->defaultHotspotInfo;
        // The sheet's default information is copied even when copyData is 0. Taking it over would
        // leave the sheet and the hotspot owning the same texts, and both would free them.
        if (copyData || !data) {
            ok = ZI_CopyHotspotInfo(&made->data.hotspot.info, info) == ZI_OK;
            if (!ok) ZI_SetError(ZI_ERR_NO_MEMORY);
        } else {
            made->data.hotspot.info = *info;  // taken over
        }
    } else {
        ZI_Sheet* sheet = containerType == ZI_TYPE_SHEET ? static_cast<ZI_Sheet*>(container)
                                                         : _ZI_SheetOfObject(static_cast<ZI_Object*>(container));
        ok = ZI_AttachObjectData(sheet, made, data, copyData) == ZI_OK;
    }
    if (ok) ok = ZI_InsertObject(container, made, after, hotspotAfter, registerColors, updateExtent) == ZI_OK;
    if (!ok) {
        // The code is read before the record is freed, so nothing that runs during the freeing can
        // replace the real reason.
        const int32_t code = ZI_GetError();
        ZI_FreeObject(made);
        return ZI_Fail(code ? code : ZI_ERR_NO_MEMORY);
    }
    *object = made;
    return ZI_OK;
}

// Inserts a primitive whose type data is already filled in but which has no handle yet. The call
// takes the record over: after a failure the object has been freed and the caller must not use it
// again.
int ZI_PlaceObject(ZI_Object* object, RefHandlePool* table, void* container, ZI_Object* after,
                   ZI_Object* hotspotAfter, int registerColors, int updateExtent)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!object) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    const int32_t containerType = _ZI_TypeOf(container);
    int32_t error = ZI_ERR_NONE;
    if (!ZI_IsPrimitiveType(object->type) || object->handle ||
        (containerType != ZI_TYPE_SHEET && containerType != ZI_TYPE_HOTSPOT))
        error = ZI_ERR_WRONG_KIND;
    else if (!table ||
             REF_NewHandle(table, ZI_ObjectReleased, reinterpret_cast<uintptr_t>(object), 0, &object->handle) != 0)
        error = ZI_ERR_NO_MEMORY;
    // The checks above collect their result in error and do not return, so that a refused record
    // reaches the one place below that frees it.
    if (error == ZI_ERR_NONE) {
        ZI_Sheet* sheet = containerType == ZI_TYPE_SHEET ? static_cast<ZI_Sheet*>(container)
                                                         : _ZI_SheetOfObject(static_cast<ZI_Object*>(container));
        _ZI_ComputeRecordExtent(sheet, object);
        if (ZI_InsertObject(container, object, after, hotspotAfter, registerColors, updateExtent) != ZI_OK) {
            const int32_t code = ZI_GetError();
            error = code ? code : ZI_ERR_NO_MEMORY;
        }
    }
    if (error != ZI_ERR_NONE) {
        // The record was handed over: it goes with its type data, as a failed creation's does.
        ZI_FreeObject(object);
        return ZI_Fail(error);
    }
    return ZI_OK;
}

// Creation of a primitive at the end of a sheet or hotspot, copying the data.
static int _ZI_CreateAtEnd(void* container, int32_t type, const void* data, ZI_Object** out)
{
    ToolkitState* state = ZI_GetState();
    const int32_t containerType = _ZI_TypeOf(container);
    if (containerType != ZI_TYPE_SHEET && containerType != ZI_TYPE_HOTSPOT) return ZI_Fail(ZI_ERR_WRONG_KIND);
    if (!state) return ZI_Fail(ZI_ERR_NO_MEMORY);
    // The list cannot be null, as the container type was checked above. Its last object is passed
    // as the one to insert after, which puts the new object at the end.
    ZI_List<ZI_Object>* list = ZI_GetObjectList(container);
    // The data is copied, so casting its const away does not lead to the caller's record being
    // taken over. There is no hotspot to insert after, because the callers make primitives.
    return ZI_CreateObject(out, 1, state->objectTable, state->objectPool, container, type, list->last, nullptr,
                           const_cast<void*>(data), 1, 1);
}

// The caller keeps its data; the sheet or hotspot gets a deep copy at its end. *arc is cleared
// even when data is missing.
int ZI_CreateArc(void* container, const ArcData* data, ZI_Object** arc)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!arc) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *arc = nullptr;
    if (!data) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    return _ZI_CreateAtEnd(container, ZI_TYPE_ARC, data, arc);
}

int ZI_CreateCallout(void* container, const CalloutData* data, ZI_Object** callout)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!callout || !data) {
        if (callout) *callout = nullptr;
        return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    }
    *callout = nullptr;
    return _ZI_CreateAtEnd(container, ZI_TYPE_CALLOUT, data, callout);
}

// Follows ZI_CreateArc, except that a missing data pointer returns before *polyline is cleared.
// Callers must go by the result and not by the pointer.
int ZI_CreatePolyline(void* container, const PolylineData* data, ZI_Object** polyline)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!polyline || !data) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *polyline = nullptr;
    return _ZI_CreateAtEnd(container, ZI_TYPE_POLYLINE, data, polyline);
}

int ZI_CreateText(void* container, const TextData* data, ZI_Object** text)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!text || !data) return ZI_FAIL;  // no error code, as the command helpers expect
    *text = nullptr;
    return _ZI_CreateAtEnd(container, ZI_TYPE_TEXT, data, text);
}

// Gives a deep copy that the caller owns. The old contents of *data are overwritten and not freed,
// so it should hold nothing of its own.
int ZI_GetArcData(ZI_Object* arc, ArcData* data)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!data) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    if (!arc || arc->type != ZI_TYPE_ARC) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *data = ArcData{};
    if (!_ZI_CopyRecord(ZI_TYPE_ARC, data, &arc->data.arc)) return ZI_Fail(ZI_ERR_NO_MEMORY);
    return ZI_OK;
}

// ---- copying ----

ZI_Object* ZI_CopyObject(RefHandlePool* table, BlockPool* pool, ZI_Object* object, void* container)
{
    if (!object || (object->type != ZI_TYPE_HOTSPOT && !ZI_IsPrimitiveType(object->type))) return nullptr;
    ZI_Object* copy = nullptr;
    if (ZI_NewObjectRecord(&copy, table, pool, object->type) != ZI_OK) {
        ZI_SetError(ZI_ERR_NO_MEMORY);
        return nullptr;
    }
    // The parent is set although the copy is in no list yet. ZI_InsertObject therefore goes by the
    // flag, not the parent, when members are added to a hotspot that is itself still being copied.
    copy->parent = container;
    // Partners stay one to one: an older pairing of the source is broken first.
    if (object->copyPartner && object->copyPartner->copyPartner == object) object->copyPartner->copyPartner = nullptr;
    object->copyPartner = copy;
    copy->copyPartner = object;
    // The copy takes over the flags but not the membership. With those bits left in,
    // ZI_InsertObject would refuse it as already linked.
    copy->flags = object->flags & ~ZI_FLAG_MEMBERSHIP;
    bool ok = true;
    if (object->type == ZI_TYPE_HOTSPOT) {
        const ZI_HotspotData& from = object->data.hotspot;
        ZI_HotspotData& to = copy->data.hotspot;
        to.extent = from.extent;
        // The chain stops at the first part that fails, and ZI_FreeObject below clears what was
        // made. Since copy is the container and to.members its own list, the members are properly
        // inserted into the copy.
        ok = ZI_CopyHotspotInfo(&to.info, &from.info) == ZI_OK &&
             ZI_CopyObjectList(table, pool, &to.members, &from.members, nullptr, copy) == ZI_OK &&
             ZI_CopyLinks(&to.links, &from.links, copy) == ZI_OK;
        // Inserting the members changed the extent on the way. The source's stored value is put
        // back, so that the copy matches it even where it is not the exact union of the members.
        to.extent = from.extent;
    } else {
        ok = ZI_CopyObjectData(&copy->data, &object->data, object->type) == ZI_OK;
    }
    if (!ok) {
        // Freeing the copy also clears the source's copyPartner, so the source is not left
        // pointing at a dead copy.
        ZI_FreeObject(copy);
        ZI_SetError(ZI_ERR_NO_MEMORY);
        return nullptr;
    }
    return copy;
}

// Copies a list in one of two ways. If the target is the container's own list, the copies are
// inserted like new objects; otherwise they are merely chained. If a copy fails, those made before
// it stay in the target for the caller to destroy.
int ZI_CopyObjectList(RefHandlePool* table, BlockPool* pool, ZI_List<ZI_Object>* target,
                      const ZI_List<ZI_Object>* source, ZI_List<ZI_Object>* targetHotspots, void* container)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!target || !source) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    // Old objects are released before the list is reset, since resetting it first would lose them.
    // The hotspot list is just emptied, as it holds the same objects through its second chain.
    if (target->count > 0) ZI_DestroyObjectList(target);
    *target = {};
    if (targetHotspots) *targetHotspots = {};
    const bool intoContainer = ZI_GetObjectList(container) == target;
    for (ZI_Object* object = source->first; object; object = object->next) {
        ZI_Object* copy = ZI_CopyObject(table, pool, object, container);
        if (!copy) return ZI_Fail(ZI_ERR_NO_MEMORY);
        if (intoContainer) {
            ZI_Object* hotspotAfter = nullptr;
            // Adding after the last hotspot keeps the hotspot list in the same order as the
            // hotspots among the objects.
            if (_ZI_TypeOf(container) == ZI_TYPE_SHEET) hotspotAfter = static_cast<ZI_Sheet*>(container)->hotspots.last;
            if (ZI_InsertObject(container, copy, target->last, hotspotAfter, 1, 1) != ZI_OK) {
                ZI_FreeObject(copy);
                return ZI_Fail(ZI_ERR_NO_MEMORY);
            }
            continue;
        }
        // A list pair of its own holds one reference per object: destroying the object list
        // (ZI_DestroyObjectList) frees the copies, and the hotspot list is then only to be emptied.
        _ZI_Append(*target, copy, &ZI_Object::next, &ZI_Object::previous);
        REF_AddRef(copy->handle);
        if (copy->type == ZI_TYPE_HOTSPOT && targetHotspots)
            _ZI_Append(*targetHotspots, copy, &ZI_Object::hotspotNext, &ZI_Object::hotspotPrevious);
    }
    return ZI_OK;
}

// ---- removal ----

// Releases one reference, or frees an object that no list ever counted.
static void _ZI_ReleaseOnce(ZI_Object* object)
{
    if (REF_GetCount(object->handle) > 0) REF_Release(object->handle);
    else ZI_FreeObject(object);
}

// The first cell array or tile array of a sheet, or null.
static ZI_Object* _ZI_FirstImageObject(ZI_Sheet* sheet)
{
    for (ZI_Object* o = sheet->objects.first; o; o = o->next)
        if (o->type == ZI_TYPE_CELL_ARRAY || o->type == ZI_TYPE_TILE_ARRAY) return o;
    return nullptr;
}

// Takes an object out of its container and gives up the container's references. It is freed unless
// someone else, such as undo, still holds it. The parent pointer stays set on an object that
// survives.
int ZI_RemoveObject(ZI_Object* object, int recomputeHotspotExtent)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!object || (object->type != ZI_TYPE_HOTSPOT && !ZI_IsPrimitiveType(object->type)))
        return ZI_Fail(ZI_ERR_BAD_OBJECT);
    const int32_t parentType = _ZI_TypeOf(object->parent);
    // The list is worked out from the parent's type. It stays null for an object without a sheet
    // or hotspot as parent, which then has nothing to be unlinked from.
    ZI_List<ZI_Object>* list = nullptr;
    if (parentType == ZI_TYPE_SHEET) list = &static_cast<ZI_Sheet*>(object->parent)->objects;
    else if (parentType == ZI_TYPE_HOTSPOT && object->type != ZI_TYPE_HOTSPOT)
        list = &static_cast<ZI_Object*>(object->parent)->data.hotspot.members;
    if (!list || !_ZI_InContainer(object)) {
        // In no list: a record nobody counts is freed now; one that undo still holds stays.
        if (REF_GetCount(object->handle) <= 0) ZI_FreeObject(object);
        return ZI_OK;
    }
    if (object->type == ZI_TYPE_HOTSPOT) {
        ZI_Sheet* sheet = static_cast<ZI_Sheet*>(object->parent);
        _ZI_Unlink(sheet->objects, object, &ZI_Object::next, &ZI_Object::previous);
        const bool inHotspotList = (object->flags & ZI_FLAG_IN_HOTSPOT_LIST) != 0;
        // The hotspot is in two chains and must leave both, or the sheet's hotspot list would keep
        // a pointer to a freed record.
        if (inHotspotList) _ZI_Unlink(sheet->hotspots, object, &ZI_Object::hotspotNext, &ZI_Object::hotspotPrevious);
        object->flags &= ~ZI_FLAG_MEMBERSHIP;
        // The sheet's remembered objects are cleared while the hotspot surely still exists; after
        // the release below it may be gone.
        if (sheet->currentObject == object) sheet->currentObject = nullptr;
        if (sheet->highlightedHotspot == object) sheet->highlightedHotspot = nullptr;
        sheet->flags |= ZI_FLAG_EXTENT_STALE;
        // The hotspot list's reference first: it never drops the last one.
        if (inHotspotList && REF_GetCount(object->handle) > 1) REF_Release(object->handle);
        _ZI_ReleaseOnce(object);
        return ZI_OK;
    }
    if (parentType == ZI_TYPE_HOTSPOT) {
        ZI_Object* hotspot = static_cast<ZI_Object*>(object->parent);
        _ZI_Unlink(hotspot->data.hotspot.members, object, &ZI_Object::next, &ZI_Object::previous);
        object->flags &= ~ZI_FLAG_MEMBERSHIP;
        // The hotspot's extent is recomputed on request only, so a caller that removes many
        // members can do it once at the end. The sheet's extent is marked out of date either way.
        if (recomputeHotspotExtent) ZI_RecomputeHotspotExtent(hotspot);
        // The object is unlinked but its parent pointer is still set, so its sheet can be found
        // here. This has to come before the release.
        if (ZI_Sheet* sheet = _ZI_SheetOfObject(object)) sheet->flags |= ZI_FLAG_EXTENT_STALE;
        _ZI_ReleaseOnce(object);
        return ZI_OK;
    }
    ZI_Sheet* sheet = static_cast<ZI_Sheet*>(object->parent);
    _ZI_Unlink(sheet->objects, object, &ZI_Object::next, &ZI_Object::previous);
    object->flags &= ~ZI_FLAG_MEMBERSHIP;
    // The object is out of the list by now, so the search cannot find it again. The sheet gets its
    // next image in list order, or null.
    if (sheet->imageObject == object) sheet->imageObject = _ZI_FirstImageObject(sheet);
    if (sheet->currentObject == object) sheet->currentObject = nullptr;
    sheet->flags |= ZI_FLAG_EXTENT_STALE;
    _ZI_ReleaseOnce(object);
    return ZI_OK;
}

// Empties a list of either kind that ZI_CopyObjectList can fill: a container's own, through
// ZI_RemoveObject, or a separate one, by unlinking here. Objects that others still count survive
// without membership.
int ZI_DestroyObjectList(ZI_List<ZI_Object>* list)
{
    if (!list) return ZI_FAIL;
    while (ZI_Object* object = list->first) {
        const int32_t before = list->count;
        if (_ZI_TypeOf(object->parent) == ZI_TYPE_SHEET || _ZI_TypeOf(object->parent) == ZI_TYPE_HOTSPOT) {
            // Objects in a separate list also carry a parent. Comparing the lists shows whether
            // this one really is the parent's; if not, ZI_RemoveObject would work on the wrong
            // list.
            ZI_List<ZI_Object>* own = ZI_GetObjectList(object->parent);
            if (own == list) {
                ZI_RemoveObject(object, 0);
                // A drop in the count shows that the object has left the list. Without it, moving
                // on would meet the same first object again and the loop would not end.
                if (list->count < before) continue;
            }
        }
        // A list of its own (or a broken parent): unlink here and drop its references.
        _ZI_Unlink(*list, object, &ZI_Object::next, &ZI_Object::previous);
        object->flags &= ~ZI_FLAG_MEMBERSHIP;
        _ZI_ReleaseOnce(object);
    }
    return ZI_OK;
}

// ---- extents ----

int ZI_GrowHotspotExtent(ZI_Object* hotspot, const DidRect* extent)
{
    if (!hotspot || hotspot->type != ZI_TYPE_HOTSPOT || !extent) return ZI_FAIL;
    ZI_HotspotData& h = hotspot->data.hotspot;
    // Call this after the member has been linked. With a count of 1 the old extent, zero in a new
    // hotspot, is replaced and does not pull the corner to the origin.
    h.extent = h.members.count < 2 ? *extent : _ZI_UnionExtent(h.extent, *extent);
    return ZI_OK;
}

// Rebuilds the extent from the members' stored extents, which is needed after a removal because a
// union cannot be shrunk. A hotspot without members ends with a zero rectangle.
int ZI_RecomputeHotspotExtent(ZI_Object* hotspot)
{
    if (!hotspot || hotspot->type != ZI_TYPE_HOTSPOT) return ZI_FAIL;
    ZI_HotspotData& h = hotspot->data.hotspot;
    h.extent = DidRect{};
    bool first = true;
    for (ZI_Object* member = h.members.first; member; member = member->next) {
        const DidRect* e = _ZI_ExtentField(member);
        if (!e) continue;
        // The first member's extent is taken as it is. Starting from the zero rectangle would turn
        // a single member at (50, 50)-(60, 60) into (0, 0)-(60, 60).
        if (first) {
            h.extent = *e;
            first = false;
            continue;
        }
        h.extent.x1 = std::min(h.extent.x1, e->x1);
        h.extent.y1 = std::min(h.extent.y1, e->y1);
        h.extent.x2 = std::max(h.extent.x2, e->x2);
        h.extent.y2 = std::max(h.extent.y2, e->y2);
    }
    return ZI_OK;
}

// Converts sheet coordinates to world units with the sheet's stored scale and offset.
static void _ZI_ToWorld(const ZI_Sheet* sheet, DidPair* point)
{
    // Scaling comes before the offset: with scale 2 and x offset 5, a sheet x of 10 becomes 10 * 2
    // + 5 = 25.
    point->x = point->x * sheet->properties.scale + sheet->properties.xOffset;
    point->y = point->y * sheet->properties.scale + sheet->properties.yOffset;
}

// Reports the stored extent of a record, in sheet coordinates or, with toWorld, in world units.
// For a transform the result is in world units whatever toWorld says. Both corners are zeroed
// first, so they are defined on most failures too.
int ZI_GetExtent(void* object, DidPair* minimum, DidPair* maximum, int toWorld)
{
    if (!minimum || !maximum) return ZI_FAIL;
    *minimum = DidPair{};
    *maximum = DidPair{};
    const int32_t type = _ZI_TypeOf(object);
    ZI_Sheet* sheet = nullptr;
    DidRect extent{};
    switch (type) {
    case ZI_TYPE_SHEET:
        sheet = static_cast<ZI_Sheet*>(object);
        // This is where the marks left by insertion and removal are settled: the extent is
        // recomputed once, when someone needs it.
        if (sheet->flags & ZI_FLAG_EXTENT_STALE) ZI_RecomputeSheetExtent(sheet);
        extent = sheet->extent;
        break;
    case ZI_TYPE_TRANSFORM: {
        // The union of the sheets that follow it, in world units.
        ZI_Transform* transform = static_cast<ZI_Transform*>(object);
        bool first = true;
        if (transform->window)
            for (ZI_Sheet* s = transform->window->sheets.first; s; s = s->next) {
                if (s->transform != transform) continue;
                DidPair a, b;
                // Each sheet is converted with its own scale and offset before the union, since
                // sheet coordinates of different sheets cannot be compared. A transform with no
                // sheets ends with a zero extent and ZI_OK.
                if (ZI_GetExtent(s, &a, &b, 1) != ZI_OK) continue;
                const DidRect r{a.x, a.y, b.x, b.y};
                extent = first ? r : _ZI_UnionExtent(extent, r);
                first = false;
            }
        *minimum = {extent.x1, extent.y1};
        *maximum = {extent.x2, extent.y2};
        return ZI_OK;
    }
    case ZI_TYPE_WINDOW:
    case ZI_TYPE_LINK:
    case ZI_TYPE_GROUP:
    case ZI_TYPE_NGP: return ZI_OK;
    default: {
        ZI_Object* o = static_cast<ZI_Object*>(object);
        // The type is checked before the pointer is used as an object, because other records have
        // a different layout. A primitive whose separate record is missing has no extent and
        // fails.
        const DidRect* e = (type == ZI_TYPE_HOTSPOT || ZI_IsPrimitiveType(type)) ? _ZI_ExtentField(o) : nullptr;
        if (!e) return ZI_FAIL;
        extent = *e;
        sheet = _ZI_SheetOfObject(o);
    }
    }
    *minimum = {extent.x1, extent.y1};
    *maximum = {extent.x2, extent.y2};
    if (!toWorld) return ZI_OK;
    // An object outside any sheet has no scale to convert with. The call fails, but the corners
    // already hold the unconverted extent.
    if (!sheet) return ZI_FAIL;
    _ZI_ToWorld(sheet, minimum);
    _ZI_ToWorld(sheet, maximum);
    return ZI_OK;
}

int ZI_GetObjectExtent(void* object, DidPair* minimum, DidPair* maximum)
{
    return ZI_GetExtent(object, minimum, maximum, 1);
}

// With drawn 0 this gives the stored extent. Otherwise it allows for what drawing adds, such as a
// text's background box, and works out a hotspot from its members by calling itself. The stored
// extents of hotspots and texts are left as they are.
int ZI_ComputeObjectExtent(ZI_Object* object, DidRect* extent, int drawn)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!object || !extent || (object->type != ZI_TYPE_HOTSPOT && !ZI_IsPrimitiveType(object->type)))
        return ZI_Fail(ZI_ERR_WRONG_KIND);
    const DidRect* stored = _ZI_ExtentField(object);
    *extent = *stored;
    if (!drawn) return ZI_OK;
    switch (object->type) {
    case ZI_TYPE_HOTSPOT: {
        const ZI_HotspotData& h = object->data.hotspot;
        *extent = DidRect{};
        // An empty hotspot has nothing to draw, so it fails with a zero extent. In the loop below,
        // members that fail are left out of the union.
        if (!h.members.first) return ZI_FAIL;
        bool first = true;
        for (ZI_Object* member = h.members.first; member; member = member->next) {
            DidRect e{};
            if (ZI_ComputeObjectExtent(member, &e, 1) != ZI_OK) continue;
            *extent = first ? e : _ZI_UnionExtent(*extent, e);
            first = false;
        }
        return ZI_OK;
    }
    case ZI_TYPE_ARC: DID_ArcExtent(&object->data.arc, extent, 0); return ZI_OK;
    case ZI_TYPE_TEXT: {
        // The background box reaches beyond the glyphs by half the box's extra height.
        float boxHeight = 0, boxWidth = 0;
        if (DID_TextBoxSize(&object->data.text, &boxHeight, &boxWidth) == DID_OK) {
            // With a box height of 14 and characters of 10, the margin is (14 - 10) / 2 = 2 on
            // each side. A box lower than the characters gives 0, so the extent does not shrink.
            // If the box cannot be measured, the stored extent stands.
            const float margin = std::max(0.0f, (boxHeight - object->data.text.attributes.characterHeight) / 2);
            extent->x1 -= margin;
            extent->y1 -= margin;
            extent->x2 += margin;
            extent->y2 += margin;
        }
        return ZI_OK;
    }
    default: return ZI_OK;
    }
}

// ---- lists and small queries ----

ZI_List<ZI_Object>* ZI_GetObjectList(void* container)
{
    // Gives the container's own list and not a copy, so its address can be compared, as
    // ZI_CopyObjectList and ZI_DestroyObjectList do. Other records give null.
    switch (_ZI_TypeOf(container)) {
    case ZI_TYPE_SHEET: return &static_cast<ZI_Sheet*>(container)->objects;
    case ZI_TYPE_HOTSPOT: return &static_cast<ZI_Object*>(container)->data.hotspot.members;
    default: return nullptr;
    }
}

// Fills a new array from a list walked through one link member.
template <typename T>
static int _ZI_ToArray(const ZI_List<T>* list, void*** array, T* T::*next)
{
    *array = nullptr;
    if (!list->first || list->count <= 0) return 0;
    // The extra zeroed entry leaves a null after the last pointer, so the array can also be walked
    // without its count.
    void** out = static_cast<void**>(std::calloc(static_cast<size_t>(list->count) + 1, sizeof(void*)));
    if (!out) return -1;
    int n = 0;
    // The count bounds the loop as well as the chain, so the array cannot be overrun even if the
    // two disagree. The number actually written is returned.
    for (T* r = list->first; r && n < list->count; r = r->*next) out[n++] = r;
    *array = out;
    return n;
}

// Returns the number of entries, 0 with a null array for an empty list, or -1 on failure. The kind
// must match the list, since it decides which type and which chain the untyped pointer is read
// through.
int ZI_ListToArray(const void* list, void*** array, int kind)
{
    if (!list || !array) return -1;
    switch (kind) {
    case ZI_LIST_HOTSPOTS:
        return _ZI_ToArray(static_cast<const ZI_List<ZI_Object>*>(list), array, &ZI_Object::hotspotNext);
    case ZI_LIST_WINDOWS: return _ZI_ToArray(static_cast<const ZI_List<ZI_Window>*>(list), array, &ZI_Window::next);
    case ZI_LIST_SHEETS: return _ZI_ToArray(static_cast<const ZI_List<ZI_Sheet>*>(list), array, &ZI_Sheet::next);
    case ZI_LIST_RECORDS: {
        // Object lists and link lists share the layout; the first record tells which.
        const auto* objects = static_cast<const ZI_List<ZI_Object>*>(list);
        // Reading the type through ZI_Object relies on a link keeping it in the same place. An
        // empty list has no record to tell by, but then either branch returns 0.
        if (objects->first && objects->first->type == ZI_TYPE_LINK)
            return _ZI_ToArray(static_cast<const ZI_List<ZI_Link>*>(list), array, &ZI_Link::next);
        return _ZI_ToArray(objects, array, &ZI_Object::next);
    }
    case ZI_LIST_TRANSFORMS:
        return _ZI_ToArray(static_cast<const ZI_List<ZI_Transform>*>(list), array, &ZI_Transform::next);
    default: *array = nullptr; return -1;
    }
}

int ZI_GetObjectType(const void* object, int32_t* type)
{
    if (!object || !type) return ZI_FAIL;
    *type = _ZI_TypeOf(object);
    return ZI_OK;
}

// What is counted depends on the record: sheets of a window, objects of a sheet, but links and not
// members of a hotspot. Other types fail and leave *count as it was.
int ZI_GetCount(const void* object, int32_t* count)
{
    if (!object || !count) return ZI_FAIL;
    switch (_ZI_TypeOf(object)) {
    case ZI_TYPE_WINDOW: *count = static_cast<const ZI_Window*>(object)->sheets.count; return ZI_OK;
    case ZI_TYPE_SHEET: *count = static_cast<const ZI_Sheet*>(object)->objects.count; return ZI_OK;
    case ZI_TYPE_HOTSPOT: *count = static_cast<const ZI_Object*>(object)->data.hotspot.links.count; return ZI_OK;
    default: return ZI_FAIL;
    }
}

// A window is the top of the tree, so it succeeds with a null parent. For an object the parent is
// the sheet or hotspot it was put in, and it may still be set after removal.
int ZI_GetParent(const void* object, void** parent)
{
    if (!object || !parent) return ZI_FAIL;
    *parent = nullptr;
    const int32_t type = _ZI_TypeOf(object);
    switch (type) {
    case ZI_TYPE_WINDOW: return ZI_OK;
    case ZI_TYPE_SHEET: *parent = static_cast<const ZI_Sheet*>(object)->window; return ZI_OK;
    case ZI_TYPE_LINK: *parent = static_cast<const ZI_Link*>(object)->hotspot; return ZI_OK;
    case ZI_TYPE_GROUP: *parent = static_cast<const ZI_Group*>(object)->sheet; return ZI_OK;
    default:
        if (type == ZI_TYPE_HOTSPOT || ZI_IsPrimitiveType(type)) {
            *parent = static_cast<const ZI_Object*>(object)->parent;
            return ZI_OK;
        }
        return ZI_FAIL;
    }
}

// Hands out the object's own record, not a copy as ZI_GetArcData does. The caller must not free
// it, and the pointer ends with the object or its data.
int ZI_GetCellArrayData(ZI_Object* object, CellArrayData** data)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!data) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *data = nullptr;
    if (!object || object->type != ZI_TYPE_CELL_ARRAY) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *data = object->data.cellArray;
    return ZI_OK;
}

// As with ZI_GetCellArrayData, the record still belongs to the object and changes made through the
// pointer act on it directly.
int ZI_GetTileArrayData(ZI_Object* object, TileArrayData** data)
{
    ZI_SetError(ZI_ERR_NONE);
    if (!data) return ZI_Fail(ZI_ERR_MISSING_ARGUMENT);
    *data = nullptr;
    if (!object || object->type != ZI_TYPE_TILE_ARRAY) return ZI_Fail(ZI_ERR_BAD_OBJECT);
    *data = object->data.tileArray;
    return ZI_OK;
}

int ZI_SetObjectHighlight(void* object, int on, int notify)
{
    const int32_t type = _ZI_TypeOf(object);
    // Transforms, groups and NGP entries must be turned away here, because the default branch
    // below would read them as a ZI_Object, whose flags lie elsewhere.
    if (!object || type == ZI_TYPE_TRANSFORM || type == ZI_TYPE_GROUP || type == ZI_TYPE_NGP || type > 15) return ZI_FAIL;
    int32_t* flags = nullptr;
    switch (type) {
    // A window is accepted but has nothing to mark, so the call succeeds without a change.
    case ZI_TYPE_WINDOW: return ZI_OK;
    case ZI_TYPE_SHEET: flags = &static_cast<ZI_Sheet*>(object)->flags; break;
    case ZI_TYPE_LINK: flags = &static_cast<ZI_Link*>(object)->flags; break;
    default: flags = &static_cast<ZI_Object*>(object)->flags; break;
    }
    if (on) *flags |= ZI_FLAG_HOVER;
    else *flags &= ~ZI_FLAG_HOVER;
    // With notify the sheet also remembers which hotspot is highlighted. ZI_RemoveObject clears
    // that pointer when the hotspot leaves the sheet.
    if (type == ZI_TYPE_HOTSPOT && notify) {
        ZI_Object* hotspot = static_cast<ZI_Object*>(object);
        if (ZI_Sheet* sheet = _ZI_SheetOfObject(hotspot)) {
            sheet->highlightedHotspot = on ? hotspot : nullptr;
        }
    }
    return ZI_OK;
}
