// Start-up and shut-down of the runtime.
#include "zc/startup/ZC_Startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "did/didw/DIDW_Region.h"
#include "did/draw/DID_Device.h"
#include "foundation/OPT_Option.h"
#include "foundation/UTIL_Version.h"
#include "menulang/ZCP_MenuScanner.h"
#include "platform/kernel/KRN_File.h"
#include "platform/kernel/KRN_System.h"
#include "platform/registry/REG_Registry.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/menus/ZC_MenuCommands.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"
#include "zc/windowclose/ZC_WindowClose.h"

namespace {
// The start-up words: element 0 is the program name; the vector ends with a null entry.
struct StartupWords {
    std::vector<std::string> storage;
    std::vector<char*> words;
    int count = 1;
};

StartupWords _ZC_SplitCommandLine(const char* commandLine) {
    StartupWords out;
    std::string line = commandLine ? commandLine : "";
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && line[at] == ' ') ++at;
        if (at >= line.size()) break;
        const size_t end = line.find(' ', at);
        out.storage.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end == std::string::npos ? line.size() : end;
    }
    for (std::string& word : out.storage) out.words.push_back(word.data());
    if (out.words.empty()) out.words.push_back(nullptr);  // an empty line: no program name
    out.count = static_cast<int>(out.storage.empty() ? 1 : out.storage.size());
    out.words.push_back(nullptr);
    return out;
}

bool _ZC_Option(const char* name, int minimum, StartupWords& args) {
    return args.count > 0 && OPT_IsPresent(name, minimum, &args.count, args.words.data()) == 1;
}

// The installation folder from the registry's machine key into "DROVANE"; any failure leaves it.
void _ZC_InstallFolderFromRegistry() {
    HKEY root = nullptr, software = nullptr, maker = nullptr, product = nullptr;
    if (RegConnectRegistryA(nullptr, HKEY_LOCAL_MACHINE, &root) == ERROR_SUCCESS &&
        RegOpenKeyExA(root, "SOFTWARE", 0, KEY_READ, &software) == ERROR_SUCCESS &&
        RegOpenKeyExA(software, "Pelmorth Graphics Systems", 0, KEY_READ, &maker) == ERROR_SUCCESS &&
        RegOpenKeyExA(maker, "Drovane", 0, KEY_READ, &product) == ERROR_SUCCESS) {
        DWORD type = 0, size = 0;
        if (RegQueryValueExA(product, "PathName", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size > 0) {
            std::vector<BYTE> value(size + 1, 0);
            if (RegQueryValueExA(product, "PathName", nullptr, &type, value.data(), &size) == ERROR_SUCCESS)
                KRN_SetEnv(ZC_INSTALL_VARIABLE, reinterpret_cast<const char*>(value.data()));
        }
    }
    for (HKEY key : {product, maker, software, root})
        if (key) RegCloseKey(key);
}

// The installation folder, with a separator at its end.
std::string _ZC_InstallFolder() {
    const char* value = KRN_GetEnv(ZC_INSTALL_VARIABLE);
    std::string folder = value ? value : "";
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    return folder;
}

bool _ZC_ShowVersion(HWND parentWindow) {
    char text[ZC_VERSION_TEXT_SIZE] = "";
    get_version_number(0, ZC_PRODUCT_NAME, text, sizeof text, GetBuildDateText);
    MessageBoxA(parentWindow, text, "Version", MB_SYSTEMMODAL);
    // Inside a container the runtime shares the container's process: it must not end it.
    return parentWindow == GetDesktopWindow();
}

// The line's window handle: the current window's host, else the parent window.
HWND _ZC_CommandFileHandle() {
    ZI_Window* window = nullptr;
    ZC_GetCurrentWindow(&window, nullptr);
    HWND host = GetFrameHwnd(window);
    return host ? host : ZC_GetParentWindow();
}

const char* _ZC_ExitQuestion(int kind, const char** caption) {
    switch (kind) {
    case ZC_APP_AUTHOR: *caption = "Author Exit"; return "Do you really want to exit Author?";
    case ZC_APP_RUNTIME: *caption = "Runtime Exit"; return "Do you really want to exit Runtime?";
    case ZC_APP_SPARVEL: *caption = "Sparvel Exit"; return "Do you really want to exit Sparvel?";
    default: *caption = "Exit"; return "Do you really want to exit?";
    }
}
}  // namespace

void GetBuildDateText(char* buffer) {
    if (buffer) std::memcpy(buffer, "Fri Apr 19 15:24:45 1996", ZC_BUILD_DATE_SIZE);
}

