// "animate": moves sheets of the target window along absolute or relative offset pairs in timed
// frames.
#include <vector>

#include "commands/handlers/OPT_ValuePrompt.h"
#include "commands/handlers/ZC_Animation.h"
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"

namespace {

constexpr double kOffsetLimit = 500000.0;
constexpr double kLongestSeconds = 20.0;
constexpr double kDefaultSeconds = 2.0;
constexpr double kShortestSeconds = 0.1;

// Pairs of the two options, read again and again until one is missing or refused.
std::vector<DidPair> _ZLCMD_Pairs(ZI_Window* window, const char* xName, const char* yName, int minimum, int* count,
                                  char** words) {
    std::vector<DidPair> pairs;
    // A pair counts only when both halves were read: xoffset 10, yoffset 5 and then xoffset 20
    // without a yoffset give the single pair (10, 5). ZC_ANIMATE_MAX_PAIRS ends the loop however
    // many options follow.
    while (pairs.size() < ZC_ANIMATE_MAX_PAIRS) {
        double x = 0.0, y = 0.0;
        if (!OPT_ScalarOrPrompt(window, &x, xName, minimum, -kOffsetLimit, kOffsetLimit, nullptr, nullptr, 0, count,
                                words) ||
            !OPT_ScalarOrPrompt(window, &y, yName, minimum, -kOffsetLimit, kOffsetLimit, nullptr, nullptr, 0, count,
                                words))
            break;
        pairs.push_back(DidPair{static_cast<float>(x), static_cast<float>(y)});
    }
    return pairs;
}

}  // namespace

int ZLCMD_Animate(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    if (!ZC_TargetWindow("ZLCMD_Animate", &window, nullptr)) return 0;
    std::vector<std::string> names;
    std::string name;
    while (names.size() < ZC_ANIMATE_MAX_SHEETS &&
           OPT_StringOrPrompt(window, &name, OPT_TEXT_ROOM, "sheet", 1, nullptr, nullptr, 0, &count, words))
        names.push_back(name);
    const std::vector<DidPair> absolute = _ZLCMD_Pairs(window, "xoffset", "yoffset", 1, &count, words);
    const std::vector<DidPair> relative = _ZLCMD_Pairs(window, "rxoffset", "ryoffset", 2, &count, words);
    // Absolute and relative pairs cannot be mixed, since one flag passed to ZC_Animate covers the
    // whole row of pairs.
    if (!absolute.empty() && !relative.empty()) return 0;
    double duration = kDefaultSeconds;
    // The default is set again on failure, so it holds whatever the reader left in duration.
    if (!OPT_ScalarOrPrompt(window, &duration, "duration", 1, 0.0, kLongestSeconds, nullptr, nullptr, 0, &count, words))
        duration = kDefaultSeconds;
    // The option accepts 0, but the animation gets at least a tenth of a second: 0 and 0.05 both
    // become 0.1.
    if (duration <= kShortestSeconds) duration = kShortestSeconds;
    const std::vector<DidPair>& pairs = relative.empty() ? absolute : relative;
    if (pairs.empty() || names.empty()) return 0;
    std::vector<char*> sheetNames;
    // The pointers lead into the strings of names, which must neither change nor go away before
    // ZC_Animate returns.
    for (std::string& sheet : names) sheetNames.push_back(sheet.data());
    ZC_Animate(window, sheetNames.data(), static_cast<int>(sheetNames.size()), duration, pairs.data(),
               static_cast<int>(pairs.size()), relative.empty() ? 0 : 1);
    return 1;
}
