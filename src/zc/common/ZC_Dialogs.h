// The runtime's talk with the user: error messages collected on the error stack and shown
// later, message boxes, questions with yes, no and optionally cancel, value prompts sent to the
// host window, the open-file dialogs and help. The portable operations forward to the hook
// table; the *Hook operations are what start-up stores in its slots. Value prompts and the about
// box are requests to the host window, which the control does not answer (0: declined).
#pragma once

#include <string>
#include <vector>

#include "platform/user/USR_Types.h"

struct ZI_Window;

constexpr int ZC_ICON_ERROR = 2;   // icon code the callers pass for errors

// Host window messages of the requests.
constexpr UINT ZC_MSG_ZOOM_INCREMENT = 1134;
constexpr UINT ZC_MSG_ABOUT_BOX = 1164;
constexpr UINT ZC_MSG_HOST_REQUEST = 1184;
constexpr UINT ZC_MSG_PROMPT_INTEGER = 1185;
constexpr UINT ZC_MSG_PROMPT_FLOAT = 1186;
constexpr UINT ZC_MSG_PROMPT_TEXT = 1187;
constexpr UINT ZC_MSG_PROMPT_CHOICE = 1188;

constexpr unsigned long ZC_HELP_FILE_DIALOG_TOPIC = 131215;  // the file dialogs' Help button

// A value prompt sent to the host window: the host shows it, hands the typed text to convert
// and answers 1 when the text was accepted (0 declines).
struct PromptRequest {
    int kind = 0;                       // 0 request, 1 integer, 2 real, 3 text or choice
    int (*convert)(PromptRequest* request, const char* text) = nullptr;  // 1 accepted
    double minimum = 0.0, maximum = 0.0;
    const char* text = nullptr;
    const char* caption = nullptr;
    const std::vector<std::string>* choices = nullptr;
    int value = 0;                      // the request's value (sixth word)
    int integerValue = 0;               // results
    float floatValue = 0.0f;
    std::string textValue;
    size_t textLength = 0;              // room of the caller's text
    int result = 0;                     // a host request's result word
};

// The about-box request of message 1164.
struct AboutBoxRequest {
    const char* const* titles;
    int edition;                        // 0 runtime, 1 author, 5 the other edition
    ZI_Window* window;
    const char* const* captions;
};

// ---- portable operations ----
void ZC_ErrorBox(const char* text);       // pushes a non-empty text on the error stack
void ZC_ClearErrors();
int ZC_ErrorCount();
void ZC_ShowErrors(const char* caption);  // every message in one box; the stack stays
int ZC_MessageBox(ZI_Window* window, const char* text, const char* caption, int icon);  // hook 120
int ZC_QuestionBox(ZI_Window* window, const char* text, const char* caption, int withCancel);  // 3, 2, 6 (0 empty)
int ZC_MessageBoxLines(ZI_Window* window, const std::vector<std::string>& lines, const char* caption, int icon);

// ---- the hooks' implementations ----
int ZC_MessageBoxHook(ZI_Window* window, const char* text, const char* caption, int icon);
int ZC_QuestionBoxHook(ZI_Window* window, const char* text, const char* caption, int withCancel);
int ZC_PromptIntegerHook(ZI_Window* window, int* value, int minimum, int maximum, const char* text, const char* caption);
int ZC_PromptFloatHook(ZI_Window* window, float* value, double minimum, double maximum, const char* text,
                       const char* caption);
int ZC_PromptTextHook(ZI_Window* window, std::string* text, size_t length, const char* prompt, const char* caption);
int ZC_PromptChoiceHook(ZI_Window* window, std::string* text, size_t length, const char* prompt, const char* caption,
                        const std::vector<std::string>* choices);
int ZC_HostRequestHook(ZI_Window* window, int* result, int value, const char* text, const char* caption);
int ZC_DefaultZoomIncrementHook(ZI_Window* window, float* increment);
int ZC_AboutBoxHook(ZI_Window* window);
int ZC_FileOpenDialogHook(const char* title, ZI_Window* window, std::string* path, std::string* name,
                          std::string* type, int kind, int flag);
int ZC_FileDialogWithFilterHook(ZI_Window* window, const char* typeName, const char* pattern, int mode,
                                const char* title, const char* initialFolder, const char* defaultFile,
                                std::string* result);

// ---- help ----
void ZC_SetHelpPath(const std::string& path);
const std::string& ZC_GetHelpPath();
int ZC_ShowHelpTopic(ZI_Window* window, unsigned long topic);  // 0 shows the contents
int ZC_QuitHelp(ZI_Window* window);
