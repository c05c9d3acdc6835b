// Small binary metafiles of one picture holding one tile array of one tile, written element by
// element, for the tests that load tiles: the cells of a tile are the caller's (a Group 4 coding
// by libtiff from the CCITT fixtures, or raw cells).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"

// Writes the file; the colour mode element is written when direct. Answers whether every element
// was written.
inline bool CGMW_WriteOneTileFile(const std::string& path, uint32_t width, uint32_t height, bool direct,
                                  const std::function<int()>& writeTile)
{
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(path.c_str(), CGM_ENCODING_BINARY);
    if (slot < 0) return false;
    CGMW_Select(slot);
    CgmTileArrayParams t{};
    t.tilesPath = t.tilesLine = 1;
    t.cellsPerTilePath = t.cellsPath = int32_t(width);
    t.cellsPerTileLine = t.cellsLine = int32_t(height);
    t.cellSizePath = t.cellSizeLine = 1.0;
    const int failed = CGMW_StringElement(CGM_ELEM_BEGMF, "tiles") || CGMW_IntegerElement(CGM_ELEM_MFVERSION, 4) ||
                       CGMW_StringElement(CGM_ELEM_BEGPIC, "p") ||
                       (direct && CGMW_ModeElement(CGM_ELEM_COLRMODE, 1)) ||
                       CGMW_NoParamElement(CGM_ELEM_BEGPICBODY) || CGMW_BegTileArray(&t) || writeTile() ||
                       CGMW_NoParamElement(CGM_ELEM_ENDTILEARRAY) || CGMW_NoParamElement(CGM_ELEM_ENDPIC) ||
                       CGMW_NoParamElement(CGM_ELEM_ENDMF);
    const int closed = CGMW_Close(slot);
    CGMW_CloseAll();
    return !failed && closed == 0;
}

// The file with one bitonal tile of Group 4 (T.6) coded data.
inline bool CGMW_WriteGroup4TileFile(const std::string& path, uint32_t width, uint32_t height,
                                     std::vector<uint8_t> coded)
{
    CgmSdrNode sdr{6, 0, CGM_SDR_SIGNED, nullptr};
    CgmBitonalTileParams tile{};
    tile.compression = 2;
    tile.background.index = 0;
    tile.foreground.index = 1;
    tile.sdr = &sdr;
    tile.dataLength = int32_t(coded.size());
    tile.data = coded.data();
    return CGMW_WriteOneTileFile(path, width, height, false, [&] { return CGMW_BitonalTile(&tile); });
}
