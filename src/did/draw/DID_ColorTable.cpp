// Colour and pattern tables on name tables, merging, pattern equality and the colour models.
#include "did/draw/DID_ColorTable.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "did/draw/DID_Device.h"
#include "did/draw/DID_State.h"

// Keeps colours and fill patterns as records in name tables and converts colours between RGB and
// HSV. An add function allocates a record with DID_Alloc, fills it, hands it to the table and
// points its name at the table's key. Colours are also found by their components through a hash,
// patterns by comparing pixels. A merge looks up each source name in the destination and adds what
// is missing, under a numbered name where that name already stands for something else.
#define _DID_ALLOC(size) DID_Alloc((size), __FILE__, __LINE__)
#define _DID_FREE(memory) DID_Free((memory), __FILE__, __LINE__)

// ---- colour tables ----

// The hash key of a colour's red, green and blue.
static uint64_t _DID_RgbKey(int red, int green, int blue)
{
    // Each component has its own multiplier, so that (255, 0, 0) and (0, 0, 255) get different
    // keys; with a shared one the exclusive or would ignore the order. The table and
    // DID_FindColorByRGB must use this same function.
    return (uint64_t(uint32_t(red)) * 0x9E3779B97F4A7C15ull) ^ (uint64_t(uint32_t(green)) * 0xC2B2AE3D27D4EB4Full) ^
           (uint64_t(uint32_t(blue)) * 0x165667B19E3779F9ull);
}

static uint64_t _DID_ColorKey(const void* value)
{
    // The name must stay out of the key: it is still unset when DID_AddColor hands the record to
    // the table.
    const ColorEntry* entry = static_cast<const ColorEntry*>(value);
    return _DID_RgbKey(entry->red, entry->green, entry->blue);
}

NameTable* DID_NewColorTable()
{
    // Direct-colour drawings add a colour for every new value after looking for it by value: the
    // values are hashed so that the look-up does not visit the whole table.
    NameTable* table = NTAB_Create();
    if (table && !NTAB_SetValueKey(table, _DID_ColorKey)) {
        NTAB_Destroy(table, nullptr, nullptr);
        return nullptr;
    }
    return table;
}

void DID_FreeColorEntry(ColorEntry* entry)
{
    _DID_FREE(entry);
}

static void _DID_FreeColorValue(void* value, void* /*argument*/)
{
    DID_FreeColorEntry(static_cast<ColorEntry*>(value));
}

void DID_FreeColorTable(NameTable* table)
{
    if (!table) return;
    NTAB_Destroy(table, _DID_FreeColorValue, nullptr);
}

int DID_AddColor(NameTable* table, int red, int green, int blue, const char* name, ColorEntry** entryOut)
{
    if (!table || !entryOut) return DID_FAIL;
    std::string madeName;
    if (!name) {
        madeName = "R" + std::to_string(red) + "G" + std::to_string(green) + "B" + std::to_string(blue);
        name = madeName.c_str();
    }
    if (NTAB_Find(table, name)) return DID_FAIL;
    ColorEntry* entry = static_cast<ColorEntry*>(_DID_ALLOC(sizeof(ColorEntry)));
    if (!entry) return DID_FAIL;
    entry->red = red;
    entry->green = green;
    entry->blue = blue;
    NameTableEntry* added = NTAB_Add(table, name, entry);
    if (!added) {
        _DID_FREE(entry);
        return DID_FAIL;
    }
    // The caller's text, or madeName, may be gone after this call, so the record points at the
    // table's key instead.
    entry->name = added->key;
    *entryOut = entry;
    return DID_OK;
}

int DID_FindColorByName(NameTable* table, const char* name, ColorEntry** entryOut)
{
    if (!table || !name || !entryOut) return DID_FAIL;
    NameTableEntry* found = NTAB_Find(table, name);
    if (!found) return DID_FAIL;
    *entryOut = static_cast<ColorEntry*>(found->value);
    return DID_OK;
}

int DID_CompareColorRGB(const ColorEntry* entry, int red, int green, int blue)
{
    return entry && entry->red == red && entry->green == green && entry->blue == blue ? 1 : 0;
}

namespace {
struct _DID_RgbProbe {
    int red, green, blue;
};
}  // namespace

static int _DID_ColorMatches(void* value, void* argument)
{
    const _DID_RgbProbe* probe = static_cast<const _DID_RgbProbe*>(argument);
    return DID_CompareColorRGB(static_cast<ColorEntry*>(value), probe->red, probe->green, probe->blue);
}

