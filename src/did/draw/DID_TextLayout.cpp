// Stroke-font text layout and drawing. One unit of a font is the character height, so a glyph
// point (gx, gy) lands at gx h e base + gy h up in world units: the text matrix.
#include "did/draw/DID_TextLayout.h"

#include <cmath>
#include <cstring>
#include <string>

#include "did/draw/DID_Draw.h"
#include "did/draw/DID_State.h"
#include "did/draw/DID_Transform.h"

// DID_PlaceTextLines reads the factor at each call, so line records that are already stacked keep
// their positions until they are laid out again.
void DID_SetLineSpacing(float factor) { _DID_Module().lineSpacing = factor; }

float DID_GetLineSpacing() { return _DID_Module().lineSpacing; }

// Null and "" count alike. Callers test this before _DID_StringCells, which looks back at the last
// character and so needs at least one.
static bool _DID_EmptyText(const char* text) { return !text || !*text; }

// Applies the linear part only and leaves out e and f, so it suits shifts and advances. The caller
// adds the result to a position of its own.
static DidPair _DID_Linear(const DidMatrix& m, float x, float y) {
    return DidPair{m.a * x + m.c * y, m.b * x + m.d * y};
}

// The box must already hold a point, since this only pushes its sides outwards. A NaN coordinate
// fails each comparison and leaves the box as it was.
static void _DID_Widen(DidRect* box, float x, float y) {
    if (x < box->x1) box->x1 = x;
    if (x > box->x2) box->x2 = x;
    if (y < box->y1) box->y1 = y;
    if (y > box->y2) box->y2 = y;
}

// With height 10, expansion 0.5, base (1, 0) and up (0, 1) the matrix is a 5, b 0, c 0, d 10, so
// glyph point (1, 1) lands at (5, 10). The expansion stretches the base direction only.
int DID_TextMatrix(const TextAttributes* bundle, DidMatrix* matrixOut) {
    if (!matrixOut) return DID_FAIL;
    *matrixOut = DID_IdentityMatrix();
    // The identity is already stored here, so a caller that ignores the failure still holds a
    // usable matrix.
    if (!bundle) return DID_FAIL;
    const float he = bundle->characterHeight * bundle->expansionFactor;
    matrixOut->a = he * bundle->baseX;
    matrixOut->b = he * bundle->baseY;
    matrixOut->c = bundle->characterHeight * bundle->upX;
    matrixOut->d = bundle->characterHeight * bundle->upY;
    // The matrix carries no position: the start point travels beside it as a separate origin, and
    // a translation here would count the position twice.
    matrixOut->e = matrixOut->f = 0.0f;
    return DID_OK;
}

// The sum of the advances, the last character counting up to the end of its ink.
static float _DID_StringCells(const FontRecord* font, const char* text) {
    float s = 0.0f;
    // Read as unsigned, because a plain char may be negative for codes above 127 and would then
    // index before the start of the cell table.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (; *p; ++p) s += font->cells[*p].advance;
    // The loop stops on the terminator, so p[-1] is the last character. For an empty string it
    // would read before the text.
    const FontCell& last = font->cells[p[-1]];
    // Two characters of advance 6, the last with left 1 and width 4, give 12 - (6 - 4) + 1 = 11.
    return s - (last.advance - last.width) + last.left;
}

// The absolute value of xAdvance keeps the width from turning negative when the pen runs
// backwards: height 10, expansion 1, xAdvance -1 and a cell sum of 11 give 110, not -110.
int DID_TextWidth(const TextData* record, const TextAttributes* bundle, float* widthOut) {
    if (!record || !bundle || !widthOut) return DID_FAIL;
    // Answered before the font lookup, so an empty string succeeds even when the bundle has no
    // font.
    if (_DID_EmptyText(record->string)) {
        *widthOut = 1.0f;
        return DID_OK;
    }
    const FontRecord* font = FNT_GetFont(bundle->fontEntry);
    if (!font) return DID_FAIL;
    *widthOut = bundle->characterHeight * bundle->expansionFactor * std::fabs(bundle->xAdvance) *
                _DID_StringCells(font, record->string);
    return DID_OK;
}

