// The frame sinks that copy or write each shown picture's planes, cut to the picture size.
#include "mpeg/MPEG_Yuv.h"

#include "mpeg/MPEG_Player.h"

namespace {

// Hands the rows of each plane, cut to the picture size, to the Rows callable, which answers
// false to stop; a plane whose rows need no cutting goes as one run of bytes.
template <typename Rows>
bool _MPEG_ForEachRow(const MpegStream* stream, const MpegFrame* frame, Rows&& rows)
{
    const uint32_t w = MPEG_GetWidth(stream), h = MPEG_GetHeight(stream), stride = MPEG_GetAlignedWidth(stream);
    for (int32_t plane = 0; plane < 3; ++plane) {
        const uint8_t* data = MPEG_GetPlane(frame, plane);
        // Chroma sizes round up, so an odd width of 175 gives 88 samples and the last column is
        // kept.
        const uint32_t pw = plane == 0 ? w : (w + 1) / 2, ph = plane == 0 ? h : (h + 1) / 2;
        const uint32_t ps = plane == 0 ? stride : stride / 2;
        // Without padding on the right the rows are contiguous, and pw * ph still leaves out the
        // rows below the picture. The callable then gets a whole plane's byte count as its width.
        if (pw == ps) {
            if (!rows(data, pw * ph)) return false;
            continue;
        }
        for (uint32_t y = 0; y < ph; ++y)
            if (!rows(data + size_t(y) * ps, pw)) return false;
    }
    return true;
}

struct YuvCollector {
    std::vector<uint8_t>* out;
    uint32_t frames = 0;
};

bool _MPEG_CollectFrame(void* context, const MpegStream* stream, const MpegFrame* frame)
{
    auto* sink = static_cast<YuvCollector*>(context);
    // The callable always answers true, so the result needs no check.
    _MPEG_ForEachRow(stream, frame, [sink](const uint8_t* row, uint32_t width) {
        sink->out->insert(sink->out->end(), row, row + width);
        return true;
    });
    ++sink->frames;
    return true;
}

struct YuvWriter {
    FILE* out;
    uint32_t frames = 0;
    bool failed = false;
};

bool _MPEG_WriteFrame(void* context, const MpegStream* stream, const MpegFrame* frame)
{
    auto* sink = static_cast<YuvWriter*>(context);
    const bool written = _MPEG_ForEachRow(stream, frame, [sink](const uint8_t* row, uint32_t width) {
        // A short write counts as a failure and ends the walk at once.
        return std::fwrite(row, 1, width, sink->out) == width;
    });
    if (!written) {
        // The flag records the cause, since the play's own code does not show it. The picture cut
        // short is not counted.
        sink->failed = true;
        return false;
    }
    ++sink->frames;
    return true;
}

}  // namespace

int32_t MPEG_DecodeToYuv(const char* path, std::vector<uint8_t>* out, uint32_t* width, uint32_t* height,
                         uint32_t* frames)
{
    MpegStream* stream = nullptr;
    int32_t rc = MPEG_Open(path, &stream);
    // On a failed open none of the outputs is touched.
    if (rc != 0) return rc;
    YuvCollector sink{out};
    MPEG_SetFrameSink(stream, _MPEG_CollectFrame, &sink);
    rc = MPEG_Play(stream, 0);
    // Size and count are reported even when the play failed, and pictures collected before the
    // failure stay in out. The size must be read before the stream is closed.
    if (width) *width = MPEG_GetWidth(stream);
    if (height) *height = MPEG_GetHeight(stream);
    if (frames) *frames = sink.frames;
    MPEG_Finish(stream);
    MPEG_Close(stream);
    return rc;
}

int32_t MPEG_PlayToYuvFile(MpegStream* stream, FILE* out, uint32_t* frames, bool* writeFailed)
{
    YuvWriter sink{out};
    MPEG_SetFrameSink(stream, _MPEG_WriteFrame, &sink);
    const int32_t rc = MPEG_Play(stream, 0);
    // The sink lives in this call while the stream belongs to the caller, so the pointer is
    // removed before it dangles.
    MPEG_SetFrameSink(stream, nullptr, nullptr);
    if (frames) *frames = sink.frames;
    if (writeFailed) *writeFailed = sink.failed;
    return rc;
}
