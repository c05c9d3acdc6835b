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

extern const IID IID_IOleClientSite;

// The container's side of one embedded control; containers answer further services
// (IServiceProvider, IBindHost) through QueryInterface.
class IOleClientSite : public IUnknown {};

// Named text properties, as a container stores a control's persistent state.
class OlePropertyBag {
public:
    bool Read(const std::string& name, std::string* value) const;  // false when absent
    void Write(const std::string& name, const std::string& value);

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

extern const IID IID_IOleControlObject;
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
};
// Wraps a control as a component object: the control lives as long as the object.
IOleControlObject* OLE_NewControlObject(COleControl* control);

// A property page: a caption and a dialog template of its own.
class COlePropertyPage {
public:
    COlePropertyPage(UINT templateId, UINT captionId) : templateId_(templateId), captionId_(captionId) {}
    virtual ~COlePropertyPage() = default;
    UINT TemplateId() const { return templateId_; }
    UINT CaptionId() const { return captionId_; }
    virtual void DoDataExchange(CPropExchange* exchange) { (void)exchange; }

private:
    UINT templateId_;
    UINT captionId_;
};
