// NGP values and records: parsing, checks, copies and frees.
#include "toolkit/ngp/NGP_Value.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/ERR_Error.h"

// Turns text into typed values, checks them against a record's range or set, and copies values and
// records in depth. An NgpValue owns one heap block whose layout follows its valueType; an
// NgpRecord keeps its value, constraint and items in a union read by the record's valueType, so
// the type must be right before a part is touched or freed. A value typically passes from
// NGP_ParseValue through NGP_SetValue, which copies it into the record, to NGP_FreeValue. Parse
// errors and failed checks leave a code in LastErrorCode.
const char* const NGP_TypeNames[5] = {"text", "not used", "number", "not used", "action"};
const char* const NGP_ConstraintNames[3] = {"none", "range", "set"};
// An action's eventIndex is a position in this table, so "button1press" is stored as 2; reordering
// the names would change the meaning of indices already held.
const char* const NGP_EventNames[4] = {"cursorenter", "cursorexit", "button1press", "button1release"};

// Leaves the code and answers 0.
static int _NGP_Fail(int32_t code)
{
    LastErrorCode = code;
    return 0;
}

// Reads a float as "%f" does; false only when nothing converts from a text with non-blanks.
static bool _NGP_ReadFloat(const char* text, float* out)
{
    float value = 0.0f;
    // Conversion stops at the first character that does not fit, so "12abc" reads as 12, while
    // "abc" fails below.
    if (std::sscanf(text, "%f", &value) == 1) {
        *out = value;
        return true;
    }
    // An empty or blank text reads as 0 rather than as an error.
    for (const char* c = text; *c; ++c)
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r' && *c != '\v' && *c != '\f') return false;
    *out = 0.0f;
    return true;
}

// Null text gives null with ok untouched, so callers test ok and not the result. The flag is only
// ever cleared here; the caller starts it at true.
static char* _NGP_Dup(const char* text, bool* ok)
{
    if (!text) return nullptr;
    char* copy = strdup(text);
    if (!copy) *ok = false;
    return copy;
}

// A new block holding a copy of the value data of the type, or null (ok false on memory failure).
static void* _NGP_CopyData(int32_t type, const void* data, bool* ok)
{
    if (!data) return nullptr;
    switch (type) {
    case NGP_TYPE_TEXT: return _NGP_Dup(static_cast<const char*>(data), ok);
    case NGP_TYPE_NUMBER: {
        auto* f = static_cast<float*>(std::malloc(sizeof(float)));
        if (!f) return *ok = false, nullptr;
        *f = *static_cast<const float*>(data);
        return f;
    }
    case NGP_TYPE_POINT: {
        auto* p = static_cast<NgpPoint*>(std::malloc(sizeof(NgpPoint)));
        if (!p) return *ok = false, nullptr;
        *p = *static_cast<const NgpPoint*>(data);
        return p;
    }
    case NGP_TYPE_ACTION: {
        const auto* source = static_cast<const NgpActionData*>(data);
        auto* a = static_cast<NgpActionData*>(std::calloc(1, sizeof(NgpActionData)));
        if (!a) return *ok = false, nullptr;
        a->eventIndex = source->eventIndex;
        a->actionText = _NGP_Dup(source->actionText, ok);
        // The text is a second allocation inside the block; when it fails, the half-built block
        // must go as well.
        if (!*ok) {
            std::free(a);
            return nullptr;
        }
        return a;
    }
    // Types without a case give null while ok stays true.
    default: return nullptr;
    }
}

