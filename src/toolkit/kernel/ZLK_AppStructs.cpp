// The kernel's reader of application structures: BEGIN pushes the object a structure builds (or
// a structure marker), ATTRIBUTE fills the object on top, END pops it and puts it in place.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_TextLayout.h"
#include "toolkit/ngp/NGP_Value.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Internal.h"

// ---- members ----

static bool _ZLK_IsText(const CgmSdrNode* n) { return n && n->group == CGM_SDR_STRINGS && n->count == 1 && n->values; }
// Signed and unsigned members both pass, since both are held as int32_t words. An unsigned value
// above the int32_t range therefore reads as negative and meets the range checks of the callers.
static bool _ZLK_IsInt(const CgmSdrNode* n)
{
    return n && (n->group == CGM_SDR_SIGNED || n->group == CGM_SDR_UNSIGNED) && n->count == 1 && n->values;
}
static bool _ZLK_IsReal(const CgmSdrNode* n) { return n && n->group == CGM_SDR_REALS && n->count == 1 && n->values; }
// The count must match exactly: a point asks for 2, a length for 1 and a rectangle for 4. The
// accessors below index without checking, so a caller tests the member first.
static bool _ZLK_IsVdc(const CgmSdrNode* n, int32_t count)
{
    return n && n->group == CGM_SDR_VDCS && n->count == count && n->values;
}
// This and the two readers after it take the first value blindly. They may be called only after
// the matching _ZLK_Is test, which also rules out a null node and a null value array.
static const char* _ZLK_Text(const CgmSdrNode* n) { return static_cast<const char* const*>(n->values)[0]; }
static int32_t _ZLK_Int(const CgmSdrNode* n) { return static_cast<const int32_t*>(n->values)[0]; }
static double _ZLK_Real(const CgmSdrNode* n) { return static_cast<const double*>(n->values)[0]; }

// VDC value i of a member as a float, scaled in metric mode.
static float _ZLK_VdcAt(const PictureDescriptor* d, const CgmSdrNode* n, int32_t i)
{
    return _ZLK_Vdc(d, static_cast<const CgmVdcValue*>(n->values)[i]) * _ZLK_Metric(d);
}

// A point member through the orientation matrix and the metric factor.
static void _ZLK_VdcPoint(const PictureDescriptor* d, const CgmSdrNode* n, float* x, float* y)
{
    // Only the diagonal terms a and d are used, so the matrix can flip or scale the axes here but
    // not swap or shift them. With a = 1 and d = -1 the member (10, 20) becomes (10, -20), times
    // the metric factor.
    const DidMatrix& m = _ZLK_State().orientation;
    *x = m.a * _ZLK_VdcAt(d, n, 0);
    *y = m.d * _ZLK_VdcAt(d, n, 1);
}

// The same into a record's point (its coordinates are not aligned for a float pointer).
static void _ZLK_VdcPoint(const PictureDescriptor* d, const CgmSdrNode* n, DidPoint* point)
{
    float x = 0.0f, y = 0.0f;
    _ZLK_VdcPoint(d, n, &x, &y);
    point->x = x;
    point->y = y;
}

// Replaces a malloc'd text field by a copy; false when memory runs out.
static bool _ZLK_SetText(char** field, const char* text)
{
    // The copy is made before the old text is freed, so a failed allocation leaves the field as it
    // was. A null text is stored as an empty string, so after success the field is non-null and
    // owned by the record.
    char* copy = strdup(text ? text : "");
    if (!copy) return false;
    std::free(*field);
    *field = copy;
    return true;
}

// Relies on the records that reach the stack starting with an int32_t type word, whatever their
// struct. Markers carry 0 there, and a null record answers -1, which matches no type.
static int32_t _ZLK_TypeOf(const void* record) { return record ? *static_cast<const int32_t*>(record) : -1; }

// ---- BEGIN ----

// A new object record of a type, or null.
static ZI_Object* _ZLK_NewRecord(ZLK_LoadContext* cx, int32_t type)
{
    ZI_Object* object = nullptr;
    if (ZI_NewObjectRecord(&object, cx->objectTable, cx->objectPool, type) != ZI_OK) return nullptr;
    return object;
}

// Pushes what a structure built; a structure that cannot be built or pushed becomes the
// unknown-structure marker, so that its attributes are ignored and its END pops only the marker.
static int _ZLK_PushBuilt(void* built, void (*discard)(void*))
{
    // Once the push succeeds the stack entry stands for the object, and END or
    // _ZLK_DiscardUnfinished deals with it. After a failed push nobody else holds it, so it is
    // discarded here, unless the caller passed no discard function because the object already has
    // an owner.
    if (built && ZLK_StackPush(built)) return 1;
    if (built && discard) discard(built);
    // The marker keeps BEGIN and END paired. Without it the END of a structure that could not be
    // built would pop the enclosing sheet, hotspot or group instead.
    return ZLK_PushMarker(ZLK_MARKER_UNKNOWN);
}

// An NGP record being read: the entry the stack shows (type 13 first) and the item count that
// "NGPNumConstraintItems" announced for "NGPConstraintItems".
struct _ZLK_NgpBuild {
    // Must stay the first member: the stack holds the address of this entry, and the attribute,
    // END and discard code cast that address back to the whole _ZLK_NgpBuild.
    GroupNgpEntry entry;
    int32_t pendingCount;
};

// Takes the address of the entry, as pushed on the stack, and frees the record together with the
// build. END also calls it after a successful add, because the group has received its own copy by
// then.
static void _ZLK_FreeNgpBuild(void* built)
{
    _ZLK_NgpBuild* b = static_cast<_ZLK_NgpBuild*>(built);
    if (!b) return;
    // A record of an unknown type never got a value (its attributes stop), so its block goes
    // as an empty text record.
    if (b->entry.record && (b->entry.record->valueType < 0 || b->entry.record->valueType > 4))
        b->entry.record->valueType = NGP_TYPE_TEXT;
    // The last argument 1 releases the record block as well as its contents; _ZLK_ClearNgpValue
    // passes 0 because it goes on using the block.
    NGP_FreeRecord(b->entry.record, NGP_MASK_ALL, 1);
    delete b;
}

// These adapters give the typed free functions the void* signature that _ZLK_PushBuilt expects.
static void _ZLK_DiscardObject(void* object) { ZI_FreeObject(static_cast<ZI_Object*>(object)); }
static void _ZLK_DiscardLink(void* link) { ZI_DestroyLink(static_cast<ZI_Link*>(link)); }
static void _ZLK_DiscardGroup(void* group) { ZI_FreeGroup(static_cast<ZI_Group*>(group)); }

// ---- structures kept for the save ----

