// karvelin-resave IN OUT [binary|clear] [1|4]: loads a CGM file into a sheet as the runtime does
// and saves the sheet again, so that other readers can be tried on our saves
// (tools/cgmcheck/lo_check.py). Says on standard error what the save left out.
#include <cstdio>
#include <cstring>
#include <string>

#include "cgmrt/CGMW_Writer.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "toolkit/cgmout/CGMOUT_Writer.h"
#include "toolkit/kernel/ZLK_Kernel.h"

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: karvelin-resave IN OUT [binary|clear] [1|4]\n");
        return 2;
    }
    const bool binary = argc < 4 || std::strcmp(argv[3], "clear") != 0;
    const int version = argc >= 5 && std::strcmp(argv[4], "1") == 0 ? 1 : 4;
    if (ZI_ToolkitOpen("runtime", 0) != ZI_OK) return 1;
    ZI_Window* window = nullptr;
    ZI_Sheet* sheet = nullptr;
    ZI_SheetProperties properties{};
    properties.sheetType = ZI_SHEET_BASE;
    properties.scale = 1.0f;
    properties.visible = 1;
    int answer = 1;
    if (ZI_NewWindow(&window) == ZI_OK && ZI_CreateSheet(window, nullptr, &properties, &sheet) == ZI_OK) {
        if (ZLK_LoadFile(sheet, argv[1], nullptr, nullptr) != 0) {
            std::fprintf(stderr, "%s: the load failed\n", argv[1]);
        } else {
            const CgmSaveOptions options{0, version, binary ? 1 : 0};
            std::string summary;
            if (CGMOUT_LeftOut(sheet, &options, &summary)) std::fprintf(stderr, "%s: leaves out %s\n", argv[1], summary.c_str());
            answer = ZI_SaveSheet(sheet, argv[2], &options) == ZI_OK ? 0 : 1;
            if (answer) std::fprintf(stderr, "%s: the save failed (%d)\n", argv[2], CGMW_GetError());
        }
    }
    ZI_ToolkitClose();
    return answer;
}
