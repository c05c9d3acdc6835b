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
    // Every factory in turn, stopping at the first that fails; TRUE when none failed.
    static BOOL UpdateRegistryAll(BOOL registering);

    const CLSID& ClassId() const { return clsid_; }
    const char* ProgId() const { return progId_.empty() ? nullptr : progId_.c_str(); }

private:
    CLSID clsid_;
    std::string progId_;
};

// The module object of a control module: the container's load runs InitInstance once, the
// unload ExitInstance.
class COleControlModule {
public:
    virtual ~COleControlModule() = default;
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
};
