// CCITT run-length decoding with table lookups over a bounded bit stream.
#include "image/FAX_Decoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "image/IMG_Internal.h"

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

// Two-dimensional mode codes (T.4 table 4) by their value: a vertical code is the offset of a1
// from b1 plus 3 (0-6), so the row loop takes its offset from the code itself.
enum FaxModeCode : uint8_t {
    MODE_VL3 = 0, MODE_VL2 = 1, MODE_VL1 = 2, MODE_V0 = 3, MODE_VR1 = 4, MODE_VR2 = 5, MODE_VR3 = 6,
    MODE_PASS = 7, MODE_HORIZONTAL = 8, MODE_INVALID = 9,  // no code starts with the bits
};

constexpr FaxCode modeCodes[] = {
    {"0001", MODE_PASS}, {"001", MODE_HORIZONTAL}, {"1", MODE_V0},     {"011", MODE_VR1},
    {"000011", MODE_VR2}, {"0000011", MODE_VR3},    {"010", MODE_VL1}, {"000010", MODE_VL2},
    {"0000010", MODE_VL3},
};

constexpr uint32_t RUN_LOOKUP_BITS = 13;  // longest run code
constexpr uint32_t MODE_LOOKUP_BITS = 7;  // longest mode code

// One lookup cell of two bytes, so both run tables fit the first cache: the code's length (0 =
// no code starts with these bits) in the low six bits, which a shift of the bit accumulator
// takes as its count as they stand, and above them the code's value; a run's value (at most
// 2560) as itself below 64 and as 63 + value / 64 for the make-up codes, multiples of 64.
struct FaxLookup {
    uint16_t packed;
    static constexpr uint16_t Pack(uint32_t length, uint32_t code) {
        return static_cast<uint16_t>(length | (code << 6));
    }
    static constexpr uint32_t RunCode(uint32_t value) { return value < 64 ? value : 63 + value / 64; }
    constexpr uint32_t Length() const { return packed & 63u; }
    constexpr int32_t Code() const { return packed >> 6; }
};

// Lookup tables indexed by the next 13 (runs) or 7 (modes) bits of the stream.
struct FaxTables {
    FaxLookup runs[2][1u << RUN_LOOKUP_BITS] = {};
    FaxLookup modes[1u << MODE_LOOKUP_BITS] = {};

    static constexpr void Add(FaxLookup* table, uint32_t lookupBits, const FaxCode& code, bool run) {
        uint32_t length = 0;
        uint32_t prefix = 0;
        for (const char* bit = code.bits; *bit != '\0'; ++bit, ++length) {
            prefix = (prefix << 1) | (*bit == '1' ? 1u : 0u);
        }
        const uint32_t free = lookupBits - length;
        for (uint32_t rest = 0; rest < (1u << free); ++rest) {
            FaxLookup& cell = table[(prefix << free) | rest];
            cell.packed = FaxLookup::Pack(length, run ? FaxLookup::RunCode(code.value) : code.value);
        }
    }

    constexpr FaxTables() {
        for (FaxLookup& cell : modes) cell.packed = FaxLookup::Pack(0, MODE_INVALID);
        for (const auto& c : whiteCodes) Add(runs[0], RUN_LOOKUP_BITS, c, true);
        for (const auto& c : blackCodes) Add(runs[1], RUN_LOOKUP_BITS, c, true);
        for (const auto& c : extendedCodes) {
            Add(runs[0], RUN_LOOKUP_BITS, c, true);
            Add(runs[1], RUN_LOOKUP_BITS, c, true);
        }
        for (const auto& c : modeCodes) Add(modes, MODE_LOOKUP_BITS, c, false);
    }
};

// Built by the compiler, so a code costs one indexed load and no guard of a lazy initialiser.
constexpr FaxTables tables{};

static_assert(sizeof(ImgModuleState::faxSlots) / sizeof(FaxDecoder*) == FAX_SLOT_COUNT, "one place per slot");

// Coded data as a bit position over bytes of known length.
struct FaxStream {
    const uint8_t* data;
    uint32_t length;  // bytes
    uint64_t pos;     // bits consumed
    uint64_t end;     // bits available (never below pos)
};

FaxStream _FAX_Stream(const FaxBitReader* r) {
    FaxStream s = {r->data, r->length, uint64_t{r->bytePos} * 8 + r->bitPos,
                   uint64_t{r->length} * 8};
    if (s.pos > s.end) s.end = s.pos;
    return s;
}

