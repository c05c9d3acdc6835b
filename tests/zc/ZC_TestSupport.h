// A fresh desktop, toolkit and runtime state for each runtime test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "commands/table/ZC_CommandTable.h"
#include "platform/kernel/KRN_System.h"
#include "platform/registry/REG_Registry.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/startup/ZC_Startup.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        USR_ResetForTests();
        ZC_ResetRuntimeGlobals();
        ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
        // A start-up in an earlier test filled them (and opening the toolkit may run what it left).
        ClearAppHooks();
        *ZC_GetWindowSystemHooks() = WindowSystemHooks{};
        // The command language, as the programs hand it over before the start-up.
        ZC_FillCommandHooks();
    }
    void TearDown() override {
        // Whatever a test left running is shut down the way the exit command does it.
        if (ZC_IsRuntimeStarted()) ZC_ConfirmExit(1, ZC_APP_RUNTIME);
        ZI_Window** windows = nullptr;
        int32_t count = 0;
        if (ZI_ListWindows(&windows, &count) == ZI_OK)
            for (int32_t i = 0; i < count; ++i) ZC_DestroyWindowState(windows[i]);
        std::free(windows);
        ZC_RuntimeShutdown();
        ClearAppHooks();
        *ZC_GetWindowSystemHooks() = WindowSystemHooks{};
        *ZC_GetCommandHooks() = CommandHooks{};
        ZI_ToolkitClose();
        USR_ClearReplyScript();
        USR_ResetForTests();
    }
    // A toolkit window, not registered with the runtime.
    static ZI_Window* NewToolkitWindow() {
        ZI_Window* window = nullptr;
        EXPECT_EQ(ZI_NewWindow(&window), ZI_OK);
        return window;
    }
};

// A runtime test that starts the runtime itself: a registry store of its own in a scratch folder,
// no installation folder in the environment, and the toolkit left closed for the start-up to open.
class ScratchRuntimeTest : public RuntimeTest {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/karvelin-zc-XXXXXX";
        folder = mkdtemp(pattern);
        setenv("KARVELIN_REGISTRY", (folder + "/registry.txt").c_str(), 1);
        REG_Reload();
        KRN_SetEnv("DROVANE", nullptr);
        RuntimeTest::SetUp();
        ZI_ToolkitClose();  // the start-up opens it
    }
    void TearDown() override {
        RuntimeTest::TearDown();
        KRN_SetEnv("DROVANE", nullptr);
        unsetenv("KARVELIN_REGISTRY");
        REG_Reload();
        std::filesystem::remove_all(folder);
    }
    std::string folder;
};