// A member of a record as the kept list holds it: owned, VDC values in sheet units (an even
// count of them read as x, y pairs through the orientation, any other count as lengths).
static void _ZLK_KeepRecord(const PictureDescriptor* d, const CgmSdrNode* n, ZLK_KeptRecord* kept, int depth = 0)
{
    // Type and group are copied before the check below, so a member without values still keeps its
    // place and kind among its siblings.
    kept->type = n->type;
    kept->group = n->group;
    // The depth limit bounds the recursion on nested records. A record deeper than 64 levels keeps
    // its type and group but loses its contents.
    if (!n->values || n->count <= 0 || depth > 64) return;
    const size_t count = size_t(n->count);
    switch (n->group) {
    case CGM_SDR_RECORDS: {
        const CgmSdrNode* members = static_cast<const CgmSdrNode*>(n->values);
        // All members are created before the recursion fills them, so the addresses handed down
        // are not moved by a later growth of the vector.
        kept->members.resize(count);
        for (size_t i = 0; i < count; ++i) _ZLK_KeepRecord(d, &members[i], &kept->members[i], depth + 1);
        break;
    }
    case CGM_SDR_SIGNED: case CGM_SDR_UNSIGNED: {
        const int32_t* words = static_cast<const int32_t*>(n->values);
        kept->words.assign(words, words + count);
        break;
    }
    case CGM_SDR_COLOURS: {
        const int32_t* words = static_cast<const int32_t*>(n->values);
        // A colour takes three words, so a member with count 2 yields six words.
        kept->words.assign(words, words + 3 * count);
        break;
    }
    case CGM_SDR_REALS: {
        const double* reals = static_cast<const double*>(n->values);
        kept->numbers.assign(reals, reals + count);
        break;
    }
    case CGM_SDR_STRINGS: {
        const char* const* texts = static_cast<const char* const*>(n->values);
        // A null string is kept as an empty one, so the number and order of the texts still match
        // the member.
        for (size_t i = 0; i < count; ++i) kept->texts.emplace_back(texts[i] ? texts[i] : "");
        break;
    }
    case CGM_SDR_VDCS: {
        const DidMatrix& m = _ZLK_State().orientation;
        // The member does not say whether its values are points or lengths, so the count decides.
        // Four values are read as x, y, x, y, with m.a applied to indexes 0 and 2 and m.d to 1 and
        // 3; three values are taken as lengths and get the metric factor alone.
        const bool pairs = count % 2 == 0;
        for (size_t i = 0; i < count; ++i) {
            const double v = _ZLK_VdcAt(d, n, int32_t(i));
            kept->numbers.push_back(pairs ? v * (i % 2 ? m.d : m.a) : v);
        }
        break;
    }
    default:
        break;
    }
}

// The structure begun is one the kernel passes over (its marker was pushed): it is kept.
static void _ZLK_KeepBegin(ZLK_LoadContext* cx, const CgmBegApsParams* p)
{
    // The strings are copied because the element outlives the callback parameters. Attributes and
    // END are kept as separate elements in the order they arrive, so the structure can be followed
    // again from the sequence.
    ZLK_KeptElement e;
    e.kind = ZLK_KEPT_BEGAPS;
    e.element = CGM_ELEM_BEGAPS;
    e.identifier = p->identifier ? p->identifier : "";
    e.type = p->type ? p->type : "";
    e.inheritance = p->inheritance;
    ZLK_KeepStructureElement(cx, std::move(e));
}

static int _ZLK_BeginStructureOf(ZLK_LoadContext* cx, const void* params);

// Lets _ZLK_BeginStructureOf choose what to push, then looks at the stack to see whether the
// result was the unknown-structure marker. Checking here, at one place, covers unknown types as
// well as known types that could not be built or stood in the wrong container.
int ZLK_BeginStructure(const CgmCallbackHeader* header, const void* params)
{
    ZLK_LoadContext* cx = _ZLK_Context(header);
    // The depth is needed because the inner function also answers 1 when it pushes nothing, for
    // example on an empty stack. Without the comparison, an unknown marker left by an outer
    // structure could be mistaken for the one of this BEGIN.
    const size_t depth = _ZLK_State().stack.size();
    const int answer = _ZLK_BeginStructureOf(cx, params);
    if (answer && cx && params && _ZLK_State().stack.size() > depth && ZLK_MarkerKind(ZLK_StackTop()) == ZLK_MARKER_UNKNOWN) {
        // Running out of memory here costs only the kept element. The marker is already on the
        // stack, so the load goes on and the matching END still has something to pop.
        try {
            _ZLK_KeepBegin(cx, static_cast<const CgmBegApsParams*>(params));
        } catch (const std::bad_alloc&) {
        }
    }
    return answer;
}

