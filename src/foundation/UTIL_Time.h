// Time and date texts. The time comes from the platform's clock (which tests can take over).
#pragma once

#include <cstdint>

// Seconds since 1970 and microseconds (whole milliseconds, as the platform's clock gives them).
struct UtilTimeValue {
    int64_t seconds;       // seconds since 1970-01-01 UTC
    int32_t microseconds;  // the platform's milliseconds times 1000
};
// The local zone.
struct UtilTimeZone {
    int32_t minutesWest;   // minutes west of Greenwich
    int32_t daylight;      // 1 while daylight-saving time is in force
};

int UTIL_GetTimeOfDay(UtilTimeValue* time, UtilTimeZone* zone);  // 0; either out-parameter may be null
int UTIL_TimeSeconds(double* seconds);                            // 1 with seconds + microseconds * 1e-6; 0 (and 0.0) on failure
char* UTIL_DateString();   // a new (malloc) "month/day/yy" text, years since 1900 with "%2d" (2026: "126"); null on failure
char* UTIL_TimeString();   // a new (malloc) "hh:mm:ss" text with leading zeros; null on failure