int DID_FindColorByRGB(NameTable* table, int red, int green, int blue, ColorEntry** entryOut)
{
    if (!table || !entryOut) return DID_FAIL;
    _DID_RgbProbe probe{red, green, blue};
    NameTableEntry* found = nullptr;
    // The key only narrows the search; _DID_ColorMatches then compares the components, so two
    // colours that share a key are not mixed up.
    if (!NTAB_SearchKeyedValue(table, _DID_RgbKey(red, green, blue), &probe, _DID_ColorMatches, &found)) return DID_FAIL;
    *entryOut = static_cast<ColorEntry*>(found->value);
    return DID_OK;
}

int DID_SetColorRGB(NameTable* table, const ColorEntry* entry, int red, int green, int blue)
{
    if (!table || !entry || !entry->name) return DID_FAIL;
    // The given entry serves only for its name, so it may come from another table; the record
    // changed is the one this table holds.
    NameTableEntry* named = NTAB_Find(table, entry->name);
    if (!named) return DID_FAIL;
    ColorEntry* found = static_cast<ColorEntry*>(named->value);
    found->red = red;
    found->green = green;
    found->blue = blue;
    // The hash key comes from the components: without this call the table would keep the record
    // under its old key and a search by the new colour would miss it.
    NTAB_ValueChanged(table, named);
    return DID_OK;
}

// The first "%s.%d" name, from 0 upward, that the table does not hold yet.
static std::string _DID_FreeNumberedName(NameTable* table, const char* name)
{
    // If the table holds Red and Red.0, the answer for Red is Red.1.
    for (long n = 0;; ++n) {
        std::string candidate = std::string(name) + "." + std::to_string(n);
        if (!NTAB_Find(table, candidate.c_str())) return candidate;
    }
}

// The values of a table in table order (walking, not searching, keeps the order unchanged).
static std::vector<void*> _DID_Values(NameTable* table)
{
    std::vector<void*> values;
    NTAB_Walk(
        table,
        [](NameTableEntry* entry, void* argument) -> int {
            static_cast<std::vector<void*>*>(argument)->push_back(entry->value);
            return 1;
        },
        &values);
    return values;
}

int DID_MergeColorTables(NameTable* destination, NameTable* source)
{
    if (!destination || !source) return DID_FAIL;
    int answer = DID_OK;
    for (void* value : _DID_Values(source)) {
        const ColorEntry* from = static_cast<const ColorEntry*>(value);
        ColorEntry* existing = nullptr;
        ColorEntry* added = nullptr;
        // Only the entry of the same name is compared. With Red as (255, 0, 0) here and (200, 0,
        // 0) in the source, the source's colour arrives as Red.0 if that name is free, and the
        // existing Red stays.
        if (DID_FindColorByName(destination, from->name, &existing)) {
            if (DID_CompareColorRGB(existing, from->red, from->green, from->blue)) continue;
            const std::string name = _DID_FreeNumberedName(destination, from->name);
            // A failed addition does not stop the merge, so after a 0 the destination may hold
            // part of the source.
            if (!DID_AddColor(destination, from->red, from->green, from->blue, name.c_str(), &added)) answer = DID_FAIL;
        } else if (!DID_AddColor(destination, from->red, from->green, from->blue, from->name, &added)) {
            answer = DID_FAIL;
        }
    }
    return answer;
}

ColorEntry** DID_ListColorNames(NameTable* table, int* countOut)
{
    // The count tells the null answers apart: 0 for an empty table, -1 for a missing one or for
    // failed memory.
    const int count = table ? NTAB_Count(table) : -1;
    if (countOut) *countOut = count;
    if (count <= 0) return nullptr;
    ColorEntry** list = static_cast<ColorEntry**>(_DID_ALLOC(sizeof(ColorEntry*) * (static_cast<size_t>(count) + 1)));
    if (!list) {
        if (countOut) *countOut = -1;
        return nullptr;
    }
    int i = 0;
    for (void* value : _DID_Values(table)) {
        if (i >= count) break;
        list[i++] = static_cast<ColorEntry*>(value);
    }
    list[i] = nullptr;
    return list;
}

// ---- pattern tables ----

NameTable* DID_NewPatternTable()
{
    return NTAB_Create();
}

