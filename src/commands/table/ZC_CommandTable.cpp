/*
 * Binds command words to handlers and gives the runtime its entry points into them.
 * ZC_RunCommandWords looks its first word up in the table and calls the handler with a private
 * argument vector, while ZC_OpenStartupWindow calls its handler directly with the caller's own
 * vector. ZC_FillCommandHooks publishes the table, the start-up function and the link functions
 * through the shared hooks record.
 */
#include "commands/table/ZC_CommandTable.h"

#include <cstring>

#include "commands/api/ZC_ApiLinks.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/state/ZC_Globals.h"

// Table order is the registration order and is part of the vocabulary; the data word is unused.
const CommandRecord CommandTable[ZC_COMMAND_COUNT + 1] = {
    {"activatehotspot", ZLCMD_ActivateHotspot, -1},
    {"addcallout", ZLCMD_AddCallout, -1},
    {"addcircle", ZLCMD_AddCircle, -1},
    {"addline", ZLCMD_AddLine, -1},
    {"addmultiline", ZLCMD_AddPolyline, -1},
    {"addngp", ZLCMD_AddNGP, -1},
    {"addrectangle", ZLCMD_AddRectangle, -1},
    {"addtext", ZLCMD_AddText, -1},
    {"animate", ZLCMD_Animate, -1},
    {"appendbuffer", ZLCMD_AppendBuffer, -1},
    {"blockbegin", ZLCMD_BlockBegin, -1},
    {"boxvis", ZLCMD_BoxVis, -1},
    {"changegroup", ZLCMD_ChangeGroup, -1},
    {"changelist", ZLCMD_ChangeList, -1},
    {"changengp", ZLCMD_ChangeNGP, -1},
    {"changepreference", ZLCMD_ChangePreference, -1},
    {"changesheet", ZLCMD_ChangeSheet, -1},
    {"clearbuffer", ZLCMD_ClearBuffer, -1},
    {"closemagnifier", ZLCMD_CloseMagnifier, -1},
    {"closesheet", RTCMD_CloseSheet, -1},
    {"closewindow", ZLCMD_CloseWindow, -1},
    {"colorsheet", ZLCMD_ColorSheet, -1},
    {"deactivatehotspot", ZLCMD_DeactivateHotspot, -1},
    {"definelist", ZLCMD_DefineList, -1},
    {"delete", RTCMD_Delete, -1},
    {"deletelist", ZLCMD_DeleteList, -1},
    {"deletengp", ZLCMD_DeleteNGP, -1},
    {"displayvideo", ZLCMD_DisplayVideo, -1},
    {"displaywindow", ZLCMD_DisplayWindow, -1},
    {"executelink", ZLCMD_ExecuteLink, -1},
    {"exitdrovane", RTCMD_ExitDrovane, -1},
    {"hidesheet", ZLCMD_HideSheet, -1},
    {"hidewindow", ZLCMD_HideWindow, -1},
    {"highlighthotspot", ZLCMD_HighlightHotspot, -1},
    {"iconifywindow", ZLCMD_IconifyWindow, -1},
    {"magnify", ZLCMD_OpenMagnifier, -1},
    {"movewindow", ZLCMD_MoveWindow, -1},
    {"opencgm", RTCMD_OpenCgm, -1},
    {"opencomposite", ZLCMD_OpenComposite, -1},
    {"openmagnifier", ZLCMD_OpenMagnifier, -1},
    {"openwindow", ZLCMD_OpenWindow, -1},
    {"openremotewindow", RTCMD_OpenRemoteWindow, -1},
    {"queryaction", ZLCMD_QueryAction, -1},
    {"querybuffer", ZLCMD_QueryBuffer, -1},
    {"querydisplaycenter", ZLCMD_QueryDisplayCenter, -1},
    {"querydisplaywidth", ZLCMD_QueryDisplayWidth, -1},
    {"queryhotspots", ZLCMD_QueryHotspots, -1},
    {"querylinks", ZLCMD_QueryLinks, -1},
    {"querylist", ZLCMD_QueryList, -1},
    {"querylocation", ZLCMD_QueryLocation, -1},
    {"queryngp", ZLCMD_QueryNgp, -1},
    {"querypixelheight", ZLCMD_QueryPixelHeight, -1},
    {"querypixelwidth", ZLCMD_QueryPixelWidth, -1},
    {"querysheets", ZLCMD_QuerySheets, -1},
    {"querytargetwindow", ZLCMD_QueryTargetWindow, -1},
    {"querywindowid", ZLCMD_QueryWindowId, -1},
    {"querywindows", ZLCMD_QueryWindows, -1},
    {"queryzoombox", ZLCMD_QueryZoomBox, -1},
    {"queryzoomfactor", ZLCMD_QueryZoomFactor, -1},
    {"queryzoomincrement", ZLCMD_QueryZoomIncrement, -1},
    {"resizewindow", ZLCMD_ResizeWindow, -1},
    {"saveredlining", ZLCMD_SaveRedlining, -1},
    {"savesinglecgm", ZLCMD_SaveSingleCgm, -1},
    {"setdisplay", ZLCMD_SetDisplay, -1},
    {"setbackground", ZLCMD_SetBackground, -1},
    {"setmagnifier", ZLCMD_SetMagnifier, -1},
    {"setmenu", ZLCMD_SetMenu, -1},
    {"setproperty", ZLCMD_SetProperty, -1},
    {"setseparator", ZLCMD_SetSeparator, -1},
    {"setwindowtitle", ZLCMD_SetWindowTitle, -1},
    {"showsheet", ZLCMD_ShowSheet, -1},
    {"showwindow", ZLCMD_ShowWindow, -1},
    {"targetwindow", ZLCMD_TargetWindow, -1},
    {"timer", ZLCMD_Timer, -1},
    {"togglewindow", ZLCMD_ToggleWindow, -1},
    {"transformsheet", ZLCMD_TransformSheet, -1},
    {"unhighlighthotspot", ZLCMD_UnHighlightHotspot, -1},
    {"uniconifywindow", ZLCMD_UnIconifyWindow, -1},
    {"zoom", ZLCMD_Zoom, -1},
    {"openurl", RTCMD_OpenUrl, -1},
    {nullptr, nullptr, -1},
};

