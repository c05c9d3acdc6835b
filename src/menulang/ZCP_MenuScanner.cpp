/*
 * Turns the bytes of one menu definition into token codes, reading the caller's buffer in place.
 * ZCPlex skips blanks and comments, then chooses by the next byte: a parenthesis, a word looked up
 * in the keyword table, or a quoted text. All reads test the end of the buffer in one peek
 * function, so the scanning loops carry no bounds checks of their own. Read position, line count,
 * token text and error list share one module object, and a message given without a line takes the
 * current one from it. ZCP_InitScanner therefore has to run before the first ZCPlex.
 */
#include "menulang/ZCP_MenuScanner.h"

#include <cstring>
#include <vector>

namespace {

// Maps an exact spelling to its token. Parentheses, strings and the quoted AUTHOR and RUNTIME have
// no entry because ZCPlex recognises them by their first byte.
struct KeywordEntry {
    const char* text;
    int token;
};

// The 44 keywords; case matters.
constexpr KeywordEntry kKeywords[] = {
    {"ACTIVE_HOTSPOT_IS_SET", ACTIVE_HOTSPOT_IS_SET},
    {"ACTIVE_SHEET_HAS_GEOMETRY", ACTIVE_SHEET_HAS_GEOMETRY},
    {"ACTIVE_SHEET_IS_BASE", ACTIVE_SHEET_IS_BASE},
    {"ACTIVE_SHEET_IS_CALLOUT", ACTIVE_SHEET_IS_CALLOUT},
    {"ACTIVE_SHEET_IS_HOTSPOT", ACTIVE_SHEET_IS_HOTSPOT},
    {"ACTIVE_SHEET_IS_REDLINE", ACTIVE_SHEET_IS_REDLINE},
    {"ACTIVE_SHEET_IS_SET", ACTIVE_SHEET_IS_SET},
    {"CONDITION", CONDITION},
    {"END", END},
    {"FILE_MENU_IS_ON", FILE_MENU_IS_ON},
    {"EXECUTE", EXECUTE},
    {"HELP", HELP},
    {"LABEL", LABEL},
    {"MAGNIFY_IN_RANGE", MAGNIFY_IN_RANGE},
    {"MAGNIFIER_IS_ACTIVE", MAGNIFIER_IS_ACTIVE},
    {"MENU_ITEM", MENU_ITEM},
    {"MNEMONIC", MNEMONIC},
    {"MODE_IS_AUTHOR", MODE_IS_AUTHOR},
    {"MENU_BAR", MENU_BAR},
    {"MULTIPLE_WINDOWS_OPEN", MULTIPLE_WINDOWS_OPEN},
    {"OBJECTS_PARTIALLY_SELECTED", OBJECTS_PARTIALLY_SELECTED},
    {"OBJECTS_SELECTED", OBJECTS_SELECTED},
    {"ONE_DRAWING_FILE_LOADED", ONE_DRAWING_FILE_LOADED},
    {"ONE_GROUP_SELECTED", ONE_GROUP_SELECTED},
    {"ONE_OBJECT_SELECTED", ONE_OBJECT_SELECTED},
    {"ONE_SHEET_LOADED", ONE_SHEET_LOADED},
    {"PASTE_IS_AVAILABLE", PASTE_IS_AVAILABLE},
    {"POPUP_MENU", POPUP_MENU},
    {"REDO_IS_AVAILABLE", REDO_IS_AVAILABLE},
    {"SHEET_IS_LOADED", SHEET_IS_LOADED},
    {"SUB_ITEMS", SUB_ITEMS},
    {"UNDO_IS_AVAILABLE", UNDO_IS_AVAILABLE},
    {"PROGRAM_NAME", PROGRAM_NAME},
    {"REDLINING_EXISTS", REDLINING_EXISTS},
    {"REDLINING_IS_ACTIVE", REDLINING_IS_ACTIVE},
    {"REDLINING_IS_ENABLED", REDLINING_IS_ENABLED},
    {"REGROUP_IS_AVAILABLE", REGROUP_IS_AVAILABLE},
    {"SEPARATOR", SEPARATOR},
    {"STATUS_BAR_HELP", STATUS_BAR_HELP},
    {"TOOL_BAR", TOOL_BAR},
    {"TOOL_BAR_BITMAP", TOOL_BAR_BITMAP},
    {"AND", AND},
    {"OR", OR},
    {"NOT", NOT},
};
static_assert(sizeof(kKeywords) / sizeof(kKeywords[0]) == 44, "the language has 44 keywords");

// The messages of one parse: at most 30 formatted entries, then "***Too many errors***".
struct MenuScannerErrorList {
    std::vector<std::string> entries;
    // Points into the strings of entries, so it must be rebuilt after every change there: a
    // growing vector may move its strings.
    std::vector<const char*> slots;        // the null-terminated view handed out
    // Stops at ZCP_MAX_ERRORS. The closing marker is not counted, so entries can hold 31 strings
    // while this says 30.
    int count = 0;                         // ordinary entries
    bool full = false;                     // "Too many errors" recorded
};

// The scanner's module state: one definition at a time.
struct MenuScanner {
    // Borrowed, not copied: the buffer must outlive the scanning. Unsigned bytes keep a value such
    // as 0xE9 at 233, distinct from the -1 that marks the end.
    const unsigned char* text = nullptr;
    size_t length = 0;
    size_t position = 0;
    int line = 1;
    FILE* trace = nullptr;
    // Keywords and parentheses leave this untouched, so after one of them it may still hold an
    // earlier token's text.
    std::string tokenText;
    MenuScannerErrorList errors;
};

MenuScanner _ZCP_State;

}  // namespace

