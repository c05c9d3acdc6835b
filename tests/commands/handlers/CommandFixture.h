// Headless toolkit windows with runtime state of a chosen kind, made the current window of the
// script source, and a way to run one command from its words.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/nlist/NLIST_Registry.h"
#include "commands/table/ZC_CommandTable.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/select/ZC_Select.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

struct ShownMessage {
    std::string text;
    std::string caption;
};

class CommandTest : public ::testing::Test {
protected:
    static std::vector<ShownMessage>& Messages() {
        static std::vector<ShownMessage> messages;
        return messages;
    }
    static int RecordMessage(ZI_Window*, const char* text, const char* caption, int) {
        Messages().push_back({text ? text : "", caption ? caption : ""});
        return 1;
    }
    void SetUp() override {
        ZC_ResetRuntimeGlobals();
        ClearAppHooks();
        NLIST_DestroyRegistry();
        ZC_FillCommandHooks();
        ZC_GetAppHooks()->MessageBox = RecordMessage;
        Messages().clear();
        ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
        ZC_SetCommandSource(ZC_SOURCE_SCRIPT);
    }
    void TearDown() override {
        for (auto& [window, state] : windows_) {
            ZI_SetWindowClientData(window, nullptr);
            ZC_FreeSheetRows(&state->sheetRows);  // a command may have cached the window's lists
            ZC_FreeViewRows(&state->viewRows);
            delete state;
        }
        NLIST_DestroyRegistry();
        ZI_ToolkitClose();
        ClearAppHooks();
        *ZC_GetCommandHooks() = CommandHooks{};
        ZC_ResetRuntimeGlobals();
    }
    // A window of that kind, current for the script source: a bare state record holding only
    // the kind, which is what the commands read. The runtime's window maker gives each of these
    // kinds the same (WindowOpeningTest builds its windows with it), with the device and window
    // data these tests do without.
    ZI_Window* CurrentWindow(int32_t kind) {
        ZI_Window* window = nullptr;
        EXPECT_EQ(ZI_NewWindow(&window), ZI_OK);
        auto* state = new WindowState();
        state->kind = kind;
        ZI_SetWindowClientData(window, state);
        windows_.emplace_back(window, state);
        ZC_SetCurrentWindow(window);
        return window;
    }
    static int Run(const std::vector<std::string>& words) { return ZC_RunCommandWords(nullptr, words); }
    // The command's answer and what it printed on standard output.
    static std::pair<int, std::string> RunPrinted(const std::vector<std::string>& words) {
        testing::internal::CaptureStdout();
        const int answer = Run(words);
        return {answer, testing::internal::GetCapturedStdout()};
    }
    static std::string Fixture(const char* name) { return std::string(KARVELIN_TEST_DATA) + "/cgm/" + name; }
    static std::vector<std::string> SheetNames(ZI_Window* window) {
        std::vector<std::string> names;
        ZI_Sheet** sheets = nullptr;
        int32_t count = 0;
        if (ZI_ListSheets(window, &sheets, &count) != ZI_OK) return names;
        for (int32_t i = 0; i < count; ++i) names.emplace_back(sheets[i]->properties.name ? sheets[i]->properties.name : "");
        std::free(sheets);
        return names;
    }
    // A sheet made directly in the toolkit, stacked by its type.
    static ZI_Sheet* AddSheet(ZI_Window* window, const char* name, int32_t type = 1, int32_t visible = 1) {
        ZI_SheetProperties properties{};
        properties.name = const_cast<char*>(name);
        properties.sheetType = type;
        properties.scale = 1.0f;
        properties.visible = visible;
        ZI_Sheet* sheet = nullptr;
        EXPECT_EQ(ZI_CreateSheet(window, nullptr, &properties, &sheet), ZI_OK);
        return sheet;
    }
    static ZI_Sheet* Sheet(ZI_Window* window, const char* name) {
        ZI_Sheet* sheet = nullptr;
        ZI_FindSheet(window, name, &sheet);
        return sheet;
    }
    // An active hotspot made directly in the toolkit, last on the sheet.
    static ZI_Object* AddHotspot(ZI_Sheet* sheet, const char* name) {
        ToolkitState* state = ZI_GetState();
        HotspotInfo info{};
        info.name = const_cast<char*>(name);
        info.active = 1;
        ZI_Object* hotspot = nullptr;
        EXPECT_EQ(ZI_CreateObject(&hotspot, 1, state->objectTable, state->objectPool, sheet, ZI_TYPE_HOTSPOT,
                                  sheet->objects.last, sheet->hotspots.last, &info, 1, 1),
                  ZI_OK);
        return hotspot;
    }
    static void AddLink(ZI_Object* hotspot, const char* name, const char* actions) {
        LinkInfo info{const_cast<char*>(name), const_cast<char*>(actions)};
        EXPECT_EQ(ZI_AddLink(hotspot, ZI_NewLink(&info)), ZI_OK);
    }

private:
    std::vector<std::pair<ZI_Window*, WindowState*>> windows_;
};