// Compares whole words and case, so "Zoom" or "zoo" finds nothing. The scan ends at the first row
// with a null word, so new rows must go before it, and ZC_COMMAND_COUNT must grow with them
// because surplus initializers do not compile.
const CommandRecord* ZC_FindCommand(const char* word) {
    if (!word) return nullptr;
    for (const CommandRecord* row = CommandTable; row->word; ++row)
        if (std::strcmp(row->word, word) == 0) return row;
    return nullptr;
}

// A 0 can mean an empty list, an unknown word or a handler that did not do its work; the caller
// cannot tell these apart.
int ZC_RunCommandWords(BshInterpreter* interpreter, const std::vector<std::string>& words) {
    if (words.empty()) return 0;
    const CommandRecord* row = ZC_FindCommand(words[0].c_str());
    if (!row || !row->handler) return 0;
    // Handlers shift and remove entries of their vector, and may write into its words: each call
    // gets its own copies, ending with the null entry handlers rely on.
    std::vector<std::string> copies = words;
    // The entries point into the strings of copies, which must therefore not be resized from here
    // on. Handlers can shift these pointers freely, since the strings are owned separately, but
    // the texts die when this function returns.
    std::vector<char*> vector;
    vector.reserve(copies.size() + 1);
    for (std::string& word : copies) vector.push_back(word.data());
    vector.push_back(nullptr);
    // The count leaves out the terminator: the words "zoom" and "fit" give a count of 2 and a
    // vector of three entries.
    return row->handler(interpreter, static_cast<int>(copies.size()), vector.data());
}

// The handler's answer is not used: success is judged by whether a window is current afterwards.
// That means a window already current for this source also counts when the open itself does
// nothing.
int ZC_OpenStartupWindow(int count, char** words) {
    // Set before the command runs, because the current window is kept per command source and
    // neither the handler nor the lookup below is told the source as an argument.
    ZC_SetCommandSource(ZC_SOURCE_STARTUP);
    ZLCMD_OpenWindow(ZC_GetInterpreter(), count, words);
    ZI_Window* window = nullptr;
    ZC_GetCurrentWindow(&window, nullptr);
    if (!window) return 0;
    // ZC_SetCurrentWindow acts for the source in force, so the source is switched before each
    // call. ZC_SOURCE_STARTUP comes last so that it is the source left in force on return;
    // reordering the list would change that.
    for (int source : {ZC_SOURCE_LINK, ZC_SOURCE_SCRIPT, ZC_SOURCE_STARTUP}) {
        ZC_SetCommandSource(source);
        ZC_SetCurrentWindow(window);
    }
    return 1;
}

void ZC_FillCommandHooks() {
    // The record is filled through a reference, so the runtime sees the entries in its own copy;
    // filling it again writes the same values.
    CommandHooks& hooks = *ZC_GetCommandHooks();
    hooks.commandTable = CommandTable;
    hooks.OpenStartupWindow = ZC_OpenStartupWindow;
    // Only stored here, not called: the link hooks are filled when the holder of this record calls
    // it.
    hooks.FillLinkHooks = ZC_FillLinkHooks;
    hooks.LinkSend = ZC_ApiSend;
    hooks.LinkInputPending = ZC_ApiInputPending;
    hooks.FreeLinks = ZC_FreeApiLinks;
    hooks.StopCompanion = StopCommandLineProcess;
}
