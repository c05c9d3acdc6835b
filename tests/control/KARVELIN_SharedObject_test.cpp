// The shared object: only the module's entry points are seen, and they work inside it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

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

}  // namespace
