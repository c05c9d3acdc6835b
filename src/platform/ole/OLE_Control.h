// The control framework: a control object with its own window, painting through OnDraw, mouse
// and command routing, a client site, and persistent properties exchanged over a property bag.
//
// A container makes the control, gives it its client site (SetClientSite), loads its properties
// from a bag (Load), makes its window (CreateControlWindow) and dispatches messages; the window's
// messages reach the control's virtuals. Destroying the control destroys its window and
// releases the site.
#pragma once

#include <map>
#include <string>

#include "platform/ole/OLE_Com.h"
#include "platform/user/USR_Types.h"

inline constexpr IID IID_IOleClientSite = {0x00000118, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// The container's side of one embedded control; containers answer further services
// (IServiceProvider, IBindHost) through QueryInterface.
class IOleClientSite : public IUnknown {};

// Named text properties, as a container stores a control's persistent state.
// Written inline: a container outside the module fills its own bag and hands it over.
class OlePropertyBag {
public:
    bool Read(const std::string& name, std::string* value) const  // false when absent
    {
        const auto found = values_.find(name);
        if (found == values_.end()) return false;
        if (value) *value = found->second;
        return true;
    }
    void Write(const std::string& name, const std::string& value) { values_[name] = value; }

private:
    std::map<std::string, std::string> values_;
};

// One load or save of a control's properties.
class CPropExchange {
public:
    CPropExchange(OlePropertyBag* bag, bool loading) : bag_(bag), loading_(loading) {}
    BOOL IsLoading() const { return loading_ ? TRUE : FALSE; }
    OlePropertyBag* Bag() const { return bag_; }
    DWORD GetVersion() const { return version_; }
    void SetVersion(DWORD version) { version_ = version; }

private:
    OlePropertyBag* bag_;
    bool loading_;
    DWORD version_ = 0;
};

constexpr DWORD OLE_MAKE_VERSION(WORD major, WORD minor) { return (DWORD(major) << 16) | minor; }
// Exchanges the persistence version under "_Version": saving writes version; loading reads the
// stored one (version when absent). Older versions are converted by the caller when convert is set.
BOOL ExchangeVersion(CPropExchange* exchange, DWORD version, BOOL convert);
// Exchanges a text property; loading a property the bag does not hold gives the default (null:
// the value is left as it is). FALSE without a bag.
BOOL PX_String(CPropExchange* exchange, const char* name, std::string& value, const char* defaultValue);

constexpr HRESULT DISP_E_MEMBERNOTFOUND = HRESULT(0x80020003u);
constexpr LONG OLEIVERB_PROPERTIES = -7;
constexpr LONG READYSTATE_UNINITIALIZED = 0;  // nothing asked for yet
constexpr LONG READYSTATE_LOADING = 1;        // a download is under way
constexpr LONG READYSTATE_COMPLETE = 4;       // the data arrived (or failed: see the failure)

// The base of controls.
class COleControl {
public:
    COleControl() = default;
    COleControl(const COleControl&) = delete;
    COleControl& operator=(const COleControl&) = delete;
    virtual ~COleControl();

    // The container's part.
    void SetClientSite(IOleClientSite* site);        // takes a reference; then OnSetClientSite
    IOleClientSite* GetClientSite() const { return clientSite_; }
    BOOL Load(OlePropertyBag* bag);                   // DoPropExchange, loading
    BOOL Save(OlePropertyBag* bag);                   // DoPropExchange, saving
    void ResetState() { OnResetState(); }
    // Makes the control's window as a child of parent (the desktop gives a top-level window) at
    // the control's initial size; null on failure.
    HWND CreateControlWindow(HWND parent, int x, int y);
    HWND GetSafeHwnd() const { return hwnd_; }
    void GetInitialSize(int* width, int* height) const;
    // Sends a menu command to the control as its window would receive it.
    BOOL OnCmdMsg(UINT id);
    // The container moves or resizes the control inside itself.
    BOOL SetObjectRects(const RECT& rect);
    // Runs an automation method by its dispatch identifier; DISP_E_MEMBERNOTFOUND for none.
    HRESULT Invoke(int32_t dispid) { return OnInvoke(dispid); }
    // Runs an OLE verb (OLEIVERB_PROPERTIES shows the property pages); E_NOTIMPL for others.
    HRESULT DoVerb(LONG verb);
    // How far the control's data has come (READYSTATE_), and why it failed when it did.
    virtual LONG GetReadyState(HRESULT* failure, std::string* reason) const;
    // What opening the control's data said (warnings, passed-over parts, why it failed), one
    // message a line; "" when nothing.
    virtual std::string GetDataMessages() const { return ""; }

    // Facts a container asks.
    virtual CLSID GetClassId() const = 0;
    virtual std::string GetUserTypeName() const = 0;
    virtual DWORD GetMiscStatus() const = 0;

protected:
    virtual void DoPropExchange(CPropExchange* exchange);  // the version 1.0 and no stock property
    virtual void OnResetState();                           // every property with its default
    virtual void OnSetClientSite() {}
    virtual int OnCreate(const CREATESTRUCTA* create);     // 0, or -1 to refuse the window
    virtual void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) = 0;
    virtual void OnLButtonDown(UINT flags, POINT point) { (void)flags, (void)point; }
    virtual void OnRButtonDown(UINT flags, POINT point) { (void)flags, (void)point; }
    virtual void OnMouseMove(UINT flags, POINT point) { (void)flags, (void)point; }
    virtual BOOL OnCommand(UINT id) { (void)id; return FALSE; }  // TRUE when handled
    virtual void OnSize(int width, int height) { (void)width, (void)height; }  // the client size changed
    virtual HRESULT OnInvoke(int32_t dispid) { (void)dispid; return DISP_E_MEMBERNOTFOUND; }
    // Shows the control's property page modally over its window; FALSE when it has none.
    virtual BOOL OnProperties();
    virtual BOOL GetPropertyPage(CLSID* page) const { (void)page; return FALSE; }

    void SetInitialSize(int width, int height);
    BOOL SetControlSize(int width, int height);             // resizes the window when there is one
    BOOL SetRectInContainer(const RECT& rect);

private:
    static LRESULT _WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void _Paint();

    IOleClientSite* clientSite_ = nullptr;
    HWND hwnd_ = nullptr;
    int width_ = 100;
    int height_ = 50;
};

