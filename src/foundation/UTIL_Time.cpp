/*
 * Reads the platform's clock and gives the time as a seconds and microseconds pair, as a double,
 * or as newly allocated date and time texts.
 */
#include "foundation/UTIL_Time.h"

#include <cstdio>
#include <ctime>

#include "foundation/UTIL_String.h"
#include "platform/kernel/KRN_Time.h"

int UTIL_GetTimeOfDay(UtilTimeValue* time, UtilTimeZone* zone)
{
    int64_t seconds = 0;
    int32_t micros = 0;
    int32_t minutesWest = 0;
    int32_t daylightSaving = 0;
    KRN_GetTimeOfDay(&seconds, &micros, &minutesWest, &daylightSaving);
    if (time) {
        time->seconds = seconds;
        // Integer division drops what lies below a millisecond: 123456 becomes 123000.
        time->microseconds = micros / 1000 * 1000;
    }
    if (zone) {
        zone->minutesWest = minutesWest;
        zone->daylight = daylightSaving;
    }
    return 0;
}

int UTIL_TimeSeconds(double* seconds)
{
    if (!seconds)
        return 0;
    UtilTimeValue now;
    if (UTIL_GetTimeOfDay(&now, nullptr) != 0) {
        *seconds = 0.0;
        return 0;
    }
    *seconds = static_cast<double>(now.seconds) + now.microseconds * 1e-6;
    return 1;
}

char* UTIL_DateString()
{
    std::tm local{};
    if (KRN_LocalNow(&local) != 0)
        return nullptr;
    char text[64];
    // tm_mon counts from 0, so January needs the + 1 to print as 1.
    std::snprintf(text, sizeof text, "%d/%d/%2d", local.tm_mon + 1, local.tm_mday, local.tm_year);
    return UTIL_StrDup(text);
}

char* UTIL_TimeString()
{
    std::tm local{};
    if (KRN_LocalNow(&local) != 0)
        return nullptr;
    char text[16];
    std::snprintf(text, sizeof text, "%2d:%2d:%2d", local.tm_hour, local.tm_min, local.tm_sec);
    // "%2d" pads with blanks, which become zeros here: " 9: 5: 7" turns into "09:05:07".
    for (char* p = text; *p; ++p)
        if (*p == ' ')
            *p = '0';
    return UTIL_StrDup(text);
}
