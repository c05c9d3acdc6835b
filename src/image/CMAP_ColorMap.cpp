// Colormaps: creation, copies, attributes, cube and inverse tables, nearest-colour lookup.
#include "image/CMAP_ColorMap.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Working values gathered from a creation list before anything is built.
struct CreateSettings {
    uint32_t channels = 3;
    uint32_t bits = 8;
    // Used only with entry arrays; a cube map works out its count from the levels.
    uint32_t count = 256;
    uint32_t fast = 1;
    // Levels of the three cube channels, then the number of extra greys: 6 * 6 * 6 + 30 gives 246
    // entries.
    uint32_t levels[4] = {6, 6, 6, 30};
    const uint8_t* const* entryArrays = nullptr;
    const uint8_t* const* deviceArrays = nullptr;
};

// Bytes used to store one value of the given rounded bit width (0: no arrays).
uint32_t _CMAP_ValueBytes(uint32_t bits) {
    if (bits == 8) return 1;
    if (bits == 16) return 2;
    // A 24-bit value takes four bytes in storage, so a tightly packed 24-bit source would not
    // match the layout; _CMAP_CopiesWidth leaves that width out.
    if (bits == 24 || bits == 32) return 4;
    return 0;
}

// Whether arrays of this width are copied from caller data (8, 16 and 32 bits).
bool _CMAP_CopiesWidth(uint32_t bits) { return bits == 8 || bits == 16 || bits == 32; }

