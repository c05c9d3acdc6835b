// The scanner of the script language. Every request starts in normal mode, where the rule that
// matches the longest text wins and, between rules of the same length, the earlier one; comment,
// dash-word and quote mode each end with the token they began. The oddities are the language's
// own and scripts rely on them: operators are only operators with exactly one blank or tab on
// each side, a dash word needs exactly one blank or tab before it, and a printable character no
// rule takes is carried into the next word.
#include <cstdio>
#include <cstring>
#include <string>

#include "BSH_Grammar.hpp"
#include "script/bsh/BSH_Parser.h"

static bool _BSH_IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

static bool _BSH_IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

static bool _BSH_IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

static bool _BSH_IsIdentifierCharacter(char c)
{
    return _BSH_IsLetter(c) || _BSH_IsDigit(c) || c == '_';
}

static bool _BSH_IsWordCharacter(char c)
{
    return _BSH_IsIdentifierCharacter(c) || (c != '\0' && std::strchr("$%&'()-./:?@\\^{|}~", c) != nullptr);
}

// The keywords, matched only as a whole run of letters.
static int _BSH_Keyword(const std::string& word)
{
    static const struct {
        const char* word;
        int token;
    } keywords[] = {
        {"test", BSH_TOKEN_TEST}, {"expr", BSH_TOKEN_EXPR}, {"do", BSH_TOKEN_DO},
        {"fi", BSH_TOKEN_FI},     {"if", BSH_TOKEN_IF},     {"in", BSH_TOKEN_IN},
        {"for", BSH_TOKEN_FOR},   {"done", BSH_TOKEN_DONE}, {"elif", BSH_TOKEN_ELIF},
        {"else", BSH_TOKEN_ELSE}, {"then", BSH_TOKEN_THEN}, {"until", BSH_TOKEN_UNTIL},
        {"while", BSH_TOKEN_WHILE},
    };
    for (const auto& entry : keywords) {
        if (word == entry.word)
            return entry.token;
    }
    return 0;
}

// Quote mode: the opening quote has been read. The token ends at the closing quote, which is
// dropped, or before a line feed, which is scanned again: a quoted string never spans lines.
static int _BSH_ScanQuoted(BshScanner* scanner, std::string* text)
{
    const std::string& input = scanner->text;
    size_t& at = scanner->position;
    while (at < input.size()) {
        const char c = input[at];
        if (c == '"') {
            ++at;
            break;
        }
        if (c == '\n')
            break;
        if (c == '\\' && at + 1 < input.size() && input[at + 1] == '"') {
            *text += '"';
            at += 2;
            continue;
        }
        *text += c;
        ++at;
    }
    return BSH_TOKEN_STRING;
}

// Dash-word mode: "-" has been read. Characters that are no word characters are dropped until a
// run of word characters completes the word or a line feed (scanned again) ends it.
static int _BSH_ScanDashWord(BshScanner* scanner, std::string* text)
{
    const std::string& input = scanner->text;
    size_t& at = scanner->position;
    while (at < input.size() && input[at] != '\n') {
        if (_BSH_IsWordCharacter(input[at])) {
            while (at < input.size() && _BSH_IsWordCharacter(input[at]))
                *text += input[at++];
            break;
        }
        ++at;
    }
    return BSH_TOKEN_MINUS_STRING;
}

// A run of word characters: a keyword when the run is one, a VARNAME when it is an identifier,
// else a STRING.
static int _BSH_ScanWord(BshScanner* scanner, std::string* text)
{
    const std::string& input = scanner->text;
    size_t& at = scanner->position;
    const size_t start = at;
    bool identifier = !_BSH_IsDigit(input[at]);
    while (at < input.size() && _BSH_IsWordCharacter(input[at])) {
        identifier = identifier && _BSH_IsIdentifierCharacter(input[at]);
        ++at;
    }
    const std::string run = input.substr(start, at - start);
    if (identifier) {
        if (const int keyword = _BSH_Keyword(run))
            return keyword;
    }
    *text += run;
    return identifier ? BSH_TOKEN_VARNAME : BSH_TOKEN_STRING;
}

