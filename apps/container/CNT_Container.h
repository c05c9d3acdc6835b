// The container: loads the module, embeds one control with a client site and a property bag
// holding "FileName", pumps messages until the download has run, paints the control's window,
// runs a batch of events when asked, and writes the window's picture as PNG or shows the window
// on a display until the person closes it (without an output file, or with --show).
//
// Everything it needs of the system is reached through the module's class objects: the control
// (IOleControlObject) and the platform's host services (IOleHostServices). Results: 0 success,
// 1 failure (with a message on standard error), 2 a wrong command line or batch script.
#pragma once

#include <string>

#include "VIEW_Arguments.h"
#include "platform/ole/OLE_Control.h"
#include "platform/ole/OLE_Host.h"

// The module file: KARVELIN_MODULE when set, else the one built beside this program, else
// "libkarvelin.so" on the loader's path.
std::string CNT_ModulePath();

// One embedded control and the services it runs on.
struct CntSession {
    void* module = nullptr;                  // the loaded shared object (kept loaded)
    IOleControlObject* control = nullptr;
    IOleHostServices* host = nullptr;
    IOleClientSite* site = nullptr;
    HWND window = nullptr;                   // the control's window
};

// Loads the module and makes the control and the services; 1 with a message in error.
int CNT_Open(CntSession* session, std::string* error);
// Releases the control, the services and the site (the module stays loaded).
void CNT_Close(CntSession* session);
// Prints what nobody answered since the last call (the platform's "unanswered" lines).
void CNT_ReportUnanswered(CntSession* session);
// The whole program; the process's exit code.
int CNT_Run(const ViewOptions& options);
