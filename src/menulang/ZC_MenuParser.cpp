// The grammar is read by recursive descent, one function per rule, with the error recovery of
// the language's table-driven parser: a syntax error is reported once, the error rule of the
// construct it happened in records its message, and no new error is reported until three tokens
// have been read normally.
#include "menulang/ZC_MenuParser.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/UTIL_Env.h"
#include "menulang/ZCP_MenuScanner.h"
#include "menulang/ZC_Condition.h"
#include "menulang/ZC_MenuPredicates.h"
#include "menulang/ZC_MenuRecords.h"
#include "platform/kernel/KRN_File.h"

namespace {

struct ConditionDeleter {
    void operator()(ConditionNode* node) const { ZC_FreeCondition(node); }
};
using ConditionPtr = std::unique_ptr<ConditionNode, ConditionDeleter>;

// A name in a MENU_BAR, TOOL_BAR, POPUP_MENU or SUB_ITEMS list, with the line it was read at.
struct MenuNameRef {
    std::string name;
    int line = 0;
};
using MenuNameList = std::vector<MenuNameRef>;

using OptionalText = std::optional<std::string>;

// The fields one or more descriptors gave a MENU_ITEM.
struct MenuDescriptor {
    OptionalText label;
    OptionalText mnemonic;
    OptionalText help;
    OptionalText statusBarHelp;
    OptionalText toolBarBitmap;
    ConditionPtr conditions;
    bool hasConditions = false;
};

// A MENU_ITEM with EXECUTE.
struct MenuItemDef {
    std::string name;
    OptionalText label, help, mnemonic, execute, statusBarHelp, toolBarBitmap;
    ConditionPtr conditions;
};

// A MENU_ITEM with SUB_ITEMS; a status-bar help or bitmap given to a menu is dropped.
struct MenuDef {
    std::string name;
    OptionalText label, help, mnemonic;
    ConditionPtr conditions;
    std::optional<MenuNameList> subItems;
};

// The result of parsing (part of) a CONDITION expression.
struct ParsedCondition {
    bool ok = true;          // false: a syntax error, the caller recovers
    ConditionPtr node;       // null: the expression is absent (its message is recorded)
    int depth = 0;           // levels of the tree
};

// The names of the menus being built around the current one.
using MenuPath = std::unordered_set<std::string>;

// The parser's module state, reset before each parse.
struct ParserState {
    int token = ZCP_END_OF_INPUT;   // the lookahead
    int recovering = 0;             // tokens still to shift before a new syntax error is reported
    bool aborted = false;           // the parse stopped
    int nesting = 0;                // parser states held by nested CONDITION operands
    std::optional<MenuNameList> menuBar, toolBar, popupMenu;
    std::vector<MenuItemDef> items;
    std::vector<MenuDef> menus;
    std::unordered_map<std::string, size_t> itemIndex;  // first definition of each name
    std::unordered_map<std::string, size_t> menuIndex;
    int builtEntries = 0;
    bool budgetReported = false;
    MenuDefinition* result = nullptr;
};

ParserState _ZCP_Parser;

}  // namespace

// ---- tokens and error recovery ----

static void _ZCP_Shift()
{
    if (_ZCP_Parser.recovering > 0)
        _ZCP_Parser.recovering--;
    _ZCP_Parser.token = ZCPlex();
}

static void _ZCP_Abort()
{
    _ZCP_Parser.aborted = true;
    _ZCP_Parser.token = ZCP_END_OF_INPUT;
}

// A syntax error resolved by an error production with the given message (none for productions
// without one). While recovering from the previous error nothing new is reported.
static void _ZCP_SyntaxError(const char* productionMessage)
{
    if (_ZCP_Parser.recovering == 0)
        ZCPerror("syntax error");
    if (_ZCP_Parser.recovering < 3 && productionMessage)
        ZCP_AddError(productionMessage);
    _ZCP_Parser.recovering = 3;
}

// Drops tokens up to and including the next END; the end of the input stops the parse.
static void _ZCP_SkipThroughEnd()
{
    while (_ZCP_Parser.token != END && _ZCP_Parser.token != ZCP_END_OF_INPUT)
        _ZCP_Parser.token = ZCPlex();
    if (_ZCP_Parser.token == END)
        _ZCP_Shift();
    else
        _ZCP_Abort();
}

