// The input script, the reply script, the virtual clock and the request log.
#include "platform/user/USR_Script.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "platform/kernel/KRN_File.h"
#include "platform/kernel/KRN_Time.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_State.h"
#include "platform/user/USR_Window.h"

namespace {

// Lets a program run unattended: text scripts supply the pointer, key and posted messages a person
// would give, and the answers to menus, boxes and dialogs. Each loader splits its text into words,
// parses it line by line and swaps the new list in only when every line passed. The message pump
// calls USR_ScriptStep while it has nothing else queued, whereas a request takes the first fitting
// reply and removes it. All of this sits in one ScriptState, together with a clock that can be
// moved by hand and the request log.
enum ScriptKind { STEP_MOVE, STEP_PRESS, STEP_RELEASE, STEP_CLICK, STEP_DBLCLICK, STEP_KEYDOWN, STEP_KEYUP,
                  STEP_KEY, STEP_TYPE, STEP_WAIT, STEP_POST };

// One flat record serves all kinds. The parser fills only what the kind uses and the rest keeps
// its default, so USR_ScriptStep must choose its fields by kind.
struct ScriptStep {
    ScriptKind kind = STEP_MOVE;
    bool at = false;  // the step moves the pointer first
    int x = 0, y = 0;
    USR_Button button = USR_BUTTON_LEFT;
    int vk = 0;
    std::string text;  // typed text, or the title of a post's window
    DWORD millis = 0;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

enum ReplyKind { REPLY_MENU, REPLY_BOX, REPLY_DIALOG, REPLY_OPEN, REPLY_SAVE };

// The kind decides which fields count: menu for REPLY_MENU, caption and answer for a dialog, these
// and text for a box, path for the two file kinds.
struct Reply {
    ReplyKind kind = REPLY_MENU;
    USR_MenuReply menu;
    std::string caption, text, path;
    int answer = 0;
};

struct ScriptState {
    // Stays true after the last step has run, until USR_ClearInputScript. The pump needs to tell a
    // finished script from no script to know when to end the loop.
    bool active = false;
    std::deque<ScriptStep> steps;
    std::vector<Reply> replies;
    bool clockOn = false;
    // In microseconds. The installed clock hook holds this field's address, so the state must not
    // move while the hook is in place.
    int64_t clockMicros = 0;
    std::vector<std::string> log;
    bool echoUnanswered = false;
};

// Built on the first call, so it is ready even when that call comes from another file's static
// initialisation.
ScriptState& _USR_Script()
{
    // Never destroyed: the module's stop at the process's end still logs and reads replies, and
    // it may run after the static objects made later than the module's start have gone.
    static ScriptState* const state = new ScriptState();
    return *state;
}

}  // namespace

// ---- the scanner --------------------------------------------------------------------------------

// Splits a line into words; a quoted word keeps its blanks (\" and \\ are its only escapes).
static bool _USR_Words(const std::string& line, std::vector<std::string>& words)
{
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        // A # opens a comment only where a word would start; inside a bare word, as in a#b, it is
        // an ordinary character.
        if (i >= line.size() || line[i] == '#')
            break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            // Traced on "C:\new\\": the first backslash stands before n and is kept, the last two
            // become one, giving C:\new\. A single backslash before the closing quote would escape
            // that quote and leave the word open.
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Only a quote or a backslash is escaped, so Windows paths need no doubling.
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                word += c;
            }
            if (!closed)
                return false;
            // The mark keeps a quoted "10" from passing as a number, and makes an empty pair of
            // quotes a one-byte word that _USR_Quoted can still recognise.
            words.push_back("\x01" + word);  // marks a quoted word
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r')
                word += line[i++];
            words.push_back(word);
        }
    }
    return true;
}

static bool _USR_Quoted(const std::string& word, std::string& out)
{
    if (word.empty() || word[0] != '\x01')
        return false;
    out = word.substr(1);
    return true;
}

// Base 0 makes strtoll read 0x10 as 16 and 010 as 8. The end test refuses trailing characters, as
// in 12px. The empty test is needed because strtoll would stop at the terminator and let an empty
// word pass as 0.
static bool _USR_Number(const std::string& word, long long& out)
{
    if (word.empty() || word[0] == '\x01')
        return false;
    char* end = nullptr;
    out = std::strtoll(word.c_str(), &end, 0);
    return end && *end == '\0';
}