// The height of "T", by which the vertical alignments are measured.
static float _DID_CapHeight(const FontRecord* font) { return font ? font->cells[uint8_t('T')].height : 1.0f; }

// Works out a shift in text units and carries it through the text matrix onto the record's
// position. The font argument supplies only the cap height (1 when null); the width comes from the
// font that DID_TextWidth looks up through the bundle.
int DID_LayoutTextLine(const TextData* record, const TextAttributes* bundle, const DidMatrix* textMatrix,
                       const FontRecord* font, DidPair* originOut) {
    if (!record || !bundle || !originOut) return DID_FAIL;
    *originOut = DidPair{record->position.x, record->position.y};
    if (_DID_EmptyText(record->string)) return DID_OK;
    const int code = bundle->alignmentCode;
    const int path = bundle->textPath;
    // The start point is the position itself where the text grows away from it.
    if ((code == 2 && path == 0) || (code == 8 && path == 1) || (code == 2 && path == 3)) return DID_OK;

    const float cap = _DID_CapHeight(font);
    float across = 0.0f, along = 0.0f;   // shifts along the base and the up vector, in text units
    // On these two paths only the horizontal alignment counts, and it is measured in cap heights
    // instead of the text's width: a cap of 0.8 shifts by -1.2 for alignment 3 and by -0.6 for
    // alignment 2.
    if (path == 2 || path == 3) {
        if (bundle->horizontalAlignment == 3) across = -1.5f * cap;
        else if (bundle->horizontalAlignment == 2) across = -0.75f * cap;
    } else {
        // A negative shift moves the start against the up vector. With a cap of 0.8 it is -0.8 for
        // alignments 1 and 2 and -0.4 for 3; other values leave the start on the position.
        if (bundle->verticalAlignment == 1 || bundle->verticalAlignment == 2) along = -cap;
        else if (bundle->verticalAlignment == 3) along = -cap / 2.0f;
        // Alignment 1 needs no width, so it skips the measuring and cannot fail on a missing font.
        if (bundle->horizontalAlignment != 1) {
            // A trailing underscore is a cursor mark of text entry: the text is placed as if it
            // were not there.
            std::string measured = record->string;
            // Only one underscore goes: "AB__" is measured as "AB_". back() needs a non-empty
            // string, which the early return for empty text guarantees.
            if (measured.back() == '_') measured.pop_back();
            // A shallow copy that borrows the buffer of measured. It must not be freed or outlive
            // this block, and the caller's record stays unchanged.
            TextData probe = *record;
            probe.string = measured.data();
            float width = 0.0f;
            if (!DID_TextWidth(&probe, bundle, &width)) return DID_FAIL;
            const float he = bundle->characterHeight * bundle->expansionFactor;
            // The width is in world units, and the matrix will scale by he again, so it is divided
            // out first. With width 110 and he 10 the shift is 11; alignment 2 halves it to 5.5,
            // path 0 makes it -5.5, and the matrix turns that into -55, half the width. A zero he
            // gives no shift instead of a division by zero.
            float shift = he != 0.0f ? width / he : 0.0f;
            if (bundle->horizontalAlignment == 2) shift /= 2.0f;
            if (path == 0) shift = -shift;
            across = shift;
        }
    }
    const DidMatrix m = textMatrix ? *textMatrix : DID_IdentityMatrix();
    const DidPair move = _DID_Linear(m, across, along);
    originOut->x += move.x;
    originOut->y += move.y;
    return DID_OK;
}

