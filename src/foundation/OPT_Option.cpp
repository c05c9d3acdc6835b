#include "foundation/OPT_Option.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/UTIL_String.h"

static constexpr int _OPT_MaxRemovals = 20;

int OPT_Match(const char* optionText, const char* word, int minimum)
{
    if (!optionText || !word)
        return 1;
    size_t length = std::strlen(word);
    if (minimum < 0)
        minimum = 0;
    if (length > static_cast<size_t>(minimum))
        return std::strncmp(optionText, word, length) == 0 ? 0 : 1;
    return std::strcmp(optionText, word) == 0 ? 0 : 1;
}

static std::string _OPT_Text(const char* name) { return std::string("-") + (name ? name : ""); }

// The usable count: never more words than the array's own terminator allows.
static int _OPT_Count(const int* count, char** words)
{
    if (!count || !words || *count <= 0)
        return 0;
    int usable = 0;
    while (usable < *count && words[usable])
        ++usable;
    return usable;
}

// Removes the word at index, shifting the later words and the terminator down. A count that
// runs past the terminator is first cut back to it, so that the shift never reads beyond it.
static void _OPT_RemoveAt(int* count, char** words, int index)
{
    *count = _OPT_Count(count, words);
    if (index < 0 || index >= *count)
        return;
    for (int i = index; i < *count; ++i)
        words[i] = words[i + 1];
    --*count;
}

int OPT_IsPresent(const char* name, int minimum, int* count, char** words)
{
    std::string option = _OPT_Text(name);
    int n = _OPT_Count(count, words);
    for (int i = 0; i < n; ++i)
        if (OPT_Match(option.c_str(), words[i], minimum) == 0)
            return 1;
    return 0;
}

int OPT_HasValue(const char* name, int minimum, int* count, char** words)
{
    std::string option = _OPT_Text(name);
    int n = _OPT_Count(count, words);
    for (int i = 0; i + 1 < n; ++i)
        if (OPT_Match(option.c_str(), words[i], minimum) == 0 && words[i + 1][0] != '-')
            return 1;
    return 0;
}

int OPT_TakeFlag(const char* name, int minimum, int* count, char** words)
{
    std::string option = _OPT_Text(name);
    int n = _OPT_Count(count, words);
    for (int i = 0; i < n; ++i) {
        if (OPT_Match(option.c_str(), words[i], minimum) == 0) {
            _OPT_RemoveAt(count, words, i);
            return 1;
        }
    }
    return 0;
}

// The conversion character of a scanning format ("%d" -> 'd', "%lf" -> 'f'); 0 when none.
static char _OPT_Conversion(const char* format)
{
    const char* percent = std::strchr(format, '%');
    if (!percent)
        return 0;
    for (const char* p = percent + 1; *p; ++p)
        if (std::strchr("diouxXeEfgGaAcsp[n", *p))
            return *p;
    return 0;
}

// Scans one word with a caller's numeric format. Text conversions ("%s", "%[", "%c") could write
// past a buffer whose size this call does not know, so they are refused as not convertible.
static int _OPT_ScanNumber(const char* format, const char* word, void* out)
{
    char conversion = _OPT_Conversion(format);
    if (!out || conversion == 0 || conversion == 's' || conversion == '[' || conversion == 'c' || conversion == 'n')
        return 0;
    return std::sscanf(word, format, out) > 0 ? 1 : 0;
}

int OPT_GetValue(const char* format, const char* name, int minimum, void* out, size_t outSize, int* count,
                 char** words)
{
    if (!format)
        return 0;
    std::string option = _OPT_Text(name);
    int n = _OPT_Count(count, words);
    for (int i = 0; i + 1 < n; ++i) {
        if (OPT_Match(option.c_str(), words[i], minimum) != 0)
            continue;
        const char* value = words[i + 1];
        int answer;
        if (std::strcmp(format, "%d") == 0 && std::strchr(value, '.')) {
            answer = -1;
        } else if (_OPT_Conversion(format) == 's') {
            size_t length = std::strlen(value);
            char* text = static_cast<char*>(out);
            if (text && length < outSize) {
                std::memcpy(text, value, length + 1);
                answer = 1;
            } else {
                if (text && outSize > 0)
                    text[0] = '\0';
                answer = -1;
            }
        } else {
            answer = _OPT_ScanNumber(format, value, out) ? 1 : -1;
        }
        _OPT_RemoveAt(count, words, i + 1);
        _OPT_RemoveAt(count, words, i);
        return answer;
    }
    return 0;
}

int OPT_GetPair(const char* format, const char* name, int minimum, void* out1, void* out2, int* count, char** words)
{
    if (!format)
        return 0;
    std::string option = _OPT_Text(name);
    int n = _OPT_Count(count, words);
    for (int i = 0; i + 2 < n; ++i) {
        if (OPT_Match(option.c_str(), words[i], minimum) != 0)
            continue;
        int first = _OPT_ScanNumber(format, words[i + 1], out1);
        int second = _OPT_ScanNumber(format, words[i + 2], out2);
        _OPT_RemoveAt(count, words, i + 2);
        _OPT_RemoveAt(count, words, i + 1);
        _OPT_RemoveAt(count, words, i);
        return first && second ? 1 : -1;
    }
    return 0;
}

int OPT_GetKeyValue(const char* name, int minimum, char** key, char** value, int* count, char** words)
{
    if (key)
        *key = nullptr;
    if (value)
        *value = nullptr;
    if (!key || !value)
        return 0;
    std::string option = _OPT_Text(name);
    int found = 0;
    for (int i = 0; i + 1 < _OPT_Count(count, words); ++i) {
        if (OPT_Match(option.c_str(), words[i], minimum) != 0)
            continue;
        // A later match replaces the earlier copies; free them rather than lose them.
        std::free(*key);
        std::free(*value);
        *value = nullptr;
        *key = UTIL_StrDup(words[i + 1]);
        found = 1;
        int n = _OPT_Count(count, words);
        if (i + 1 == n - 1)
            break;  // the key is the last word: nothing is removed
        if (words[i + 2][0] == '-') {
            _OPT_RemoveAt(count, words, i + 1);
            _OPT_RemoveAt(count, words, i);
        } else {
            *value = UTIL_StrDup(words[i + 2]);
            _OPT_RemoveAt(count, words, i + 2);
            _OPT_RemoveAt(count, words, i + 1);
            _OPT_RemoveAt(count, words, i);
        }
        // The search goes on with the next index: the word that moved into this place is not
        // examined again.
    }
    return found;
}

int OPT_CompareInts(const void* a, const void* b)
{
    int x = *static_cast<const int*>(a);
    int y = *static_cast<const int*>(b);
    return (x > y) - (x < y);
}

void OPT_RemoveArgs(int* count, char** words, ...)
{
    if (!count || !words)
        return;
    int indexes[_OPT_MaxRemovals];
    int listed = 0;
    va_list arguments;
    va_start(arguments, words);
    while (listed < _OPT_MaxRemovals) {
        int index = va_arg(arguments, int);
        if (index == 0)
            break;
        indexes[listed++] = index;
    }
    va_end(arguments);
    std::qsort(indexes, static_cast<size_t>(listed), sizeof(int), OPT_CompareInts);
    // From the highest down, so the lower indexes still name the words they named; an index
    // listed twice removes its word once, and indexes past the words are ignored.
    int previous = -1;
    for (int k = listed - 1; k >= 0; --k) {
        int index = indexes[k];
        if (index == previous || index <= 0 || index >= _OPT_Count(count, words))
            continue;
        previous = index;
        _OPT_RemoveAt(count, words, index);
    }
}