void DID_FreePatternEntry(PatternEntry* entry)
{
    if (!entry) return;
    if (entry->image) {
        // The pixel pointer and the ownership flag are read while the image is intact. Pixels the
        // image does not own go back through DID_Free, so they must have come from DID_Alloc.
        uint8_t* data = nullptr;
        uint32_t owns = 0;
        AttrPair pairs[2] = {{IMG_ATTR_DATA, reinterpret_cast<uintptr_t>(&data)},
                             {IMG_ATTR_ALLOCATE, reinterpret_cast<uintptr_t>(&owns)}};
        IMG_GetAttributes(entry->image, pairs, 2);
        // Whoever holds the pixels, they are released exactly once.
        if (data && !owns) _DID_FREE(data);
        AttrPair clear{IMG_ATTR_DATA, 0};
        IMG_SetAttributes(entry->image, &clear, 1);
        IMG_Destroy(entry->image);
    }
    _DID_FREE(entry);
}

static void _DID_FreePatternValue(void* value, void* /*argument*/)
{
    DID_FreePatternEntry(static_cast<PatternEntry*>(value));
}

int DID_FreePatternTable(NameTable* table)
{
    if (table) NTAB_Destroy(table, _DID_FreePatternValue, nullptr);
    return DID_OK;
}

int DID_AddPattern(NameTable* table, PatternImage* pattern, const char* name, PatternEntry** entryOut)
{
    if (!table || !pattern || !entryOut) return DID_FAIL;
    char madeName[64];
    if (!name) {
        // The name comes from the address of the caller's record, so adding the same record again
        // without a name is refused by the look-up below.
        std::snprintf(madeName, sizeof madeName, "Pattern--0x%lx",
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(pattern)));
        name = madeName;
    }
    if (NTAB_Find(table, name)) return DID_FAIL;
    PatternEntry* entry = static_cast<PatternEntry*>(_DID_ALLOC(sizeof(PatternEntry)));
    if (!entry) return DID_FAIL;
    entry->width = pattern->width;
    entry->height = pattern->height;
    // Only the pointer is taken. After success the entry owns the image, and the caller must
    // neither destroy it nor give it to a second entry, which would free it again.
    entry->image = pattern->image;
    // Pattern caches key on the entry's address, which a later entry may reuse once this one is
    // freed; the serial keeps them from handing back the old entry's pixmap.
    entry->serial = ++_DID_Module().lastPatternSerial;
    NameTableEntry* added = NTAB_Add(table, name, entry);
    if (!added) {
        _DID_FREE(entry);  // the image stays the caller's
        return DID_FAIL;
    }
    entry->name = added->key;
    *entryOut = entry;
    return DID_OK;
}

int DID_FindPatternByName(NameTable* table, const char* name, PatternEntry** entryOut)
{
    if (!table || !name || !entryOut) return DID_FAIL;
    NameTableEntry* found = NTAB_Find(table, name);
    if (!found) return DID_FAIL;
    *entryOut = static_cast<PatternEntry*>(found->value);
    return DID_OK;
}

// The same image layout and the same pixel bytes over full row bytes x height.
static bool _DID_SameImages(RasterImage* a, RasterImage* b)
{
    if (!a || !b) return a == b;
    if (!IMG_SameFormat(IMG_GetFormat(a), IMG_GetFormat(b))) return false;
    if (IMG_GetWidth(a) != IMG_GetWidth(b) || IMG_GetHeight(a) != IMG_GetHeight(b)) return false;
    if (IMG_GetBitsPerPixel(a) != IMG_GetBitsPerPixel(b)) return false;
    if (IMG_GetFullRowBytes(a) != IMG_GetFullRowBytes(b)) return false;
    if (IMG_GetRowAlignment(a) != IMG_GetRowAlignment(b)) return false;
    const size_t bytes = static_cast<size_t>(IMG_GetFullRowBytes(a)) * IMG_GetHeight(a);
    const uint8_t* da = IMG_GetData(a);
    const uint8_t* db = IMG_GetData(b);
    if (!da || !db) return da == db;
    return std::memcmp(da, db, bytes) == 0;
}

