// The value routines of the command handlers: an option's value word read from the argument
// vector, or, when the option is missing and a prompt text is given, asked of the host window
// (the control declines every prompt). Option and value word are removed from the vector when
// found. Each answers 1 when a value was stored, else 0. The help key travels with the request
// for hosts that show help; the runtime's prompt hooks carry none.
#pragma once

#include <cstddef>
#include <string>

struct ZI_Window;

// Every text option holds 255 characters unless its command gives another room.
constexpr size_t OPT_TEXT_ROOM = 256;

// A real in minimum..maximum (both included); a value out of range shows "Value out of range"
// ("Scalar Error") and gives 0.
int OPT_ScalarOrPrompt(ZI_Window* window, double* value, const char* name, int minimum, double lowest, double highest,
                       const char* prompt, const char* caption, long helpKey, int* count, char** words);
// The word read as a real, checked against the range as a real, then truncated toward zero; the
// out-of-range box is captioned "Integer Error".
int OPT_IntegerOrPrompt(ZI_Window* window, int* value, const char* name, int minimum, int lowest, int highest,
                        const char* prompt, const char* caption, long helpKey, int* count, char** words);
// The value word when it fits room - 1 characters (a longer word is refused: 0, text empty, no
// prompt), else the host's text prompt when a prompt text is given.
int OPT_StringOrPrompt(ZI_Window* window, std::string* text, size_t room, const char* name, int minimum,
                       const char* prompt, const char* caption, long helpKey, int* count, char** words);
// As OPT_StringOrPrompt, but a missing option always asks the host's choice prompt.
int OPT_TextOrPrompt(ZI_Window* window, std::string* text, size_t room, const char* name, int minimum,
                     const char* prompt, const char* caption, long helpKey, int* count, char** words);
