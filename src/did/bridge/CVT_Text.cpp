// Text elements to text records and back, and the finishing of a text bundle: unit vectors,
// advance factors, resolved alignments, the font entry of the font registry and, for restricted
// text, the height and expansion that make the text fill its box.
#include <cmath>
#include <cstring>

#include "did/bridge/CVT_Convert.h"
#include "did/bridge/CVT_Internal.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_TextLayout.h"

static int _CVT_TakeText(TextData* record, const char* text, const CgmPoint& position, int vdcType, int scaleFlag,
                         float scale, const DidMatrix* matrix) {
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    char* copy = DID_StrDup(text ? text : "");
    if (!copy) return CVT_FAILED;
    record->position = _CVT_Transform(position, vdcType, scaleFlag, scale, matrix);
    record->string = copy;
    return CVT_OK;
}

int CVT_Text2TextData(TextData* record, const CgmTextParams* params, int vdcType, int scaleFlag, float scale,
                      const DidMatrix* matrix) {
    if (!record || !params) return CVT_FAILED;
    return _CVT_TakeText(record, params->text, params->position, vdcType, scaleFlag, scale, matrix);
}

int CVT_RestrictedText2TextData(TextData* record, const CgmRestrTextParams* params, int vdcType, int scaleFlag,
                                float scale, const DidMatrix* matrix, float* boxWidthOut, float* boxHeightOut) {
    if (boxWidthOut) *boxWidthOut = 0.0f;
    if (boxHeightOut) *boxHeightOut = 0.0f;
    if (!record || !params || !boxWidthOut || !boxHeightOut) return CVT_FAILED;
    const int answer = _CVT_TakeText(record, params->text, params->position, vdcType, scaleFlag, scale, matrix);
    if (answer != CVT_OK) return answer;
    float width = float(_CVT_VdcValue(params->width, vdcType));
    float height = float(_CVT_VdcValue(params->height, vdcType));
    if (scaleFlag == 1) {
        width *= scale;
        height *= scale;
    }
    *boxWidthOut = width;
    *boxHeightOut = height;
    return CVT_OK;
}

int CVT_TextData2RestrictedText(CgmRestrTextParams* params, int vdcType, int scaleFlag, float scale,
                                const TextData* record) {
    if (!params || !record) return CVT_FAILED;
    if (!_CVT_KnownVdc(vdcType)) return CVT_FAILED;
    float boxHeight = 0.0f, boxWidth = 0.0f;
    DID_TextBoxSize(record, &boxHeight, &boxWidth);
    char* copy = nullptr;
    if (record->string && !(copy = DID_StrDup(record->string))) return CVT_FAILED;
    params->width = _CVT_ToVdc(boxWidth, vdcType, scaleFlag, scale);
    params->height = _CVT_ToVdc(boxHeight, vdcType, scaleFlag, scale);
    params->position.x = _CVT_ToVdc(record->position.x, vdcType, scaleFlag, scale);
    params->position.y = _CVT_ToVdc(record->position.y, vdcType, scaleFlag, scale);
    params->finalFlag = 1;
    params->text = copy;
    return CVT_OK;
}

// Normalises a vector to length 1; false when it is shorter than the smallest usable length.
static bool _CVT_Normalise(float* x, float* y) {
    const float length = std::sqrt(*x * *x + *y * *y);
    if (!(length >= 0.0005f)) return false;
    *x /= length;
    *y /= length;
    return true;
}

// The alignment code 0..8 of a resolved horizontal and vertical alignment.
static int _CVT_AlignmentCode(int horizontal, int vertical) {
    int column;
    if (vertical == 1 || vertical == 2) column = 0;
    else if (vertical == 3) column = 1;
    else if (vertical == 4 || vertical == 5) column = 2;
    else column = 2;
    switch (horizontal) {
    case 1: return column;
    case 2: return 3 + column;
    case 3: return 6 + column;
    default: return 2;
    }
}

static bool _CVT_SameText(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }

// Replaces the bundle's font name by a copy of text.
static bool _CVT_SetFontName(TextAttributes* bundle, const char* text) {
    // The bundle owns its name: a name no longer than that one (as the table's spelling of a name
    // given in capitals) is written over it in place, without a new copy for every text.
    const size_t length = std::strlen(text);
    if (bundle->fontName && length <= std::strlen(bundle->fontName)) {
        std::memmove(bundle->fontName, text, length + 1);
        return true;
    }
    char* copy = DID_StrDup(text);
    if (!copy) return false;
    DID_Free(bundle->fontName, __FILE__, __LINE__);
    bundle->fontName = copy;
    return true;
}

// The height of a font's capitals in character heights: its "T", as the layout measures the cap
// line; 1 for a font without one.
static float _CVT_CapHeight(const FontRecord* font)
{
    const float cap = font->cells[uint8_t('T')].height;
    return cap > 0.0f && std::isfinite(cap) ? cap : 1.0f;
}

