// Stroke fonts: the ".pdt" font file, the built-in font that stands in whenever a font cannot be
// loaded, the table of the known fonts and the font cache in which the toolkit keeps its fonts by
// name. Results of this module are 0 for success and 1 for failure.
#pragma once

#include <cstdint>
#include <vector>

struct NameTable;

constexpr int FNT_OK = 0;        // success
constexpr int FNT_FAILED = 1;    // failure

constexpr int FNT_CELL_COUNT = 256;            // one cell per character code
constexpr int FNT_NAME_SIZE = 32;              // bytes of each name field of the file

constexpr int FNT_ENTRY_LOAD_TRIED = 1;        // FontEntry flag: a load was tried
constexpr int FNT_ENTRY_BUILTIN = 2;           // FontEntry flag: the built-in font is used

// One point of a glyph, in the font's cell units (one unit is the character height).
struct FontPoint {
    float x;   // to the right
    float y;   // up
};

// The bounds of a glyph's stroke points in cell units, as the text extent measures them once.
struct FontInk {
    bool measured = false;  // the fields below describe the cell's points
    bool points = false;    // the cell has at least one point
    bool finite = true;     // every coordinate is a number
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// The glyph of one character code.
struct FontCell {
    float width = 0;                               // width of the glyph's ink box
    float height = 0;                              // height of the ink box
    float left = 0;                                // offset of the ink from the pen
    float top = 0;                                 // top of the ink above the baseline
    float advance = 0;                             // pen advance after the character
    std::vector<std::vector<FontPoint>> polylines; // the strokes (or outlines); empty for none
    std::vector<int> pointCounts;                  // points of each polyline
    // Measured on the first extent asked of the glyph; a font's strokes do not change once it is
    // built, so the bounds stay true for as long as the cell holds them.
    mutable FontInk ink;
};

// One loaded font.
struct FontRecord {
    char pod[FNT_NAME_SIZE];      // first name field of the file, blanks trimmed
    char pfont[FNT_NAME_SIZE];    // second name field
    char sfont[FNT_NAME_SIZE];    // third name field; its first run of digits is the font number
    int32_t design;               // design size of the file
    float sizeFactor;             // from the size-factor table by font number, 0.0 outside it
    float lineSpacing;            // file line spacing / design - 0.05
    float stretch[2];             // from the file
    float slant[2];               // from the file
    int32_t outline;              // 1: glyphs are filled outlines (drawn as polygons); 0: strokes
    int32_t fontNumber;           // from sfont, 2 when sfont has no digits
    FontCell cells[FNT_CELL_COUNT];  // one per character code
};

// One row of the table of known fonts.
struct FontTableRow {
    const char* fileBase;      // file base name ("font25"), without folder and ".pdt"
    const char* identifier;    // "SWISS"; null ends the table
    const char* displayName;   // "Swiss"
    int fontNumber;            // 25
};

struct FontEntry;

// The toolkit's fonts by name.
struct FontCache {
    NameTable* names = nullptr;    // font name -> FontEntry
    int loadedCount = 0;           // fonts loaded from files and held
    int limit = -1;                // most fonts held at once; -1: no limit
    FontEntry* lastEntry = nullptr;  // the entry that last got a font
};

// One font name of a cache.
struct FontEntry {
    const char* keyName = nullptr;   // the name table's copy of the name
    char* fileBase = nullptr;        // own copy of the file base name
    char* alternateName = nullptr;   // own copy, or null
    FontCache* cache = nullptr;      // the cache holding the entry
    intptr_t callerValue = 0;        // the caller's value (the font number)
    FontRecord* font = nullptr;      // the loaded font, the built-in font, or null
    int flags = 0;                   // FNT_ENTRY_LOAD_TRIED, FNT_ENTRY_BUILTIN
};

// Function of FNT_WalkEntries: answers 0 to stop the walk.
typedef int (*FNT_EntryFunction)(FontEntry* entry, void* data);

extern const FontTableRow FNT_FontTable[];     // the 22 known fonts, ended by a row without identifier
extern const float FNT_SizeFactors[41];        // size factor by font number 0..40

FontRecord* FNT_BuiltinFont();                 // the built-in font "SCREEN" (never freed)

FontCache* FNT_NewCache();                     // a new empty cache without limit; null when memory fails
int FNT_FreeCache(FontCache* cache);           // frees entries, loaded fonts, table and cache: 1; 0 without name table
// Adds an entry (a generated name "FontName%d--0x%x" when name is null) starting with font: 0,
// or 1 for a missing argument, memory failure or an existing name.
int FNT_AddEntry(FontCache* cache, const char* name, const char* alternateName, FontRecord* font,
                 intptr_t callerValue, const char* fileBase, FontEntry** entryOut);
int FNT_FindEntry(FontCache* cache, const char* name, FontEntry** entryOut);  // 0 and the entry, 1 when not found
void FNT_WalkEntries(FontCache* cache, FNT_EntryFunction function, void* data);  // each entry until function answers 0
const FontTableRow* FNT_FindByIdentifier(const FontTableRow* table, const char* text);   // row by identifier, any case
const FontTableRow* FNT_FindByDisplayName(const FontTableRow* table, const char* text);  // row by display name, any case
bool FNT_SameIgnoringCase(const char* a, const char* b);  // equal in any ASCII case; false with a null
FontRecord* FNT_GetFont(FontEntry* entry);     // the entry's font, loaded on first use; the built-in font for none
// Fills record from a ".pdt" file; name (or null) only appears in messages; 0 or 1.
int FNT_Load(const char* path, const char* name, FontRecord* record, int verbose);
int FNT_FreeFont(FontRecord* font, int freeRecord);  // frees the glyphs (and the record with the flag): 0, 1 for none

// Internal steps, declared for the tests.
void FNT_MakePath(char* buffer, int size, const char* fileBase);      // "$DROVANE/fonts/<base>.pdt" or "./fonts/<base>.pdt"
int FNT_FontNumber(const char* sfont);         // first run of digits in sfont, 2 when there is none
// Turns the encoded vectors of one character into the cell's polylines.
void FNT_BuildStrokes(FontCell* cell, const FontPoint* vectors, int count);
void FNT_ForgetFont(FontCache* cache, FontRecord* font);  // every entry holding font forgets it
