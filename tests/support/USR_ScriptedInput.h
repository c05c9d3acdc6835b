// Tests that drive a canvas through the platform's input script: the script's waits pass at
// once, the canvas has the focus and the pointer counts as inside it; script lines name screen
// positions, so canvas pixels are turned into them here.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "did/draw/DID_Event.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Window.h"

inline void StartScriptedInput(HWND canvas)
{
    USR_UseVirtualClock(true, 1'000'000'000'000'000);
    EVS_SetEnterFlag(1);
    SetFocus(canvas);
}

// Forgets what the script has not done yet and gives the clock back.
inline void StopScriptedInput()
{
    USR_ClearInputScript();
    USR_UseVirtualClock(false, 0);
    EVS_SetEnterFlag(0);
}

// The screen position of a canvas pixel, as the script writes it.
inline std::string ScriptPoint(HWND canvas, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(canvas, &point);
    return std::to_string(point.x) + " " + std::to_string(point.y);
}

inline void LoadScript(const std::string& text) { ASSERT_EQ(USR_LoadInputScript(text.c_str(), nullptr), 0) << text; }