// Chooses what a structure type pushes. Nearly every path past the first check ends in a push,
// either of an object or of a marker, so that the END that follows pops its own entry. Objects
// that depend on a container check what is on top: a link needs a hotspot, an NGP record a group,
// and a colour table the sheet itself.
static int _ZLK_BeginStructureOf(ZLK_LoadContext* cx, const void* params)
{
    if (!cx || !params || !ZLK_StackTop()) return 1;
    const CgmBegApsParams* p = static_cast<const CgmBegApsParams*>(params);
    const char* type = p->type ? p->type : "";
    const char* identifier = p->identifier ? p->identifier : "";
    ZI_Sheet* sheet = _ZLK_Sheet(cx);
    void* top = ZLK_StackTop();
    // Tested apart from the type word, so that a marker is not treated as a hotspot or group by
    // the checks below.
    const bool markerOnTop = ZLK_MarkerKind(top) != 0;

    if (std::strcmp(type, "Hotspot") == 0) {
        ZI_Object* hotspot = sheet ? _ZLK_NewRecord(cx, ZI_TYPE_HOTSPOT) : nullptr;
        if (hotspot) {
            // A hotspot is active unless an "IsActive" attribute says otherwise.
            hotspot->data.hotspot.info.active = 1;
            // The parent is set now although the hotspot joins the sheet only at its END.
            // Structures that end inside it go through _ZLK_InsertLikePrimitive, which refuses a
            // hotspot whose parent is not a sheet.
            hotspot->parent = sheet;
            // The structure's identifier becomes the object name. A hotspot that cannot be named
            // is dropped, and its structure becomes an unknown one through the null passed on
            // below.
            if (ZI_SetObjectName(hotspot, identifier) != ZI_OK) {
                ZI_FreeObject(hotspot);
                hotspot = nullptr;
            }
        }
        return _ZLK_PushBuilt(hotspot, &_ZLK_DiscardObject);
    }
    if (std::strcmp(type, "Link") == 0) {
        ZI_Link* link = nullptr;
        if (!markerOnTop && _ZLK_TypeOf(top) == ZI_TYPE_HOTSPOT) {
            // LinkInfo wants a non-const pointer, hence the cast; the second field, the actions,
            // stays null until an "Actions" attribute fills it.
            LinkInfo info{const_cast<char*>(identifier), nullptr};
            link = ZI_NewLink(&info);
            // The link is attached at BEGIN, not at END, so its attributes fill a link the hotspot
            // already owns, and its END has nothing left to do.
            if (link && ZI_AddLink(static_cast<ZI_Object*>(top), link) != ZI_OK) {
                ZI_DestroyLink(link);
                link = nullptr;
            }
        }
        // A link already sits in its hotspot: only the push can still fail, and then the link stays.
        return _ZLK_PushBuilt(link, nullptr);
    }
    if (std::strcmp(type, "Callout") == 0) {
        ZI_Object* callout = _ZLK_NewRecord(cx, ZI_TYPE_CALLOUT);
        // Until data is stored in the object the two allocations are separate. That is why the
        // failure path below frees each on its own, while after the assignment freeing the object
        // is enough.
        CalloutData* data = static_cast<CalloutData*>(DID_Alloc(sizeof(CalloutData), __FILE__, __LINE__));
        if (callout && data && (data->secondText = DID_StrDup(identifier)) != nullptr) {
            // Defaults for a callout without attributes: arrow type 0, arrow size 1 and bubble
            // type 0. _ZLK_CalloutAttribute later replaces them one field at a time.
            data->callout = CalloutAttributes{0, 1.0f, 0};
            callout->data.callout = data;
            return _ZLK_PushBuilt(callout, &_ZLK_DiscardObject);
        }
        if (data) DID_FreeCallout(data, 1);
        if (callout) ZI_FreeObject(callout);
        return _ZLK_PushBuilt(nullptr, nullptr);
    }
    if (std::strcmp(type, "PM_ColorTable") == 0) {
        // The colour table is accepted only directly in the sheet. Anywhere else it gets the
        // unknown marker, so its colours are kept for the save but do not change the sheet's
        // table.
        if (sheet && top == sheet) return ZLK_PushColorTableMarker(sheet);
        return ZLK_PushMarker(ZLK_MARKER_UNKNOWN);
    }
    if (std::strcmp(type, "PM_TextBlock") == 0) return _ZLK_PushBuilt(_ZLK_NewRecord(cx, ZI_TYPE_TEXT), &_ZLK_DiscardObject);
    if (std::strcmp(type, "Polygon") == 0) return _ZLK_PushBuilt(_ZLK_NewRecord(cx, ZI_TYPE_POLYGON), &_ZLK_DiscardObject);
    if (std::strcmp(type, "PM_DefineGroup") == 0) {
        // The group knows its sheet but is not yet in the sheet's list; that happens at END, when
        // its name can be checked. Until then it belongs to the stack entry.
        return _ZLK_PushBuilt(sheet ? ZI_NewGroup(sheet) : nullptr, &_ZLK_DiscardGroup);
    }
    if (std::strcmp(type, "SheetData") == 0) return ZLK_PushMarker(ZLK_MARKER_SHEET_DATA);
    if (std::strcmp(type, "UserData") == 0) {
        // Needs no container of its own: the data is reported against the last object inserted. If
        // even the marker cannot be pushed the callback is not told of a start, so it sees no
        // start without an entry to end it.
        if (!ZLK_PushMarker(ZLK_MARKER_USER_DATA)) return 0;
        if (cx->userData) {
            const char* values[1] = {identifier};
            // Kind 2 means texts, here a single one, the identifier. The array lives on this
            // function's stack, so the callback must copy what it wants to keep.
            const ZLK_UserDataRecord record{2, 1, values};
            cx->userData(cx->lastObject, "PM_BEGIN_STRUCTURE", &record);
        }
        return 1;
    }
    if (std::strcmp(type, "NGP") == 0) {
        _ZLK_NgpBuild* built = nullptr;
        if (!markerOnTop && _ZLK_TypeOf(top) == ZI_TYPE_GROUP) {
            // The parentheses zero the whole build, so pendingCount starts at 0 and constraint
            // items are ignored until a count has been announced.
            built = new (std::nothrow) _ZLK_NgpBuild();
            if (built) {
                built->entry.type = ZI_TYPE_NGP;
                // Remembered so that END can check that the record is closing inside the same
                // group it was opened in.
                built->entry.group = static_cast<ZI_Group*>(top);
                built->entry.record = NGP_NewRecord();
                if (!built->entry.record) {
                    delete built;
                    built = nullptr;
                }
            }
        }
        return _ZLK_PushBuilt(built ? &built->entry : nullptr, &_ZLK_FreeNgpBuild);
    }
    (void)_ZLK_DiscardLink;
    return ZLK_PushMarker(ZLK_MARKER_UNKNOWN);
}

// ---- ATTRIBUTE ----

static int _ZLK_HotspotAttribute(ZLK_LoadContext* cx, ZI_Object* hotspot, const char* name, const CgmSdrNode* n)
{
    HotspotInfo& info = hotspot->data.hotspot.info;
    ZI_Sheet* sheet = _ZLK_Sheet(cx);
    const PictureDescriptor* d = sheet ? sheet->pictureDescriptor : nullptr;
    if (std::strcmp(name, "Description") == 0 && _ZLK_IsText(n)) return _ZLK_SetText(&info.description, _ZLK_Text(n));
    if (std::strcmp(name, "ButtonTitle") == 0 && _ZLK_IsText(n)) return _ZLK_SetText(&info.buttonTitle, _ZLK_Text(n));
    if (std::strcmp(name, "ButtonXY") == 0 && _ZLK_IsVdc(n, 2)) {
        _ZLK_VdcPoint(d, n, &info.buttonX, &info.buttonY);
        return 1;
    }
    if (std::strcmp(name, "DisplayMode") == 0 && _ZLK_IsInt(n)) {
        const int32_t v = _ZLK_Int(n);
        // Only 0 and 1 are stored; other values fall back to 0, so a mode of 5 reads as 0.
        // "ButtonLoc" below does the same for values outside 0 to 9.
        info.displayMode = v == 0 || v == 1 ? v : 0;
        return 1;
    }
    if (std::strcmp(name, "ButtonLoc") == 0 && _ZLK_IsInt(n)) {
        const int32_t v = _ZLK_Int(n);
        info.word = v >= 0 && v <= 9 ? v : 0;
        return 1;
    }
    if (std::strcmp(name, "IsActive") == 0) {
        if (_ZLK_IsInt(n)) info.active = _ZLK_Int(n) != 0 ? 1 : 0;
        return 1;
    }
    if (std::strcmp(name, "HotspotColor") == 0 && _ZLK_IsText(n)) {
        const char* colour = _ZLK_Text(n);
        ColorEntry* entry = nullptr;
        // The word "native" needs no table entry. Any other name must be found in the sheet's
        // colour table, so the colour table structure has to come before the hotspots that use its
        // names.
        if (std::strcmp(colour, "native") != 0 &&
            !(sheet && sheet->colorTable && DID_FindColorByName(sheet->colorTable, colour, &entry))) {
            // The message has always come out in two parts, the second repeating "exist".
            std::fprintf(stderr, "[_ZLK_HandleHotspotAttr] Hotspot color \"%s\" doesn't exist in color table", colour);
            std::fprintf(stderr, " exist, using native.\n");
            colour = "native";
        }
        return _ZLK_SetText(&info.colorName, colour);
    }
    return 0;
}

