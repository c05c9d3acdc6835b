/*
 * Answers wall time, ticks and sleeps either from the system clocks or from the hook held in
 * KRN_State, which the calls look up afresh each time. KRN_NowMicros is the base: KRN_LocalNow and
 * KRN_GetTimeOfDay split its microseconds into seconds, and KRN_LocalTime turns seconds into
 * calendar fields. Ticks come from a separate steady clock unless a hook is installed.
 */
#include "platform/kernel/KRN_Time.h"

#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/kernel/KRN_State.h"


void KRN_SetClockHook(KrnClockNow now, KrnClockSleep sleep, void* data)
{
    KRN_State().clockNow = now;
    // Without a now function, sleep and data are dropped too, so no half-installed hook remains.
    KRN_State().clockSleep = now ? sleep : nullptr;
    KRN_State().clockData = now ? data : nullptr;
}

bool KRN_ClockHooked() { return KRN_State().clockNow != nullptr; }

int64_t KRN_NowMicros()
{
    if (KRN_State().clockNow)
        return KRN_State().clockNow(KRN_State().clockData);
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// Rounds towards minus infinity, where plain division rounds towards zero: -1 / 1000000 gives -1
// here, which leaves 999999 microseconds for times before 1970.
static int64_t _KRN_FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int KRN_LocalTime(int64_t seconds, std::tm* out)
{
    if (!out)
        return 1;
    std::time_t value = static_cast<std::time_t>(seconds);
    return ::localtime_r(&value, out) ? 0 : 1;
}

int KRN_LocalNow(std::tm* out) { return KRN_LocalTime(_KRN_FloorDiv(KRN_NowMicros(), 1000000), out); }

int KRN_GetTimeOfDay(int64_t* seconds, int32_t* micros, int32_t* minutesWest, int32_t* daylightSaving)
{
    int64_t now = KRN_NowMicros();
    int64_t whole = _KRN_FloorDiv(now, 1000000);
    if (seconds)
        *seconds = whole;
    if (micros)
        *micros = static_cast<int32_t>(now - whole * 1000000);
    if (minutesWest || daylightSaving) {
        std::tm local{};
        KRN_LocalTime(whole, &local);
        // tm_gmtoff counts seconds east of Greenwich, hence the sign change: 3600 becomes -60.
        if (minutesWest)
            *minutesWest = static_cast<int32_t>(-local.tm_gmtoff / 60);
        if (daylightSaving)
            *daylightSaving = local.tm_isdst > 0 ? 1 : 0;
    }
    return 0;
}

uint32_t KRN_TickMillis()
{
    if (KRN_State().clockNow)
        return static_cast<uint32_t>(_KRN_FloorDiv(KRN_State().clockNow(KRN_State().clockData), 1000));
    using namespace std::chrono;
    // Keeping the low 32 bits makes the count wrap after about 49.7 days.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void KRN_SleepMillis(uint32_t millis)
{
    if (KRN_State().clockNow) {
        if (KRN_State().clockSleep)
            KRN_State().clockSleep(KRN_State().clockData, millis);
        return;  // a virtual clock without a sleep slot does not wait in real time either
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(millis));
}
