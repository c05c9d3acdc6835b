// karvelin-mpeg-yuv STREAM OUT.yuv: decodes an MPEG-1 video stream through the player's decoder
// and writes its pictures in display order as raw yuv420p at the picture size. A damaged stream
// gives the player's error text and a non-zero exit; the pictures decoded before it are written.
#include <cstdio>
#include <vector>

#include "mpeg/MPEG_Player.h"
#include "mpeg/MPEG_Yuv.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: karvelin-mpeg-yuv STREAM OUT.yuv\n");
        return 2;
    }
    std::vector<uint8_t> planes;
    uint32_t width = 0, height = 0, frames = 0;
    const int32_t rc = MPEG_DecodeToYuv(argv[1], &planes, &width, &height, &frames);
    FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        std::fprintf(stderr, "karvelin-mpeg-yuv: cannot write %s\n", argv[2]);
        return 1;
    }
    const bool written = std::fwrite(planes.data(), 1, planes.size(), out) == planes.size();
    const bool closed = std::fclose(out) == 0;
    if (rc != 0) {
        const char* text = MPEG_ErrorText(rc);
        std::fprintf(stderr, "karvelin-mpeg-yuv: %s: %s (%d)\n", argv[1], text ? text : "out of memory", rc);
        return 1;
    }
    if (!written || !closed) {
        std::fprintf(stderr, "karvelin-mpeg-yuv: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fprintf(stderr, "%s: %ux%u, %u pictures\n", argv[1], width, height, frames);
    return 0;
}
