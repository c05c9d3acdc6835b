// The geometry near a point, taken from a sheet's objects with the toolkit's hit search.
#include <cmath>

#include "toolkit/ZI_Search.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/snap/ZC_Snap.h"

// Appends to the caller's scene what one square around the centre hits, first arcs and paths from
// an object search, then vertices from a separate search; earlier contents stay, and 1 comes back
// even when nothing was hit.
int ZC_CollectSnapScene(void* container, DidPair centre, float halfSize, SnapScene* scene) {
    // The negated test also turns away a NaN half-size, which halfSize < 0 would let through; zero
    // passes.
    if (!container || !scene || !(halfSize >= 0.0f)) return 0;
    const DidRect square{centre.x - halfSize, centre.y - halfSize, centre.x + halfSize, centre.y + halfSize};
    const uint32_t shapes = ZI_TypeMaskBit(ZI_TYPE_ARC) | ZI_TypeMaskBit(ZI_TYPE_POLYLINE) |
                            ZI_TypeMaskBit(ZI_TYPE_POLYGON);
    ZI_Object* cursor = nullptr;
    std::vector<DidPair> points(ZC_SNAP_MAX_POINTS);
    while (ZI_FindNextHit(container, &cursor, &square, shapes, 0) == ZI_OK && cursor) {
        int32_t type = -1;
        ZI_GetObjectType(cursor, &type);
        if (type == ZI_TYPE_ARC) {
            ArcData arc{};
            if (ZI_GetArcData(cursor, &arc) != ZI_OK) continue;
            scene->circles.push_back({{arc.geometry.centre.x, arc.geometry.centre.y}, arc.geometry.firstRadius});
            continue;
        }
        int32_t count = 0;
        if (ZI_GetObjectPoints(cursor, points.data(), &count, ZC_SNAP_MAX_POINTS) != ZI_OK || count < 1) continue;
        // The buffer is shared by all objects, so only the first count entries belong to this one:
        // after a 10-point path, a 4-point path leaves six old points behind it.
        scene->paths.emplace_back(points.begin(), points.begin() + count);
    }
    int32_t count = 0;
    if (ZI_CollectVerticesInArea(container, &square, ZC_SNAP_VERTEX_MASK, points.data(), &count,
                                 ZC_SNAP_MAX_POINTS) == ZI_OK)
        scene->vertices.insert(scene->vertices.end(), points.begin(), points.begin() + count);
    return 1;
}
