// Composite files: text files that list drawings with their sheet options, and named views
// under which the later drawings are placed.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "foundation/ERR_Error.h"
#include "foundation/UTIL_Env.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/redline/ZC_Redline.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

// Splits at blanks, tabs and line ends, and a run of them counts as one gap. There is no quoting,
// so a path or name in a composite file ends at its first blank.
std::vector<std::string> _ZC_Words(const char* line) {
    std::vector<std::string> words;
    std::string word;
    for (const char* c = line; *c; ++c) {
        if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += *c;
        }
    }
    // The last word of a text that does not end in a separator, such as a final line without a
    // line end, is still pending here.
    if (!word.empty()) words.push_back(word);
    return words;
}

// The option words an entry or a view shares; true when the word was one (value taken).
bool _ZC_PlacementOption(const std::vector<std::string>& words, size_t* i, std::string* x, std::string* y,
                         std::string* scale) {
    // The index moves on to the value when one is taken, so the caller's own increment then
    // reaches the next option. On false neither the index nor the texts have changed.
    const std::string& word = words[*i];
    std::string* target = nullptr;
    if (word == "-xoffset" || word == "-x") target = x;
    else if (word == "-yoffset" || word == "-y") target = y;
    else if (word == "-scale") target = scale;
    if (!target) return false;
    // A value missing at the end of its line drops the option.
    if (*i + 1 < words.size()) *target = words[++*i];
    return true;
}

// An expansion that comes out empty falls back to the path as it was written.
std::string _ZC_ExpandPath(const std::string& path) {
    char expanded[4096];
    UTIL_ExpandPathVars(path.c_str(), 0, expanded, sizeof expanded, nullptr);
    return expanded[0] ? std::string(expanded) : path;
}

// Text that does not start with a number gives 0, which is a valid offset; for a scale the callers
// turn 0 or less into 1.
float _ZC_Number(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }

// The window's view of that name as it stands, else a new one with the file's values.
ZI_Transform* _ZC_View(ZI_Window* window, const CompositeView& view) {
    // An existing view keeps its own scale and offsets, and the file's values are ignored. The
    // search compares whole names and stops at the first match; unnamed views are passed over.
    ZI_Transform** transforms = nullptr;
    int32_t count = 0;
    ZI_Transform* found = nullptr;
    if (ZI_ListTransforms(window, &transforms, &count) == ZI_OK)
        for (int32_t i = 0; i < count && !found; ++i)
            if (transforms[i]->name && view.name == transforms[i]->name) found = transforms[i];
    std::free(transforms);
    if (found) return found;
    if (ZI_CreateTransform(window, view.name.c_str(), &found) != ZI_OK || !found) return nullptr;
    float scale = _ZC_Number(view.scale);
    if (scale <= 0.0f) scale = 1.0f;
    ZI_SetTransform(found, scale, _ZC_Number(view.x), _ZC_Number(view.y));
    return found;
}

// The comparison is exact, including case. The loop runs on after a match because each name has to
// be freed as well as the array.
bool _ZC_IsColourName(ZI_Window* window, const std::string& colour) {
    char** names = nullptr;
    int32_t count = 0;
    bool known = false;
    if (ZI_ListColorNames(window, &names, &count) == ZI_OK && names) {
        for (int32_t i = 0; i < count; ++i) {
            if (names[i] && colour == names[i]) known = true;
            std::free(names[i]);
        }
    }
    std::free(names);
    return known;
}

}  // namespace

// Words are compared exactly, so "Base" with a capital gives an overlay just as a null word does.
int32_t ZC_CompositeSheetType(const char* word) {
    if (!word) return ZC_SHEET_OVERLAY;
    if (std::strcmp(word, "base") == 0) return ZC_SHEET_BASE;
    if (std::strcmp(word, "redline") == 0) return ZC_SHEET_REDLINE;
    if (std::strcmp(word, "hotspot") == 0) return ZC_SHEET_HOTSPOT;
    return ZC_SHEET_OVERLAY;  // "callout", "overlay" and anything else
}

// At most one of entry and view is set, and it receives the options that follow. Both live on
// across lines, so the options of a drawing may be spread over several lines until the next
// "-file" or "-view". Unknown words are skipped, and the answer is 1 even when nothing was listed.
int ZC_ParseComposite(FILE* stream, CompositeFile* composite) {
    if (!stream || !composite) return 0;
    *composite = CompositeFile{};
    CompositeEntry* entry = nullptr;
    CompositeView* view = nullptr;
    // A line longer than its limit goes on as the next line.
    char line[ZC_COMPOSITE_LINE_MAX + 2];
    while (std::fgets(line, sizeof line, stream)) {
        // Only a # in the first column makes a comment; after a leading blank the line is read as
        // words.
        if (line[0] == '#') continue;
        const std::vector<std::string> words = _ZC_Words(line);
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& word = words[i];
            if (word == "-file" || word == "-view") {
                // Both are cleared before a vector grows, since growing can move the elements they
                // point to. It also means that a "-file" or "-view" without a value ends the
                // previous item, and options after it are ignored until the next one.
                entry = nullptr;
                view = nullptr;
                if (i + 1 >= words.size()) continue;
                if (word == "-file") {
                    composite->entries.emplace_back();
                    entry = &composite->entries.back();
                    entry->path = words[++i];
                    // The index of the latest view so far: -1 before the first "-view", 1 after
                    // the second. An index stays right when the vector of views moves its
                    // elements, which a pointer would not.
                    entry->view = static_cast<int>(composite->views.size()) - 1;
                } else {
                    composite->views.emplace_back();
                    view = &composite->views.back();
                    view->name = words[++i];
                }
                continue;
            }
            if (view) {
                _ZC_PlacementOption(words, &i, &view->x, &view->y, &view->scale);
                continue;
            }
            // Options ahead of the first "-file" or "-view" have nothing to belong to and are
            // dropped.
            if (!entry || _ZC_PlacementOption(words, &i, &entry->x, &entry->y, &entry->scale)) continue;
            if (word == "-invisible") {
                entry->visible = 0;
                continue;
            }
            std::string* target = nullptr;
            if (word == "-color") target = &entry->colour;
            else if (word == "-name" || word == "-sheet") target = &entry->name;
            else if (word == "-type") target = &entry->typeWord;
            // The next word is taken as it stands, even if it looks like an option: "-name -color
            // red" names the sheet "-color" and then skips "red".
            if (target && i + 1 < words.size()) *target = words[++i];
        }
    }
    return 1;
}

