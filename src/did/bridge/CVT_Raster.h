// Conversions of CGM raster elements: cell arrays, pattern table entries and tiles to the drawing
// layer's records (their cell colour data becoming raster images) and back, and CGM colours to
// colour-table entries. Answers: 0 success, 1 failure, 2 degenerate data (as CVT_Convert.h).
#pragma once

#include <cstdint>

#include "did/bridge/CVT_Convert.h"
#include "did/draw/DID_ColorTable.h"
#include "did/draw/DID_Records.h"

// A CELL ARRAY into a cell-array record: corners, colours (through the colour table) and an
// image over the element's cell data.
int CVT_CellArray2PMCellArray(CellArrayData* record, const CgmColour* firstColour, const CgmColour* secondColour,
                              NameTable* colourTable, const CgmCellArrayParams* params, int vdcType,
                              const CgmColourTable* cgmColours, int scaleFlag, float scale, const DidMatrix* matrix,
                              float colourScale, float colourOffset);
// CELL ARRAY parameters of a cell-array record (the data stay the image's).
int CVT_PMCellArray2CellArray(CgmCellArrayParams* params, int vdcType, int scaleFlag, float scale, int colourMode,
                              const CellArrayData* record);
// Cell colour data (dataLength bytes, nx by ny cells) to a raster image over the data; 1 when the
// precision, padding or mode is not supported, the data are too short, or memory fails.
int _CVT_CgmImageData2Image(RasterImage** imageOut, int nx, int ny, uint8_t* data, int dataLength, int rowPadding,
                            int precision, int colourMode, const CgmColourTable* cgmColours, float colourScale,
                            float colourOffset);
// Three new byte arrays (free with DID_Free) of a colour table's colours; 1, or 0 when memory fails.
int CVT_ColorTable2RGBArrays(uint8_t** redOut, uint8_t** greenOut, uint8_t** blueOut, const CgmColourTable* cgmColours,
                             float colourScale, float colourOffset);
// A PATTABLE entry to a pattern image whose image owns a copy of the cells.
int CVT_PatternTable2Image(PatternImage* pattern, int index, const CgmPatTableParams* params,
                           const CgmColourTable* cgmColours, intptr_t unused, float colourScale, float colourOffset);
// PATTABLE parameters of a pattern image (the data stay the image's).
int CVT_PatternImage2PatternTable(CgmPatTableParams* params, int index, int colourMode, intptr_t unused,
                                  const PatternImage* pattern, intptr_t unused2);
// The index of the first colour of the table equal to the entry's; 0 when none is.
int CVT_FindRGBIndex(const CgmColourTable* cgmColours, const ColorEntry* entry);
// A BITONALTILE into a tile record; the tile takes over the element's data.
int CVT_BitonalTile2TileGeometry(TileRecord* tile, int width, int height, int rotation, NameTable* colourTable,
                                 float colourScale, float colourOffset, const CgmColourTable* cgmColours,
                                 const CgmBitonalTileParams* params);
// A TILE into a tile record; the tile keeps copies of what it needs of the element's data.
int CVT_Tile2TileGeometry(TileRecord* tile, int width, int height, int rotation, intptr_t unused, float colourScale,
                          float colourOffset, const CgmColourTable* cgmColours, const CgmTileParams* params);
// TILE parameters of a tile record (the data stay the tile's), the row padding as the code
// CVT_Tile2TileGeometry reads; CVT_FAILED for uncoded cells whose row alignment has no code.
int CVT_TileGeometry2Tile(CgmTileParams* params, const TileRecord* tile, int colourMode);
// BITONALTILE parameters of a tile record, with its two colours as direct colours or indexes.
int CVT_TileGeometry2BitonalTile(CgmBitonalTileParams* params, const TileRecord* tile, float colourScale,
                                 float colourOffset, const CgmColourTable* colourList, int colourMode);