// Changes only A to Z, whatever the locale. The quoted-word mark passes through unchanged, so a
// quoted word cannot match a bare keyword.
static std::string _USR_Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

static bool _USR_ButtonName(const std::string& word, USR_Button& out)
{
    const std::string name = _USR_Lower(word);
    if (name == "left")
        out = USR_BUTTON_LEFT;
    else if (name == "middle")
        out = USR_BUTTON_MIDDLE;
    else if (name == "right")
        out = USR_BUTTON_RIGHT;
    else
        return false;
    return true;
}

// Tries the name table, then a single letter or digit, f1 to f24, numpad0 to numpad9 and last a
// hexadecimal code from 1 to 255; -1 means unknown. A code needs its 0x: plain 7 is the digit key,
// 0x07 is code 7.
static int _USR_KeyName(const std::string& word)
{
    struct Named {
        const char* name;
        int vk;
    };
    static const Named named[] = {
        {"shift", VK_SHIFT},     {"control", VK_CONTROL}, {"ctrl", VK_CONTROL},  {"alt", VK_MENU},
        {"menu", VK_MENU},       {"escape", VK_ESCAPE},   {"esc", VK_ESCAPE},    {"return", VK_RETURN},
        {"enter", VK_RETURN},    {"tab", VK_TAB},         {"space", VK_SPACE},   {"back", VK_BACK},
        {"backspace", VK_BACK},  {"delete", VK_DELETE},   {"insert", VK_INSERT}, {"home", VK_HOME},
        {"end", VK_END},         {"pageup", VK_PRIOR},    {"prior", VK_PRIOR},   {"pagedown", VK_NEXT},
        {"next", VK_NEXT},       {"left", VK_LEFT},       {"right", VK_RIGHT},   {"up", VK_UP},
        {"down", VK_DOWN},       {"capslock", VK_CAPITAL}, {"capital", VK_CAPITAL}, {"pause", VK_PAUSE},
        {"cancel", VK_CANCEL},   {"numlock", VK_NUMLOCK}, {"clear", VK_CLEAR},   {"help", VK_HELP},
    };
    const std::string name = _USR_Lower(word);
    for (const Named& n : named)
        if (name == n.name)
            return n.vk;
    if (name.size() == 1 && ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9')))
        return (name[0] >= 'a') ? name[0] - 'a' + 'A' : name[0];
    if (name.size() >= 2 && name[0] == 'f') {
        long long n = 0;
        if (_USR_Number(name.substr(1), n) && n >= 1 && n <= 24)
            return VK_F1 + int(n) - 1;
    }
    if (name.rfind("numpad", 0) == 0 && name.size() == 7 && name[6] >= '0' && name[6] <= '9')
        return VK_NUMPAD0 + (name[6] - '0');
    long long n = 0;
    if (name.rfind("0x", 0) == 0 && _USR_Number(name, n) && n > 0 && n < 256)
        return int(n);
    return -1;
}

static bool _USR_MessageName(const std::string& word, UINT& out)
{
    struct Named {
        const char* name;
        UINT message;
    };
    static const Named named[] = {{"wm_close", WM_CLOSE},     {"wm_quit", WM_QUIT},       {"wm_command", WM_COMMAND},
                                  {"wm_paint", WM_PAINT},     {"wm_char", WM_CHAR},       {"wm_timer", WM_TIMER},
                                  {"wm_keydown", WM_KEYDOWN}, {"wm_keyup", WM_KEYUP},     {"wm_mousemove", WM_MOUSEMOVE},
                                  {"wm_user", WM_USER},       {"wm_destroy", WM_DESTROY}, {"wm_null", WM_NULL}};
    const std::string name = _USR_Lower(word);
    for (const Named& n : named)
        if (name == n.name) {
            out = n.message;
            return true;
        }
    long long n = 0;
    // user+5 gives WM_USER + 5. A bare user+ fails because its number is empty, and a negative
    // offset fails the range test.
    if (name.rfind("user+", 0) == 0 && _USR_Number(name.substr(5), n) && n >= 0 && n < 0x10000) {
        out = WM_USER + UINT(n);
        return true;
    }
    if (_USR_Number(name, n) && n >= 0 && n <= 0xFFFFFFFFLL) {
        out = UINT(n);
        return true;
    }
    return false;
}

// Optional "X Y" after a step's first words.
static bool _USR_OptionalPoint(const std::vector<std::string>& words, size_t at, ScriptStep& step)
{
    // at is the index where the point would begin. For "click left 10 20" it is 2, so four words
    // pass; "click left" ends right there and leaves step.at false.
    if (words.size() == at)
        return true;
    long long x = 0, y = 0;
    if (words.size() != at + 2 || !_USR_Number(words[at], x) || !_USR_Number(words[at + 1], y))
        return false;
    step.at = true;
    step.x = int(x);
    step.y = int(y);
    return true;
}

// Needs at least one word, which _USR_EachLine ensures. Word counts are checked before further
// words are read. A false return may leave step half filled, so the caller must discard it.
static bool _USR_ParseStep(const std::vector<std::string>& words, ScriptStep& step)
{
    const std::string verb = _USR_Lower(words[0]);
    long long a = 0, b = 0;
    if (verb == "move") {
        step.kind = STEP_MOVE;
        // The count is tested first because _USR_OptionalPoint alone would accept a move without a
        // point.
        return words.size() == 3 && _USR_OptionalPoint(words, 1, step);
    }
    struct Verb {
        const char* name;
        ScriptKind kind;
    };
    static const Verb buttons[] = {{"press", STEP_PRESS}, {"release", STEP_RELEASE}, {"click", STEP_CLICK},
                                   {"dblclick", STEP_DBLCLICK}};
    for (const Verb& v : buttons)
        if (verb == v.name) {
            step.kind = v.kind;
            return words.size() >= 2 && _USR_ButtonName(words[1], step.button) && _USR_OptionalPoint(words, 2, step);
        }
    static const Verb keys[] = {{"keydown", STEP_KEYDOWN}, {"keyup", STEP_KEYUP}, {"key", STEP_KEY}};
    for (const Verb& v : keys)
        if (verb == v.name) {
            step.kind = v.kind;
            return words.size() == 2 && (step.vk = _USR_KeyName(words[1])) >= 0;
        }
    if (verb == "type") {
        step.kind = STEP_TYPE;
        return words.size() == 2 && _USR_Quoted(words[1], step.text);
    }
    if (verb == "wait") {
        step.kind = STEP_WAIT;
        if (words.size() != 2 || !_USR_Number(words[1], a) || a < 0 || a > 0x7FFFFFFF)
            return false;
        step.millis = DWORD(a);
        return true;
    }
    if (verb == "post") {
        step.kind = STEP_POST;
        // Four words post to the focus window, six name one: post user+5 1 0 to "Main" sends
        // WM_USER + 5 with wParam 1. The title is looked up when the step runs, so the window need
        // not exist at loading.
        if (words.size() != 4 && words.size() != 6)
            return false;
        if (!_USR_MessageName(words[1], step.message) || !_USR_Number(words[2], a) || !_USR_Number(words[3], b))
            return false;
        step.wParam = WPARAM(a);
        step.lParam = LPARAM(b);
        if (words.size() == 6)
            return _USR_Lower(words[4]) == "to" && _USR_Quoted(words[5], step.text);
        return true;
    }
    return false;
}

// Runs a parser over each line of text; false with the failing line.
template <typename Parse>
static bool _USR_EachLine(const char* text, int* errorLine, Parse parse)
{
    // Zero means that no line is to blame; it stays so on success and for a null text.
    if (errorLine)
        *errorLine = 0;
    if (!text)
        return false;
    std::string all(text);
    size_t start = 0;
    int number = 0;
    // The <= gives the part after the last line end its turn, even when that part is empty. On the
    // final line end is the text's size, so start moves one past it and the loop stops.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos)
            end = all.size();
        ++number;
        std::vector<std::string> words;
        // Blank and comment-only lines give no words and skip the parser, but they still count, so
        // the reported number, from 1, fits the text as written.
        if (!_USR_Words(all.substr(start, end - start), words) || (!words.empty() && !parse(words))) {
            if (errorLine)
                *errorLine = number;
            return false;
        }
        start = end + 1;
    }
    return true;
}

