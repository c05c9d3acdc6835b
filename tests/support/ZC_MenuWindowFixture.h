// Headless toolkit windows with runtime state for the menu tests, and hooks that record the
// entries the menu refresh sets and the message boxes the loader shows.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "menulang/ZC_MenuPredicates.h"
#include "toolkit/ZI_Select.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/menus/ZC_MenuStatePredicates.h"
#include "zc/state/ZC_Globals.h"
#include "zc/window/ZC_Window.h"

// Gives each menu test a freshly opened toolkit and reset runtime globals, and replaces two app
// hooks with recorders. SetUp installs the hooks and the state readers before the toolkit opens;
// the test then builds its windows, sheets and arcs. What the hooks receive collects in static
// lists in call order, where the test reads it. TearDown undoes all of this, so no hook or reader
// carries over to the next test.
struct ShownBox {
    std::string text;
    std::string caption;
};

class MenuWindowTest : public ::testing::Test {
protected:
    // Static because the recorders are static functions with no fixture to write to. The list
    // therefore outlives a test, and SetUp has to empty it.
    static std::vector<std::pair<void*, int>>& Enabled()
    {
        static std::vector<std::pair<void*, int>> calls;
        return calls;
    }
    static std::vector<ShownBox>& Boxes()
    {
        static std::vector<ShownBox> boxes;
        return boxes;
    }
    static int RecordEnable(ZI_Window*, void* entry, int enabled)
    {
        Enabled().emplace_back(entry, enabled);
        return 1;
    }
    static int RecordBox(ZI_Window*, const char* text, const char* caption, int)
    {
        // A null text or caption is recorded as an empty string, since std::string cannot be built
        // from null.
        Boxes().push_back({text ? text : "", caption ? caption : ""});
        return 1;
    }

    void SetUp() override
    {
        ZC_ResetRuntimeGlobals();
        // Clears first, then installs: the other order would wipe the two recorders.
        ClearAppHooks();
        ZC_GetAppHooks()->EnableMenuItem = RecordEnable;
        ZC_GetAppHooks()->MessageBox = RecordBox;
        // The runtime answers the conditions about its own state, as after its start-up.
        ZC_FillMenuStateReaders();
        Enabled().clear();
        Boxes().clear();
        ASSERT_EQ(ZI_ToolkitOpen("runtime", 0), ZI_OK);
    }
    void TearDown() override
    {
        for (auto& [window, state] : windows_) {
            // The window lets go of its state before the state is deleted, so closing the toolkit
            // finds no dangling client data.
            ZI_SetWindowClientData(window, nullptr);
            delete state;
        }
        ZI_ToolkitClose();
        ClearAppHooks();
        ZC_SetMenuStateReaders(MenuStateReaders{});
        ZC_ResetRuntimeGlobals();
    }
    // A toolkit window; with state, a WindowState of that kind as its client data.
    ZI_Window* NewWindow(bool withState = true, int32_t kind = ZC_KIND_RUNTIME)
    {
        ZI_Window* window = nullptr;
        EXPECT_EQ(ZI_NewWindow(&window), ZI_OK);
        if (withState) {
            auto* state = new WindowState();
            state->kind = kind;
            ZI_SetWindowClientData(window, state);
            // Only windows with a state are listed here. The fixture owns that state, so a test
            // must not delete it.
            windows_.emplace_back(window, state);
        }
        return window;
    }
    static ZI_Sheet* NewSheet(ZI_Window* window, int32_t type)
    {
        ZI_SheetProperties properties{};
        properties.sheetType = type;
        // The properties start zeroed, so the scale has to be set to 1 by hand.
        properties.scale = 1.0f;
        properties.visible = 1;
        ZI_Sheet* sheet = nullptr;
        EXPECT_EQ(ZI_CreateSheet(window, nullptr, &properties, &sheet), ZI_OK);
        return sheet;
    }
    static ZI_Object* NewArc(ZI_Sheet* sheet)
    {
        ArcData arc{};
        arc.geometry.firstRadius = arc.geometry.secondRadius = 1;
        ZI_Object* object = nullptr;
        EXPECT_EQ(ZI_CreateArc(sheet, &arc, &object), ZI_OK);
        return object;
    }

private:
    std::vector<std::pair<ZI_Window*, WindowState*>> windows_;
};
