// Device creation and destruction, the trig table, the allocator and the pass-through slots.
#include <gtest/gtest.h>

#include <cmath>

#include "DID_FakeDriver.h"
#include "did/draw/DID_Device.h"
#include "did/draw/DID_PatternCache.h"
#include "did/draw/DID_Transform.h"
#include "foundation/ERR_Error.h"

namespace {

// Follows a device record from creation to destruction, with and without a driver, and checks the
// allocator and the trig table beside it. Without a driver the record answers from its starting
// values and its empty slots do nothing; a fake driver fills slots and logs the calls, which shows
// what is called and in what order. The last error code and the allocation hooks are shared by the
// whole program, so tests reset the code before a checked call and put the default hooks back
// after use.
TEST(DidDevice, NewDeviceHasItsValuesAtCreation)
{
    DidDevice* device = nullptr;
    ASSERT_EQ(DID_CreateDevice(&device), 1);
    ASSERT_NE(device, nullptr);
    DidPair p{12.5f, -3.0f};
    EXPECT_EQ(DID_WorldToDevice(device, &p), 1);
    EXPECT_FLOAT_EQ(p.x, 12.0f);  // identity, then rounding with halves toward zero
    EXPECT_FLOAT_EQ(p.y, -3.0f);
    DidPair c1, c2;
    EXPECT_EQ(DID_GetClipRect(device, &c1, &c2), 1);
    EXPECT_EQ(c1.x, 0.0f);
    EXPECT_EQ(c2.y, 0.0f);
    EXPECT_EQ(device->activeClipCount, 1);
    int32_t colour[3];
    // Starts at -1 so that the 0 below must have been written by the call.
    int flag = -1;
    DID_GetColorOverride(device, &flag, colour);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(colour[0], 255);
    EXPECT_EQ(colour[2], 255);
    DID_GetBackground(device, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2], 0);
    EXPECT_EQ(DID_GetDepth(device), 0);
    ASSERT_NE(device->patternCache, nullptr);
    EXPECT_EQ(device->patternCache->capacity, 50);
    // No driver was opened: destroying frees cache and record and answers 1.
    EXPECT_EQ(DID_DestroyDevice(device), 1);
}

TEST(DidDevice, DestroyWithoutDeviceFailsWith4002)
{
    LastErrorCode = 0;
    EXPECT_EQ(DID_DestroyDevice(nullptr), 0);
    EXPECT_EQ(LastErrorCode, 4002);
}

TEST(DidDevice, DestroyClosesTheDriverAndAnswersItsAnswer)
{
    DidDevice* device = nullptr;
    ASSERT_EQ(DID_CreateDevice(&device), 1);
    DidFakeDriver driver(device);
    driver.answer("Close", 0);
    EXPECT_EQ(DID_DestroyDevice(device), 0);
    // The log is read after the device is gone, so the driver object must outlive the device. With
    // an empty cache Close is the only call.
    ASSERT_EQ(driver.calls().size(), 1u);
    EXPECT_EQ(driver.calls()[0], "Close");
}

TEST(DidDevice, DestroyFreesCachedPixmapsBeforeClosing)
{
    DidDevice* device = nullptr;
    ASSERT_EQ(DID_CreateDevice(&device), 1);
    DidFakeDriver driver(device);
    DidPixmap* pixmap = nullptr;
    ASSERT_EQ(device->slots.CreatePixmap(device, 0, 0, 4, 4, &pixmap), 1);
    const float key[4] = {1, 0, 1, 1};
    PatternEntry pattern{};
    // The cache takes over the pixmap here; the test never frees it.
    ASSERT_EQ(DID_CachePattern(device, device->patternCache, &pattern, key, pixmap, 0, 0, 0, 0, 1, nullptr), 1);
    // Drops the CreatePixmap call from the log, so the two counted calls come from the destruction
    // alone. The pixmap has to go before Close, since its release runs through the driver.
    driver.clear();
    EXPECT_EQ(DID_DestroyDevice(device), 1);
    ASSERT_EQ(driver.calls().size(), 2u);
    EXPECT_EQ(driver.calls()[0], "FreePixmap id=1");
    EXPECT_EQ(driver.calls()[1], "Close");
    EXPECT_EQ(driver.livePixmaps(), 0);
}

