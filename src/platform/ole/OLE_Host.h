// What a container that loads the module reaches of the platform inside it: the message pump,
// the scripts that stand in for a person, painting, the picture of a window, and the presenter
// that shows a window on a real display when one is built in.
//
// The platform lives inside the module, so a container cannot call it directly; it asks the
// module for a class object of CLSID_OleHostServices and makes the services object from it. The
// module's controls and the services share the one message queue. Results are HRESULTs.
//
// The presenter seam: a presenter built into the module registers itself (OLE_SetPresenter);
// Present hands it the container's window and the pump until the window closes. Without one,
// or without a display, Present answers E_NOTIMPL and the container writes pictures instead.
#pragma once

#include <string>

#include "platform/ole/OLE_Factory.h"
#include "platform/user/USR_Types.h"

inline constexpr CLSID CLSID_OleHostServices = {0x6C1F0B52, 0x3E87, 0x4D2A, {0x9B, 0x40, 0x15, 0xE8, 0x7A, 0x2C, 0xD3, 0x91}};
inline constexpr IID IID_IOleHostServices = {0x9A4D2E10, 0x61B5, 0x4C7E, {0x83, 0x2F, 0x0C, 0x5B, 0xE6, 0x14, 0x7D, 0xA8}};

class IOleHostServices : public IUnknown {
public:
    // Dispatches messages until no download is under way and nothing is queued; S_FALSE when a
    // quit message ended it first.
    virtual HRESULT PumpUntilIdle() = 0;
    // Dispatches messages until the quit message (the input script's end posts one).
    virtual HRESULT PumpUntilQuit() = 0;
    // Replaces the input or the reply script (USR_Script.h); E_INVALIDARG with the failing line.
    virtual HRESULT LoadInputScript(const char* text, int* errorLine) = 0;
    virtual HRESULT LoadReplyScript(const char* text, int* errorLine) = 0;
    // Requests nobody answered since the last call, one line each ("unanswered ...").
    virtual HRESULT TakeUnanswered(std::string* lines) = 0;
    // Paints now what waits to be painted in the window, as the screen would ask for it.
    virtual HRESULT PaintWindow(HWND window) = 0;
    // Writes the window's picture as PNG; E_FAIL with the system's reason (errno) in *error.
    virtual HRESULT WritePicture(HWND window, const char* path, int* error) = 0;
    // Names the window (the title a real window shows).
    virtual HRESULT SetTitle(HWND window, const char* title) = 0;
    // Shows the window through the presenter until it is closed; E_NOTIMPL without one, E_FAIL
    // with the reason when the display could not be opened.
    virtual HRESULT Present(HWND window, std::string* reason) = 0;
    // S_OK when Present would show a window now (a presenter is built in and a display is
    // named), S_FALSE when it would answer E_NOTIMPL.
    virtual HRESULT CanPresent() = 0;
};

// A presenter: a real window for the container's window, with its own message pump.
struct OlePresenter {
    const char* name;
    bool (*available)();       // a display can be used now
    int (*run)(HWND window, std::string* reason);   // shows the window, pumps until it closes; 0 when
                                                    // it was shown, else 1 and why not
};
void OLE_SetPresenter(const OlePresenter* presenter);   // null: headless again

IOleHostServices* OLE_NewHostServices();

// The class object of the services; nothing to register (containers of this module only).
class COleHostServicesFactory : public COleObjectFactory {
public:
    COleHostServicesFactory() : COleObjectFactory(CLSID_OleHostServices, nullptr) {}
    BOOL UpdateRegistry(BOOL) override { return TRUE; }
    HRESULT CreateObject(IUnknown** object) override;
};
