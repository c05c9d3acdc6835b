// Text helpers used by every subsystem. Texts handed out are allocated with the standard
// allocation functions (malloc), so callers release them with free().
#pragma once

#include <cstddef>

char* UTIL_StrDup(const char* text);                    // a new copy; null for a null text or when memory runs out
int UTIL_ReplaceString(char** field, const char* text); // frees *field and stores a copy of text (null stores null): 1, or 0
void UTIL_TrimBlanks(char* text);                       // removes spaces and tabs at both ends, in place
void UTIL_ReverseBits(unsigned char* bytes, size_t count); // reverses the bit order of each byte (bitonal images)
extern const unsigned char UTIL_BitReverseTable[256];   // entry i is i with its eight bits reversed
