// The player's records: the stream record MpegStream with its reader, header, macroblock and
// block state, and the decoded picture MpegFrame of the ring of five. Only the player's own
// sources and its tests look inside them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mpeg/MPEG_Player.h"

struct ColorMap;
struct RasterImage;

// Sizes of the bit buffer: 20,000 words, at most 19,999 of them filled by one refill.
constexpr uint32_t MPEG_BUFFER_WORDS = 20000;
constexpr uint32_t MPEG_REFILL_WORDS = 19999;
// Zero bytes kept behind the valid data, so that a look ahead never leaves the buffer.
constexpr uint32_t MPEG_GUARD_BYTES = 4096;
// Bytes the reader makes available before a macroblock or a block (more than any one needs).
constexpr uint32_t MPEG_BLOCK_BYTES = 400;
// No quantiser scale (it has five bits).
constexpr uint32_t MPEG_NO_SCALE = 0xFFFFFFFF;
// Frames of the ring and lock bits.
constexpr int32_t MPEG_RING_SIZE = 5;
constexpr uint32_t MPEG_LOCK_PAST = 2;
constexpr uint32_t MPEG_LOCK_FUTURE = 4;
// Picture coding types.
enum MpegPictureType : uint8_t { MPEG_PICTURE_I = 1, MPEG_PICTURE_P = 2, MPEG_PICTURE_B = 3, MPEG_PICTURE_D = 4 };
// Start codes.
enum MpegStartCode : uint32_t {
    MPEG_PICTURE_START = 0x00000100,
    MPEG_SLICE_FIRST = 0x00000101,
    MPEG_SLICE_LAST = 0x000001AF,
    MPEG_USER_DATA_START = 0x000001B2,
    MPEG_SEQUENCE_START = 0x000001B3,
    MPEG_EXTENSION_START = 0x000001B5,
    MPEG_SEQUENCE_END = 0x000001B7,
    MPEG_GOP_START = 0x000001B8,
};

// A buffer released with free(); the planes are zeroed by calloc so that a picture decoded from
// a reference that was never written reads black, not stale memory.
struct MpegFreeDeleter {
    void operator()(uint8_t* p) const;
};
using MpegBuffer = std::unique_ptr<uint8_t[], MpegFreeDeleter>;

// One decoded picture at the macroblock-aligned size.
struct MpegFrame {
    MpegBuffer luminance;   // width x height
    MpegBuffer cb;          // (width x height) / 4, the plane of block 4
    MpegBuffer cr;          // (width x height) / 4, the plane of block 5
    MpegBuffer display;     // dithered pixels, sized for the dither type by MPEG_SetDisplay
    size_t displayBytes = 0;
    uint32_t lock = 0;      // MPEG_LOCK_PAST, MPEG_LOCK_FUTURE or 0 (free)
};

// The bit reader: the stream's bytes in a buffer refilled from the file, read most significant
// bit first. The reader is the stream's own, so two streams never share registers.
struct MpegReader {
    std::vector<uint8_t> buffer;  // MPEG_BUFFER_WORDS x 4 bytes plus the zero guard
    size_t bitPosition = 0;       // next unread bit, counted from the buffer's start
    size_t validBytes = 0;        // bytes of file data (and the appended end code) in the buffer
    uint64_t fileBytes = 0;       // bytes read from the file so far
    bool endAppended = false;     // the sequence end code after the last data is in the buffer
};