// Writes value only on success. Data it held before is overwritten without being freed, so the
// caller releases it first; afterwards the new block is the caller's to give to NGP_FreeValue.
int NGP_ParseValue(int32_t valueType, const char* text, const char* secondText, NgpValue* value)
{
    if (!text) return _NGP_Fail(NGP_ERR_NO_TEXT);
    if (valueType < 0 || valueType > 4 || valueType == NGP_TYPE_INTEGER) return _NGP_Fail(NGP_ERR_BAD_TYPE);
    if (!value) return _NGP_Fail(NGP_ERR_BAD_TEXT);
    void* data = nullptr;
    bool ok = true;
    switch (valueType) {
    case NGP_TYPE_TEXT:
        data = _NGP_Dup(text, &ok);
        if (!ok) return _NGP_Fail(NGP_ERR_BAD_TEXT);
        break;
    case NGP_TYPE_NUMBER: {
        float number = 0.0f;
        if (!_NGP_ReadFloat(text, &number)) return _NGP_Fail(NGP_ERR_BAD_TEXT);
        data = _NGP_CopyData(NGP_TYPE_NUMBER, &number, &ok);
        if (!ok) return _NGP_Fail(NGP_ERR_BAD_TEXT);
        break;
    }
    case NGP_TYPE_POINT: {
        NgpPoint point{};
        // A point takes x from the first text and y from the second, and both texts must be there.
        // A blank one counts as 0, so " " and "3" give (0, 3).
        if (!secondText || !_NGP_ReadFloat(text, &point.x) || !_NGP_ReadFloat(secondText, &point.y))
            return _NGP_Fail(NGP_ERR_BAD_TEXT);
        data = _NGP_CopyData(NGP_TYPE_POINT, &point, &ok);
        if (!ok) return _NGP_Fail(NGP_ERR_BAD_TEXT);
        break;
    }
    case NGP_TYPE_ACTION: {
        if (!secondText) return _NGP_Fail(NGP_ERR_BAD_TEXT);
        int index = -1;
        // The event name must match exactly, case included; "cursorexit" gives 1.
        for (int i = 0; i < 4 && index < 0; ++i)
            if (std::strcmp(secondText, NGP_EventNames[i]) == 0) index = i;
        if (index < 0) return _NGP_Fail(NGP_ERR_BAD_EVENT);
        // The cast only makes the text fit the struct's member; the text is duplicated from there
        // and never written to.
        NgpActionData action{const_cast<char*>(text), index};
        data = _NGP_CopyData(NGP_TYPE_ACTION, &action, &ok);
        if (!ok) return _NGP_Fail(NGP_ERR_BAD_TEXT);
        break;
    }
    default: break;
    }
    value->valueType = valueType;
    value->data = data;
    return 1;
}

// A range takes items[0] as the low and items[1] as the high bound, both included: with 1 and 5,
// the number 5 passes and 5.5 fails. Items after the second are ignored.
int NGP_CheckNumber(int32_t constraint, float number, int32_t itemCount, const float* items)
{
    if (constraint == NGP_CONSTRAINT_RANGE) {
        if (itemCount < 2 || !items || number < items[0] || number > items[1]) return _NGP_Fail(NGP_ERR_OUT_OF_RANGE);
        return 1;
    }
    if (constraint == NGP_CONSTRAINT_SET) {
        if (itemCount < 1 || !items) return _NGP_Fail(NGP_ERR_NOT_IN_SET);
        // Set membership is exact float equality, with no tolerance.
        for (int i = 0; i < itemCount; ++i)
            if (items[i] == number) return 1;
        return _NGP_Fail(NGP_ERR_NOT_IN_SET);
    }
    // NGP_CONSTRAINT_NONE ends here too and fails, so callers must sort out unconstrained records
    // first, as _NGP_CheckAgainst does.
    return _NGP_Fail(NGP_ERR_BAD_CONSTRAINT);
}

// Ranges compare by strcmp, character by character and not by numeric value or length: between "b"
// and "d", "cat" passes but "dog" fails because it sorts after "d".
int NGP_CheckText(int32_t constraint, const char* text, int32_t itemCount, char* const* items)
{
    if (constraint == NGP_CONSTRAINT_RANGE) {
        if (!text || itemCount < 2 || !items || !items[0] || !items[1] || std::strcmp(text, items[0]) < 0 ||
            std::strcmp(text, items[1]) > 0)
            return _NGP_Fail(NGP_ERR_OUT_OF_RANGE);
        return 1;
    }
    if (constraint == NGP_CONSTRAINT_SET) {
        if (itemCount < 1 || !items || !text) return _NGP_Fail(NGP_ERR_NOT_IN_SET);
        // Null entries in the list are passed over.
        for (int i = 0; i < itemCount; ++i)
            if (items[i] && std::strcmp(items[i], text) == 0) return 1;
        return _NGP_Fail(NGP_ERR_NOT_IN_SET);
    }
    return _NGP_Fail(NGP_ERR_BAD_CONSTRAINT);
}

