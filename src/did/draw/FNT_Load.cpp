// Reading a ".pdt" stroke-font file into a FontRecord.
//
// The file is big-endian: a 122-byte header (three 32-byte names, the design size, line spacing,
// stretch, slant, version and the "nofnt" count), 256 character cells at 1152, a table of
// unsigned 16-bit vector indexes at 6272 and the stroke vectors (pairs of floats) after it.
#include "did/draw/FNT_Font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "foundation/UTIL_Bytes.h"
#include "platform/kernel/KRN_File.h"

namespace {

constexpr long kCellOffset = 1152;
constexpr long kIndexOffset = 6272;
constexpr int kVersion0Characters = 129;
constexpr int kCharacters = 255;

// A file being read, closed when the reader goes out of scope.
struct FontFile {
    FILE* file = nullptr;
    long size = 0;
    ~FontFile() {
        if (file) std::fclose(file);
    }
};

}  // namespace

static bool _FNT_ReadBytes(FontFile& in, void* buffer, size_t count) {
    return std::fread(buffer, 1, count, in.file) == count;
}

static bool _FNT_ReadInt16(FontFile& in, int16_t* value) {
    unsigned char bytes[2];
    if (!_FNT_ReadBytes(in, bytes, 2)) return false;
    *value = static_cast<int16_t>(UTIL_BigEndian16(bytes));
    return true;
}

static float _FNT_FloatFromBytes(const unsigned char* bytes) {
    const uint32_t bits = UTIL_BigEndian32(bytes);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Reads one float; a value that is no finite number (infinite, not a number) is unreadable
// too: a font's metrics and strokes end up as device coordinates, where it has no meaning.
static bool _FNT_ReadFloat(FontFile& in, float* value) {
    unsigned char bytes[4];
    if (!_FNT_ReadBytes(in, bytes, 4)) return false;
    const float read = _FNT_FloatFromBytes(bytes);
    if (!std::isfinite(read)) return false;
    *value = read;
    return true;
}

// A seek lands inside the file or fails: the font must hold what its header says.
static bool _FNT_Seek(FontFile& in, long offset) {
    return offset >= 0 && offset <= in.size && std::fseek(in.file, offset, SEEK_SET) == 0;
}

// Reads one 32-byte name field, forces its last byte to zero and trims blanks and tabs.
static bool _FNT_ReadName(FontFile& in, char* name) {
    if (!_FNT_ReadBytes(in, name, FNT_NAME_SIZE)) return false;
    name[FNT_NAME_SIZE - 1] = '\0';
    size_t length = std::strlen(name);
    while (length > 0 && (name[length - 1] == ' ' || name[length - 1] == '\t')) name[--length] = '\0';
    size_t start = 0;
    while (name[start] == ' ' || name[start] == '\t') ++start;
    std::memmove(name, name + start, length - start + 1);
    return true;
}

static void _FNT_Say(int verbose, const char* text) {
    if (verbose) std::fputs(text, stderr);
}

int FNT_FontNumber(const char* sfont) {
    if (!sfont) return 2;
    const char* p = sfont;
    while (*p && (*p < '0' || *p > '9')) ++p;
    if (!*p) return 2;
    long number = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        number = number * 10 + (*p - '0');
        if (number > 1000000) break;   // only small numbers name fonts; stop before overflow
    }
    return static_cast<int>(number);
}

// Room for one more polyline in a cell's polyline list; false (and the message) when memory fails.
static bool reallocate_point_list(FontCell* cell) {
    try {
        cell->polylines.reserve(cell->polylines.size() + 1);
        return true;
    } catch (const std::bad_alloc&) {
        std::fputs("[reallocate_point_list] allocation failure on Object...\n", stderr);
        return false;
    }
}

// Room for one more count in a cell's point-count list.
static bool reallocate_count_list(FontCell* cell) {
    try {
        cell->pointCounts.reserve(cell->pointCounts.size() + 1);
        return true;
    } catch (const std::bad_alloc&) {
        std::fputs("[reallocate_count_list] allocation failure on Object...\n", stderr);
        return false;
    }
}

// Appends one finished polyline to a cell. Runs out of memory only when the system does; then
// the polyline is dropped with the message of the step that failed.
static void update_point_list(FontCell* cell, const std::vector<FontPoint>& points) {
    if (!reallocate_point_list(cell) || !reallocate_count_list(cell)) return;
    try {
        cell->polylines.emplace_back(points.begin(), points.end());
    } catch (const std::bad_alloc&) {
        std::fputs("[update_point_list] can't allocate points\n", stderr);
        return;
    }
    cell->pointCounts.push_back(static_cast<int>(points.size()));
}

// Adds a point to the polyline being built; false (and the message) when memory fails.
static bool _FNT_AddPoint(std::vector<FontPoint>& polyline, FontPoint point) {
    try {
        polyline.push_back(point);
        return true;
    } catch (const std::bad_alloc&) {
        std::fputs("[update_point_list] can't realloc points\n", stderr);
        return false;
    }
}

