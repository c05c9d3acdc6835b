// Redline files, lock files, the redline state of a window and the redline object texts.
#include "zc/redline/ZC_Redline.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <new>

#include "foundation/UTIL_File.h"
#include "platform/kernel/KRN_File.h"
#include "platform/kernel/KRN_System.h"
#include "platform/kernel/KRN_Time.h"
#include "toolkit/ZI_File.h"
#include "toolkit/ZI_Toolkit.h"
#include "zc/common/ZC_Dialogs.h"
#include "zc/common/ZC_Utilities.h"
#include "zc/hooks/ZC_Hooks.h"
#include "zc/menus/ZC_MenuSensitivity.h"
#include "zc/menus/ZC_MenuStatePredicates.h"
#include "zc/sheets/ZC_Sheets.h"
#include "zc/state/ZC_Globals.h"
#include "zc/views/ZC_Views.h"
#include "zc/window/ZC_Window.h"

namespace {

// The module's state: the attributes new redline objects take and the count that names them.
struct RedlineModuleState {
    RedlineAttributes attributes;
    // One counter for the whole process, shared by its windows; nothing in this module sets it
    // back.
    int32_t objectCounter = 0;
};
RedlineModuleState g_redline;

constexpr const char* kViewOnlyCaption = "File Open For Viewing Only";

// The folder (with its separator), base and extension of a path; false without memory.
struct PathParts {
    std::string folder, base, extension;
};
// Copies the three pieces UTIL_SplitPath allocates into strings, a null piece becoming an empty
// one, so callers test with empty() and have nothing to free. On false, parts is left as it was.
// The extension carries no dot: callers test it for three digits and put the "." back themselves.
bool _ZC_SplitPath(const char* path, PathParts* parts) {
    char *folder = nullptr, *base = nullptr, *extension = nullptr;
    if (!UTIL_SplitPath(path, &folder, &base, &extension)) return false;
    parts->folder = folder ? folder : "";
    parts->base = base ? base : "";
    parts->extension = extension ? extension : "";
    std::free(folder);
    std::free(base);
    std::free(extension);
    return true;
}

// Pads but does not cut: 7 gives "007", while 1000 would give four characters that
// ZC_IsThreeDigits rejects, so numbers have to stay within ZC_REDLINE_MAX_NUMBER.
std::string _ZC_ThreeDigits(int32_t number) {
    char text[16];
    std::snprintf(text, sizeof text, "%03d", static_cast<int>(number));
    return text;
}

// The fallback is a word rather than an empty string because the lock line needs something in the
// user's place: ZC_ReadLockFile rejects a line of fewer than four words.
std::string _ZC_LoginName() {
    char buffer[131] = {};
    // One less than the buffer, so the zeroed last byte still ends the string.
    DWORD size = 130;
    if (!GetUserNameA(buffer, &size) || buffer[0] == '\0') return "(NONE)";
    return buffer;
}

// Clearing the flag is what makes the window view-only: ZC_SaveModifiedRedlines and
// ZC_EndRedlining both test it, so such a window neither saves redlines nor removes a lock.
void _ZC_ViewOnly(ZI_Window* window, WindowState* state, const std::string& text) {
    ZC_MessageBox(window, text.c_str(), kViewOnlyCaption, ZC_ICON_ERROR);
    state->redliningActive = 0;
}

void _ZC_ReleaseRedlineState(RedlineState* state) { ZC_FreeRedlineState(state); }

}  // namespace

// ---- the state and the default attributes ----

int ZC_NewRedlineState(int mode, RedlineState** state) {
    // The nothrow form lets a lack of memory come back as 0 instead of an exception.
    if (!state) return 0;
    *state = new (std::nothrow) RedlineState();
    if (!*state) return 0;
    (*state)->mode = mode;
    // Stored again with each new state; it is the same pointer every time, so the repetition
    // changes nothing.
    ZC_GetWindowStateReleasers()->redlineState = _ZC_ReleaseRedlineState;
    return 1;
}

