/*
 * Looks up environment variables and substitutes them into texts and paths, building each
 * expansion in a string before handing it out. UTIL_GetEnv answers from one shared string that its
 * next successful lookup overwrites; the two expanders call KRN_GetEnv directly and leave that
 * string alone. Substituted values are not scanned again, so a "$" inside a value stays as it is.
 */
#include "foundation/UTIL_Env.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/kernel/KRN_System.h"

// The last value looked up, kept whole (no length limit).
static std::string _UTIL_EnvValue;

const char* UTIL_GetEnv(const char* name)
{
    const char* value = KRN_GetEnv(name);
    if (!value)
        return nullptr;
    _UTIL_EnvValue.assign(value);
    return _UTIL_EnvValue.c_str();
}

static bool _UTIL_NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
static bool _UTIL_NamePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

int UTIL_ExpandEnvVars(const char* text, const char* defaultValue, char** out)
{
    if (!out)
        return 1;
    *out = nullptr;
    if (!text)
        return 1;
    std::string result;
    for (const char* p = text; *p;) {
        if (*p != '$') {
            result += *p++;
            continue;
        }
        if (p[1] == '$') {
            result += '$';
            p += 2;
        } else if (_UTIL_NameStart(p[1])) {
            // The name ends at the first character that cannot belong to it. With X unset, "$X-1"
            // gives "d-1" for a default of "d" and stays "$X-1" for a null default; an empty
            // default removes the reference.
            const char* start = p + 1;
            const char* end = start;
            while (_UTIL_NamePart(*end))
                ++end;
            std::string name(start, end);
            const char* value = KRN_GetEnv(name.c_str());
            if (value)
                result += value;
            else if (defaultValue)
                result += defaultValue;
            else
                result.append(p, end);
            p = end;
        } else if (p[1] == '\0') {
            result += '$';
            ++p;
        } else {
            result += p[0];
            result += p[1];
            p += 2;
        }
    }
    char* copy = static_cast<char*>(std::malloc(result.size() + 1));
    if (!copy)
        return 1;
    std::memcpy(copy, result.c_str(), result.size() + 1);
    *out = copy;
    return 0;
}

int UTIL_ExpandPathVars(const char* path, int /*ignored*/, char* out, size_t outSize, int* flag)
{
    if (flag)
        *flag = 0;
    if (!path || !out || outSize == 0)
        return 0;
    // The output is emptied before the path is read, so the two must not share memory.
    out[0] = '\0';
    std::string result;
    bool expanded = std::strchr(path, '$') != nullptr;
    if (!expanded) {
        result = path;
    } else {
        for (const char* p = path; *p;) {
            const char* dollar = std::strchr(p, '$');
            if (!dollar) {
                result += p;
                break;
            }
            result.append(p, dollar);
            // The name ends at either separator: the system's paths are written with "\".
            const char* end = dollar + 1;
            // Only a separator ends the name here, so "$A.b/c" looks up "A.b", where
            // UTIL_ExpandEnvVars would look up "A". If that is unset, the result is "./c".
            while (*end && *end != '/' && *end != '\\')
                ++end;
            std::string name(dollar + 1, end);
            const char* value = KRN_GetEnv(name.c_str());
            result += value ? value : ".";
            p = end;
        }
    }
    if (result.size() + 1 > outSize)
        return 0;
    std::memcpy(out, result.c_str(), result.size() + 1);
    return expanded ? 1 : 0;
}