// Blank or tab, one operator character, blank or tab.
static int _BSH_ArithmeticOperator(char c)
{
    switch (c) {
    case '*':
        return BSH_TOKEN_STAR;
    case '/':
        return BSH_TOKEN_SLASH;
    case '+':
        return BSH_TOKEN_PLUS;
    case '-':
        return BSH_TOKEN_MINUS;
    default:
        return 0;
    }
}

// "x" or, when the next character is "=", "x=".
static int _BSH_ScanWithEqual(BshScanner* scanner, int alone, int withEqual)
{
    const std::string& input = scanner->text;
    size_t& at = scanner->position;
    ++at;
    if (at < input.size() && input[at] == '=') {
        ++at;
        return withEqual;
    }
    return alone;
}

int BSH_NextToken(BshScanner* scanner, std::string* text)
{
    const std::string& input = scanner->text;
    size_t& at = scanner->position;
    text->clear();
    while (at < input.size()) {
        const char c = input[at];
        const char next = at + 1 < input.size() ? input[at + 1] : '\0';
        const char afterNext = at + 2 < input.size() ? input[at + 2] : '\0';
        if (_BSH_IsBlank(c)) {
            if (const int op = _BSH_ArithmeticOperator(next); op != 0 && _BSH_IsBlank(afterNext)) {
                at += 3;
                scanner->carried.clear();
                return op;
            }
            if (next == '-') {
                at += 2;
                *text = scanner->carried + "-";
                scanner->carried.clear();
                return _BSH_ScanDashWord(scanner, text);
            }
            while (at < input.size() && _BSH_IsBlank(input[at]))
                ++at;
            scanner->carried.clear();
            continue;
        }
        if (c == '#') {
            while (at < input.size() && input[at] != '\n')
                ++at;
            scanner->carried.clear();
            continue;
        }
        if (c == '"') {
            ++at;
            text->swap(scanner->carried);
            scanner->carried.clear();
            return _BSH_ScanQuoted(scanner, text);
        }
        if (_BSH_IsWordCharacter(c)) {
            text->swap(scanner->carried);
            scanner->carried.clear();
            const int token = _BSH_ScanWord(scanner, text);
            if (token != BSH_TOKEN_STRING && token != BSH_TOKEN_VARNAME)
                text->clear();
            return token;
        }
        // Every other token drops what was carried.
        const std::string carried = std::move(scanner->carried);
        scanner->carried.clear();
        switch (c) {
        case ';':
        case '\n':
            while (at < input.size() && (input[at] == ';' || input[at] == '\n'))
                ++at;
            return BSH_TOKEN_TERM;
        case '`':
            ++at;
            return BSH_TOKEN_GRAVE;
        case '[':
            ++at;
            return BSH_TOKEN_LBRACE;
        case ']':
            ++at;
            return BSH_TOKEN_RBRACE;
        case '=':
            ++at;
            return BSH_TOKEN_EQUAL;
        case '!':
            return _BSH_ScanWithEqual(scanner, BSH_TOKEN_NOT, BSH_TOKEN_NE);
        case '<':
            return _BSH_ScanWithEqual(scanner, BSH_TOKEN_LT, BSH_TOKEN_LE);
        case '>':
            return _BSH_ScanWithEqual(scanner, BSH_TOKEN_GT, BSH_TOKEN_GE);
        default:
            break;
        }
        ++at;
        const unsigned char code = static_cast<unsigned char>(c);
        if (code >= 0x20 && code < 0x7f) {
            scanner->carried = carried + c;
        } else {
            std::printf("***Warning, ignoring unknown character '%o'\n", static_cast<unsigned>(code));
            std::fflush(stdout);
        }
    }
    return 0;
}
