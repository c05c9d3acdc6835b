// A runtime window with a host frame and a canvas child on the platform's desktop, its prompt
// given a locator holder: what the prompt's feedback, cursors and readers work on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "../support/USR_ScriptedInput.h"
#include "platform/user/USR_Window.h"
#include "ZC_TestSupport.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/rubber/ZC_Rubber.h"

class CanvasTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "ZcCanvasHost";
        RegisterClassA(&wc);
        host = CreateWindowExA(0, "ZcCanvasHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
        canvas = CreateWindowExA(0, "ZcCanvasHost", "canvas", WS_CHILD | WS_VISIBLE, 10, 10, 120, 80, host, nullptr,
                                 nullptr, nullptr);
        FillAppHooks();
        FillWindowSystemHooks();
        window = NewToolkitWindow();
        data = new RuntimeWindowData();
        data->hostWindow = host;
        data->canvas = canvas;
        ASSERT_EQ(ZC_NewWindowState(window, data), 1);
        SetWindowIdProperty(host, window);
        state = ZC_GetWindowState(window);
        state->prompt.locator = NewLocatorHolder(window);
        ASSERT_NE(state->prompt.locator, nullptr);
    }
    void TearDown() override {
        ZC_LocatorReleaseDC(&state->prompt);
        RuntimeTest::TearDown();
    }
    std::vector<uint32_t> Pixels() const { return USR_WindowSurface(canvas)->pixels; }
    // The view shows world (0..120, 0..80) on the 120 by 80 canvas: a pixel a unit, y upwards.
    void ShowWorldAsPixels() {
        ZI_WindowProperties view{};
        view.viewWidth = 120.0f;
        view.viewCentreX = 60.0f;
        view.viewCentreY = 40.0f;
        view.pixelWidth = 120;
        view.pixelHeight = 80;
        ASSERT_EQ(ZI_PutWindowProperties(window, &view,
                                         ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH |
                                             ZI_WIN_PROP_PIXEL_HEIGHT),
                  ZI_OK);
    }
    // The world point under a canvas pixel in that view, worked out by hand: x as it is, y from
    // the bottom edge (80) up.
    static DidPair WorldOfPixel(int x, int y) { return DidPair{float(x), float(80 - y)}; }
    // An empty, visible base sheet of the window, made its active sheet.
    ZI_Sheet* NewActiveSheet() {
        ZI_SheetProperties properties{};
        properties.sheetType = ZI_SHEET_BASE;
        properties.scale = 1.0f;
        properties.visible = 1;
        ZI_Sheet* sheet = nullptr;
        EXPECT_EQ(ZI_CreateSheet(window, nullptr, &properties, &sheet), ZI_OK);
        ZI_SetActiveSheet(sheet);
        return sheet;
    }

    HWND host = nullptr;
    HWND canvas = nullptr;
    ZI_Window* window = nullptr;
    RuntimeWindowData* data = nullptr;
    WindowState* state = nullptr;
};

// A canvas whose pointer and keys come from the platform's input script.
class ScriptedCanvasTest : public CanvasTest {
protected:
    void SetUp() override {
        CanvasTest::SetUp();
        StartScriptedInput(canvas);
    }
    void TearDown() override {
        StopScriptedInput();
        CanvasTest::TearDown();
    }
    // The script's text for a canvas pixel.
    std::string At(int x, int y) const { return ScriptPoint(canvas, x, y); }
    static void Script(const std::string& text) { LoadScript(text); }
};