void _FAX_Return(const FaxStream& s, FaxBitReader* r) {
    r->bytePos = static_cast<uint32_t>(s.pos >> 3);
    r->bitPos = static_cast<uint32_t>(s.pos & 7);
}

// The bits from position at on, first bit at the top: at least 57 of them, zeros past the end
// of the data. One unaligned load away from the end; the last bytes are gathered one by one.
inline uint64_t _FAX_Window(const FaxStream& s, uint64_t at) {
    const uint64_t byte = at >> 3;
    uint64_t word = 0;
    if (byte + 8 <= s.length) {
        std::memcpy(&word, s.data + byte, 8);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
    } else {
        for (uint64_t i = 0; i < 8; ++i) {
            word = (word << 8) | (byte + i < s.length ? s.data[byte + i] : 0u);
        }
    }
    return word << (at & 7);
}

// Reads codes from a bit position on through a 64-bit accumulator: the next bits sit at its top
// and whole bytes are loaded eight at a time. Bits past the end of the data read as zeros; a
// code is taken only when all its bits are in the data (checked only once the loads have gone
// past the end: before that every bit held is a data bit).
struct FaxReader {
    const uint8_t* data;
    uint64_t length;    // bytes
    uint64_t next;      // next byte to load
    uint64_t end;       // bits available
    uint64_t bits = 0;  // accumulator, first bit at the top
    uint32_t held = 0;  // valid bits in the accumulator

    [[gnu::always_inline]] explicit FaxReader(const FaxStream& s)
        : data(s.data), length(s.length), next(s.pos >> 3), end(s.end) {
        Refill();
        const uint32_t skip = static_cast<uint32_t>(s.pos & 7);
        bits <<= skip;
        held -= skip;
    }

    // Bits consumed.
    [[gnu::always_inline]] uint64_t Position() const { return next * 8 - held; }

    [[gnu::always_inline]] void Refill() {
        if (next + 8 <= length) {
            uint64_t word;
            std::memcpy(&word, data + next, 8);
            if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
            // The bits of a byte only partly taken are put in again with the same values.
            bits |= word >> held;
            const uint32_t bytes = (63 - held) >> 3;
            next += bytes;
            held += bytes * 8;
            return;
        }
        while (held <= 56) {
            const uint64_t byte = next < length ? data[next] : 0u;
            bits |= byte << (56 - held);
            ++next;
            held += 8;
        }
    }

    // Reads one two-dimensional mode code; MODE_INVALID, with nothing taken, for no code or
    // data too short.
    [[gnu::always_inline]] int32_t Mode() {
        if (held < RUN_LOOKUP_BITS) Refill();
        const FaxLookup cell = tables.modes[bits >> (64 - MODE_LOOKUP_BITS)];
        const uint32_t used = cell.Length();  // 0 for MODE_INVALID
        if (next > length && used > end - Position()) return MODE_INVALID;
        bits <<= used;
        held -= used;
        return cell.Code();
    }

    // Reads one run code through a colour's table; its code (a run's value as packed), or -1
    // for no code or data too short.
    [[gnu::always_inline]] int32_t RunCode(const FaxLookup* table) {
        if (held < RUN_LOOKUP_BITS) Refill();
        const FaxLookup cell = table[bits >> (64 - RUN_LOOKUP_BITS)];
        const uint32_t used = cell.Length();
        if (used == 0) return -1;
        if (next > length && used > end - Position()) return -1;
        bits <<= used;
        held -= used;
        return cell.Code();
    }

    // Reads one run of a colour: make-up codes, then one terminating code.
    [[gnu::always_inline]] int64_t Run(uint32_t colour) {
        const FaxLookup* table = tables.runs[colour];
        int64_t total = 0;
        for (;;) {
            const int32_t code = RunCode(table);
            if (code < 0) return -1;
            if (code < 64) return total + code;
            total += int64_t{code - 63} << 6;
            // No row is this long; stop a stream of make-up codes that never ends.
            if (total > (int64_t{1} << 31)) return -1;
        }
    }
};

bool _FAX_FindEOL(FaxStream& s) {
    uint64_t at = s.pos;
    uint64_t zeros = 0;
    for (;;) {
        const uint64_t left = s.end - at;
        if (left == 0) return false;  // only zeros up to the end: no EOL
        const uint64_t window = _FAX_Window(s, at);
        const uint64_t lead = window == 0 ? 64 : static_cast<uint64_t>(std::countl_zero(window));
        if (lead < 57 && lead < left) {
            zeros += lead;
            at += lead;
            break;
        }
        const uint64_t skip = std::min<uint64_t>({lead, 57, left});
        zeros += skip;
        at += skip;
    }
    if (zeros < 11) return false;
    s.pos = at + 1;
    return true;
}

