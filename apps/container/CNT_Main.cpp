// karvelin-view FILE|URL [-o OUT.png] [--size WxH] [--batch SCRIPT] [--show]: embeds the control
// from libkarvelin.so, lets it download and draw the drawing, and writes the picture as PNG;
// without -o (or with --show) it shows the window on the display until the person closes it.
#include <cstdio>
#include <string>

#include "CNT_Container.h"
#include "VIEW_Arguments.h"

int main(int argc, char** argv)
{
    ViewOptions options;
    std::string error;
    if (VIEW_ParseArguments(argc, argv, &options, &error) != 0) {
        std::fprintf(stderr, "%s\nusage: karvelin-view FILE|URL [-o OUT.png] [--size WxH] [--batch SCRIPT] [--show]\n",
                     error.c_str());
        return 2;
    }
    return CNT_Run(options);
}