// Decodes a stored coordinate: a negative value v stands for -v - 1 (the sign marks a pen lift).
static float _FNT_Decode(float v) {
    return v < 0 ? -v - 1.0f : v;
}

void FNT_BuildStrokes(FontCell* cell, const FontPoint* vectors, int count) {
    if (!cell || !vectors || count <= 0) return;
    std::vector<FontPoint> current;
    bool dropped = false;   // the polyline being built lost a point to memory: it is not kept
    for (int k = 0; k < count; ++k) {
        if (vectors[k].x < 0 && (!current.empty() || dropped)) {
            if (!dropped) update_point_list(cell, current);
            current.clear();
            dropped = false;
        }
        const FontPoint point{_FNT_Decode(vectors[k].x), _FNT_Decode(vectors[k].y)};
        if (!current.empty() && current.back().x == point.x && current.back().y == point.y) continue;
        if (!dropped && !_FNT_AddPoint(current, point)) dropped = true;
    }
    if (!current.empty() && !dropped) update_point_list(cell, current);
}

static void _FNT_ClearRecord(FontRecord* record) {
    std::memset(record->pod, 0, sizeof record->pod);
    std::memset(record->pfont, 0, sizeof record->pfont);
    std::memset(record->sfont, 0, sizeof record->sfont);
    record->design = 0;
    record->sizeFactor = 0;
    record->lineSpacing = 0;
    record->stretch[0] = record->stretch[1] = 0;
    record->slant[0] = record->slant[1] = 0;
    record->outline = 0;
    record->fontNumber = 0;
    for (FontCell& cell : record->cells) cell = FontCell{};
}

// Reads the header fields after the names, in file order.
static bool _FNT_ReadHeader(FontFile& in, FontRecord* record, int16_t* version, int16_t* nofnt,
                            int verbose) {
    int16_t design;
    if (!_FNT_ReadInt16(in, &design)) {
        _FNT_Say(verbose, "[FNT_Load] Can't read font header \"design\"\n");
        return false;
    }
    // The line spacing is divided by the design size; a zero or negative size describes no font.
    if (design <= 0) {
        _FNT_Say(verbose, "[FNT_Load] Can't read font header \"design\"\n");
        return false;
    }
    record->design = design;
    float lineSpacing;
    if (!_FNT_ReadFloat(in, &lineSpacing)) {
        _FNT_Say(verbose, "[FNT_Load] Can't read font header \"linesp\"\n");
        return false;
    }
    record->lineSpacing = lineSpacing / static_cast<float>(design) - 0.05f;
    const struct {
        float* field;
        const char* message;
    } floats[] = {
        {&record->stretch[0], "[FNT_Load] Can't read font header \"stretch 0\"\n"},
        {&record->stretch[1], "[FNT_Load] Can't read font header \"stretch 1\"\n"},
        {&record->slant[0], "[FNT_Load] Can't read font header \"slant 0\"\n"},
        {&record->slant[1], "[FNT_Load] Can't read font header \"slant 1\"\n"},
    };
    for (const auto& f : floats) {
        if (!_FNT_ReadFloat(in, f.field)) {
            _FNT_Say(verbose, f.message);
            return false;
        }
    }
    if (!_FNT_ReadInt16(in, version)) {
        _FNT_Say(verbose, "[FNT_Load] Can't read font header \"font version\"\n");
        return false;
    }
    if (!_FNT_ReadInt16(in, nofnt)) {
        _FNT_Say(verbose, "[FNT_Load] Can't read font header \"nofnt\"\n");
        return false;
    }
    return true;
}

static bool _FNT_ReadCells(FontFile& in, FontRecord* record, int verbose) {
    if (!_FNT_Seek(in, kCellOffset)) {
        if (verbose) std::fprintf(stderr, "[FNT_Load] Can't seek to character cell offset %d\n", int(kCellOffset));
        return false;
    }
    static const char* const names[] = {"width", "height", "left", "top", "advance width"};
    for (int c = 0; c < FNT_CELL_COUNT; ++c) {
        FontCell& cell = record->cells[c];
        float* fields[] = {&cell.width, &cell.height, &cell.left, &cell.top, &cell.advance};
        for (int f = 0; f < 5; ++f) {
            if (!_FNT_ReadFloat(in, fields[f])) {
                if (verbose) std::fprintf(stderr, "[FNT_Load] Can't read character data %d \"%s\"\n", c, names[f]);
                return false;
            }
        }
    }
    return true;
}

static int _FNT_Fail(FontRecord* record) {
    FNT_FreeFont(record, 0);
    return FNT_FAILED;
}

