// Stroke-font text: the text matrix of a text bundle, the placement of a line's start point by its
// alignment, the widths and boxes of texts, their extents, the splitting of multi-line texts into
// stacked line records, and the drawing of a text through the driver's stroke-text slot.
// Answers follow the drawing layer: 1 success, 0 failure.
#pragma once

#include "did/draw/DID_Device.h"
#include "did/draw/DID_Records.h"
#include "did/draw/FNT_Font.h"

// The text matrix {h e base, h up} of a bundle (identity first); 0 without a bundle, else 1.
int DID_TextMatrix(const TextAttributes* bundle, DidMatrix* matrixOut);
// The start point of a one-line text by its alignment; 0 without record or bundle, or when the
// width cannot be measured, else 1.
int DID_LayoutTextLine(const TextData* record, const TextAttributes* bundle, const DidMatrix* textMatrix,
                       const FontRecord* font, DidPair* originOut);
// The world width of the record's string in the bundle's font (1.0 for an empty string); 0 without
// record, bundle or font.
int DID_TextWidth(const TextData* record, const TextAttributes* bundle, float* widthOut);
// Box height (1 + size factor) h and box width (the text width); h and h/2 for an empty string;
// both 0 and answer 0 without record, string or font.
int DID_TextBoxSize(const TextData* record, float* boxHeightOut, float* boxWidthOut);
// Widens extent by every glyph point of one line drawn from origin (the first point sets it). 1.
int DID_GlyphStrokesExtent(const TextData* record, const FontRecord* font, const DidMatrix* textMatrix,
                           DidPair origin, DidRect* extentOut);
// The extent of one line of text; 1, 0 without a font.
int DID_TextRecordExtent(const TextData* record, DidRect* extentOut);
// Splits a multi-line text into line records stacked by the line pitch. Lines out null and count 1
// for a one-line text; the caller frees each line (DID_FreeText without the record) and the array
// (DID_Free). 0 without record or font.
int DID_LayoutText(const TextData* record, TextData** linesOut, int* countOut);
// Stacks count line records from origin along the text matrix's up column. 1.
int DID_PlaceTextLines(TextData* lines, int count, const DidMatrix* textMatrix, const FontRecord* font,
                       DidPair origin);
// Computes and stores the record's extent (the union of its lines'); 1, 0 when layout or extent fails.
int DID_TextExtent(TextData* record);
// Draws the text (and its background box) through slots 34, 21 and 36.
int DID_DrawText(DidDevice* device, TextData* record, int extra, int drawingMode, int displayMode, int flag);
// Sets the program-wide line-spacing factor (1.0 at start) of all later layouts.
void DID_SetLineSpacing(float factor);
// The program-wide line-spacing factor.
float DID_GetLineSpacing();
