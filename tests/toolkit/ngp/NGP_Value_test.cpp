// NGP values, checks, record copies and the NGP store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/ERR_Error.h"
#include "toolkit/ngp/NGP_Store.h"
#include "toolkit/ngp/NGP_Value.h"

namespace {

// One row of the parse table. The second text matters for points, as the y coordinate, and for
// actions, as the event name; code is compared only when result is 0.
struct ParseCase {
    int32_t type;
    const char* text;
    const char* second;
    int result;
    int32_t code;  // LastErrorCode on failure
};

TEST(NgpParse, CodesOfTheCases)
{
    // Rows that are easy to break: an empty or blank number is accepted, event names are
    // case-sensitive, and a point or action without its second text is a text error. Integers
    // cannot be parsed from text at all, although integer records exist and can be copied.
    const ParseCase cases[] = {
        {NGP_TYPE_NUMBER, "12.5", nullptr, 1, 0},
        {NGP_TYPE_NUMBER, "abc", nullptr, 0, NGP_ERR_BAD_TEXT},
        {NGP_TYPE_NUMBER, "", nullptr, 1, 0},
        {NGP_TYPE_NUMBER, "   ", nullptr, 1, 0},
        {NGP_TYPE_POINT, "1", nullptr, 0, NGP_ERR_BAD_TEXT},
        {NGP_TYPE_POINT, "1", "2", 1, 0},
        {NGP_TYPE_POINT, "1", "y", 0, NGP_ERR_BAD_TEXT},
        {NGP_TYPE_ACTION, "opencgm a.cgm", "button1press", 1, 0},
        {NGP_TYPE_ACTION, "opencgm a.cgm", "Button1Press", 0, NGP_ERR_BAD_EVENT},
        {NGP_TYPE_ACTION, "opencgm a.cgm", nullptr, 0, NGP_ERR_BAD_TEXT},
        {NGP_TYPE_INTEGER, "1", nullptr, 0, NGP_ERR_BAD_TYPE},
        {7, "1", nullptr, 0, NGP_ERR_BAD_TYPE},
        {NGP_TYPE_INTEGER, nullptr, nullptr, 0, NGP_ERR_NO_TEXT},  // the text is looked at first
        {NGP_TYPE_TEXT, "hello", nullptr, 1, 0},
    };
    for (const ParseCase& c : cases) {
        // A null text is replaced first, since a std::string must not be built from a null
        // pointer.
        SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " type " + std::to_string(c.type));
        // Cleared for each row so that a code left by the row before cannot satisfy the check.
        LastErrorCode = 0;
        // The type -1 and the null data are markers: a failed parse must leave both as they are,
        // which the else branch checks.
        NgpValue value{-1, 0, nullptr};
        EXPECT_EQ(NGP_ParseValue(c.type, c.text, c.second, &value), c.result);
        if (c.result) {
            EXPECT_EQ(value.valueType, c.type);
            ASSERT_NE(value.data, nullptr);
        } else {
            EXPECT_EQ(LastErrorCode, c.code);
            EXPECT_EQ(value.valueType, -1);  // left unchanged
            EXPECT_EQ(value.data, nullptr);
        }
        // Runs for failed rows too, where data is still null.
        NGP_FreeValue(&value);
    }
    // The table checks only that some data came back. These three parses look inside it: data is
    // untyped, and valueType decides whether it points to a float, an NgpPoint or an
    // NgpActionData.
    NgpValue number{};
    ASSERT_EQ(NGP_ParseValue(NGP_TYPE_NUMBER, "12.5", nullptr, &number), 1);
    EXPECT_FLOAT_EQ(*static_cast<float*>(number.data), 12.5f);
    NGP_FreeValue(&number);
    NgpValue point{};
    ASSERT_EQ(NGP_ParseValue(NGP_TYPE_POINT, "1", "2", &point), 1);
    EXPECT_FLOAT_EQ(static_cast<NgpPoint*>(point.data)->y, 2.0f);
    NGP_FreeValue(&point);
    NgpValue action{};
    ASSERT_EQ(NGP_ParseValue(NGP_TYPE_ACTION, "run", "button1press", &action), 1);
    // The event name is not kept as text but turned into an index, 2 for "button1press".
    EXPECT_EQ(static_cast<NgpActionData*>(action.data)->eventIndex, 2);
    NGP_FreeValue(&action);
}