// Changes one field of a local copy and lets the mask tell DID_CopyCalloutAttributes which field
// to take over: 1 for the arrow type, 2 for the arrow size, 4 for the bubble type. The other
// fields of the callout stay as earlier attributes left them.
static int _ZLK_CalloutAttribute(ZLK_LoadContext* cx, ZI_Object* object, const char* name, const CgmSdrNode* n)
{
    CalloutData* data = object->data.callout;
    if (!data) return 0;
    const PictureDescriptor* d = _ZLK_SheetDescriptor(cx);
    CalloutAttributes value = data->callout;
    uint32_t mask = 0;
    if (std::strcmp(name, "CalloutArrowType") == 0) {
        if (!_ZLK_IsInt(n)) return 0;
        const int32_t v = _ZLK_Int(n);
        value.arrowType = v >= 0 && v <= 6 ? v : 0;
        mask = 1;
    } else if (std::strcmp(name, "CalloutArrowSize") == 0) {
        // The size may come as a VDC length, which gets the metric factor, or as a plain real,
        // which is used as it stands. Any other member sets it to 1, unlike the two type
        // attributes, which refuse a wrong member.
        value.arrowSize = _ZLK_IsVdc(n, 1) ? _ZLK_VdcAt(d, n, 0)
                          : _ZLK_IsReal(n) ? static_cast<float>(_ZLK_Real(n))
                                           : 1.0f;
        mask = 2;
    } else if (std::strcmp(name, "CalloutBubbleType") == 0) {
        if (!_ZLK_IsInt(n)) return 0;
        const int32_t v = _ZLK_Int(n);
        value.bubbleType = v >= 0 && v <= 2 ? v : 0;
        mask = 4;
    } else {
        return 0;
    }
    return DID_CopyCalloutAttributes(&data->callout, &value, mask) ? 1 : 0;
}

// Works like the callout attributes: one field of a copy is set and the mask names it, from 1 for
// the centre up to 16 for the number of sides. An unknown name or a wrong member type answers 0
// before anything is copied.
static int _ZLK_PolygonAttribute(ZLK_LoadContext* cx, ZI_Object* object, const char* name, const CgmSdrNode* n)
{
    PolygonData& polygon = object->data.polygon;
    const PictureDescriptor* d = _ZLK_SheetDescriptor(cx);
    PolygonData value = polygon;
    uint32_t mask = 0;
    if (std::strcmp(name, "PolygonCenterPoint") == 0 && _ZLK_IsVdc(n, 2)) {
        _ZLK_VdcPoint(d, n, &value.centre);
        mask = 1;
    } else if (std::strcmp(name, "PolygonFilletRadius") == 0 && _ZLK_IsVdc(n, 1)) {
        value.filletRadius = _ZLK_VdcAt(d, n, 0);
        mask = 2;
    } else if (std::strcmp(name, "PolygonRadius") == 0 && _ZLK_IsVdc(n, 1)) {
        value.radius = _ZLK_VdcAt(d, n, 0);
        mask = 4;
    } else if (std::strcmp(name, "PolygonRotation") == 0 && _ZLK_IsReal(n)) {
        value.rotation = static_cast<float>(_ZLK_Real(n));
        mask = 8;
    } else if (std::strcmp(name, "PolygonNumSides") == 0 && _ZLK_IsInt(n)) {
        value.sides = _ZLK_Int(n);
        // The upper limit keeps a damaged file from asking for a huge polygon. Zero passes here,
        // but END refuses a polygon without sides.
        if (value.sides < 0 || value.sides > 100000) return 0;
        mask = 16;
    } else {
        return 0;
    }
    // The copy made above shares the vertex pointer with the polygon. It is cleared so that the
    // source of the copy does not offer an array that the polygon itself owns.
    value.vertices = nullptr;
    return DID_CopyPolygonGeometry(&polygon, &value, mask) ? 1 : 0;
}

// Accepts each value in a typed form and in a text form, since files may carry either. A text that
// does not parse is passed over with answer 1 and leaves the earlier value in place, and unknown
// names are ignored in the same way.
static int _ZLK_TextBlockAttribute(ZLK_LoadContext* cx, ZI_Object* object, const char* name, const CgmSdrNode* n)
{
    // An attribute after lines applies to the block as those lines made it.
    if (!_ZLK_SettleTextBlock(object)) return 0;
    TextData& text = object->data.text;
    const PictureDescriptor* d = _ZLK_SheetDescriptor(cx);
    if (std::strcmp(name, "TextBlockInterlineSpacing") == 0) {
        if (_ZLK_IsReal(n)) {
            text.attributes.yAdvance = static_cast<float>(_ZLK_Real(n));
            return 1;
        }
        if (!_ZLK_IsText(n)) return 0;
        const char* s = _ZLK_Text(n);
        double v = 0;
        // The spacing is assigned only when the parse succeeds, so a malformed text keeps the
        // spacing the block already has.
        if (_ZLK_ParseFloat(s, &v)) text.attributes.yAdvance = static_cast<float>(v);
        return 1;
    }
    if (std::strcmp(name, "TextBlockSurrounder") == 0) {
        if (_ZLK_IsVdc(n, 4)) {
            text.extent = DidRect{_ZLK_VdcAt(d, n, 0), _ZLK_VdcAt(d, n, 1), _ZLK_VdcAt(d, n, 2), _ZLK_VdcAt(d, n, 3)};
            return 1;
        }
        if (!_ZLK_IsText(n)) return 0;
        const char* s = _ZLK_Text(n);
        // All four numbers are read before the extent is touched; each parse moves s past the
        // number it read. A text such as "0 0 50" stops at the fourth and leaves the old rectangle
        // whole.
        double v[4];
        for (double& x : v)
            if (!_ZLK_ParseFloat(s, &x)) return 1;
        text.extent = DidRect{float(v[0]), float(v[1]), float(v[2]), float(v[3])};
        return 1;
    }
    if (std::strcmp(name, "TextBlockLocation") == 0) {
        if (_ZLK_IsVdc(n, 2)) {
            _ZLK_VdcPoint(d, n, &text.position);
            return 1;
        }
        if (!_ZLK_IsText(n)) return 0;
        const char* s = _ZLK_Text(n);
        double x = 0, y = 0;
        // Both coordinates must parse, so the position is not left with a new x and an old y.
        // Numbers from the text form are stored as read, without the orientation and metric factor
        // that the VDC form gets.
        if (_ZLK_ParseFloat(s, &x) && _ZLK_ParseFloat(s, &y)) {
            text.position.x = float(x);
            text.position.y = float(y);
        }
        return 1;
    }
    if (std::strcmp(name, "TextBlockJustification") == 0) {
        long v = 0;
        if (_ZLK_IsInt(n)) {
            v = _ZLK_Int(n);
        } else if (_ZLK_IsText(n)) {
            const char* s = _ZLK_Text(n);
            if (!_ZLK_ParseLong(s, &v)) return 1;
        } else {
            return 1;
        }
        // Alignment codes run from 0 to 8; a code such as 12 becomes 0.
        text.attributes.alignmentCode = v >= 0 && v <= 8 ? static_cast<int32_t>(v) : 0;
        return 1;
    }
    return 1;
}

