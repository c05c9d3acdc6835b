// The control module: its module object, type library, class factories and exported entries.
// Besides the control and its page, the module hands out the platform's host services
// (CLSID_OleHostServices, OLE_Host.h), through which a container pumps and paints.
// The first class object asked for runs CTL_ModuleInit once (socket layer, runtime start-up with
// an empty command line, "openurl"); the process's end or the module's unload runs
// CTL_ModuleExit, which closes the toolkit.
#pragma once

#include "platform/ole/OLE_Factory.h"
#include "platform/ole/OLE_Register.h"

class CKarvelinApp : public COleControlModule {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};

class CKarvelinCtrlFactory : public COleObjectFactory {
public:
    CKarvelinCtrlFactory();
    BOOL UpdateRegistry(BOOL registering) override;
    HRESULT CreateObject(IUnknown** object) override;   // a CKarvelinCtrl as IOleControlObject
};

class CKarvelinPropPageFactory : public COleObjectFactory {
public:
    CKarvelinPropPageFactory();
    BOOL UpdateRegistry(BOOL registering) override;
    HRESULT CreateObject(IUnknown** object) override;   // a CKarvelinPropPage as IOlePropertyPageObject
};

HINSTANCE CTL_ModuleInstance();
const OleTypeLibrary& CTL_TypeLibrary();
// The module's start, run once however often it is called; the module object's answer.
BOOL CTL_ModuleInit();
void CTL_ModuleExit();   // closes the toolkit once after a start

extern "C" {
HRESULT DllRegisterServer();     // S_OK, SELFREG_E_TYPELIB or SELFREG_E_CLASS
HRESULT DllUnregisterServer();   // the same
HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
HRESULT DllCanUnloadNow();
}
