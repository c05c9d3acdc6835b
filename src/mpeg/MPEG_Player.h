// The MPEG-1 video player: decodes a video elementary stream from a file and shows its pictures,
// one after the other and in display order, inside a rectangle of a drawing device.
//
// Calling order: MPEG_Open, MPEG_SetFlags (optional), MPEG_SetDisplay, MPEG_Play, MPEG_Finish,
// MPEG_Close; MPEG_ErrorText gives the text of a non-zero result. Playback is synchronous: the
// whole sequence is decoded and shown inside MPEG_Play, as fast as it decodes, or with
// MPEG_FLAG_PACED at the stream's own picture rate. Each picture drawn is flushed to its device,
// so that it reaches the screen as it is drawn.
// Results: 0 success, 1 out of memory, MPEG_ERR_* with the texts of MpegErrorTable.
#pragma once

#include <cstdint>

struct DidDevice;
struct MpegStream;
struct MpegFrame;

// Error codes of the player; their texts are in MpegErrorTable.
enum MpegError : int32_t {
    MPEG_OK = 0,
    MPEG_ERR_MEMORY = 1,        // out of memory (no text)
    MPEG_ERR_OPEN = 10000,      // the file cannot be opened
    MPEG_ERR_NOT_MPEG = 10001,  // the first start code is not a sequence header
    MPEG_ERR_COLORMAP = 10002,  // the display device gives no colour map
    MPEG_ERR_CORRUPT = 10003,   // coefficient index beyond 63, a code that is no code, a bad size
    MPEG_ERR_ADDRESS = 10004,   // macroblock address beyond the picture, or a picture refused
};

// Flag bits of MPEG_SetFlags.
enum MpegFlag : uint32_t {
    MPEG_FLAG_SKIP_P = 1,     // skip P pictures
    MPEG_FLAG_SKIP_B = 2,     // skip B pictures
    MPEG_FLAG_LOOP = 64,      // start again at the end of the sequence
    MPEG_FLAG_FIT = 128,      // scale each frame to fit the target rectangle
    MPEG_FLAG_PACED = 256,    // show the pictures at the picture rate of the sequence header
};

// One row of the player's error table.
struct MpegErrorEntry {
    int32_t code;
    const char* text;
};
extern const MpegErrorEntry MpegErrorTable[5];

// Opens the file and parses its first sequence header; 0 with *stream set, else 1, 10000, 10001
// or the header's failure code with *stream null.
int32_t MPEG_Open(const char* path, MpegStream** stream);
// ORs flag bits (MpegFlag) into the stream's flags.
void MPEG_SetFlags(MpegStream* stream, uint32_t bits);
// Records the device, its colour map and the target rectangle (device pixels), then sets up the
// dither (type 12 when negative); 0, 10002 without colour map, 1 when tables cannot be made.
int32_t MPEG_SetDisplay(MpegStream* stream, DidDevice* device, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t ditherType);
// Decodes and shows the whole sequence; 0 at the sequence end, else 1, 10003 or 10004. The
// reserved word is not used.
int32_t MPEG_Play(MpegStream* stream, int32_t reserved);
// Does nothing; 0.
int32_t MPEG_Finish(MpegStream* stream);
// Closes the file and releases the stream and all it owns; null is ignored.
void MPEG_Close(MpegStream* stream);
// The text of an error code, or null.
const char* MPEG_ErrorText(int32_t code);

// Called with each picture in display order, after it was drawn (the decoding tool and the tests
// take the planes from here). The frame is valid during the call only; a sink that answers false
// ends the play there (MPEG_Play answers 0).
using MpegFrameSink = bool (*)(void* context, const MpegStream* stream, const MpegFrame* frame);
void MPEG_SetFrameSink(MpegStream* stream, MpegFrameSink sink, void* context);

// Picture size of the current sequence header, in pixels, and the macroblock-aligned width.
uint32_t MPEG_GetWidth(const MpegStream* stream);
uint32_t MPEG_GetHeight(const MpegStream* stream);
uint32_t MPEG_GetAlignedWidth(const MpegStream* stream);
// Planes of a frame at the macroblock-aligned size: 0 luminance, 1 Cb, 2 Cr.
const uint8_t* MPEG_GetPlane(const MpegFrame* frame, int32_t plane);
