// The connection toolkit's log: leveled lines on standard error, one argument each.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/api/API_Connection.h"

// The stream of a descriptor: only standard output and standard error carry the log.
static std::FILE* _API_StreamOf(int descriptor)
{
    if (descriptor == 1) return stdout;
    if (descriptor == 2) return stderr;
    return nullptr;
}

// One conversion of the argument as printf would write it; other conversions print as written.
static void _API_Convert(std::string& out, char conversion, const ApiLogArgument& a)
{
    char text[64];
    switch (conversion) {
    case 'c': out += char(a.kind == ApiLogArgument::Int ? a.i : 0); return;
    case 'd':
        std::snprintf(text, sizeof text, "%ld", a.kind == ApiLogArgument::Int ? a.i : long(a.d));
        out += text;
        return;
    case 'f':
        std::snprintf(text, sizeof text, "%f", a.kind == ApiLogArgument::Real ? a.d : double(a.i));
        out += text;
        return;
    case 's': out += (a.kind == ApiLogArgument::Text && a.s) ? a.s : "(null)"; return;
    default: out += '%'; out += conversion; return;
    }
}

void API_LogPrintf(int descriptor, const char* format, ApiLogArgument argument)
{
    std::FILE* stream = _API_StreamOf(descriptor);
    if (!stream || !format) return;
    constexpr size_t kLineLimit = 1023;
    std::string line;
    for (const char* p = format; *p && line.size() < kLineLimit; ++p) {
        if (*p == '%' && p[1]) _API_Convert(line, *++p, argument);
        else line += *p;
    }
    if (line.size() > kLineLimit) line.resize(kLineLimit);
    std::fputs(line.c_str(), stream);
    std::fflush(stream);
}

void API_Log(int level, const char* format, ApiLogArgument argument)
{
    if (level > API_LOG_THRESHOLD || !format) return;
    if (errno != 0) {
        const std::string combined = std::string(format) + "  : ErrorMsg = (" + std::strerror(errno) + ")\n";
        API_LogPrintf(2, combined.c_str(), argument);
    } else {
        API_LogPrintf(2, format, argument);
    }
    errno = 0;
}