// A 16 x 16 probe against the upper left quarter of a 32 x 32 pattern.
static bool _DID_QuarterEqual(RasterImage* big, RasterImage* small)
{
    if (!big || !small) return false;
    if (!IMG_SameFormat(IMG_GetFormat(big), IMG_GetFormat(small))) return false;
    if (IMG_GetBitsPerPixel(big) != IMG_GetBitsPerPixel(small)) return false;
    if (IMG_GetRowAlignment(big) != IMG_GetRowAlignment(small)) return false;
    if (IMG_GetWidth(big) < 16 || IMG_GetHeight(big) < 16 || IMG_GetWidth(small) < 16 || IMG_GetHeight(small) < 16)
        return false;
    const uint32_t bpp = IMG_GetBitsPerPixel(big);
    const uint8_t* db = IMG_GetData(big);
    const uint8_t* ds = IMG_GetData(small);
    if (!db || !ds) return false;
    // The rows differ in length, 32 cells against 16, so each image steps by its own stride and
    // the rows cannot be compared as one block.
    const uint32_t sb = IMG_GetStride(big), ss = IMG_GetStride(small);
    for (uint32_t y = 0; y < 16; ++y) {
        const uint8_t* rb = db + static_cast<size_t>(sb) * y;
        const uint8_t* rs = ds + static_cast<size_t>(ss) * y;
        if (bpp == 1) {
            // Each image is read through its own bit order, so the same cells match even where the
            // two orders differ.
            for (uint32_t x = 0; x < 16; ++x)
                if (IMG_RowBit(rb, x, IMG_GetBitOrder(big)) != IMG_RowBit(rs, x, IMG_GetBitOrder(small))) return false;
        } else if (bpp == 8) {
            if (std::memcmp(rb, rs, 16) != 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

int DID_PatternImagesEqual(const PatternEntry* a, const PatternEntry* b)
{
    if (!a || !b) return 0;
    // The match works one way: a 32 x 32 entry accepts a 16 x 16 probe, but not the reverse. The
    // other three quarters of the entry are not looked at.
    if (b->width == 16 && b->height == 16 && a->width == 32 && a->height == 32)
        return _DID_QuarterEqual(a->image, b->image) ? 1 : 0;
    if (a->width != b->width || a->height != b->height) return 0;
    return _DID_SameImages(a->image, b->image) ? 1 : 0;
}

int DID_ComparePatternEntry(const PatternEntry* entry, const PatternImage* probe)
{
    if (!entry || !probe) return 0;
    PatternEntry probeEntry{nullptr, probe->width, probe->height, probe->image};
    return DID_PatternImagesEqual(entry, &probeEntry);
}

static int _DID_PatternMatches(void* value, void* argument)
{
    return DID_ComparePatternEntry(static_cast<const PatternEntry*>(value), static_cast<const PatternImage*>(argument));
}

int DID_FindPatternByImage(NameTable* table, const PatternImage* pattern, PatternEntry** entryOut)
{
    if (!table || !pattern || !entryOut) return DID_FAIL;
    // Pattern tables have no value key, so the predicate decides. A key made from the pixels would
    // not fit this equality, where a 16 x 16 probe can match a 32 x 32 entry.
    NameTableEntry* found = NTAB_FindValue(table, const_cast<PatternImage*>(pattern), _DID_PatternMatches);
    if (!found) return DID_FAIL;
    *entryOut = static_cast<PatternEntry*>(found->value);
    return DID_OK;
}

int DID_CopyPatternImage(PatternImage* destination, const PatternImage* source)
{
    if (!destination || !source) return DID_FAIL;
    destination->width = source->width;
    destination->height = source->height;
    destination->image = nullptr;
    if (!source->image) return DID_OK;
    // IMG_Copy answers 0 for success, the reverse of this layer's answers.
    if (IMG_Copy(source->image, &destination->image) != 0) {
        destination->image = nullptr;
        return DID_FAIL;
    }
    return DID_OK;
}

void DID_FreePatternImage(PatternImage* pattern, int freeRecord)
{
    if (!pattern) return;
    IMG_Destroy(pattern->image);
    pattern->image = nullptr;
    if (freeRecord) _DID_FREE(pattern);
}

// Copies a source pattern and adds the copy under name; false when either step fails.
static bool _DID_AddPatternCopy(NameTable* destination, const PatternEntry* from, const char* name)
{
    PatternImage source{from->width, from->height, from->image};
    PatternImage copy{};
    if (!DID_CopyPatternImage(&copy, &source)) return false;
    PatternEntry* added = nullptr;
    // On success the new entry owns copy.image and the local record may go out of scope; on
    // failure the image is still this function's to destroy.
    if (!DID_AddPattern(destination, &copy, name, &added)) {
        IMG_Destroy(copy.image);
        return false;
    }
    return true;
}

int DID_MergePatternTables(NameTable* destination, NameTable* source)
{
    if (!destination || !source) return DID_FAIL;
    int answer = DID_OK;
    for (void* value : _DID_Values(source)) {
        const PatternEntry* from = static_cast<const PatternEntry*>(value);
        PatternEntry* existing = nullptr;
        if (DID_FindPatternByName(destination, from->name, &existing)) {
            // The strict comparison is needed here: DID_PatternImagesEqual would take a 16 x 16
            // pattern for a 32 x 32 one with the same upper left quarter, and the merge would drop
            // it.
            if (existing->width == from->width && existing->height == from->height &&
                _DID_SameImages(existing->image, from->image))
                continue;
            const std::string name = _DID_FreeNumberedName(destination, from->name);
            if (!_DID_AddPatternCopy(destination, from, name.c_str())) answer = DID_FAIL;
        } else if (!_DID_AddPatternCopy(destination, from, from->name)) {
            answer = DID_FAIL;
        }
    }
    return answer;
}

// ---- colour models ----

int DID_HsvToRgb(float* red, float* green, float* blue, float hue, float saturation, float value)
{
    *red = *green = *blue = -1.0f;
    // The outputs hold -1 until a case succeeds, so a failure leaves -1 in all three. A grey needs
    // a negative hue, which is what DID_RgbToHsv gives for one.
    if (saturation == 0.0f) {
        if (hue >= 0.0f) return DID_FAIL;  // a grey has no hue
        *red = *green = *blue = value;
        return DID_OK;
    }
    // 360 degrees is the same hue as 0; left alone it would give sector 6, which the check below
    // rejects.
    if (hue == 360.0f) hue = 0.0f;
    const double h = hue / 60.0;
    const double i = std::floor(h);
    // Written as a negated range so that a NaN hue fails too, along with negative hues and those
    // above 360.
    if (!(i >= 0.0 && i <= 5.0)) return DID_FAIL;
    // The position within the sector, 0 up to 1. Hue 90 with saturation and value 1 gives h = 1.5,
    // sector 1 and f = 0.5, so p = 0, q = 0.5 and the result is (0.5, 1, 0).
    const double f = h - i;
    const double v = value, s = saturation;
    const float p = static_cast<float>(v * (1.0 - s));
    const float q = static_cast<float>(v * (1.0 - s * f));
    const float t = static_cast<float>(v * (1.0 - s * (1.0 - f)));
    switch (static_cast<int>(i)) {
    case 0: *red = value; *green = t; *blue = p; break;
    case 1: *red = q; *green = value; *blue = p; break;
    case 2: *red = p; *green = value; *blue = t; break;
    case 3: *red = p; *green = q; *blue = value; break;
    case 4: *red = t; *green = p; *blue = value; break;
    default: *red = value; *green = p; *blue = q; break;
    }
    return DID_OK;
}

int DID_RgbToHsv(float* hue, float* saturation, float* value, float red, float green, float blue)
{
    *hue = *saturation = *value = -1.0f;
    const float maximum = std::fmax(red, std::fmax(green, blue));
    const float minimum = std::fmin(red, std::fmin(green, blue));
    *value = maximum;
    *saturation = maximum != 0.0f ? (maximum - minimum) / maximum : 0.0f;
    // Greys and black leave here, because d would be 0 for them and the divisions below need it to
    // be non-zero.
    if (*saturation == 0.0f) {
        *hue = -1.0f;
        return DID_OK;
    }
    const float d = maximum - minimum;
    float h;
    // The largest component picks the offset: 0 for red, 2 for green, 4 for blue. For (0.2, 0.4,
    // 0.8), d is 0.6 and h is 4 - 0.2 / 0.6, about 3.667, so the hue is about 220.
    if (red == maximum)
        h = (green - blue) / d;
    else if (green == maximum)
        h = 2.0f + (blue - red) / d;
    else
        h = 4.0f + (red - green) / d;
    h *= 60.0f;
    // With red largest and blue above green, h is negative: (1, 0, 0.5) gives -0.5, then -30, and
    // here 330.
    if (h < 0.0f) h += 360.0f;
    *hue = h;
    return DID_OK;
}