// ---- the input script ---------------------------------------------------------------------------

int USR_LoadInputScript(const char* text, int* errorLine)
{
    // Collected aside, so that a bad line leaves a script already running with its remaining steps
    // intact.
    std::deque<ScriptStep> steps;
    const bool ok = _USR_EachLine(text, errorLine, [&](const std::vector<std::string>& words) {
        ScriptStep step;
        if (!_USR_ParseStep(words, step))
            return false;
        steps.push_back(step);
        return true;
    });
    if (!ok)
        return 1;
    ScriptState& state = _USR_Script();
    state.steps = std::move(steps);
    // An empty text activates too: the script is then active and exhausted at once, and the pump
    // ends a loop that has nothing queued.
    state.active = true;
    return 0;
}

int USR_LoadInputScriptFile(const char* path, int* errorLine)
{
    std::vector<unsigned char> bytes;
    if (errorLine)
        *errorLine = 0;
    // An unreadable file leaves the error line at 0, which tells it apart from a parse error,
    // whose line is at least 1.
    if (!path || KRN_ReadFile(path, bytes) != 0)
        return 1;
    const std::string text(bytes.begin(), bytes.end());
    // Passed on as a C string, so a NUL byte in the file ends the script there.
    return USR_LoadInputScript(text.c_str(), errorLine);
}

