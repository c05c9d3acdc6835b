// "setproperty": the default text height and line width of new objects in an edit window.
#include "commands/handlers/ZC_HandlerSupport.h"
#include "commands/table/ZC_CommandTable.h"
#include "did/draw/DID_Records.h"
#include "foundation/OPT_Option.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/window/ZC_Window.h"

namespace {
constexpr uint32_t kSecondField = 0x2;  // text height, line width
}  // namespace

// The option's value read as a real; 0 when it is absent or not a number.
static float _ZLCMD_Real(const char* name, int* count, char** words) {
    float value = 0.0f;
    return OPT_GetValue("%f", name, 1, &value, sizeof(value), count, words) == 1 ? value : 0.0f;
}

int ZLCMD_SetProperty(BshInterpreter*, int count, char** words) {
    ZI_Window* window = nullptr;
    const int kind = ZC_EditTargetWindow("ZLCMD_SetProperty", &window, nullptr);
    if (!kind) return 0;
    if (kind != ZC_KIND_REDLINE_RUNTIME && kind != ZC_KIND_AUTHOR && kind != ZC_KIND_REDLINE) {
        ZC_CommandDiagnostic("ZLCMD_SetProperty", ZC_NOT_AUTHOR_EDIT_WINDOW);
        return 0;
    }
    // The defaults live on the default properties sheet (no object).
    const float height = _ZLCMD_Real("height", &count, words);
    if (height > 0.0f) {
        TextAttributes text{};
        text.characterHeight = height;
        ZI_SetTextAttributes(nullptr, &text, kSecondField);
    }
    const float width = _ZLCMD_Real("width", &count, words);
    if (width > 0.0f) {
        LineAttributes line{};
        line.lineWidth = width;
        ZI_SetLineAttributes(nullptr, &line, kSecondField);
    }
    return 1;
}
