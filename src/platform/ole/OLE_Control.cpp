// The control framework: the control's window class routes its messages to the control object
// kept in the window's user data.
#include "platform/ole/OLE_Control.h"

#include <cstdlib>

#include "platform/ole/OLE_Factory.h"
#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"



static constexpr const char* _OLE_ControlClass = "OleControlWindow";
static constexpr const char* _OLE_VersionProperty = "_Version";

// Saving writes the version as decimal text; loading puts the stored number into the exchange,
// where later steps of the same DoPropExchange can read it with GetVersion. A missing entry still
// answers TRUE, with the version passed in.
BOOL ExchangeVersion(CPropExchange* exchange, DWORD version, BOOL)
{
    if (!exchange || !exchange->Bag()) return FALSE;
    if (!exchange->IsLoading()) {
        exchange->Bag()->Write(_OLE_VersionProperty, std::to_string(version));
        exchange->SetVersion(version);
        return TRUE;
    }
    std::string text;
    DWORD stored = version;
    if (exchange->Bag()->Read(_OLE_VersionProperty, &text)) {
        // A damaged version word reads as the current version: the properties still load.
        char* end = nullptr;
        const unsigned long value = std::strtoul(text.c_str(), &end, 10);
        // The whole text must be a number: "12x" leaves end at the x and is refused. Empty text
        // leaves end on the terminator with value 0, so it needs the extra test.
        if (end && *end == '\0' && !text.empty()) stored = DWORD(value);
    }
    exchange->SetVersion(stored);
    return TRUE;
}

BOOL PX_String(CPropExchange* exchange, const char* name, std::string& value, const char* defaultValue)
{
    if (!exchange || !exchange->Bag() || !name) return FALSE;
    if (!exchange->IsLoading()) {
        exchange->Bag()->Write(name, value);
        return TRUE;
    }
    // Read leaves value untouched when the name is absent, so with a null default the earlier
    // value stays.
    if (!exchange->Bag()->Read(name, &value) && defaultValue) value = defaultValue;
    return TRUE;
}