// Sets (or clears) bits from .. to - 1 of a row, most significant bit first.
inline void _FAX_Paint(uint8_t* row, uint64_t from, uint64_t to, bool set) {
    const uint64_t first = from >> 3;
    const uint64_t last = (to - 1) >> 3;
    const uint8_t head = static_cast<uint8_t>(0xFFu >> (from & 7));
    const uint8_t tail = static_cast<uint8_t>(0xFF00u >> (((to - 1) & 7) + 1));
    auto apply = [set](uint8_t& byte, uint8_t mask) {
        byte = set ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
    };
    if (first == last) {
        apply(row[first], static_cast<uint8_t>(head & tail));
        return;
    }
    apply(row[first], head);
    if (last > first + 1) std::memset(row + first + 1, set ? 0xFF : 0x00, last - first - 1);
    apply(row[last], tail);
}

// Makes room for more changing elements of the current row; the store's new start (throws
// std::bad_alloc). The store grows with the runs the data really hold (each costs at least one
// coded bit), so a huge width with little data never costs memory in proportion to the width.
[[gnu::noinline]] uint32_t* _FAX_GrowRow(FaxDecoder* d) {
    const size_t limit = static_cast<size_t>(d->width) + 1;
    d->current.resize(std::min(limit, std::max<size_t>(64, 2 * d->current.size())));
    return d->current.data();
}