int FNT_Load(const char* path, const char* name, FontRecord* record, int verbose) {
    if (!path || !record) return FNT_FAILED;
    _FNT_ClearRecord(record);
    FontFile in;
    in.file = KRN_FileOpen(path, "rb");
    if (!in.file) {
        if (verbose) {
            if (name) std::fprintf(stderr, "[FNT_Load] Can't open font file \"%s\" (\"%s\")\n", path, name);
            else std::fprintf(stderr, "[FNT_Load] Can't open font file \"%s\"\n", path);
        }
        return FNT_FAILED;
    }
    if (std::fseek(in.file, 0, SEEK_END) != 0 || (in.size = std::ftell(in.file)) < 0 ||
        std::fseek(in.file, 0, SEEK_SET) != 0)
        return FNT_FAILED;

    const struct {
        char* field;
        const char* message;
    } names[] = {
        {record->pod, "[FNT_Load] Can't read font header \"pod\"\n"},
        {record->pfont, "[FNT_Load] can't read font header \"pfont\"\n"},
        {record->sfont, "[FNT_Load] Can't read font header \"sfont\"\n"},
    };
    for (const auto& n : names) {
        if (!_FNT_ReadName(in, n.field)) {
            _FNT_Say(verbose, n.message);
            return _FNT_Fail(record);
        }
    }
    record->fontNumber = FNT_FontNumber(record->sfont);
    record->outline = record->fontNumber >= 17 ? 1 : 0;
    record->sizeFactor = record->fontNumber >= 0 && record->fontNumber <= 40
                             ? FNT_SizeFactors[record->fontNumber] : 0.0f;

    int16_t version = 0, nofnt = 0;
    if (!_FNT_ReadHeader(in, record, &version, &nofnt, verbose)) return _FNT_Fail(record);
    if (!_FNT_ReadCells(in, record, verbose)) return _FNT_Fail(record);

    // The index table's size follows from the version and "nofnt"; a negative count cannot
    // describe a table, so such a file is refused at the seek.
    const int characters = version == 0 ? kVersion0Characters : kCharacters;
    const long indexBytes = version == 0 ? long(nofnt) * 32 + 258 : (long(nofnt) + 16) * 32;
    if (!_FNT_Seek(in, kIndexOffset)) {
        if (verbose) std::fprintf(stderr, "[FNT_Load] Can't seek to character vector table offset %d\n", int(kIndexOffset));
        return _FNT_Fail(record);
    }
    std::vector<unsigned char> table;
    if (nofnt >= 0 && indexBytes >= characters * 2) table.resize(size_t(indexBytes));
    if (table.empty() || !_FNT_ReadBytes(in, table.data(), table.size())) {
        _FNT_Say(verbose, "[FNT_Load] Can't read vector indexes!\n");
        return _FNT_Fail(record);
    }
    std::vector<int> index(static_cast<size_t>(characters));
    for (int c = 0; c < characters; ++c) index[c] = UTIL_BigEndian16(&table[2 * size_t(c)]);

    // As many vectors as the last character's entry names; the file must hold all of them.
    const long vectorOffset = kIndexOffset + 32L * nofnt + indexBytes;
    const int vectorCount = index[characters - 1];
    if (!_FNT_Seek(in, vectorOffset)) {
        if (verbose) std::fprintf(stderr, "[FNT_Load] Can't seek to character vector offset %d\n", int(vectorOffset));
        return _FNT_Fail(record);
    }
    // The store is sized by what the file can hold, so a count the file does not back costs no
    // memory; the read then fails at the first missing vector.
    std::vector<FontPoint> vectors;
    vectors.reserve(size_t(std::min<long>(vectorCount, (in.size - vectorOffset) / 8)));
    for (int v = 0; v < vectorCount; ++v) {
        FontPoint point;
        if (!_FNT_ReadFloat(in, &point.x)) {
            if (verbose) std::fprintf(stderr, "[FNT_Load] Can't read vector data %d,0\n", v);
            return _FNT_Fail(record);
        }
        if (!_FNT_ReadFloat(in, &point.y)) {
            if (verbose) std::fprintf(stderr, "[FNT_Load] Can't read vector data %d,1\n", v);
            return _FNT_Fail(record);
        }
        vectors.push_back(point);
    }

    // Character c owns the vectors from index[c] up to index[c + 1]; the last character ends at
    // the vectors read. A range that runs backwards or past the vectors means the table does not
    // describe this file.
    for (int c = 0; c < characters; ++c) {
        const int first = index[c];
        const int end = c + 1 < characters ? index[c + 1] : vectorCount;
        if (first > end || end > vectorCount) {
            _FNT_Say(verbose, "[FNT_Load] Can't read vector indexes!\n");
            return _FNT_Fail(record);
        }
        if (end > first) FNT_BuildStrokes(&record->cells[c], vectors.data() + first, end - first);
    }
    return FNT_OK;
}

int FNT_FreeFont(FontRecord* font, int freeRecord) {
    if (!font) return FNT_FAILED;
    if (font == FNT_BuiltinFont()) return FNT_OK;   // held by the program, never freed
    for (FontCell& cell : font->cells) {
        cell.polylines = {};
        cell.pointCounts = {};
        cell.ink = {};
    }
    if (freeRecord) delete font;
    return FNT_OK;
}