// Right after a syntax error (no token shifted since), tokens that do not fit where the parse
// stands are dropped there, as the parser's error recovery does; the end of the input stops it.
template <typename Fits>
static void _ZCP_DropUnfitting(Fits fits)
{
    while (_ZCP_Parser.recovering == 3 && !fits(_ZCP_Parser.token)) {
        if (_ZCP_Parser.token == ZCP_END_OF_INPUT) {
            _ZCP_Abort();
            return;
        }
        _ZCP_Parser.token = ZCPlex();
    }
}

static bool _ZCP_IsEnd(int token)
{
    return token == END;
}

// The format with each "%s" replaced by the next value; the values themselves are not scanned.
static std::string _ZCP_Quote(const std::string& format, const std::string& value,
                              const std::string* second = nullptr)
{
    std::string message;
    size_t from = 0;
    const std::string* values[] = {&value, second};
    for (const std::string* next : values) {
        size_t at = format.find("%s", from);
        if (!next || at == std::string::npos)
            break;
        message += format.substr(from, at - from) + *next;
        from = at + 2;
    }
    return message + format.substr(from);
}

static std::string _ZCP_NameOrNull(const OptionalText& name)
{
    return name ? *name : std::string("NULL");
}

// ---- CONDITION expressions ----

static bool _ZCP_IsPredicateToken(int token)
{
    return ZC_PredicateForToken(token) != nullptr;
}

static ParsedCondition _ZCP_ParseExpression();

static ParsedCondition _ZCP_Failed()
{
    ParsedCondition failed;
    failed.ok = false;
    return failed;
}

// NOT, a parenthesised expression, a predicate keyword or an unknown word.
static ParsedCondition _ZCP_ParseOperand()
{
    if (++_ZCP_Parser.nesting > ZCP_STACK_DEPTH) {
        ZCPerror("yacc stack overflow");
        _ZCP_Abort();
        _ZCP_Parser.nesting--;
        return _ZCP_Failed();
    }
    ParsedCondition result;
    int token = _ZCP_Parser.token;
    if (token == NOT) {
        _ZCP_Shift();
        ParsedCondition operand = _ZCP_ParseOperand();
        if (!operand.ok) {
            result = std::move(operand);
        } else if (operand.node) {
            result.node.reset(ZC_CondNot(operand.node.get()));
            if (result.node)
                operand.node.release();
            result.depth = operand.depth + 1;
        }
    } else if (token == LPAREN) {
        _ZCP_Shift();
        result = _ZCP_ParseExpression();
        if (result.ok && _ZCP_Parser.token == RPAREN)
            _ZCP_Shift();
        else
            result = _ZCP_Failed();
    } else if (_ZCP_IsPredicateToken(token)) {
        result.node.reset(ZC_CondLeaf(ZC_PredicateForToken(token)));
        result.depth = 1;
        _ZCP_Shift();
    } else if (token == IDENTIFIER || token == STRING) {
        ZCP_AddError(_ZCP_Quote("Unknown CONDITION \"%s\"", ZCP_GetTokenText()).c_str());
        _ZCP_Shift();
    } else {
        result = _ZCP_Failed();
    }
    _ZCP_Parser.nesting--;
    return result;
}

// Joins an operand to the expression read so far; a node that cannot be made leaves the
// expression absent, its operands freed.
static void _ZCP_Join(ParsedCondition& left, int op, ParsedCondition& right)
{
    left.depth = std::max(left.depth, right.depth) + 1;
    ConditionNode* node = nullptr;
    if (left.node && right.node)
        node = op == AND ? ZC_CondAnd(left.node.get(), right.node.get()) : ZC_CondOr(left.node.get(), right.node.get());
    if (node) {
        left.node.release();
        right.node.release();
        left.node.reset(node);
    } else {
        left.node.reset();
        right.node.reset();
    }
}

// AND and OR group to the left with the same precedence, starting from an operand already read.
static ParsedCondition _ZCP_ParseExpressionRest(ParsedCondition left)
{
    while (left.ok && (_ZCP_Parser.token == AND || _ZCP_Parser.token == OR)) {
        int op = _ZCP_Parser.token;
        _ZCP_Shift();
        ParsedCondition right = _ZCP_ParseOperand();
        if (!right.ok)
            return right;
        _ZCP_Join(left, op, right);
    }
    return left;
}

static ParsedCondition _ZCP_ParseExpression()
{
    ParsedCondition left = _ZCP_ParseOperand();
    if (!left.ok)
        return left;
    return _ZCP_ParseExpressionRest(std::move(left));
}

