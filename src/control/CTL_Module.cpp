// The control module: registration, the module's start and stop.
#include "control/CTL_Module.h"

#include <cstdlib>

#include "commands/api/ZC_ApiLinks.h"
#include "commands/table/ZC_CommandTable.h"
#include "control/CTL_Identifiers.h"
#include "control/CTL_KarvelinCtrl.h"
#include "control/CTL_State.h"
#include "platform/display/DSP_Display.h"
#include "platform/ole/OLE_Host.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Window.h"
#include "script/bsh/BSH_Interpreter.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/state/ZC_Globals.h"

namespace {

constexpr UINT kToolboxBitmap = 1;
constexpr const char* kModuleFile = "libkarvelin.so";

// The instance is a tag: nothing ever looks behind it.
char g_instanceTag;

CKarvelinApp& _CTL_App()
{
    static CKarvelinApp app;
    return app;
}

// The display presenter for a container's window: the platform's loop then waits on the person,
// until the person closes the window (the control's top-level window answers that with the quit).
bool _CTL_DisplayAvailable() { return DSP_SdlBuilt() && DSP_DisplayNamed(); }

int _CTL_ShowOnDisplay(HWND window, std::string* reason)
{
    if (DSP_Open(DSP_SDL) != DSP_OK) {
        if (reason) *reason = DSP_FailureReason();
        return 1;
    }
    MSG msg;
    while (IsWindow(window) && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DSP_Close();
    return 0;
}

const OlePresenter g_displayPresenter = {"sdl", &_CTL_DisplayAvailable, &_CTL_ShowOnDisplay};

CKarvelinCtrlFactory g_controlFactory;
CKarvelinPropPageFactory g_pageFactory;
COleHostServicesFactory g_hostServicesFactory;

}  // namespace

CtlModuleState& CTL_State()
{
    static CtlModuleState state;
    return state;
}

HINSTANCE CTL_ModuleInstance() { return reinterpret_cast<HINSTANCE>(&g_instanceTag); }

const OleTypeLibrary& CTL_TypeLibrary()
{
    static const OleTypeLibrary library = [] {
        OleTypeLibrary made;
        made.id = CTL_LIBID;
        made.name = "KARVELINLib";
        made.major = 1;
        made.minor = 0;
        made.interfaces = {{CTL_IID_DKarvelin, "_DKarvelin", false, {{"AboutBox", CTL_DISPID_ABOUTBOX}}},
                           {CTL_IID_DKarvelinEvents, "_DKarvelinEvents", true, {}}};
        return made;
    }();
    return library;
}

// What registration needs to know of the module, given before anything is registered.
static void _CTL_DescribeModule()
{
    if (OLE_ModuleFile(CTL_ModuleInstance()).empty()) OLE_SetModuleFile(CTL_ModuleInstance(), kModuleFile);
    if (!OLE_FindTypeLibrary(CTL_LIBID)) OLE_DescribeTypeLibrary(CTL_ModuleInstance(), &CTL_TypeLibrary());
}

CKarvelinCtrlFactory::CKarvelinCtrlFactory() : COleObjectFactory(CTL_CLSID_KarvelinCtrl, CTL_PROGID_CONTROL) {}

BOOL CKarvelinCtrlFactory::UpdateRegistry(BOOL registering)
{
    if (!registering) return AfxOleUnregisterClass(ClassId(), ProgId());
    return AfxOleRegisterControlClass(CTL_ModuleInstance(), ClassId(), ProgId(), CTL_TYPE_NAME_CONTROL, kToolboxBitmap,
                                      OLE_APARTMENT_THREADED, CTL_MISC_STATUS, CTL_LIBID, 1, 0);
}

HRESULT CKarvelinCtrlFactory::CreateObject(IUnknown** object)
{
    *object = OLE_NewControlObject(new CKarvelinCtrl());
    return S_OK;
}

CKarvelinPropPageFactory::CKarvelinPropPageFactory() : COleObjectFactory(CTL_CLSID_KarvelinPropPage, nullptr) {}

BOOL CKarvelinPropPageFactory::UpdateRegistry(BOOL registering)
{
    if (!registering) return AfxOleUnregisterClass(ClassId(), nullptr);
    return AfxOleRegisterPropertyPageClass(CTL_ModuleInstance(), ClassId(), CTL_TYPE_NAME_PAGE);
}

HRESULT CKarvelinPropPageFactory::CreateObject(IUnknown** object)
{
    *object = OLE_NewPropertyPageObject(new CKarvelinPropPage(), CTL_ModuleInstance());
    return S_OK;
}

BOOL CKarvelinApp::InitInstance()
{
    const BOOL framework = COleControlModule::InitInstance();
    if (framework != TRUE) return framework;
    InitializeApi();
    // The runtime takes its command table, links and companion from the command language.
    ZC_FillCommandHooks();
    RuntimeStartup(CTL_ModuleInstance(), 0, 1, GetDesktopWindow(), "");
    static const CommandRecord openUrl = {"openurl", RTCMD_OpenUrl, -1};
    BSH_AddBuiltin(ZC_GetInterpreter(), &openUrl);
    return TRUE;
}

int CKarvelinApp::ExitInstance()
{
    // The runtime's windows and interpreter go first, as the exit path takes them: closing only
    // the toolkit would lose the records that its windows hold.
    if (ZC_IsRuntimeStarted()) ZC_ConfirmExit(1, ZC_APP_RUNTIME);
    ZC_RuntimeShutdown();
    ZI_ToolkitClose();
    return COleControlModule::ExitInstance();
}

BOOL CTL_ModuleInit()
{
    if (CTL_State().started) return CTL_State().startAnswer;
    CTL_State().started = true;
    _CTL_DescribeModule();
    OLE_SetPresenter(&g_displayPresenter);
    CTL_State().startAnswer = _CTL_App().InitInstance();
    // The stop runs when the process ends or the module is unloaded: registered after the start,
    // it runs before any static object that the start made is destroyed.
    static const bool stopRegistered = std::atexit(CTL_ModuleExit) == 0;
    (void)stopRegistered;
    return CTL_State().startAnswer;
}

void CTL_ModuleExit()
{
    if (!CTL_State().started) return;
    CTL_State().started = false;
    _CTL_App().ExitInstance();
}

HRESULT DllRegisterServer()
{
    _CTL_DescribeModule();
    if (!AfxOleRegisterTypeLib(CTL_ModuleInstance(), CTL_LIBID, nullptr)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(TRUE)) return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT DllUnregisterServer()
{
    _CTL_DescribeModule();
    if (!AfxOleUnregisterTypeLib(CTL_LIBID)) return SELFREG_E_TYPELIB;
    if (!COleObjectFactory::UpdateRegistryAll(FALSE)) return SELFREG_E_CLASS;
    return S_OK;
}

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    // The module starts with the first class object a container asks for: a start while the
    // shared object is being loaded would run before its static objects are made.
    CTL_ModuleInit();
    return AfxDllGetClassObject(clsid, iid, object);
}

HRESULT DllCanUnloadNow() { return AfxDllCanUnloadNow(); }
