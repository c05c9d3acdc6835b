// libFuzzer target over the metafile kernel: every input is written to a file and loaded into a
// sheet of a fresh toolkit through ZI_LoadCgm (binary or clear text, as the input's own first
// bytes say; the seeds hold both). A drawing that loads is drawn through the drawing layer and
// the GDI driver onto a small surface, then saved again (binary or clear text by the input's
// length), and the saved file must load too: a file this system writes that it cannot read back
// is a fault. The input is then read once more as a composite file, picture by picture. The
// toolkit is opened and closed around every input so that the leak checker sees anything a
// stopped load left behind. Built with ZLK_FUZZ_TEXT, an input that does not open a clear-text
// metafile is given the opening, so that mutations stay on the clear-text path.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "did/didw/DIDW_Driver.h"
#include "did/didw/DIDW_Region.h"
#include "did/draw/DID_Device.h"
#include "foundation/ERR_Error.h"
#include "platform/gdi/GDI_Surface.h"
#include "toolkit/ZI_Display.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/kernel/ZLK_Kernel.h"

namespace {

ZI_Sheet* NewSheet(ZI_Window* window)
{
    ZI_SheetProperties p{};
    p.sheetType = ZI_SHEET_OVERLAY;
    p.scale = 1.0f;
    p.visible = 1;
    ZI_Sheet* sheet = nullptr;
    return ZI_CreateSheet(window, nullptr, &p, &sheet) == ZI_OK ? sheet : nullptr;
}

// Draws the window, fitted to its drawing, on a small surface as the viewer draws its window.
void Draw(ZI_Window* window)
{
    constexpr int kWidth = 120, kHeight = 90;
    GDI_Surface surface;
    if (GDI_InitSurface(surface, kWidth, kHeight, GDI_DEVICE_TRUECOLOUR, 0xFFFFFF) != 0) return;
    HDC dc = GDI_CreateSurfaceDC(&surface);
    DidDevice* device = nullptr;
    if (dc && DID_CreateDevice(&device) == DID_OK &&
        DIDW_Open(device, nullptr, dc, RGB(255, 255, 255), 0, 256) == DID_OK &&
        ZI_SetWindowPixelSize(window, kWidth, kHeight) == ZI_OK) {
        DidPair minimum, maximum;
        if (ZI_GetWindowExtent(window, &minimum, &maximum) == ZI_OK) {
            const double w = std::fabs(maximum.x - minimum.x), h = std::fabs(maximum.y - minimum.y);
            ZI_WindowProperties p{};
            p.viewWidth = static_cast<float>(w * kHeight > h * kWidth ? w : h * kWidth / kHeight);
            if (!(p.viewWidth > 0.0f)) p.viewWidth = 10.0f;
            p.viewCentreX = static_cast<float>((minimum.x + maximum.x) / 2.0);
            p.viewCentreY = static_cast<float>((minimum.y + maximum.y) / 2.0);
            ZI_PutWindowProperties(window, &p, ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE);
        }
        ZI_DisplayObject(device, window, 0, 0, 1, nullptr);
    }
    if (device) DID_DestroyDevice(device);
    if (dc) DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string stem = "/tmp/karvelin_zlk_fuzz_" + std::to_string(getpid());
    static const std::string path = stem + ".cgm";
    static const std::string saved = stem + "_saved.cgm";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
#ifdef ZLK_FUZZ_TEXT
    static const char opening[] = "BEGMF 'fuzz';\n";
    if (size < 5 || strncasecmp(reinterpret_cast<const char*>(data), "BEGMF", 5) != 0)
        std::fwrite(opening, 1, sizeof opening - 1, f);
#endif
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    static const bool tablesReady = DID_InitTables(nullptr, nullptr) == DID_OK && RGN_InitTable() >= 0;
    (void)tablesReady;
    if (ZI_ToolkitOpen("runtime", 0) != ZI_OK) return 0;
    ZI_Window* window = nullptr;
    if (ZI_NewWindow(&window) == ZI_OK) {
        ZI_Sheet* sheet = NewSheet(window);
        int32_t layer = 0;
        uint8_t flag = 0;
        if (sheet && ZI_LoadCgm(path.c_str(), sheet, nullptr, nullptr, &layer, &flag) == ZI_OK) {
            Draw(window);
            const CgmSaveOptions options{0, 4, static_cast<int32_t>(size & 1)};
            std::remove(saved.c_str());
            if (ZI_SaveSheet(sheet, saved.c_str(), &options) == ZI_OK) {
                ZI_Sheet* again = NewSheet(window);
                if (again && ZI_LoadCgm(saved.c_str(), again, nullptr, nullptr, &layer, &flag) != ZI_OK) {
                    std::fprintf(stderr, "saved drawing does not load: reader error %d\n", int(RTI_GetError()));
                    __builtin_trap();
                }
            }
        }
        // The same file read as a composite, picture by picture into sheets of their own, with
        // the load left open part way for the close to release.
        if (ZI_OpenComposite(path.c_str(), NewSheet(window), nullptr, nullptr) == ZI_OK) {
            std::string name;
            const int pictures = size % 5;
            for (int i = 0; i < pictures && ZLK_CompositeOpen(); ++i) {
                ZI_Sheet* picture = NewSheet(window);
                if (!picture || ZI_LoadNextPicture(path.c_str(), picture, nullptr, nullptr, &layer, &name) != ZI_OK)
                    break;
            }
        }
    }
    ZLK_CloseComposite();
    ZI_ToolkitClose();
    ERR_Clear();
    return 0;
}
