// karvelin-view FILE -o OUT.png [--size WxH]: draws a drawing as the control shows it and writes
// the picture as PNG.
#include <cstdio>
#include <string>

#include "VIEW_Viewer.h"

int main(int argc, char** argv)
{
    ViewOptions options;
    std::string error;
    if (VIEW_ParseArguments(argc, argv, &options, &error) != 0) {
        std::fprintf(stderr, "%s\nusage: karvelin-view FILE -o OUT.png [--size WxH]\n", error.c_str());
        return 2;
    }
    return VIEW_Run(options);
}
