// The frame sink that copies each shown picture's planes, cut to the picture size.
#include "mpeg/MPEG_Yuv.h"

#include "mpeg/MPEG_Player.h"

namespace {

struct YuvSink {
    std::vector<uint8_t>* out;
    uint32_t frames = 0;
};

void _MPEG_AppendPlane(std::vector<uint8_t>* out, const uint8_t* plane, uint32_t stride, uint32_t width,
                       uint32_t height)
{
    for (uint32_t y = 0; y < height; ++y) out->insert(out->end(), plane + size_t(y) * stride, plane + size_t(y) * stride + width);
}

bool _MPEG_CollectFrame(void* context, const MpegStream* stream, const MpegFrame* frame)
{
    auto* sink = static_cast<YuvSink*>(context);
    const uint32_t w = MPEG_GetWidth(stream), h = MPEG_GetHeight(stream), stride = MPEG_GetAlignedWidth(stream);
    _MPEG_AppendPlane(sink->out, MPEG_GetPlane(frame, 0), stride, w, h);
    _MPEG_AppendPlane(sink->out, MPEG_GetPlane(frame, 1), stride / 2, (w + 1) / 2, (h + 1) / 2);
    _MPEG_AppendPlane(sink->out, MPEG_GetPlane(frame, 2), stride / 2, (w + 1) / 2, (h + 1) / 2);
    ++sink->frames;
    return true;
}

}  // namespace

int32_t MPEG_DecodeToYuv(const char* path, std::vector<uint8_t>* out, uint32_t* width, uint32_t* height,
                         uint32_t* frames)
{
    MpegStream* stream = nullptr;
    int32_t rc = MPEG_Open(path, &stream);
    if (rc != 0) return rc;
    YuvSink sink{out};
    MPEG_SetFrameSink(stream, _MPEG_CollectFrame, &sink);
    rc = MPEG_Play(stream, 0);
    if (width) *width = MPEG_GetWidth(stream);
    if (height) *height = MPEG_GetHeight(stream);
    if (frames) *frames = sink.frames;
    MPEG_Finish(stream);
    MPEG_Close(stream);
    return rc;
}
