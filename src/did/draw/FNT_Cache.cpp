// The font cache: font names to entries, each entry loading its ".pdt" file on first use and
// falling back on the built-in font when that fails.
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "did/draw/DID_State.h"
#include "did/draw/FNT_Font.h"
#include "foundation/NTAB_NameTable.h"
#include "foundation/UTIL_Env.h"


// Maps font names to entries through a name table and fills each entry's font only when it is
// asked for. FNT_AddEntry or FNT_FindEntry yields an entry, and FNT_GetFont turns it into a font
// by trying two file paths and then the built-in font. Entries own their two strings and share the
// cache's load count and last-filled entry, which decide what is evicted under a limit.
// FNT_FreeCache ends the life of the entries and of the file-loaded fonts they hold.
static char* _FNT_Copy(const char* text) {
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

// Leaves keyName alone because the name table owns that text, and leaves the font alone because
// other entries may hold the same one.
static void FNT_FreeEntry(FontEntry* entry) {
    if (!entry) return;
    delete[] entry->fileBase;
    delete[] entry->alternateName;
    delete entry;
}

FontCache* FNT_NewCache() {
    FontCache* cache = new (std::nothrow) FontCache;
    if (!cache) return nullptr;
    cache->names = NTAB_Create();
    if (!cache->names) {
        delete cache;
        return nullptr;
    }
    return cache;
}

namespace {
// What FNT_FreeCache carries through the name table: the fonts freed so far.
struct FreeState {
    std::vector<FontRecord*> freed;
};
}  // namespace

static void _FNT_FreeEntryValue(void* value, void* argument) {
    FontEntry* entry = static_cast<FontEntry*>(value);
    FreeState* state = static_cast<FreeState*>(argument);
    if (!entry) return;
    FontRecord* font = entry->font;
    // Several entries can hold one font, so it is freed at the first and skipped at the rest; the
    // built-in font is static and must not be freed.
    if (font && !(entry->flags & FNT_ENTRY_BUILTIN) && font != FNT_BuiltinFont()) {
        bool already = false;
        for (FontRecord* f : state->freed) already = already || f == font;
        if (!already) {
            state->freed.push_back(font);
            FNT_FreeFont(font, 1);
        }
    }
    FNT_FreeEntry(entry);
}

int FNT_FreeCache(FontCache* cache) {
    if (!cache) return 1;
    if (!cache->names) {
        delete cache;
        return 0;
    }
    FreeState state;
    const int count = NTAB_Count(cache->names);
    if (count > 0) state.freed.reserve(size_t(count));
    NTAB_Destroy(cache->names, _FNT_FreeEntryValue, &state);
    delete cache;
    return 1;
}

int FNT_AddEntry(FontCache* cache, const char* name, const char* alternateName, FontRecord* font,
                 intptr_t callerValue, const char* fileBase, FontEntry** entryOut) {
    if (entryOut) *entryOut = nullptr;
    if (!cache || !cache->names || !fileBase || !entryOut) return FNT_FAILED;
    std::string key;
    if (name) {
        key = name;
    } else {
        char made[64];
        // The counter keeps generated names apart even when the font is null: counter 3 with a
        // null font gives "FontName3--0x0".
        std::snprintf(made, sizeof made, "FontName%d--0x%lx", _DID_Module().unnamedFonts++,
                      static_cast<unsigned long>(reinterpret_cast<uintptr_t>(font)));
        key = made;
    }
    if (NTAB_Find(cache->names, key.c_str())) return FNT_FAILED;
    std::unique_ptr<FontEntry> entry(new (std::nothrow) FontEntry);
    if (!entry) return FNT_FAILED;
    entry->fileBase = _FNT_Copy(fileBase);
    entry->alternateName = _FNT_Copy(alternateName);
    if (!entry->fileBase || (alternateName && !entry->alternateName)) {
        // The unique_ptr would delete only the entry, so it is released to FNT_FreeEntry, which
        // also frees the copied strings.
        FNT_FreeEntry(entry.release());
        return FNT_FAILED;
    }
    entry->cache = cache;
    entry->callerValue = callerValue;
    entry->font = font;
    NameTableEntry* added = NTAB_Add(cache->names, key.c_str(), entry.get());
    if (!added) {
        FNT_FreeEntry(entry.release());
        return FNT_FAILED;
    }
    // Borrowed from the table, so it is valid only as long as the table keeps this name.
    entry->keyName = added->key;
    *entryOut = entry.release();
    return FNT_OK;
}

int FNT_FindEntry(FontCache* cache, const char* name, FontEntry** entryOut) {
    if (entryOut) *entryOut = nullptr;
    if (!cache || !cache->names || !name) return FNT_FAILED;
    NameTableEntry* found = NTAB_Find(cache->names, name);
    if (!found) return FNT_FAILED;
    if (entryOut) *entryOut = static_cast<FontEntry*>(found->value);
    return FNT_OK;
}

namespace {
struct WalkState {
    FNT_EntryFunction function;
    void* data;
};
}  // namespace

// Passes the function's answer straight back to the table's walk, so an answer of 0 ends it.
static int FNT_WalkAdapter(NameTableEntry* entry, void* argument) {
    const WalkState* state = static_cast<const WalkState*>(argument);
    return state->function(static_cast<FontEntry*>(entry->value), state->data);
}

void FNT_WalkEntries(FontCache* cache, FNT_EntryFunction function, void* data) {
    if (!cache || !cache->names || !function) return;
    WalkState state{function, data};
    NTAB_Walk(cache->names, FNT_WalkAdapter, &state);
}

void FNT_MakePath(char* buffer, int size, const char* fileBase) {
    if (!buffer || size <= 0) return;
    const char* root = UTIL_GetEnv("DROVANE");
    if (root) std::snprintf(buffer, size_t(size), "%s/fonts/%s.pdt", root, fileBase ? fileBase : "");
    else std::snprintf(buffer, size_t(size), "./fonts/%s.pdt", fileBase ? fileBase : "");
}

namespace {
struct ForgetState {
    FontRecord* font;
};
}  // namespace

static int _FNT_ForgetOne(FontEntry* entry, void* data) {
    const ForgetState* state = static_cast<const ForgetState*>(data);
    if (entry && entry->font == state->font) entry->font = nullptr;
    return 1;
}

// Only clears the pointers; freeing the font is left to the caller. A cleared entry loads again at
// its next FNT_GetFont.
void FNT_ForgetFont(FontCache* cache, FontRecord* font) {
    if (!cache || !font) return;
    ForgetState state{font};
    FNT_WalkEntries(cache, _FNT_ForgetOne, &state);
}

// Makes room for one more loaded font in a cache with a limit: the font that was handed out
// last goes. Only a font loaded from a file counts against the limit.
static void _FNT_MakeRoom(FontCache* cache) {
    // With a limit of 3, a count of 2 returns here (2 + 1 <= 3), while a count of 3 goes on to
    // evict.
    if (cache->limit < 1 || cache->loadedCount + 1 <= cache->limit) return;
    FontEntry* last = cache->lastEntry;
    if (!last || !last->font || last->font == FNT_BuiltinFont()) return;
    FontRecord* font = last->font;
    // Must come before the free, or other entries sharing the font would keep a dangling pointer.
    // Pointers that FNT_GetFont returned earlier for this font end with the free too.
    FNT_ForgetFont(cache, font);
    FNT_FreeFont(font, 1);
    cache->loadedCount--;
    last->font = nullptr;
}

// The entry now holds a font, so later requests return it without trying the files again.
// loadedCount stays as it is, since no file was loaded.
static FontRecord* _FNT_UseBuiltin(FontEntry* entry) {
    entry->flags |= FNT_ENTRY_BUILTIN;
    entry->font = FNT_BuiltinFont();
    if (entry->cache) entry->cache->lastEntry = entry;
    return entry->font;
}

FontRecord* FNT_GetFont(FontEntry* entry) {
    if (!entry) return FNT_BuiltinFont();
    // Returns without touching lastEntry, which therefore names the entry filled latest, not the
    // one asked for latest.
    if (entry->font) return entry->font;
    if (FNT_SameIgnoringCase(entry->keyName, "swiss") || FNT_SameIgnoringCase(entry->alternateName, "swiss"))
        return _FNT_UseBuiltin(entry);
    FontCache* cache = entry->cache;
    if (cache) _FNT_MakeRoom(cache);

    std::unique_ptr<FontRecord> font(new (std::nothrow) FontRecord{});
    if (!font) return nullptr;
    // Only the first attempt passes 1, covering both paths below; a reload after an eviction
    // passes 0.
    const int verbose = (entry->flags & FNT_ENTRY_LOAD_TRIED) ? 0 : 1;
    entry->flags |= FNT_ENTRY_LOAD_TRIED;

    char path[4096];
    FNT_MakePath(path, int(sizeof path), entry->fileBase);
    bool loaded = FNT_Load(path, entry->keyName, font.get(), verbose) == FNT_OK;
    if (!loaded) {
        std::snprintf(path, sizeof path, "./%s.pdt", entry->fileBase ? entry->fileBase : "");
        loaded = FNT_Load(path, entry->keyName, font.get(), verbose) == FNT_OK;
    }
    if (!loaded) return _FNT_UseBuiltin(entry);
    if (cache) {
        cache->loadedCount++;
        cache->lastEntry = entry;
    }
    // The entry takes over the record, which lives until an eviction or FNT_FreeCache frees it.
    entry->font = font.release();
    return entry->font;
}
