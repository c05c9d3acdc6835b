// What a drawing opened through the control is called: the data path names it, while the runtime
// opens a temporary copy. The sheet is named after the drawing, and its redline files are named
// after, and looked for beside, the path found again the next time the same drawing is opened:
// a local path or a "file:" URL is the drawing's own path; a drawing fetched over http(s) gets a
// place of its own in the user's redline folder, under a name made from its address.
#pragma once

#include <string>

// The folder of the redlines of fetched drawings: $XDG_DATA_HOME/karvelin/redlines, or
// ~/.local/share/karvelin/redlines when XDG_DATA_HOME is unset, empty or not absolute.
std::string CTL_UserRedlineFolder();

// The sheet name of the drawing a data path names: the base name of a local path or "file:" URL,
// else the last segment of the address's path without query or fragment (its host when the path
// ends in "/", "drawing" when nothing is left); at most 255 characters.
std::string CTL_DrawingSheetName(const std::string& dataPath);

// The folder, under the user's redline folder, of a fetched drawing: its host (and port) and 16
// hexadecimal digits that stand for the whole address (fragment dropped, scheme and host in lower
// case), so that two addresses never share their redlines and one address always finds its own.
std::string CTL_AddressFolderName(const std::string& address);

// The path the redline files of the drawing are named after: for a local path or a "file:" URL
// the path itself; for an http(s) address the drawing's name in its folder under the user's
// redline folder, which is made when missing (a folder that cannot be made leaves the drawing
// open for viewing only, as the runtime says).
std::string CTL_RedlineDrawingPath(const std::string& dataPath);