// CONDITION and its expression. A parenthesis missing at either end drops the expression.
static ConditionPtr _ZCP_ParseConditions()
{
    _ZCP_Shift();  // CONDITION
    ParsedCondition parsed;
    if (_ZCP_Parser.token == LPAREN) {
        _ZCP_Shift();
        parsed = _ZCP_ParseExpression();
        if (parsed.ok) {
            if (_ZCP_Parser.token != RPAREN) {
                ZCP_AddError("Missing right paren");
                return nullptr;
            }
            _ZCP_Shift();
            parsed = _ZCP_ParseExpressionRest(std::move(parsed));
        }
    } else {
        parsed = _ZCP_ParseExpression();
    }
    if (!parsed.ok) {
        if (!_ZCP_Parser.aborted)
            _ZCP_SyntaxError("Can't get Expression for CONDITION");
        return nullptr;
    }
    if (_ZCP_Parser.token == RPAREN) {
        ZCP_AddError("Missing left paren");
        _ZCP_Shift();
        return nullptr;
    }
    if (parsed.depth > ZCP_MAX_CONDITION_DEPTH) {
        ZCP_AddError(("CONDITION too deep (more than " + std::to_string(ZCP_MAX_CONDITION_DEPTH) + " levels)").c_str());
        return nullptr;
    }
    return std::move(parsed.node);
}

// ---- descriptors ----

// The text of a keyword's quoted string; an unquoted word records the keyword's message.
// Answers false when neither follows (a syntax error for the caller).
static bool _ZCP_ParseQuoted(const char* keyword, OptionalText& value)
{
    _ZCP_Shift();  // the keyword
    if (_ZCP_Parser.token == STRING) {
        value = ZCP_TakeTokenText();
        _ZCP_Shift();
        return true;
    }
    if (_ZCP_Parser.token == IDENTIFIER) {
        ZCP_AddError((std::string("Expected quoted string for ") + keyword).c_str());
        _ZCP_Shift();
        return true;
    }
    return false;
}

static bool _ZCP_IsDescriptorToken(int token)
{
    return token == LABEL || token == MNEMONIC || token == HELP || token == CONDITION || token == TOOL_BAR_BITMAP ||
           token == STATUS_BAR_HELP;
}

static void _ZCP_MergeText(OptionalText& into, OptionalText& from, const char* format)
{
    if (!from)
        return;
    if (into)
        ZCP_AddError(_ZCP_Quote(format, *into, &*from).c_str());
    into = std::move(from);
}

static void _ZCP_ExpandBitmap(OptionalText& text)
{
    if (!text)
        return;
    char* expanded = nullptr;
    if (UTIL_ExpandEnvVars(text->c_str(), nullptr, &expanded) != 0 || !expanded) {
        ZCP_AddError("Can't allocate memory!");
        return;
    }
    *text = expanded;
    std::free(expanded);
}

// One descriptor merged into the item's: a later field replaces an earlier one, with a warning
// when both are set. Answers false on a syntax error.
static bool _ZCP_ParseDescriptor(MenuDescriptor& merged)
{
    MenuDescriptor next;
    bool ok = true;
    switch (_ZCP_Parser.token) {
    case LABEL: ok = _ZCP_ParseQuoted("LABEL", next.label); break;
    case MNEMONIC: ok = _ZCP_ParseQuoted("MNEMONIC", next.mnemonic); break;
    case HELP: ok = _ZCP_ParseQuoted("HELP", next.help); break;
    case STATUS_BAR_HELP: ok = _ZCP_ParseQuoted("STATUS_BAR_HELP", next.statusBarHelp); break;
    case TOOL_BAR_BITMAP:
        ok = _ZCP_ParseQuoted("TOOL_BAR_BITMAP", next.toolBarBitmap);
        _ZCP_ExpandBitmap(next.toolBarBitmap);
        break;
    default:
        next.conditions = _ZCP_ParseConditions();
        next.hasConditions = next.conditions != nullptr;
        break;
    }
    if (!ok)
        return false;
    _ZCP_MergeText(merged.label, next.label, "Overwrite LABEL\"%s\" with \"%s\"");
    _ZCP_MergeText(merged.mnemonic, next.mnemonic, "Overwrite MNEMONICS\"%s\" with \"%s\"");
    _ZCP_MergeText(merged.help, next.help, "Overwrite HELP \"%s\" with \"%s\"");
    _ZCP_MergeText(merged.statusBarHelp, next.statusBarHelp, "Overwrite STATUS_BAR_HELP\"%s\" with \"%s\"");
    _ZCP_MergeText(merged.toolBarBitmap, next.toolBarBitmap, "Overwrite TOOL_BAR_BITMAP_FILE\"%s\" with \"%s\"");
    if (next.hasConditions) {
        if (merged.hasConditions)
            ZCP_AddError("Overwrite CONDITIONS with new CONDITIONS");
        merged.conditions = std::move(next.conditions);
        merged.hasConditions = true;
    }
    return true;
}

