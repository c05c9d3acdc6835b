// "openurl": maps a URL to a file on the current drive and opens it as the only hotspot sheet of
// the current window.
#include <string>
#include <vector>

#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "platform/kernel/KRN_Path.h"
#include "zc/state/ZC_Globals.h"

// The length of the site address in front of every URL the drawings link to; what it holds is
// not looked at.
static constexpr size_t _RTCMD_SiteLength = 24;
static constexpr size_t _RTCMD_PathMax = 255;

int OpenUrlAsHotspotSheet(BshInterpreter* interpreter, const std::string& url) {
    std::string rest = url.size() > _RTCMD_SiteLength ? url.substr(_RTCMD_SiteLength) : std::string();
    for (char& c : rest)
        if (c == '/') c = '\\';
    const size_t slash = rest.rfind('\\');
    const std::string sheet = slash == std::string::npos ? std::string() : rest.substr(slash + 1);
    const std::string path = std::string(1, char('A' + KRN_CurrentDrive() - 1)) + ":\\" + rest;
    if (path.size() > _RTCMD_PathMax) {
        ZC_CommandDiagnostic("OpenUrlAsHotspotSheet", "URL path too long");
        return 0;
    }
    // Both commands act on the current window of whoever runs "openurl"; the words reach them
    // as they are, so a URL in a drawing can never become a command of its own.
    ZC_RunCommandWords(interpreter, {"closesheet", "-all"});
    std::vector<std::string> open{"opencgm", "-file", path, "-type", "hotspot"};
    if (!sheet.empty()) open.insert(open.end(), {"-sheet", sheet});
    ZC_RunCommandWords(interpreter, open);
    return 1;
}

int RTCMD_OpenUrl(BshInterpreter* interpreter, int count, char** words) {
    if (count < 2 || !words || !words[1]) {
        ZC_CommandDiagnostic("RTCMD_OpenUrl", "No URL given");
        return 1;
    }
    OpenUrlAsHotspotSheet(interpreter, words[1]);
    return 1;
}