int RuntimeStartup(HINSTANCE instance, int, int, HWND parentWindow, const char* commandLine) {
    SetModuleInstance(instance);
    if (!parentWindow) return 1;
    // One runtime per process: opening the toolkit again would close it, and every control's
    // window with it.
    if (ZC_IsRuntimeStarted()) return 1;
    SetParentWindowHandle(parentWindow);
    StartupWords args = _ZC_SplitCommandLine(commandLine);
    if (_ZC_Option("version", 1, args)) {
        if (!_ZC_ShowVersion(parentWindow)) std::exit(0);
        return 0;
    }
    _ZC_InstallFolderFromRegistry();
    RGN_InitTable();
    ZI_ToolkitOpen("runtime", 0);
    ZI_InstallCgmLoader();
    if (_ZC_Option("verbose", 4, args)) ZC_SetVerbose(1);
    if (_ZC_Option("echoapi", 5, args)) ZC_SetEchoApi(1);
    const bool noWindow = _ZC_Option("nowindow", 8, args);
    CreateMainWindow(parentWindow);
    ZC_SetApplicationKind(ZC_APP_RUNTIME);
    if (!RuntimeInit(instance, parentWindow)) return 0;
    if (!noWindow) CommandHook_OpenStartupWindow(args.count, args.words.data());
    int links = 0;
    if (args.count > 0) {
        if (_ZC_Option("stdin", 2, args)) {
            ZC_StartStdinCompanion(ZC_GetMainWindow());
            links = 1;
        }
        // Both are looked for before either link takes its words: "-client -server" opens both.
        const bool client = _ZC_Option("client", 1, args);
        const bool server = _ZC_Option("server", 1, args);
        if (client) {
            ++links;
            ZC_OpenClientLinkFromArgs(&args.count, args.words.data(), nullptr);
        }
        if (server) {
            ++links;
            ZC_OpenServerLinkFromArgs(&args.count, args.words.data(), nullptr);
        }
        int maxColors = 0;
        if (args.count > 0 &&
            OPT_GetValue("%d", "maxcolors", 4, &maxColors, sizeof maxColors, &args.count, args.words.data()) == 1)
            ZC_SetMaxColors(maxColors);
        // Only the installation folder's demo runs: a file planted in the working folder must not.
        if (_ZC_Option("demo", 2, args)) RunCommandFile((_ZC_InstallFolder() + "runtime/demo.cmd").c_str());
    }
    return noWindow && links == 0 ? 0 : 1;
}

int RuntimeInit(HINSTANCE instance, HWND parentWindow) {
    FillAppHooks();
    FillWindowSystemHooks();
    DID_InitTables(nullptr, nullptr);
    ZC_InitRedlineAttributes();
    auto* mainWindow = static_cast<ZI_Window*>(FindToolkitObjectForHwnd(parentWindow, ZI_TYPE_WINDOW));
    if (!mainWindow) return 0;
    ZC_RuntimeStart(mainWindow, CommandHook_CommandTable(), ZC_STARTUP_SCRIPT);
    auto* data = new RuntimeWindowData();
    data->instance = instance;
    data->hostWindow = parentWindow;
    data->windowId = mainWindow;
    if (!ZC_NewWindowState(mainWindow, data)) delete data;
    ZC_SetHelpPath(_ZC_InstallFolder() + "runtime/runtime.hlp");
    return 1;
}

// The next line of the file without its line end; false at the end of the file.
static bool _ZC_ReadLine(std::FILE* file, std::string* line) {
    line->clear();
    int c = 0;
    while ((c = std::fgetc(file)) != EOF && c != '\n') line->push_back(static_cast<char>(c));
    return c == '\n' || !line->empty();
}

int RunCommandFile(const char* path) {
    if (!path) return 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(KRN_FileOpen(path, "r"), std::fclose);
    if (!file) return 0;
    ZI_Window* window = nullptr;
    ZC_GetCurrentWindow(&window, nullptr);
    if (!window) return 0;
    // Whole lines of any length: a long line stays one command.
    std::string line;
    // A line that exits the runtime ends the file: the later lines would find no runtime.
    while (ZC_IsRuntimeStarted() && _ZC_ReadLine(file.get(), &line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ExecuteMenuCommand(_ZC_CommandFileHandle(), line.c_str());
    }
    return 1;
}

void ZC_ConfirmExit(int force, int applicationKind) {
    if (!ZC_IsRuntimeStarted()) return;
    ZI_Window** windows = nullptr;
    int32_t count = 0;
    if (ZI_ListWindows(&windows, &count) != ZI_OK || !windows || count <= 0) {
        std::free(windows);
        return;
    }
    if (force != 1) {
        bool asked = false;
        for (int32_t i = 0; i < count; ++i) {
            int windowAsked = 0;
            if (ZC_SaveRedlinesOnClose(windows[i], &windowAsked) != 1) {
                std::free(windows);
                return;
            }
            asked = asked || windowAsked;
        }
        if (!asked) {
            const char* caption = nullptr;
            const char* text = _ZC_ExitQuestion(applicationKind, &caption);
            if (ZC_QuestionBox(nullptr, text, caption, 0) != ZC_ANSWER_YES) {
                std::free(windows);
                return;
            }
        }
    }
    ZCP_ReleaseLists();
    // The hook takes the array over; without it the array is still ours to free.
    if (!ZC_IsAppHookFilled(ZC_SLOT_CloseAllAndExit)) std::free(windows);
    else AppHook_CloseAllAndExit(windows, count);
}

int CloseAllAndExit(ZI_Window** windows, int count) {
    std::vector<ZI_Window*> remembered;
    for (int i = 0; windows && i < count; ++i) {
        // The runtime closes the top-level windows it made. A window it was given (the
        // control's) keeps its window and toolkit window and loses only the runtime's records,
        // so that its later calls find no state and do nothing.
        if (AppHook_IsTopLevelWindow(windows[i]) && ZC_IsRuntimeOwnedWindow(windows[i])) ZC_CloseOneWindow(windows[i]);
        else remembered.push_back(windows[i]);
    }
    std::free(windows);
    for (ZI_Window* window : remembered) ZC_DestroyWindowState(window);
    CommandHook_StopCompanion();
    ZC_RuntimeShutdown();
    DID_Shutdown();
    ZC_ClearRedlineAttributes();
    // The parent window is the host's: the runtime did not make it and leaves it alone.
    HWND parent = ZC_GetParentWindow();
    if (parent) WinHelpA(parent, ZC_GetHelpPath().c_str(), HELP_QUIT, 0);
    return 1;
}