// Only "GroupName" and "GroupCommand" are known. Members with integer values, or with a count
// other than one, are refused with 0; other single members that are not text are passed over with
// 1.
static int _ZLK_GroupAttribute(ZI_Group* group, const char* name, const CgmSdrNode* n)
{
    if (!n || n->count != 1 || n->group == CGM_SDR_SIGNED || n->group == CGM_SDR_UNSIGNED) return 0;
    GroupInfo info{};
    uint32_t mask = 0;
    if (std::strcmp(name, "GroupName") == 0) {
        mask = ZI_GROUP_NAME;
    } else if (std::strcmp(name, "GroupCommand") == 0) {
        mask = ZI_GROUP_COMMAND;
    } else {
        return 0;
    }
    if (!_ZLK_IsText(n)) return 1;
    // Both fields point at the same text for the moment; the mask decides below which one is
    // copied into the group. The cast is harmless because _ZLK_SetText only reads the text.
    info.name = info.command = const_cast<char*>(_ZLK_Text(n));
    // A name another group of the sheet already has is caught at END, as a duplicate.
    if (mask == ZI_GROUP_NAME) return _ZLK_SetText(&group->info.name, info.name) ? 1 : 0;
    return _ZLK_SetText(&group->info.command, info.command) ? 1 : 0;
}

// "PM_NamedColor": a name (blanks allowed) followed by three integers. An entry that is too
// long or malformed is passed over, so that one bad colour does not lose the drawing.
static int _ZLK_NamedColour(ZI_Sheet* sheet, const char* name, const CgmSdrNode* n)
{
    if (std::strcmp(name, "PM_NamedColor") != 0 || !_ZLK_IsText(n)) return 0;
    if (!sheet || !sheet->colorTable) return 0;
    const std::string text = _ZLK_Text(n);
    // The limit covers the whole text, numbers included, not the name alone.
    if (text.size() > 128) return 1;
    long rgb[3] = {0, 0, 0};
    size_t end = text.size();
    // Counts down so that the last word lands in rgb[2], which is blue, and the first of the three
    // in rgb[0].
    for (int i = 2; i >= 0; --i) {
        while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
        size_t begin = end;
        while (begin > 0 && text[begin - 1] != ' ' && text[begin - 1] != '\t') --begin;
        if (begin == end) return 1;
        const std::string word = text.substr(begin, end - begin);
        const char* w = word.c_str();
        // The parse must use up the whole word: *w is then the terminating zero. A word like "12x"
        // leaves the x behind and the entry is passed over.
        if (!_ZLK_ParseLong(w, &rgb[i]) || *w) return 1;
        end = begin;
    }
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    size_t first = 0;
    while (first < end && (text[first] == ' ' || text[first] == '\t')) ++first;
    // Three numbers without a name leave nothing between the ends, and the entry is ignored.
    if (first >= end) return 1;
    const std::string colour = text.substr(first, end - first);
    // Out-of-range components are clamped, not refused: 300 becomes 255 and -5 becomes 0.
    for (long& c : rgb) c = c < 0 ? 0 : c > 255 ? 255 : c;
    ColorEntry* entry = nullptr;
    if (DID_FindColorByName(sheet->colorTable, colour.c_str(), &entry))
        return DID_SetColorRGB(sheet->colorTable, entry, int(rgb[0]), int(rgb[1]), int(rgb[2])) ? 1 : 0;
    return DID_AddColor(sheet->colorTable, int(rgb[0]), int(rgb[1]), int(rgb[2]), colour.c_str(), &entry) ? 1 : 0;
}

// Frees the value part of a record by its current type and empties it.
static void _ZLK_ClearNgpValue(NgpRecord* r)
{
    // The free must come first, while valueType still tells which pointers the union holds.
    // Zeroing it afterwards gives the next type null pointers and zero counts, where it would
    // otherwise take leftover bytes for its own fields.
    NGP_FreeRecord(r, NGP_MASK_VALUE | NGP_MASK_CONSTRAINT | NGP_MASK_ITEMS, 0);
    std::memset(static_cast<void*>(&r->value), 0, sizeof r->value);
}

// A malloc'd array of count values read by get, or null (count 0 or no memory).
template <typename T, typename Get>
static T* _ZLK_Items(int32_t count, Get get)
{
    if (count <= 0) return nullptr;
    T* items = static_cast<T*>(std::calloc(size_t(count), sizeof(T)));
    if (!items) return nullptr;
    for (int32_t i = 0; i < count; ++i) {
        if (!get(i, &items[i])) {
            std::free(items);
            return nullptr;
        }
    }
    return items;
}

