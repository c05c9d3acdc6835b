// CCITT run-length decoding with table lookups over a bounded bit stream.
#include "image/FAX_Decoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// A code of the run-length or mode tables: its bit string (first bit first) and value.
struct FaxCode {
    const char* bits;
    uint32_t value;
};

// Terminating codes 0-63 and make-up codes 64-1728 of white runs (T.4 tables 1 and 2).
constexpr FaxCode whiteCodes[] = {
    {"00110101", 0}, {"000111", 1}, {"0111", 2}, {"1000", 3}, {"1011", 4}, {"1100", 5},
    {"1110", 6}, {"1111", 7}, {"10011", 8}, {"10100", 9}, {"00111", 10}, {"01000", 11},
    {"001000", 12}, {"000011", 13}, {"110100", 14}, {"110101", 15}, {"101010", 16},
    {"101011", 17}, {"0100111", 18}, {"0001100", 19}, {"0001000", 20}, {"0010111", 21},
    {"0000011", 22}, {"0000100", 23}, {"0101000", 24}, {"0101011", 25}, {"0010011", 26},
    {"0100100", 27}, {"0011000", 28}, {"00000010", 29}, {"00000011", 30}, {"00011010", 31},
    {"00011011", 32}, {"00010010", 33}, {"00010011", 34}, {"00010100", 35}, {"00010101", 36},
    {"00010110", 37}, {"00010111", 38}, {"00101000", 39}, {"00101001", 40}, {"00101010", 41},
    {"00101011", 42}, {"00101100", 43}, {"00101101", 44}, {"00000100", 45}, {"00000101", 46},
    {"00001010", 47}, {"00001011", 48}, {"01010010", 49}, {"01010011", 50}, {"01010100", 51},
    {"01010101", 52}, {"00100100", 53}, {"00100101", 54}, {"01011000", 55}, {"01011001", 56},
    {"01011010", 57}, {"01011011", 58}, {"01001010", 59}, {"01001011", 60}, {"00110010", 61},
    {"00110011", 62}, {"00110100", 63},
    {"11011", 64}, {"10010", 128}, {"010111", 192}, {"0110111", 256}, {"00110110", 320},
    {"00110111", 384}, {"01100100", 448}, {"01100101", 512}, {"01101000", 576},
    {"01100111", 640}, {"011001100", 704}, {"011001101", 768}, {"011010010", 832},
    {"011010011", 896}, {"011010100", 960}, {"011010101", 1024}, {"011010110", 1088},
    {"011010111", 1152}, {"011011000", 1216}, {"011011001", 1280}, {"011011010", 1344},
    {"011011011", 1408}, {"010011000", 1472}, {"010011001", 1536}, {"010011010", 1600},
    {"011000", 1664}, {"010011011", 1728},
};

