// Class objects: the list of every factory of the process.
#include "platform/ole/OLE_Factory.h"

#include <algorithm>
#include <vector>

#include "platform/ole/OLE_State.h"

// Keeps the module's factories in one list and turns a class identifier into a new object. A
// factory enters the list in its constructor and leaves it in its destructor, and it must outlive
// the class objects that point to it. AfxDllGetClassObject finds the factory and wraps it in a
// class object, whose CreateInstance asks the factory for the object. Living class objects and
// server locks share one count with other callers of OLE_LockModule, and AfxDllCanUnloadNow
// answers from it.
OleState& OLE_State()
{
    // Never deleted, so factories with static storage can still take themselves off the list when
    // the process ends.
    static OleState* const state = new OleState();
    return *state;
}

static std::vector<COleObjectFactory*>& _OLE_Factories() { return OLE_State().factories; }

COleObjectFactory::COleObjectFactory(REFCLSID clsid, const char* progId) : clsid_(clsid), progId_(progId ? progId : "")
{
    _OLE_Factories().push_back(this);
}

COleObjectFactory::~COleObjectFactory()
{
    auto& factories = _OLE_Factories();
    factories.erase(std::remove(factories.begin(), factories.end(), this), factories.end());
}

COleObjectFactory* COleObjectFactory::Find(REFCLSID clsid)
{
    for (COleObjectFactory* factory : _OLE_Factories())
        if (IsEqualGUID(factory->ClassId(), clsid)) return factory;
    return nullptr;
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL registering)
{
    for (COleObjectFactory* factory : _OLE_Factories())
        if (!factory->UpdateRegistry(registering)) return FALSE;
    return TRUE;
}

void OLE_LockModule(bool lock) { OLE_State().moduleLocks += lock ? 1 : -1; }

namespace {

// The class object handed out for one factory.
class ClassObject : public OLE_Object<IClassFactory> {
public:
    explicit ClassObject(COleObjectFactory* factory) : factory_(factory) { OLE_LockModule(true); }
    ~ClassObject() override { OLE_LockModule(false); }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        IUnknown* made = nullptr;
        const HRESULT hr = factory_->CreateObject(&made);
        if (FAILED(hr)) return hr;
        // On success QueryInterface adds the caller's reference. Dropping the first one then
        // leaves the object to the caller, or destroys it when it lacks the interface.
        const HRESULT answer = made->QueryInterface(iid, object);
        made->Release();
        return answer;
    }
    HRESULT LockServer(BOOL lock) override
    {
        OLE_LockModule(lock != FALSE);
        return S_OK;
    }

private:
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IClassFactory); }
    COleObjectFactory* factory_;
};

}  // namespace

HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    COleObjectFactory* factory = COleObjectFactory::Find(clsid);
    if (!factory) return CLASS_E_CLASSNOTAVAILABLE;
    auto* classObject = new ClassObject(factory);
    const HRESULT hr = classObject->QueryInterface(iid, object);
    classObject->Release();
    return hr;
}

HRESULT AfxDllCanUnloadNow() { return OLE_State().moduleLocks == 0 ? S_OK : S_FALSE; }
