// Adapters from the layer's point types to the foundation's geometry helpers.
#include "did/draw/DID_Geometry.h"

#include "did/draw/DID_PatternCache.h"
#include "foundation/GEO_Geometry.h"

// Hands plain floats to the foundation's helpers and turns their answers back into the layer's
// types; a grid's cell counts are checked first, so a rejected count leaves the four step arrays
// unwritten.
bool DID_GridSteps(DidPair p0, DidPair p1, DidPair p2, int n, int m, float* xs1, float* ys1, float* xs2, float* ys2)
{
    if (n <= 0 || m <= 0 || n > DID_MAX_CELLS || m > DID_MAX_CELLS) return false;
    return GEO_ParallelogramGrid(p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, n, m, xs1, ys1, xs2, ys2) == 1;
}

double DID_VectorAngle(double dx, double dy)
{
    // The y part goes first, as with atan2.
    return GEO_VectorAngle(static_cast<float>(dy), static_cast<float>(dx), 1);
}

DidMatrix DID_EllipseFrame(DidPair centre, float firstRadius, float secondRadius, float rotation)
{
    GeoPoint origin{centre.x, centre.y};
    GeoMatrix m{};
    GEO_MakeMatrix(origin, firstRadius, secondRadius, rotation, &m);
    return DidMatrix{m.a, m.b, m.c, m.d, m.e, m.f};
}
