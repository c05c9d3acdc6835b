/*
 * Converts identifiers to and from their braced text, and wide text to and from UTF-8. The text
 * conversions take each wide character as one whole code point and stop at the terminator; null
 * text gives an empty result.
 */
#include "platform/ole/OLE_Com.h"

#include <cstdio>
#include <cstring>


std::string OLE_GuidText(REFGUID g)
{
    // The text form takes 38 characters plus the terminator.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", unsigned(g.Data1),
                  unsigned(g.Data2), unsigned(g.Data3), g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool OLE_ParseGuid(const char* text, GUID* guid)
{
    if (!text || !guid || std::strlen(text) != 38 || text[0] != '{' || text[37] != '}') return false;
    unsigned values[11];
    int used = 0;
    // %n is not counted among the eleven fields. It sets used only once the closing brace has
    // matched, and 38 means the whole text was consumed.
    if (std::sscanf(text, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%n", &values[0], &values[1], &values[2], &values[3],
                    &values[4], &values[5], &values[6], &values[7], &values[8], &values[9], &values[10], &used) != 11 ||
        used != 38)
        return false;
    // The result is written only after the whole text has matched, so a failed parse leaves *guid
    // as it was.
    guid->Data1 = values[0];
    guid->Data2 = uint16_t(values[1]);
    guid->Data3 = uint16_t(values[2]);
    for (int i = 0; i < 8; ++i) guid->Data4[i] = uint8_t(values[3 + i]);
    return true;
}

std::string OLE_Narrow(LPCWSTR text)
{
    std::string out;
    for (; text && *text; ++text) {
        const uint32_t c = uint32_t(*text);
        if (c < 0x80) out += char(c);
        else if (c < 0x800) {
            // Two bytes carry 5 and 6 bits: U+00E9 becomes C3 A9.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring OLE_Widen(const char* text)
{
    std::wstring out;
    const auto* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*p) {
        uint32_t c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        c &= more == 3 ? 0x07 : more == 2 ? 0x0F : more == 1 ? 0x1F : 0x7F;
        // Each continuation byte adds six bits: C3 A9 gives 3, then 0xE9. The terminator is no
        // continuation byte, so a sequence cut short ends the loop before p can pass the end of
        // the text.
        for (; more > 0 && (*p & 0xC0) == 0x80; --more) c = (c << 6) | (*p++ & 0x3F);
        out += wchar_t(c);
    }
    return out;
}
