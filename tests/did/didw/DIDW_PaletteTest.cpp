// Opening, the driver record and the shared palette of the GDI driver.
#include "DIDW_TestSurface.h"

#include "foundation/ERR_Error.h"

namespace {

// Adds up the use counts of every palette slot, so that references sharing an entry stay visible:
// 246 colours spread over 16 entries still sum to 246.
int SumOfUses()
{
    int sum = 0;
    for (int i = 0; i < DIDW_PALETTE_CAPACITY; ++i) sum += DIDW_ColorUseCount(i);
    return sum;
}

TEST(DidwOpen, FillsFortyOneSlotsAndTakesTheSurfaceSize)
{
    DidwSurface s(64, 48);
    ASSERT_EQ(s.opened, 1);
    // Views the slot block as a flat array of pointers. This relies on the block being 44
    // pointer-sized members in a row, so adding or moving a slot shifts the indexes checked below.
    const auto* slots = reinterpret_cast<void* const*>(&s.device->slots);
    int filled = 0;
    for (int i = 0; i < 44; ++i) {
        // These three slots stay null, which leaves 44 - 3 = 41 filled ones.
        const bool empty = i == 16 || i == 25 || i == 39;
        EXPECT_EQ(slots[i] == nullptr, empty) << "slot " << i;
        filled += slots[i] != nullptr;
    }
    EXPECT_EQ(filled, 41);
    EXPECT_EQ(s.device->deviceWidth, 64.0f);
    EXPECT_EQ(s.device->deviceHeight, 48.0f);
    EXPECT_EQ(s.device->depth, 8);
    EXPECT_EQ(s.record()->paletteSize, 256);
    EXPECT_TRUE(s.record()->directColor);
    for (const DidwHatch& hatch : s.record()->hatches) EXPECT_NE(hatch.bitmap, nullptr);
}

TEST(DidwOpen, RefusesNoDeviceAndKeepsTheRecordWithoutDC)
{
    // LastErrorCode keeps the value of earlier calls, so it is cleared before a call whose code is
    // checked.
    LastErrorCode = 0;
    EXPECT_EQ(DIDW_Open(nullptr, nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(LastErrorCode, DID_ERR_NO_DEVICE);
    DID_InitTables(nullptr, nullptr);
    DidDevice* device = nullptr;
    ASSERT_EQ(DID_CreateDevice(&device), 1);
    const int before = DIDW_OpenDeviceCount();
    // Without a DC the open fails but leaves its record attached to the device, and the device is
    // not counted as open. The count must therefore also stay the same when the device is
    // destroyed.
    EXPECT_EQ(DIDW_Open(device, nullptr, nullptr, 0, 0, 0), 0);
    EXPECT_NE(device->driverRecord, nullptr);
    EXPECT_EQ(DIDW_OpenDeviceCount(), before);
    EXPECT_EQ(DID_DestroyDevice(device), 1);  // the close frees the record
    EXPECT_EQ(DIDW_OpenDeviceCount(), before);
}

TEST(DidwOpen, CloseAndTransformWithoutRecordAnswer4006)
{
    DidDevice bare{};
    LastErrorCode = 0;
    EXPECT_EQ(DIDW_Close(&bare), 0);
    EXPECT_EQ(LastErrorCode, DID_ERR_NO_DRIVER_RECORD);
    DidMatrix m;
    EXPECT_EQ(DIDW_GetTransform(&bare, &m), 0);
    DidwSurface s;
    // The values differ in sign and size, so a result with swapped or dropped members would not
    // pass.
    s.device->windowMatrix = DidMatrix{2, 0, 0, -2, 5, 7};
    ASSERT_EQ(DIDW_GetTransform(s.device, &m), 1);
    EXPECT_EQ(m.a, 2.0f);
    EXPECT_EQ(m.f, 7.0f);
}

TEST(DidwOpen, RoundsHalvesTowardZero)
{
    // Only exact halves go toward zero: 2.5 gives 2 and -2.5 gives -2, where std::lround would
    // give 3 and -3. Other values go to the nearest integer, as 2.6 to 3.
    const struct { double in; int out; } cases[] = {{2.5, 2}, {-2.5, -2}, {2.6, 3}, {-2.6, -3}, {0.49, 0}, {-0.5, 0}, {7.0, 7}};
    for (const auto& c : cases) EXPECT_EQ(DIDW_Round(c.in), c.out) << c.in;
}

TEST(DidwPalette, TrueColourGivesEveryIndexItsOwnColour)
{
    DidwSurface s;
    ASSERT_EQ(DIDW_DeviceColorMap(s.device), 1);
    ColorMap* map = s.device->deviceColorMap;
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(CMAP_GetEntryCount(map), 246u);
    ASSERT_EQ(s.record()->deviceColors.size(), 246u);
    ASSERT_EQ(map->remap.size(), 246u);
    // With direct colour nothing is shared or approximated: entry i keeps its own colour, its
    // remap value is i, and its device colour equals the requested one.
    for (uint32_t i = 0; i < 246; ++i) {
        uint8_t rgb[3];
        ASSERT_TRUE(CMAP_EntryColor(map, i, false, rgb));
        EXPECT_EQ(s.record()->deviceColors[i].color, RGB(rgb[0], rgb[1], rgb[2])) << i;
        EXPECT_EQ(map->remap[i], i);
        uint8_t device[3];
        CMAP_EntryColor(map, i, true, device);
        EXPECT_EQ(RGB(device[0], device[1], device[2]), RGB(rgb[0], rgb[1], rgb[2]));
    }
    void* palette = nullptr;
    // A direct colour device has no palette to hand out, so the call fails and the pointer stays
    // null. DIDW_ColorRef then gives the plain RGB value.
    EXPECT_EQ(DIDW_GetPalette(s.device, &palette), 0);
    EXPECT_EQ(palette, nullptr);
    const ColorEntry c{nullptr, 10, 20, 30};
    COLORREF ref = 0;
    ASSERT_EQ(DIDW_ColorRef(s.device, &c, &ref), 1);
    EXPECT_EQ(ref, RGB(10, 20, 30));
}

TEST(DidwPalette, TwoColourDeviceGetsAGreyRamp)
{
    DidwSurface s(16, 16, GDI_DEVICE_MONO);
    ASSERT_EQ(s.record()->paletteSize, 2);
    ASSERT_EQ(DIDW_DeviceColorMap(s.device), 1);
    EXPECT_EQ(s.device->deviceColorMap->model, uint32_t(CMAP_MODEL_GREY));
    EXPECT_EQ(CMAP_GetEntryCount(s.device->deviceColorMap), 256u);
    // Even levels first, then odd ones.
    ASSERT_EQ(s.record()->deviceColors.size(), 256u);
    // The 128 even levels take indexes 0 to 127, so index 1 is level 2, and index 128 starts the
    // odd levels with 1.
    EXPECT_EQ(s.record()->deviceColors[1].color, RGB(2, 2, 2));
    EXPECT_EQ(s.record()->deviceColors[128].color, RGB(1, 1, 1));
}

TEST(DidwPalette, TwoPaletteDevicesShareOnePaletteFreedWithTheLast)
{
    // The palette is shared by all open devices, so the counts below hold only if no earlier test
    // has left a device open.
    ASSERT_EQ(DIDW_OpenDeviceCount(), 0);
    // Held by pointers so that the test can close the two devices one at a time, in a chosen
    // order.
    auto first = std::make_unique<DidwSurface>(32, 32, GDI_DEVICE_PALETTE);
    auto second = std::make_unique<DidwSurface>(32, 32, GDI_DEVICE_PALETTE);
    EXPECT_FALSE(first->record()->directColor);
    EXPECT_EQ(DIDW_OpenDeviceCount(), 2);
    EXPECT_EQ(DIDW_PaletteEntryCount(), 0);  // opening does not fill the palette
    ASSERT_EQ(DIDW_DeviceColorMap(first->device), 1);
    // 246 cube colours take 16 entries; every later colour shares the nearest of them.
    EXPECT_EQ(DIDW_PaletteEntryCount(), 16);
    EXPECT_EQ(first->record()->deviceColors.size(), 246u);
    // Each of the 246 device colours holds one use of its entry, although only 16 entries exist.
    EXPECT_EQ(SumOfUses(), 246);
    ASSERT_EQ(DIDW_DeviceColorMap(second->device), 1);
    EXPECT_EQ(DIDW_PaletteEntryCount(), 16);
    // The second map adds its own 246 uses to the same 16 entries, 492 in all, and takes no new
    // entry.
    EXPECT_EQ(SumOfUses(), 2 * 246);
    // The remap table holds palette indexes below 16.
    for (uint8_t index : second->device->deviceColorMap->remap) EXPECT_LT(index, 16);
    // Closing one of two devices must leave the palette alone, since the other still refers to its
    // entries.
    first.reset();
    EXPECT_EQ(DIDW_OpenDeviceCount(), 1);
    EXPECT_EQ(DIDW_PaletteEntryCount(), 16);
    second.reset();
    EXPECT_EQ(DIDW_OpenDeviceCount(), 0);
    EXPECT_EQ(DIDW_PaletteEntryCount(), 0);
    EXPECT_EQ(DIDW_PaletteHandle(), nullptr);
    // A later device builds the palette again.
    DidwSurface again(8, 8, GDI_DEVICE_PALETTE);
    ASSERT_EQ(DIDW_DeviceColorMap(again.device), 1);
    EXPECT_EQ(DIDW_PaletteEntryCount(), 16);
}

TEST(DidwPalette, ColorRefIsPaletteRelativeOnceTheHandleExists)
{
    DidwSurface s(8, 8, GDI_DEVICE_PALETTE);
    const ColorEntry c{nullptr, 10, 20, 30};
    COLORREF ref = 0;
    ASSERT_EQ(DIDW_ColorRef(s.device, &c, &ref), 1);
    // A COLORREF has red in its low byte, then green, then blue. Before the palette handle exists
    // the high byte is 0.
    EXPECT_EQ(ref, 30u * 65536 + 20 * 256 + 10);
    EXPECT_EQ(s.record()->currentColor, ref);
    ASSERT_EQ(DIDW_DeviceColorMap(s.device), 1);
    void* palette = nullptr;
    ASSERT_EQ(DIDW_GetPalette(s.device, &palette), 1);
    EXPECT_NE(palette, nullptr);
    ASSERT_EQ(DIDW_ColorRef(s.device, &c, &ref), 1);
    // The high byte 2 is the PALETTERGB mark, which makes GDI look for the nearest colour in the
    // palette selected in the DC.
    EXPECT_EQ(ref, 0x02000000u + 30u * 65536 + 20 * 256 + 10);
    EXPECT_EQ(DIDW_ColorRef(s.device, nullptr, &ref), 0);
}

TEST(DidwPalette, SameColourSharesItsEntry)
{
    DidwSurface s(8, 8, GDI_DEVICE_PALETTE);
    ASSERT_EQ(DIDW_DeviceColorMap(s.device), 1);
    DidwColorEntry* entry = s.record()->deviceColors[3].entry;
    ASSERT_NE(entry, nullptr);
    const int uses = entry->useCount;
    // Asks for the exact colour the entry already holds, so the same entry must come back with one
    // more use and no slot is taken.
    DidwColorEntry* again = DIDW_AllocColor(s.device, entry->color);
    EXPECT_EQ(again, entry);
    EXPECT_EQ(entry->useCount, uses + 1);
    DIDW_ReleaseColor(again);  // index below 8: never released
    // The count still includes the use added by the allocation, because the release did nothing.
    EXPECT_EQ(entry->useCount, uses + 1);
}

TEST(DidwPalette, DeletingTheSharedPaletteIsSafeAndItIsMadeAgain)
{
    DidwSurface a(8, 8, GDI_DEVICE_PALETTE);
    DidwSurface b(8, 8, GDI_DEVICE_PALETTE);
    ASSERT_EQ(DIDW_DeviceColorMap(a.device), 1);
    ASSERT_EQ(DIDW_RealizePalette(b.device), 1);  // b holds the palette selected
    ASSERT_NE(DIDW_PaletteHandle(), nullptr);
    // Deleted through a while b has the palette selected. The handle is shared, so it is gone for
    // both devices, and a second delete reports 0.
    EXPECT_EQ(DIDW_DeletePalette(a.device), 1);
    EXPECT_EQ(DIDW_PaletteHandle(), nullptr);
    EXPECT_EQ(DIDW_DeletePalette(a.device), 0);  // no handle
    // b draws on with the palette made again.
    EXPECT_EQ(DIDW_RealizePalette(b.device), 1);
    EXPECT_NE(DIDW_PaletteHandle(), nullptr);
    ColorEntry red{nullptr, 255, 0, 0};
    ASSERT_EQ(DIDW_SetPenRGB(b.device, &red, 0), 1);
    const DidPoint line[2] = {{0, 4, 0}, {8, 4, 0}};
    ASSERT_EQ(DIDW_FillPolygon(b.device, line, 2, 0, 5, 1, 0), 1);
    // The shade of red depends on what the palette offers, so the test only asks that the stroke
    // left a mark on the white surface.
    EXPECT_NE(b.at(3, 4), kWhite);
}

}  // namespace