// Drops the steps not yet run and gives the pump back to its presenter or watched descriptors.
// Messages that earlier steps queued are not withdrawn.
void USR_ClearInputScript()
{
    ScriptState& state = _USR_Script();
    state.steps.clear();
    state.active = false;
}

bool USR_ScriptActive() { return _USR_Script().active; }

bool USR_ScriptExhausted() { return _USR_Script().steps.empty(); }

int USR_ScriptRemaining() { return int(_USR_Script().steps.size()); }

// The window a posted step names: a window of that title (top-level first), else the focus.
static HWND _USR_PostTarget(const std::string& title)
{
    // With neither a title nor a focus window this gives NULL, which PostMessageA accepts and
    // queues as a message for no window.
    if (title.empty())
        return GetFocus();
    if (HWND top = FindWindowA(nullptr, title.c_str()))
        return top;
    HWND found = nullptr;
    struct Search {
        const std::string* title;
        HWND* found;
    } search{&title, &found};
    // The lambdas capture nothing, as a plain callback requires, so the title and the result
    // travel through the LPARAM as a pointer to search. That local outlives both enumerations. A
    // match ends the inner one, and found then ends the outer.
    EnumWindows(
        [](HWND top, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            EnumChildWindows(
                top,
                [](HWND child, LPARAM inner) -> BOOL {
                    auto* t = reinterpret_cast<Search*>(inner);
                    char text[256];
                    GetWindowTextA(child, text, sizeof text);
                    if (_USR_Lower(text) == _USR_Lower(*t->title)) {
                        *t->found = child;
                        return FALSE;
                    }
                    return TRUE;
                },
                data);
            return *s->found ? FALSE : TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return found;
}

// Runs one step per call. A step may queue nothing, such as a wait or a post whose window is
// missing, so the pump calls again until something is available or the steps run out.
void USR_ScriptStep()
{
    ScriptState& state = _USR_Script();
    if (state.steps.empty())
        return;
    // Copied because pop_front destroys the element. Taken off before it runs, the step is spent
    // whatever it sets off.
    const ScriptStep step = state.steps.front();
    state.steps.pop_front();
    if (step.at)
        USR_InputMove(step.x, step.y);
    switch (step.kind) {
    case STEP_MOVE: break;
    case STEP_PRESS: USR_InputButton(step.button, true); break;
    case STEP_RELEASE: USR_InputButton(step.button, false); break;
    case STEP_CLICK:
        USR_InputButton(step.button, true);
        USR_InputButton(step.button, false);
        break;
    case STEP_DBLCLICK:
        for (int i = 0; i < 2; ++i) {
            USR_InputButton(step.button, true);
            USR_InputButton(step.button, false);
        }
        break;
    case STEP_KEYDOWN: USR_InputKey(step.vk, true); break;
    case STEP_KEYUP: USR_InputKey(step.vk, false); break;
    case STEP_KEY:
        USR_InputKey(step.vk, true);
        USR_InputKey(step.vk, false);
        break;
    case STEP_TYPE:
        for (char c : step.text)
            USR_InputChar(c);
        break;
    case STEP_WAIT: Sleep(step.millis); break;
    case STEP_POST: {
        const HWND target = _USR_PostTarget(step.text);
        // Dropped here, because posting to a NULL target would queue a message for no window. The
        // entry must begin with "unanswered", the word by which USR_Log chooses what to echo.
        if (!step.text.empty() && !target) {
            USR_Log("unanswered post to \"" + step.text + "\": no such window");
            break;
        }
        PostMessageA(target, step.message, step.wParam, step.lParam);
        break;
    }
    }
}

// ---- the reply script ---------------------------------------------------------------------------

static bool _USR_AnswerName(const std::string& word, int& out)
{
    struct Named {
        const char* name;
        int id;
    };
    // These are the Windows values of IDOK to IDNO, so "yes" answers 6.
    static const Named named[] = {{"ok", 1},    {"cancel", 2}, {"abort", 3}, {"retry", 4},
                                  {"ignore", 5}, {"yes", 6},    {"no", 7}};
    const std::string name = _USR_Lower(word);
    for (const Named& n : named)
        if (name == n.name) {
            out = n.id;
            return true;
        }
    long long n = 0;
    if (_USR_Number(word, n) && n >= 0 && n < 0x10000) {
        out = int(n);
        return true;
    }
    return false;
}

static bool _USR_ParseReply(const std::vector<std::string>& words, Reply& reply)
{
    const std::string verb = _USR_Lower(words[0]);
    long long n = 0;
    if (verb == "menu") {
        reply.kind = REPLY_MENU;
        // "menu cancel" fills nothing in, so the defaults of USR_MenuReply must stand for a
        // dismissed menu.
        if (words.size() == 2 && _USR_Lower(words[1]) == "cancel")
            return true;
        if (words.size() != 3)
            return false;
        const std::string how = _USR_Lower(words[1]);
        if (how == "id" && _USR_Number(words[2], n)) {
            reply.menu.choice = USR_MENU_BY_ID;
            reply.menu.number = int(n);
            return true;
        }
        if (how == "position" && _USR_Number(words[2], n) && n >= 0) {
            reply.menu.choice = USR_MENU_BY_POSITION;
            reply.menu.number = int(n);
            return true;
        }
        if (how == "label" && _USR_Quoted(words[2], reply.menu.label)) {
            reply.menu.choice = USR_MENU_BY_LABEL;
            return true;
        }
        return false;
    }
    if (verb == "messagebox") {
        reply.kind = REPLY_BOX;
        return words.size() == 4 && _USR_Quoted(words[1], reply.caption) && _USR_Quoted(words[2], reply.text) &&
               _USR_AnswerName(words[3], reply.answer);
    }
    if (verb == "dialog") {
        reply.kind = REPLY_DIALOG;
        return words.size() == 3 && _USR_Quoted(words[1], reply.caption) && _USR_AnswerName(words[2], reply.answer);
    }
    if (verb == "openfile" || verb == "savefile") {
        reply.kind = verb == "openfile" ? REPLY_OPEN : REPLY_SAVE;
        if (words.size() == 2 && _USR_Lower(words[1]) == "cancel")
            return true;
        // "openfile cancel" leaves the path empty, so an empty quoted path is refused rather than
        // taken for a cancel.
        return words.size() == 2 && _USR_Quoted(words[1], reply.path) && !reply.path.empty();
    }
    return false;
}

int USR_LoadReplyScript(const char* text, int* errorLine)
{
    std::vector<Reply> replies;
    const bool ok = _USR_EachLine(text, errorLine, [&](const std::vector<std::string>& words) {
        Reply reply;
        if (!_USR_ParseReply(words, reply))
            return false;
        replies.push_back(reply);
        return true;
    });
    if (!ok)
        return 1;
    _USR_Script().replies = std::move(replies);
    return 0;
}

void USR_ClearReplyScript() { _USR_Script().replies.clear(); }

// Replies of other kinds ahead of the first menu reply are passed over and kept, so order counts
// only within a kind. With a null out the reply is used up all the same.
bool USR_TakeMenuReply(USR_MenuReply* out)
{
    auto& replies = _USR_Script().replies;
    for (auto it = replies.begin(); it != replies.end(); ++it)
        if (it->kind == REPLY_MENU) {
            if (out)
                *out = it->menu;
            replies.erase(it);
            return true;
        }
    return false;
}

// The first reply of a kind whose caption (and text, for a box) match; its answer taken.
static bool _USR_TakeAnswer(ReplyKind kind, const char* caption, const char* text, int* answer)
{
    auto& replies = _USR_Script().replies;
    // The script's words are the pattern and the request's text is what they are matched against,
    // null counting as empty. The first match wins, so a broad pattern placed before a narrow one
    // takes the narrow one's requests too.
    for (auto it = replies.begin(); it != replies.end(); ++it)
        if (it->kind == kind && KRN_WildcardMatch(it->caption.c_str(), caption ? caption : "") &&
            (kind != REPLY_BOX || KRN_WildcardMatch(it->text.c_str(), text ? text : ""))) {
            if (answer)
                *answer = it->answer;
            replies.erase(it);
            return true;
        }
    return false;
}

bool USR_TakeMessageBoxReply(const char* caption, const char* text, int* answer)
{
    return _USR_TakeAnswer(REPLY_BOX, caption, text, answer);
}

bool USR_TakeDialogReply(const char* caption, int* button) { return _USR_TakeAnswer(REPLY_DIALOG, caption, nullptr, button); }

static bool _USR_TakeFileReply(ReplyKind kind, std::string* path)
{
    auto& replies = _USR_Script().replies;
    for (auto it = replies.begin(); it != replies.end(); ++it)
        if (it->kind == kind) {
            // Empty for a scripted cancel, although the result is still true; false means that the
            // script holds no reply of this kind.
            if (path)
                *path = it->path;
            replies.erase(it);
            return true;
        }
    return false;
}

bool USR_TakeOpenFileReply(std::string* path) { return _USR_TakeFileReply(REPLY_OPEN, path); }

bool USR_TakeSaveFileReply(std::string* path) { return _USR_TakeFileReply(REPLY_SAVE, path); }

int USR_RepliesLeft() { return int(_USR_Script().replies.size()); }

// ---- the virtual clock --------------------------------------------------------------------------

static int64_t _USR_ClockNow(void* data) { return *static_cast<int64_t*>(data); }

// Moves the counter ahead instead of waiting: 250 ms add 250000 microseconds.
static void _USR_ClockSleep(void* data, uint32_t millis) { *static_cast<int64_t*>(data) += int64_t(millis) * 1000; }

// Switching on again while already on restarts the time at startMicros; switching off ignores that
// argument.
void USR_UseVirtualClock(bool on, int64_t startMicros)
{
    ScriptState& state = _USR_Script();
    const bool wasOn = state.clockOn;
    state.clockOn = on;
    if (on) {
        state.clockMicros = startMicros;
        KRN_SetClockHook(&_USR_ClockNow, &_USR_ClockSleep, &state.clockMicros);
    } else if (wasOn) {
        KRN_SetClockHook(nullptr, nullptr, nullptr);  // only our own hook is taken out
    }
}

// Does nothing while the virtual clock is off; the time is not saved up for a later start.
void USR_AdvanceClock(DWORD milliseconds)
{
    ScriptState& state = _USR_Script();
    if (state.clockOn)
        state.clockMicros += int64_t(milliseconds) * 1000;
}

// ---- the request log ----------------------------------------------------------------------------

void USR_Log(const std::string& entry)
{
    ScriptState& state = _USR_Script();
    state.log.push_back(entry);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The entry is already recorded, whether echoed or not.
    if (state.echoUnanswered && entry.rfind("unanswered", 0) == 0) {
        // One line each: the line ends inside a box's text are written as "\n".
        std::string line;
        for (const char c : entry) line += c == '\n' ? std::string("\\n") : std::string(1, c);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

void USR_EchoUnanswered(bool on) { _USR_Script().echoUnanswered = on; }

// Hands out the live vector, not a copy. A later USR_Log may move its entries and
// USR_ClearRequestLog removes them, so keep no reference to an entry across either call.
const std::vector<std::string>& USR_RequestLog() { return _USR_Script().log; }

void USR_ClearRequestLog() { _USR_Script().log.clear(); }

int USR_LogCount(const char* prefix)
{
    int n = 0;
    // A null prefix gets length 0, which matches each entry and so counts the whole log.
    const size_t length = prefix ? std::strlen(prefix) : 0;
    for (const auto& line : _USR_Script().log)
        if (line.compare(0, length, prefix ? prefix : "") == 0)
            ++n;
    return n;
}
