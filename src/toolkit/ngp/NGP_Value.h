// NGP values and records: named, typed properties (text, number, point, action) with an optional
// range or set constraint, the parsing of a value from text, the checks, and copying, storing and
// freeing. These operations answer 1 for success and 0 for failure and leave the reason of a
// failure in LastErrorCode.
#pragma once

#include <cstdint>

// Value types.
constexpr int32_t NGP_TYPE_TEXT = 0;
constexpr int32_t NGP_TYPE_INTEGER = 1;  // only in the record layout and in files
constexpr int32_t NGP_TYPE_NUMBER = 2;
constexpr int32_t NGP_TYPE_POINT = 3;
constexpr int32_t NGP_TYPE_ACTION = 4;

// Constraint kinds.
constexpr int32_t NGP_CONSTRAINT_NONE = 0;
constexpr int32_t NGP_CONSTRAINT_RANGE = 1;
constexpr int32_t NGP_CONSTRAINT_SET = 2;

// Record copy and free masks.
constexpr uint32_t NGP_MASK_NAME = 1;
constexpr uint32_t NGP_MASK_TYPE = 2;
constexpr uint32_t NGP_MASK_VALUE = 4;
constexpr uint32_t NGP_MASK_CONSTRAINT = 8;
constexpr uint32_t NGP_MASK_ITEMS = 16;
constexpr uint32_t NGP_MASK_ALL = 31;

constexpr int NGP_NAME_SIZE = 256;     // bytes of a record's name
constexpr int NGP_NAME_MAX = 255;      // characters a name may have

// Codes left in LastErrorCode.
constexpr int32_t NGP_ERR_BAD_CONSTRAINT = 11001;  // constraint kind neither range nor set
constexpr int32_t NGP_ERR_OUT_OF_RANGE = 11002;    // outside the range
constexpr int32_t NGP_ERR_NOT_IN_SET = 11003;      // not in the set, or the set has no items
constexpr int32_t NGP_ERR_TYPE_MISMATCH = 11004;   // value type differs from the record's
constexpr int32_t NGP_ERR_BAD_TEXT = 11006;        // text not readable as the type (or second text missing)
constexpr int32_t NGP_ERR_NO_TEXT = 11007;         // no text given
constexpr int32_t NGP_ERR_BAD_EVENT = 11008;       // not one of the four action events
constexpr int32_t NGP_ERR_BAD_TYPE = 11009;        // value type not 0, 2, 3 or 4

extern const char* const NGP_TypeNames[5];        // "text", "not used", "number", "not used", "action"
extern const char* const NGP_ConstraintNames[3];  // "none", "range", "set"
extern const char* const NGP_EventNames[4];       // "cursorenter", "cursorexit", "button1press", "button1release"

// A point value or item.
struct NgpPoint {
    float x;
    float y;
};

// The data block of an action value.
struct NgpActionData {
    char* actionText;    // own copy
    int32_t eventIndex;  // into NGP_EventNames
};

// A typed value on its own; data is the value's own block (char*, float*, NgpPoint*, NgpActionData*).
struct NgpValue {
    int32_t valueType;  // 0, 2, 3 or 4
    int32_t spare;      // no use
    void* data;         // null for an empty value
};

// A named property.
struct NgpRecord {
    char name[NGP_NAME_SIZE];  // compared exactly
    int32_t valueType;         // 0 to 4
    int32_t valueSet;          // 1 when the record holds a value
    union {
        struct {
            char* value;
            int32_t constraint;
            char** items;
            int32_t itemCount;
        } text;
        struct {
            int32_t value;
            int32_t constraint;
            int32_t* items;
            int32_t itemCount;
        } integer;
        struct {
            int32_t spare;
            float value;
            int32_t constraint;
            float* items;
            int32_t itemCount;
        } number;
        struct {
            float x, y;
            int32_t constraint;
            NgpPoint* items;
            int32_t itemCount;
        } point;
        struct {
            char* text;
            int32_t eventIndex;
        } action;
    } value;
};

int NGP_ParseValue(int32_t valueType, const char* text, const char* secondText, NgpValue* value);
int NGP_CheckNumber(int32_t constraint, float number, int32_t itemCount, const float* items);
int NGP_CheckText(int32_t constraint, const char* text, int32_t itemCount, char* const* items);
int NGP_CheckPoint(int32_t constraint, NgpPoint point, int32_t itemCount, const NgpPoint* items);
int NGP_SetValue(NgpRecord* record, const NgpValue* value, int check);  // stores, checking first when asked
int NGP_CheckValue(const NgpRecord* record, const NgpValue* value);    // the check of NGP_SetValue alone
int NGP_CopyValue(const NgpValue* source, NgpValue* destination);     // destination becomes an own copy
int NGP_FreeValue(NgpValue* value);                                    // frees the data; the type stays
int NGP_DetachValue(NgpValue* value);                                  // forgets the data without freeing
int NGP_CopyRecord(NgpRecord* destination, const NgpRecord* source, uint32_t mask);
void NGP_FreeRecord(NgpRecord* record, uint32_t mask, int release);   // masked parts, then the block (release)
NgpRecord* NGP_NewRecord();                                            // a zeroed record block, or null
// Sets the record's name: 1, or 0 (name unchanged) for a missing name or one over 255 characters.
int NGP_SetName(NgpRecord* record, const char* name);
