// The command line of the viewing programs: "FILE|URL [-o OUT.png] [--size WxH] [--batch SCRIPT]
// [--show]"; without -o the drawing is only shown. Parsing only; it needs nothing of the system.
#pragma once

#include <string>

// The control's default size, which the viewer shares.
constexpr int VIEW_DEFAULT_WIDTH = 600;
constexpr int VIEW_DEFAULT_HEIGHT = 600;
// Largest width or height the viewer draws (a surface must stay within the raster core's bound).
constexpr int VIEW_MAX_SIDE = 8192;

// What the command line asks for.
struct ViewOptions {
    std::string file;                 // the drawing: a path or a URL
    std::string output;               // the PNG to write; empty: show only
    int width = VIEW_DEFAULT_WIDTH;   // pixels
    int height = VIEW_DEFAULT_HEIGHT;
    bool sizeGiven = false;           // --size was given (else the control's own size holds)
    std::string batch;                // a script of events to run before the PNG is written
    bool show = false;                // show the window on a display when a presenter is built in (set without -o)
    bool help = false;                // -h or --help: the usage, nothing else
    bool version = false;             // --version: the version banner, nothing else
};

// The command line's form, for the usage and the help.
constexpr const char* VIEW_USAGE = "usage: karvelin-view FILE|URL [-o OUT.png] [--size WxH] [--batch SCRIPT] [--show]";

// Reads the command line; 1 with a message in error when the line is wrong.
int VIEW_ParseArguments(int argc, const char* const* argv, ViewOptions* options, std::string* error);
