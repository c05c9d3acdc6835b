// A runtime window on a canvas, with the hook table filled, for the sheet, view and redline tests;
// message boxes and questions are recorded instead of shown.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ZC_TestSupport.h"
#include "did/didw/DIDW_Region.h"
#include "did/draw/DID_Device.h"
#include "toolkit/ZI_Toolkit.h"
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
        // The process in the name: the same test may run in other builds at the same moment.
        folder = std::filesystem::temp_directory_path() /
                 ("zc_sheets_" + std::to_string(::getpid()) + "_" +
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
    // The canvas shows width world units across, centred on (centreX, centreY), in pixels by pixels.
    void PutView(float width, float centreX, float centreY, int32_t pixels) {
        ZI_WindowProperties view{};
        view.viewWidth = width;
        view.viewCentreX = centreX;
        view.viewCentreY = centreY;
        view.pixelWidth = view.pixelHeight = pixels;
        ASSERT_EQ(ZI_PutWindowProperties(window, &view,
                                         ZI_WIN_PROP_VIEW_WIDTH | ZI_WIN_PROP_VIEW_CENTRE | ZI_WIN_PROP_PIXEL_WIDTH |
                                             ZI_WIN_PROP_PIXEL_HEIGHT),
                  ZI_OK);
    }
    // A visible sheet of scale 1 in the window.
    ZI_Sheet* AddSheet(int32_t type, const char* name) {
        ZI_SheetProperties p{};
        p.sheetType = type;
        p.scale = 1.0f;
        p.visible = 1;
        p.name = const_cast<char*>(name);
        ZI_Sheet* sheet = nullptr;
        EXPECT_EQ(ZI_CreateSheet(window, nullptr, &p, &sheet), ZI_OK);
        return sheet;
    }
    // A filled square polygon of that radius around centre, in a sheet or a hotspot.
    static ZI_Object* AddSquare(void* container, DidPoint centre, float radius) {
        ToolkitState* toolkit = ZI_GetState();
        PolygonData square{};
        square.centre = centre;
        square.radius = radius;
        square.sides = 4;
        square.fill.interiorStyle = 2;
        ZI_Object* object = nullptr;
        EXPECT_EQ(ZI_CreateObject(&object, 0, toolkit->objectTable, toolkit->objectPool, container, ZI_TYPE_POLYGON,
                                  nullptr, nullptr, &square, 1, 1),
                  ZI_OK);
        return object;
    }
    // An active hotspot named name (with a button title or none) over a square of that radius.
    static ZI_Object* AddSquareHotspot(ZI_Sheet* sheet, const char* name, const char* title, DidPoint centre,
                                       float radius) {
        ToolkitState* toolkit = ZI_GetState();
        HotspotInfo info{};
        info.active = 1;
        info.name = const_cast<char*>(name);
        info.buttonTitle = const_cast<char*>(title);
        ZI_Object* hotspot = nullptr;
        EXPECT_EQ(ZI_CreateObject(&hotspot, 0, toolkit->objectTable, toolkit->objectPool, sheet, ZI_TYPE_HOTSPOT,
                                  sheet->objects.last, sheet->hotspots.last, &info, 1, 1),
                  ZI_OK);
        AddSquare(hotspot, centre, radius);
        ZI_RecomputeHotspotExtent(hotspot);
        ZI_SetObjectName(hotspot, name);
        return hotspot;
    }
    static std::string Data(const char* relative) { return std::string(KARVELIN_TEST_DATA) + "/" + relative; }
    std::string InFolder(const char* name) const { return (folder / name).string(); }

    HWND canvas = nullptr;
    ZI_Window* window = nullptr;
    WindowState* state = nullptr;
    std::filesystem::path folder;
};
