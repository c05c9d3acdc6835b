// Class objects: the list of every factory of the process.
#include "platform/ole/OLE_Factory.h"

#include <algorithm>
#include <vector>

// Factories are static objects of modules: the list must exist before the first is made.
static std::vector<COleObjectFactory*>& _OLE_Factories()
{
    static std::vector<COleObjectFactory*> factories;
    return factories;
}

COleObjectFactory::COleObjectFactory(REFCLSID clsid, const char* progId) : clsid_(clsid), progId_(progId ? progId : "")
{
    _OLE_Factories().push_back(this);
}

COleObjectFactory::~COleObjectFactory()
{
    auto& factories = _OLE_Factories();
    factories.erase(std::remove(factories.begin(), factories.end(), this), factories.end());
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL registering)
{
    for (COleObjectFactory* factory : _OLE_Factories())
        if (!factory->UpdateRegistry(registering)) return FALSE;
    return TRUE;
}