// ---- name lists ----

static bool _ZCP_IsNameToken(int token)
{
    return token == STRING || token == SEPARATOR || token == IDENTIFIER;
}

// Names and SEPARATOR in order; an unquoted word records its message and adds nothing. Answers
// false when the list could not be read at all.
static bool _ZCP_ParseNameList(MenuNameList& list)
{
    bool present = true;
    if (!_ZCP_IsNameToken(_ZCP_Parser.token)) {
        _ZCP_SyntaxError(nullptr);
        _ZCP_DropUnfitting([](int token) { return token == END || _ZCP_IsNameToken(token); });
        present = false;
    }
    while (_ZCP_IsNameToken(_ZCP_Parser.token)) {
        if (_ZCP_Parser.token == STRING)
            list.push_back({ZCP_TakeTokenText(), ZCP_GetLineNumber()});
        else if (_ZCP_Parser.token == SEPARATOR)
            list.push_back({MENU_SEPARATOR_NAME, ZCP_GetLineNumber()});
        else
            ZCP_AddError("Expected quoted string for Name");
        _ZCP_Shift();
    }
    return present;
}

// MENU_BAR, TOOL_BAR or POPUP_MENU, its names and END.
static void _ZCP_ParseListElement(std::optional<MenuNameList>& slot, const char* multipleMessage)
{
    _ZCP_Shift();
    MenuNameList list;
    bool present = _ZCP_ParseNameList(list);
    if (_ZCP_Parser.token != END) {
        _ZCP_SyntaxError("Missing END");
        return;
    }
    int line = ZCP_GetLineNumber();
    _ZCP_Shift();
    if (!present)
        return;
    if (slot)
        ZCP_AddErrorAtLine(multipleMessage, line);
    else
        slot = std::move(list);
}

// ---- definitions ----

// Whether a new menu or item may not take the name: it is missing, or a menu or an item has it
// already (the kind being defined is looked at first), which records the message.
static bool _ZCP_NameTaken(const OptionalText& name, int line, bool definingItem)
{
    if (!name)
        return true;
    bool menuTaken = _ZCP_Parser.menuIndex.count(*name) > 0;
    bool itemTaken = _ZCP_Parser.itemIndex.count(*name) > 0;
    const char* message = nullptr;
    if (definingItem)
        message = itemTaken ? "Sub item \"%s\" already exists" : menuTaken ? "Menu \"%s\" already exists" : nullptr;
    else
        message = menuTaken ? "Menu \"%s\" already exists" : itemTaken ? "Sub item \"%s\" already exists" : nullptr;
    if (message)
        ZCP_AddErrorAtLine(_ZCP_Quote(message, *name).c_str(), line);
    return message != nullptr;
}

static void _ZCP_DefineMenu(const OptionalText& name, MenuDescriptor& descriptor, MenuNameList&& subItems, int line)
{
    if (!descriptor.label) {
        ZCP_AddErrorAtLine(_ZCP_Quote("Menu Item \"%s\" has no TITLE", _ZCP_NameOrNull(name)).c_str(), line);
        return;
    }
    if (_ZCP_NameTaken(name, line, false))
        return;
    MenuDef menu;
    menu.name = *name;
    menu.label = std::move(descriptor.label);
    menu.help = std::move(descriptor.help);
    menu.mnemonic = std::move(descriptor.mnemonic);
    menu.conditions = std::move(descriptor.conditions);
    menu.subItems = std::move(subItems);
    _ZCP_Parser.menuIndex.emplace(*name, _ZCP_Parser.menus.size());
    _ZCP_Parser.menus.push_back(std::move(menu));
}

static void _ZCP_DefineItem(const OptionalText& name, MenuDescriptor* descriptor, OptionalText&& execute, int line)
{
    if (descriptor && !descriptor->label) {
        ZCP_AddErrorAtLine(_ZCP_Quote("Menu Item \"%s\" has no LABEL", _ZCP_NameOrNull(name)).c_str(), line);
        return;
    }
    if (_ZCP_NameTaken(name, line, true))
        return;
    MenuItemDef item;
    item.name = *name;
    item.execute = std::move(execute);
    if (descriptor) {
        item.label = std::move(descriptor->label);
        item.help = std::move(descriptor->help);
        item.mnemonic = std::move(descriptor->mnemonic);
        item.statusBarHelp = std::move(descriptor->statusBarHelp);
        item.toolBarBitmap = std::move(descriptor->toolBarBitmap);
        item.conditions = std::move(descriptor->conditions);
    }
    _ZCP_Parser.itemIndex.emplace(*name, _ZCP_Parser.items.size());
    _ZCP_Parser.items.push_back(std::move(item));
}

