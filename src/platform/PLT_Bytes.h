// Numbers stored low byte first, as the platform's file formats hold them (cursor files, the
// registry's binary values), read alike on every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The unsigned value of the count bytes (at most 4) at offset at of bytes, low byte first.
inline uint32_t PLT_LittleEndian(const std::vector<unsigned char>& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = (value << 8) | bytes[at + size_t(i)];
    return value;
}
