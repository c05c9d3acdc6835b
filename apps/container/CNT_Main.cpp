// karvelin-view FILE|URL [-o OUT.png] [--size WxH] [--batch SCRIPT] [--show]: embeds the control
// from libkarvelin.so, lets it download and draw the drawing, and writes the picture as PNG;
// without -o (or with --show) it shows the window on the display until the person closes it.
#include <cstdio>
#include <cstring>
#include <string>

#include "CNT_Container.h"
#include "VIEW_Arguments.h"
#include "foundation/UTIL_Version.h"

namespace {

constexpr const char* kHelp =
    "Shows a CGM drawing (binary or clear text) given by path, file: URL or http(s) address.\n"
    "  -o OUT.png       write the window's picture as PNG (without it: show the window)\n"
    "  --size WxH       the window's size in pixels (default 600x600)\n"
    "  --batch SCRIPT   run a script of events (move, click, rightclick, key, type, wait,\n"
    "                   reply, about, properties, snapshot) on the window before the picture is written\n"
    "  --show           show the window on the display as well as writing the picture\n"
    "  -h, --help       this text\n"
    "  --version        the version banner\n"
    "Exit codes: 0 shown or written, 1 the drawing could not be fetched, opened or written,\n"
    "2 a wrong command line or script, or no display to show the window on.\n";

void _CNT_BuildDate(char* buffer)
{
    std::snprintf(buffer, UTIL_VERSION_DATE_SIZE, "%s %s", __DATE__, __TIME__);
}

}  // namespace

int main(int argc, char** argv)
{
    ViewOptions options;
    std::string error;
    if (VIEW_ParseArguments(argc, argv, &options, &error) != 0) {
        std::fprintf(stderr, "%s\n%s\n", error.c_str(), VIEW_USAGE);
        return 2;
    }
    if (options.help) {
        std::printf("%s\n%s", VIEW_USAGE, kHelp);
        return 0;
    }
    if (options.version) {
        char banner[256];
        get_version_number(0, "karvelin-view", banner, sizeof banner, _CNT_BuildDate);
        std::fputs(banner, stdout);
        return 0;
    }
    return CNT_Run(options);
}
