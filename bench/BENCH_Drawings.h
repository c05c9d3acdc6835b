// Generated binary drawings shared by the benchmarks: a metafile writer around a caller's body
// and the line-heavy drawing (polylines of 16 points with colour changes, some filled polygons,
// some text) in any size.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"

inline CgmPoint BENCH_Point(int32_t x, int32_t y)
{
    CgmPoint p{};
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

inline CgmColour BENCH_Colour(int i)
{
    CgmColour colour{};
    colour.direct = 1;
    colour.red = (i * 37) % 200;
    colour.green = (i * 91) % 200;
    colour.blue = (i * 53) % 200;
    return colour;
}

// Writes a binary one-picture metafile in direct colour (interior style solid) whose body the
// caller writes; the path, or empty when the writer failed.
inline std::string BENCH_WriteDrawing(const std::string& file, const std::function<int()>& body)
{
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(file.c_str(), CGM_ENCODING_BINARY);
    if (slot < 0) return std::string();
    CGMW_Select(slot);
    const int failed = CGMW_StringElement(CGM_ELEM_BEGMF, "bench") || CGMW_IntegerElement(CGM_ELEM_MFVERSION, 1) ||
                       CGMW_StringElement(CGM_ELEM_BEGPIC, "bench") || CGMW_ModeElement(CGM_ELEM_COLRMODE, 1) ||
                       CGMW_NoParamElement(CGM_ELEM_BEGPICBODY) || CGMW_IntStyle(1) || body() ||
                       CGMW_NoParamElement(CGM_ELEM_ENDPIC) || CGMW_NoParamElement(CGM_ELEM_ENDMF);
    const int closed = CGMW_Close(slot);
    CGMW_CloseAll();
    return failed || closed ? std::string() : file;
}

// A line-heavy binary metafile of about 70 bytes per primitive: polylines of 16 points in a
// square of 0..30000, a colour change every fourth, a filled polygon every 50th primitive and a
// short restricted text every 500th. 140,000 primitives make about 10 MB.
inline std::string BENCH_WriteLineHeavy(const std::string& file, int primitives)
{
    return BENCH_WriteDrawing(file, [primitives] {
        std::mt19937 random(2718);
        std::uniform_int_distribution<int32_t> coordinate(0, 30000), step(-900, 900);
        int failed = 0;
        for (int i = 0; i < primitives && !failed; ++i) {
            const CgmColour colour = BENCH_Colour(i);
            if (i % 4 == 0)
                failed = CGMW_ColourElement(i % 200 == 0 ? CGM_ELEM_FILLCOLR : CGM_ELEM_LINECOLR, &colour);
            std::vector<CgmPoint> points;
            int32_t x = coordinate(random), y = coordinate(random);
            const bool polygon = i % 50 == 49;
            for (int k = 0; k < (polygon ? 5 : 16); ++k) {
                points.push_back(BENCH_Point(x, y));
                x = std::clamp(x + step(random), 0, 30000);
                y = std::clamp(y + step(random), 0, 30000);
            }
            const CgmPointList list{static_cast<int32_t>(points.size()), 0, points.data()};
            failed = failed || CGMW_PointList(polygon ? CGM_ELEM_POLYGON : CGM_ELEM_LINE, &list);
            if (i % 500 == 0 && !failed) {
                const CgmRestrTextParams text{{3000}, {400}, BENCH_Point(x, y), 1, "Valve 12"};
                failed = CGMW_RestrText(&text);
            }
        }
        return failed;
    });
}
