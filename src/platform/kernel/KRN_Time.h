// Time: the wall clock, a monotonic tick count and sleeping, all of which a test (or the user
// module's virtual clock) can take over through one hook, so that timed behaviour runs without
// waiting and gives the same answers every run.
#pragma once

#include <cstdint>
#include <ctime>

// The clock hook: now answers the current time in microseconds since 1970-01-01 UTC; sleep (may
// be null) is called instead of really sleeping, and is expected to advance the hook's clock.
typedef int64_t (*KrnClockNow)(void* data);                   // current time, microseconds since 1970
typedef void (*KrnClockSleep)(void* data, uint32_t millis);   // a sleep of that many milliseconds

// Installs the hook (now null: back to the system clock). The data pointer is handed to both.
void KRN_SetClockHook(KrnClockNow now, KrnClockSleep sleep, void* data);
bool KRN_ClockHooked();                                        // true while a hook is installed

int64_t KRN_NowMicros();                                       // wall clock, microseconds since 1970
// Seconds since 1970 and microseconds; minutes west of Greenwich and the daylight-saving flag
// of the local zone at that time. Any out-parameter may be null. Answers 0.
int KRN_GetTimeOfDay(int64_t* seconds, int32_t* micros, int32_t* minutesWest, int32_t* daylightSaving);
int KRN_LocalTime(int64_t seconds, std::tm* out);             // the local calendar time of seconds: 0, or 1
int KRN_LocalNow(std::tm* out);                               // the local calendar time now: 0, or 1
uint32_t KRN_TickMillis();                                    // milliseconds from an arbitrary start (wraps), never backwards
void KRN_SleepMillis(uint32_t millis);                        // sleeps (through the hook when one is installed)
