// The control a container embeds: one runtime window of the shared runtime bound to the control's
// window, made a redlining window in viewer mode; the data path "FileName", downloaded and opened
// as a hotspot sheet; painting through the runtime; mouse and menu commands to the runtime.
#pragma once

#include "control/CTL_DataPath.h"
#include "control/CTL_Identifiers.h"

// Menu command identifiers and where they go.
constexpr UINT CTL_MENU_LAST = 29999;          // 0 to 29999: menu items
constexpr UINT CTL_LINK_FIRST = 31000;         // 31000 to 31899: links of the tracked hotspot
constexpr UINT CTL_LINK_LAST = 31899;
constexpr UINT CTL_ITEM_FIRST = 31900;         // 31900 to 31999: menu items
constexpr UINT CTL_ITEM_LAST = 31999;
enum CtlCommandRoute { CTL_ROUTE_NONE, CTL_ROUTE_MENU, CTL_ROUTE_LINK };
CtlCommandRoute CTL_RouteOf(UINT id);

constexpr const char* CTL_SIZE_FILE = "\\Karvelin\\Runtime\\wh.dat";
constexpr int CTL_DEFAULT_SIDE = 600;
constexpr const char* CTL_LINE_THICKNESS = "0.00667";
constexpr const char* CTL_TEXT_HEIGHT = "50.0";

// The size every control made from now on starts with is shared by the process.
#ifdef KARVELIN_TEST_SEAMS
void CTL_ResetSharedSize();   // back to 600 by 600
#endif
// Reads the two "%i" integers of a size file into the shared size; a value that cannot be read
// leaves that side as it was. False when the file cannot be opened.
bool CTL_ReadSizeFile(const char* path);

class CKarvelinCtrl : public DataPathControl {
public:
    CKarvelinCtrl();
    ~CKarvelinCtrl() override;

    CLSID GetClassId() const override { return CTL_CLSID_KarvelinCtrl; }
    std::string GetUserTypeName() const override { return CTL_TYPE_NAME_CONTROL; }
    DWORD GetMiscStatus() const override { return CTL_MISC_STATUS; }
    CLSID GetPropertyPageId() const { return CTL_CLSID_KarvelinPropPage; }

    // Shows the about box (template 1) modally, with no parent window; the dialog's result.
    INT_PTR AboutBox();
    LONG GetReadyState(HRESULT* failure, std::string* reason) const override;
    std::string GetDataMessages() const override;
    ZI_Window* RuntimeWindow() const { return window_; }
    const CgmDownloadCallback& Download() const { return download_; }

protected:
    void DoPropExchange(CPropExchange* exchange) override;
    void OnDataPathsReady(int loading) override;
    int OnCreate(const CREATESTRUCTA* create) override;
    void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    BOOL OnCommand(UINT id) override;
    void OnSize(int width, int height) override;
    HRESULT OnInvoke(int32_t dispid) override;
    BOOL GetPropertyPage(CLSID* page) const override;

private:
    void OnMenuCommand(UINT id);
    void OnLinkMenuCommand(UINT id);
    void InitControlWindow(HWND handle, ZI_Window* window, int width, int height);

    CgmDownloadCallback download_;
    ZI_Window* window_ = nullptr;
};

constexpr int CTL_ABOUT_TEMPLATE = 1;
constexpr int CTL_PAGE_TEMPLATE = 100;
constexpr const char* CTL_ABOUT_CAPTION = "About Karvelin Control";
constexpr const char* CTL_ABOUT_TEXT = "Karvelin Control, Version 1.0";

class CKarvelinPropPage : public COlePropertyPage {
public:
    CKarvelinPropPage() : COlePropertyPage(CTL_PAGE_TEMPLATE, CTL_PAGE_TEMPLATE) {}

protected:
    void RegisterTemplate() override;
};