int DID_TextBoxSize(const TextData* record, float* boxHeightOut, float* boxWidthOut) {
    if (boxHeightOut) *boxHeightOut = 0.0f;
    if (boxWidthOut) *boxWidthOut = 0.0f;
    if (!record || !record->string || !boxHeightOut || !boxWidthOut) return DID_FAIL;
    // Looked up before the empty-string case, so here, unlike in DID_TextWidth, an empty string
    // without a font fails.
    const FontRecord* font = FNT_GetFont(record->attributes.fontEntry);
    if (!font) return DID_FAIL;
    const float h = record->attributes.characterHeight;
    if (!*record->string) {
        *boxHeightOut = h;
        *boxWidthOut = h / 2.0f;
        return DID_OK;
    }
    float width = 0.0f;
    if (!DID_TextWidth(record, &record->attributes, &width)) return DID_FAIL;
    *boxHeightOut = (1.0f + font->sizeFactor) * h;
    *boxWidthOut = width;
    return DID_OK;
}

// The bounds of a cell's points, measured on first use.
static const FontInk& _DID_CellInk(const FontCell& cell) {
    // The bounds are kept in the cell itself although the cell is const. Once measured is set they
    // are not computed again, so a later change to the polylines would leave them stale unless
    // measured is cleared.
    FontInk& ink = cell.ink;
    if (ink.measured) return ink;
    ink = FontInk{};
    for (const auto& line : cell.polylines) {
        for (const FontPoint& point : line) {
            // A single infinite or NaN coordinate bars the whole cell from the bounds shortcut,
            // and DID_GlyphStrokesExtent then walks its points.
            if (!std::isfinite(point.x) || !std::isfinite(point.y)) ink.finite = false;
            // The first point seeds all four bounds. Starting from zero would wrongly pull the
            // origin into the box of a glyph that lies away from it.
            if (!ink.points) {
                ink.minX = ink.maxX = point.x;
                ink.minY = ink.maxY = point.y;
                ink.points = true;
                continue;
            }
            ink.minX = std::fmin(ink.minX, point.x);
            ink.maxX = std::fmax(ink.maxX, point.x);
            ink.minY = std::fmin(ink.minY, point.y);
            ink.maxY = std::fmax(ink.maxY, point.y);
        }
    }
    ink.measured = true;
    return ink;
}

// A text matrix that scales the axes without turning or slanting them. Each placed coordinate is
// then a rounded, monotonic function of one glyph coordinate, so the placed points' box is that of
// the glyph's bounds placed: its corners need no walk over the strokes.
static bool _DID_AxisAligned(const DidMatrix& m) {
    // The comparison with zero is exact: the slightest turn or slant sends the text down the
    // point-by-point path.
    return m.b == 0.0f && m.c == 0.0f && std::isfinite(m.a) && std::isfinite(m.d);
}

int DID_GlyphStrokesExtent(const TextData* record, const FontRecord* font, const DidMatrix* textMatrix,
                           DidPair origin, DidRect* extentOut) {
    // Success here leaves extentOut untouched, so whatever box the caller put in beforehand
    // stands. DID_TextRecordExtent relies on that for glyphs without points.
    if (!record || !font || !extentOut || _DID_EmptyText(record->string)) return DID_OK;
    const DidMatrix m = textMatrix ? *textMatrix : DID_IdentityMatrix();
    const bool aligned = _DID_AxisAligned(m);
    const TextAttributes& bundle = record->attributes;
    DidPair pen = origin;
    // Spans the whole string, not one glyph: the first point found replaces the caller's box, and
    // all later ones widen it.
    bool first = true;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(record->string); *p; ++p) {
        const FontCell& cell = font->cells[*p];
        const float dx = cell.left;
        // A cell with height 1 and top 0.75 is lowered by 0.25. A top of zero means no lowering,
        // not a drop by the full height.
        const float dy = cell.top != 0.0f ? cell.height - cell.top : 0.0f;
        auto take = [&](float gx, float gy) {
            const DidPair at = _DID_Linear(m, gx + dx, gy - dy);
            const float x = pen.x + at.x, y = pen.y + at.y;
            if (first) *extentOut = DidRect{x, y, x, y};
            else _DID_Widen(extentOut, x, y);
            first = false;
        };
        const FontInk& ink = _DID_CellInk(cell);
        if (aligned && ink.finite) {
            // The corners that land lowest and highest: a negative scale swaps the bounds.
            if (ink.points) {
                take(m.a < 0.0f ? ink.maxX : ink.minX, m.d < 0.0f ? ink.maxY : ink.minY);
                // Two opposite corners are enough, since between them they hold the lowest and
                // highest value of both coordinates.
                take(m.a < 0.0f ? ink.minX : ink.maxX, m.d < 0.0f ? ink.minY : ink.maxY);
            }
        } else {
            for (const auto& line : cell.polylines)
                for (const FontPoint& point : line) take(point.x, point.y);
        }
        // The pen moves on after glyphs without points too, so blanks keep their room. xAdvance
        // keeps its sign here, unlike in DID_TextWidth, and yAdvance moves the pen along the up
        // vector by line spacings.
        const DidPair step = _DID_Linear(m, cell.advance * bundle.xAdvance, font->lineSpacing * bundle.yAdvance);
        pen.x += step.x;
        pen.y += step.y;
    }
    return DID_OK;
}

