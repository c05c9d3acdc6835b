// Batch mode: a small script of events run on the embedded control, one a line ("#" starts a
// comment; coordinates are the control's client pixels):
//   move X Y                      the pointer moves there
//   click X Y                     a left click there
//   rightclick X Y [menu id N | menu label "TEXT" | menu position N | menu cancel]
//                                 a right click there, and the popup menu's choice (cancel when none)
//   key KEY | keydown KEY | keyup KEY   a key (a..z, 0..9, escape, return, tab, space, back,
//                                 delete, left, right, up, down, f1..f24, shift, control ...)
//   type "TEXT"                   the keys that type the text
//   wait MS                       the clock moves on
//   reply LINE                    an answer for the next event (a reply-script line: messagebox,
//                                 dialog, openfile, savefile, menu)
//   about                         the control's "AboutBox" method
//   properties                    the control's property page
//   snapshot PATH                 the window's picture as PNG now
// The input events (move, click, rightclick, key, keydown, keyup, type, wait) up to the next
// about, properties or snapshot run as one stream through the platform's input script: what one
// of them starts (a prompt begun by a menu choice) takes the ones after it, and the stream runs
// to its end (the pump runs until the input has run out, which stops a prompt still running).
// The replies given up to the stream's end answer it, in their order.
#pragma once

#include <string>
#include <vector>

#include "CNT_Container.h"

enum CntEventKind {
    CNT_MOVE, CNT_CLICK, CNT_RIGHTCLICK, CNT_KEY, CNT_KEYDOWN, CNT_KEYUP, CNT_TYPE, CNT_WAIT,
    CNT_REPLY, CNT_ABOUT, CNT_PROPERTIES, CNT_SNAPSHOT
};

struct CntEvent {
    CntEventKind kind = CNT_MOVE;
    int x = 0, y = 0;
    long millis = 0;
    std::string text;   // the menu reply, the key, the text typed, the reply line or the snapshot's path
    int line = 0;       // where it stands in the script
};

// Reads a batch script; 1 with "LINE: reason" in error, nothing read then.
int CNT_ParseBatch(const std::string& text, std::vector<CntEvent>* events, std::string* error);
// Runs the events in turn; 1 with a message on standard error when one could not be run.
int CNT_RunBatch(CntSession* session, const std::vector<CntEvent>& events);
