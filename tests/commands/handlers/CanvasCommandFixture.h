// Command tests whose windows draw: a popup canvas on the platform's desktop, and runtime windows
// whose records draw on it with world units of canvas pixels (the y axis up), current for the
// script source.
#pragma once

#include <cstdint>
#include <vector>

#include "CommandFixture.h"
#include "did/didw/DIDW_Region.h"
#include "did/draw/DID_Device.h"
#include "platform/user/USR_Window.h"
#include "zc/startup/ZC_Startup.h"

class CanvasCommandTest : public CommandTest {
protected:
    CanvasCommandTest(int width, int height) : canvasWidth_(width), canvasHeight_(height) {}
    void SetUp() override {
        CommandTest::SetUp();
        USR_ResetForTests();
        FillAppHooks();
        ZC_GetAppHooks()->MessageBox = RecordMessage;
        RGN_InitTable();
        DID_InitTables(nullptr, nullptr);
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "CommandTestCanvas";
        RegisterClassA(&wc);
        canvas_ = CreateWindowExA(0, "CommandTestCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, canvasWidth_,
                                  canvasHeight_, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(canvas_, nullptr);
    }
    void TearDown() override {
        for (ZI_Window* window : canvasWindows_) ZC_DestroyWindowState(window);
        CommandTest::TearDown();
        USR_ResetForTests();
    }
    // A window of that kind drawing on the canvas; its view shows the canvas's pixels as world units.
    ZI_Window* CanvasWindow(int32_t kind) {
        ZI_Window* window = nullptr;
        EXPECT_EQ(ZI_NewWindow(&window), ZI_OK);
        auto* data = new RuntimeWindowData();
        data->canvas = data->hostWindow = canvas_;
        data->windowId = window;
        data->painted = 1;
        EXPECT_EQ(ZC_NewWindowState(window, data), 1);
        canvasWindows_.push_back(window);
        ZC_GetWindowState(window)->kind = kind;
        ZI_WindowProperties view{};
        view.viewWidth = float(canvasWidth_);
        view.viewCentreX = canvasWidth_ / 2.0f;
        view.viewCentreY = canvasHeight_ / 2.0f;
        view.pixelWidth = canvasWidth_;
        view.pixelHeight = canvasHeight_;
        EXPECT_EQ(ZI_PutWindowProperties(window, &view,
                                         ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH |
                                             ZI_WIN_PROP_PIXEL_HEIGHT),
                  ZI_OK);
        ZC_SetCurrentWindow(window);
        return window;
    }

    const int canvasWidth_;
    const int canvasHeight_;
    HWND canvas_ = nullptr;

private:
    std::vector<ZI_Window*> canvasWindows_;
};