int DID_TextRecordExtent(const TextData* record, DidRect* extentOut) {
    if (!record || !extentOut) return DID_FAIL;
    const float h = record->attributes.characterHeight;
    // A box around the position that is never quite empty for a positive height: 0.01 to each side
    // at height 10. It is the answer for empty text and the fallback when no glyph has points.
    const float tiny = 0.001f * h;
    *extentOut = DidRect{record->position.x - tiny, record->position.y - tiny, record->position.x + tiny,
                         record->position.y + tiny};
    if (_DID_EmptyText(record->string)) return DID_OK;
    const FontRecord* font = FNT_GetFont(record->attributes.fontEntry);
    if (!font) return DID_FAIL;
    DidMatrix m;
    // The answer needs no test, as both pointers are known to be non-null.
    DID_TextMatrix(&record->attributes, &m);
    DidPair origin;
    if (!DID_LayoutTextLine(record, &record->attributes, &m, font, &origin)) return DID_FAIL;
    DID_GlyphStrokesExtent(record, font, &m, origin, extentOut);
    // Added on all sides once the strokes are in: at height 10 the box grows by 0.1 each way.
    // Empty text returned earlier and gets no margin.
    const float margin = 0.01f * h;
    extentOut->x1 -= margin;
    extentOut->y1 -= margin;
    extentOut->x2 += margin;
    extentOut->y2 += margin;
    return DID_OK;
}

// Overwrites only the positions. The first line's alignment code decides for the whole block, and
// each following line sits one pitch further against the up vector.
int DID_PlaceTextLines(TextData* lines, int count, const DidMatrix* textMatrix, const FontRecord* font,
                       DidPair origin) {
    if (!lines || count < 1 || !font) return DID_OK;
    const DidMatrix m = textMatrix ? *textMatrix : DID_IdentityMatrix();
    // The absolute value makes the lines run downwards whatever the sign of the font's spacing.
    const float pitch = std::fabs(font->lineSpacing) * _DID_Module().lineSpacing;
    float offset;
    switch (lines[0].attributes.alignmentCode) {
    case 0: case 3: case 6:   // top: the first line at the position
        offset = 0.0f;
        break;
    case 1: case 4: case 7:   // half: the block centred on the position
        // With pitch 1.5, three lines sit at 1.5, 0 and -1.5. Two lines start at 1.5 - 0.25 = 1.25
        // and end at -0.25; the 1.0 in the formula is one character height.
        offset = (count % 2) ? float(count / 2) * pitch : float(count / 2) * pitch - (pitch - 1.0f) / 2.0f;
        break;
    default:                  // bottom: the last line at the position
        // Three lines at pitch 1.5 sit at 3, 1.5 and 0.
        offset = float(count - 1) * pitch;
        break;
    }
    for (int i = 0; i < count; ++i) {
        const float along = offset - float(i) * pitch;
        lines[i].position.x = origin.x + along * m.c;
        lines[i].position.y = origin.y + along * m.d;
    }
    return DID_OK;
}

// Every entry below count must have its string and font name set, either to null or to memory of
// its own, because both the contents and the array are released.
static void _DID_FreeLines(TextData* lines, int count) {
    if (!lines) return;
    for (int i = 0; i < count; ++i) DID_FreeText(&lines[i], 0);
    DID_Free(lines, __FILE__, __LINE__);
}

