// The player's clock: with MPEG_FLAG_PACED the pictures are shown at the picture rate of the
// stream's sequence header, as its maker meant them to be seen, instead of as fast as they
// decode.
#pragma once

#include <cstdint>

struct MpegStream;

// Nanoseconds between two pictures at the rate of the picture rate code (fine enough that the
// rates of 1001ths do not drift); a code the standard does not define (0, 9 to 15: a damaged
// header) counts as 25 pictures a second.
int64_t MPEG_PictureInterval(uint8_t pictureRateCode);
// Waits until the picture about to be shown is due: the first one at once, each further one an
// interval after the one before. A player that has fallen more than an interval behind shows the
// picture at once and counts on from there rather than hurrying to catch up.
void MPEG_AwaitPicture(MpegStream* stream);
// After the last picture: waits until its interval is over, so that a stream lasts its length.
void MPEG_AwaitEnd(MpegStream* stream);