// A record of a type with a constraint over items the test owns (no copies).
NgpRecord NumberRecord(int32_t constraint, float* items, int32_t count)
{
    // Items points straight at the caller's array, so the record is usable only while that array
    // lives and is never handed to NGP_FreeRecord. Zeroing leaves valueSet at 0, meaning no value
    // yet.
    NgpRecord r{};
    r.valueType = NGP_TYPE_NUMBER;
    r.value.number.constraint = constraint;
    r.value.number.items = items;
    r.value.number.itemCount = count;
    return r;
}

TEST(NgpCheck, RangesAndSets)
{
    float range[2] = {10, 20};
    // Both bounds belong to the range: 10 and 20 pass, while 9.99 and 20.5 fail.
    struct {
        float value;
        int result;
    } numbers[] = {{10, 1}, {20, 1}, {20.5f, 0}, {9.99f, 0}};
    for (const auto& c : numbers) {
        LastErrorCode = 0;
        EXPECT_EQ(NGP_CheckNumber(NGP_CONSTRAINT_RANGE, c.value, 2, range), c.result) << c.value;
        if (!c.result) {
            EXPECT_EQ(LastErrorCode, NGP_ERR_OUT_OF_RANGE);
        }
    }
    char red[] = "red", green[] = "green";
    char* colours[2] = {red, green};
    EXPECT_EQ(NGP_CheckText(NGP_CONSTRAINT_SET, "green", 2, colours), 1);
    EXPECT_EQ(NGP_CheckText(NGP_CONSTRAINT_SET, "Red", 2, colours), 0);
    EXPECT_EQ(LastErrorCode, NGP_ERR_NOT_IN_SET);
    // The item count decides and not the array: with a count of 0 nothing matches, even though
    // "red" is its first entry.
    EXPECT_EQ(NGP_CheckText(NGP_CONSTRAINT_SET, "red", 0, colours), 0);
    EXPECT_EQ(LastErrorCode, NGP_ERR_NOT_IN_SET);
    EXPECT_EQ(NGP_CheckText(NGP_CONSTRAINT_RANGE, "b", 2, colours), 0);  // "red" > "green": nothing lies between
    EXPECT_EQ(LastErrorCode, NGP_ERR_OUT_OF_RANGE);
    // The two items are opposite corners and each coordinate is checked by itself. The corner
    // (100, 50) passes; (50, 60) fails on y alone, as 60 is above 50.
    NgpPoint box[2] = {{0, 0}, {100, 50}};
    EXPECT_EQ(NGP_CheckPoint(NGP_CONSTRAINT_RANGE, NgpPoint{100, 50}, 2, box), 1);
    EXPECT_EQ(NGP_CheckPoint(NGP_CONSTRAINT_RANGE, NgpPoint{50, 60}, 2, box), 0);
    EXPECT_EQ(LastErrorCode, NGP_ERR_OUT_OF_RANGE);
    // The value 1 also lies outside 10 to 20, yet the code reported is the one for the unknown
    // constraint, so the constraint must be judged before the value.
    EXPECT_EQ(NGP_CheckNumber(5, 1, 2, range), 0);
    EXPECT_EQ(LastErrorCode, NGP_ERR_BAD_CONSTRAINT);
}

TEST(NgpSetValue, ChecksTypesAndConstraints)
{
    float range[2] = {10, 20};
    NgpRecord record = NumberRecord(NGP_CONSTRAINT_RANGE, range, 2);
    float outside = 25;
    NgpValue value{NGP_TYPE_NUMBER, 0, &outside};
    // With a last argument of 1 the constraint is applied: 25 is above 20, so the call is refused
    // and the record stays without a value.
    EXPECT_EQ(NGP_SetValue(&record, &value, 1), 0);
    EXPECT_EQ(LastErrorCode, NGP_ERR_OUT_OF_RANGE);
    EXPECT_EQ(record.valueSet, 0);
    // Gives the same verdict as the checked set, but is only a question and stores nothing.
    EXPECT_EQ(NGP_CheckValue(&record, &value), 0);
    EXPECT_EQ(NGP_SetValue(&record, &value, 0), 1);  // unchecked: stored
    EXPECT_FLOAT_EQ(record.value.number.value, 25);
    EXPECT_EQ(record.valueSet, 1);
    // Null data means "no value". Setting it succeeds even with checking on and brings valueSet
    // back to 0, so the range is not applied to it.
    NgpValue empty{NGP_TYPE_NUMBER, 0, nullptr};
    EXPECT_EQ(NGP_SetValue(&record, &empty, 1), 1);
    EXPECT_EQ(record.valueSet, 0);

    NgpRecord text{};
    text.valueType = NGP_TYPE_TEXT;
    // A type mismatch is refused even with checking off; the flag lifts the constraint only.
    EXPECT_EQ(NGP_SetValue(&text, &value, 0), 0);
    EXPECT_EQ(LastErrorCode, NGP_ERR_TYPE_MISMATCH);
    char word[] = "hello";
    NgpValue textValue{NGP_TYPE_TEXT, 0, word};
    ASSERT_EQ(NGP_SetValue(&text, &textValue, 1), 1);
    EXPECT_STREQ(text.value.text.value, "hello");
    // The record must hold its own duplicate, not a pointer to the caller's buffer.
    EXPECT_NE(text.value.text.value, word);
    // The record lives on the stack, so its one heap string is released by hand.
    std::free(text.value.text.value);
}