COleControl::~COleControl()
{
    // hwnd_ is already null when the window went first, since WM_NCDESTROY clears it.
    if (hwnd_ && IsWindow(hwnd_)) {
        // No message of the dying window may reach the half-destroyed control.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    OLE_Release(clientSite_);
}

void COleControl::SetClientSite(IOleClientSite* site)
{
    // The new site is referenced before the old one is released; otherwise setting the same site
    // again could free it in between.
    if (site) site->AddRef();
    OLE_Release(clientSite_);
    clientSite_ = site;
    // Runs after the new site is stored, and also when the site was cleared with null.
    OnSetClientSite();
}

BOOL COleControl::Load(OlePropertyBag* bag)
{
    if (!bag) return FALSE;
    CPropExchange exchange(bag, true);
    DoPropExchange(&exchange);
    return TRUE;
}

BOOL COleControl::Save(OlePropertyBag* bag)
{
    if (!bag) return FALSE;
    CPropExchange exchange(bag, false);
    DoPropExchange(&exchange);
    return TRUE;
}

// The base exchanges only the version, 1.0, which is 0x10000 and is saved as "65536".
void COleControl::DoPropExchange(CPropExchange* exchange) { ExchangeVersion(exchange, OLE_MAKE_VERSION(1, 0), TRUE); }

void COleControl::OnResetState()
{
    // Resetting is a load from an empty bag: each PX_String finds nothing and takes its default,
    // and the version becomes the current one.
    OlePropertyBag empty;
    CPropExchange exchange(&empty, true);
    DoPropExchange(&exchange);
}

int COleControl::OnCreate(const CREATESTRUCTA*) { return 0; }

void COleControl::SetInitialSize(int width, int height)
{
    width_ = width;
    height_ = height;
}

void COleControl::GetInitialSize(int* width, int* height) const
{
    if (width) *width = width_;
    if (height) *height = height_;
}

BOOL COleControl::SetControlSize(int width, int height)
{
    // The size is kept even without a window, because CreateControlWindow uses it later.
    width_ = width;
    height_ = height;
    if (!hwnd_) return TRUE;
    RECT rect{};
    GetWindowRect(hwnd_, &rect);
    POINT origin{rect.left, rect.top};
    // GetWindowRect answers screen coordinates, but a child is placed in its parent's client
    // coordinates. With the parent's client area at (200,100), a control at (230,150) on screen
    // must be given (30,50) to stay where it is.
    if (HWND parent = GetParent(hwnd_)) ScreenToClient(parent, &origin);
    return SetWindowPos(hwnd_, nullptr, origin.x, origin.y, width, height, SWP_NOZORDER);
}

BOOL COleControl::SetRectInContainer(const RECT& rect)
{
    if (!hwnd_) return FALSE;
    return MoveWindow(hwnd_, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

HWND COleControl::CreateControlWindow(HWND parent, int x, int y)
{
    // A second call answers the existing window and ignores the new parent and position.
    if (hwnd_) return hwnd_;
    WNDCLASSA wc{};
    // The class is shared by all controls, so it is registered only when the lookup does not find
    // it.
    if (!GetClassInfoA(nullptr, _OLE_ControlClass, &wc)) {
        wc.lpfnWndProc = _WindowProcedure;
        // A system colour used as a class brush is given as its index plus one, so that index 0 is
        // not taken for no brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
        wc.lpszClassName = _OLE_ControlClass;
        RegisterClassA(&wc);
    }
    // A null parent counts like the desktop: the control becomes a popup without an owner.
    const bool child = parent && parent != GetDesktopWindow();
    const DWORD style = child ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_VISIBLE);
    // The control travels as the creation parameter to WM_NCCREATE, which links it to the window
    // before this call returns. When OnCreate refuses, the result is null.
    HWND made = CreateWindowExA(0, _OLE_ControlClass, "", style, x, y, width_, height_, child ? parent : nullptr,
                                nullptr, nullptr, this);
    return made;
}

BOOL COleControl::OnCmdMsg(UINT id) { return OnCommand(id); }

BOOL COleControl::SetObjectRects(const RECT& rect)
{
    // An empty or inverted rectangle is refused before anything is stored, so the old size stays
    // valid.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return FALSE;
    width_ = rect.right - rect.left;
    height_ = rect.bottom - rect.top;
    if (!hwnd_) return TRUE;
    return SetRectInContainer(rect);
}

HRESULT COleControl::DoVerb(LONG verb)
{
    if (verb != OLEIVERB_PROPERTIES) return E_NOTIMPL;
    return OnProperties() ? S_OK : E_FAIL;
}

LONG COleControl::GetReadyState(HRESULT* failure, std::string* reason) const
{
    // The base has no data to wait for, so it reports complete with no failure. Both
    // out-parameters may be null.
    if (failure) *failure = S_OK;
    if (reason) reason->clear();
    return READYSTATE_COMPLETE;
}

// Finds the page's class through GetPropertyPage, makes the page object with that class's factory
// and shows it modally. Closing the page with Cancel still answers TRUE; only a failure to make or
// show it gives FALSE.
BOOL COleControl::OnProperties()
{
    CLSID page{};
    if (!GetPropertyPage(&page)) return FALSE;
    COleObjectFactory* factory = COleObjectFactory::Find(page);
    IUnknown* made = nullptr;
    if (!factory || FAILED(factory->CreateObject(&made)) || !made) return FALSE;
    IOlePropertyPageObject* shown = nullptr;
    HRESULT hr = made->QueryInterface(IID_IOlePropertyPageObject, reinterpret_cast<void**>(&shown));
    // QueryInterface took its own reference, so the first one can go. When the query failed, this
    // release lets go of the page object.
    made->Release();
    if (FAILED(hr) || !shown) return FALSE;
    INT_PTR result = 0;
    hr = shown->Show(hwnd_, &result);
    shown->Release();
    return SUCCEEDED(hr) ? TRUE : FALSE;
}

void COleControl::_Paint()
{
    PAINTSTRUCT paint{};
    // BeginPaint also validates the update region; without it the system would keep sending
    // WM_PAINT.
    HDC dc = BeginPaint(hwnd_, &paint);
    RECT bounds{};
    GetClientRect(hwnd_, &bounds);
    OnDraw(dc, bounds, paint.rcPaint);
    EndPaint(hwnd_, &paint);
}

static POINT _OLE_PointOf(LPARAM lParam)
{
    // Each half is a signed 16-bit coordinate, since a point may lie left of or above the client
    // area: 0x0005FFFE gives (-2, 5).
    return POINT{LONG(int16_t(lParam & 0xFFFF)), LONG(int16_t((lParam >> 16) & 0xFFFF))};
}

LRESULT COleControl::_WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* control = static_cast<COleControl*>(create->lpCreateParams);
        // From here on the messages find their control in the user data. Messages that arrive
        // before this one get the default handling.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        // Set before WM_CREATE, so OnCreate can already use the window.
        if (control) control->hwnd_ = hwnd;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    auto* control = reinterpret_cast<COleControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!control) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        if (control->OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam)) == -1) {
            // Returning -1 makes the system destroy the window. Both links are cut first, so the
            // messages of that destruction do not reach the control, and hwnd_ has to be cleared
            // here because WM_NCDESTROY will no longer find it.
            control->hwnd_ = nullptr;
            SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
            return -1;
        }
        return 0;
    case WM_PAINT:
        control->_Paint();
        return 0;
    case WM_LBUTTONDOWN:
        control->OnLButtonDown(UINT(wParam), _OLE_PointOf(lParam));
        return 0;
    case WM_RBUTTONDOWN:
        control->OnRButtonDown(UINT(wParam), _OLE_PointOf(lParam));
        return 0;
    case WM_MOUSEMOVE:
        control->OnMouseMove(UINT(wParam), _OLE_PointOf(lParam));
        return 0;
    case WM_COMMAND:
        // The low word is the command's id. A command the control does not handle goes on to the
        // default procedure.
        if (control->OnCommand(UINT(wParam & 0xFFFF))) return 0;
        break;
    case WM_CLOSE:
        // A control shown as a window of its own is closed by ending the container's loop: the
        // container owns the control, and destroys it when it is done with it.
        if (!(DWORD(GetWindowLongPtrA(hwnd, GWL_STYLE)) & WS_CHILD)) {
            PostQuitMessage(0);
            return 0;
        }
        break;
    case WM_SIZE:
        control->OnSize(int(lParam & 0xFFFF), int((lParam >> 16) & 0xFFFF));
        break;
    case WM_NCDESTROY:
        // This is the window's last message. Clearing hwnd_ keeps the destructor from destroying a
        // dead handle and lets CreateControlWindow make a new window.
        control->hwnd_ = nullptr;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