// A range is a rectangle with items[0] as its low and items[1] as its high corner, edges included:
// for (0, 0) and (10, 5), the point (10, 5) passes and (11, 2) fails.
int NGP_CheckPoint(int32_t constraint, NgpPoint point, int32_t itemCount, const NgpPoint* items)
{
    if (constraint == NGP_CONSTRAINT_RANGE) {
        if (itemCount < 2 || !items || point.x < items[0].x || point.x > items[1].x || point.y < items[0].y ||
            point.y > items[1].y)
            return _NGP_Fail(NGP_ERR_OUT_OF_RANGE);
        return 1;
    }
    if (constraint == NGP_CONSTRAINT_SET) {
        if (itemCount < 1 || !items) return _NGP_Fail(NGP_ERR_NOT_IN_SET);
        // Both coordinates must match the same item.
        for (int i = 0; i < itemCount; ++i)
            if (items[i].x == point.x && items[i].y == point.y) return 1;
        return _NGP_Fail(NGP_ERR_NOT_IN_SET);
    }
    return _NGP_Fail(NGP_ERR_BAD_CONSTRAINT);
}

// The check of the record's constraint for a value with data of a checkable type; 1 passes.
static int _NGP_CheckAgainst(const NgpRecord* record, const NgpValue* value)
{
    // Number and point data are dereferenced without a test, so callers must first turn away null
    // data and differing types; NGP_CheckValue and NGP_SetValue both do.
    switch (record->valueType) {
    case NGP_TYPE_TEXT:
        if (record->value.text.constraint == NGP_CONSTRAINT_NONE) return 1;
        return NGP_CheckText(record->value.text.constraint, static_cast<const char*>(value->data),
                             record->value.text.itemCount, record->value.text.items);
    case NGP_TYPE_NUMBER:
        if (record->value.number.constraint == NGP_CONSTRAINT_NONE) return 1;
        return NGP_CheckNumber(record->value.number.constraint, *static_cast<const float*>(value->data),
                               record->value.number.itemCount, record->value.number.items);
    case NGP_TYPE_POINT:
        if (record->value.point.constraint == NGP_CONSTRAINT_NONE) return 1;
        return NGP_CheckPoint(record->value.point.constraint, *static_cast<const NgpPoint*>(value->data),
                              record->value.point.itemCount, record->value.point.items);
    default: return 1;
    }
}

int NGP_CheckValue(const NgpRecord* record, const NgpValue* value)
{
    if (!record || !value) return 0;
    if (value->valueType != record->valueType) return _NGP_Fail(NGP_ERR_TYPE_MISMATCH);
    // Null data stands for "no value", which meets any constraint.
    if (!value->data) return 1;
    return _NGP_CheckAgainst(record, value);
}

// Releases the value a record holds.
static void _NGP_ReleaseRecordValue(NgpRecord* record)
{
    // Only the value goes; the constraint and its items stay for the next value.
    switch (record->valueType) {
    case NGP_TYPE_TEXT:
        std::free(record->value.text.value);
        record->value.text.value = nullptr;
        break;
    case NGP_TYPE_INTEGER: record->value.integer.value = 0; break;
    case NGP_TYPE_NUMBER: record->value.number.value = 0.0f; break;
    case NGP_TYPE_POINT: record->value.point.x = record->value.point.y = 0.0f; break;
    case NGP_TYPE_ACTION:
        std::free(record->value.action.text);
        record->value.action.text = nullptr;
        break;
    default: break;
    }
    record->valueSet = 0;
}