inline constexpr IID IID_IOleControlObject = {0x5D0C1E2A, 0x7B43, 0x4C19, {0x9E, 0x61, 0x2F, 0x83, 0xA4, 0x0B, 0x5C, 0x17}};
// What a container drives of a control that a class object made.
class IOleControlObject : public IUnknown {
public:
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT Load(OlePropertyBag* bag) = 0;
    virtual HRESULT Save(OlePropertyBag* bag) = 0;
    // Makes the control's window under parent at (x, y); E_FAIL when it cannot be made.
    virtual HRESULT CreateControlWindow(HWND parent, int x, int y, HWND* window) = 0;
    // Sends a menu command to the control; S_FALSE when nothing handled it.
    virtual HRESULT Command(UINT id) = 0;
    virtual HRESULT SetObjectRects(const RECT& rect) = 0;   // the control's place in the container
    virtual HRESULT Invoke(int32_t dispid) = 0;             // an automation method
    virtual HRESULT DoVerb(LONG verb) = 0;                  // an OLE verb
    // The READYSTATE_ of the control's data into *state; a failed download's result and reason.
    virtual HRESULT GetReadyState(LONG* state, HRESULT* failure, std::string* reason) = 0;
    // What opening the control's data said, one message a line ("" for nothing).
    virtual HRESULT GetDataMessages(std::string* lines) = 0;
};
// Wraps a control as a component object: the control lives as long as the object.
IOleControlObject* OLE_NewControlObject(COleControl* control);

// A property page: a caption and a dialog template of its own, shown modally (DialogBoxParamA).
class COlePropertyPage {
public:
    COlePropertyPage(UINT templateId, UINT captionId) : templateId_(templateId), captionId_(captionId) {}
    virtual ~COlePropertyPage() = default;
    UINT TemplateId() const { return templateId_; }
    UINT CaptionId() const { return captionId_; }
    virtual void DoDataExchange(CPropExchange* exchange) { (void)exchange; }
    // Shows the page over owner until it ends; the dialog's result (IDOK, IDCANCEL), -1 when the
    // page's template is not there.
    INT_PTR DoModal(HINSTANCE instance, HWND owner);

protected:
    // Makes the page's template known before it is shown.
    virtual void RegisterTemplate() {}

private:
    static INT_PTR _DialogProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

    UINT templateId_;
    UINT captionId_;
};

inline constexpr IID IID_IOlePropertyPageObject = {0x2B9E4C71, 0x5A0D, 0x4F63, {0x8E, 0x1C, 0x7D, 0x40, 0x93, 0xB2, 0x6A, 0x05}};
// What a container drives of a property page that a class object made.
class IOlePropertyPageObject : public IUnknown {
public:
    // Shows the page modally over owner; the dialog's result into *result.
    virtual HRESULT Show(HWND owner, INT_PTR* result) = 0;
};
// Wraps a page as a component object: the page lives as long as the object.
IOlePropertyPageObject* OLE_NewPropertyPageObject(COlePropertyPage* page, HINSTANCE instance);