// The byte at the read position, or -1 at the end of the buffer or at a byte 0.
static int _ZCP_Peek(size_t ahead = 0)
{
    size_t at = _ZCP_State.position + ahead;
    // The position does not advance here, which is why ZCPlex keeps answering the end once it has
    // reached it.
    if (at >= _ZCP_State.length || _ZCP_State.text[at] == 0)
        return -1;
    return _ZCP_State.text[at];
}

static bool _ZCP_IsWordStart(int c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

static bool _ZCP_IsWordByte(int c)
{
    // Digits count only after the first byte: "A2" is one word, while "2A" reports '2' as unknown
    // and then yields the word "A".
    return _ZCP_IsWordStart(c) || (c >= '0' && c <= '9');
}

// Matches a double quote, the word (each letter in either case) and a double quote at the read
// position.
static bool _ZCP_MatchesQuotedWord(const char* upper)
{
    size_t n = std::strlen(upper);
    // For AUTHOR n is 6, so the quotes must stand at offsets 0 and 7. "Authors" has an 's' at
    // offset 7 and stays an ordinary string.
    if (_ZCP_Peek(0) != '"' || _ZCP_Peek(n + 1) != '"')
        return false;
    for (size_t i = 0; i < n; ++i) {
        int c = _ZCP_Peek(i + 1);
        // The word passed in must consist of capital letters, since the lower-case form is
        // computed: 'R' - 'A' + 'a' is 'r'.
        if (c < 0 || (c != upper[i] && c != upper[i] - 'A' + 'a'))
            return false;
    }
    return true;
}

static int _ZCP_ScanWord()
{
    size_t start = _ZCP_State.position;
    while (_ZCP_IsWordByte(_ZCP_Peek()))
        _ZCP_State.position++;
    size_t n = _ZCP_State.position - start;
    const char* word = reinterpret_cast<const char*>(_ZCP_State.text + start);
    for (const KeywordEntry& keyword : kKeywords) {
        // Comparing lengths first keeps TOOL_BAR from matching the start of TOOL_BAR_BITMAP and
        // keeps memcmp inside the scanned word, which has no terminator in the buffer.
        if (std::strlen(keyword.text) == n && std::memcmp(keyword.text, word, n) == 0)
            return keyword.token;
    }
    _ZCP_State.tokenText.assign(word, n);
    return IDENTIFIER;
}

// The bytes of a string after its opening quote, up to the closing one. No escape is translated:
// a backslash keeps the byte after it, except before a line feed, where it stays itself.
static int _ZCP_ScanString()
{
    std::string value;
    for (;;) {
        int c = _ZCP_Peek();
        if (c < 0) {
            _ZCP_State.tokenText.clear();
            return ZCP_END_OF_INPUT;  // the partial string is dropped
        }
        _ZCP_State.position++;
        if (c == '"') {
            _ZCP_State.tokenText = std::move(value);
            return STRING;
        }
        if (c == '\\') {
            int next = _ZCP_Peek();
            // The byte after the backslash is taken here, so an escaped quote does not close the
            // string: a\"b becomes a"b. A line feed is left for the next round, where it is
            // counted and stored.
            if (next >= 0 && next != '\n') {
                _ZCP_State.position++;
                value.push_back(static_cast<char>(next));
            } else {
                value.push_back('\\');
            }
            continue;
        }
        if (c == '\n')
            _ZCP_State.line++;
        value.push_back(static_cast<char>(c));
    }
}

static void _ZCP_ReportUnknown(int c)
{
    char message[40];
    // Bytes from 128 up are written in octal, 255 as 377, so that no lone high byte enters the
    // message.
    if (c >= 128)
        std::snprintf(message, sizeof message, "Unknown character '%o'", static_cast<unsigned>(c));
    else
        std::snprintf(message, sizeof message, "Unknown character '%c'", c);
    ZCP_AddError(message);
}

void ZCP_InitScanner(const char* text, size_t length, FILE* trace)
{
    _ZCP_State.text = reinterpret_cast<const unsigned char*>(text);
    // A null text gets length 0, so the peek function answers the end before it would touch the
    // pointer.
    _ZCP_State.length = text ? length : 0;
    _ZCP_State.position = 0;
    _ZCP_State.trace = trace ? trace : stdout;
    _ZCP_State.tokenText.clear();
    ZCP_ClearErrors();
    _ZCP_State.line = 1;
}

int ZCPlex()
{
    // Loops until there is a token to return; blanks, comments and unknown bytes are consumed here
    // and do not reach the parser.
    for (;;) {
        int c = _ZCP_Peek();
        if (c < 0)
            return ZCP_END_OF_INPUT;
        if (c == '\n' || c == '\r') {
            _ZCP_State.line++;
            _ZCP_State.position++;
        } else if (c == ' ' || c == '\t') {
            _ZCP_State.position++;
        } else if (c == '#') {
            // A comment runs to the line feed, which counts its line; a carriage return inside
            // it is skipped like any other byte.
            while ((c = _ZCP_Peek()) >= 0 && c != '\n')
                _ZCP_State.position++;
        } else if (c == '(') {
            _ZCP_State.position++;
            return LPAREN;
        } else if (c == ')') {
            _ZCP_State.position++;
            return RPAREN;
        } else if (_ZCP_IsWordStart(c)) {
            return _ZCP_ScanWord();
        } else if (c == '"') {
            // Tried before the general string, so "Author" or "runtime" becomes its own token
            // wherever it appears in a definition.
            for (const auto& [word, token] : {std::pair{"AUTHOR", AUTHOR}, std::pair{"RUNTIME", RUNTIME}}) {
                if (_ZCP_MatchesQuotedWord(word)) {
                    size_t n = std::strlen(word) + 2;
                    // This text keeps its quotes and its original case, 8 bytes for "Author",
                    // whereas the text of a STRING comes without quotes.
                    _ZCP_State.tokenText.assign(reinterpret_cast<const char*>(_ZCP_State.text + _ZCP_State.position), n);
                    _ZCP_State.position += n;
                    return token;
                }
            }
            _ZCP_State.position++;
            return _ZCP_ScanString();
        } else {
            _ZCP_State.position++;
            // The byte is already consumed, so scanning goes on behind it after the report.
            _ZCP_ReportUnknown(c);
        }
    }
}

const std::string& ZCP_GetTokenText()
{
    return _ZCP_State.tokenText;
}

std::string ZCP_TakeTokenText()
{
    std::string text = std::move(_ZCP_State.tokenText);
    // A moved-from string has an unspecified value; clearing it makes a second take answer an
    // empty text.
    _ZCP_State.tokenText.clear();
    return text;
}

void ZCPerror(const char* message)
{
    ZCP_AddError(message);
}

void ZCP_AddError(const char* message)
{
    // This is the line the scanner has reached, so a message about a string spanning several lines
    // carries its last line.
    ZCP_AddErrorAtLine(message, _ZCP_State.line);
}

// Keeps the null-terminated view in step with the entries, so that a list handed out stays
// valid until the next message or clearing.
static void _ZCP_RefreshSlots()
{
    MenuScannerErrorList& errors = _ZCP_State.errors;
    errors.slots.clear();
    for (const std::string& entry : errors.entries)
        errors.slots.push_back(entry.c_str());
    errors.slots.push_back(nullptr);
}

void ZCP_AddErrorAtLine(const char* message, int line)
{
    MenuScannerErrorList& errors = _ZCP_State.errors;
    if (errors.full)
        return;
    // The 31st message is replaced by the marker, and later ones are dropped by the test above.
    if (errors.count >= ZCP_MAX_ERRORS) {
        errors.entries.emplace_back("***Too many errors***");
        errors.full = true;
    } else {
        errors.entries.push_back("***" + std::string(message ? message : "") + " at line " + std::to_string(line) +
                                 "***");
        errors.count++;
    }
    _ZCP_RefreshSlots();
}

int ZCP_GetLineNumber()
{
    return _ZCP_State.line;
}

int ZCP_GetErrorCount()
{
    return _ZCP_State.errors.count;
}

const char* const* ZCP_GetErrors()
{
    // Holds only before the first message or clearing; the refresh adds the closing null, so
    // callers can read element 0 even of an empty list.
    if (_ZCP_State.errors.slots.empty())
        _ZCP_RefreshSlots();
    return _ZCP_State.errors.slots.data();
}

void ZCP_ClearErrors()
{
    // Frees the old strings, so pointers taken from an earlier ZCP_GetErrors become invalid.
    _ZCP_State.errors = MenuScannerErrorList();
    _ZCP_RefreshSlots();
}

const char* const* ZC_GetMenuBarErrors()
{
    return ZCP_GetErrors();
}

void ZC_FreeMenuBarErrors()
{
    ZCP_ClearErrors();
}

void ZCP_ReleaseLists()
{
}
