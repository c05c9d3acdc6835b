// The sequence, group-of-pictures, picture and slice headers.
#include <cstring>

#include "mpeg/MPEG_Bits.h"
#include "mpeg/MPEG_Color.h"
#include "mpeg/MPEG_Decode.h"
#include "mpeg/MPEG_Tables.h"

namespace {

// After a sequence, GOP or picture header: at most one extension and then one user-data block.
void _MPEG_ReadExtensionAndUserData(MpegStream* stream, std::vector<uint8_t>* extension, std::vector<uint8_t>* userData)
{
    MpegReader& r = stream->reader;
    MPEG_NextStartCode(stream);
    MPEG_Need(stream, 8);
    // The extension is tested before the user data, so the order of the two tests is the order in
    // which the blocks are accepted. A missing block consumes nothing and leaves its vector as it
    // was.
    if (MPEG_ShowBits(r, 32) == MPEG_EXTENSION_START) {
        MPEG_SkipBits(r, 32);
        *extension = MPEG_ReadExtensionData(stream);
        MPEG_NextStartCode(stream);
        MPEG_Need(stream, 8);
    }
    if (MPEG_ShowBits(r, 32) == MPEG_USER_DATA_START) {
        MPEG_SkipBits(r, 32);
        *userData = MPEG_ReadExtensionData(stream);
        MPEG_NextStartCode(stream);
    }
}

void _MPEG_ReadMatrix(MpegReader& r, uint8_t* matrix)
{
    // The 64 bytes arrive in zigzag order; the table turns arrival index i into the place in the
    // matrix.
    for (int i = 0; i < 64; ++i) matrix[MPEG_ZigZag[i]] = uint8_t(MPEG_GetBits(r, 8));
}

// Frames of the ring at the stream's size; the references go, since they have the old size.
int32_t _MPEG_AllocateRing(MpegStream* stream)
{
    // These point at frames the ring owns, so they are cleared before those frames are freed.
    stream->past = stream->future = stream->current = nullptr;
    for (auto& frame : stream->ring) MPEG_FreeFrame(&frame);
    for (auto& frame : stream->ring)
        if (MPEG_NewFrame(stream, &frame) != 0) return MPEG_ERR_MEMORY;
    return 0;
}

}  // namespace

int32_t MPEG_ParseSequenceHeader(MpegStream* stream)
{
    MpegReader& r = stream->reader;
    // With both matrices the header takes 96 bits plus 2 x 512 bits, 140 bytes, and nothing more
    // is requested until they are read.
    MPEG_Need(stream, 160);
    MPEG_SkipBits(r, 32);
    const uint32_t width = MPEG_GetBits(r, 12), height = MPEG_GetBits(r, 12);
    // Leaves before any stream field changes, so the earlier size still matches the frames.
    if (width == 0 || height == 0) return MPEG_ERR_CORRUPT;
    // Must be worked out before the new size is stored below. An empty ring counts as resized,
    // which gives the first header its frames.
    const bool resized = width != stream->width || height != stream->height || !stream->ring[0];
    // The last reference picture of the old size is shown before its frames go.
    if (resized && stream->future) {
        stream->current = stream->future;
        MPEG_DisplayFrame(stream);
        MPEG_ResetDisplayImage(stream);
    }
    stream->width = width;
    stream->height = height;
    // Rounded up to whole macroblocks: a width of 350 gives 365 / 16 = 22 columns, 352 samples.
    stream->mbColumns = (width + 15) / 16;
    stream->mbRows = (height + 15) / 16;
    if (stream->ditherType == 13) stream->refreshFlags.assign(size_t(stream->mbRows) * stream->mbColumns, 1);
    // A later header of another size gets frames of its own size rather than decoding into the
    // old ones.
    if (resized && _MPEG_AllocateRing(stream) != 0) return MPEG_ERR_MEMORY;
    stream->aspectRatio = uint8_t(MPEG_GetBits(r, 4));
    stream->pictureRate = uint8_t(MPEG_GetBits(r, 4));
    stream->bitRate = MPEG_GetBits(r, 18);
    MPEG_SkipBits(r, 1);  // marker
    stream->vbvBufferSize = MPEG_GetBits(r, 10);
    stream->constrained = uint8_t(MPEG_GetBits(r, 1));
    if (MPEG_GetBits(r, 1)) _MPEG_ReadMatrix(r, stream->intraMatrix);
    if (MPEG_GetBits(r, 1)) _MPEG_ReadMatrix(r, stream->nonIntraMatrix);
    // Either matrix may just have been replaced, so scales noted for the old ones must not be
    // matched again.
    stream->scanQuantScale[0] = stream->scanQuantScale[1] = MPEG_NO_SCALE;
    _MPEG_ReadExtensionAndUserData(stream, &stream->sequenceExtension, &stream->sequenceUserData);
    return 0;
}

