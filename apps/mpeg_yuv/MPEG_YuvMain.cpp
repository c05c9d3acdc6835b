// karvelin-mpeg-yuv STREAM OUT.yuv: decodes an MPEG-1 video stream through the player's decoder
// and writes its pictures in display order as raw yuv420p at the picture size, each as it is
// shown, so that a stream of any length needs the memory of a few pictures. An input that
// cannot be opened or is no stream gives the player's error text, a non-zero exit and no output
// file; a damaged stream gives the error text and a non-zero exit after the pictures decoded
// before the damage were written; a stream without a picture says so and exits non-zero.
#include <cstdio>

#include "mpeg/MPEG_Player.h"
#include "mpeg/MPEG_Yuv.h"

namespace {

int _Fail(const char* stream, int32_t rc)
{
    const char* text = MPEG_ErrorText(rc);
    std::fprintf(stderr, "karvelin-mpeg-yuv: %s: %s (%d)\n", stream, text ? text : "out of memory", rc);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: karvelin-mpeg-yuv STREAM OUT.yuv\n");
        return 2;
    }
    MpegStream* stream = nullptr;
    int32_t rc = MPEG_Open(argv[1], &stream);
    if (rc != 0) return _Fail(argv[1], rc);
    FILE* out = std::fopen(argv[2], "wb");
    if (!out) {
        MPEG_Close(stream);
        std::fprintf(stderr, "karvelin-mpeg-yuv: cannot write %s\n", argv[2]);
        return 1;
    }
    uint32_t frames = 0;
    bool writeFailed = false;
    rc = MPEG_PlayToYuvFile(stream, out, &frames, &writeFailed);
    const uint32_t width = MPEG_GetWidth(stream), height = MPEG_GetHeight(stream);
    MPEG_Finish(stream);
    MPEG_Close(stream);
    const bool closed = std::fclose(out) == 0;
    if (writeFailed || !closed) {
        std::fprintf(stderr, "karvelin-mpeg-yuv: cannot write %s\n", argv[2]);
        return 1;
    }
    if (rc != 0) return _Fail(argv[1], rc);
    if (frames == 0) {
        std::fprintf(stderr, "karvelin-mpeg-yuv: %s: no picture in the stream\n", argv[1]);
        return 1;
    }
    std::fprintf(stderr, "%s: %ux%u, %u pictures\n", argv[1], width, height, frames);
    return 0;
}
