// A fresh desktop, toolkit and runtime state for each runtime test.
#pragma once

#include <gtest/gtest.h>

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
        ClearAppHooks();
        ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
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