TEST(NgpCopyValue, ActionWithoutTextKeepsTheEvent)
{
    NgpActionData source{nullptr, 3};
    NgpValue from{NGP_TYPE_ACTION, 0, &source};
    // Starts as a text value so that the action type seen afterwards can only have come from the
    // copy.
    NgpValue to{NGP_TYPE_TEXT, 0, nullptr};
    ASSERT_EQ(NGP_CopyValue(&from, &to), 1);
    ASSERT_NE(to.data, nullptr);
    EXPECT_EQ(to.valueType, NGP_TYPE_ACTION);
    EXPECT_EQ(static_cast<NgpActionData*>(to.data)->actionText, nullptr);
    EXPECT_EQ(static_cast<NgpActionData*>(to.data)->eventIndex, 3);
    NGP_FreeValue(&to);
    EXPECT_EQ(to.data, nullptr);
    // Freeing drops the data and nulls the pointer but keeps the type.
    EXPECT_EQ(to.valueType, NGP_TYPE_ACTION);
}

TEST(NgpRecordCopy, EveryTypeCopiesAndFrees)
{
    // Integer records (read from files) copy and free like the others.
    for (int32_t type : {NGP_TYPE_TEXT, NGP_TYPE_INTEGER, NGP_TYPE_NUMBER, NGP_TYPE_POINT, NGP_TYPE_ACTION}) {
        // Every pointer put into the source comes from strdup or calloc, because the whole record
        // is handed to NGP_FreeRecord at the end of the pass. Stack arrays as in NumberRecord
        // would not do here.
        NgpRecord* source = NGP_NewRecord();
        NGP_SetName(source, "prop");
        source->valueType = type;
        source->valueSet = 1;
        switch (type) {
        case NGP_TYPE_TEXT: {
            source->value.text.value = strdup("v");
            source->value.text.constraint = NGP_CONSTRAINT_SET;
            // Text items have two levels, an array and a string per entry, and both must be
            // allocated and later released.
            source->value.text.items = static_cast<char**>(std::calloc(2, sizeof(char*)));
            source->value.text.items[0] = strdup("a");
            source->value.text.items[1] = strdup("b");
            source->value.text.itemCount = 2;
            break;
        }
        case NGP_TYPE_INTEGER:
            source->value.integer.items = static_cast<int32_t*>(std::calloc(2, sizeof(int32_t)));
            source->value.integer.itemCount = 2;
            break;
        case NGP_TYPE_NUMBER:
            source->value.number.items = static_cast<float*>(std::calloc(2, sizeof(float)));
            source->value.number.itemCount = 2;
            break;
        case NGP_TYPE_POINT:
            source->value.point.items = static_cast<NgpPoint*>(std::calloc(2, sizeof(NgpPoint)));
            source->value.point.itemCount = 2;
            break;
        case NGP_TYPE_ACTION: source->value.action.text = strdup("run"); break;
        }
        NgpRecord* copy = NGP_NewRecord();
        ASSERT_EQ(NGP_CopyRecord(copy, source, NGP_MASK_ALL), 1) << type;
        EXPECT_STREQ(copy->name, "prop");
        EXPECT_EQ(copy->valueType, type);
        if (type == NGP_TYPE_TEXT) {
            EXPECT_STREQ(copy->value.text.items[1], "b");
            // The copy needs its own item array. With a shared one, the two NGP_FreeRecord calls
            // below would release the same memory twice.
            EXPECT_NE(copy->value.text.items, source->value.text.items);
        }
        NGP_FreeRecord(copy, NGP_MASK_ALL, 1);
        NGP_FreeRecord(source, NGP_MASK_ALL, 1);
    }
    // 9 is no known value type, so the copy is refused. Both records are on the stack and own
    // nothing, so there is nothing to free.
    NgpRecord bad{};
    bad.valueType = 9;
    NgpRecord target{};
    EXPECT_EQ(NGP_CopyRecord(&target, &bad, NGP_MASK_ALL), 0);
}