// Reads one value in the machine's byte order. An index past the array, or a width without
// storage, gives 0, so callers may ask for entries of an empty array. The sum is done in size_t so
// that index + 1 cannot wrap at 32 bits on a 64-bit platform.
uint32_t _CMAP_ReadValue(const std::vector<uint8_t>& array, uint32_t bits, uint32_t index) {
    const uint32_t size = _CMAP_ValueBytes(bits);
    if (size == 0 || (static_cast<size_t>(index) + 1) * size > array.size()) return 0;
    const uint8_t* p = array.data() + static_cast<size_t>(index) * size;
    if (size == 1) return p[0];
    if (size == 2) {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Writes past the end are dropped, which lets CMAP_FillCube run its loops without checking the
// count at each step.
void _CMAP_WriteByteValue(std::vector<uint8_t>& array, uint32_t index, uint8_t value) {
    if (index < array.size()) array[index] = value;
}

// Copies count values of each of the first n channel arrays from caller memory.
void _CMAP_CopyArrays(std::vector<uint8_t>* targets, uint32_t n, const uint8_t* const* sources,
                      uint32_t count, uint32_t bits) {
    const size_t bytes = static_cast<size_t>(count) * bits / 8;
    if (bytes == 0) return;  // an empty map has no arrays to copy into
    for (uint32_t c = 0; c < n; ++c) {
        // A channel without a source, or with too small a target, keeps its contents while the
        // others are still copied.
        if (sources[c] == nullptr || targets[c].size() < bytes) continue;
        std::memcpy(targets[c].data(), sources[c], bytes);
    }
}

// Squared distance of a value to the centres of every cell along one axis.
void _CMAP_AxisDistances(int32_t value, uint32_t side, uint32_t cellSize, int64_t* out) {
    for (uint32_t c = 0; c < side; ++c) {
        // With a cell size of 8, cell 1 has its centre at 12, so the value 10 is at squared
        // distance 4 from it and 36 from cell 0 (centre 4).
        const int64_t centre = static_cast<int64_t>(c) * cellSize + cellSize / 2;
        out[c] = (centre - value) * (centre - value);
    }
}

// State of one inverse-table build, shared by its three scan loops.
struct InverseState {
    // Cells along each axis; the cell (r, g, b) sits at (r * side + g) * side + b in best and
    // table, the same layout the lookups use.
    uint32_t side = 0;
    uint8_t index = 0;              // entry being placed
    uint32_t cell[3] = {0, 0, 0};   // the entry's own cell
    std::vector<int64_t> dist[3];   // per-axis squared distances to the cell centres
    std::vector<int64_t> best;      // best distance of every cell so far
    uint8_t* table = nullptr;       // the inverse table being filled
    int32_t blueStart = 0;          // remembered blue cell of the current direction
};

// Gives the entry the cells of one blue row where it is closer; the cells where it wins
// form one interval (the entry's region is convex), so the scan stops after it.
bool _CMAP_InverseBlueScan(InverseState& s, uint32_t r, uint32_t g, int32_t from, int32_t step,
                           bool remember) {
    // Red and green are fixed along the row, so their share of the distance is added once and only
    // the blue part changes.
    const int64_t partial = s.dist[0][r] + s.dist[1][g];
    const size_t rowBase = (static_cast<size_t>(r) * s.side + g) * s.side;
    bool changed = false;
    for (int32_t b = from; b >= 0 && b < static_cast<int32_t>(s.side); b += step) {
        const int64_t d = partial + s.dist[2][b];
        const size_t cell = rowBase + static_cast<size_t>(b);
        // The comparison is strict, so on equal distance a cell stays with the entry placed
        // earlier, the one with the lower index.
        if (d < s.best[cell]) {
            // The first cell won becomes the starting point for the next green row, where the
            // entry's run is likely to be close by.
            if (!changed && remember) s.blueStart = b;
            changed = true;
            s.best[cell] = d;
            s.table[cell] = s.index;
        } else if (changed) {
            break;
        }
    }
    return changed;
}

// Covers one blue row from the remembered cell in both directions. The start is saved first
// because the upward scan may move blueStart; the downward scan begins one cell below the saved
// start, so no cell is tested twice. It may set blueStart only when the upward scan won nothing.
bool _CMAP_InverseBlueLoop(InverseState& s, uint32_t r, uint32_t g) {
    const int32_t start = s.blueStart;
    bool up = _CMAP_InverseBlueScan(s, r, g, start, 1, true);
    bool down = _CMAP_InverseBlueScan(s, r, g, start - 1, -1, !up);
    return up || down;
}

// Walks the green rows of one red plane. A plane's cells that an entry wins need not lie
// in consecutive rows once quantised to cells, so every row is visited; only the blue scan,
// whose winning cells always form one run, stops early.
bool _CMAP_InverseGreenLoop(InverseState& s, uint32_t r) {
    bool changed = false;
    // Each red plane starts again from the entry's own blue cell, not from where the previous
    // plane ended.
    s.blueStart = static_cast<int32_t>(s.cell[2]);
    for (uint32_t g = 0; g < s.side; ++g) {
        if (_CMAP_InverseBlueLoop(s, r, g)) changed = true;
    }
    return changed;
}

// Walks every red plane for the current entry.
void _CMAP_InverseRedLoop(InverseState& s) {
    for (uint32_t r = 0; r < s.side; ++r) _CMAP_InverseGreenLoop(s, r);
}

// Swapping with an empty vector gives the memory back, which clear() need not do. The lookups test
// these tables with empty(), so emptied tables also count as not built.
void _CMAP_FreeFastTables(ColorMap* map) {
    for (auto& t : map->cubeTables) std::vector<uint8_t>().swap(t);
    std::vector<uint8_t>().swap(map->greyTable);
    std::vector<uint8_t>().swap(map->inverse);
}

// Cube maps get per-channel tables, the others an inverse table. CMAP_FLAG_FAST is set only after
// the build succeeded, since the lookups choose their route by it.
int32_t _CMAP_BuildFast(ColorMap* map) {
    const int32_t rc = (map->flags & CMAP_FLAG_CUBE) ? CMAP_BuildCubeTables(map)
                                                     : CMAP_BuildInverseMap(map, map->inverseBits);
    if (rc == 0) map->flags |= CMAP_FLAG_FAST;
    return rc;
}

// Fills a new map in a fixed order: entries, then fast tables, then device colours. The fast
// tables need the finished entries or levels, and the device arrays exist only after
// CMAP_AllocEntries. On failure the map is left half built and CMAP_Create discards it.
int32_t _CMAP_CreateFrom(ColorMap* map, const CreateSettings& set) {
    if (set.entryArrays != nullptr) {
        if (CMAP_AllocEntries(map, set.channels, set.count, set.bits) != 0) return 1;
        // CMAP_Create starts every map as a cube; given entries follow no cube order, so lookups
        // must go through the inverse table.
        map->flags &= ~CMAP_FLAG_CUBE;
        if (map->model == CMAP_MODEL_RGB && _CMAP_CopiesWidth(map->bits)) {
            _CMAP_CopyArrays(map->entries, std::min<uint32_t>(3, map->channels), set.entryArrays,
                             map->count, map->bits);
        }
    } else {
        // Counted in 64 bits so that ordinary level products do not wrap before the limit is
        // tested. One channel with the default levels gives 6 + 30 = 36 entries, three channels
        // give 246.
        uint64_t count = 1;
        const uint32_t cubeChannels = std::min<uint32_t>(set.channels, 3);
        for (uint32_t c = 0; c < cubeChannels; ++c) {
            map->levels[c] = set.levels[c];
            count *= set.levels[c];
        }
        if (set.levels[3] != 0) {
            map->greyCount = set.levels[3];
            count += set.levels[3];
        }
        // More entries than an 8-bit index can name are refused (cube tables hold bytes).
        if (count > (1u << 24)) return 1;
        if (CMAP_AllocEntries(map, set.channels, static_cast<uint32_t>(count), set.bits) != 0)
            return 1;
        CMAP_FillCube(map);
    }
    if (set.fast != 0 && _CMAP_BuildFast(map) != 0) return 1;
    // This has to follow CMAP_AllocEntries, which zeroes the device arrays and clears
    // CMAP_FLAG_DEVICE.
    if (set.deviceArrays != nullptr) {
        if (_CMAP_CopiesWidth(map->bits)) {
            _CMAP_CopyArrays(map->device, map->channels, set.deviceArrays, map->count, map->bits);
        }
        map->flags |= CMAP_FLAG_DEVICE;
    }
    return 0;
}

}  // namespace

// Sizes the entry and device arrays of the used channels and sets them to zero. On failure the
// arrays of all channels are released and 1 is returned; channels, count and bits already hold the
// new values then, but reads give 0 because the arrays are empty.
int32_t CMAP_AllocEntries(ColorMap* map, uint32_t channels, uint32_t count, uint32_t bits) {
    map->channels = std::min(channels, CMAP_MAX_CHANNELS);
    map->count = count;
    // Rounds up to whole bytes: 5 bits become 8 and 12 become 16. A result of 0 or above 32 has no
    // storage size, so the arrays stay empty.
    map->bits = (bits + 7) / 8 * 8;
    const size_t size = static_cast<size_t>(count) * _CMAP_ValueBytes(map->bits);
    try {
        for (uint32_t c = 0; c < map->channels; ++c) {
            map->entries[c].assign(size, 0);
            map->device[c].assign(size, 0);
        }
    } catch (const std::bad_alloc&) {
        for (uint32_t c = 0; c < CMAP_MAX_CHANNELS; ++c) {
            std::vector<uint8_t>().swap(map->entries[c]);
            std::vector<uint8_t>().swap(map->device[c]);
        }
        return 1;
    }
    map->flags &= ~CMAP_FLAG_DEVICE;
    return 0;
}

// Writes the colours of a regular cube followed by its grey ramp. It relies on levels and
// greyCount being set and on arrays allocated for the resulting count, as _CMAP_CreateFrom does;
// widths other than 8 bits are left at zero.
void CMAP_FillCube(ColorMap* map) {
    if (map->bits != 8) return;
    if (map->model == CMAP_MODEL_GREY) {
        if (map->channels == 0) return;
        for (uint32_t i = 0; i < map->levels[0] && i < map->count; ++i) {
            map->entries[0][i] = static_cast<uint8_t>(i);
        }
        return;
    }
    if (map->model != CMAP_MODEL_RGB || map->channels < 3) return;
    uint32_t step[3];
    for (int c = 0; c < 3; ++c) {
        // Six levels give a step of 51 and the values 0, 51, 102, 153, 204, 255. Three levels give
        // 128, where the last step would reach 256 and is held at 255 below. A single level avoids
        // the division by zero and stays at 0.
        step[c] = map->levels[c] > 1 ? 256 / (map->levels[c] - 1) : 256;
    }
    uint32_t index = 0;
    uint32_t red = 0;
    // Red is the outer loop and blue the inner one, so an entry's index is (r * green levels + g)
    // * blue levels + b. CMAP_BuildCubeTables computes the same order; changing one without the
    // other breaks the lookups.
    for (uint32_t r = 0; r < map->levels[0]; ++r) {
        uint32_t green = 0;
        for (uint32_t g = 0; g < map->levels[1]; ++g) {
            uint32_t blue = 0;
            for (uint32_t b = 0; b < map->levels[2]; ++b) {
                _CMAP_WriteByteValue(map->entries[0], index, static_cast<uint8_t>(red));
                _CMAP_WriteByteValue(map->entries[1], index, static_cast<uint8_t>(green));
                _CMAP_WriteByteValue(map->entries[2], index, static_cast<uint8_t>(blue));
                ++index;
                blue = std::min<uint32_t>(blue + step[2], 255);
            }
            green = std::min<uint32_t>(green + step[1], 255);
        }
        red = std::min<uint32_t>(red + step[0], 255);
    }
    // The greys follow the cube directly: with 6 * 6 * 6 colours the first grey is entry 216. The
    // value 0 stands for no greys and is tested as such by the lookups.
    map->firstGrey = map->greyCount != 0 ? (index & 0xFF) : 0;
    const uint32_t greyStep = map->greyCount > 1 ? 256 / (map->greyCount - 1) : 256;
    for (uint32_t k = 0; k < map->greyCount; ++k) {
        // The ramp starts one step above black, which the cube already holds: 30 greys have a step
        // of 8 and run from 8 to 240.
        const uint8_t value = static_cast<uint8_t>(((k + 1) * greyStep) % 256);
        for (int c = 0; c < 3; ++c) _CMAP_WriteByteValue(map->entries[c], index + k, value);
    }
}

// Prepares a lookup by addition: each table turns an 8-bit component into its level times the
// number of entries one level spans, so the three results add up to the index. With 6 levels each,
// the component 128 falls on level 3 and gives 108, 18 and 3, together entry 129.
int32_t CMAP_BuildCubeTables(ColorMap* map) {
    try {
        if (map->model == CMAP_MODEL_GREY) {
            map->cubeTables[0].resize(256);
            for (uint32_t v = 0; v < 256; ++v) map->cubeTables[0][v] = static_cast<uint8_t>(v);
            return 0;
        }
        const uint32_t lr = map->levels[0], lg = map->levels[1], lb = map->levels[2];
        for (int c = 0; c < 3; ++c) map->cubeTables[c].resize(256);
        for (uint32_t v = 0; v < 256; ++v) {
            map->cubeTables[0][v] = static_cast<uint8_t>(((lr * v) >> 8) * lb * lg);
            map->cubeTables[1][v] = static_cast<uint8_t>(((lg * v) >> 8) * lb);
            map->cubeTables[2][v] = static_cast<uint8_t>((lb * v) >> 8);
        }
        if (map->firstGrey != 0 && map->greyCount != 0) {
            map->greyTable.resize(256);
            // Splits the 256 grey values evenly among the greys. With 30 greys from entry 216 a
            // band is about 8.53 wide, so the value 100 falls in band 11 and gives entry 227.
            const double width = 256.0 / map->greyCount;
            for (uint32_t v = 0; v < 256; ++v) {
                map->greyTable[v] = static_cast<uint8_t>(map->firstGrey +
                                                         static_cast<uint32_t>(v / width));
            }
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

// Divides the colour space into side * side * side cells and stores for each the entry nearest to
// the cell's centre. Entries are placed one after another, each taking the cells where it beats
// the best distance so far. For 5 bits there are 32 cells per axis, each 8 values wide, and 32768
// cells in all.
int32_t CMAP_BuildInverseMap(ColorMap* map, uint32_t bits) {
    // Only RGB maps have an inverse table; more than 8 bits per channel would be meaningless.
    bits = std::clamp<uint32_t>(bits, 1, 8);
    InverseState s;
    s.side = 1u << bits;
    const uint32_t shift = 8 - bits;
    const uint32_t cellSize = 1u << shift;
    const size_t cells = static_cast<size_t>(s.side) * s.side * s.side;
    try {
        std::vector<uint8_t> table(cells, 0);
        // Larger than any real distance (at most 3 * 255 * 255 = 195075), so the first entry
        // placed takes every cell.
        s.best.assign(cells, 0x7FFFFFFF);
        for (auto& d : s.dist) d.resize(s.side);
        s.table = table.data();
        // The table stores bytes, so entries from 256 on cannot be named and take no part.
        const uint32_t entries = std::min<uint32_t>(map->count, 256);
        for (uint32_t i = 0; i < entries && map->channels >= 3; ++i) {
            s.index = static_cast<uint8_t>(i);
            for (int c = 0; c < 3; ++c) {
                const uint32_t value = _CMAP_ReadValue(map->entries[c], map->bits, i) & 0xFF;
                s.cell[c] = value >> shift;
                _CMAP_AxisDistances(static_cast<int32_t>(value), s.side, cellSize,
                                    s.dist[c].data());
            }
            _CMAP_InverseRedLoop(s);
        }
        // The table is built aside and swapped in when complete, so running out of memory leaves
        // the old one in place. Bits, side and shift are stored after it so that they keep
        // describing the table in use.
        map->inverse.swap(table);
    } catch (const std::bad_alloc&) {
        return 1;
    }
    map->inverseBits = bits;
    map->inverseSide = s.side;
    map->inverseShift = shift;
    return 0;
}

// Gathers the attribute list first and builds afterwards, so the order of the tags does not
// matter; of repeated tags the last one counts. Unknown tags are skipped. On every failure with a
// non-null out, *out is null and the partly built map is freed by its unique_ptr.
int32_t CMAP_Create(ColorMap** out, const AttrPair* attrs, int32_t count) {
    if (out == nullptr) return 1;
    *out = nullptr;
    std::unique_ptr<ColorMap> map(new (std::nothrow) ColorMap());
    if (!map) return 1;
    map->flags = CMAP_FLAG_CUBE;
    CreateSettings set;
    for (int32_t i = 0; attrs != nullptr && i < count; ++i) {
        const uintptr_t v = attrs[i].value;
        switch (attrs[i].tag) {
        case CMAP_ATTR_CHANNELS: set.channels = static_cast<uint32_t>(v); break;
        case CMAP_ATTR_BITS: set.bits = static_cast<uint32_t>(v); break;
        case CMAP_ATTR_COUNT:
        case CMAP_ATTR_ENTRY_COUNT: set.count = static_cast<uint32_t>(v); break;
        case CMAP_ATTR_CUBE: break;
        case CMAP_ATTR_LEVELS:
            // Copies four 32-bit words, three channel levels and the grey count, so the caller's
            // array must hold all four even for a grey map.
            if (v != 0) std::memcpy(set.levels, reinterpret_cast<const uint32_t*>(v), 16);
            break;
        case CMAP_ATTR_ENTRIES:
            // The value is an array of pointers, one per channel, from which up to three are read.
            // Its presence, not CMAP_ATTR_CUBE, decides that the map is no cube.
            set.entryArrays = reinterpret_cast<const uint8_t* const*>(v);
            break;
        case CMAP_ATTR_FAST: set.fast = static_cast<uint32_t>(v); break;
        case CMAP_ATTR_INVERSE_BITS:
            map->inverseBits = std::clamp<uint32_t>(static_cast<uint32_t>(v), 1, 8);
            map->inverseShift = 8 - map->inverseBits;
            break;
        case CMAP_ATTR_MODEL: map->model = static_cast<uint32_t>(v); break;
        case CMAP_ATTR_DEVICE:
            set.deviceArrays = reinterpret_cast<const uint8_t* const*>(v);
            break;
        default: break;
        }
    }
    if (_CMAP_CreateFrom(map.get(), set) != 0) return 1;
    *out = map.release();
    return 0;
}

void CMAP_Destroy(ColorMap* map) { delete map; }

int32_t CMAP_Copy(const ColorMap* source, ColorMap** out) {
    if (out == nullptr) return 1;
    *out = nullptr;
    if (source == nullptr) return 1;
    try {
        std::unique_ptr<ColorMap> copy(new ColorMap(*source));
        // Only these four flags pass to the copy; any other bit set in the source is dropped.
        copy->flags = source->flags & (CMAP_FLAG_REMAP | CMAP_FLAG_DEVICE | CMAP_FLAG_CUBE |
                                       CMAP_FLAG_FAST);
        *out = copy.release();
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

// Remap tables and inverse bits take effect while the list is read; device colours, entries and
// the fast rebuild wait until its end and then run in that order, whatever the order of the tags.
// A failure returns 1 but does not undo what was already applied.
int32_t CMAP_SetAttributes(ColorMap* map, const AttrPair* attrs, int32_t count) {
    if (map == nullptr) return 1;
    const uint8_t* const* deviceArrays = nullptr;
    const uint8_t* entryData = nullptr;
    uint32_t entryCount = 0;
    uint32_t buildFast = 0;
    try {
        for (int32_t i = 0; attrs != nullptr && i < count; ++i) {
            const uintptr_t v = attrs[i].value;
            switch (attrs[i].tag) {
            case CMAP_ATTR_REMAP:
                if (v != 0) {
                    const uint8_t* table = reinterpret_cast<const uint8_t*>(v);
                    // The table must hold one byte for each entry of the map, as its length is not
                    // passed.
                    map->remap.assign(table, table + map->count);
                    map->flags |= CMAP_FLAG_REMAP;
                }
                break;
            case CMAP_ATTR_INVERSE_BITS:
                // Matters from the next inverse build on. The lookups read inverseShift and
                // inverseSide, which still fit the existing table.
                map->inverseBits = std::clamp<uint32_t>(static_cast<uint32_t>(v), 1, 8);
                break;
            case CMAP_ATTR_DEVICE: deviceArrays = reinterpret_cast<const uint8_t* const*>(v); break;
            // Here the value is the address of the data itself, while CMAP_Create and
            // CMAP_GetAttributes take an array of channel pointers under the same tag.
            case CMAP_ATTR_ENTRIES: entryData = reinterpret_cast<const uint8_t*>(v); break;
            case CMAP_ATTR_ENTRY_COUNT: entryCount = static_cast<uint32_t>(v); break;
            case CMAP_ATTR_FAST: buildFast = static_cast<uint32_t>(v); break;
            default: break;
            }
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    if (deviceArrays != nullptr) {
        if (_CMAP_CopiesWidth(map->bits)) {
            _CMAP_CopyArrays(map->device, map->channels, deviceArrays, map->count, map->bits);
        }
        map->flags |= CMAP_FLAG_DEVICE;
    }
    // Entry data replaces every channel from the one address given, keeping the entry count:
    // the count only confirms that the caller meant it.
    if (entryData != nullptr && entryCount != 0 && _CMAP_CopiesWidth(map->bits)) {
        const uint8_t* const sources[CMAP_MAX_CHANNELS] = {entryData, entryData, entryData,
                                                           entryData};
        _CMAP_CopyArrays(map->entries, map->channels, sources, map->count, map->bits);
    }
    // The inverse table is derived from the entries, so it is rebuilt after they are copied; new
    // entries without this tag leave the old table in use.
    if (buildFast != 0) {
        _CMAP_FreeFastTables(map);
        // Cleared before the build so that after a failure CMAP_NearestIndex searches the entries
        // instead of looking for the freed tables.
        map->flags &= ~CMAP_FLAG_FAST;
        if (_CMAP_BuildFast(map) != 0) return 1;
    }
    return 0;
}

// Each attribute value is the address where the answer goes. A null address or an unknown tag is
// skipped without an error, and the result is 0 in every case, also for a null map.
int32_t CMAP_GetAttributes(ColorMap* map, AttrPair* attrs, int32_t count) {
    if (map == nullptr) return 0;
    for (int32_t i = 0; attrs != nullptr && i < count; ++i) {
        const uintptr_t v = attrs[i].value;
        if (v == 0) continue;
        uint32_t* word = reinterpret_cast<uint32_t*>(v);
        switch (attrs[i].tag) {
        case CMAP_ATTR_CHANNELS: *word = map->channels; break;
        case CMAP_ATTR_BITS: *word = map->bits; break;
        case CMAP_ATTR_COUNT: *word = map->count; break;
        case CMAP_ATTR_CUBE: *word = (map->flags & CMAP_FLAG_CUBE) ? 1 : 0; break;
        case CMAP_ATTR_LEVELS:
            // Writes one word per channel, three at most; the grey count that CMAP_Create takes as
            // fourth word is not given back.
            for (uint32_t c = 0; c < std::min<uint32_t>(map->channels, 3); ++c) {
                word[c] = map->levels[c];
            }
            break;
        case CMAP_ATTR_ENTRIES: {
            uint8_t* const* targets = reinterpret_cast<uint8_t* const*>(v);
            for (uint32_t c = 0; c < map->channels; ++c) {
                if (targets[c] != nullptr && !map->entries[c].empty()) {
                    // Each target must have room for count values at the map's stored width, for
                    // example 512 bytes for 256 entries of 16 bits.
                    std::memcpy(targets[c], map->entries[c].data(), map->entries[c].size());
                }
            }
            break;
        }
        case CMAP_ATTR_REMAP: {
            // Without a remap table the identity is the mapping a display would use.
            uint8_t* table = reinterpret_cast<uint8_t*>(v);
            for (uint32_t e = 0; e < map->count; ++e) {
                // A remap table shorter than the count is continued by the identity, which wraps
                // at 256: entry 257 would give 1.
                table[e] = e < map->remap.size() ? map->remap[e] : static_cast<uint8_t>(e);
            }
            break;
        }
        case CMAP_ATTR_FAST: *word = (map->flags & CMAP_FLAG_FAST) ? 1 : 0; break;
        case CMAP_ATTR_INVERSE_BITS: *word = map->inverseBits; break;
        case CMAP_ATTR_MODEL: *word = map->model; break;
        default: break;
        }
    }
    return 0;
}

uint32_t CMAP_GetEntryCount(const ColorMap* map) { return map != nullptr ? map->count : 0; }

// Gives the low byte of the stored value, whatever its width. A channel the map does not have
// reads as 0, which CMAP_EntryColor and the searches rely on for maps with fewer than three
// channels.
uint8_t CMAP_EntryByte(const ColorMap* map, uint32_t channel, uint32_t index) {
    if (map == nullptr || channel >= map->channels || index >= map->count) return 0;
    return static_cast<uint8_t>(_CMAP_ReadValue(map->entries[channel], map->bits, index) & 0xFF);
}

uint8_t CMAP_DeviceByte(const ColorMap* map, uint32_t channel, uint32_t index) {
    if (map == nullptr || channel >= map->channels || index >= map->count) return 0;
    return static_cast<uint8_t>(_CMAP_ReadValue(map->device[channel], map->bits, index) & 0xFF);
}

// Fetches an entry as RGB; a grey map repeats its single channel three times. When the answer is
// false, rgb is left untouched.
bool CMAP_EntryColor(const ColorMap* map, uint32_t index, bool deviceColors, uint8_t rgb[3]) {
    if (map == nullptr || index >= map->count) return false;
    auto value = [&](uint32_t c) {
        return deviceColors ? CMAP_DeviceByte(map, c, index) : CMAP_EntryByte(map, c, index);
    };
    if (map->model == CMAP_MODEL_GREY) {
        rgb[0] = rgb[1] = rgb[2] = value(0);
        return true;
    }
    if (map->model == CMAP_MODEL_RGB) {
        for (uint32_t c = 0; c < 3; ++c) rgb[c] = value(c);
        return true;
    }
    return false;
}

// Picks the quickest route the map offers: cube tables, then the inverse table, then a search over
// all entries. Only the search compares the exact colour; the tables work on levels or cells and
// may name a slightly different entry. A null or non-RGB map gives 0, which cannot be told from
// entry 0.
uint32_t CMAP_NearestIndex(const ColorMap* map, uint8_t r, uint8_t g, uint8_t b) {
    if (map == nullptr || map->model != CMAP_MODEL_RGB) return 0;
    if (map->flags & CMAP_FLAG_FAST) {
        if (map->flags & CMAP_FLAG_CUBE) {
            if (map->cubeTables[2].empty()) return 0;
            // Black and white are left to the cube, whose corners hold them exactly (entries 0 and
            // 215 of a 6 * 6 * 6 cube), while the ramp does not reach either end.
            if (r == g && g == b && map->greyCount != 0 && r > 0 && r < 255 &&
                !map->greyTable.empty()) {
                return map->greyTable[r];
            }
            return static_cast<uint32_t>(map->cubeTables[0][r]) + map->cubeTables[1][g] +
                   map->cubeTables[2][b];
        }
        if (!map->inverse.empty()) {
            const uint32_t s = map->inverseShift, side = map->inverseSide;
            // With 5 bits the shift is 3, so the colour (200, 100, 50) falls in cell (25, 12, 6),
            // at (25 * 32 + 12) * 32 + 6 = 25990.
            return map->inverse[((static_cast<size_t>(r >> s) * side) + (g >> s)) * side +
                                (b >> s)];
        }
    }
    uint32_t bestIndex = 0;
    int64_t bestDistance = INT64_MAX;
    for (uint32_t i = 0; i < map->count; ++i) {
        const int32_t dr = static_cast<int32_t>(r) - CMAP_EntryByte(map, 0, i);
        const int32_t dg = static_cast<int32_t>(g) - CMAP_EntryByte(map, 1, i);
        const int32_t db = static_cast<int32_t>(b) - CMAP_EntryByte(map, 2, i);
        const int64_t d = static_cast<int64_t>(dr) * dr + dg * dg + db * db;
        // Strictly smaller, so among equal entries the first is returned; an empty map leaves the
        // index at 0.
        if (d < bestDistance) {
            bestDistance = d;
            bestIndex = i;
        }
    }
    return bestIndex;
}

// Nearest entry of a grey map to a grey level (first minimum wins); -1 for an empty map.
static int32_t _CMAP_NearestGrey(const ColorMap* map, uint32_t level) {
    int32_t best = -1;
    uint32_t bestDistance = UINT32_MAX;
    for (uint32_t i = 0; i < map->count; ++i) {
        const int32_t d = static_cast<int32_t>(level) - CMAP_EntryByte(map, 0, i);
        const uint32_t distance = static_cast<uint32_t>(d * d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int32_t>(i);
        }
    }
    return best;
}

// Like CMAP_NearestIndex, but it also handles grey maps, limits larger components to 255 and
// answers -1 when no index can be given.
int32_t CMAP_FastIndex(const ColorMap* map, uint32_t r, uint32_t g, uint32_t b) {
    if (map == nullptr) return -1;
    r = std::min<uint32_t>(r, 255);
    g = std::min<uint32_t>(g, 255);
    b = std::min<uint32_t>(b, 255);
    if (!(map->flags & CMAP_FLAG_FAST)) {
        // The weights add up to 1000, so the level stays within 0 to 255: white gives 255 and pure
        // red 299 * 255 / 1000 = 76.
        if (map->model == CMAP_MODEL_GREY) return _CMAP_NearestGrey(map, (299 * r + 587 * g + 114 * b) / 1000);
        if (map->model != CMAP_MODEL_RGB) return -1;
        return static_cast<int32_t>(CMAP_NearestIndex(map, static_cast<uint8_t>(r),
                                                      static_cast<uint8_t>(g),
                                                      static_cast<uint8_t>(b)));
    }
    if (map->flags & CMAP_FLAG_CUBE) {
        if (map->model == CMAP_MODEL_GREY) {
            if (map->cubeTables[0].empty()) return -1;
            return map->cubeTables[0][((299 * r + 587 * g + 114 * b) / 1000) % 256];
        }
        if (map->model == CMAP_MODEL_RGB && !map->cubeTables[2].empty()) {
            // As in CMAP_NearestIndex, equal components go to the grey ramp except for black and
            // white, but here firstGrey tells whether there is a ramp.
            if (r == g && g == b && r != 0 && r != 255 && map->firstGrey != 0 &&
                !map->greyTable.empty()) {
                return map->greyTable[r];
            }
            return (map->cubeTables[0][r] + map->cubeTables[1][g] + map->cubeTables[2][b]) % 256;
        }
        return -1;
    }
    // No search stands behind this table: a map marked fast whose inverse table is empty gets -1
    // here, where CMAP_NearestIndex would go through the entries.
    if (map->model == CMAP_MODEL_RGB && !map->inverse.empty()) {
        const uint32_t s = map->inverseShift, side = map->inverseSide;
        return map->inverse[((static_cast<size_t>(r >> s) * side) + (g >> s)) * side + (b >> s)];
    }
    return -1;
}