// Answers 1 when at least one drawing was loaded, and also when opening is not allowed and nothing
// was done. A cancelled dialog, an unreadable file or no drawing loaded gives 0.
int ZC_OpenComposite(ZI_Window* window, const char* path, int redlineMode) {
    int allowed = 0;
    if (!ZC_MayOpenSheet(window, &allowed)) return 0;
    if (!allowed) return 1;
    WindowState* state = ZC_GetWindowState(window);
    std::string chosen = path ? path : "";
    if (!path && !ZC_FileDialog(window, "Composite to Open", 3, &chosen, 0)) {
        ZC_RestoreCursor(window);
        return 0;
    }
    const std::string compositePath = _ZC_ExpandPath(chosen);
    FILE* stream = nullptr;
    if (!ZC_OpenTextFile(compositePath.c_str(), &stream)) {
        ZC_MessageBox(window, "Unable to open specified composite file.", "Open Composite", ZC_ICON_ERROR);
        return 0;
    }
    ZC_SetBusyCursor(window);
    CompositeFile composite;
    ZC_ParseComposite(stream, &composite);
    std::fclose(stream);

    std::vector<ZI_Transform*> views;
    // A view that could not be made still takes its place as null, so that the view indexes of the
    // entries match this vector.
    for (const CompositeView& view : composite.views) views.push_back(_ZC_View(window, view));
    int loadedCount = 0;
    bool anyFailed = false;
    // Each entry stands alone: one that fails is reported in its own message box and the loop goes
    // on with the next.
    for (const CompositeEntry& entry : composite.entries) {
        const std::string colour = _ZC_IsColourName(window, entry.colour) ? entry.colour : "native";
        std::string name = ZC_TrimmedText(entry.name.c_str());
        ZC_MakeUniqueName(window, &name, 0);
        const std::string file = _ZC_ExpandPath(entry.path);
        float scale = _ZC_Number(entry.scale);
        if (scale <= 0.0f) scale = 1.0f;
        // The block is made from the character pointers of name, file and colour, so these strings
        // have to live until the load below has returned.
        ZI_SheetProperties block =
            ZC_SheetParameters(ZC_CompositeSheetType(entry.typeWord.c_str()), name.c_str(), file.c_str(),
                               colour.c_str(), entry.visible, _ZC_Number(entry.x), _ZC_Number(entry.y), scale, nullptr,
                               nullptr);
        // An entry listed before any view is loaded with a null view.
        ZI_Transform* view = entry.view >= 0 ? views[static_cast<size_t>(entry.view)] : nullptr;
        ZI_Sheet* sheet = nullptr;
        if (ZC_LoadSheets(window, view, &block, 0, &sheet)) {
            ++loadedCount;
            continue;
        }
        anyFailed = true;
        // The error code is read before any other call is made, as a later call could replace it.
        const std::string text = (LastErrorCode == ZC_ERROR_NO_PICTURE ? "Unable to open  " : "Unable to create sheet for: ") + file;
        ZC_MessageBox(window, text.c_str(), "Composite Open", ZC_ICON_ERROR);
    }
    AppHook_Refresh(window, 0);
    // Also reached by a composite that lists no drawings; the window then keeps its name and
    // drawing count.
    if (loadedCount == 0) {
        ZC_RestoreCursor(window);
        return 0;
    }
    int redlineCount = 0;
    char** redlineNames = nullptr;
    // A single failed entry is enough to leave the window's name and drawing count alone and to
    // open no redline, although the loaded sheets stay and the answer is still 1.
    if (!anyFailed) {
        ZC_SetDrawingCount(window, state->drawingCount + 1);
        ZC_SetWindowName(window, compositePath.c_str());
        if (ZC_IsRedlineKind(state->kind)) {
            ZC_FindRedlineFiles(window, compositePath.c_str(), &redlineCount, &redlineNames);
            ZC_OpenRedlineForWriting(window, compositePath.c_str(), redlineMode, redlineCount, redlineNames, 1);
        }
    }
    ZC_FreeNameList(redlineNames);
    // The count is also 0 when no search was made, so windows of other kinds and partly loaded
    // composites are zoomed too; only found redline files prevent it.
    if (redlineCount == 0) ZC_ZoomToFit(window);
    ZC_UpdateMenuSensitivity(window);
    ZC_RestoreCursor(window);
    return 1;
}
