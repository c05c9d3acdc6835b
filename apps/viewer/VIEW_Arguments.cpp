// The viewing programs' command line.
#include "VIEW_Arguments.h"

#include <cerrno>
#include <cstdlib>

// "WxH" with both sides from 1 to VIEW_MAX_SIDE.
static bool _VIEW_ParseSize(const char* text, int* width, int* height)
{
    char* end = nullptr;
    errno = 0;
    const long w = std::strtol(text, &end, 10);
    if (end == text || (*end != 'x' && *end != 'X') || errno) return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    if (end == rest || *end != '\0' || errno) return false;
    if (w < 1 || h < 1 || w > VIEW_MAX_SIDE || h > VIEW_MAX_SIDE) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

int VIEW_ParseArguments(int argc, const char* const* argv, ViewOptions* options, std::string* error)
{
    ViewOptions parsed;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "-o" || word == "--output") {
            if (i + 1 >= argc) return *error = "the option -o needs a file name", 1;
            parsed.output = argv[++i];
        } else if (word == "--size") {
            if (i + 1 >= argc) return *error = "the option --size needs WxH", 1;
            if (!_VIEW_ParseSize(argv[++i], &parsed.width, &parsed.height))
                return *error = "bad size '" + std::string(argv[i]) + "': WxH, each from 1 to 8192", 1;
            parsed.sizeGiven = true;
        } else if (word == "--batch") {
            if (i + 1 >= argc) return *error = "the option --batch needs a script file", 1;
            parsed.batch = argv[++i];
        } else if (word == "--show") {
            parsed.show = true;
        } else if (word == "-h" || word == "--help") {
            parsed.help = true;
        } else if (word == "--version") {
            parsed.version = true;
        } else if (word.size() > 1 && word[0] == '-') {
            return *error = "unknown option '" + word + "'", 1;
        } else if (parsed.file.empty()) {
            parsed.file = word;
        } else {
            return *error = "more than one drawing given", 1;
        }
    }
    // Asked what the program is: the rest of the line does not matter.
    if (parsed.help || parsed.version) {
        *options = parsed;
        return 0;
    }
    if (parsed.file.empty()) return *error = "no drawing given", 1;
    // Without a picture to write the drawing can only be shown: whether a display is there is
    // for the program to find out.
    if (parsed.output.empty()) parsed.show = true;
    *options = parsed;
    return 0;
}