// Fills the record step by step and depends on order. The template type must come before the
// values, because it selects the union member and empties it, and "NGPNumConstraintItems" must
// come before "NGPConstraintItems", whose length is checked against it. Unusable members are
// mostly passed over with 1.
static int _ZLK_NgpAttribute(_ZLK_NgpBuild* b, const char* name, const CgmSdrNode* n)
{
    NgpRecord* r = b->entry.record;
    if (!r) return 0;
    if (std::strcmp(name, "NGPName") == 0) {
        if (_ZLK_IsText(n)) {
            // At most 255 characters: longer names are cut.
            std::strncpy(r->name, _ZLK_Text(n), NGP_NAME_SIZE - 1);
            r->name[NGP_NAME_SIZE - 1] = '\0';
        }
        return 1;
    }
    if (std::strcmp(name, "NGPTemplateType") == 0) {
        if (_ZLK_IsInt(n)) {
            // The value part is a union: empty it under its old type before the type changes.
            _ZLK_ClearNgpValue(r);
            r->valueType = _ZLK_Int(n);
            // A count announced for the old type must not be applied to items of the new one.
            b->pendingCount = 0;
        }
        return 1;
    }
    if (std::strcmp(name, "NGPValueIndicator") == 0) {
        if (_ZLK_IsInt(n)) r->valueSet = _ZLK_Int(n);
        return 1;
    }
    const int32_t type = r->valueType;
    // Name, template type and value indicator are handled above, so they work before the type is
    // known. Everything below needs a valid union member and is refused without one.
    if (type < 0 || type > 4) return 0;
    const bool items = std::strcmp(name, "NGPConstraintItems") == 0;
    if (type == NGP_TYPE_ACTION) {
        if (std::strcmp(name, "NGPValue") == 0 && _ZLK_IsText(n)) {
            // Copy first, free second: if memory runs out the record keeps its former text.
            char* copy = strdup(_ZLK_Text(n));
            if (copy) {
                std::free(r->value.action.text);
                r->value.action.text = copy;
            }
        } else if (std::strcmp(name, "NGPActionEventType") == 0 && _ZLK_IsInt(n)) {
            r->value.action.eventIndex = _ZLK_Int(n);
        }
        return 1;
    }
    // The constraint fields sit at the same place for the four other types only by name, so
    // each type is handled on its own.
    int32_t* constraint = type == NGP_TYPE_TEXT      ? &r->value.text.constraint
                          : type == NGP_TYPE_INTEGER ? &r->value.integer.constraint
                          : type == NGP_TYPE_NUMBER  ? &r->value.number.constraint
                                                     : &r->value.point.constraint;
    if (std::strcmp(name, "NGPConstraintType") == 0) {
        if (_ZLK_IsInt(n)) *constraint = _ZLK_Int(n);
        return 1;
    }
    if (std::strcmp(name, "NGPNumConstraintItems") == 0) {
        const int32_t count = _ZLK_IsInt(n) ? _ZLK_Int(n) : 0;
        // Counts that are negative, zero or above 1000000 become 0, which makes the item branches
        // below skip the list.
        b->pendingCount = count > 0 && count <= 1000000 ? count : 0;
        return 1;
    }
    const bool value = std::strcmp(name, "NGPValue") == 0;
    if (!value && !items) return 1;
    const int32_t count = b->pendingCount;
    switch (type) {
    case NGP_TYPE_TEXT:
        if (value && _ZLK_IsText(n)) {
            char* copy = strdup(_ZLK_Text(n));
            if (copy) {
                std::free(r->value.text.value);
                r->value.text.value = copy;
            }
        } else if (items && n && n->group == CGM_SDR_STRINGS && n->values && n->count == count && count > 0) {
            const char* const* texts = static_cast<const char* const*>(n->values);
            char** list = _ZLK_Items<char*>(count, [&](int32_t i, char** out) {
                *out = strdup(texts[i] ? texts[i] : "");
                return *out != nullptr;
            });
            if (list || count == 0) {
                // The old list is released through the record before the new pointer replaces it,
                // since the free function needs the old pointer and count. The other types follow
                // the same order.
                NGP_FreeRecord(r, NGP_MASK_ITEMS, 0);
                r->value.text.items = list;
                r->value.text.itemCount = list ? count : 0;
            }
        }
        return 1;
    case NGP_TYPE_INTEGER:
        if (value && _ZLK_IsInt(n)) {
            r->value.integer.value = _ZLK_Int(n);
        } else if (items && n && n->group == CGM_SDR_SIGNED && n->values && n->count == count && count > 0) {
            const int32_t* v = static_cast<const int32_t*>(n->values);
            int32_t* list = _ZLK_Items<int32_t>(count, [&](int32_t i, int32_t* out) {
                *out = v[i];
                return true;
            });
            if (list) {
                NGP_FreeRecord(r, NGP_MASK_ITEMS, 0);
                r->value.integer.items = list;
                r->value.integer.itemCount = count;
            }
        }
        return 1;
    case NGP_TYPE_NUMBER:
        if (value && _ZLK_IsReal(n)) {
            r->value.number.value = static_cast<float>(_ZLK_Real(n));
        } else if (items && n && n->group == CGM_SDR_REALS && n->values && n->count == count && count > 0) {
            const double* v = static_cast<const double*>(n->values);
            float* list = _ZLK_Items<float>(count, [&](int32_t i, float* out) {
                *out = static_cast<float>(v[i]);
                return true;
            });
            if (list) {
                NGP_FreeRecord(r, NGP_MASK_ITEMS, 0);
                r->value.number.items = list;
                r->value.number.itemCount = count;
            }
        }
        return 1;
    default:  // point
        // A point value is a member of two reals, x then y.
        if (value && n && n->group == CGM_SDR_REALS && n->count == 2 && n->values) {
            const double* v = static_cast<const double*>(n->values);
            r->value.point.x = static_cast<float>(v[0]);
            r->value.point.y = static_cast<float>(v[1]);
        } else if (items && n && n->group == CGM_SDR_REALS && n->values && count > 0 &&
                   static_cast<int64_t>(n->count) == 2 * static_cast<int64_t>(count)) {
            const double* v = static_cast<const double*>(n->values);
            NgpPoint* list = _ZLK_Items<NgpPoint>(count, [&](int32_t i, NgpPoint* out) {
                *out = NgpPoint{static_cast<float>(v[2 * i]), static_cast<float>(v[2 * i + 1])};
                return true;
            });
            if (list) {
                NGP_FreeRecord(r, NGP_MASK_ITEMS, 0);
                r->value.point.items = list;
                r->value.point.itemCount = count;
            }
        }
        return 1;
    }
}

// A "UserData" attribute handed to the load's callback as integers, reals or texts.
static int _ZLK_UserDataAttribute(ZLK_LoadContext* cx, const char* name, const CgmSdrNode* n)
{
    if (!cx->userData || !n || n->count < 0 || (n->count > 0 && !n->values)) return 1;
    ZLK_UserDataRecord record{0, n->count, n->values};
    switch (n->group) {
    case CGM_SDR_SIGNED: return cx->userData(cx->lastObject, name, &record);
    case CGM_SDR_REALS: record.kind = 1; return cx->userData(cx->lastObject, name, &record);
    case CGM_SDR_STRINGS: record.kind = 2; return cx->userData(cx->lastObject, name, &record);
    case CGM_SDR_VDCS: {
        const PictureDescriptor* d = _ZLK_SheetDescriptor(cx);
        const CgmVdcValue* v = static_cast<const CgmVdcValue*>(n->values);
        const float factor = _ZLK_Metric(d);
        try {
            // In a picture with real VDC the values go out as reals, kind 1; otherwise they are
            // sent as integers, kind 0. The metric factor applies in both cases, and the integer
            // form drops the fraction after scaling: 7 times 0.5 gives 3.
            if (d && d->vdcType == 1) {
                std::vector<double> values(size_t(n->count));
                for (int32_t i = 0; i < n->count; ++i) values[size_t(i)] = v[i].real * factor;
                record = ZLK_UserDataRecord{1, n->count, values.data()};
                return cx->userData(cx->lastObject, name, &record);
            }
            std::vector<int32_t> values(size_t(n->count));
            for (int32_t i = 0; i < n->count; ++i)
                values[size_t(i)] = static_cast<int32_t>(static_cast<double>(v[i].integer) * factor);
            record = ZLK_UserDataRecord{0, n->count, values.data()};
            return cx->userData(cx->lastObject, name, &record);
        } catch (...) {
            return 0;
        }
    }
    default:
        return 1;  // nested members, unsigned integers and colours fill no record
    }
}