namespace {

// Owns the control and turns its BOOL answers into result codes. It starts with one reference, the
// caller's, and holds a module lock from construction until the last Release deletes it.
class ControlObject : public OLE_Object<IOleControlObject> {
public:
    explicit ControlObject(COleControl* control) : control_(control) { OLE_LockModule(true); }
    ~ControlObject() override
    {
        // The control goes before the lock is given back, as its destructor still has to run.
        delete control_;
        OLE_LockModule(false);
    }
    HRESULT SetClientSite(IOleClientSite* site) override
    {
        control_->SetClientSite(site);
        return S_OK;
    }
    // Fails only for a null bag; what DoPropExchange met while reading is not reported.
    HRESULT Load(OlePropertyBag* bag) override { return control_->Load(bag) ? S_OK : E_POINTER; }
    HRESULT Save(OlePropertyBag* bag) override { return control_->Save(bag) ? S_OK : E_POINTER; }
    HRESULT CreateControlWindow(HWND parent, int x, int y, HWND* window) override
    {
        HWND made = control_->CreateControlWindow(parent, x, y);
        if (window) *window = made;
        return made ? S_OK : E_FAIL;
    }
    // S_FALSE also passes SUCCEEDED, so a caller must compare with S_OK to learn whether the
    // command was handled.
    HRESULT Command(UINT id) override { return control_->OnCmdMsg(id) ? S_OK : S_FALSE; }
    HRESULT SetObjectRects(const RECT& rect) override { return control_->SetObjectRects(rect) ? S_OK : E_INVALIDARG; }
    HRESULT Invoke(int32_t dispid) override { return control_->Invoke(dispid); }
    HRESULT DoVerb(LONG verb) override { return control_->DoVerb(verb); }
    HRESULT GetReadyState(LONG* state, HRESULT* failure, std::string* reason) override
    {
        if (!state) return E_POINTER;
        *state = control_->GetReadyState(failure, reason);
        return S_OK;
    }
    HRESULT GetDataMessages(std::string* lines) override
    {
        if (!lines) return E_POINTER;
        *lines = control_->GetDataMessages();
        return S_OK;
    }

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IOleControlObject); }
    COleControl* control_;
};

}  // namespace

// The control must come from new, because the wrapper deletes it.
IOleControlObject* OLE_NewControlObject(COleControl* control) { return control ? new ControlObject(control) : nullptr; }

// ---- property pages ---------------------------------------------------------------------------

INT_PTR COlePropertyPage::_DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    // TRUE lets the dialog manager set the initial focus itself.
    if (message == WM_INITDIALOG) return TRUE;
    if (message != WM_COMMAND) return FALSE;
    const int id = int(wParam & 0xFFFF);
    if (id != IDOK && id != IDCANCEL) return FALSE;
    // The button's id becomes the result of DialogBoxParamA, and so of DoModal.
    EndDialog(dialog, id);
    return TRUE;
}

INT_PTR COlePropertyPage::DoModal(HINSTANCE instance, HWND owner)
{
    // The template has to be known before DialogBoxParamA looks it up by its id.
    RegisterTemplate();
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(templateId_), owner, &_DialogProcedure,
                           reinterpret_cast<LPARAM>(this));
}

namespace {

// Owns the page, which must come from new, and holds a module lock for as long as it lives.
class PropertyPageObject : public OLE_Object<IOlePropertyPageObject> {
public:
    PropertyPageObject(COlePropertyPage* page, HINSTANCE instance) : page_(page), instance_(instance)
    {
        OLE_LockModule(true);
    }
    ~PropertyPageObject() override
    {
        delete page_;
        OLE_LockModule(false);
    }
    HRESULT Show(HWND owner, INT_PTR* result) override
    {
        // Blocks until the dialog ends. On -1 the result is still written, and the call answers
        // E_FAIL; IDCANCEL counts as success.
        const INT_PTR answer = page_->DoModal(instance_, owner);
        if (result) *result = answer;
        return answer == -1 ? E_FAIL : S_OK;
    }

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IOlePropertyPageObject); }
    COlePropertyPage* page_;
    HINSTANCE instance_;
};

}  // namespace

IOlePropertyPageObject* OLE_NewPropertyPageObject(COlePropertyPage* page, HINSTANCE instance)
{
    // The caller gets the first reference and must release it; a null page gives null.
    return page ? new PropertyPageObject(page, instance) : nullptr;
}
