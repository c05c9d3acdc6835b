#include "commands/handlers/ZC_Video.h"

#include <string>

#include "foundation/ERR_Error.h"
#include "mpeg/MPEG_Player.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/ZI_Transform.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowhooks/ZC_WindowHooks.h"

namespace {

constexpr const char* kCaption = "Display Video";

void _ZC_VideoError(const char* text, int line) {
    if (text) ERR_Push(text, ERR_SEVERITY_ERROR, "ZC_Video", line);
}

// The player's own text for a result, when it has one.
void _ZC_VideoPlayerError(int32_t code, int line) { _ZC_VideoError(MPEG_ErrorText(code), line); }

// The toolkit answers a name it does not know without an error code; a code means the lookup
// itself failed.
bool _ZC_LookupFailed(int answer) { return answer != ZI_OK && ZI_GetError() != ZI_ERR_NONE; }

void _ZC_VideoNotFound(ZI_Window* window, const char* what, const char* name) {
    const std::string text = std::string("Can't find ") + what + " named '" + (name ? name : "") + "'";
    ZC_MessageBox(window, text.c_str(), kCaption, ZC_ICON_ERROR);
}

struct DeviceRect {
    int32_t x, y, width, height;
};

// The hotspot's extent in device pixels; both corner pixels belong to the rectangle, and device
// y grows downward, so the top comes from the extent's maximum.
bool _ZC_HotspotDeviceRect(ZI_Window* window, ZI_Object* hotspot, DidPair* minimum, DidPair* maximum,
                           DeviceRect* rect) {
    if (ZI_GetObjectExtent(hotspot, minimum, maximum) != ZI_OK) return false;
    DidPair low{}, high{};
    if (ZI_WorldToDevicePoint(window, &low, *minimum) != ZI_OK || ZI_WorldToDevicePoint(window, &high, *maximum) != ZI_OK)
        return false;
    const int32_t left = ZC_RoundPixel(low.x), bottom = ZC_RoundPixel(low.y);
    const int32_t right = ZC_RoundPixel(high.x), top = ZC_RoundPixel(high.y);
    *rect = DeviceRect{left, top, right - left + 1, bottom - top + 1};
    return true;
}

// Everything after a successful open: the hotspot, the display and the play. The stream is
// closed by the caller.
int _ZC_PlayInHotspot(ZI_Window* window, WindowState* state, ZI_Sheet* sheet, MpegStream* stream,
                      const char* hotspotName, int32_t ditherType, bool* shown) {
    ZI_Object* hotspot = nullptr;
    if (_ZC_LookupFailed(ZI_FindHotspot(sheet, hotspotName, &hotspot))) {
        _ZC_VideoError("Can't get hotspot!", __LINE__);
        return 0;
    }
    if (!hotspot) {
        _ZC_VideoNotFound(window, "hotspot", hotspotName);
        *shown = true;
        return 0;
    }
    DidPair minimum{}, maximum{};
    DeviceRect rect{};
    if (!_ZC_HotspotDeviceRect(window, hotspot, &minimum, &maximum, &rect)) return 0;
    int32_t code = MPEG_SetDisplay(stream, state->device, rect.x, rect.y, rect.width, rect.height, ditherType);
    if (code != MPEG_OK) {
        _ZC_VideoPlayerError(code, __LINE__);
        return 0;
    }
    int result = 1;
    code = MPEG_Play(stream, 0);
    if (code != MPEG_OK) {
        result = 0;
        _ZC_VideoPlayerError(code, __LINE__);
    }
    MPEG_Finish(stream);
    // The drawing comes back over the last frame.
    ZC_InvalidateArea(window, 1, &minimum, &maximum);
    return result;
}

}  // namespace

int ZC_Video(ZI_Window* window, const char* sheetName, const char* hotspotName, const char* path, int32_t ditherType,
             int fit) {
    ERR_Clear();
    bool shown = false;
    int result = 0;
    ZI_Sheet* sheet = nullptr;
    WindowState* state = nullptr;
    if (_ZC_LookupFailed(ZI_FindSheet(window, sheetName, &sheet))) {
        _ZC_VideoError("Can't get sheet!", __LINE__);
    } else if (!sheet) {
        _ZC_VideoNotFound(window, "sheet", sheetName);
        shown = true;
    } else if (!(state = ZC_GetWindowState(window)) || !state->device) {
        _ZC_VideoError("Can't get window data!", __LINE__);
    } else {
        AppHook_GetWindowDC(window, 1);
        MpegStream* stream = nullptr;
        const int32_t code = MPEG_Open(path, &stream);
        if (code != MPEG_OK) {
            _ZC_VideoPlayerError(code, __LINE__);
        } else {
            // A person watches it: at its own pace, not as fast as it decodes.
            MPEG_SetFlags(stream, MPEG_FLAG_PACED);
            if (fit) MPEG_SetFlags(stream, MPEG_FLAG_FIT);
            result = _ZC_PlayInHotspot(window, state, sheet, stream, hotspotName, ditherType, &shown);
            MPEG_Close(stream);
        }
        AppHook_ReleaseWindowDC(window, 1);
    }
    if (!result && !shown) ZC_ShowErrors(kCaption);
    return result;
}
