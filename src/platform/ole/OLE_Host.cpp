// The services a container reaches of the platform inside the module.
#include "platform/ole/OLE_Host.h"

#include <cerrno>

#include "platform/ole/OLE_Moniker.h"
#include "platform/ole/OLE_State.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"

namespace {

// Dispatches what is queued now; false when the quit message came.
bool _OLE_DispatchQueued(bool* dispatched)
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        *dispatched = true;
    }
    return true;
}

class HostServices : public OLE_Object<IOleHostServices> {
public:
    HostServices() { OLE_LockModule(true); }
    ~HostServices() override { OLE_LockModule(false); }

    HRESULT PumpUntilIdle() override
    {
        // Downloads step through the queue: each step posts the next, so the loop ends when the
        // last one has stopped and its notifications have been dispatched.
        for (;;) {
            bool dispatched = false;
            if (!_OLE_DispatchQueued(&dispatched)) return S_FALSE;
            if (!dispatched && OLE_BindingsUnderWay() == 0) return S_OK;
        }
    }
    HRESULT PumpUntilQuit() override
    {
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return S_OK;
    }
    HRESULT LoadInputScript(const char* text, int* errorLine) override
    {
        return USR_LoadInputScript(text ? text : "", errorLine) == 0 ? S_OK : E_INVALIDARG;
    }
    HRESULT LoadReplyScript(const char* text, int* errorLine) override
    {
        return USR_LoadReplyScript(text ? text : "", errorLine) == 0 ? S_OK : E_INVALIDARG;
    }
    HRESULT TakeUnanswered(std::string* lines) override
    {
        if (!lines) return E_POINTER;
        lines->clear();
        const std::vector<std::string>& log = USR_RequestLog();
        if (logRead_ > log.size()) logRead_ = 0;  // the log was cleared since
        for (; logRead_ < log.size(); ++logRead_)
            if (log[logRead_].rfind("unanswered", 0) == 0) *lines += log[logRead_] + "\n";
        return S_OK;
    }
    HRESULT PaintWindow(HWND window) override
    {
        if (!IsWindow(window)) return E_INVALIDARG;
        // Only what waits to be painted is painted: a window is made visible with its whole area
        // to paint and every change since asks for its own area, so a window already painted
        // shows its picture and painting it again would only redo the same work (a large
        // drawing's whole render).
        UpdateWindow(window);
        return S_OK;
    }
    HRESULT WritePicture(HWND window, const char* path, int* error) override
    {
        if (error) *error = 0;
        if (!IsWindow(window) || !path) return E_INVALIDARG;
        errno = 0;
        if (USR_WriteWindowPng(window, path) == 0) return S_OK;
        if (error) *error = errno;
        return E_FAIL;
    }
    HRESULT SetTitle(HWND window, const char* title) override
    {
        return SetWindowTextA(window, title ? title : "") ? S_OK : E_INVALIDARG;
    }
    HRESULT Present(HWND window, std::string* reason) override
    {
        if (!IsWindow(window)) return E_INVALIDARG;
        const OlePresenter* presenter = OLE_State().presenter;
        if (!presenter || !presenter->available || !presenter->run || !presenter->available())
            return E_NOTIMPL;
        std::string why;
        if (presenter->run(window, &why) == 0) return S_OK;
        if (reason) *reason = why;
        return E_FAIL;
    }
    HRESULT CanPresent() override
    {
        const OlePresenter* presenter = OLE_State().presenter;
        return presenter && presenter->available && presenter->run && presenter->available() ? S_OK : S_FALSE;
    }

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IOleHostServices); }
    size_t logRead_ = 0;
};

}  // namespace

void OLE_SetPresenter(const OlePresenter* presenter) { OLE_State().presenter = presenter; }

IOleHostServices* OLE_NewHostServices() { return new HostServices(); }

HRESULT COleHostServicesFactory::CreateObject(IUnknown** object)
{
    *object = OLE_NewHostServices();
    return S_OK;
}