TEST(NgpName, BoundedAt255)
{
    NgpRecord r{};
    // 255 characters are the longest name accepted. One more is refused as a whole, not cut to
    // fit, and the record keeps the name it had.
    const std::string fits(255, 'n');
    const std::string over(256, 'n');
    EXPECT_EQ(NGP_SetName(&r, fits.c_str()), 1);
    EXPECT_EQ(std::strlen(r.name), 255u);
    EXPECT_EQ(NGP_SetName(&r, over.c_str()), 0);
    EXPECT_EQ(std::strlen(r.name), 255u);  // unchanged
}

// The store's functions take no handle and so share one store across the process. Clearing it
// after each test keeps records from reaching the next one.
class NgpStoreTest : public ::testing::Test {
protected:
    void TearDown() override { NGP_StoreClear(); }
    static NgpRecord Named(const char* name)
    {
        NgpRecord r{};
        NGP_SetName(&r, name);
        r.valueType = NGP_TYPE_NUMBER;
        return r;
    }
};

TEST_F(NgpStoreTest, FindAddWalkAndRemove)
{
    NgpRecord* found = nullptr;
    EXPECT_EQ(NGP_StoreFind("volume", &found), 0);
    EXPECT_EQ(NGP_StoreStatus(), NGP_STORE_NOT_FOUND);
    NgpRecord volume = Named("volume");
    ASSERT_EQ(NGP_StoreAdd(&volume), 1);
    // Names are unique: a second add under "volume" is refused and the count stays at 1.
    EXPECT_EQ(NGP_StoreAdd(&volume), 0);
    EXPECT_EQ(NGP_StoreStatus(), NGP_STORE_EXISTS);
    EXPECT_EQ(NGP_StoreCount(), 1);
    NgpRecord level = Named("level");
    ASSERT_EQ(NGP_StoreAdd(&level), 1);

    // The walk follows the order of adding and needs no rewind before its first step. Running off
    // the end returns 0 and also nulls the caller's pointer.
    NgpRecord* walked = nullptr;
    ASSERT_EQ(NGP_StoreNext(&walked), 1);
    EXPECT_STREQ(walked->name, "volume");
    ASSERT_EQ(NGP_StoreNext(&walked), 1);
    EXPECT_STREQ(walked->name, "level");
    EXPECT_EQ(NGP_StoreNext(&walked), 0);
    EXPECT_EQ(NGP_StoreStatus(), NGP_STORE_NO_RECORD);
    EXPECT_EQ(walked, nullptr);
    NGP_StoreRewind();
    ASSERT_EQ(NGP_StoreNext(&walked), 1);
    EXPECT_STREQ(walked->name, "volume");

    // Find hands out a record that the test does not free, while GetCopy returns a separate one
    // that the caller must free.
    ASSERT_EQ(NGP_StoreFind("level", &found), 1);
    NgpRecord* copy = nullptr;
    ASSERT_EQ(NGP_StoreGetCopy("level", &copy), 1);
    EXPECT_NE(copy, found);
    NGP_FreeRecord(copy, NGP_MASK_ALL, 1);
    // Continues the walk that was rewound above. One step has given "volume", so a record is left
    // to hand out only if the lookups in between did not use up the walk.
    ASSERT_EQ(NGP_StoreNextCopy(&copy), 1);
    NGP_FreeRecord(copy, NGP_MASK_ALL, 1);
    ASSERT_EQ(NGP_StoreRemove("volume"), 1);
    EXPECT_EQ(NGP_StoreRemove("volume"), 0);
    EXPECT_EQ(NGP_StoreStatus(), NGP_STORE_NOT_FOUND);
    // Only "level" remains; the failed second removal must not lower the count.
    EXPECT_EQ(NGP_StoreCount(), 1);
}

}  // namespace