// Writes the first bytes (fewer than 8) of a word of pixels at the end of a row.
[[gnu::noinline]] void _FAX_PutTail(uint8_t* at, uint64_t bytes, uint64_t word) {
    for (uint64_t i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(word >> (56 - 8 * i));
}

// Writes a row's pixels from left to right, 64 to a word, each byte once: first pixel at the
// most significant bit. A run is written as a change of colour where it ends: the change flips
// every bit from there to the end of the word, so a run costs one shift and one exclusive or,
// whatever its colour, and the word's last bit is the colour the row carries on with. The
// caller keeps every change at or after wordStart.
struct FaxBitWriter {
    uint8_t* row;
    uint64_t rowBytes;
    uint64_t word;          // the 64 pixels from wordStart on, first at the top
    uint64_t wordStart = 0; // a multiple of 64

    [[gnu::always_inline]] void Flush() {
        const uint64_t at = wordStart >> 3;
        if (at + 8 <= rowBytes) {
            uint64_t out = word;
            if constexpr (std::endian::native == std::endian::little) out = __builtin_bswap64(out);
            std::memcpy(row + at, &out, 8);
            return;
        }
        _FAX_PutTail(row + at, rowBytes - at, word);
    }

    // Writes the words before the one holding pixel at (at most the end of the row); the
    // colour of the last pixel written fills the words between.
    [[gnu::always_inline]] void Advance(uint64_t at) {
        const uint64_t fill = uint64_t{0} - (word & 1);
        Flush();
        wordStart += 64;
        word = fill;
        while (at >= wordStart + 64) {
            Flush();
            wordStart += 64;
        }
    }

    // The colour changes at pixel at (at most the end of the row).
    [[gnu::always_inline]] void Change(uint64_t at) {
        if (at >= wordStart + 64) Advance(at);
        word ^= ~uint64_t{0} >> (at - wordStart);
    }
};

// The row being decoded: its runs become changing elements in the decoder's current row (the
// reference of the next row) and, when there is a bitmap, bits written as they are decoded
// (white as 1 bits when WhiteOne). What no run covered is black when the row is finished,
// padding bits included. Held in locals while a row decodes, so that writing bits never makes
// the decoder reload its state.
template <bool WhiteOne>
struct FaxRowSink {
    FaxDecoder* decoder;
    FaxBitWriter writer;
    uint64_t width;
    uint32_t* positions;
    size_t limit;        // runs that fit before the store must grow, at most width + 1
    size_t count = 0;    // runs stored (at most width + 1)
    uint64_t x = 0;      // sum of the runs stored
    uint64_t writeLimit; // the width while runs are written, else 0 (no bitmap, or a run went
                         // past the width)
    uint64_t written;    // where writing stopped

    [[gnu::always_inline]] FaxRowSink(FaxDecoder* d, uint8_t* row)
        : decoder(d), writer{row, (static_cast<uint64_t>(d->width) + 7) / 8, WhiteOne ? ~uint64_t{0} : 0},
          width(d->width),
          positions(d->current.data()), limit(_FAX_Limit(d)),
          writeLimit(row != nullptr ? d->width : 0), written(0) {}

    [[gnu::always_inline]] static size_t _FAX_Limit(const FaxDecoder* d) {
        return std::min(d->current.size(), static_cast<size_t>(d->width) + 1);
    }

    [[gnu::always_inline]] bool Store(int64_t run) {
        if (count >= limit) {
            // A row holds at most width + 1 runs (a black first pixel gives an empty white run).
            if (static_cast<uint64_t>(count) >= width + 1) return false;
            positions = _FAX_GrowRow(decoder);
            limit = _FAX_Limit(decoder);
        }
        if (static_cast<uint64_t>(run) > UINT32_MAX) return false;  // negative ones too
        const uint64_t to = x + static_cast<uint64_t>(run);
        // A run past the width is not written, nor is anything after it. (Without a bitmap
        // only empty runs at 0 pass, and they touch nothing.)
        if (to <= writeLimit) {
            writer.Change(to);
            positions[count++] = static_cast<uint32_t>(to);
        } else {
            if (writeLimit != 0) {
                writeLimit = 0;
                written = x;
            }
            positions[count++] = static_cast<uint32_t>(std::min<uint64_t>(to, width));
        }
        x = to;
        return true;
    }

    // Black from where writing stopped to the end of the row, padding bits included.
    [[gnu::always_inline]] void Finish() {
        if (writer.row == nullptr) return;
        const uint64_t stop = writeLimit != 0 ? x : written;
        const uint64_t black = WhiteOne ? 0 : 1;
        if ((writer.word & 1) != black) writer.Change(stop);
        const uint64_t rowEnd = writer.rowBytes * 8;
        if (rowEnd >= writer.wordStart + 64) writer.Advance(rowEnd);
        if (writer.wordStart < rowEnd) writer.Flush();
    }
};

// The decoded row becomes the reference row: three sentinels at the width close it.
[[gnu::noinline]] void _FAX_FinishRow(FaxDecoder* d, int32_t count) {
    const size_t needed = static_cast<size_t>(count) + 3;
    if (d->current.size() < needed) d->current.resize(needed);
    for (size_t i = 0; i < 3; ++i) d->current[static_cast<size_t>(count) + i] = d->width;
    d->current.swap(d->reference);
    d->referenceCount = static_cast<uint32_t>(count);
}

// Decodes one one-dimensional row into a sink; false for a code that does not decode or a
// run that does not fit.
template <bool WhiteOne>
[[gnu::always_inline]] inline bool _FAX_Row1D(FaxReader& in, FaxRowSink<WhiteOne>& row) {
    uint32_t colour = 0;
    while (row.x < row.width) {
        const int64_t run = in.Run(colour);
        if (run < 0 || !row.Store(run)) return false;
        colour ^= 1;
    }
    return true;
}

// One code of a two-dimensional row against the reference row ref; First for the row's first
// code, where a0 is before the row (-1), else a0 is in the row. False for a code that does not
// decode or a run that does not fit.
//
// The reference scan position bi is always of the colour of a0 (even elements turn white to
// black), with every element of that colour before it at or left of a0. b1 is then the first
// element from it on right of a0, found in steps of two, so the scan needs no colour test. The
// scan never passes the sentinels at the width: a0 is left of the width here. Only the codes
// that need b1 scan: a horizontal code moves a0 to the right in its colour, and the next scan
// catches up.
template <bool First, bool WhiteOne>
[[gnu::always_inline]] inline bool _FAX_Code2D(const uint32_t* ref, int64_t width, FaxReader& in,
                                               FaxRowSink<WhiteOne>& row, int64_t& a0, int64_t& pending,
                                               uint32_t& bi) {
    const int32_t mode = in.Mode();
    const int64_t start = First ? 0 : a0;
    if (mode < MODE_PASS) {
        if (!First) {
            while (ref[bi] <= a0) bi += 2;
        }
        const int64_t b1 = ref[bi];
        const int64_t offset = mode - MODE_V0;
        // Only broken data put a1 outside the row or left of a0: branches that always go the
        // same way keep the clamping and the distance off the path from one code to the next.
        int64_t a1 = b1 + offset;
        if (__builtin_expect(static_cast<uint64_t>(a1) > static_cast<uint64_t>(width), 0))
            a1 = a1 < 0 ? 0 : width;
        int64_t run;
        if (__builtin_expect(a1 >= start, 1))
            run = a1 - start + pending;
        else
            run = start - a1 + pending;
        if (!row.Store(run)) return false;
        pending = 0;
        a0 = a1;
        // a0 changes colour: the next element is of its colour, and every one of that colour
        // before it is left of b1 and so at or left of a1, unless a1 is left of b1.
        ++bi;
        if (offset < 0) {
            while (bi >= 2 && ref[bi - 2] > a0) bi -= 2;
        }
        return true;
    }
    if (mode == MODE_PASS) {
        if (!First) {
            while (ref[bi] <= a0) bi += 2;
        }
        const int64_t b1 = ref[bi];
        const int64_t b2 = b1 >= width ? b1 : ref[bi + 1];
        pending += b2 > start ? b2 - start : start - b2;
        a0 = b2;
        return true;
    }
    if (mode != MODE_HORIZONTAL) return false;
    // The colour of a0: every vertical code and every pair of horizontal runs ends one.
    const uint32_t colour = static_cast<uint32_t>(row.count) & 1;
    const int64_t first = in.Run(colour);
    if (first < 0) return false;
    const int64_t second = in.Run(colour ^ 1);
    if (second < 0 || !row.Store(first + pending) || !row.Store(second)) return false;
    pending = 0;
    a0 = start + first + second;
    return true;
}

// Decodes one two-dimensional row against the decoder's reference row into a sink, as above.
template <bool WhiteOne>
[[gnu::always_inline]] inline bool _FAX_Row2D(const FaxDecoder* d, FaxReader& in,
                                              FaxRowSink<WhiteOne>& row) {
    const uint32_t* ref = d->reference.data();
    const int64_t width = d->width;
    int64_t a0 = -1;
    int64_t pending = 0;
    uint32_t bi = 0;
    // After the first code a0 is in the row (every code leaves it at 0 or right of it).
    if (!_FAX_Code2D<true>(ref, width, in, row, a0, pending, bi)) return false;
    while (a0 < width) {
        if (!_FAX_Code2D<false>(ref, width, in, row, a0, pending, bi)) return false;
    }
    return pending == 0 || row.Store(pending);
}

// Decodes one row, one- or two-dimensional, from the stream's position on; the run count or
// -1. The stream is left after the last code taken.
template <bool WhiteOne, bool TwoDimensional>
int32_t _FAX_DecodeOne(FaxDecoder* d, uint8_t* bits, FaxStream& s) {
    FaxReader in(s);
    FaxRowSink<WhiteOne> row(d, bits);
    const bool decoded = TwoDimensional ? _FAX_Row2D(d, in, row) : _FAX_Row1D(in, row);
    s.pos = in.Position();
    if (!decoded) return -1;
    row.Finish();
    return static_cast<int32_t>(row.count);
}

template <bool WhiteOne>
int32_t _FAX_Decode1D(FaxDecoder* d, uint8_t* bits, FaxStream& s) {
    return _FAX_DecodeOne<WhiteOne, false>(d, bits, s);
}

template <bool WhiteOne>
int32_t _FAX_Decode2D(FaxDecoder* d, uint8_t* bits, FaxStream& s) {
    return _FAX_DecodeOne<WhiteOne, true>(d, bits, s);
}

// Decodes one row in the decoder's mode; the run count or -1.
template <bool WhiteOne>
int32_t _FAX_DecodeRow(FaxDecoder* d, uint8_t* bits, FaxStream& s) {
    switch (d->mode) {
    case FAX_MODE_MH: {
        s.pos &= ~uint64_t{7};
        const int32_t count = _FAX_Decode1D<WhiteOne>(d, bits, s);
        if (count >= 0) s.pos = (s.pos + 7) & ~uint64_t{7};
        return count;
    }
    case FAX_MODE_T4_1D:
        _FAX_FindEOL(s);
        return _FAX_Decode1D<WhiteOne>(d, bits, s);
    case FAX_MODE_T4_2D: {
        bool twoDimensional = false;
        if (_FAX_FindEOL(s) && s.pos < s.end) {
            twoDimensional = (_FAX_Window(s, s.pos) >> 63) == 0;
            ++s.pos;
        }
        return twoDimensional ? _FAX_Decode2D<WhiteOne>(d, bits, s)
                              : _FAX_Decode1D<WhiteOne>(d, bits, s);
    }
    default: return _FAX_Decode2D<WhiteOne>(d, bits, s);
    }
}

// Decodes rows rows into out (stride bytes apart, or nothing written when out is null); false
// when a row does not decode. The stream and the decoder's bit position show where it stopped.
bool _FAX_Decode(FaxDecoder* d, uint32_t rows, uint8_t* out, size_t stride, bool blackOnes,
                 FaxStream& s) {
    bool decoded = true;
    try {
        for (uint32_t r = 0; r < rows && decoded; ++r) {
            uint8_t* bits = out == nullptr ? nullptr : out + stride * r;
            const int32_t count = blackOnes ? _FAX_DecodeRow<false>(d, bits, s)
                                            : _FAX_DecodeRow<true>(d, bits, s);
            if (count < 0) {
                decoded = false;
            } else {
                _FAX_FinishRow(d, count);
            }
        }
    } catch (const std::bad_alloc&) {
        // No room for the runs of a row: the row does not decode.
        decoded = false;
    }
    d->bitPosition = static_cast<uint32_t>(s.pos & 7);
    return decoded;
}

FaxDecoder* _FAX_Slot(int32_t slot) {
    if (slot < 0 || slot >= FAX_SLOT_COUNT) return nullptr;
    return _IMG_Module().faxSlots[slot];
}

}  // namespace