// The character height and expansion that fit a restricted text to its box, by the restricted
// text type of ISO 8632:
// 1 basic: the whole body (base line to the font's top, 1 + size factor heights) fills the box's
//   height and the text its width;
// 2 boxed-cap: base line to cap line fills the height, the text fills the width;
// 3 boxed-all: bottom line to top line fills the height, the text fills the width;
// 4 isotropic-cap, 5 isotropic-all: as 2 and 3, but the expansion stays the text's own and the
//   text shrinks to the box's width when it would pass it;
// 6 justified: as boxed-all (the spacing of this layout stretches the text like the expansion).
// Only horizontal paths have a width to fit; a vertical text fits its height alone.
static void _CVT_FitRestrictedText(TextAttributes* bundle, const TextData* record, const FontRecord* font, int type,
                                   float boxWidth, float boxHeight)
{
    const bool toCap = type == 2 || type == 4;
    const bool isotropic = type == 4 || type == 5;
    const float body = toCap ? _CVT_CapHeight(font) : 1.0f + font->sizeFactor;
    bundle->characterHeight = boxHeight / body;
    const int path = bundle->textPath;
    if (path != 0 && path != 1) return;
    if (!isotropic) bundle->expansionFactor = 1.0f;
    if (!(bundle->expansionFactor > 0.0f)) bundle->expansionFactor = 1.0f;
    float width = 0.0f;
    if (!record || DID_TextWidth(record, bundle, &width) != DID_OK || !(width > 0.0f)) return;
    if (!isotropic) {
        bundle->expansionFactor = boxWidth / width;
    } else if (width > boxWidth && boxWidth > 0.0f) {
        bundle->characterHeight *= boxWidth / width;
    }
}

int CVT_TextAttr2TextGeometry(TextAttributes* bundle, const TextData* record, FontCache* registry,
                              int restrictedFlag, float boxWidth, float boxHeight) {
    if (!bundle) return CVT_FAILED;
    if (!_CVT_Normalise(&bundle->baseX, &bundle->baseY) || !_CVT_Normalise(&bundle->upX, &bundle->upY))
        return CVT_DEGENERATE;
    if (restrictedFlag && !(boxHeight >= 0.0002f)) return CVT_DEGENERATE;
    if (!(bundle->characterHeight >= 0.0002f)) return CVT_DEGENERATE;
    if (restrictedFlag) bundle->characterSpacing = 0.0f;

    const float k = 1.0f + bundle->characterSpacing;
    const int path = bundle->textPath;
    switch (path) {
    case 1: bundle->xAdvance = -k; bundle->yAdvance = 0.0f; break;
    case 2: bundle->xAdvance = 0.0f; bundle->yAdvance = -k; break;
    case 3: bundle->xAdvance = 0.0f; bundle->yAdvance = k; break;
    default: bundle->xAdvance = k; bundle->yAdvance = 0.0f; break;
    }
    // "Normal" and continuous alignments resolve to what the path makes natural.
    if (bundle->horizontalAlignment == 0 || bundle->horizontalAlignment == 4)
        bundle->horizontalAlignment = path == 1 ? 3 : (path == 2 || path == 3) ? 2 : 1;
    if (bundle->verticalAlignment == 0 || bundle->verticalAlignment == 6)
        bundle->verticalAlignment = path == 2 ? 1 : 4;
    bundle->alignmentCode = _CVT_AlignmentCode(bundle->horizontalAlignment, bundle->verticalAlignment);
    bundle->word18 = 1;
    bundle->word19 = 0;

    // The font: a display name of the table, else an identifier, else the Swiss row with the
    // alternate name "SWISS" (the name itself stays, so a later file of that name still counts).
    const char* alternate = nullptr;
    const FontTableRow* row = FNT_FindByDisplayName(nullptr, bundle->fontName);
    if (row) {
        if (!_CVT_SameText(bundle->fontName, row->displayName) && !_CVT_SetFontName(bundle, row->displayName))
            return CVT_FAILED;
    } else if ((row = FNT_FindByIdentifier(nullptr, bundle->fontName))) {
        if (!_CVT_SetFontName(bundle, row->displayName)) return CVT_FAILED;
    } else {
        static const FontTableRow* const swiss = FNT_FindByIdentifier(nullptr, "SWISS");
        row = swiss;
        alternate = "SWISS";
    }
    // A bundle without a font name shares the entry of the row's display name: a registry entry
    // made without a name gets a new generated name, so every such text would add one more.
    const char* key = bundle->fontName ? bundle->fontName : row->displayName;
    if (!bundle->fontName) alternate = nullptr;
    FontEntry* entry = nullptr;
    if (FNT_FindEntry(registry, key, &entry) != FNT_OK &&
        FNT_AddEntry(registry, key, alternate, nullptr, row->fontNumber, row->fileBase, &entry) != FNT_OK)
        return CVT_FAILED;
    bundle->fontEntry = entry;
    if (!restrictedFlag) return CVT_OK;

    const FontRecord* font = FNT_GetFont(entry);
    if (!font) return CVT_FAILED;
    _CVT_FitRestrictedText(bundle, record, font, restrictedFlag, boxWidth, boxHeight);
    return CVT_OK;
}