int DID_LayoutText(const TextData* record, TextData** linesOut, int* countOut) {
    if (linesOut) *linesOut = nullptr;
    if (countOut) *countOut = 1;
    if (!record || !linesOut || !countOut) return DID_FAIL;
    if (_DID_EmptyText(record->string)) return DID_OK;
    int count = 1;
    // Each newline adds a line, so "A\n" makes two, the second one empty.
    for (const char* p = record->string; *p; ++p) count += *p == '\n';
    if (count == 1) return DID_OK;

    TextData* lines = static_cast<TextData*>(DID_Alloc(sizeof(TextData) * size_t(count), __FILE__, __LINE__));
    if (!lines) return DID_FAIL;
    const char* rest = record->string;
    for (int i = 0; i < count; ++i) {
        const char* end = std::strchr(rest, '\n');
        const size_t length = end ? size_t(end - rest) : std::strlen(rest);
        TextData& line = lines[i];
        line.position = record->position;
        line.group = record->group;
        line.attributes = record->attributes;
        // The attribute copy shares the record's font name. It is cleared before anything can
        // fail, or the cleanup would free a name that the record still owns.
        line.attributes.fontName = nullptr;
        line.string = static_cast<char*>(DID_Alloc(length + 1, __FILE__, __LINE__));
        // The name is duplicated only once the string has its memory; a record without a font name
        // needs no copy.
        const bool copied = line.string && (!record->attributes.fontName ||
                                            (line.attributes.fontName = DID_StrDup(record->attributes.fontName)));
        if (!copied) {
            // Includes the line just begun, whose pointers are null or its own, and stops before
            // the entries not filled in yet.
            _DID_FreeLines(lines, i + 1);
            return DID_FAIL;
        }
        std::memcpy(line.string, rest, length);
        line.string[length] = '\0';
        rest = end ? end + 1 : rest + length;
    }

    const FontRecord* font = FNT_GetFont(record->attributes.fontEntry);
    DidMatrix m;
    int answer = font ? DID_TextMatrix(&record->attributes, &m) : DID_FAIL;
    if (answer == DID_OK) {
        // Must come before the extents, which are computed from each line's position.
        DID_PlaceTextLines(lines, count, &m, font, DidPair{record->position.x, record->position.y});
        for (int i = 0; i < count && answer == DID_OK; ++i) answer = DID_TextRecordExtent(&lines[i], &lines[i].extent);
    }
    if (answer != DID_OK) {
        _DID_FreeLines(lines, count);
        return answer;
    }
    *linesOut = lines;
    *countOut = count;
    return DID_OK;
}

// A null record is caught by DID_LayoutText. On failure there the stored extent stays as it was.
int DID_TextExtent(TextData* record) {
    TextData* lines = nullptr;
    int count = 1;
    if (!DID_LayoutText(record, &lines, &count)) return DID_FAIL;
    // Null lines with a successful answer mean a one-line or empty text, which is measured
    // directly.
    if (!lines) return DID_TextRecordExtent(record, &record->extent) == DID_OK ? DID_OK : DID_FAIL;
    record->extent = lines[0].extent;
    for (int i = 1; i < count; ++i) {
        _DID_Widen(&record->extent, lines[i].extent.x1, lines[i].extent.y1);
        _DID_Widen(&record->extent, lines[i].extent.x2, lines[i].extent.y2);
    }
    _DID_FreeLines(lines, count);
    return DID_OK;
}

// Tabs and newlines do not count as spaces. An empty string would answer true, but the caller has
// already returned for it.
static bool _DID_OnlySpaces(const char* text) {
    for (; *text; ++text)
        if (*text != ' ') return false;
    return true;
}

