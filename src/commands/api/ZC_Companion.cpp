// The companion program on its two pipes, and the window-changed notice that goes with the links.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/api/SREAD_Reader.h"
#include "commands/api/ZC_ApiLinks.h"
#include "foundation/UTIL_Env.h"
#include "platform/kernel/KRN_Descriptor.h"
#include "platform/kernel/KRN_Process.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

namespace {

// The channel: the companion's pipes and the reader of the lines it sends.
struct Companion {
    KrnProcess process;
    SocketReader* reader = nullptr;
    bool ended = false;              // its output has ended: it is gone
};

Companion companion;

bool _ZC_ChannelOpen() { return companion.process.fromChild >= 0 && companion.process.toChild >= 0; }

void _ZC_CloseChannel()
{
    SREAD_Destroy(companion.reader);
    companion.reader = nullptr;
    KRN_ProcessClose(&companion.process);
    // Asked to leave by "exit" and by the end of its input; one that stays a while is ended.
    constexpr int kLeaveMillis = 1000;
    if (companion.process.pid > 0 && KRN_ProcessWaitFor(&companion.process, kLeaveMillis) == -1) {
        KRN_ProcessKill(&companion.process);
        KRN_ProcessWait(&companion.process, true);
    }
    companion = Companion{};
}

// "$DROVANE/<folder>/karvelin-cmdln": only the installation is searched, so that a program planted
// in the working folder is never started.
std::string _ZC_CompanionPath()
{
    const char* home = UTIL_GetEnv("DROVANE");
    if (!home || !*home) return "";
    const char* folder = ZC_GetApplicationKind() == 0 ? "author" : "runtime";
    return std::string(home) + "/" + folder + "/" + ZC_COMPANION_PROGRAM;
}

}  // namespace

int StartCommandLineProcess(ZI_Window* window)
{
    if (!window) {
        AppHook_CompanionWrite("show");
        return 1;
    }
    ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    if (_ZC_ChannelOpen()) return 1;
    const std::string path = _ZC_CompanionPath();
    char* argv[] = {const_cast<char*>(ZC_COMPANION_PROGRAM), nullptr};
    // The lines a person gives the runtime on its standard input (typed, or piped into it) are
    // the companion's to read.
    constexpr int kStandardInput = 0;
    const int error = path.empty() ? ENOENT : KRN_Spawn(path.c_str(), argv, &companion.process, kStandardInput);
    if (error != 0) {
        companion = Companion{};
        ZC_CountFailedOpening();
        if (path.empty())
            std::fprintf(stderr, "[StartCommandLineProcess] ***cannot start %s: DROVANE does not name the installation "
                                 "folder that holds runtime/%s***\n", ZC_COMPANION_PROGRAM, ZC_COMPANION_PROGRAM);
        else
            std::fprintf(stderr, "[StartCommandLineProcess] ***cannot start %s: %s***\n", path.c_str(),
                         std::strerror(error));
        char text[96];
        std::snprintf(text, sizeof text, "Unable to start command line process\nError Number = %d", error);
        AppHook_MessageBox(window, text, "Connecting Stdin", 0);
        return 0;
    }
    if (SREAD_Create(&companion.reader, SOCKET(companion.process.fromChild), "\n") != 0) companion.reader = nullptr;
    PostMessageA(GetFrameHwnd(window), ZC_MSG_COMPANION_STARTED, 0, 0);
    return 1;
}

int StopCommandLineProcess()
{
    AppHook_CompanionWrite("exit");
    _ZC_CloseChannel();
    return 1;
}

int CompanionBeginPrompt()
{
    return 1;
}

int CompanionWriteLine(const char* text)
{
    if (!text || !_ZC_ChannelOpen()) return 0;
    std::string line = text;
    if (line.find('\n') == std::string::npos) line += '\n';
    return KRN_WriteDescriptor(companion.process.toChild, line.data(), line.size()) == long(line.size()) ? 1 : 0;
}

int CompanionInputPending(std::string* text)
{
    if (!_ZC_ChannelOpen() || !companion.reader || companion.ended) return 0;
    const int fd = companion.process.fromChild;
    if (!text) return KRN_WaitReadable(&fd, 1, 0) == 0 ? 1 : 0;
    // A line is taken only when the whole of it is there; a part stays in the reader.
    while (KRN_WaitReadable(&fd, 1, 0) == 0) {
        const int result = SREAD_Read(companion.reader, 0);
        if (result == SREAD_DELIMITER) {
            char* line = nullptr;
            if (SREAD_Join(companion.reader, 1, &line) != 0) return 0;
            *text = line;
            std::free(line);
            if (!text->empty() && text->back() == '\r') text->pop_back();
            return 1;
        }
        if (result == SREAD_TOO_LONG) {
            std::fprintf(stderr, "[CompanionInputPending] a line longer than %zu bytes (16 MiB) was refused\n",
                         SREAD_TEXT_LIMIT);
            continue;
        }
        if (result != SREAD_NO_DATA) {
            companion.ended = true;
            ZC_SetStdinCompanionOn(0);
            return 0;
        }
    }
    return 0;
}

int ZC_CompanionDescriptor()
{
    return _ZC_ChannelOpen() && !companion.ended ? companion.process.fromChild : -1;
}

int SendWindowKindMessage(ZI_Window* window)
{
    WindowState* state = window ? ZC_GetWindowState(window) : nullptr;
    if (!state) return 0;
    WindowChangedNotice notice{window, state->kind == ZC_KIND_AUTHOR ? 1 : 2};
    return int(SendMessageA(GetFrameHwnd(window), ZC_MSG_WINDOW_CHANGED, 0, reinterpret_cast<LPARAM>(&notice)));
}
