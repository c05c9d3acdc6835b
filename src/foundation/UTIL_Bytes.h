// Numbers stored high byte first: CGM's binary encoding, the stroke font files and packed cell
// rows all hold their values that way, whatever the machine's own order.
#pragma once

#include <cstddef>
#include <cstdint>

// The unsigned value of the count bytes at bytes, high byte first (count at most 8).
inline uint64_t UTIL_BigEndian(const unsigned char* bytes, size_t count)
{
    uint64_t value = 0;
    for (size_t i = 0; i < count; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

inline uint16_t UTIL_BigEndian16(const unsigned char* bytes)
{
    return static_cast<uint16_t>((unsigned(bytes[0]) << 8) | bytes[1]);
}

inline uint32_t UTIL_BigEndian32(const unsigned char* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}