// MENU_ITEM, its name, descriptors, then EXECUTE or SUB_ITEMS, and END.
static void _ZCP_ParseMenuItem()
{
    _ZCP_Shift();  // MENU_ITEM
    OptionalText name;
    if (_ZCP_Parser.token == STRING) {
        name = ZCP_TakeTokenText();
        _ZCP_Shift();
    } else if (_ZCP_Parser.token == IDENTIFIER) {
        ZCP_AddError("Expected quoted string for Name");
        _ZCP_Shift();
    } else {
        _ZCP_SyntaxError("Invalid MENU_ITEM");
        _ZCP_SkipThroughEnd();
        return;
    }
    MenuDescriptor descriptor;
    bool hasDescriptors = false;
    const char* missingBody = "Missing EXECUTE or NAMELIST";
    for (;;) {
        _ZCP_DropUnfitting(
            [](int token) { return _ZCP_IsDescriptorToken(token) || token == EXECUTE || token == SUB_ITEMS; });
        if (_ZCP_Parser.aborted)
            return;
        if (!_ZCP_IsDescriptorToken(_ZCP_Parser.token))
            break;
        if (!_ZCP_ParseDescriptor(descriptor)) {
            _ZCP_SyntaxError(hasDescriptors ? "Missing EXECUTE or SUB_ITEMS" : missingBody);
            _ZCP_SkipThroughEnd();
            return;
        }
        hasDescriptors = true;
        if (_ZCP_Parser.aborted)
            return;
    }
    if (hasDescriptors)
        missingBody = "Missing EXECUTE or SUB_ITEMS";
    if (_ZCP_Parser.token == EXECUTE) {
        OptionalText execute;
        if (!_ZCP_ParseQuoted("EXECUTE", execute)) {
            _ZCP_SyntaxError(missingBody);
            _ZCP_SkipThroughEnd();
            return;
        }
        _ZCP_DropUnfitting(_ZCP_IsEnd);
        if (_ZCP_Parser.token != END) {
            _ZCP_SyntaxError("Missing END");
            return;
        }
        int line = ZCP_GetLineNumber();
        _ZCP_Shift();
        _ZCP_DefineItem(name, hasDescriptors ? &descriptor : nullptr, std::move(execute), line);
        return;
    }
    if (_ZCP_Parser.token == SUB_ITEMS) {
        _ZCP_Shift();
        MenuNameList subItems;
        bool present = _ZCP_ParseNameList(subItems);
        if (_ZCP_Parser.token != END) {
            _ZCP_SyntaxError("Missing END");
            return;
        }
        _ZCP_Shift();
        _ZCP_DropUnfitting(_ZCP_IsEnd);
        if (!hasDescriptors || _ZCP_Parser.token != END) {
            _ZCP_SyntaxError("Missing END");
            return;
        }
        int line = ZCP_GetLineNumber();
        _ZCP_Shift();
        if (present)
            _ZCP_DefineMenu(name, descriptor, std::move(subItems), line);
        return;
    }
    _ZCP_SyntaxError(missingBody);
    _ZCP_SkipThroughEnd();
}

// An optional PROGRAM_NAME: "Runtime" or "Author" between quotes is accepted and has no effect.
static void _ZCP_ParseProgramName()
{
    if (_ZCP_Parser.token != PROGRAM_NAME)
        return;
    _ZCP_Shift();
    int token = _ZCP_Parser.token;
    if (token == AUTHOR || token == RUNTIME) {
        _ZCP_Shift();
    } else if (token == IDENTIFIER || token == STRING) {
        ZCP_AddError("Expected PROGRAM_NAME [Runtime or Author]");
        _ZCP_Shift();
    } else {
        // No state before the first element takes the error token: the parse stops.
        ZCPerror("syntax error");
        _ZCP_Abort();
    }
}

