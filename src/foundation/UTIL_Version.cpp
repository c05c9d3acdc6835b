/*
 * Builds the version banner from a table row and a date function supplied by the caller.
 * print_version_number has get_version_number fill the buffer with the tag from UTIL_VersionTag,
 * then sends the text to standard error. Both answer 0 on every path, so the answer says nothing
 * about success.
 */
#include "foundation/UTIL_Version.h"

#include <cstdio>
#include <cstring>
#include <string>

const char* const VersionTagTable[UTIL_VERSION_ROWS] = {
    "3.00B3__________________________________________________________",
    "4.0D04__________________________________________________________",
    "3.00A1__________________________________________________________",
    "3.00A1__________________________________________________________",
    "3.00A1__________________________________________________________",
    "3.0000__________________________________________________________",
};

const char* UTIL_VersionTag(int index)
{
    // Each row has its own static buffer, so a returned tag stays valid and a call for another row
    // does not overwrite it.
    static char tags[UTIL_VERSION_ROWS][8];
    if (index < 0 || index >= UTIL_VERSION_ROWS)
        return "";
    const char* row = VersionTagTable[index];
    // "3.00B3__" has "_" at index 6 and gives six characters; a seven-character tag and its
    // terminator just fill the 8 bytes.
    size_t length = row[6] == '_' ? 6 : 7;
    std::memcpy(tags[index], row, length);
    tags[index][length] = '\0';
    return tags[index];
}

int get_version_number(int index, const char* product, char* buffer, size_t bufferSize, UtilDateFunction date)
{
    if (!buffer || !date || bufferSize == 0)
        return 0;
    buffer[0] = '\0';
    if (index < 0 || index >= UTIL_VERSION_ROWS) {
        std::fprintf(stderr, "[get_version_number] Bad index = %d passed in.\n", index);
        return 0;
    }
    char built[UTIL_VERSION_DATE_SIZE] = {};
    date(built);
    // Ends the text even when the date function filled all 128 bytes.
    built[UTIL_VERSION_DATE_SIZE - 1] = '\0';
    if (product)
        std::snprintf(buffer, bufferSize, "%s Version %s Built on %s \n", product, UTIL_VersionTag(index), built);
    else
        std::snprintf(buffer, bufferSize, "Version %s Built on %s \n", UTIL_VersionTag(index), built);
    return 0;
}

int print_version_number(int index, const char* product, char* buffer, size_t bufferSize, UtilDateFunction date)
{
    char own[512];
    if (!buffer) {
        buffer = own;
        bufferSize = sizeof own;
    }
    get_version_number(index, product, buffer, bufferSize, date);
    // With size 0 nothing was written, not even a terminator, so there is no text to print.
    if (bufferSize > 0)
        std::fputs(buffer, stderr);
    std::fflush(stderr);
    return 0;
}
