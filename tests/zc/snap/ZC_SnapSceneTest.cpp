// The snap's geometry taken from a sheet with the toolkit's hit search.
#include <gtest/gtest.h>

#include "../../toolkit/ZI_PickScene.h"
#include "zc/snap/ZC_Snap.h"
#include "zc/state/ZC_Globals.h"

namespace {

using SnapScene_ = zi_test::Scene;

TEST_F(SnapScene_, SegmentsAndVerticesNearThePoint) {
    AddLine(sheet, 0, 0, 20, 0);
    AddLine(sheet, 80, 80, 90, 90);  // far away
    SnapScene scene;
    ASSERT_EQ(ZC_CollectSnapScene(sheet, {10, 1}, 5.0f, &scene), 1);
    ASSERT_EQ(scene.paths.size(), 1u);
    EXPECT_EQ(scene.paths[0].size(), 2u);
    EXPECT_FLOAT_EQ(scene.paths[0][1].x, 20.0f);

    // The live snap over it: the midpoint of the line under the pointer.
    ZC_ResetRuntimeGlobals();
    SnapWork work;
    SnapPromptSide side;
    side.locatorWidth = side.locatorHeight = 100;
    side.deviceOrigin = {0.0f, 100.0f};
    side.pointerX = 10;
    side.pointerY = 98;
    side.currentWorld = {10, 2};
    side.argument = sheet;
    side.collect = [](void* container, DidPair centre, float half, SnapScene* out) {
        ZC_CollectSnapScene(container, centre, half, out);
    };
    EXPECT_EQ(ZC_LiveSnapWith(&work, &side), 1);
    EXPECT_EQ(work.mode, ZC_SNAP_MIDPOINT);
    EXPECT_FLOAT_EQ(work.keyPoint.x, 10.0f);
    EXPECT_FLOAT_EQ(work.keyPoint.y, 0.0f);
}

TEST_F(SnapScene_, NoContainerNoSearch) {
    SnapScene scene;
    EXPECT_EQ(ZC_CollectSnapScene(nullptr, {0, 0}, 5.0f, &scene), 0);
    EXPECT_EQ(ZC_CollectSnapScene(sheet, {0, 0}, -1.0f, &scene), 0);
}

}  // namespace
