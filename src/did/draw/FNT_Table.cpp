// The table of the known fonts and the look-ups by identifier and display name.
#include "did/draw/FNT_Font.h"

#include <string>

const FontTableRow FNT_FontTable[] = {
    {"font17", "CENTURY", "Century", 17},
    {"font18", "CENTURY_BOLD", "Century Bold", 18},
    {"font19", "CENTURY_ITALIC", "Century Italic", 19},
    {"font33", "GEOMETRIC_FUTURA_BOOK", "Futura", 33},
    {"font41", "GEOMETRIC_FUTURA_MEDIUM", "Futura Bold", 41},
    {"font32", "GEOMETRIC_FUTURA_LIGHT", "Futura Light", 32},
    {"font10", "IGES_1001_NF", "IGES 1001", 10},
    {"font12", "IGES_1002_NF", "IGES 1002", 12},
    {"font2", "LEROY_NF", "Leroy", 2},
    {"font21", "MONOSPACE_GOTHIC", "Monospace", 21},
    {"font22", "MONOSPACE_GOTHIC_BOLD", "Monospace Bold", 22},
    {"font23", "MONOSPACE_GOTHIC_ITALIC", "Monospace Italic", 23},
    {"font20", "NEWS_GOTHIC", "News", 20},
    {"font24", "NEWS_GOTHIC_LIGHT", "News Light", 24},
    {"font28", "OCR", "OCR", 28},
    {"font40", "OCRC", "OCRC", 40},
    {"font25", "SWISS", "Swiss", 25},
    {"font26", "SWISS_BOLD", "Swiss Bold", 26},
    {"font27", "SWISS_ITALIC", "Swiss Italic", 27},
    {"font29", "SWISS_CONDENSED", "Swiss Condensed", 29},
    {"font35", "SWISS_CONDENSED_BOLD", "Swiss Condensed Bold", 35},
    {"font37", "SWISS_CONDENSED_ITALIC", "Swiss Condensed Italic", 37},
    {nullptr, nullptr, nullptr, 0},
};

// ASCII letters compare in either case; a null text equals nothing (font names come from files
// and tables alike, so the cache and the table lookup share this one rule).
bool FNT_SameIgnoringCase(const char* a, const char* b) {
    if (!a || !b) return false;
    for (; *a && *b; ++a, ++b) {
        char ca = *a, cb = *b;
        if (ca >= 'A' && ca <= 'Z') ca = char(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = char(cb - 'A' + 'a');
        if (ca != cb) return false;
    }
    return *a == *b;
}

static const FontTableRow* _FNT_WalkRows(const FontTableRow* table, const char* text, bool byIdentifier) {
    for (const FontTableRow* row = table; row->identifier; ++row) {
        if (FNT_SameIgnoringCase(byIdentifier ? row->identifier : row->displayName, text)) return row;
    }
    return nullptr;
}

static const FontTableRow* _FNT_FindRow(const FontTableRow* table, const char* text, bool byIdentifier) {
    if (!text) return nullptr;
    if (!table) table = FNT_FontTable;
    if (table != FNT_FontTable) return _FNT_WalkRows(table, text, byIdentifier);
    // Every text of a drawing is looked up in the known fonts, mostly by the name the one before
    // had: the last answer of each kind of lookup is kept with the exact text it was asked for (the
    // table itself never changes).
    struct LastLookup {
        std::string text;
        const FontTableRow* row = nullptr;
        bool made = false;
    };
    thread_local LastLookup last[2];
    LastLookup& kept = last[byIdentifier ? 1 : 0];
    if (kept.made && kept.text == text) return kept.row;
    const FontTableRow* row = _FNT_WalkRows(table, text, byIdentifier);
    kept.made = true;
    kept.text = text;
    kept.row = row;
    return row;
}

const FontTableRow* FNT_FindByIdentifier(const FontTableRow* table, const char* text) {
    return _FNT_FindRow(table, text, true);
}

const FontTableRow* FNT_FindByDisplayName(const FontTableRow* table, const char* text) {
    return _FNT_FindRow(table, text, false);
}
