// libFuzzer target over the video player: MPEG_Open and MPEG_Play of the input as a file, shown
// on a memory device (a drawing device whose colour map is set and whose driver draws nothing).
// The first byte chooses the display: bits 0-3 the dither type (14 and 15 none), bit 4 fit
// scaling, bit 5 skip P pictures, bit 6 skip B pictures, bit 7 no display at all; the rest is the
// stream. Besides the sanitizers' checks the play must end (no loop flag is set) with 0 or one of
// the player's codes.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "did/draw/DID_Device.h"
#include "image/CMAP_ColorMap.h"
#include "mpeg/MPEG_Player.h"

namespace {

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

// Pictures larger than this are passed over: they only make each input slow.
constexpr uint32_t kMaxPixels = 512 * 512;

struct MemoryDevice {
    MemoryDevice()
    {
        DID_CreateDevice(&device);
        const uint32_t levels[4] = {6, 6, 6, 30};
        const AttrPair pairs[] = {{CMAP_ATTR_MODEL, CMAP_MODEL_RGB}, {CMAP_ATTR_CHANNELS, 3},
                                  {CMAP_ATTR_LEVELS, reinterpret_cast<uintptr_t>(levels)}};
        CMAP_Create(&map, pairs, 3);
        device->deviceColorMap = map;
        device->depth = 8;
    }
    DidDevice* device = nullptr;
    ColorMap* map = nullptr;
};

const std::string& InputPath()
{
    static const std::string path = "/tmp/karvelin_mpeg_fuzz_" + std::to_string(::getpid()) + ".m1v";
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static MemoryDevice memory;
    const uint8_t options = data[0];
    FILE* file = std::fopen(InputPath().c_str(), "wb");
    Check(file != nullptr);
    std::fwrite(data + 1, 1, size - 1, file);
    std::fclose(file);

    MpegStream* stream = nullptr;
    int32_t rc = MPEG_Open(InputPath().c_str(), &stream);
    if (rc != 0) {
        Check(stream == nullptr && MPEG_ErrorText(rc) != nullptr);
        return 0;
    }
    if (MPEG_GetWidth(stream) * MPEG_GetHeight(stream) > kMaxPixels) {
        MPEG_Close(stream);
        return 0;
    }
    MPEG_SetFlags(stream, (options & 0x10 ? MPEG_FLAG_FIT : 0) | (options & 0x20 ? MPEG_FLAG_SKIP_P : 0) |
                              (options & 0x40 ? MPEG_FLAG_SKIP_B : 0));
    if (!(options & 0x80)) {
        const int32_t type = options & 15;
        Check(MPEG_SetDisplay(stream, memory.device, 2, 3, 97 + (options & 0x30), 61, type) == 0);
    }
    rc = MPEG_Play(stream, 0);
    Check(rc == 0 || rc == 1 || MPEG_ErrorText(rc) != nullptr);
    MPEG_Finish(stream);
    MPEG_Close(stream);
    return 0;
}