// Passes the attribute on by what is on top of the stack. Type 0 is a marker, whose kind decides;
// any other type is an object under construction. An empty stack answers 1, so attributes outside
// any structure are ignored.
int ZLK_StructureAttribute(const CgmCallbackHeader* header, const void* params)
{
    ZLK_LoadContext* cx = _ZLK_Context(header);
    void* top = ZLK_StackTop();
    if (!top) return 1;
    if (!cx || !params) return 0;
    const CgmApsAttrParams* p = static_cast<const CgmApsAttrParams*>(params);
    const char* name = p->type ? p->type : "";
    const CgmSdrNode* n = p->sdr;
    const int32_t kind = ZLK_MarkerKind(top);
    const int32_t type = _ZLK_TypeOf(top);
    if (type == 0) {
        switch (kind) {
        case ZLK_MARKER_UNKNOWN:
            try {
                ZLK_KeptElement e;
                e.kind = ZLK_KEPT_APSATTR;
                e.element = CGM_ELEM_APSATTR;
                e.type = name;
                // The member tree is copied in full, because the parser's nodes are not the kept
                // list's to hold. An attribute without a member is kept with an empty record.
                if (n) _ZLK_KeepRecord(_ZLK_SheetDescriptor(cx), n, &e.record);
                ZLK_KeepStructureElement(cx, std::move(e));
            } catch (const std::bad_alloc&) {
            }
            return 1;
        case ZLK_MARKER_COLOR_TABLE:
            return _ZLK_NamedColour(static_cast<ZLK_StructureMarker*>(top)->sheet, name, n);
        case ZLK_MARKER_USER_DATA:
            return _ZLK_UserDataAttribute(cx, name, n);
        case ZLK_MARKER_SHEET_DATA: {
            ZI_Sheet* sheet = _ZLK_Sheet(cx);
            if (!sheet) return 0;
            if (!_ZLK_IsText(n)) return 1;
            const char* value = _ZLK_Text(n);
            if (std::strcmp(name, "SheetType") == 0) {
                // "Redline" is the one sheet type taken from here; other values leave the type
                // unchanged and still answer 1.
                if (std::strcmp(value, "Redline") == 0) sheet->properties.sheetType = ZI_SHEET_REDLINE;
                return 1;
            }
            // The three text properties differ only in the field they fill, so the name picks a
            // pointer to the field and one call replaces the text.
            char** field = std::strcmp(name, "SheetCreator") == 0       ? &sheet->properties.creator
                           : std::strcmp(name, "SheetDate") == 0        ? &sheet->properties.date
                           : std::strcmp(name, "SheetDescription") == 0 ? &sheet->properties.description
                                                                        : nullptr;
            if (!field) return 1;
            return _ZLK_SetText(field, value) ? 1 : 0;
        }
        default:
            std::printf("[ZLK_StructureAttribute] Can't get markerdata\n");
            std::fflush(stdout);
            return 0;
        }
    }
    switch (type) {
    case ZI_TYPE_HOTSPOT: return _ZLK_HotspotAttribute(cx, static_cast<ZI_Object*>(top), name, n);
    case ZI_TYPE_LINK: {
        if (std::strcmp(name, "Actions") != 0 || !_ZLK_IsText(n)) return 0;
        return _ZLK_SetText(&static_cast<ZI_Link*>(top)->info.actions, _ZLK_Text(n)) ? 1 : 0;
    }
    case ZI_TYPE_CALLOUT: return _ZLK_CalloutAttribute(cx, static_cast<ZI_Object*>(top), name, n);
    case ZI_TYPE_TEXT: return _ZLK_TextBlockAttribute(cx, static_cast<ZI_Object*>(top), name, n);
    case ZI_TYPE_GROUP: return _ZLK_GroupAttribute(static_cast<ZI_Group*>(top), name, n);
    case ZI_TYPE_POLYGON: return _ZLK_PolygonAttribute(cx, static_cast<ZI_Object*>(top), name, n);
    // The stack shows the entry, which is the first member of the build, so its address is also
    // the address of the build.
    case ZI_TYPE_NGP: return _ZLK_NgpAttribute(reinterpret_cast<_ZLK_NgpBuild*>(top), name, n);
    default:
        std::printf("[ZLK_StructureAttribute] Illegal object class\n");
        std::fflush(stdout);
        return 0;
    }
}

// Frees a structure still under construction when the load ends inside it: it was never put in
// its place, so nothing else owns it. Links belong to their hotspot, tile arrays to their sheet.
void _ZLK_DiscardUnfinished(void* container)
{
    // Markers own no object that would need freeing here.
    if (!container || ZLK_MarkerKind(container)) return;
    switch (_ZLK_TypeOf(container)) {
    case ZI_TYPE_TEXT:
        // Lines still pending in a text block are settled first, so that the free below sees the
        // block in its finished form.
        _ZLK_SettleTextBlock(static_cast<ZI_Object*>(container));
        ZI_FreeObject(static_cast<ZI_Object*>(container));
        break;
    case ZI_TYPE_HOTSPOT: case ZI_TYPE_CALLOUT: case ZI_TYPE_POLYGON:
        ZI_FreeObject(static_cast<ZI_Object*>(container));
        break;
    case ZI_TYPE_GROUP:
        ZI_FreeGroup(static_cast<ZI_Group*>(container));
        break;
    case ZI_TYPE_NGP:
        _ZLK_FreeNgpBuild(container);
        break;
    default:
        break;
    }
}

// ---- END ----

// Callout alignment: 7 for the codes 6 to 8, else 1, split into its two parts.
static void _ZLK_CalloutAlignment(TextAttributes& text)
{
    const int32_t code = text.alignmentCode;
    text.alignmentCode = code >= 6 && code <= 8 ? 7 : 1;
    DID_SplitTextAlignment(text.alignmentCode, &text.horizontalAlignment, &text.verticalAlignment);
}

// Inserts a finished structure object into the sheet or hotspot on top, like a primitive.
static int _ZLK_InsertLikePrimitive(ZLK_LoadContext* cx, ZI_Object* object)
{
    void* top = _ZLK_Container();
    // A marker counts as type 0, which sends it to the last branch below.
    const int32_t type = ZLK_MarkerKind(top) ? 0 : _ZLK_TypeOf(top);
    int result = ZI_FAIL;
    if (type == ZI_TYPE_SHEET) {
        ZI_Sheet* sheet = static_cast<ZI_Sheet*>(top);
        result = ZI_InsertObject(sheet, object, sheet->objects.last, sheet->hotspots.last, 0, 1);
    } else if (type == ZI_TYPE_HOTSPOT) {
        ZI_Object* hotspot = static_cast<ZI_Object*>(top);
        // The hotspot itself is not in the sheet yet, so its parent pointer, set at BEGIN, is what
        // ties it to one.
        if (_ZLK_TypeOf(hotspot->parent) != ZI_TYPE_SHEET) return 0;
        result = ZI_InsertObject(hotspot, object, hotspot->data.hotspot.members.last, nullptr, 0, 0);
    } else {
        ZI_FreeObject(object);
        return 0;
    }
    if (result != ZI_OK) return 0;
    // Remembered because "UserData" structures that follow are reported against this object.
    cx->lastObject = object;
    return 1;
}