static void _ZCP_ParseElements()
{
    bool any = false;
    while (!_ZCP_Parser.aborted) {
        int token = _ZCP_Parser.token;
        if (token == MENU_BAR) {
            _ZCP_ParseListElement(_ZCP_Parser.menuBar, "Multiple MENU_BAR structures are not allowed");
        } else if (token == TOOL_BAR) {
            _ZCP_ParseListElement(_ZCP_Parser.toolBar, "Multiple TOOL_BAR structures are not allowed");
        } else if (token == POPUP_MENU) {
            _ZCP_ParseListElement(_ZCP_Parser.popupMenu, "Multiple POPUP_MENU structures are not allowed");
        } else if (token == MENU_ITEM) {
            _ZCP_ParseMenuItem();
        } else if (token == ZCP_END_OF_INPUT && any) {
            return;
        } else if (_ZCP_Parser.recovering == 3) {
            // Still recovering: the token is dropped; the end of the input stops the parse.
            if (token == ZCP_END_OF_INPUT)
                _ZCP_Abort();
            else
                _ZCP_Parser.token = ZCPlex();
            continue;
        } else {
            _ZCP_SyntaxError("Expected MENU_BAR or MENU_ITEM definition");
            if (token == END)
                _ZCP_Shift();
        }
        any = true;
    }
}

// ---- building ----

static bool _ZCP_CountEntry()
{
    if (++_ZCP_Parser.builtEntries <= ZCP_MAX_BUILT_ENTRIES)
        return true;
    if (!_ZCP_Parser.budgetReported) {
        ZCP_AddError(("Menu definition too large (more than " + std::to_string(ZCP_MAX_BUILT_ENTRIES) + " entries)")
                         .c_str());
        _ZCP_Parser.budgetReported = true;
    }
    return false;
}

static int _ZCP_LineOfReference(const MenuNameList* list, const std::string& name)
{
    if (list) {
        for (const MenuNameRef& ref : *list) {
            if (ref.name == name)
                return ref.line;
        }
    }
    return ZCP_GetLineNumber();
}

static ConditionNode* _ZCP_CopyConditions(const ConditionPtr& conditions)
{
    return conditions ? ZC_CopyCondition(conditions.get()) : nullptr;
}

static std::string _ZCP_TextOf(const OptionalText& text)
{
    return text ? *text : std::string();
}

// The item definition of a name, or the separator; null when neither. A text without any item
// definition has no separator either.
static const MenuItemDef* _ZCP_FindItemDef(const std::string& name, bool& isSeparator)
{
    isSeparator = false;
    auto found = _ZCP_Parser.itemIndex.find(name);
    if (found != _ZCP_Parser.itemIndex.end())
        return &_ZCP_Parser.items[found->second];
    if (name == MENU_SEPARATOR_NAME && !_ZCP_Parser.items.empty())
        isSeparator = true;
    return nullptr;
}

static MenuItemRecord* _ZCP_BuildItemRecord(const MenuItemDef* def)
{
    MenuItemRecord* item = ZC_NewMenuItemRecord();
    if (!item)
        return nullptr;
    if (!def) {
        item->name = MENU_SEPARATOR_NAME;
        return item;
    }
    item->name = def->name;
    item->label = _ZCP_TextOf(def->label);
    item->mnemonic = _ZCP_TextOf(def->mnemonic);
    item->help = _ZCP_TextOf(def->help);
    item->execute = _ZCP_TextOf(def->execute);
    item->statusBarHelp = _ZCP_TextOf(def->statusBarHelp);
    item->toolBarBitmap = _ZCP_TextOf(def->toolBarBitmap);
    item->condition = _ZCP_CopyConditions(def->conditions);
    if (def->conditions && !item->condition) {
        delete item;
        return nullptr;
    }
    return item;
}

static MenuRecord* _ZCP_BuildMenu(const std::string& name, const MenuNameList* list, MenuPath& path,
                                  int depth);

static MenuLink* _ZCP_BuildEntry(const std::string& name, const MenuNameList* list, MenuPath& path,
                                 int depth, bool itemOnly)
{
    bool isSeparator = false;
    const MenuItemDef* def = _ZCP_FindItemDef(name, isSeparator);
    if (def || isSeparator) {
        if (!_ZCP_CountEntry())
            return nullptr;
        MenuLink* link = ZC_NewMenuLink(MENU_LINK_ITEM);
        MenuItemRecord* item = link ? _ZCP_BuildItemRecord(def) : nullptr;
        if (!item) {
            delete link;
            return nullptr;
        }
        link->item = item;
        return link;
    }
    if (itemOnly) {
        ZCP_AddError(("Menu choice " + name + " does not exist").c_str());
        return nullptr;
    }
    MenuRecord* menu = _ZCP_BuildMenu(name, list, path, depth);
    if (!menu)
        return nullptr;
    MenuLink* link = ZC_NewMenuLink(MENU_LINK_SUBMENU);
    if (!link) {
        ZC_FreeMenuRecord(menu, nullptr, nullptr);
        return nullptr;
    }
    link->menu = menu;
    return link;
}

