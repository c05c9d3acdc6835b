// karvelin-menu-files FOLDER: writes the menu-bar definitions built into the runtime as the two
// files an installation holds in its runtime folder (runtime.men for a plain runtime window,
// runtredl.men for a window with redlining), where a site may change them.
#include <cstdio>
#include <string>
#include <vector>

#include "menulang/ZC_MenuBuiltins.h"
#include "zc/menus/ZC_MenuConfig.h"

static bool _RT_WriteMenuFile(const std::string& path, int mode)
{
    std::vector<const char*> lines;
    if (!ZC_GetBuiltinMenuLines(mode, lines)) return false;
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file) return false;
    bool written = true;
    for (const char* line : lines) written = written && std::fprintf(file, "%s\n", line) >= 0;
    return std::fclose(file) == 0 && written;
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: karvelin-menu-files FOLDER\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    for (const auto& [name, mode] : {std::pair{MENU_RUNTIME_FILE, MENU_MODE_RUNTIME}, std::pair{MENU_REDLINE_FILE, MENU_MODE_REDLINE}}) {
        if (!_RT_WriteMenuFile(folder + "/" + name, mode)) {
            std::fprintf(stderr, "karvelin-menu-files: cannot write %s/%s\n", folder.c_str(), name);
            return 1;
        }
    }
    return 0;
}