// The entry is popped first, so what remains on top is the container the finished object goes
// into. Each type is then checked for the parts it cannot do without, given its extent and group,
// and inserted; an incomplete one is freed and the answer is 0.
int ZLK_EndStructure(const CgmCallbackHeader* header)
{
    ZLK_LoadContext* cx = _ZLK_Context(header);
    // Popped before the context is tested, so that the stack stays in step with the file even when
    // there is no context.
    void* done = ZLK_StackPop();
    if (!done) return 0;
    if (!cx) return 0;
    const int32_t kind = ZLK_MarkerKind(done);
    const int32_t type = _ZLK_TypeOf(done);
    if (type == 0) {
        if (!kind) return 0;
        if (kind == ZLK_MARKER_UNKNOWN) {
            try {
                ZLK_KeptElement e;
                e.kind = ZLK_KEPT_ENDAPS;
                e.element = CGM_ELEM_ENDAPS;
                ZLK_KeepStructureElement(cx, std::move(e));
            } catch (const std::bad_alloc&) {
            }
        }
        // A null record tells the callback that the structure has ended, and its answer becomes
        // the answer of END.
        if (kind == ZLK_MARKER_USER_DATA && cx->userData) return cx->userData(cx->lastObject, "PM_END_STRUCTURE", nullptr);
        return 1;
    }
    void* top = _ZLK_Container();
    const int32_t topType = ZLK_MarkerKind(top) ? 0 : _ZLK_TypeOf(top);
    // Callouts, polygons and text blocks take the number of the group current at their END, or 0
    // when there is none.
    const int32_t group = cx->currentGroup ? cx->currentGroup->word : 0;
    switch (type) {
    case ZI_TYPE_HOTSPOT: {
        ZI_Object* hotspot = static_cast<ZI_Object*>(done);
        // Hotspots live directly in a sheet; one that ends inside another hotspot or any other
        // container is dropped.
        if (topType != ZI_TYPE_SHEET) {
            ZI_FreeObject(hotspot);
            return 0;
        }
        ZI_Sheet* sheet = static_cast<ZI_Sheet*>(top);
        if (ZI_InsertObject(sheet, hotspot, sheet->objects.last, sheet->hotspots.last, 0, 1) != ZI_OK) return 0;
        cx->lastObject = hotspot;
        return _ZLK_NoteHotspotMarkers(cx, hotspot);
    }
    case ZI_TYPE_CALLOUT: {
        ZI_Object* object = static_cast<ZI_Object*>(done);
        CalloutData* data = object->data.callout;
        // A callout needs points or a text to show. The text usually comes from a text block that
        // ended inside it and was moved into the string field.
        if (!data || (!data->points && !data->string)) {
            ZI_FreeObject(object);
            return 0;
        }
        if (data->string) _ZLK_CalloutAlignment(data->text);
        // Computed after the alignment, because the alignment settles where the text lies relative
        // to its position.
        DID_CalloutExtent(data);
        data->group = group;
        return _ZLK_InsertLikePrimitive(cx, object);
    }
    case ZI_TYPE_POLYGON: {
        ZI_Object* object = static_cast<ZI_Object*>(done);
        PolygonData& polygon = object->data.polygon;
        // Radius, sides and vertices must all be there; the attributes may come in any order, so
        // completeness can only be judged at END.
        if (polygon.radius == 0.0f || polygon.sides <= 0 || !polygon.vertices) {
            ZI_FreeObject(object);
            return 0;
        }
        DID_PolygonExtent(&polygon);
        polygon.group = group;
        return _ZLK_InsertLikePrimitive(cx, object);
    }
    case ZI_TYPE_TEXT: {
        ZI_Object* object = static_cast<ZI_Object*>(done);
        if (!_ZLK_SettleTextBlock(object)) {
            ZI_FreeObject(object);
            return 0;
        }
        TextData& text = object->data.text;
        // A text block inside a callout does not become an object of its own: its text, position
        // and attributes move into the callout.
        if (topType == ZI_TYPE_CALLOUT) {
            CalloutData* callout = static_cast<ZI_Object*>(top)->data.callout;
            bool ok = callout != nullptr;
            if (ok) {
                // The callout's earlier text attributes and string are freed before they are
                // overwritten, so a second text block replaces the first without losing its
                // memory.
                DID_FreeTextAttributes(&callout->text, DID_TEXT_ALL, 0);
                DID_Free(callout->string, __FILE__, __LINE__);
                callout->string = text.string;
                callout->textPosition = text.position;
                // Clearing string and fontName hands them over. Otherwise ZI_FreeObject below
                // would free memory that the callout now points to.
                text.string = nullptr;
                callout->text = text.attributes;
                text.attributes.fontName = nullptr;
                _ZLK_CalloutAlignment(callout->text);
            }
            ZI_FreeObject(object);
            return ok ? 1 : 0;
        }
        if (topType == ZI_TYPE_SHEET || topType == ZI_TYPE_HOTSPOT) {
            text.group = group;
            return _ZLK_InsertLikePrimitive(cx, object);
        }
        ZI_FreeObject(object);
        return 0;
    }
    case ZI_TYPE_GROUP: {
        ZI_Group* g = static_cast<ZI_Group*>(done);
        ZI_Sheet* sheet = g->sheet;
        // A group needs a non-empty name that is unique in its sheet. It is not in the sheet's
        // list yet, so a group found under the name is always another one.
        if (!sheet || !g->info.name || !*g->info.name || ZI_FindGroupByName(sheet, g->info.name)) {
            ZI_FreeGroup(g);
            return 0;
        }
        return ZI_AppendGroup(sheet, g) == ZI_OK ? 1 : 0;
    }
    case ZI_TYPE_NGP: {
        _ZLK_NgpBuild* built = reinterpret_cast<_ZLK_NgpBuild*>(done);
        ZI_Group* g = topType == ZI_TYPE_GROUP ? static_cast<ZI_Group*>(top) : nullptr;
        GroupNgpEntry* entry = nullptr;
        // A record of an unknown value type cannot be copied into the group (and the copy made for
        // it could not be freed again), so it is refused here, before the group sees it.
        const int32_t valueType = built->entry.record ? built->entry.record->valueType : -1;
        const bool known = valueType >= 0 && valueType <= 4;
        // The group must already have a usable name when the record ends, so "GroupName" has to
        // precede the NGP structures. The checks run left to right, and nothing is added to a
        // group that its own END would refuse for its name.
        const bool ok = known && g && g == built->entry.group && g->sheet && g->info.name && *g->info.name &&
                        !ZI_FindGroupByName(g->sheet, g->info.name) &&
                        ZI_AddGroupNgp(g, built->entry.record, &entry) == ZI_OK;
        // Freed whether or not the add succeeded, since the group works with its own copy.
        _ZLK_FreeNgpBuild(built);
        return ok ? 1 : 0;
    }
    // Links end here: they were attached to their hotspot at BEGIN, so the pop is all they need.
    default:
        return 1;
    }
}
