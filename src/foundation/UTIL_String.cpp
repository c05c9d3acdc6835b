/*
 * Copies, replaces and trims C texts, and reverses the bits within bytes through a table worked
 * out at compile time. UTIL_ReplaceString takes its copy from UTIL_StrDup, so both leave malloc
 * memory that free() releases. Trimming and bit reversal work in place and allocate nothing.
 */
#include "foundation/UTIL_String.h"

#include <cstdlib>
#include <cstring>

char* UTIL_StrDup(const char* text)
{
    if (!text)
        return nullptr;
    size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(length));
    if (copy)
        std::memcpy(copy, text, length);
    return copy;
}

int UTIL_ReplaceString(char** field, const char* text)
{
    if (!field)
        return 0;
    char* copy = nullptr;
    if (text) {
        // The copy is made before the old text is freed, so text may point into *field itself.
        copy = UTIL_StrDup(text);
        if (!copy)
            return 0;  // the old text stays: a failed copy loses nothing
    }
    std::free(*field);
    *field = copy;
    return 1;
}

static bool _UTIL_IsBlank(char c) { return c == ' ' || c == '\t'; }

void UTIL_TrimBlanks(char* text)
{
    if (!text || !*text)
        return;
    size_t length = std::strlen(text);
    // The end is cut first: for a text of blanks only, end reaches 0, the start loop does not run
    // and the result is empty.
    size_t end = length;
    while (end > 0 && _UTIL_IsBlank(text[end - 1]))
        --end;
    size_t start = 0;
    while (start < end && _UTIL_IsBlank(text[start]))
        ++start;
    // Source and target overlap, hence memmove; " ab " moves two bytes and ends at index 2.
    std::memmove(text, text + start, end - start);
    text[end - start] = '\0';
}

// Built once at compile time: entry i holds i's bits in reverse order.
static constexpr unsigned char _UTIL_Reverse(unsigned value)
{
    unsigned result = 0;
    // Bit 0 lands on 0x80 and bit 7 on 0x01; 6 (bits 1 and 2) becomes 0x60.
    for (int bit = 0; bit < 8; ++bit)
        if (value & (1u << bit))
            result |= 0x80u >> bit;
    return static_cast<unsigned char>(result);
}

struct _UtilReverseTable {
    unsigned char entries[256];
    constexpr _UtilReverseTable() : entries()
    {
        for (unsigned i = 0; i < 256; ++i)
            entries[i] = _UTIL_Reverse(i);
    }
};
static constexpr _UtilReverseTable _UTIL_ReverseTable;

const unsigned char UTIL_BitReverseTable[256] = {
#define _UTIL_R4(n) _UTIL_ReverseTable.entries[n], _UTIL_ReverseTable.entries[n + 1], \
                    _UTIL_ReverseTable.entries[n + 2], _UTIL_ReverseTable.entries[n + 3]
#define _UTIL_R16(n) _UTIL_R4(n), _UTIL_R4(n + 4), _UTIL_R4(n + 8), _UTIL_R4(n + 12)
#define _UTIL_R64(n) _UTIL_R16(n), _UTIL_R16(n + 16), _UTIL_R16(n + 32), _UTIL_R16(n + 48)
    _UTIL_R64(0), _UTIL_R64(64), _UTIL_R64(128), _UTIL_R64(192)
#undef _UTIL_R64
#undef _UTIL_R16
#undef _UTIL_R4
};

void UTIL_ReverseBits(unsigned char* bytes, size_t count)
{
    if (!bytes)
        return;
    for (size_t i = 0; i < count; ++i)
        bytes[i] = UTIL_BitReverseTable[bytes[i]];
}
