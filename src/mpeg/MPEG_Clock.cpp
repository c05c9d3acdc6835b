/*
 * Times the display by the stream's pictureDue, in nanoseconds, where 0 means that no picture has
 * been timed yet. MPEG_AwaitPicture sleeps until that time and then moves it on by one interval,
 * so deadlines add up from intervals and not from wake-up times. MPEG_AwaitEnd waits out the last
 * interval and puts the 0 back, so the next picture starts a new count.
 */
#include "mpeg/MPEG_Clock.h"

#include "mpeg/MPEG_Stream.h"
#include "platform/kernel/KRN_Time.h"

namespace {

constexpr int64_t kNanosPerSecond = 1000000000;
constexpr int64_t kFallbackInterval = kNanosPerSecond / 25;

int64_t _MPEG_NowNanos() { return KRN_NowMicros() * 1000; }

// Sleeps until the stream's due time, in whole milliseconds rounded up.
void _MPEG_SleepUntilDue(const MpegStream* s)
{
    const int64_t now = _MPEG_NowNanos();
    if (s->pictureDue > now) KRN_SleepMillis(static_cast<uint32_t>((s->pictureDue - now + 999999) / 1000000));
}

}  // namespace

int64_t MPEG_PictureInterval(uint8_t pictureRateCode)
{
    // Pictures per second of the codes 1 to 8, as numerator and denominator (23.976 is 24000/1001).
    static const int64_t rates[8][2] = {{24000, 1001}, {24, 1},      {25, 1}, {30000, 1001},
                                        {30, 1},       {50, 1},      {60000, 1001}, {60, 1}};
    if (pictureRateCode < 1 || pictureRateCode > 8) return kFallbackInterval;
    const int64_t* rate = rates[pictureRateCode - 1];
    // Multiplying before dividing keeps the fraction: code 1 gives 1000000000 * 1001 / 24000 =
    // 41708333.
    return kNanosPerSecond * rate[1] / rate[0];
}

void MPEG_AwaitPicture(MpegStream* s)
{
    const int64_t interval = MPEG_PictureInterval(s->pictureRate);
    const int64_t now = _MPEG_NowNanos();
    if (s->pictureDue == 0 || now - s->pictureDue > interval) s->pictureDue = now;
    else _MPEG_SleepUntilDue(s);
    s->pictureDue += interval;
}

void MPEG_AwaitEnd(MpegStream* s)
{
    if (s->pictureDue != 0) _MPEG_SleepUntilDue(s);
    s->pictureDue = 0;
}
