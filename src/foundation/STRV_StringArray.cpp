/*
 * Counts, frees and deep-copies null-terminated arrays of texts, with the closing null as the only
 * mark of length.
 */
#include "foundation/STRV_StringArray.h"

#include <cstdlib>

#include "foundation/UTIL_String.h"

int STRV_Count(int* count, char** array)
{
    if (!count || !array)
        return 0;
    int n = 0;
    while (array[n])
        ++n;
    *count = n;
    return 1;
}

void STRV_Free(char** array, int freeArray)
{
    if (!array)
        return;
    // Clearing the slots leaves a kept array empty, so freeing it again is harmless.
    for (int i = 0; array[i]; ++i) {
        std::free(array[i]);
        array[i] = nullptr;
    }
    if (freeArray)
        std::free(array);
}

int STRV_Copy(char*** copy, int* count, char** array)
{
    if (copy)
        *copy = nullptr;
    if (count)
        *count = 0;
    if (!array || !copy)
        return 0;
    int n = 0;
    STRV_Count(&n, array);
    if (n == 0)
        return 1;
    // The zeroed extra slot ends the copy, and zeroed slots also let STRV_Free stop at the first
    // unfilled one when a duplicate fails midway.
    char** made = static_cast<char**>(std::calloc(static_cast<size_t>(n) + 1, sizeof(char*)));
    if (!made)
        return 1;
    for (int i = 0; i < n; ++i) {
        made[i] = UTIL_StrDup(array[i]);
        if (!made[i]) {
            STRV_Free(made, 1);
            return 1;
        }
    }
    *copy = made;
    if (count)
        *count = n;
    return 1;
}