// Copies the data into the record, so the caller keeps ownership of value. A failed check or a
// failed text copy leaves the record as it was.
int NGP_SetValue(NgpRecord* record, const NgpValue* value, int check)
{
    if (!record || !value) return 0;
    if (value->valueType != record->valueType) return _NGP_Fail(NGP_ERR_TYPE_MISMATCH);
    const int32_t type = record->valueType;
    // Types that are not stored here, integers among them, answer 1 with the record unchanged.
    if (type < 0 || type > 4 || type == NGP_TYPE_INTEGER) return 1;
    // A value without data clears the record's value, and does so without a check.
    if (!value->data) {
        _NGP_ReleaseRecordValue(record);
        return 1;
    }
    if (check && type != NGP_TYPE_ACTION && !_NGP_CheckAgainst(record, value)) return 0;
    bool ok = true;
    switch (type) {
    case NGP_TYPE_TEXT: {
        // The new text is made before the old one is freed, so the old value survives a memory
        // failure and the source may even be the record's own text.
        char* copy = _NGP_Dup(static_cast<const char*>(value->data), &ok);
        if (!ok) return 0;
        std::free(record->value.text.value);
        record->value.text.value = copy;
        break;
    }
    case NGP_TYPE_NUMBER: record->value.number.value = *static_cast<const float*>(value->data); break;
    case NGP_TYPE_POINT: {
        const NgpPoint p = *static_cast<const NgpPoint*>(value->data);
        record->value.point.x = p.x;
        record->value.point.y = p.y;
        break;
    }
    case NGP_TYPE_ACTION: {
        const auto* action = static_cast<const NgpActionData*>(value->data);
        char* copy = _NGP_Dup(action->actionText, &ok);
        if (!ok) return 0;
        std::free(record->value.action.text);
        record->value.action.text = copy;
        record->value.action.eventIndex = action->eventIndex;
        break;
    }
    default: break;
    }
    // Tells a value that was set to 0 from one that was never set.
    record->valueSet = 1;
    return 1;
}

int NGP_FreeValue(NgpValue* value)
{
    if (!value) return 1;
    // The action text hangs off the block and has to be freed while the block can still be read.
    if (value->data && value->valueType == NGP_TYPE_ACTION) std::free(static_cast<NgpActionData*>(value->data)->actionText);
    std::free(value->data);
    // With the pointer cleared, a second call frees nothing. The NgpValue itself is not released.
    value->data = nullptr;
    return 1;
}

// Forgets the data without freeing it, for when another owner has taken the block over; a later
// NGP_FreeValue then leaves that block alone.
int NGP_DetachValue(NgpValue* value)
{
    if (value) value->data = nullptr;
    return 1;
}

int NGP_CopyValue(const NgpValue* source, NgpValue* destination)
{
    if (!destination) return 1;
    // The old data go before the source is read, so source and destination must be different
    // values. If the source is empty or memory runs out, the destination ends up without data.
    NGP_FreeValue(destination);
    if (!source || !source->data) return 1;
    bool ok = true;
    void* data = _NGP_CopyData(source->valueType, source->data, &ok);
    if (!ok) return 0;
    destination->valueType = source->valueType;
    destination->data = data;
    return 1;
}

// ---- records ----

NgpRecord* NGP_NewRecord()
{
    // Zeroed memory matters: the copy and free functions take null pointers and zero counts to
    // mean that nothing is held.
    return static_cast<NgpRecord*>(std::calloc(1, sizeof(NgpRecord)));
}

int NGP_SetName(NgpRecord* record, const char* name)
{
    // A name that is too long is refused, not cut, and the record keeps its old name.
    if (!record || !name || std::strlen(name) > static_cast<size_t>(NGP_NAME_MAX)) return 0;
    // Clearing the whole array first supplies the terminator, but it also means that name must not
    // point into this record's own name.
    std::memset(record->name, 0, sizeof record->name);
    std::memcpy(record->name, name, std::strlen(name));
    return 1;
}

