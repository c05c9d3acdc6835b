// A two-point polyline added to a sheet or hotspot through the toolkit, for tests that need a
// few plain objects to select, query or delete.
#pragma once

#include <gtest/gtest.h>

#include "did/draw/DID_Records.h"
#include "toolkit/ZI_Toolkit.h"

inline ZI_Object* ZI_TestAddLine(void* container, float x1, float y1, float x2, float y2) {
    DidPoint points[2] = {DidPoint{x1, y1, 0}, DidPoint{x2, y2, 0}};
    PolylineData line{};
    line.count = 2;
    line.points = points;
    line.line.lineType = 1;
    ZI_Object* object = nullptr;
    EXPECT_EQ(ZI_CreatePolyline(container, &line, &object), ZI_OK);
    return object;
}
