// The version banner: "<product> Version <tag> Built on <date> \n".
#pragma once

#include <cstddef>

constexpr int UTIL_VERSION_ROWS = 6;                 // rows of VersionTagTable
constexpr size_t UTIL_VERSION_DATE_SIZE = 128;       // bytes the date function may fill

// Six rows of eight 8-character version slots padded with "_"; only each row's first slot is used.
extern const char* const VersionTagTable[UTIL_VERSION_ROWS];

typedef void (*UtilDateFunction)(char* buffer);      // writes the build date into a 128-byte area

// When buffer and date are given: empties the buffer and, for an index 0 to 5, writes
// "%s Version %s Built on %s \n" (product, tag, date), or "Version %s Built on %s \n" for a null
// product, cut to the buffer's size. Another index prints
// "[get_version_number] Bad index = %d passed in.\n" on standard error. Answers 0.
int get_version_number(int index, const char* product, char* buffer, size_t bufferSize, UtilDateFunction date);
// get_version_number into the caller's buffer (or an own one when buffer is null), then writes
// the text to standard error and flushes it. Answers 0.
int print_version_number(int index, const char* product, char* buffer, size_t bufferSize, UtilDateFunction date);
// The tag of a row: its first seven characters, or six when the seventh is "_"; "" for a bad index.
const char* UTIL_VersionTag(int index);