// Frees the masked own parts of a record by its type (integer records included).
static void _NGP_FreeParts(NgpRecord* record, uint32_t mask)
{
    // The value bit matters only for text and action records, whose values are heap texts; the
    // other types hold theirs inside the record.
    switch (record->valueType) {
    case NGP_TYPE_TEXT:
        if (mask & NGP_MASK_VALUE) {
            std::free(record->value.text.value);
            record->value.text.value = nullptr;
        }
        if (mask & NGP_MASK_ITEMS) {
            // Each text item is an allocation of its own, so the items go before the array that
            // points to them.
            for (int i = 0; record->value.text.items && i < record->value.text.itemCount; ++i)
                std::free(record->value.text.items[i]);
            std::free(record->value.text.items);
            // Null pointer and zero count are reset together, so the parts can be freed again or
            // refilled.
            record->value.text.items = nullptr;
            record->value.text.itemCount = 0;
        }
        break;
    case NGP_TYPE_INTEGER:
        if (mask & NGP_MASK_ITEMS) {
            std::free(record->value.integer.items);
            record->value.integer.items = nullptr;
            record->value.integer.itemCount = 0;
        }
        break;
    case NGP_TYPE_NUMBER:
        if (mask & NGP_MASK_ITEMS) {
            std::free(record->value.number.items);
            record->value.number.items = nullptr;
            record->value.number.itemCount = 0;
        }
        break;
    case NGP_TYPE_POINT:
        if (mask & NGP_MASK_ITEMS) {
            std::free(record->value.point.items);
            record->value.point.items = nullptr;
            record->value.point.itemCount = 0;
        }
        break;
    case NGP_TYPE_ACTION:
        if (mask & NGP_MASK_VALUE) {
            std::free(record->value.action.text);
            record->value.action.text = nullptr;
        }
        break;
    default: break;
    }
}

void NGP_FreeRecord(NgpRecord* record, uint32_t mask, int release)
{
    // The type picks the union member to free, so a type outside 0 to 4 leaves the record
    // untouched.
    if (!record || record->valueType < 0 || record->valueType > 4) return;
    _NGP_FreeParts(record, mask);
    // Without release only the masked parts go and the record can be used further, as suits one
    // that is not a heap block.
    if (release) std::free(record);
}

// Duplicates an array of count plain items; false when memory runs out.
template <typename T>
static bool _NGP_DupItems(T** out, const T* items, int32_t count)
{
    *out = nullptr;
    // An empty list succeeds with a null array; callers then leave the count at 0.
    if (!items || count <= 0) return true;
    *out = static_cast<T*>(std::malloc(sizeof(T) * static_cast<size_t>(count)));
    if (!*out) return false;
    // A bytewise copy is enough only for items that own nothing, which is why text items do not
    // come through here.
    std::memcpy(*out, items, sizeof(T) * static_cast<size_t>(count));
    return true;
}