static MenuRecord* _ZCP_BuildMenu(const std::string& name, const MenuNameList* list, MenuPath& path,
                                  int depth)
{
    auto found = _ZCP_Parser.menuIndex.find(name);
    if (found == _ZCP_Parser.menuIndex.end()) {
        ZCP_AddError(_ZCP_Quote("Menu \"%s\" is undefined", name).c_str());
        return nullptr;
    }
    if (path.count(name)) {
        ZCP_AddErrorAtLine(_ZCP_Quote("Menu \"%s\" has itself as an ancestor", name).c_str(),
                           _ZCP_LineOfReference(list, name));
        return nullptr;
    }
    if (depth >= ZCP_MAX_MENU_DEPTH) {
        std::string message =
            "Menu tree too deep (" + std::to_string(ZCP_MAX_MENU_DEPTH) + " levels), menu \"" + name + "\"";
        ZCP_AddErrorAtLine(message.c_str(), _ZCP_LineOfReference(list, name));
        return nullptr;
    }
    const MenuDef& def = _ZCP_Parser.menus[found->second];
    if (!def.subItems || def.subItems->empty()) {
        ZCP_AddError(_ZCP_Quote("Menu \"%s\"has no SUB_ITEMS", name).c_str());
        return nullptr;
    }
    if (!_ZCP_CountEntry())
        return nullptr;
    MenuRecord* record = ZC_NewMenuRecord();
    if (!record)
        return nullptr;
    record->name = def.name;
    record->label = _ZCP_TextOf(def.label);
    record->mnemonic = _ZCP_TextOf(def.mnemonic);
    record->help = _ZCP_TextOf(def.help);
    record->condition = _ZCP_CopyConditions(def.conditions);
    if (def.conditions && !record->condition) {
        ZC_FreeMenuRecord(record, nullptr, nullptr);
        return nullptr;
    }
    path.insert(name);
    for (const MenuNameRef& ref : *def.subItems) {
        MenuLink* link = _ZCP_BuildEntry(ref.name, &*def.subItems, path, depth + 1, false);
        if (!link) {
            ZC_FreeMenuRecord(record, nullptr, nullptr);
            record = nullptr;
            break;
        }
        ZC_AppendMenuLink(&record->links, link);
    }
    path.erase(name);
    return record;
}

// The names of every item and separator under the menu bar, for the TOOL_BAR check.
static void _ZCP_CollectItemNames(const MenuRecord* record, std::unordered_set<std::string>& names)
{
    for (const MenuLink* link = record->links.head; link; link = link->next) {
        if (link->kind == MENU_LINK_ITEM && link->item)
            names.insert(link->item->name);
        else if (link->menu)
            _ZCP_CollectItemNames(link->menu, names);
    }
}

// Every TOOL_BAR name must be an item under the menu bar; the remaining names are still checked
// after a failure.
static bool _ZCP_ResolveToolBar(MenuDefinition* definition)
{
    if (!_ZCP_Parser.toolBar)
        return true;
    std::unordered_set<std::string> reachable;
    for (const MenuRecord* record = definition->menuBar.head; record; record = record->next)
        _ZCP_CollectItemNames(record, reachable);
    auto* links = new (std::nothrow) MenuLinkList();
    if (!links)
        return false;
    bool ok = true;
    MenuPath path;
    for (const MenuNameRef& ref : *_ZCP_Parser.toolBar) {
        if (!reachable.count(ref.name)) {
            ZCP_AddErrorAtLine(_ZCP_Quote("Name \"%s\" is not a choice in the MENU_BAR", ref.name).c_str(), ref.line);
            ok = false;
        }
        MenuLink* link = _ZCP_BuildEntry(ref.name, &*_ZCP_Parser.toolBar, path, 0, true);
        if (!link) {
            ok = false;
            continue;
        }
        ZC_AppendMenuLink(links, link);
    }
    if (!ok) {
        ZC_FreeMenuLinkList(links, nullptr, nullptr);
        delete links;
        return false;
    }
    definition->toolBar = links;
    return true;
}