void ZC_FreeRedlineState(RedlineState* state) { delete state; }

// On failure number is not touched. ZC_OpenRedlineForWriting relies on this: it presets 1 and
// keeps it when the window has no redline state.
int ZC_GetRedlineNumber(const RedlineState* state, int32_t* number) {
    if (!state || !number) return 0;
    *number = state->redlineNumber;
    return 1;
}

// The range is not checked here; callers pass 1 to 999, or 0 for "no number left". The null test
// lets them hand over a window's redline state without looking at it first.
int ZC_SetRedlineNumber(RedlineState* state, int32_t number) {
    if (!state) return 0;
    state->redlineNumber = number;
    return 1;
}

void ZC_InitRedlineAttributes() { g_redline.attributes = RedlineAttributes{"red", 255, 0, 0}; }
void ZC_ClearRedlineAttributes() { g_redline.attributes = RedlineAttributes{}; }

// Hands out the module's own record, not a copy: a change through the pointer affects later
// readers, and the caller must not free it. The first argument is ignored.
int ZC_GetRedlineAttributes(void*, RedlineAttributes** record) {
    if (!record) return 0;
    *record = &g_redline.attributes;
    return 1;
}

// ---- redline files ----

int ZC_IsThreeDigits(const char* text) {
    // Testing the length first keeps the three reads below inside the string. "007" passes; "7",
    // "0007" and "LCK" do not.
    if (!text || std::strlen(text) != 3) return 0;
    for (int i = 0; i < 3; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return 0;
    return 1;
}

void ZC_FreeNameList(char** names) {
    if (!names) return;
    // Relies on the null entry that closes the array, and on entries made by strdup in an array
    // made by calloc, which is why free is used for both.
    for (char** name = names; *name; ++name) std::free(*name);
    std::free(names);
}

// The next number is the highest one found plus one, so gaps are not filled. For base name "plan"
// and the entries "plan.003", "PLAN.007" and "plan.cgm", two files are found and next becomes 8.
int ZC_ListRedlineFiles(const char* baseName, const std::vector<std::string>* directoryList, int* count,
                        char*** names, int32_t* next) {
    if (!baseName || !directoryList || !count || !names || !next) return 0;
    *next = 1;
    std::vector<std::string> found;
    const size_t length = std::strlen(baseName);
    for (const std::string& entry : *directoryList) {
        PathParts parts;
        if (!_ZC_SplitPath(entry.c_str(), &parts)) continue;
        // Equal length is required before the comparison below, which looks at only that many
        // characters; otherwise "plan2.001" would count as a redline of "plan".
        if (parts.base.size() != length || !ZC_IsThreeDigits(parts.extension.c_str())) continue;
        if (strncasecmp(parts.base.c_str(), baseName, length) != 0) continue;
        // Kept as listed, with its own upper and lower case, because it is used to open the file
        // later.
        found.push_back(entry);
        *next = std::max<int32_t>(*next, std::atoi(parts.extension.c_str()));
    }
    *count = static_cast<int>(found.size());
    // 0 tells the callers that 999 is taken. With no file found, next stays at the 1 set at the
    // start.
    if (*count > 0) *next = *next == ZC_REDLINE_MAX_NUMBER ? 0 : *next + 1;
    *names = static_cast<char**>(std::calloc(found.size() + 1, sizeof(char*)));
    // The count goes back to 0 so that it never promises entries in a null array.
    if (!*names) {
        *count = 0;
        return 0;
    }
    // Fills all but the last slot, which calloc left null as the end mark.
    for (size_t i = 0; i < found.size(); ++i) (*names)[i] = strdup(found[i].c_str());
    return 1;
}

// Lists the drawing's folder, filters and sorts the names, and stores the next free number in the
// window's state as a side effect. ZC_RedlineFileName and ZC_OpenRedlineForWriting read that
// number, so this has to run before them.
int ZC_FindRedlineFiles(ZI_Window* window, const char* drawingPath, int* count, char*** names) {
    if (!count || !names) return 0;
    *count = 0;
    *names = nullptr;
    PathParts parts;
    if (!drawingPath || !_ZC_SplitPath(drawingPath, &parts) || parts.base.empty()) return 0;
    std::vector<std::string> listing;
    // A path without a folder passes null instead of an empty name.
    AppHook_ListDirectory(parts.folder.empty() ? nullptr : parts.folder.c_str(), &listing);
    char** found = nullptr;
    int32_t next = 1;
    if (!ZC_ListRedlineFiles(parts.base.c_str(), &listing, count, &found, &next)) return 0;
    // Three-digit extensions sort as text in the order of their numbers. The comparison is by
    // bytes, though, so "PLAN.007" comes before "plan.003".
    std::sort(found, found + *count, [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    if (WindowState* state = ZC_GetWindowState(window)) ZC_SetRedlineNumber(state->redlineState, next);
    for (int i = 0; i < *count; ++i) {
        // The folder keeps its separator, so joining needs none; an empty folder leaves the bare
        // name.
        const std::string full = parts.folder + found[i];
        std::free(found[i]);
        found[i] = strdup(full.c_str());
    }
    *names = found;
    return 1;
}

// The drawing's own extension is replaced, not extended: with number 7, "/d/plan.cgm" gives the
// file "/d/plan.007" and the sheet "plan.007".
int ZC_RedlineFileName(const RedlineState* state, const char* drawingPath, std::string* fileName,
                       std::string* sheetName) {
    PathParts parts;
    if (!state || !fileName || !sheetName || !drawingPath || !_ZC_SplitPath(drawingPath, &parts) ||
        parts.base.empty())
        return 0;
    const std::string digits = _ZC_ThreeDigits(state->redlineNumber);
    *fileName = parts.folder + parts.base + "." + digits;
    *sheetName = parts.base + "." + digits;
    return 1;
}

// ---- lock files ----

int ZC_LockFileName(const char* drawingPath, std::string* lockPath) {
    PathParts parts;
    if (!lockPath || !drawingPath || !_ZC_SplitPath(drawingPath, &parts) || parts.base.empty()) return 0;
    *lockPath = parts.folder + parts.base + ".LCK";
    return 1;
}

namespace {

// HeldElsewhere says only that the lock file already existed; who holds it, and whether it is
// valid, takes ZC_ReadLockFile to find out.
enum class LockCreation { Created, HeldElsewhere, Failed };

LockCreation _ZC_CreateLockFile(const char* drawingPath) {
    std::string lockPath;
    if (!ZC_LockFileName(drawingPath, &lockPath)) return LockCreation::Failed;
    // Created exclusively: of two processes racing for the same drawing only one gets the lock.
    FILE* file = KRN_CreateNewFile(lockPath.c_str(), 0600, "w");
    // errno has to be read straight after the failed creation, before another call can change it.
    if (!file) return errno == EEXIST ? LockCreation::HeldElsewhere : LockCreation::Failed;
    const std::string date = ZC_DateText();
    std::tm now{};
    const bool haveTime = KRN_LocalNow(&now) == 0;
    bool written = !date.empty() && haveTime;
    if (written) {
        const std::string user = _ZC_LoginName();
        // The second line is user, date, time and process, in that order. ZC_ReadLockFile takes it
        // apart from the end, so a change here has to be made there too.
        written = std::fprintf(file, "%s\n%s %s %02d:%02d:%02d %d\n", ZC_LOCK_HEADER, user.c_str(), date.c_str(),
                               now.tm_hour, now.tm_min, now.tm_sec, KRN_GetPid()) > 0;
    }
    // fclose comes first in the condition so that the file is closed even after a failed write.
    // Its result counts because buffered text may only reach the disk, and fail, at this point.
    written = std::fclose(file) == 0 && written;
    if (!written) {
        // A half-written lock left behind would read as invalid and keep the drawing view-only at
        // later openings.
        KRN_Remove(lockPath.c_str());
        return LockCreation::Failed;
    }
    KRN_Chmod(lockPath.c_str(), 0600);
    return LockCreation::Created;
}

}  // namespace

// Reduces the three outcomes to two: 0 stands both for a lock already there and for a failure.
int ZC_WriteLockFile(const char* drawingPath) {
    return _ZC_CreateLockFile(drawingPath) == LockCreation::Created ? 1 : 0;
}

// A result of 1 is not enough to know that a lock exists: a missing file also gives 1, with a null
// lockInfo. Callers have to look at both.
int ZC_ReadLockFile(const char* drawingPath, LockInfo** lockInfo) {
    if (!lockInfo) return 0;
    *lockInfo = nullptr;
    std::string lockPath;
    if (!ZC_LockFileName(drawingPath, &lockPath)) return 0;
    FILE* file = KRN_FileOpen(lockPath.c_str(), "r");
    // Only a file that does not exist means "no lock". Other errors, such as a denied read, count
    // as an invalid lock, so the drawing is not taken for free.
    if (!file) return errno == ENOENT ? 1 : 0;
    // Room for the longest line plus its newline and the closing null.
    char line[ZC_LOCK_LINE_MAX + 2] = {};
    const bool haveHeader = std::fgets(line, sizeof line, file) &&
                            std::strncmp(line, ZC_LOCK_HEADER, std::strlen(ZC_LOCK_HEADER)) == 0;
    std::string rest;
    char buffer[256];
    size_t got = 0;
    // The user line is short; a lock file of unbounded size is not one.
    while (haveHeader && rest.size() < 4096 && (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        rest.append(buffer, got);
    std::fclose(file);
    if (!haveHeader) return 0;
    // The last three words are date, time and process; whatever comes before them is the user,
    // since login names may hold blanks.
    std::vector<std::pair<size_t, size_t>> words;
    for (size_t i = 0; i < rest.size();) {
        while (i < rest.size() && std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
        const size_t start = i;
        while (i < rest.size() && !std::isspace(static_cast<unsigned char>(rest[i]))) ++i;
        // Words are kept as start and length within rest. Blanks at the end of the text give an
        // empty word, which is skipped.
        if (i > start) words.emplace_back(start, i - start);
    }
    // User, date, time and process need at least one word each. Counting from the end works as
    // long as the date is written as a single word.
    if (words.size() < 4) return 0;
    const size_t n = words.size();
    auto info = std::make_unique<LockInfo>();
    info->lockPath = lockPath;
    // The user runs from the first word to the end of the fourth from last, inner blanks included.
    // In "site desk D 10:20:30 4711" n is 5, so words[1] ends the user, giving "site desk".
    const size_t userEnd = words[n - 4].first + words[n - 4].second;
    info->user = rest.substr(words[0].first, userEnd - words[0].first);
    info->date = rest.substr(words[n - 3].first, words[n - 3].second);
    info->time = rest.substr(words[n - 2].first, words[n - 2].second);
    // Text that is not a number gives 0 here and does not make the lock invalid.
    info->processId = std::atoi(rest.substr(words[n - 1].first, words[n - 1].second).c_str());
    *lockInfo = info.release();
    return 1;
}

void ZC_FreeLockInfo(LockInfo** lockInfo) {
    if (!lockInfo) return;
    // Deleting null does nothing, and the pointer is cleared after, so a second call is harmless.
    delete *lockInfo;
    *lockInfo = nullptr;
}

int ZC_RemoveLockFile(const char* drawingPath) {
    LockInfo* info = nullptr;
    if (!ZC_ReadLockFile(drawingPath, &info) || !info) return 0;
    // Only the process number decides, not the user: a lock the same user holds in another process
    // stays in place.
    const bool ours = info->processId == KRN_GetPid();
    if (ours) KRN_Remove(info->lockPath.c_str());
    ZC_FreeLockInfo(&info);
    return ours ? 1 : 0;
}

// ---- opening a drawing for redlining ----

// A redline window redlines only with the drawing's lock. The lock is taken by creating its file
// exclusively; when that finds a lock already there (held before, or won by another process a
// moment ago), the lock read back says who holds it.
static void _ZC_TakeLock(ZI_Window* window, WindowState* state, const char* drawingPath) {
    char text[1024];
    // Starts as HeldElsewhere only so that the loop runs at all.
    LockCreation creation = LockCreation::HeldElsewhere;
    LockInfo* info = nullptr;
    int valid = 1;
    // A lock that goes between the failed creation and its reading frees the drawing: one more try.
    for (int attempt = 0; attempt < 2 && creation == LockCreation::HeldElsewhere && !info && valid; ++attempt) {
        creation = _ZC_CreateLockFile(drawingPath);
        // Three cases follow: info set (someone holds the lock), valid 0 (unreadable), or valid 1
        // with null info (the lock has just gone). Only the last one leads to the second attempt.
        if (creation == LockCreation::HeldElsewhere) valid = ZC_ReadLockFile(drawingPath, &info);
    }
    if (creation == LockCreation::Created) {
        state->redliningActive = 1;
    } else if (creation == LockCreation::Failed) {
        std::snprintf(text, sizeof text,
                      "Error occurred trying to create the lock file for\n%s.\nCheck the directory write "
                      "permission.\nFile is therefore open for viewing only.",
                      drawingPath);
        _ZC_ViewOnly(window, state, text);
    } else if (info) {
        std::snprintf(text, sizeof text,
                      "This file is currently locked for redlining by\n%s since %s at %s\n and is therefore open "
                      "for viewing only.",
                      info->user.c_str(), info->date.c_str(), info->time.c_str());
        // Can go before the message is shown, since text already holds copies of its strings.
        ZC_FreeLockInfo(&info);
        _ZC_ViewOnly(window, state, text);
    } else {
        std::snprintf(text, sizeof text,
                      "An invalid lock file currently exists for \n%s which is therefore open for viewing only.",
                      drawingPath);
        _ZC_ViewOnly(window, state, text);
    }
}

// Loads the existing redlines first, then decides whether the window may redline, and adds a new
// sheet last. The names and the number in the window's state are expected from an earlier
// ZC_FindRedlineFiles.
int ZC_OpenRedlineForWriting(ZI_Window* window, const char* drawingPath, int loadMode, int count, char** names,
                             int show) {
    WindowState* state = ZC_GetWindowState(window);
    PathParts parts;
    if (!ZC_IsRedlineCapable(state) || !drawingPath || !_ZC_SplitPath(drawingPath, &parts)) return 0;
    // A redline file opened on its own is a drawing without redlines of its own.
    if (ZC_IsThreeDigits(parts.extension.c_str())) return 0;
    if (count > 0) {
        // In ask mode the view is fitted before the question, and below once more only if a sheet
        // was loaded; in the other modes it is fitted once, after the loading.
        if (loadMode == ZC_REDLINE_ASK && show == 1) ZC_ZoomToFit(window);
        int loaded = 0;
        ZC_AskOpenRedlines(window, names, count, loadMode, &loaded);
        if ((loaded || loadMode != ZC_REDLINE_ASK) && show == 1) ZC_ZoomToFit(window);
    }
    int32_t number = 1;
    ZC_GetRedlineNumber(state->redlineState, &number);
    char text[1024];
    // Tested before the lock, so a drawing without a free number is not locked for nothing.
    if (number == 0) {
        std::snprintf(text, sizeof text,
                      "A file with the maximum allowed redline extension already exists for \n%s which is therefore "
                      "open for viewing only.",
                      drawingPath);
        _ZC_ViewOnly(window, state, text);
    } else if (state->kind == ZC_KIND_REDLINE_RUNTIME) {
        // This kind of window takes no lock file; a writable folder is enough. An empty folder
        // means the current directory.
        const std::string folder = parts.folder.empty() ? KRN_GetCwd() : parts.folder;
        if (!UTIL_FileTest(folder.c_str(), UTIL_TEST_WRITABLE)) {
            std::snprintf(text, sizeof text,
                          "You do not have write access for the directory %s.\n%s is therefore open for viewing only.",
                          folder.c_str(), drawingPath);
            _ZC_ViewOnly(window, state, text);
        } else {
            state->redliningActive = 1;
        }
    } else {
        _ZC_TakeLock(window, state, drawingPath);
    }
    // Reached after every outcome above, the view-only ones included. Its result is not passed on,
    // so the 1 returned does not prove that the sheet exists.
    ZC_CreateRedlineSheet(window, drawingPath);
    return 1;
}

int ZC_AskOpenRedlines(ZI_Window* window, char** names, int count, int loadMode, int* loaded) {
    if (loaded) *loaded = 0;
    if (loadMode == ZC_REDLINE_LOAD) return ZC_OpenAssociatedRedlines(window, names, count, loaded);
    if (loadMode == ZC_REDLINE_ASK &&
        ZC_QuestionBox(window, "Do you want to open associated redline sheets?", "Open Redline Sheets", 0) ==
            ZC_ANSWER_YES)
        return ZC_OpenAssociatedRedlines(window, names, count, loaded);
    // A "no" to the question, or a mode that is neither load nor ask, is not an error: it gives 1
    // with loaded at 0.
    return 1;
}

int ZC_OpenAssociatedRedlines(ZI_Window* window, char** names, int count, int* loaded) {
    if (loaded) *loaded = 0;
    ZC_SetBusyCursor(window);
    bool failed = false;
    // Ends at count or at a null entry, whichever comes first. A file that fails is noted and the
    // rest still load, so the user gets one message for all of them.
    for (int i = 0; names && i < count && names[i]; ++i) {
        PathParts parts;
        if (!_ZC_SplitPath(names[i], &parts)) {
            failed = true;
            continue;
        }
        std::string sheetName = parts.base + "." + parts.extension;
        // May change the sheet's name only; the file is still names[i], so saving goes back to the
        // file that was loaded.
        ZC_MakeUniqueName(window, &sheetName, 0);
        ZI_SheetProperties properties =
            ZC_SheetParameters(ZC_SHEET_REDLINE, sheetName.c_str(), names[i], "native", 1, 0.0f, 0.0f, 1.0f, nullptr,
                               nullptr);
        ZI_Sheet* sheet = nullptr;
        if (ZI_CreateSheet(window, nullptr, &properties, &sheet) != ZI_OK || !sheet) {
            failed = true;
            continue;
        }
        int32_t layer = 4;
        uint8_t flag = 0;
        int32_t type = -1;
        // The type is read again after loading and must still be redline; a CGM file that turns
        // the sheet into another type is refused.
        if (ZI_LoadCgm(names[i], sheet, ZC_RedrawPoll, nullptr, &layer, &flag) == ZI_OK &&
            ZI_GetSheetType(sheet, &type) == ZI_OK && type == ZC_SHEET_REDLINE) {
            // Without this, a sheet whose loading set the mark would be written again by
            // ZC_SaveModifiedRedlines.
            ZC_ClearSheetModified(sheet);
            ZC_AttachSheetRecord(sheet);
            if (loaded) *loaded = 1;
        } else {
            // Removes the sheet made above, so that a failed load leaves no empty or partial sheet
            // in the window.
            ZI_DestroyObject(sheet);
            failed = true;
        }
    }
    if (failed)
        ZC_MessageBox(window, "Unable to open one or more redline sheets.", "Open Associated Redlines", ZC_ICON_ERROR);
    ZC_RestoreCursor(window);
    ZC_UpdateMenuSensitivity(window);
    return 1;
}

// Makes the sheet in the window only; no file is created on disk until ZC_ClaimRedlineFile.
int ZC_CreateRedlineSheet(ZI_Window* window, const char* drawingPath) {
    WindowState* state = ZC_GetWindowState(window);
    std::string fileName, sheetName;
    if (!state || !ZC_RedlineFileName(state->redlineState, drawingPath, &fileName, &sheetName)) return 0;
    ZC_MakeUniqueName(window, &sheetName, 0);
    // Held in locals so that the c_str() pointers passed on stay valid until the sheet is created.
    const std::string author = ZC_AuthorName();
    const std::string date = ZC_DateText();
    ZI_SheetProperties properties = ZC_SheetParameters(ZC_SHEET_REDLINE, sheetName.c_str(), fileName.c_str(), "native",
                                                       1, 0.0f, 0.0f, 1.0f, author.c_str(), date.c_str());
    ZI_Sheet* sheet = nullptr;
    if (ZI_CreateSheet(window, nullptr, &properties, &sheet) != ZI_OK || !sheet) return 0;
    ZC_AttachSheetRecord(sheet);
    // Marks the file name as a proposal that ZC_ClaimRedlineFile still has to secure.
    if (ZC_SheetRecord* record = ZC_GetSheetRecord(sheet)) record->redlineFileUnclaimed = true;
    ZI_SetActiveSheet(sheet);
    ZC_UpdateMenuSensitivity(window);
    return 1;
}

// For a sheet "plan.003" when 003 and 004 have been taken meanwhile, this creates "plan.005",
// renames the sheet and its file to match, and sets the window's next number to 6.
int ZC_ClaimRedlineFile(ZI_Sheet* sheet) {
    ZC_SheetRecord* record = ZC_GetSheetRecord(sheet);
    if (!record || !record->redlineFileUnclaimed) return 1;
    PathParts parts;
    // Borrowed from the sheet, whose properties may be replaced below; it must not be used after
    // that.
    const char* file = sheet->properties.fileName;
    if (!file || !_ZC_SplitPath(file, &parts) || !ZC_IsThreeDigits(parts.extension.c_str())) {
        errno = EINVAL;
        return 0;
    }
    // The number the drawing's folder gave at opening may have been taken since: the first
    // number from there on whose file this call creates is the sheet's.
    for (int32_t number = std::atoi(parts.extension.c_str()); number <= ZC_REDLINE_MAX_NUMBER; ++number) {
        const std::string digits = _ZC_ThreeDigits(number);
        const std::string path = parts.folder + parts.base + "." + digits;
        // The empty file reserves the number: another process trying the same one gets EEXIST and
        // moves on.
        FILE* made = KRN_CreateNewFile(path.c_str(), 0644, "wb");
        if (!made) {
            if (errno == EEXIST) continue;
            // Failures other than a taken number would repeat for the next one, so the search
            // stops and errno goes to the caller.
            return 0;
        }
        std::fclose(made);
        record->redlineFileUnclaimed = false;
        // The sheet got the number it already shows, so its name and file need no change.
        if (path == file) return 1;
        ZI_Window* window = nullptr;
        ZI_GetObjectWindow(sheet, &window);
        std::string sheetName = parts.base + "." + digits;
        ZC_MakeUniqueName(window, &sheetName, 0);
        ZI_SheetProperties properties{};
        properties.name = const_cast<char*>(sheetName.c_str());
        properties.fileName = const_cast<char*>(path.c_str());
        // The mask limits the change to the two fields filled in; the others in properties are
        // only zeros.
        ZI_PutSheetProperties(sheet, &properties, ZI_SHEET_PROP_NAME | ZI_SHEET_PROP_FILE_NAME);
        if (WindowState* state = ZC_GetWindowState(window))
            ZC_SetRedlineNumber(state->redlineState, number == ZC_REDLINE_MAX_NUMBER ? 0 : number + 1);
        return 1;
    }
    // Every number from the sheet's own up to 999 was taken. Lower gaps are not tried.
    errno = EEXIST;
    return 0;
}

// A cleared flag says that the sheet has a file, not that the file is empty. Call this only for a
// file claimed by the save that failed; otherwise it deletes markup saved earlier.
void ZC_ReleaseRedlineFile(ZI_Sheet* sheet) {
    ZC_SheetRecord* record = ZC_GetSheetRecord(sheet);
    if (!record || record->redlineFileUnclaimed || !sheet->properties.fileName) return;
    KRN_Remove(sheet->properties.fileName);
    record->redlineFileUnclaimed = true;
}

int ZC_SaveModifiedRedlines(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    // A window that is not redlining has nothing to write, which counts as success.
    if (!ZC_IsRedlineCapable(state) || !state->redliningActive) return 1;
    ZI_Sheet** sheets = nullptr;
    int32_t count = 0;
    if (ZI_ListSheets(window, &sheets, &count) != ZI_OK) return 0;
    bool saved = true;
    for (int32_t i = 0; i < count; ++i) {
        int32_t type = -1;
        int modified = 0;
        ZI_GetSheetType(sheets[i], &type);
        if (type != ZC_SHEET_REDLINE || !ZC_SheetIsSavable(sheets[i]) || !ZC_IsSheetModified(sheets[i], &modified) ||
            !modified)
            continue;
        // A sheet that fails does not stop the others; it only turns the final result to 0.
        if (ZC_SaveSheet(sheets[i], nullptr, nullptr, 0) != 1) saved = false;
    }
    // Frees the array only; the sheets in it stay with the window.
    std::free(sheets);
    return saved ? 1 : 0;
}

// Does not save anything. ZC_SaveModifiedRedlines does nothing once the flag is cleared, so it has
// to be called before this.
int ZC_EndRedlining(ZI_Window* window) {
    WindowState* state = ZC_GetWindowState(window);
    if (!state || !state->redliningActive) return 0;
    // The lock is found through windowName, which therefore has to lead to the same folder and
    // base name as the path it was taken with. A runtime window took none.
    if (state->kind == ZC_KIND_REDLINE) ZC_RemoveLockFile(state->windowName.c_str());
    state->redliningActive = 0;
    ZC_UpdateMenuSensitivity(window);
    return 1;
}

int ZC_RedliningActiveNotMagnifying(ZI_Window* window) {
    if (!window || ZC_IsMagnifierOpen()) return 0;
    return ZC_StateRedliningIsActive(window);
}

// ---- redline object texts ----

std::string ZC_AuthorName() {
    std::string author;
    // A hook that answers with an empty name is treated like one that does not answer.
    if (!AppHook_GetRedlineAuthor(&author) || author.empty()) return "(NONE)";
    return author;
}

// The counter goes up with each name, giving for example "(NONE)_0" and then "(NONE)_1". Names are
// unique within this process only, since the counter starts at 0 in each run.
int ZC_NextRedlineObjectName(std::string* text) {
    if (!text) return 0;
    *text = ZC_AuthorName() + "_" + std::to_string(g_redline.objectCounter++);
    return 1;
}

// Each part is closed by its own control character: 1 after the author, 2 after the date, 3 after
// the text. A null part is written as empty but keeps its mark, so the positions do not shift. The
// parts themselves are not escaped.
int ZC_JoinLogText(const char* author, const char* date, const char* text, std::string* result) {
    if (!result) return 0;
    *result = std::string(author ? author : "") + '\x01' + (date ? date : "") + '\x02' + (text ? text : "") + '\x03';
    return 1;
}

int ZC_LogRedlineObject(std::string* text) {
    const std::string date = ZC_DateText();
    return ZC_JoinLogText(ZC_AuthorName().c_str(), date.c_str(), "Created redline object.", text);
}