int32_t MPEG_ParseGOP(MpegStream* stream)
{
    MpegReader& r = stream->reader;
    MPEG_Need(stream, 16);
    MPEG_SkipBits(r, 32);
    stream->dropFrame = uint8_t(MPEG_GetBits(r, 1));
    stream->hours = uint8_t(MPEG_GetBits(r, 5));
    stream->minutes = uint8_t(MPEG_GetBits(r, 6));
    MPEG_SkipBits(r, 1);  // marker
    stream->seconds = uint8_t(MPEG_GetBits(r, 6));
    stream->pictures = uint8_t(MPEG_GetBits(r, 6));
    stream->closedGop = uint8_t(MPEG_GetBits(r, 1));
    stream->brokenLink = uint8_t(MPEG_GetBits(r, 1));
    _MPEG_ReadExtensionAndUserData(stream, &stream->gopExtension, &stream->gopUserData);
    return MPEG_HEADER_DONE;
}

int32_t MPEG_ParsePicture(MpegStream* stream)
{
    MpegReader& r = stream->reader;
    MPEG_Need(stream, 16);
    MPEG_SkipBits(r, 32);
    stream->temporalReference = MPEG_GetBits(r, 10);
    const uint32_t type = MPEG_GetBits(r, 3);
    stream->pictureType = uint8_t(type);
    if (type == 0 || type > MPEG_PICTURE_D) return MPEG_PICTURE_SKIPPED;
    // A B picture needs both references. A P picture is predicted from future alone, so the next
    // test asks only for that one.
    if (type == MPEG_PICTURE_B && ((stream->flags & MPEG_FLAG_SKIP_B) || !stream->past || !stream->future))
        return MPEG_PICTURE_SKIPPED;
    if (type == MPEG_PICTURE_P && ((stream->flags & MPEG_FLAG_SKIP_P) || !stream->future)) return MPEG_PICTURE_SKIPPED;
    stream->vbvDelay = MPEG_GetBits(r, 16);
    if (type == MPEG_PICTURE_P || type == MPEG_PICTURE_B) {
        stream->fullPelForward = uint8_t(MPEG_GetBits(r, 1));
        const uint32_t code = MPEG_GetBits(r, 3);
        if (code == 0) return MPEG_PICTURE_SKIPPED;  // a forbidden f code: no vector can be read
        // A code of 3 gives 2 residual bits and f = 4, so _MPEG_Vector keeps components within
        // -64..63.
        stream->forwardRSize = uint8_t(code - 1);
        stream->forwardF = 1 << stream->forwardRSize;
    }
    if (type == MPEG_PICTURE_B) {
        stream->fullPelBackward = uint8_t(MPEG_GetBits(r, 1));
        const uint32_t code = MPEG_GetBits(r, 3);
        if (code == 0) return MPEG_PICTURE_SKIPPED;
        stream->backwardRSize = uint8_t(code - 1);
        stream->backwardF = 1 << stream->backwardRSize;
    }
    stream->pictureExtra = MPEG_ReadExtraInfo(stream);
    _MPEG_ReadExtensionAndUserData(stream, &stream->pictureExtension, &stream->pictureUserData);
    // The first unlocked frame becomes the target; current stays null if there is none.
    stream->current = nullptr;
    for (auto& frame : stream->ring)
        if (frame && frame->lock == 0) {
            stream->current = frame.get();
            break;
        }
    // With -1, a first macroblock at address 0 is no gap, while one at address 2 makes 0 and 1
    // skipped macroblocks.
    stream->previousMbAddress = -1;
    return MPEG_HEADER_DONE;
}

int32_t MPEG_ParseSlice(MpegStream* stream)
{
    MpegReader& r = stream->reader;
    MPEG_Need(stream, 16);
    // Only the 24-bit prefix is skipped, because the start code's last byte is the slice's
    // vertical position.
    MPEG_SkipBits(r, 24);
    stream->sliceVerticalPosition = MPEG_GetBits(r, 8);
    stream->quantiserScale = MPEG_GetBits(r, 5);
    stream->sliceExtra = MPEG_ReadExtraInfo(stream);
    // Not even macroblock 0, whose predecessor would be -1, can follow directly on this address.
    stream->lastIntraAddress = -2;
    stream->previousRightForward = stream->previousDownForward = 0;
    stream->previousRightBackward = stream->previousDownBackward = 0;
    // One before the row's first macroblock, since MPEG_ParseMacroblock adds an increment:
    // position 3 with 22 columns gives 43, and an increment of 1 gives 44, the start of row 2.
    stream->mbAddress = int32_t((stream->sliceVerticalPosition - 1) * stream->mbColumns) - 1;
    // The DC value of mid-grey: the inverse transform gives (1024 + 4) >> 3 = 128.
    stream->dcPredictor[0] = stream->dcPredictor[1] = stream->dcPredictor[2] = 1024;
    return MPEG_HEADER_DONE;
}
