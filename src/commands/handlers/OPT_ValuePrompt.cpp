/*
 * Gets one value for a command handler, first from the option's word in the argument vector and
 * otherwise from a host prompt. The number routines share a reader and a range check, the text
 * routines a reader that enforces the room. A return of 1 means the caller's value was stored. The
 * range check covers words from the vector, while a prompt receives the limits and its answer is
 * stored unchecked.
 */
#include "commands/handlers/OPT_ValuePrompt.h"

#include <cmath>
#include <vector>

#include "foundation/OPT_Option.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/hooks/ZC_Hooks.h"

// The option's word read as a real: 1 read, 0 absent or the last word, -1 not a number.
static int _OPT_ReadReal(const char* name, int minimum, double* value, int* count, char** words) {
    if (!name) return 0;
    return OPT_GetValue("%lf", name, minimum, value, sizeof(double), count, words);
}

// Both limits are included. A NaN fails both comparisons, so it is refused like any other value
// outside the range.
static int _OPT_InRange(ZI_Window* window, double value, double lowest, double highest, const char* caption) {
    if (value >= lowest && value <= highest) return 1;
    ZC_MessageBox(window, "Value out of range", caption, ZC_ICON_ERROR);
    return 0;
}

int OPT_ScalarOrPrompt(ZI_Window* window, double* value, const char* name, int minimum, double lowest, double highest,
                       const char* prompt, const char* caption, long, int* count, char** words) {
    if (!value) return 0;
    double read = 0.0;
    // Only 1 is settled here; an absent option and a word that is no number both go on to the
    // prompt.
    if (_OPT_ReadReal(name, minimum, &read, count, words) == 1) {
        if (!_OPT_InRange(window, read, lowest, highest, "Scalar Error")) return 0;
        *value = read;
        return 1;
    }
    if (!prompt) return 0;
    // The host starts from the caller's value (the radius of the last circle, say).
    float asked = static_cast<float>(*value);
    if (AppHook_PromptFloat(window, &asked, lowest, highest, prompt, caption) != 1) return 0;
    *value = asked;
    return 1;
}

int OPT_IntegerOrPrompt(ZI_Window* window, int* value, const char* name, int minimum, int lowest, int highest,
                        const char* prompt, const char* caption, long, int* count, char** words) {
    if (!value) return 0;
    double read = 0.0;
    if (_OPT_ReadReal(name, minimum, &read, count, words) == 1) {
        // The check comes before truncation, so with limits 1 to 10 a word of 10.5 is refused
        // although it would truncate to 10. It also keeps the cast within the range of int.
        if (!_OPT_InRange(window, read, lowest, highest, "Integer Error")) return 0;
        *value = static_cast<int>(std::trunc(read));
        return 1;
    }
    if (!prompt) return 0;
    // Unlike the scalar prompt, this one starts from 0 and not from the caller's value.
    int asked = 0;
    if (AppHook_PromptInteger(window, &asked, lowest, highest, prompt, caption) != 1) return 0;
    *value = asked;
    return 1;
}

// The option's word copied when it fits: 1, 0 absent, -1 too long (text then empty).
static int _OPT_ReadWord(const char* name, int minimum, std::string* text, size_t room, int* count, char** words) {
    if (!name || room == 0) return 0;
    std::vector<char> buffer(room, '\0');
    const int found = OPT_GetValue("%s", name, minimum, buffer.data(), room, count, words);
    // Any result but 1 empties the text, so after an absent option the prompt starts from an empty
    // string.
    if (found == 1) *text = buffer.data();
    else text->clear();
    return found;
}

int OPT_StringOrPrompt(ZI_Window* window, std::string* text, size_t room, const char* name, int minimum,
                       const char* prompt, const char* caption, long, int* count, char** words) {
    if (!text) return 0;
    const int found = _OPT_ReadWord(name, minimum, text, room, count, words);
    // A word that is too long ends here with 0; only an absent option reaches the prompt.
    if (found != 0) return found == 1 ? 1 : 0;
    if (!prompt || room == 0) return 0;
    if (AppHook_PromptText(window, text, room - 1, prompt, caption) != 1) return 0;
    // Room counts the terminating null, so with room 256 a longer answer is cut to 255 characters.
    if (text->size() >= room) text->resize(room - 1);
    return 1;
}

int OPT_TextOrPrompt(ZI_Window* window, std::string* text, size_t room, const char* name, int minimum,
                     const char* prompt, const char* caption, long, int* count, char** words) {
    if (!text) return 0;
    const int found = _OPT_ReadWord(name, minimum, text, room, count, words);
    if (found != 0) return found == 1 ? 1 : 0;
    // Without this, room - 1 would wrap to the largest size_t.
    if (room == 0) return 0;
    if (AppHook_PromptChoice(window, text, room - 1, prompt, caption, nullptr) != 1) return 0;
    if (text->size() >= room) text->resize(room - 1);
    return 1;
}
