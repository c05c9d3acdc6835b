// The player's entry points, the picture ring and the play loop with its display order.
#include "mpeg/MPEG_Player.h"

#include <cstdlib>
#include <cstring>

#include "did/draw/DID_ImagePrimitive.h"
#include "image/IMG_Image.h"
#include "mpeg/MPEG_Bits.h"
#include "mpeg/MPEG_Clock.h"
#include "mpeg/MPEG_Color.h"
#include "mpeg/MPEG_Decode.h"
#include "mpeg/MPEG_Dither.h"
#include "mpeg/MPEG_Tables.h"
#include "platform/kernel/KRN_File.h"

const MpegErrorEntry MpegErrorTable[5] = {
    {MPEG_ERR_OPEN, "Unable to open MPEG file"},
    {MPEG_ERR_NOT_MPEG, "File is NOT an MPEG stream"},
    {MPEG_ERR_COLORMAP, "Invalid colormap!"},
    {MPEG_ERR_CORRUPT, "MPEG stream is corrupted"},
    {MPEG_ERR_ADDRESS, "MPEG stream is corrupted"},
};

void MpegFreeDeleter::operator()(uint8_t* p) const { std::free(p); }

namespace {

// Answer of one play of the file that asks for the play to start again (loop flag).
constexpr int32_t kRestart = -1;

MpegBuffer _MPEG_Zeroed(size_t bytes) { return MpegBuffer(static_cast<uint8_t*>(std::calloc(bytes ? bytes : 1, 1))); }

bool _MPEG_IsSlice(uint32_t code) { return code >= MPEG_SLICE_FIRST && code <= MPEG_SLICE_LAST; }

// Passes over the data of a skipped picture up to the next picture, GOP, sequence header or
// sequence end.
void _MPEG_SkipPicture(MpegStream* s)
{
    for (;;) {
        if (MPEG_NextStartCode(s) != MPEG_START_FOUND) return;
        MPEG_Need(s, 8);
        const uint32_t code = MPEG_ShowBits(s->reader, 32);
        if (code == MPEG_PICTURE_START || code == MPEG_GOP_START || code == MPEG_SEQUENCE_END ||
            code == MPEG_SEQUENCE_START)
            return;
        MPEG_SkipBits(s->reader, 24);
    }
}

// Decodes the macroblocks of a slice up to the next start code; 0 or the failing code.
int32_t _MPEG_DecodeSlice(MpegStream* s)
{
    for (;;) {
        MPEG_Need(s, 8);
        if (MPEG_ShowBits(s->reader, 23) == 0) return 0;
        const int32_t rc = MPEG_ParseMacroblock(s);
        if (rc != 0) return rc;
    }
}

// One play of the file from where the reader stands: 0 at the end (or when the sink stopped),
// kRestart with the loop flag, or the failing code.
int32_t _MPEG_PlayOnce(MpegStream* s)
{
    bool inProgress = false;
    auto finishPicture = [&]() {
        if (inProgress) {
            inProgress = false;
            MPEG_PictureDone(s);
        }
    };
    for (;;) {
        if (s->stopRequested) return 0;
        MPEG_Need(s, 8);
        const uint32_t code = MPEG_ShowBits(s->reader, 32);
        if ((code >> 8) != 1) {
            // No start code: the rest of a damaged slice, or the end of the data.
            if (MPEG_NextStartCode(s) != MPEG_START_FOUND) break;
            continue;
        }
        if (!_MPEG_IsSlice(code)) finishPicture();
        if (s->stopRequested) return 0;
        if (code == MPEG_SEQUENCE_END) break;
        if (code == MPEG_SEQUENCE_START) {
            const int32_t rc = MPEG_ParseSequenceHeader(s);
            if (rc != 0) return rc;
        } else if (code == MPEG_GOP_START) {
            MPEG_ParseGOP(s);
        } else if (code == MPEG_PICTURE_START) {
            if (MPEG_ParsePicture(s) == MPEG_PICTURE_SKIPPED || !s->current) _MPEG_SkipPicture(s);
            else inProgress = true;
        } else if (_MPEG_IsSlice(code) && inProgress) {
            MPEG_ParseSlice(s);
            const int32_t rc = _MPEG_DecodeSlice(s);
            if (rc != 0) return rc;
            if (MPEG_NextStartCode(s) != MPEG_START_FOUND) break;
        } else {
            // Slices of no picture, extension or user data out of place, reserved codes: passed over.
            MPEG_SkipBits(s->reader, 32);
            MPEG_NextStartCode(s);
        }
    }
    finishPicture();
    if (s->stopRequested) return 0;
    if (s->future) {
        s->current = s->future;
        MPEG_DisplayFrame(s);
    }
    return (s->flags & MPEG_FLAG_LOOP) ? kRestart : 0;
}

}  // namespace