// Terminating codes 0-63 and make-up codes 64-1728 of black runs (T.4 tables 1 and 2).
constexpr FaxCode blackCodes[] = {
    {"0000110111", 0}, {"010", 1}, {"11", 2}, {"10", 3}, {"011", 4}, {"0011", 5}, {"0010", 6},
    {"00011", 7}, {"000101", 8}, {"000100", 9}, {"0000100", 10}, {"0000101", 11},
    {"0000111", 12}, {"00000100", 13}, {"00000111", 14}, {"000011000", 15},
    {"0000010111", 16}, {"0000011000", 17}, {"0000001000", 18}, {"00001100111", 19},
    {"00001101000", 20}, {"00001101100", 21}, {"00000110111", 22}, {"00000101000", 23},
    {"00000010111", 24}, {"00000011000", 25}, {"000011001010", 26}, {"000011001011", 27},
    {"000011001100", 28}, {"000011001101", 29}, {"000001101000", 30}, {"000001101001", 31},
    {"000001101010", 32}, {"000001101011", 33}, {"000011010010", 34}, {"000011010011", 35},
    {"000011010100", 36}, {"000011010101", 37}, {"000011010110", 38}, {"000011010111", 39},
    {"000001101100", 40}, {"000001101101", 41}, {"000011011010", 42}, {"000011011011", 43},
    {"000001010100", 44}, {"000001010101", 45}, {"000001010110", 46}, {"000001010111", 47},
    {"000001100100", 48}, {"000001100101", 49}, {"000001010010", 50}, {"000001010011", 51},
    {"000000100100", 52}, {"000000110111", 53}, {"000000111000", 54}, {"000000100111", 55},
    {"000000101000", 56}, {"000001011000", 57}, {"000001011001", 58}, {"000000101011", 59},
    {"000000101100", 60}, {"000001011010", 61}, {"000001100110", 62}, {"000001100111", 63},
    {"0000001111", 64}, {"000011001000", 128}, {"000011001001", 192}, {"000001011011", 256},
    {"000000110011", 320}, {"000000110100", 384}, {"000000110101", 448},
    {"0000001101100", 512}, {"0000001101101", 576}, {"0000001001010", 640},
    {"0000001001011", 704}, {"0000001001100", 768}, {"0000001001101", 832},
    {"0000001110010", 896}, {"0000001110011", 960}, {"0000001110100", 1024},
    {"0000001110101", 1088}, {"0000001110110", 1152}, {"0000001110111", 1216},
    {"0000001010010", 1280}, {"0000001010011", 1344}, {"0000001010100", 1408},
    {"0000001010101", 1472}, {"0000001011010", 1536}, {"0000001011011", 1600},
    {"0000001100100", 1664}, {"0000001100101", 1728},
};

// Extended make-up codes 1792-2560 shared by both colours (T.4 table 3).
constexpr FaxCode extendedCodes[] = {
    {"00000001000", 1792}, {"00000001100", 1856}, {"00000001101", 1920},
    {"000000010010", 1984}, {"000000010011", 2048}, {"000000010100", 2112},
    {"000000010101", 2176}, {"000000010110", 2240}, {"000000010111", 2304},
    {"000000011100", 2368}, {"000000011101", 2432}, {"000000011110", 2496},
    {"000000011111", 2560},
};

// Two-dimensional mode codes (T.4 table 4).
enum FaxModeCode : uint8_t {
    MODE_INVALID, MODE_PASS, MODE_HORIZONTAL, MODE_V0, MODE_VR1, MODE_VR2, MODE_VR3,
    MODE_VL1, MODE_VL2, MODE_VL3,
};

constexpr FaxCode modeCodes[] = {
    {"0001", MODE_PASS}, {"001", MODE_HORIZONTAL}, {"1", MODE_V0},     {"011", MODE_VR1},
    {"000011", MODE_VR2}, {"0000011", MODE_VR3},    {"010", MODE_VL1}, {"000010", MODE_VL2},
    {"0000010", MODE_VL3},
};

constexpr uint32_t RUN_LOOKUP_BITS = 13;  // longest run code
constexpr uint32_t MODE_LOOKUP_BITS = 7;  // longest mode code

// One lookup cell: code length (0 = no code starts with these bits) and its value.
struct FaxLookup {
    uint8_t length;
    uint16_t value;
};

// Lookup tables indexed by the next 13 (runs) or 7 (modes) bits of the stream.
struct FaxTables {
    FaxLookup runs[2][1u << RUN_LOOKUP_BITS];
    FaxLookup modes[1u << MODE_LOOKUP_BITS];

    static void Add(FaxLookup* table, uint32_t lookupBits, const FaxCode& code) {
        const uint32_t length = static_cast<uint32_t>(std::strlen(code.bits));
        uint32_t prefix = 0;
        for (uint32_t i = 0; i < length; ++i) prefix = (prefix << 1) | (code.bits[i] == '1');
        const uint32_t free = lookupBits - length;
        for (uint32_t rest = 0; rest < (1u << free); ++rest) {
            FaxLookup& cell = table[(prefix << free) | rest];
            cell.length = static_cast<uint8_t>(length);
            cell.value = static_cast<uint16_t>(code.value);
        }
    }

