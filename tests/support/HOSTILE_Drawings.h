// Small hostile drawings, written with the system's CGM writer for the viewer's tests and the
// display benchmarks: each shape once cost memory that grew with what the file claims or time
// that grew with the square of its size.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cgmrt/CGMW_Writer.h"

namespace hostile {

enum Shape {
    kLongPolyline,      // one POLYLINE of size random points over 0..30000
    kNestedStructures,  // size nested application structures of an unknown type, 10,000 lines inside
    kDirectColours,     // size distinct direct colours, a short line each
    kPatternTable,      // size pattern-table entries, then a line
    kRunLengthCells,    // a run-length cell array of size x size indexed cells, one run a row
    kTextBlock,         // one text block structure of size restricted-text lines
};

inline CgmPoint Point(int32_t x, int32_t y)
{
    CgmPoint p{};
    p.x.integer = x;
    p.y.integer = y;
    return p;
}

inline int Line(std::vector<CgmPoint> points)
{
    const CgmPointList list{static_cast<int32_t>(points.size()), 0, points.data()};
    return CGMW_PointList(CGM_ELEM_LINE, &list);
}

inline int LineColour(int32_t red, int32_t green, int32_t blue)
{
    CgmColour c{};
    c.direct = 1;
    c.red = red;
    c.green = green;
    c.blue = blue;
    return CGMW_ColourElement(CGM_ELEM_LINECOLR, &c);
}

// The picture body of a shape.
inline int Body(Shape shape, int32_t size)
{
    switch (shape) {
    case kLongPolyline: {
        std::mt19937 random(7);
        std::uniform_int_distribution<int32_t> coordinate(0, 30000);
        std::vector<CgmPoint> points(static_cast<size_t>(size));
        for (CgmPoint& p : points) p = Point(coordinate(random), coordinate(random));
        return LineColour(0, 0, 0) || Line(points);
    }
    case kNestedStructures: {
        for (int32_t i = 0; i < size; ++i) {
            const CgmBegApsParams p{"deep", "NobodyKnowsThis", 0};
            if (CGMW_BegAps(&p) || CGMW_NoParamElement(CGM_ELEM_BEGAPSBODY)) return 1;
        }
        for (int32_t i = 0; i < 10000; ++i)
            if (Line({Point(i, 0), Point(i, 10000)})) return 1;
        for (int32_t i = 0; i < size; ++i)
            if (CGMW_NoParamElement(CGM_ELEM_ENDAPS)) return 1;
        return 0;
    }
    case kDirectColours:
        for (int32_t i = 0; i < size; ++i)
            if (LineColour(i % 250, (i / 250) % 250, i / 62500) ||
                Line({Point(i % 300, i / 300), Point(i % 300 + 1, i / 300)}))
                return 1;
        return 0;
    case kPatternTable: {
        uint8_t cells[4] = {1, 2, 3, 4};
        for (int32_t i = 1; i <= size; ++i) {
            const CgmPatTableParams pattern{0, i, 2, 2, 8, 4, cells};
            if (CGMW_PatTable(&pattern)) return 1;
        }
        return Line({Point(0, 0), Point(100, 100)});
    }
    case kRunLengthCells: {
        std::vector<uint8_t> data;
        for (int32_t row = 0; row < size; ++row) {
            data.push_back(uint8_t(size >> 8));
            data.push_back(uint8_t(size));
            data.push_back(1);
            data.push_back(0);  // each row starts on a 16-bit boundary
        }
        CgmCellArrayParams cells{};
        cells.p = Point(0, 1000);
        cells.q = Point(1000, 0);
        cells.r = Point(1000, 1000);
        cells.nx = cells.ny = size;
        cells.precision = 8;
        cells.representation = 0;
        cells.dataLength = int32_t(data.size());
        cells.data = data.data();
        cells.integerPrecision = 1;
        return CGMW_CellArray(&cells);
    }
    case kTextBlock: {
        CgmVdcValue height{};
        height.integer = 20;
        const CgmBegApsParams block{"block", "PM_TextBlock", 0};
        if (CGMW_CharHeight(height) || CGMW_BegAps(&block) || CGMW_NoParamElement(CGM_ELEM_BEGAPSBODY)) return 1;
        for (int32_t i = 0; i < size; ++i) {
            const std::string text = "line " + std::to_string(i) + " of a long block of notes";
            CgmRestrTextParams line{};
            line.width.integer = 3000;
            line.height.integer = 20;
            line.position = Point(100, 30000 - 5 * (i % 6000));
            line.finalFlag = 1;
            line.text = text.c_str();
            if (CGMW_RestrText(&line)) return 1;
        }
        return CGMW_NoParamElement(CGM_ELEM_ENDAPS);
    }
    }
    return 1;
}

// Writes a binary one-picture drawing of the shape (indexed colour for pattern tables and cell
// arrays, direct colour else); 0, or the writer's failure.
inline int Write(const std::string& path, Shape shape, int32_t size)
{
    CGMW_Init(nullptr, nullptr);
    const int slot = CGMW_Open(path.c_str(), CGM_ENCODING_BINARY);
    if (slot < 0) return 1;
    CGMW_Select(slot);
    const int indexed = shape == kPatternTable || shape == kRunLengthCells;
    const int failed = CGMW_StringElement(CGM_ELEM_BEGMF, "hostile") || CGMW_IntegerElement(CGM_ELEM_MFVERSION, 4) ||
                       CGMW_StringElement(CGM_ELEM_BEGPIC, "hostile") ||
                       CGMW_ModeElement(CGM_ELEM_COLRMODE, indexed ? 0 : 1) ||
                       CGMW_NoParamElement(CGM_ELEM_BEGPICBODY) || Body(shape, size) ||
                       CGMW_NoParamElement(CGM_ELEM_ENDPIC) || CGMW_NoParamElement(CGM_ELEM_ENDMF);
    const int closed = CGMW_Close(slot);
    CGMW_CloseAll();
    return failed || closed;
}

}  // namespace hostile
