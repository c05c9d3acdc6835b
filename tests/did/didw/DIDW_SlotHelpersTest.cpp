// The device-slot helpers of the pixmap, memory-DC and read-back slots.
#include "DIDW_TestSurface.h"

#include "did/didw/DID_SlotHelpers.h"
#include "foundation/ERR_Error.h"

namespace {

TEST(DidSlotHelpers, NoDeviceAndEmptySlots)
{
    LastErrorCode = 0;
    EXPECT_EQ(DID_ReadPixels(nullptr, nullptr, 0, nullptr), 0);
    EXPECT_EQ(LastErrorCode, DID_ERR_NO_DEVICE);
    EXPECT_EQ(DID_CompositePixmaps(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(DID_ReleaseObjects(nullptr), 0);
    EXPECT_EQ(DID_CreateMemoryDC(nullptr), 0);
    // Value initialisation leaves all slots null. An empty slot counts as nothing to do, so the
    // helpers return 1, where a null device gives 0.
    DidDevice empty{};
    // A made-up address that is only compared. It shows that an empty slot leaves the output
    // alone, so a caller has to set it before the call.
    RasterImage* untouched = reinterpret_cast<RasterImage*>(uintptr_t(0x1234));
    const DidRect area{0, 0, 1, 1};
    EXPECT_EQ(DID_ReadPixels(&empty, &area, 0, &untouched), 1);
    EXPECT_EQ(untouched, reinterpret_cast<RasterImage*>(uintptr_t(0x1234)));
    EXPECT_EQ(DID_CompositePixmaps(&empty, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1, 1), 1);
    EXPECT_EQ(DID_ReleaseObjects(&empty), 1);
    EXPECT_EQ(DID_CreateMemoryDC(&empty), 1);
}

TEST(DidSlotHelpers, CompositeMovesByTheDeviceDisplacement)
{
    DidwSurface s(60, 40, GDI_DEVICE_TRUECOLOUR, RGB(0, 255, 0));
    s.device->windowMatrix = DidMatrix{2, 0, 0, -2, 7, 9};  // the translation does not move it
    DidPixmap* object = nullptr;
    ASSERT_EQ(DIDW_CreatePixmap(s.device, 10, 20, 15, 10, &object), 1);
    ASSERT_EQ(DIDW_SelectTarget(s.device, object, DID_TARGET_PIXMAP_BLACK), 1);
    ASSERT_EQ(DIDW_SelectTarget(s.device, nullptr, DID_TARGET_WINDOW), 1);
    // The displacement passes through the scale alone: 2 * 5 = 10 and -2 * -2.5 = 5. The object
    // covers x 10 to 15 from y = 10, so it lands at x 20 to 25 from y = 15.
    ASSERT_EQ(DID_CompositePixmaps(s.device, nullptr, object, nullptr, nullptr, nullptr, 0, 5, -2.5f), 1);
    // The black object moved by (10, 5) from (10, 10).
    EXPECT_EQ(s.at(20, 15), kBlack);
    EXPECT_EQ(s.at(24, 19), kBlack);
    // The surface starts white, so green beside the object was painted by the composite itself.
    EXPECT_EQ(s.at(19, 15), RGB(0, 255, 0));
    EXPECT_EQ(s.at(25, 15), RGB(0, 255, 0));
    DIDW_FreePixmap(s.device, object);
    ASSERT_EQ(DID_CreateMemoryDC(s.device), 1);
    EXPECT_NE(s.record()->memoryDC, nullptr);
    ASSERT_EQ(DID_ReleaseObjects(s.device), 1);
    EXPECT_EQ(s.record()->memoryDC, nullptr);
    RasterImage* image = nullptr;
    // Back to the identity, so that the area below is in device pixels.
    s.device->windowMatrix = DidMatrix{};
    const DidRect area{0, 0, 3, 3};
    ASSERT_EQ(DID_ReadPixels(s.device, &area, 0, &image), 1);
    // Both edges of the area are included: 0 to 3 is 4 pixels wide. The image belongs to the
    // caller.
    EXPECT_EQ(IMG_GetWidth(image), 4u);
    IMG_Destroy(image);
}

}  // namespace