bool FAX_FindEOL(FaxBitReader* r) {
    FaxStream s = _FAX_Stream(r);
    if (!_FAX_FindEOL(s)) return false;
    _FAX_Return(s, r);
    return true;
}

int32_t FAX_Decode1DRow(FaxDecoder* d, FaxBitReader* r) {
    FaxStream s = _FAX_Stream(r);
    const int32_t count = _FAX_Decode1D<true>(d, nullptr, s);
    _FAX_Return(s, r);
    return count;
}

int32_t FAX_Decode2DRow(FaxDecoder* d, FaxBitReader* r) {
    FaxStream s = _FAX_Stream(r);
    const int32_t count = _FAX_Decode2D<true>(d, nullptr, s);
    _FAX_Return(s, r);
    return count;
}

void FAX_RunsToBits(const uint32_t* runs, int32_t count, uint32_t width, uint8_t* row) {
    std::memset(row, 0, (width + 7) / 8);
    uint64_t x = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t run = runs[i];
        if (x + run > width) return;
        if ((i & 1) == 0 && run > 0) _FAX_Paint(row, x, x + run, true);
        x += run;
    }
}

int32_t FAX_OpenDecoder(int32_t mode, uint32_t width) {
    if (mode < FAX_MODE_MH || mode > FAX_MODE_T4_2D) return -1;
    for (int32_t slot = 0; slot < FAX_SLOT_COUNT; ++slot) {
        if (_IMG_Module().faxSlots[slot] != nullptr) continue;
        try {
            std::unique_ptr<FaxDecoder> d(new FaxDecoder());
            d->mode = mode;
            d->width = width;
            d->current.assign(1, 0);
            // The imaginary white row above the first row: one changing element at the width.
            d->reference.assign(4, width);
            d->referenceCount = 1;
            _IMG_Module().faxSlots[slot] = d.release();
        } catch (const std::bad_alloc&) {
            return -1;
        }
        return slot;
    }
    return -1;
}