    FaxTables() {
        std::memset(this, 0, sizeof(*this));
        for (const auto& c : whiteCodes) Add(runs[0], RUN_LOOKUP_BITS, c);
        for (const auto& c : blackCodes) Add(runs[1], RUN_LOOKUP_BITS, c);
        for (const auto& c : extendedCodes) {
            Add(runs[0], RUN_LOOKUP_BITS, c);
            Add(runs[1], RUN_LOOKUP_BITS, c);
        }
        for (const auto& c : modeCodes) Add(modes, MODE_LOOKUP_BITS, c);
    }
};

const FaxTables& _FAX_Tables() {
    static const FaxTables tables;
    return tables;
}

FaxDecoder* slots[FAX_SLOT_COUNT] = {nullptr, nullptr, nullptr};

// Bits left in the stream.
uint64_t _FAX_BitsLeft(const FaxBitReader* r) {
    if (r->bytePos >= r->length) return 0;
    return static_cast<uint64_t>(r->length - r->bytePos) * 8 - r->bitPos;
}

// The next n (at most 16) bits, zeros past the end of the data.
uint32_t _FAX_Peek(const FaxBitReader* r, uint32_t n) {
    uint32_t window = 0;
    for (uint32_t i = 0; i < 3; ++i) {
        const uint32_t at = r->bytePos + i;
        window = (window << 8) | (at < r->length ? r->data[at] : 0u);
    }
    return (window << r->bitPos >> (24 - n)) & ((1u << n) - 1);
}

void _FAX_Skip(FaxBitReader* r, uint32_t n) {
    const uint32_t total = r->bitPos + n;
    r->bytePos += total >> 3;
    r->bitPos = total & 7;
}

// Reads one code through a lookup table; its value, or -1 for no code or data too short.
int32_t _FAX_ReadCode(FaxBitReader* r, const FaxLookup* table, uint32_t lookupBits) {
    const FaxLookup& cell = table[_FAX_Peek(r, lookupBits)];
    if (cell.length == 0 || cell.length > _FAX_BitsLeft(r)) return -1;
    _FAX_Skip(r, cell.length);
    return cell.value;
}

// Reads one run of a colour: make-up codes, then one terminating code.
int64_t _FAX_ReadRun(FaxBitReader* r, uint32_t colour) {
    const FaxLookup* table = _FAX_Tables().runs[colour];
    int64_t total = 0;
    for (;;) {
        const int32_t value = _FAX_ReadCode(r, table, RUN_LOOKUP_BITS);
        if (value < 0) return -1;
        total += value;
        if (value < 64) return total;
        // No row is this long; stop a stream of make-up codes that never ends.
        if (total > (int64_t{1} << 31)) return -1;
    }
}

// Turns runs into the changing elements of a reference row, with sentinels at the width.
// The row holds as many elements as runs were decoded (throws std::bad_alloc).
void _FAX_SetReference(FaxDecoder* d, int32_t count) {
    const size_t needed = static_cast<size_t>(count) + 3;
    if (d->reference.size() < needed) d->reference.resize(needed, d->width);
    uint64_t position = 0;
    uint32_t n = 0;
    for (int32_t i = 0; i < count; ++i) {
        position += d->current[static_cast<size_t>(i)];
        d->reference[n++] = static_cast<uint32_t>(std::min<uint64_t>(position, d->width));
    }
    d->referenceCount = n;
    for (uint32_t i = 0; i < 3; ++i) d->reference[n + i] = d->width;
}

bool _FAX_StoreRun(FaxDecoder* d, int32_t& count, int64_t run) {
    // A row holds at most width + 1 runs (a black first pixel gives an empty white run).
    if (static_cast<uint64_t>(count) >= static_cast<uint64_t>(d->width) + 1) return false;
    if (run < 0 || run > UINT32_MAX) return false;
    // The run store grows with the runs the data really hold (each costs at least one coded
    // bit), so a huge width with little data never costs memory in proportion to the width.
    if (static_cast<size_t>(count) >= d->current.size()) {
        const size_t limit = static_cast<size_t>(d->width) + 1;
        d->current.resize(std::min(limit, std::max<size_t>(64, 2 * d->current.size())));
    }
    d->current[static_cast<size_t>(count++)] = static_cast<uint32_t>(run);
    return true;
}

}  // namespace