struct MpegStream {
    // 1-5: flags, file and restart.
    uint32_t flags = 0;
    std::string path;
    FILE* file = nullptr;
    bool endOfData = false;
    // 6-11: dither and colour set-up.
    int32_t ditherType = 0;
    int32_t levelCounts[3] = {8, 4, 4};     // luminance, Cb, Cr
    std::vector<uint8_t> refreshFlags;      // one per macroblock, dither type 13 only
    MpegReader reader;
    std::vector<int32_t> levelValues[3];
    uint8_t pixelTable[256] = {};
    // 12: sequence values.
    uint32_t width = 0, height = 0;
    uint32_t mbRows = 0, mbColumns = 0;
    uint8_t aspectRatio = 0, pictureRate = 0;
    uint32_t bitRate = 0, vbvBufferSize = 0;
    uint8_t constrained = 0;
    uint8_t intraMatrix[64] = {};
    uint8_t nonIntraMatrix[64] = {};
    std::vector<uint8_t> sequenceExtension, sequenceUserData;
    // 13: group of pictures values.
    uint8_t dropFrame = 0, hours = 0, minutes = 0, seconds = 0, pictures = 0, closedGop = 0, brokenLink = 0;
    std::vector<uint8_t> gopExtension, gopUserData;
    // 14: picture values.
    uint32_t temporalReference = 0;
    uint8_t pictureType = 0;
    uint32_t vbvDelay = 0;
    uint8_t fullPelForward = 0, forwardRSize = 0;
    int32_t forwardF = 1;
    uint8_t fullPelBackward = 0, backwardRSize = 0;
    int32_t backwardF = 1;
    std::vector<uint8_t> pictureExtra, pictureExtension, pictureUserData;
    // 15: slice values.
    uint32_t sliceVerticalPosition = 0;
    uint32_t quantiserScale = 1;
    std::vector<uint8_t> sliceExtra;
    // 16: macroblock state.
    int32_t mbAddress = -1, previousMbAddress = -1;
    int32_t mbRow = 0, mbColumn = 0;  // of mbAddress, while a macroblock is reconstructed
    int32_t motionHForward = 0, motionHForwardR = 0, motionVForward = 0, motionVForwardR = 0;
    int32_t motionHBackward = 0, motionHBackwardR = 0, motionVBackward = 0, motionVBackwardR = 0;
    int32_t codedBlockPattern = 0;
    bool intra = false;
    bool previousForward = false, previousBackward = false;
    int32_t lastIntraAddress = -2;
    int32_t previousRightForward = 0, previousDownForward = 0;
    int32_t previousRightBackward = 0, previousDownBackward = 0;
    // 17: block state.
    alignas(16) int16_t block[64] = {};
    int16_t dcPredictor[3] = {1024, 1024, 1024};
    // The quantiser scale times the intra (0) and non-intra (1) matrix, in scan order, for the
    // scale they were made for (MPEG_NO_SCALE: to be made); a new matrix clears the scale.
    uint16_t scanQuant[2][64] = {};
    uint32_t scanQuantScale[2] = {MPEG_NO_SCALE, MPEG_NO_SCALE};
    bool scanQuantSmall[2] = {};  // an entry below 8: a level can dequantise to 0
    bool scanQuantLarge[2] = {};  // a level of the one-step look-up can dequantise past 2047
    // 19-20: references and ring.
    MpegFrame* past = nullptr;
    MpegFrame* future = nullptr;
    MpegFrame* current = nullptr;
    std::unique_ptr<MpegFrame> ring[MPEG_RING_SIZE];
    // 21: crop table (entry for 0 at 384).
    uint8_t crop[1024] = {};
    // 22: display target.
    ColorMap* colorMap = nullptr;
    DidDevice* device = nullptr;
    int32_t targetX = 0, targetY = 0, targetWidth = 0, targetHeight = 0;
    RasterImage* displayImage = nullptr;
    bool displaySet = false;
    // 23: error rows of the error-diffusion dithers, sized for errorRowWidth.
    std::vector<int32_t> errorRows[10];
    uint32_t errorRowWidth = 0;
    // Sink of the pictures in display order.
    MpegFrameSink sink = nullptr;
    void* sinkContext = nullptr;
    bool stopRequested = false;  // the sink asked the play to end
    // With MPEG_FLAG_PACED: when the next picture is due (nanoseconds of the kernel's clock), 0
    // before the first.
    int64_t pictureDue = 0;
};

// Allocates a frame at the stream's macroblock-aligned size with its display buffer sized for
// the dither type; 0 or 1.
int32_t MPEG_NewFrame(MpegStream* stream, std::unique_ptr<MpegFrame>* out);
// Releases a frame.
void MPEG_FreeFrame(std::unique_ptr<MpegFrame>* frame);
// Display-buffer bytes per frame for the stream's dither type.
size_t MPEG_DisplayBytes(const MpegStream* stream);
// Dithers the current frame, shows it or moves the references (display order).
void MPEG_PictureDone(MpegStream* stream);
// Hands the frame being shown to the frame sink.
void MPEG_NotifySink(MpegStream* stream);
