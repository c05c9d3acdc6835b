// Class objects of a module: one factory per class, each registering and unregistering its class
// (UpdateRegistry) and all of them at once (UpdateRegistryAll, in the order they were made).
#pragma once

#include <string>

#include "platform/ole/OLE_Com.h"

class COleObjectFactory {
public:
    COleObjectFactory(REFCLSID clsid, const char* progId);
    COleObjectFactory(const COleObjectFactory&) = delete;
    COleObjectFactory& operator=(const COleObjectFactory&) = delete;
    virtual ~COleObjectFactory();

    // Writes (registering) or removes the class's keys; FALSE when the registry refused.
    virtual BOOL UpdateRegistry(BOOL registering) = 0;
    // A new object of the class with one reference; CLASS_E_CLASSNOTAVAILABLE when the class
    // makes none.
    virtual HRESULT CreateObject(IUnknown** object)
    {
        *object = nullptr;
        return CLASS_E_CLASSNOTAVAILABLE;
    }
    static COleObjectFactory* Find(REFCLSID clsid);    // the factory of that class, or null
    // Every factory in turn, stopping at the first that fails; TRUE when none failed.
    static BOOL UpdateRegistryAll(BOOL registering);

    const CLSID& ClassId() const { return clsid_; }
    const char* ProgId() const { return progId_.empty() ? nullptr : progId_.c_str(); }

private:
    CLSID clsid_;
    std::string progId_;
};

// The class-object export: an IClassFactory for the class (CLASS_E_CLASSNOTAVAILABLE for one no
// factory makes).
HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, void** object);
// The unloading export: S_OK when no object made by a class object and no lock is left.
HRESULT AfxDllCanUnloadNow();
// Objects count themselves while they live, so that the module is not unloaded under them.
void OLE_LockModule(bool lock);

// The module object of a control module: the container's load runs InitInstance once, the
// unload ExitInstance.
class COleControlModule {
public:
    virtual ~COleControlModule() = default;
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
};
