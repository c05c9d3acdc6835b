/*
 * Runs the command-line option calls and the string-array calls on argument vectors built in
 * memory. Args owns the texts and lends out a count and a pointer array, which the calls edit in
 * place, and Left() then shows the words that remain. For the value and pair calls, 1 means found
 * and converted, 0 means not found with the words untouched, and -1 means found but unusable, with
 * the option and its values removed all the same. OPT_Match is the odd one out, since its 0 means
 * a match.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/OPT_Option.h"
#include "foundation/STRV_StringArray.h"

namespace {

// An argument vector over owned strings: the operations shift pointers, never free them.
struct Args {
    explicit Args(std::initializer_list<const char*> list) : Args(std::vector<const char*>(list)) {}
    explicit Args(const std::vector<const char*>& list) : texts(list.begin(), list.end())
    {
        // The pointers are taken only once texts is complete. Growing it later could move short
        // strings, whose characters lie inside the string object, and leave words dangling. A
        // copied Args would still point into the texts of its source.
        for (std::string& t : texts)
            words.push_back(t.data());
        // The null entry follows the argv convention and is not part of count, so words holds
        // count + 1 entries.
        words.push_back(nullptr);
        count = static_cast<int>(texts.size());
    }
    // Reads the pointers, not texts, because the calls change only the pointer array and the
    // count. The check at words[count] catches a removal that lowers the count but leaves the
    // terminator behind.
    std::vector<std::string> Left() const
    {
        std::vector<std::string> left;
        for (int i = 0; i < count; ++i)
            left.emplace_back(words[i]);
        EXPECT_EQ(words[count], nullptr) << "the terminator moves down with the words";
        return left;
    }
    std::vector<std::string> texts;
    std::vector<char*> words;
    int count;
};

using Words = std::vector<std::string>;

// The minimum counts letters after the dash: "-zo" has two, so it fails a minimum of 3 while
// "-zoo" passes. A word that spells the whole option matches even below the minimum, as "-x" does
// with 3. A lone "-" matches when the minimum is 0, but an empty word does not, and case matters.
TEST(OptMatch, AbbreviationRules)
{
    const struct {
        const char* option;
        const char* word;
        int minimum;
        int answer;
    } cases[] = {
        {"-zoom", "-z", 1, 0},    {"-zoom", "-zo", 1, 0},  {"-zoom", "-zoomx", 1, 1}, {"-zoom", "-zo", 3, 1},
        {"-zoom", "-zoo", 3, 0},  {"-x", "-x", 3, 0},      {"-zoom", "-", 0, 0},      {"-fit", "-", 0, 0},
        {"-zoom", "-Zoom", 1, 1}, {"-zoom", "zoom", 1, 1}, {"-zoom", "-zoom", 5, 0},  {"-zoom", "-zoom", 9, 0},
        {"-zoom", "", 0, 1},      {nullptr, "-z", 1, 1},   {"-zoom", nullptr, 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OPT_Match(c.option, c.word, c.minimum), c.answer)
            << (c.option ? c.option : "null") << " / " << (c.word ? c.word : "null") << " / " << c.minimum;
}

TEST(OptPresence, IsPresentHasValueTakeFlag)
{
    // Option names are passed without their dash here, while the words in the vector carry it.
    Args a{"cmd", "-fit", "-scale", "2", "-x"};
    EXPECT_EQ(OPT_IsPresent("fit", 1, &a.count, a.words.data()), 1);
    EXPECT_EQ(OPT_IsPresent("verbose", 1, &a.count, a.words.data()), 0);
    EXPECT_EQ(OPT_HasValue("scale", 2, &a.count, a.words.data()), 1);
    EXPECT_EQ(OPT_HasValue("fit", 1, &a.count, a.words.data()), 0) << "followed by an option";
    EXPECT_EQ(OPT_HasValue("x", 1, &a.count, a.words.data()), 0) << "the last word";
    // The queries above must not consume anything, so all five words are still there.
    EXPECT_EQ(a.count, 5);
    EXPECT_EQ(OPT_TakeFlag("fit", 1, &a.count, a.words.data()), 1);
    EXPECT_EQ(a.Left(), (Words{"cmd", "-scale", "2", "-x"}));
    EXPECT_EQ(OPT_TakeFlag("fit", 1, &a.count, a.words.data()), 0);
    // With a count of zero no word is examined, although "-x" still stands in the array.
    int zero = 0;
    EXPECT_EQ(OPT_TakeFlag("x", 1, &zero, a.words.data()), 0);
}

TEST(OptGetValue, Table)
{
    struct Case {
        std::vector<const char*> words;
        const char* format;
        const char* name;
        int minimum;
        int answer;
        Words left;
    } cases[] = {
        {{"cmd", "-scale", "2.5", "-fit"}, "%f", "scale", 2, 1, {"cmd", "-fit"}},
        {{"cmd", "-count", "3.0"}, "%d", "count", 2, -1, {"cmd"}},
        {{"cmd", "-count", "abc"}, "%d", "count", 2, -1, {"cmd"}},
        {{"cmd", "-count", "12"}, "%d", "count", 2, 1, {"cmd"}},
        {{"cmd", "-x", "1", "-count"}, "%d", "count", 2, 0, {"cmd", "-x", "1", "-count"}},
        {{"cmd", "-c", "7"}, "%d", "count", 2, 0, {"cmd", "-c", "7"}},
    };
    for (const Case& c : cases) {
        Args a(c.words);
        float single = 0;
        int integer = 0;
        // The target is an untyped pointer, so its type has to agree with the format: a float for
        // %f and an int for %d.
        void* out = std::string(c.format) == "%f" ? static_cast<void*>(&single) : static_cast<void*>(&integer);
        // The whole word must convert. For "3.0" a plain %d scan would take the 3 and stop at the
        // dot, yet the answer is -1. An option in last place, with no word after it, counts as not
        // found and stays, and so does "-c" when two letters are required.
        EXPECT_EQ(OPT_GetValue(c.format, c.name, c.minimum, out, 0, &a.count, a.words.data()), c.answer) << c.words[1];
        EXPECT_EQ(a.Left(), c.left) << c.words[1];
        if (c.answer == 1 && out == &single) {
            EXPECT_FLOAT_EQ(single, 2.5f);
        }
        if (c.answer == 1 && out == &integer) {
            EXPECT_EQ(integer, 12);
        }
    }
}

TEST(OptGetValue, StringCopyKeepsToTheBuffer)
{
    Args a{"opencgm", "-file", "drawing.cgm", "-type", "a-rather-long-type-name"};
    char file[32];
    EXPECT_EQ(OPT_GetValue("%s", "file", 2, file, sizeof file, &a.count, a.words.data()), 1);
    EXPECT_STREQ(file, "drawing.cgm");
    char small[8];
    // The 23 characters and their terminator do not fit in 8 bytes. The text is not cut: the
    // buffer becomes empty and the answer is -1, but both words are still consumed.
    EXPECT_EQ(OPT_GetValue("%s", "type", 2, small, sizeof small, &a.count, a.words.data()), -1);
    EXPECT_STREQ(small, "");
    EXPECT_EQ(a.Left(), (Words{"opencgm"}));
    // A text conversion other than the plain copy is refused rather than scanned unbounded.
    Args b{"cmd", "-name", "abc"};
    char text[4];
    // "abc" and its terminator would fit in the 4 bytes, so it is the format that is refused here,
    // not the length.
    EXPECT_EQ(OPT_GetValue("%[a-z]", "name", 2, text, sizeof text, &b.count, b.words.data()), -1);
}

TEST(OptGetPair, Table)
{
    Args a{"cmd", "-at", "10", "20", "-fit"};
    int x = 0, y = 0;
    EXPECT_EQ(OPT_GetPair("%d", "at", 2, &x, &y, &a.count, a.words.data()), 1);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(a.Left(), (Words{"cmd", "-fit"}));
    Args b{"cmd", "-at", "10", "y"};
    // Both words must convert. The "y" spoils the pair, and the option goes together with both of
    // its words.
    EXPECT_EQ(OPT_GetPair("%d", "at", 2, &x, &y, &b.count, b.words.data()), -1);
    EXPECT_EQ(b.Left(), (Words{"cmd"}));
    Args c{"cmd", "-at", "10"};
    // Only one word follows the option, so there is no pair to try and nothing is removed.
    EXPECT_EQ(OPT_GetPair("%d", "at", 2, &x, &y, &c.count, c.words.data()), 0);
    EXPECT_EQ(c.Left(), (Words{"cmd", "-at", "10"}));
}

// A null value means the key had no value after it, because an option or the end of the words came
// next. When the key is the very last word, the copies are made but the option and key stay in the
// vector.
struct KeyValueCase {
    std::vector<const char*> words;
    int answer;
    const char* key;
    const char* value;
    Words left;
};

TEST(OptGetKeyValue, Table)
{
    const KeyValueCase cases[] = {
        {{"cmd", "-value", "width", "-x"}, 1, "width", nullptr, {"cmd", "-x"}},
        {{"cmd", "-value", "width", "10", "-x"}, 1, "width", "10", {"cmd", "-x"}},
        {{"cmd", "-x", "-value", "width"}, 1, "width", nullptr, {"cmd", "-x", "-value", "width"}},
        // The word that moves into the examined place is not examined again...
        {{"cmd", "-value", "a", "1", "-value", "b", "2"}, 1, "a", "1", {"cmd", "-value", "b", "2"}},
        // ...but a later match is, and its copies replace (and free) the earlier ones.
        {{"cmd", "-value", "a", "-x", "-value", "b", "2"}, 1, "b", "2", {"cmd", "-x"}},
        {{"cmd", "-value", "a", "1", "-x", "-value", "b"}, 1, "b", nullptr, {"cmd", "-x", "-value", "b"}},
        {{"cmd", "-other", "a"}, 0, nullptr, nullptr, {"cmd", "-other", "a"}},
    };
    for (const KeyValueCase& c : cases) {
        Args a(c.words);
        // Address 1 is neither null nor heap memory. The call has to overwrite both pointers, even
        // when nothing matches, and must not free what they held on entry.
        char* key = reinterpret_cast<char*>(1);
        char* value = reinterpret_cast<char*>(1);
        EXPECT_EQ(OPT_GetKeyValue("value", 1, &key, &value, &a.count, a.words.data()), c.answer);
        EXPECT_STREQ(key, c.key);
        EXPECT_STREQ(value, c.value);
        EXPECT_EQ(a.Left(), c.left);
        std::free(key);  // earlier copies were freed by the call; the sanitizer build checks it
        std::free(value);
    }
}

TEST(OptRemoveArgs, RemovesListedIndexes)
{
    Args a{"cmd", "a", "b", "c", "d"};
    // The indexes refer to the vector as it was passed, in any order: 3 and 1 take out "c" and
    // "a". Since 0 ends the list, the program name at index 0 cannot be removed this way.
    OPT_RemoveArgs(&a.count, a.words.data(), 3, 1, 0);
    EXPECT_EQ(a.Left(), (Words{"cmd", "b", "d"}));
    OPT_RemoveArgs(&a.count, a.words.data(), 0, 1);
    EXPECT_EQ(a.count, 3) << "the list ends at the first 0";
    OPT_RemoveArgs(&a.count, a.words.data(), 2, 2, 9, 0);
    EXPECT_EQ(a.Left(), (Words{"cmd", "b"})) << "a repeated index removes one word; one past the end none";
    int values[] = {3, -1, 2};
    std::qsort(values, 3, sizeof(int), OPT_CompareInts);
    EXPECT_EQ(values[0], -1);
    EXPECT_EQ(values[2], 3);
}

TEST(OptGetValue, CountBeyondTheTerminatorNeverReadsPastIt)
{
    // The array holds exactly its words and the terminator; the count claims more.
    std::string texts[] = {"prog", "-size", "12"};
    std::vector<char*> words = {texts[0].data(), texts[1].data(), texts[2].data(), nullptr};
    int count = 6;
    int size = 0;
    EXPECT_EQ(OPT_GetValue("%d", "size", 2, &size, sizeof size, &count, words.data()), 1);
    EXPECT_EQ(size, 12);
    // Removing two words from the claimed 6 would give 4. The count is instead brought down to the
    // one word really left before the terminator.
    EXPECT_EQ(count, 1);
    EXPECT_STREQ(words[0], "prog");
    EXPECT_EQ(words[1], nullptr);
}

TEST(StringArray, CountCopyFree)
{
    char a[] = "one";
    char b[] = "two";
    char* array[] = {a, b, nullptr};
    int count = -1;
    EXPECT_EQ(STRV_Count(&count, array), 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(STRV_Count(&count, nullptr), 0);
    char** copy = nullptr;
    EXPECT_EQ(STRV_Copy(&copy, &count, array), 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(copy[1], "two");
    // The strings are duplicated as well as the array, so the copy does not depend on the source.
    EXPECT_NE(copy[1], b);
    EXPECT_EQ(copy[2], nullptr);
    STRV_Free(copy, 1);
    EXPECT_EQ(STRV_Copy(&copy, nullptr, nullptr), 0);
    EXPECT_EQ(copy, nullptr);
    char* empty[] = {nullptr};
    // An empty array is a success that yields a null copy, so callers must tell failure by the
    // return value and not by the pointer.
    EXPECT_EQ(STRV_Copy(&copy, &count, empty), 1);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(count, 0);
    STRV_Free(nullptr, 1);
}

}  // namespace