static bool _ZCP_ResolvePopup(MenuDefinition* definition)
{
    if (!_ZCP_Parser.popupMenu)
        return true;
    auto* links = new (std::nothrow) MenuLinkList();
    if (!links)
        return false;
    for (const MenuNameRef& ref : *_ZCP_Parser.popupMenu) {
        MenuPath path;
        MenuLink* link = _ZCP_BuildEntry(ref.name, &*_ZCP_Parser.popupMenu, path, 0, false);
        if (!link) {
            ZC_FreeMenuLinkList(links, nullptr, nullptr);
            delete links;
            return false;
        }
        ZC_AppendMenuLink(links, link);
    }
    definition->popupMenu = links;
    return true;
}

static MenuDefinition* _ZCP_BuildDefinition()
{
    if (!_ZCP_Parser.menuBar) {
        ZCP_AddError("Menubar file has no MENU_BAR structure");
        return nullptr;
    }
    MenuDefinition* definition = ZC_NewMenuDefinition();
    if (!definition)
        return nullptr;
    for (const MenuNameRef& ref : *_ZCP_Parser.menuBar) {
        MenuPath path;
        MenuRecord* record = _ZCP_BuildMenu(ref.name, &*_ZCP_Parser.menuBar, path, 0);
        if (!record) {
            ZC_FreeMenuDefinition(definition, nullptr, nullptr);
            return nullptr;
        }
        ZC_AppendMenuRecord(&definition->menuBar, record);
    }
    if (!ZC_AddGeneratedHelpMenu(definition)) {
        ZC_FreeMenuDefinition(definition, nullptr, nullptr);
        return nullptr;
    }
    if (!_ZCP_ResolveToolBar(definition)) {
        ZCP_AddError("Can't resolve TOOL_BAR");
        ZC_FreeMenuDefinition(definition, nullptr, nullptr);
        return nullptr;
    }
    if (!_ZCP_ResolvePopup(definition)) {
        ZCP_AddError("Can't resolve POPUP_MENU");
        ZC_FreeMenuDefinition(definition, nullptr, nullptr);
        return nullptr;
    }
    return definition;
}

// ---- entry points ----

int ZCPparse()
{
    ZC_FreeMenuDefinition(_ZCP_Parser.result, nullptr, nullptr);
    _ZCP_Parser = ParserState();
    _ZCP_Parser.token = ZCPlex();
    _ZCP_ParseProgramName();
    if (!_ZCP_Parser.aborted)
        _ZCP_ParseElements();
    if (_ZCP_Parser.aborted)
        return 1;
    _ZCP_Parser.result = _ZCP_BuildDefinition();
    return 0;
}

MenuDefinition* ZCP_TakeResult()
{
    MenuDefinition* result = _ZCP_Parser.result;
    _ZCP_Parser.result = nullptr;
    return result;
}

MenuDefinition* ZC_ParseMenuBarFromString(const char* text, size_t length, const char* tracePath)
{
    FILE* trace = stderr;
    if (tracePath) {
        trace = KRN_FileOpen(tracePath, "w");
        if (!trace) {
            std::fprintf(stderr, "[ZC_ParseMenuBarFromString] *** Can't open \"%s\"\n", tracePath);
            return nullptr;
        }
    }
    ZCP_InitScanner(text, length, trace);
    ZCPparse();
    MenuDefinition* definition = ZCP_TakeResult();
    if (ZCP_GetErrors()[0] != nullptr) {
        ZC_FreeMenuDefinition(definition, nullptr, nullptr);
        definition = nullptr;
    }
    _ZCP_Parser = ParserState();  // the parse-time records go now; the error list stays
    if (tracePath)
        std::fclose(trace);
    return definition;
}

MenuDefinition* ZC_ParseMenuBar(const char* path, const char* tracePath)
{
    if (!path)
        return nullptr;
    KrnFileInfo info;
    bool sized = KRN_Stat(path, &info) == 0;
    FILE* file = KRN_FileOpen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "***[ZC_ParseMenuBar] Can't open \"%s\"\n", path);
        return nullptr;
    }
    std::vector<char> buffer;
    try {
        buffer.resize(sized ? static_cast<size_t>(info.size) : 0);
    } catch (const std::bad_alloc&) {
        std::fclose(file);
        std::fprintf(stderr, "Can't allocate buffer for menu parsing!\n");
        return nullptr;
    }
    size_t read = buffer.empty() ? 0 : std::fread(buffer.data(), 1, buffer.size(), file);
    bool failed = !sized || read < buffer.size() || std::ferror(file);
    std::fclose(file);
    if (failed) {
        std::fprintf(stderr, "***[ZC_ParseMenuBar] Can't read \"%s\"\n", path);
        return nullptr;
    }
    return ZC_ParseMenuBarFromString(buffer.data(), buffer.size(), tracePath);
}