size_t MPEG_DisplayBytes(const MpegStream* s)
{
    if (!s->displaySet) return 0;
    const size_t pixels = size_t(16 * s->mbColumns) * (16 * s->mbRows);
    switch (s->ditherType) {
    case MPEG_DITHER_2X2:
    case MPEG_DITHER_COLOR: return 4 * pixels;
    case MPEG_DITHER_NONE: return 0;
    case MPEG_DITHER_MONO:
    case MPEG_DITHER_THRESHOLD: return pixels / 8;
    default: return pixels;
    }
}

int32_t MPEG_NewFrame(MpegStream* s, std::unique_ptr<MpegFrame>* out)
{
    auto frame = std::make_unique<MpegFrame>();
    const size_t pixels = size_t(16 * s->mbColumns) * (16 * s->mbRows);
    frame->displayBytes = MPEG_DisplayBytes(s);
    frame->display = _MPEG_Zeroed(frame->displayBytes);
    frame->luminance = _MPEG_Zeroed(pixels);
    frame->cb = _MPEG_Zeroed(pixels / 4);
    frame->cr = _MPEG_Zeroed(pixels / 4);
    if (!frame->display || !frame->luminance || !frame->cb || !frame->cr) return MPEG_ERR_MEMORY;
    *out = std::move(frame);
    return 0;
}

void MPEG_FreeFrame(std::unique_ptr<MpegFrame>* frame) { frame->reset(); }

void MPEG_PictureDone(MpegStream* s)
{
    MpegFrame* frame = s->current;
    if (!frame) return;
    if (s->displaySet && frame->displayBytes)
        MPEG_DitherFrame(s, frame->luminance.get(), frame->cb.get(), frame->cr.get(), frame->display.get(),
                         int32_t(16 * s->mbRows), int32_t(16 * s->mbColumns));
    if (s->pictureType != MPEG_PICTURE_I && s->pictureType != MPEG_PICTURE_P) {
        MPEG_DisplayFrame(s);
        return;
    }
    if (!s->future) {
        s->future = frame;
        frame->lock |= MPEG_LOCK_FUTURE;
        return;
    }
    if (s->past) s->past->lock &= ~MPEG_LOCK_PAST;
    s->future->lock &= ~MPEG_LOCK_FUTURE;
    s->past = s->future;
    s->past->lock |= MPEG_LOCK_PAST;
    s->future = frame;
    frame->lock |= MPEG_LOCK_FUTURE;
    s->current = s->past;
    MPEG_DisplayFrame(s);
}

