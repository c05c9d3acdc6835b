// The command table: the vocabulary of the whole system. Each of its 80 rows binds a command
// word to its handler; the runtime hands the table to the script interpreter at start-up, which
// registers the rows in table order as builtins. A handler takes the interpreter, the argument
// count and the argument vector (the command word first, a null entry last), reads its own
// options, prints its diagnostics ("[" handler "] ***" text "***" on standard output) and answers
// 1 done or 0 not done; the interpreter drops that answer.
//
// Command lines the system builds from its own values go through ZC_RunCommandWords: the words
// reach the handler as they are, never pasted into a text and parsed again.
#pragma once

#include <string>
#include <vector>

#include "script/bsh/BSH_Types.h"

constexpr int ZC_COMMAND_COUNT = 80;  // rows before the terminating row

// ---- the table (ZC_CommandTable.cpp) ----
extern const CommandRecord CommandTable[];   // 80 rows and a row without a word
const CommandRecord* ZC_FindCommand(const char* word);  // the row of exactly that word, or null
// Calls the handler of words[0] with a fresh argument vector holding copies of the words; the
// handler's answer, or 0 when there are no words or the first is no command word.
int ZC_RunCommandWords(BshInterpreter* interpreter, const std::vector<std::string>& words);
// Sets source 5, runs "openwindow" with the start-up words and makes the window then current for
// source 5 the current window of sources 1, 2 and 5; 1, or 0 when no window is current.
int ZC_OpenStartupWindow(int count, char** words);
// Hands the runtime what it takes from the command language (the table, the start-up window, the
// links and the companion) in its command hooks; the program calls it before RuntimeStartup.
void ZC_FillCommandHooks();

// ---- window opening and targeting ----
int ZLCMD_OpenWindow(BshInterpreter* interpreter, int count, char** words);
int RTCMD_OpenRemoteWindow(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_TargetWindow(BshInterpreter* interpreter, int count, char** words);
// ---- window state ----
int ZLCMD_CloseWindow(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_ShowWindow(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_HideWindow(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_ToggleWindow(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_IconifyWindow(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_UnIconifyWindow(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_MoveWindow(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_ResizeWindow(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_SetWindowTitle(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_DisplayWindow(BshInterpreter* interpreter, int count, char** words);
// ---- views and preferences ----
int ZLCMD_Zoom(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_SetDisplay(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_OpenMagnifier(BshInterpreter* interpreter, int count, char** words);  // "magnify" and "openmagnifier"
int ZLCMD_CloseMagnifier(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_SetMagnifier(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_SetBackground(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_SetProperty(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_ChangePreference(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_SetMenu(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_Timer(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_BoxVis(BshInterpreter* interpreter, int count, char** words);
// ---- sheets ----
int ZLCMD_ShowSheet(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_HideSheet(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_ColorSheet(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_TransformSheet(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_ChangeSheet(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_OpenComposite(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_SaveRedlining(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_SaveSingleCgm(BshInterpreter* interpreter, int count, char** words);
// ---- hotspots and links ----
int ZLCMD_ActivateHotspot(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_DeactivateHotspot(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_HighlightHotspot(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_UnHighlightHotspot(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_ExecuteLink(BshInterpreter* interpreter, int count, char** words);
// ---- queries and replies ----
int ZLCMD_QueryAction(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryDisplayCenter(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryDisplayWidth(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryHotspots(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryLinks(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryLocation(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryNgp(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryPixelHeight(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryPixelWidth(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QuerySheets(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryTargetWindow(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryWindowId(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryWindows(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryZoomBox(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryZoomFactor(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryZoomIncrement(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_SetSeparator(BshInterpreter* interpreter, int count, char** words);
// ---- named lists (handlers/) ----
int ZLCMD_DefineList(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_DeleteList(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_ChangeList(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryList(BshInterpreter* interpreter, int count, char** words);
// ---- text buffers and blocks ----
int ZLCMD_AppendBuffer(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_ClearBuffer(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_QueryBuffer(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_BlockBegin(BshInterpreter* interpreter, int count, char** words);
// ---- named properties ----
int ZLCMD_AddNGP(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_ChangeNGP(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_DeleteNGP(BshInterpreter* interpreter, int count, char** words);
// ---- adding objects ----
int ZLCMD_AddLine(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_AddPolyline(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_AddRectangle(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_AddCircle(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_AddText(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_AddCallout(BshInterpreter* interpreter, int count, char** words);
// ---- grouping, animation, video ----
int ZLCMD_ChangeGroup(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_Animate(BshInterpreter* interpreter, int count, char** words);
int ZLCMD_DisplayVideo(BshInterpreter* interpreter, int count, char** words);
// ---- the runtime's sheet commands and exit (handlers/) ----
int RTCMD_OpenCgm(BshInterpreter* interpreter, int count, char** words);
int RTCMD_CloseSheet(BshInterpreter* interpreter, int count, char** words);
int RTCMD_Delete(BshInterpreter* interpreter, int count, char** words);
int RTCMD_ExitDrovane(BshInterpreter* interpreter, int count, char** words);
// ---- the control ----
int RTCMD_OpenUrl(BshInterpreter* interpreter, int count, char** words);
// Opens the file a link's URL names on the current drive as the current window's only hotspot
// sheet (what "openurl" does with its word); 0 when the path would pass 255 characters.
int OpenUrlAsHotspotSheet(BshInterpreter* interpreter, const std::string& url);