static int _DID_DrawText(DidDevice* device, TextData* record, int extra, int drawingMode, int displayMode, int flag) {
    (void)extra;
    (void)displayMode;   // the text makes its own bundles rather than going through the fill selection
    if (!device) return DID_Fail(DID_ERR_NO_DEVICE);
    if (!device->slots.DrawStrokeText) return DID_OK;
    if (!record) return DID_FAIL;
    if (_DID_EmptyText(record->string)) return DID_OK;
    int clipCount = 0;
    const DidRect* clips = DID_ActiveClips(device, &clipCount);
    // Uses the extent stored in the record, so DID_TextExtent must have run since the text, its
    // position or its attributes last changed; nothing here recomputes it.
    if (!DID_BoxVisible(&record->extent, clips, clipCount)) return DID_OK;
    // Returns ahead of the background box, so a text of blanks paints no box either.
    if (_DID_OnlySpaces(record->string)) return DID_OK;
    if (device->targetKind == DID_TARGET_OFFSCREEN) flag = 0;
    const bool showExtents = device->showExtents != 0;

    FontRecord* font = FNT_GetFont(record->attributes.fontEntry);
    if (!font) return DID_FAIL;
    DidMatrix m;
    const int matrixAnswer = DID_TextMatrix(&record->attributes, &m);
    if (matrixAnswer != DID_OK) return matrixAnswer;
    DidPair origin;
    if (!DID_LayoutTextLine(record, &record->attributes, &m, font, &origin)) return DID_FAIL;

    ColorEntry* colour = record->attributes.textColor;
    LineAttributes line{};
    line.lineType = 1;
    line.lineWidth = 0.5f;
    line.widthMode = 1;
    line.endCap = 1;
    line.join = 3;
    line.lineColor = colour;
    FillAttributes fill{};
    fill.fillColor = colour;
    // Outline glyphs are filled shapes; stroke glyphs are drawn as their edges.
    fill.interiorStyle = font->outline ? 2 : 0;
    fill.edgeVisible = font->outline ? 0 : 1;

    // Painted before the glyphs so that they land on top of it. A failure here ends the call with
    // no text drawn.
    if (record->attributes.backgroundBox) {
        FillAttributes box{};
        box.interiorStyle = 7;
        box.fillColor = colour;
        box.edgeVisible = 0;
        if (device->slots.SetFillAttributes) {
            const int selected = device->slots.SetFillAttributes(device, &line, &box, drawingMode, nullptr);
            if (selected != DID_OK) return selected;
        }
        // At height 10 the box stands out by 1.5 on each side, so an extent from 0 to 50 is filled
        // from -1.5 to 51.5.
        const float margin = 0.15f * record->attributes.characterHeight;
        const DidRect& e = record->extent;
        DidPoint corners[5];
        // The fifth corner repeats the first to close the outline.
        const float xs[5] = {e.x1 - margin, e.x2 + margin, e.x2 + margin, e.x1 - margin, e.x1 - margin};
        const float ys[5] = {e.y1 - margin, e.y1 - margin, e.y2 + margin, e.y2 + margin, e.y1 - margin};
        for (int k = 0; k < 5; ++k) {
            corners[k].x = xs[k];
            corners[k].y = ys[k];
        }
        if (device->slots.FillPolygon) {
            const int filled = device->slots.FillPolygon(device, corners, 5, 2, 7, 0, flag);
            if (filled != DID_OK) return filled;
        }
    }

    if (!device->slots.SetFillAttributes) return DID_OK;
    // Selected after the box, which put its own fill attributes in force.
    device->slots.SetFillAttributes(device, &line, &fill, drawingMode, nullptr);
    const int drawn = device->slots.DrawStrokeText(device, record, font, &m, origin, flag);
    // The extent frame follows only a successful drawing, and its answer then becomes that of the
    // call.
    if (drawn == DID_OK && showExtents && device->slots.DrawExtentBox)
        return device->slots.DrawExtentBox(device, &record->extent);
    return drawn;
}

// Laying out the line may build a std::string, whose allocation can throw, so the whole body runs
// inside DID_GuardMemory.
int DID_DrawText(DidDevice* device, TextData* record, int extra, int drawingMode, int displayMode, int flag) {
    return DID_GuardMemory([&] { return _DID_DrawText(device, record, extra, drawingMode, displayMode, flag); });
}