// Copies the masked parts one after the other, in depth. Parts copied before a memory failure stay
// in the destination, which remains consistent enough to be freed with NGP_FreeRecord.
int NGP_CopyRecord(NgpRecord* destination, const NgpRecord* source, uint32_t mask)
{
    if (!destination || !source || source->valueType < 0 || source->valueType > 4) return 0;
    // The value part is a union: parts of another type than the destination's cannot go in.
    if ((mask & (NGP_MASK_VALUE | NGP_MASK_CONSTRAINT | NGP_MASK_ITEMS)) && !(mask & NGP_MASK_TYPE) &&
        destination->valueType != source->valueType)
        return 0;
    // Going on with a single record would free its items and then try to copy them from itself.
    if (destination == source) return 1;
    if (mask & NGP_MASK_NAME) {
        std::memcpy(destination->name, source->name, sizeof destination->name);
        destination->name[NGP_NAME_SIZE - 1] = '\0';
    }
    if (mask & NGP_MASK_TYPE) {
        if (destination->valueType != source->valueType) {
            // The old parts are read by the old type before the type changes under them.
            _NGP_FreeParts(destination, NGP_MASK_VALUE | NGP_MASK_ITEMS);
            // Bytes left by the old type would otherwise be read as pointers or counts of the new
            // one.
            std::memset(&destination->value, 0, sizeof destination->value);
            destination->valueSet = 0;
        }
        destination->valueType = source->valueType;
    }
    const auto& s = source->value;
    auto& d = destination->value;
    const int32_t type = source->valueType;
    bool ok = true;
    // From here both records have the same type whenever a value, constraint or items are copied:
    // either the type was just taken over or the test at the top demanded it.
    if (mask & NGP_MASK_VALUE) {
        switch (type) {
        case NGP_TYPE_TEXT: {
            // Duplicating before freeing keeps the destination's old text when memory runs out.
            char* copy = _NGP_Dup(s.text.value, &ok);
            if (ok) {
                std::free(d.text.value);
                d.text.value = copy;
            }
            break;
        }
        case NGP_TYPE_INTEGER: d.integer.value = s.integer.value; break;
        case NGP_TYPE_NUMBER: d.number.value = s.number.value; break;
        case NGP_TYPE_POINT:
            d.point.x = s.point.x;
            d.point.y = s.point.y;
            break;
        case NGP_TYPE_ACTION: {
            char* copy = _NGP_Dup(s.action.text, &ok);
            if (ok) {
                std::free(d.action.text);
                d.action.text = copy;
                d.action.eventIndex = s.action.eventIndex;
            }
            break;
        }
        default: break;
        }
        if (!ok) return 0;
        destination->valueSet = source->valueSet;
    }
    // Only the kind of constraint is copied here. Without the items bit in the mask, the
    // destination keeps its own bounds or set under the new kind.
    if (mask & NGP_MASK_CONSTRAINT) {
        switch (type) {
        case NGP_TYPE_TEXT: d.text.constraint = s.text.constraint; break;
        case NGP_TYPE_INTEGER: d.integer.constraint = s.integer.constraint; break;
        case NGP_TYPE_NUMBER: d.number.constraint = s.number.constraint; break;
        case NGP_TYPE_POINT: d.point.constraint = s.point.constraint; break;
        default: break;
        }
    }
    if ((mask & NGP_MASK_ITEMS) && type != NGP_TYPE_ACTION) {
        // This also sets the count to 0, so a list that is empty in the source, or cannot be
        // allocated, leaves an empty list here.
        _NGP_FreeParts(destination, NGP_MASK_ITEMS);
        switch (type) {
        case NGP_TYPE_TEXT:
            if (s.text.items && s.text.itemCount > 0) {
                // Zeroed slots and a count set before filling let a half-filled list be freed as
                // usual: if the second of three copies fails, slot 0 holds a text and slots 1 and
                // 2 are null.
                d.text.items = static_cast<char**>(std::calloc(static_cast<size_t>(s.text.itemCount), sizeof(char*)));
                if (!d.text.items) return 0;
                d.text.itemCount = s.text.itemCount;
                for (int i = 0; i < s.text.itemCount && ok; ++i) d.text.items[i] = _NGP_Dup(s.text.items[i], &ok);
            }
            break;
        case NGP_TYPE_INTEGER:
            ok = _NGP_DupItems(&d.integer.items, s.integer.items, s.integer.itemCount);
            // The count is set only when there is an array, so a count above 0 never goes with a
            // null pointer.
            if (ok && d.integer.items) d.integer.itemCount = s.integer.itemCount;
            break;
        case NGP_TYPE_NUMBER:
            ok = _NGP_DupItems(&d.number.items, s.number.items, s.number.itemCount);
            if (ok && d.number.items) d.number.itemCount = s.number.itemCount;
            break;
        case NGP_TYPE_POINT:
            ok = _NGP_DupItems(&d.point.items, s.point.items, s.point.itemCount);
            if (ok && d.point.items) d.point.itemCount = s.point.itemCount;
            break;
        default: break;
        }
        if (!ok) return 0;
    }
    return 1;
}