bool FAX_FindEOL(FaxBitReader* r) {
    FaxBitReader probe = *r;
    uint32_t zeros = 0;
    while (_FAX_BitsLeft(&probe) > 0 && _FAX_Peek(&probe, 1) == 0) {
        _FAX_Skip(&probe, 1);
        ++zeros;
    }
    if (zeros < 11 || _FAX_BitsLeft(&probe) == 0) return false;
    _FAX_Skip(&probe, 1);
    *r = probe;
    return true;
}

int32_t FAX_Decode1DRow(FaxDecoder* d, FaxBitReader* r) {
    int32_t count = 0;
    uint64_t sum = 0;
    uint32_t colour = 0;
    while (sum < d->width) {
        const int64_t run = _FAX_ReadRun(r, colour);
        if (run < 0 || !_FAX_StoreRun(d, count, run)) return -1;
        sum += static_cast<uint64_t>(run);
        colour ^= 1;
    }
    return count;
}

int32_t FAX_Decode2DRow(FaxDecoder* d, FaxBitReader* r) {
    const uint32_t* ref = d->reference.data();
    const int64_t width = d->width;
    int64_t a0 = -1;
    uint32_t colour = 0;
    int64_t pending = 0;
    int32_t count = 0;
    uint32_t bi = 0;  // reference scan position
    while (a0 < width) {
        const int32_t mode = _FAX_ReadCode(r, _FAX_Tables().modes, MODE_LOOKUP_BITS);
        if (mode < 0) return -1;
        // b1: the first changing element right of a0 whose colour change is away from the
        // current colour (even elements turn white to black). The scan may back up after a
        // vertical code to the left.
        while (bi > 0 && ref[bi - 1] > a0) --bi;
        while (ref[bi] <= a0 && bi < d->referenceCount) ++bi;
        if ((bi & 1) != colour && ref[bi] < width) ++bi;
        const int64_t b1 = ref[bi];
        const int64_t start = a0 < 0 ? 0 : a0;
        switch (mode) {
        case MODE_PASS: {
            const int64_t b2 = b1 >= width ? b1 : ref[bi + 1];
            pending += b2 > start ? b2 - start : start - b2;
            a0 = b2;
            break;
        }
        case MODE_HORIZONTAL: {
            const int64_t first = _FAX_ReadRun(r, colour);
            if (first < 0) return -1;
            const int64_t second = _FAX_ReadRun(r, colour ^ 1);
            if (second < 0) return -1;
            if (!_FAX_StoreRun(d, count, first + pending) || !_FAX_StoreRun(d, count, second)) {
                return -1;
            }
            pending = 0;
            a0 = start + first + second;
            break;
        }
        default: {
            static const int32_t offsets[] = {0, 0, 0, 0, 1, 2, 3, -1, -2, -3};
            int64_t a1 = b1 + offsets[mode];
            a1 = std::clamp<int64_t>(a1, 0, width);
            const int64_t run = (a1 > start ? a1 - start : start - a1) + pending;
            if (!_FAX_StoreRun(d, count, run)) return -1;
            pending = 0;
            a0 = a1;
            colour ^= 1;
            break;
        }
        }
    }
    if (pending > 0 && !_FAX_StoreRun(d, count, pending)) return -1;
    return count;
}

