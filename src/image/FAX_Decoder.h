// CCITT run-length decoding: modified Huffman, T.4 one- and two-dimensional, T.6.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Coding modes of a decoder.
enum FaxMode : int32_t {
    FAX_MODE_MH = 0,    // modified Huffman, every row starts on a byte
    FAX_MODE_T4_1D = 1, // T.4 one-dimensional rows after EOL codes
    FAX_MODE_T6 = 2,    // T.6 two-dimensional rows
    FAX_MODE_T4_2D = 3, // T.4 rows after EOL codes with a tag bit (1 one-, 0 two-dimensional)
};

// Number of decoders that can be open at the same time.
constexpr int32_t FAX_SLOT_COUNT = 3;

// One open decoder.
struct FaxDecoder {
    int32_t mode = 0;                 // FaxMode
    uint32_t width = 0;               // row width in pixels
    uint32_t bitPosition = 0;         // bits of the current input byte already consumed
    std::vector<uint32_t> current;    // changing elements of the row being decoded (the end of
                                      // each run, white first, at most the width); grows with
                                      // the runs decoded, up to width + 1 and three sentinels
    std::vector<uint32_t> reference;  // changing elements of the row above (2-D modes) and
                                      // three sentinels at the width
    uint32_t referenceCount = 0;      // changing elements held, sentinels not counted
};

// Opens a decoder in a mode for rows of width pixels; its slot 0-2, or -1 when all slots are
// in use, the mode is unknown or memory runs out.
int32_t FAX_OpenDecoder(int32_t mode, uint32_t width);
// Frees a decoder and empties its slot; a number outside 0-2 or an empty slot is ignored.
void FAX_CloseDecoder(int32_t slot);
// Decodes rows rows from the length bytes at in (starting at the kept bit position) into out,
// (width + 7) / 8 bytes per row, white as 1 bits; the whole bytes consumed, or -1 for an
// invalid code, data that ends inside a row, a row of too many runs or an empty slot (the row
// that fails may be left partly written).
int32_t FAX_DecodeRows(int32_t slot, uint32_t rows, uint8_t* out, const uint8_t* in,
                       uint32_t length);
// As FAX_DecodeRows, for a bitonal image: rows stride bytes apart, black as 1 bits (the padding
// bits of each row too); true when every row decoded. A row that does not decode may be left
// partly written.
bool FAX_DecodeRowsBlack(int32_t slot, uint32_t rows, uint8_t* out, size_t stride,
                         const uint8_t* in, uint32_t length);

// Bit stream over coded data of known length, most significant bit first.
struct FaxBitReader {
    const uint8_t* data;  // first byte
    uint32_t length;      // bytes available
    uint32_t bytePos;     // current byte
    uint32_t bitPos;      // bits of the current byte consumed (0-7)
};

// Skips an EOL code (11 or more zero bits and a 1); true when one was there.
bool FAX_FindEOL(FaxBitReader* reader);
// Decodes one row of run codes into the decoder's current row; the run count or -1 (throws
// std::bad_alloc when the run store cannot grow; FAX_DecodeRows answers -1 for it).
int32_t FAX_Decode1DRow(FaxDecoder* decoder, FaxBitReader* reader);
// Decodes one two-dimensional row against the reference row; the run count or -1 (throws
// std::bad_alloc as above).
int32_t FAX_Decode2DRow(FaxDecoder* decoder, FaxBitReader* reader);
// Writes runs as packed bits of one row (white 1, black 0, most significant bit first).
void FAX_RunsToBits(const uint32_t* runs, int32_t count, uint32_t width, uint8_t* row);