int32_t MPEG_Open(const char* path, MpegStream** out)
{
    if (!out) return MPEG_ERR_OPEN;
    *out = nullptr;
    auto s = std::make_unique<MpegStream>();
    s->path = path ? path : "";
    for (int c = 0; c < 3; ++c) s->levelValues[c].assign(size_t(s->levelCounts[c]), 0);
    std::memcpy(s->intraMatrix, MPEG_DefaultIntraMatrix, 64);
    std::memset(s->nonIntraMatrix, 16, 64);
    for (int i = 0; i < 1024; ++i) s->crop[i] = uint8_t(i < 384 ? 0 : i > 384 + 255 ? 255 : i - 384);
    MPEG_ResetReader(s.get());
    s->file = path ? KRN_FileOpen(path, "rb") : nullptr;
    if (!s->file) return MPEG_ERR_OPEN;
    MPEG_InitVlcTables();
    MPEG_NextStartCode(s.get());
    MPEG_Need(s.get(), 8);
    if (MPEG_ShowBits(s->reader, 32) != MPEG_SEQUENCE_START) {
        MPEG_Close(s.release());
        return MPEG_ERR_NOT_MPEG;
    }
    const int32_t rc = MPEG_ParseSequenceHeader(s.get());
    if (rc != 0) {
        MPEG_Close(s.release());
        return rc;
    }
    *out = s.release();
    return 0;
}

void MPEG_SetFlags(MpegStream* stream, uint32_t bits)
{
    if (stream) stream->flags |= bits;
}

int32_t MPEG_SetDisplay(MpegStream* s, DidDevice* device, int32_t x, int32_t y, int32_t width, int32_t height,
                        int32_t ditherType)
{
    s->device = device;
    s->colorMap = device ? DID_GetColorMap(device) : nullptr;
    s->targetX = x;
    s->targetY = y;
    s->targetWidth = width;
    s->targetHeight = height;
    if (!s->colorMap) return MPEG_ERR_COLORMAP;
    const int32_t rc = MPEG_InitDither(s, ditherType < 0 ? MPEG_DITHER_ORDERED2 : ditherType);
    if (rc != 0) return rc;
    // The display buffers are sized now that the dither type is known.
    s->displaySet = true;
    for (auto& frame : s->ring) {
        if (!frame) continue;
        frame->displayBytes = MPEG_DisplayBytes(s);
        frame->display = _MPEG_Zeroed(frame->displayBytes);
        if (!frame->display) return MPEG_ERR_MEMORY;
    }
    return 0;
}

int32_t MPEG_Play(MpegStream* s, int32_t /*reserved*/)
{
    if (!s) return 0;
    s->stopRequested = false;
    int32_t rc;
    // The restart point: the loop flag plays the file again from its start, the decoded
    // pictures of the last play no longer references.
    while ((rc = _MPEG_PlayOnce(s)) == kRestart) {
        std::rewind(s->file);
        s->endOfData = false;
        MPEG_ResetReader(s);
        for (auto& frame : s->ring)
            if (frame) frame->lock = 0;
        s->past = s->future = s->current = nullptr;
    }
    // The last picture is seen for as long as the others were.
    if (s->flags & MPEG_FLAG_PACED) MPEG_AwaitEnd(s);
    return rc;
}

int32_t MPEG_Finish(MpegStream*) { return 0; }

void MPEG_Close(MpegStream* s)
{
    if (!s) return;
    if (s->file) std::fclose(s->file);
    if (s->displayImage) IMG_Destroy(s->displayImage);
    delete s;
}

const char* MPEG_ErrorText(int32_t code)
{
    for (const MpegErrorEntry& e : MpegErrorTable)
        if (e.code == code) return e.text;
    return nullptr;
}

void MPEG_SetFrameSink(MpegStream* s, MpegFrameSink sink, void* context)
{
    s->sink = sink;
    s->sinkContext = context;
}

// Hands the shown frame to the sink; its answer false stops the play.
void MPEG_NotifySink(MpegStream* s)
{
    if (s->sink && s->current && !s->sink(s->sinkContext, s, s->current)) s->stopRequested = true;
}

uint32_t MPEG_GetWidth(const MpegStream* s) { return s->width; }
uint32_t MPEG_GetHeight(const MpegStream* s) { return s->height; }
uint32_t MPEG_GetAlignedWidth(const MpegStream* s) { return 16 * s->mbColumns; }

const uint8_t* MPEG_GetPlane(const MpegFrame* frame, int32_t plane)
{
    return plane == 0 ? frame->luminance.get() : plane == 1 ? frame->cb.get() : frame->cr.get();
}