void FAX_CloseDecoder(int32_t slot) {
    if (slot < 0 || slot >= FAX_SLOT_COUNT) return;
    delete _IMG_Module().faxSlots[slot];
    _IMG_Module().faxSlots[slot] = nullptr;
}

int32_t FAX_DecodeRows(int32_t slot, uint32_t rows, uint8_t* out, const uint8_t* in,
                       uint32_t length) {
    FaxDecoder* d = _FAX_Slot(slot);
    if (d == nullptr) return -1;
    if (in == nullptr) length = 0;
    const FaxBitReader start = {in, length, 0, d->bitPosition};
    FaxStream s = _FAX_Stream(&start);
    const size_t rowBytes = (static_cast<size_t>(d->width) + 7) / 8;
    if (!_FAX_Decode(d, rows, out, rowBytes, false, s)) return -1;
    return static_cast<int32_t>(s.pos >> 3);
}

bool FAX_DecodeRowsBlack(int32_t slot, uint32_t rows, uint8_t* out, size_t stride,
                         const uint8_t* in, uint32_t length) {
    FaxDecoder* d = _FAX_Slot(slot);
    if (d == nullptr || out == nullptr) return false;
    if (in == nullptr) length = 0;
    const FaxBitReader start = {in, length, 0, d->bitPosition};
    FaxStream s = _FAX_Stream(&start);
    return _FAX_Decode(d, rows, out, stride, true, s);
}
