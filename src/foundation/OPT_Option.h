// The option parser. A command receives its words as an argument vector (a count passed by
// address and a null-terminated word array with the command word at index 0); an option is "-"
// and the option's name, accepted down to a minimum abbreviation, possibly followed by one or
// two value words. Each operation that takes an option removes it and its values, so that the
// words left at the end are those no option claimed. Words are never freed, only shifted.
// Lookups answer 1 found, 0 absent and -1 for a value that does not convert.
#pragma once

#include <cstddef>

// 0 when word matches the option text ("-name"): a word longer than minimum characters must be
// a prefix of the text, a shorter or equal one must be the whole text; 1 otherwise or for null.
int OPT_Match(const char* optionText, const char* word, int minimum);
int OPT_IsPresent(const char* name, int minimum, int* count, char** words);   // 1 when some word matches; nothing removed
int OPT_HasValue(const char* name, int minimum, int* count, char** words);    // 1 when a match is followed by a non-option word
int OPT_TakeFlag(const char* name, int minimum, int* count, char** words);    // 1 and the first matching word removed, else 0
// The first match among the indexes 0 to count - 2 with the word after it; both are removed in
// every case. "%d" refuses a word holding "." (-1); a string format ("%s") copies the word into
// out, a buffer of outSize bytes, and answers -1 when it does not fit (out then empty); any other
// (numeric) format scans the word into out and answers -1 when nothing converts. 0 when absent.
int OPT_GetValue(const char* format, const char* name, int minimum, void* out, size_t outSize, int* count,
                 char** words);
// The first match among the indexes 0 to count - 3 with the two words after it, each scanned with
// the (numeric) format into out1 and out2; the three words are removed. 1 both converted, -1 not, 0 absent.
int OPT_GetPair(const char* format, const char* name, int minimum, void* out1, void* out2, int* count, char** words);
// For each match among the indexes 0 to count - 2: *key becomes a new copy of the next word
// (copies of an earlier match are freed); when the key is the last word the search ends and
// nothing is removed; when the word after the key begins with "-" the option and the key are
// removed; otherwise *value becomes a new copy of that word and all three are removed. Copies
// are made with malloc (free them). 1 when the option was found, else 0 (*key, *value null).
int OPT_GetKeyValue(const char* name, int minimum, char** key, char** value, int* count, char** words);
// Removes the listed word indexes (a list ending with 0, at most 20; index 0 is never removed,
// indexes at or past the count are ignored), later words shifting down, the count lowered per word.
void OPT_RemoveArgs(int* count, char** words, ...);
int OPT_CompareInts(const void* a, const void* b);  // ascending order of two ints, for qsort
