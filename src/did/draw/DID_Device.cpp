// Device creation and destruction, the layer's start-up, allocator and trig table.
#include "did/draw/DID_Device.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "did/draw/DID_PatternCache.h"
#include "did/draw/DID_State.h"

// The other layers number the driver operations 0 to 43; the table must hold exactly those.
static_assert(sizeof(DidDriverSlots) == 44 * sizeof(void (*)()), "the driver table has 44 slots");

// All entries are zero until DID_InitTables has run, so it must come before any use of the table.
DidCosSin DidCosSinTable[360];

// constinit makes the compiler refuse a start value that needs code at run time, so the state is
// ready before any dynamic initialiser can allocate.
constinit DidModuleState _DID_ModuleStorage;

// Capacity of every device's pattern cache.
static constexpr int _DID_PatternCacheCapacity = 50;

int DID_InitTables(DidAllocHook allocHook, DidReleaseHook releaseHook)
{
    // The angle is accumulated in steps, as the driver's arc code expects the same values.
    double angle = 0.0;
    for (int k = 0; k < 360; ++k) {
        DidCosSinTable[k].cos = static_cast<float>(std::cos(angle));
        DidCosSinTable[k].sin = static_cast<float>(std::sin(angle));
        angle += 0.017453292519943295;
    }
    // The hooks work as a pair. Changing them while memory from DID_Alloc is still held would
    // release that memory through the wrong allocator.
    _DID_Module().allocHook = allocHook;
    _DID_Module().releaseHook = releaseHook;
    return DID_OK;
}

int DID_Shutdown()
{
    return DID_OK;
}

void* DID_Alloc(size_t size, const char* /*sourceFile*/, int /*line*/)
{
    void* memory = nullptr;
    if (_DID_Module().allocHook) {
        memory = _DID_Module().allocHook(size);
        // A hook need not clear its memory, but callers rely on zeroed records, so it is done
        // here.
        if (memory) std::memset(memory, 0, size);
    } else {
        // At least one byte is asked for, since calloc may answer null for size 0 and that would
        // be reported as out of memory.
        memory = std::calloc(1, size ? size : 1);
    }
    if (!memory) DID_SetError(DID_ERR_NO_MEMORY);
    return memory;
}

void DID_Free(void* memory, const char* /*sourceFile*/, int /*line*/)
{
    if (!memory) return;
    if (_DID_Module().releaseHook)
        _DID_Module().releaseHook(memory);
    else
        std::free(memory);
}

char* DID_StrDup(const char* text)
{
    if (!text) return nullptr;
    const size_t length = std::strlen(text);
    char* copy = static_cast<char*>(DID_Alloc(length + 1, __FILE__, __LINE__));
    if (copy) std::memcpy(copy, text, length + 1);
    return copy;
}

// Gives a freshly zeroed device its values at creation.
static void _DID_InitDeviceValues(DidDevice* device)
{
    // Fields not set here, such as the driver slots and the target handle, rely on the zeroes from
    // DID_Alloc; a null slot means that the driver lacks the operation.
    device->targetKind = DID_TARGET_WINDOW;
    device->currentMatrix = DID_MATRIX_WINDOW;
    device->windowMatrix = DID_IdentityMatrix();
    device->offscreenMatrix = DID_IdentityMatrix();
    device->inverseMatrix = DID_IdentityMatrix();
    device->windowBaseMatrix = DID_IdentityMatrix();
    device->offscreenBaseMatrix = DID_IdentityMatrix();
    device->windowWorldClips[0] = DidRect{};
    device->windowSegmentClips[0] = DidRect{};
    device->offscreenWorldClips[0] = DidRect{};
    device->offscreenSegmentClips[0] = DidRect{};
    device->activeClips = DID_CLIPS_WINDOW_WORLD;
    // One clip is active from the start, the first window rectangle set above; the remaining
    // places of each list are not in use yet.
    device->activeClipCount = 1;
    device->showExtents = 0;
    device->driverRecord = nullptr;
    device->colorOverride = 0;
    device->overrideColor[0] = device->overrideColor[1] = device->overrideColor[2] = 255;
    device->backgroundColor[0] = device->backgroundColor[1] = device->backgroundColor[2] = 0;
    device->thinLines = 0;
    device->worldWindowWidth = 0.0f;
    device->worldWindowCentre[0] = device->worldWindowCentre[1] = 0.0f;
    device->deviceWidth = device->deviceHeight = 0.0f;
    device->deviceColorMap = nullptr;
    device->colorMapOwnedByDriver = 0;
}

int DID_CreateDevice(DidDevice** deviceOut)
{
    if (!deviceOut) return DID_FAIL;
    *deviceOut = nullptr;
    DidDevice* device = static_cast<DidDevice*>(DID_Alloc(sizeof(DidDevice), __FILE__, __LINE__));
    if (!device) return DID_FAIL;
    *deviceOut = device;
    _DID_InitDeviceValues(device);
    if (!DID_NewPatternCache(&device->patternCache, _DID_PatternCacheCapacity)) {
        // A device without its cache would fail every pattern fill later; give nothing back.
        DID_Free(device, __FILE__, __LINE__);
        *deviceOut = nullptr;
        return DID_FAIL;
    }
    return DID_OK;
}

int DID_DestroyDevice(DidDevice* device)
{
    if (!device) return DID_Fail(DID_ERR_NO_DEVICE);
    // The cache is freed with the device at hand, so this comes before the driver is closed and
    // the record released.
    DID_FreePatternCache(device, device->patternCache);
    device->patternCache = nullptr;
    // A map the driver made is left for the driver to destroy; freeing it here as well would
    // release it twice.
    if (!device->colorMapOwnedByDriver && device->deviceColorMap) {
        CMAP_Destroy(device->deviceColorMap);
        device->deviceColorMap = nullptr;
    }
    int answer = DID_OK;
    // The answer is the driver's, but the record is freed even when closing fails, so the caller's
    // pointer is dead after either answer.
    if (device->slots.Close) answer = device->slots.Close(device);
    DID_Free(device, __FILE__, __LINE__);
    return answer;
}
