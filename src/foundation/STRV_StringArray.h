// String arrays: null-terminated arrays of texts, each its own malloc allocation, as the runtime
// and the command handlers pass them around.
#pragma once

int STRV_Count(int* count, char** array);               // 1 with the number of texts before the null; 0 for null arguments
void STRV_Free(char** array, int freeArray);            // frees every text (slots set to null) and, when freeArray, the array
// 0 for a null array (copy null, count 0); otherwise 1 with a deep copy and its count (count may
// be null); an empty array, or memory running out (nothing left allocated), gives 1 with a null copy.
int STRV_Copy(char*** copy, int* count, char** array);