TEST(DidDevice, CosSinTableHoldsWholeDegrees)
{
    ASSERT_EQ(DID_InitTables(nullptr, nullptr), 1);
    EXPECT_FLOAT_EQ(DidCosSinTable[0].cos, 1.0f);
    EXPECT_EQ(DidCosSinTable[0].sin, 0.0f);
    EXPECT_NEAR(DidCosSinTable[90].cos, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(DidCosSinTable[90].sin, 1.0f);
    EXPECT_NEAR(DidCosSinTable[359].sin, std::sin(359.0 * M_PI / 180.0), 1e-6);
    EXPECT_EQ(DID_Shutdown(), 1);
}

// A failing allocation hook, for the allocator's error path.
void* FailingAlloc(size_t) { return nullptr; }
int releases = 0;
void CountingRelease(void* memory)
{
    ++releases;
    std::free(memory);
}
// malloc leaves the bytes undefined, so the zeros the test finds were written by DID_Alloc.
void* PlainAlloc(size_t size) { return std::malloc(size); }

TEST(DidDevice, AllocatorUsesHooksAndReports4000)
{
    ASSERT_EQ(DID_InitTables(FailingAlloc, nullptr), 1);
    LastErrorCode = 0;
    EXPECT_EQ(DID_Alloc(16, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(LastErrorCode, 4000);
    // A non-null marker: the failed creation must set the pointer to null, not leave it.
    DidDevice* device = reinterpret_cast<DidDevice*>(1);
    EXPECT_EQ(DID_CreateDevice(&device), 0);
    EXPECT_EQ(device, nullptr);

    ASSERT_EQ(DID_InitTables(PlainAlloc, CountingRelease), 1);
    releases = 0;
    auto* bytes = static_cast<unsigned char*>(DID_Alloc(32, __FILE__, __LINE__));
    ASSERT_NE(bytes, nullptr);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(bytes[i], 0);  // zero-filled even from the hook
    DID_Free(bytes, __FILE__, __LINE__);
    DID_Free(nullptr, __FILE__, __LINE__);
    // Two frees, one release: null never reaches the hook.
    EXPECT_EQ(releases, 1);
    // The hooks stay in force until changed; left in place, they would serve the tests that
    // follow.
    ASSERT_EQ(DID_InitTables(nullptr, nullptr), 1);
}

TEST(DidDevice, EmptySlotsDoNothingAndAnswerOne)
{
    DidDevice* device = nullptr;
    ASSERT_EQ(DID_CreateDevice(&device), 1);
    EXPECT_EQ(DID_Erase(device), 1);
    EXPECT_EQ(DID_Flush(device), 1);
    EXPECT_EQ(DID_SetWindow(device, nullptr, nullptr, 1), 0);  // the one that answers 0
    // Starts away from the identity, so that a = 1 and e = 0 show that it was overwritten.
    DidMatrix m{2, 0, 0, 2, 5, 5};
    EXPECT_EQ(DID_GetTransform(device, &m), 1);
    EXPECT_EQ(m.a, 1.0f);
    EXPECT_EQ(m.e, 0.0f);
    EXPECT_EQ(DID_GetPalette(device, nullptr), 1);
    EXPECT_EQ(DID_SelectTarget(device, nullptr, 3), 1);
    void* handle = nullptr;
    int kind = -1;
    DID_GetTarget(device, &handle, &kind);
    EXPECT_EQ(kind, 0);  // nothing recorded without a driver
    EXPECT_EQ(DID_DestroyDevice(device), 1);
}

TEST(DidDevice, MissingDeviceGives4002)
{
    DidPair p{};
    // The lambdas capture nothing, which lets them convert to plain function pointers; each one
    // therefore makes its own arguments.
    struct Case {
        const char* name;
        int (*call)();
    } cases[] = {
        {"WorldToDevice", [] { DidPair q{}; return DID_WorldToDevice(nullptr, &q); }},
        {"DeviceToWorld", [] { DidPair q{}; return DID_DeviceToWorld(nullptr, &q); }},
        {"SetWorldWindow", [] { return DID_SetWorldWindow(nullptr, 1, DidPair{}, 1, 1, nullptr, 1); }},
        {"EndOffscreen", [] { return DID_EndOffscreen(nullptr); }},
        {"SelectTarget", [] { return DID_SelectTarget(nullptr, nullptr, 0); }},
        {"SetBackground", [] { return DID_SetBackground(nullptr, 1, 2, 3, 0); }},
        {"SetShowExtents", [] { return DID_SetShowExtents(nullptr, 1); }},
        {"SetPenColor", [] { return DID_SetPenColor(nullptr, nullptr); }},
        {"AttachDC", [] { return DID_AttachDC(nullptr, nullptr, 0); }},
        {"CopyOffscreen", [] { return DID_CopyOffscreen(nullptr, nullptr, DidPair{}, 1, 1); }},
        {"SetFillAttributes", [] { return DID_SetFillAttributes(nullptr, nullptr, nullptr, 3, 0); }},
    };
    (void)p;
    for (const Case& c : cases) {
        // Without the reset, the 4002 of the case before would hide a call that reports nothing.
        LastErrorCode = 0;
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_EQ(LastErrorCode, 4002) << c.name;
    }
}

}  // namespace
