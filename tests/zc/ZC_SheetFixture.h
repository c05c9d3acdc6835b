// A runtime window on a canvas, with the hook table filled, for the sheet, view and redline tests;
// message boxes and questions are recorded instead of shown.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "ZC_TestSupport.h"
#include "did/didw/DIDW_Region.h"
#include "did/draw/DID_Device.h"
#include "zc/common/ZC_Dialogs.h"

class SheetWindowTest : public RuntimeTest {
protected:
    void SetUp() override {
        RuntimeTest::SetUp();
        FillAppHooks();
        RGN_InitTable();
        DID_InitTables(nullptr, nullptr);
        messages().clear();
        questionAnswer() = ZC_ANSWER_NO;
        AppHooks* hooks = ZC_GetAppHooks();
        hooks->MessageBox = [](ZI_Window*, const char* text, const char*, int) {
            messages().push_back(text ? text : "");
            return 1;
        };
        hooks->QuestionBox = [](ZI_Window*, const char* text, const char*, int) {
            messages().push_back(text ? text : "");
            return questionAnswer();
        };
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.lpszClassName = "SheetTestCanvas";
        RegisterClassA(&wc);
        canvas = CreateWindowExA(0, "SheetTestCanvas", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(canvas, nullptr);
        window = NewToolkitWindow();
        auto* data = new RuntimeWindowData();
        data->canvas = data->hostWindow = canvas;
        data->windowId = window;
        data->painted = 1;
        ASSERT_EQ(ZC_NewWindowState(window, data), 1);
        state = ZC_GetWindowState(window);
        state->kind = ZC_KIND_RUNTIME;
        ASSERT_EQ(ZC_SetWindowPixelSize(window, 200, 200), 1);
        folder = std::filesystem::temp_directory_path() /
                 ("zc_sheets_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        std::filesystem::remove_all(folder);
        RuntimeTest::TearDown();
    }
    static std::vector<std::string>& messages() {
        static std::vector<std::string> list;
        return list;
    }
    static int& questionAnswer() {
        static int answer = ZC_ANSWER_NO;
        return answer;
    }
    static std::string Data(const char* relative) { return std::string(KARVELIN_TEST_DATA) + "/" + relative; }
    std::string InFolder(const char* name) const { return (folder / name).string(); }

    HWND canvas = nullptr;
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    std::filesystem::path folder;
};
