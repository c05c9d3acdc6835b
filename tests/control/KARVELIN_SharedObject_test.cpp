// The shared object: only the module's entry points are seen, and they work inside it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "control/CTL_Identifiers.h"
#include "platform/ole/OLE_Control.h"
#include "platform/ole/OLE_Host.h"

namespace {

TEST(SharedObject, ExportsOnlyTheModulesEntries)
{
    const std::string store = std::filesystem::temp_directory_path() / ("so_registry_" + std::to_string(::getpid()));
    ::setenv("KARVELIN_REGISTRY", store.c_str(), 1);
    // Kept loaded: the runtime it starts stays with the process, as in a container.
    void* module = dlopen(KARVELIN_SHARED_OBJECT, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    for (const char* entry : {"DllRegisterServer", "DllUnregisterServer", "DllGetClassObject", "DllCanUnloadNow"})
        EXPECT_NE(dlsym(module, entry), nullptr) << entry;
    for (const char* inner : {"CTL_ModuleInit", "ZI_ToolkitOpen", "RuntimeStartup", "CreateWindowExA", "BSH_Execute"})
        EXPECT_EQ(dlsym(module, inner), nullptr) << inner;
    using Entry = int32_t (*)();
    auto registerServer = reinterpret_cast<Entry>(dlsym(module, "DllRegisterServer"));
    auto unregisterServer = reinterpret_cast<Entry>(dlsym(module, "DllUnregisterServer"));
    auto canUnload = reinterpret_cast<Entry>(dlsym(module, "DllCanUnloadNow"));
    ASSERT_TRUE(registerServer && unregisterServer && canUnload);
    EXPECT_EQ(registerServer(), 0);
    EXPECT_EQ(unregisterServer(), 0);
    EXPECT_EQ(canUnload(), 0);
    // The first class object starts the module inside the shared object.
    using GetClassObject = int32_t (*)(const void*, const void*, void**);
    auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"));
    const uint32_t unknownClass[4] = {1, 2, 3, 4};
    void* none = nullptr;
    EXPECT_EQ(uint32_t(getClassObject(unknownClass, unknownClass, &none)), 0x80040111u);
    ::unsetenv("KARVELIN_REGISTRY");
    std::filesystem::remove(store);
}

class Site : public OLE_Object<IOleClientSite> {
    bool Answers(REFIID iid) const override { return IsEqualGUID(iid, IID_IOleClientSite); }
};

// A container that ends the process while its control still shows a drawing: the module's stop
// at the process's end closes the runtime's windows and devices on a platform still there.
[[noreturn]] void _ExitWhileAControlLives(const std::string& store)
{
    ::setenv("KARVELIN_REGISTRY", store.c_str(), 1);
    void* module = dlopen(KARVELIN_SHARED_OBJECT, RTLD_NOW | RTLD_LOCAL);
    if (!module) std::_Exit(3);
    using GetClassObject = HRESULT (*)(REFCLSID, REFIID, void**);
    auto getClassObject = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"));
    auto make = [&](REFCLSID clsid, REFIID iid, void** object) {
        IClassFactory* factory = nullptr;
        if (FAILED(getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)))) std::_Exit(4);
        if (FAILED(factory->CreateInstance(nullptr, iid, object))) std::_Exit(5);
        factory->Release();
    };
    IOleControlObject* control = nullptr;
    IOleHostServices* host = nullptr;
    make(CTL_CLSID_KarvelinCtrl, IID_IOleControlObject, reinterpret_cast<void**>(&control));
    make(CLSID_OleHostServices, IID_IOleHostServices, reinterpret_cast<void**>(&host));
    HWND window = nullptr;
    if (FAILED(control->CreateControlWindow(nullptr, 0, 0, &window))) std::_Exit(6);
    control->SetClientSite(new Site());
    OlePropertyBag bag;
    bag.Write("FileName", std::string(KARVELIN_TEST_DATA) + "/cgm/gp_plot_binary.cgm");
    control->Load(&bag);
    host->PumpUntilIdle();
    host->PaintWindow(window);
    std::exit(0);  // nothing released
}

TEST(SharedObjectDeathTest, TheProcessMayEndWhileAControlLives)
{
    const std::string store = std::filesystem::temp_directory_path() / ("so_exit_" + std::to_string(::getpid()));
    EXPECT_EXIT(_ExitWhileAControlLives(store), ::testing::ExitedWithCode(0), "");
    std::filesystem::remove(store);
}

}  // namespace