void FAX_RunsToBits(const uint32_t* runs, int32_t count, uint32_t width, uint8_t* row) {
    const uint32_t bytes = (width + 7) / 8;
    std::memset(row, 0, bytes);
    uint64_t x = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t run = runs[i];
        if (x + run > width) return;
        if ((i & 1) == 0 && run > 0) {
            // White run: set bits x .. x + run - 1, whole bytes at a time.
            uint64_t from = x;
            const uint64_t to = x + run;
            while (from < to && (from & 7) != 0) {
                row[from >> 3] |= static_cast<uint8_t>(0x80u >> (from & 7));
                ++from;
            }
            const uint64_t wholeEnd = to & ~uint64_t{7};
            if (wholeEnd > from) {
                std::memset(row + (from >> 3), 0xFF, (wholeEnd - from) >> 3);
                from = wholeEnd;
            }
            while (from < to) {
                row[from >> 3] |= static_cast<uint8_t>(0x80u >> (from & 7));
                ++from;
            }
        }
        x += run;
    }
}

int32_t FAX_OpenDecoder(int32_t mode, uint32_t width) {
    if (mode < FAX_MODE_MH || mode > FAX_MODE_T4_2D) return -1;
    for (int32_t slot = 0; slot < FAX_SLOT_COUNT; ++slot) {
        if (slots[slot] != nullptr) continue;
        try {
            std::unique_ptr<FaxDecoder> d(new FaxDecoder());
            d->mode = mode;
            d->width = width;
            d->current.assign(1, 0);
            if (mode == FAX_MODE_T6 || mode == FAX_MODE_T4_2D) {
                // The imaginary white row above the first row, plus room for the sentinels.
                d->reference.assign(4, width);
                d->current[0] = width;
                _FAX_SetReference(d.get(), 1);
            }
            slots[slot] = d.release();
        } catch (const std::bad_alloc&) {
            return -1;
        }
        return slot;
    }
    return -1;
}

void FAX_CloseDecoder(int32_t slot) {
    if (slot < 0 || slot >= FAX_SLOT_COUNT) return;
    delete slots[slot];
    slots[slot] = nullptr;
}

int32_t FAX_DecodeRows(int32_t slot, uint32_t rows, uint8_t* out, const uint8_t* in,
                       uint32_t length) {
    if (slot < 0 || slot >= FAX_SLOT_COUNT || slots[slot] == nullptr) return -1;
    FaxDecoder* d = slots[slot];
    if (in == nullptr) length = 0;
    FaxBitReader reader = {in, length, 0, d->bitPosition};
    const size_t rowBytes = (static_cast<size_t>(d->width) + 7) / 8;
    try {
    for (uint32_t row = 0; row < rows; ++row) {
        int32_t count = -1;
        switch (d->mode) {
        case FAX_MODE_MH:
            reader.bitPos = 0;
            count = FAX_Decode1DRow(d, &reader);
            if (count >= 0 && reader.bitPos != 0) {
                reader.bitPos = 0;
                ++reader.bytePos;
            }
            break;
        case FAX_MODE_T4_1D:
            FAX_FindEOL(&reader);
            count = FAX_Decode1DRow(d, &reader);
            break;
        case FAX_MODE_T4_2D: {
            bool twoDimensional = false;
            if (FAX_FindEOL(&reader) && _FAX_BitsLeft(&reader) > 0) {
                twoDimensional = _FAX_Peek(&reader, 1) == 0;
                _FAX_Skip(&reader, 1);
            }
            count = twoDimensional ? FAX_Decode2DRow(d, &reader) : FAX_Decode1DRow(d, &reader);
            break;
        }
        default: count = FAX_Decode2DRow(d, &reader); break;
        }
        if (count < 0) {
            d->bitPosition = reader.bitPos;
            return -1;
        }
        if (d->mode == FAX_MODE_T6 || d->mode == FAX_MODE_T4_2D) _FAX_SetReference(d, count);
        if (out != nullptr) {
            FAX_RunsToBits(d->current.data(), count, d->width, out + rowBytes * row);
        }
    }
    } catch (const std::bad_alloc&) {
        // No room for the runs of a row: the row does not decode.
        d->bitPosition = reader.bitPos;
        return -1;
    }
    d->bitPosition = reader.bitPos;
    return static_cast<int32_t>(reader.bytePos);
}
