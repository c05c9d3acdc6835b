// The control framework: the control's window class routes its messages to the control object
// kept in the window's user data.
#include "platform/ole/OLE_Control.h"

#include <cstdlib>

#include "platform/ole/OLE_Factory.h"
#include "platform/user/USR_Window.h"

const IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

const IID IID_IOleControlObject = {0x5D0C1E2A, 0x7B43, 0x4C19, {0x9E, 0x61, 0x2F, 0x83, 0xA4, 0x0B, 0x5C, 0x17}};

static constexpr const char* _OLE_ControlClass = "OleControlWindow";
static constexpr const char* _OLE_VersionProperty = "_Version";

bool OlePropertyBag::Read(const std::string& name, std::string* value) const
{
    const auto found = values_.find(name);
    if (found == values_.end()) return false;
    if (value) *value = found->second;
    return true;
}

void OlePropertyBag::Write(const std::string& name, const std::string& value) { values_[name] = value; }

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
    if (!exchange->Bag()->Read(name, &value) && defaultValue) value = defaultValue;
    return TRUE;
}

COleControl::~COleControl()
{
    if (hwnd_ && IsWindow(hwnd_)) {
        // No message of the dying window may reach the half-destroyed control.
        SetWindowLongPtrA(hwnd_, GWLP_USERDATA, 0);
        DestroyWindow(hwnd_);
    }
    OLE_Release(clientSite_);
}

void COleControl::SetClientSite(IOleClientSite* site)
{
    if (site) site->AddRef();
    OLE_Release(clientSite_);
    clientSite_ = site;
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

void COleControl::DoPropExchange(CPropExchange* exchange) { ExchangeVersion(exchange, OLE_MAKE_VERSION(1, 0), TRUE); }

void COleControl::OnResetState()
{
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
    width_ = width;
    height_ = height;
    if (!hwnd_) return TRUE;
    RECT rect{};
    GetWindowRect(hwnd_, &rect);
    POINT origin{rect.left, rect.top};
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
    if (hwnd_) return hwnd_;
    WNDCLASSA wc{};
    if (!GetClassInfoA(nullptr, _OLE_ControlClass, &wc)) {
        wc.lpfnWndProc = _WindowProcedure;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_WINDOW + 1));
        wc.lpszClassName = _OLE_ControlClass;
        RegisterClassA(&wc);
    }
    const bool child = parent && parent != GetDesktopWindow();
    const DWORD style = child ? (WS_CHILD | WS_VISIBLE) : (WS_POPUP | WS_VISIBLE);
    HWND made = CreateWindowExA(0, _OLE_ControlClass, "", style, x, y, width_, height_, child ? parent : nullptr,
                                nullptr, nullptr, this);
    return made;
}

BOOL COleControl::OnCmdMsg(UINT id) { return OnCommand(id); }

void COleControl::_Paint()
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(hwnd_, &paint);
    RECT bounds{};
    GetClientRect(hwnd_, &bounds);
    OnDraw(dc, bounds, paint.rcPaint);
    EndPaint(hwnd_, &paint);
}

static POINT _OLE_PointOf(LPARAM lParam)
{
    return POINT{LONG(int16_t(lParam & 0xFFFF)), LONG(int16_t((lParam >> 16) & 0xFFFF))};
}

LRESULT COleControl::_WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* control = static_cast<COleControl*>(create->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        if (control) control->hwnd_ = hwnd;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    auto* control = reinterpret_cast<COleControl*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (!control) return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        if (control->OnCreate(reinterpret_cast<const CREATESTRUCTA*>(lParam)) == -1) {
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
        if (control->OnCommand(UINT(wParam & 0xFFFF))) return 0;
        break;
    case WM_NCDESTROY:
        control->hwnd_ = nullptr;
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        break;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

namespace {

class ControlObject : public OLE_Object<IOleControlObject> {
public:
    explicit ControlObject(COleControl* control) : control_(control) { OLE_LockModule(true); }
    ~ControlObject() override
    {
        delete control_;
        OLE_LockModule(false);
    }
    HRESULT SetClientSite(IOleClientSite* site) override
    {
        control_->SetClientSite(site);
        return S_OK;
    }
    HRESULT Load(OlePropertyBag* bag) override { return control_->Load(bag) ? S_OK : E_POINTER; }
    HRESULT Save(OlePropertyBag* bag) override { return control_->Save(bag) ? S_OK : E_POINTER; }
    HRESULT CreateControlWindow(HWND parent, int x, int y, HWND* window) override
    {
        HWND made = control_->CreateControlWindow(parent, x, y);
        if (window) *window = made;
        return made ? S_OK : E_FAIL;
    }
    HRESULT Command(UINT id) override { return control_->OnCmdMsg(id) ? S_OK : S_FALSE; }

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IOleControlObject); }
    COleControl* control_;
};

}  // namespace

IOleControlObject* OLE_NewControlObject(COleControl* control) { return control ? new ControlObject(control) : nullptr; }
