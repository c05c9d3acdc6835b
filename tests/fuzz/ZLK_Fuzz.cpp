// libFuzzer target over the metafile kernel: every input is written to a file and loaded into a
// sheet of a fresh toolkit through ZI_LoadCgm (binary or clear text, as the input's own first
// bytes say; the seeds hold both). A drawing that loads is saved again (binary or clear text by
// the input's length) and the saved file must load too: a file this system writes that it cannot
// read back is a fault. The input is then read once more as a composite file, picture by picture. The toolkit is opened and closed around every input so that the leak
// checker sees anything a stopped load left behind.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "foundation/ERR_Error.h"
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string stem = "/tmp/karvelin_zlk_fuzz_" + std::to_string(getpid());
    static const std::string path = stem + ".cgm";
    static const std::string saved = stem + "_saved.cgm";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    if (ZI_ToolkitOpen("runtime", 0) != ZI_OK) return 0;
    ZI_Window* window = nullptr;
    if (ZI_NewWindow(&window) == ZI_OK) {
        ZI_Sheet* sheet = NewSheet(window);
        int32_t layer = 0;
        uint8_t flag = 0;
        if (sheet && ZI_LoadCgm(path.c_str(), sheet, nullptr, nullptr, &layer, &flag) == ZI_OK) {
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
