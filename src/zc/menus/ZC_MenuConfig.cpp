/*
 * Turns a window mode into a parsed menu definition. LoadMenuBarConfig asks ZC_FindMenuBarFile for
 * a path and parses that file; when there is none, or its text is rejected, it joins the built-in
 * lines and parses those instead. Whichever source succeeds, the Help record's condition is then
 * replaced by a freshly built stock condition. Parse messages collect in a list outside these
 * functions, so a failed parse shows and clears them before the next one starts.
 */
#include "zc/menus/ZC_MenuConfig.h"

#include <string>
#include <vector>

#include "foundation/UTIL_Env.h"
#include "foundation/UTIL_File.h"
#include "menulang/ZCP_MenuScanner.h"
#include "menulang/ZC_Condition.h"
#include "menulang/ZC_MenuBuiltins.h"
#include "menulang/ZC_MenuParser.h"
#include "menulang/ZC_MenuPredicates.h"
#include "menulang/ZC_MenuRecords.h"
#include "zc/common/ZC_Dialogs.h"

namespace {

constexpr const char* kParseErrorsCaption = "Parse Menubar Configuration Errors";
constexpr const char* kObsoleteCaption = "Menu bar file";

}  // namespace

// The installation's runtime folder first; the working folder only after it.
static bool _ZC_FindFile(const char* name, std::string* path)
{
    // With the variable set to /opt/d, runtime.men is tried as /opt/d/runtime/runtime.men,
    // ./runtime/runtime.men and ./runtime.men, in that order; without the variable only the last
    // two remain.
    std::vector<std::string> candidates;
    if (const char* root = UTIL_GetEnv(MENU_INSTALL_VARIABLE))
        candidates.push_back(std::string(root) + "/" + MENU_FOLDER + "/" + name);
    candidates.push_back(std::string("./") + MENU_FOLDER + "/" + name);
    candidates.push_back(std::string("./") + name);
    for (const std::string& candidate : candidates) {
        if (UTIL_Access(candidate.c_str(), 4) == 0) {
            *path = candidate;
            return true;
        }
    }
    return false;
}

int ZC_FindMenuBarFile(int mode, std::string* path, int* usedOlderName)
{
    *usedOlderName = 0;
    path->clear();
    const char* name = mode == 2 ? MENU_RUNTIME_FILE : mode == 3 ? MENU_REDLINE_FILE : nullptr;
    if (!name)
        return 0;
    if (_ZC_FindFile(name, path))
        return 1;
    // The new name has already failed in every folder, so a runtime.men in the working folder wins
    // over a runtime_mbar in the installation folder.
    if (mode == 2 && _ZC_FindFile(MENU_RUNTIME_OLD_FILE, path)) {
        *usedOlderName = 1;
        return 1;
    }
    return 0;
}

// The parse's messages, one per line, in one box; the list is cleared afterwards.
static void _ZC_ShowParseErrors()
{
    std::vector<std::string> lines;
    for (const char* const* entry = ZC_GetMenuBarErrors(); *entry; ++entry)
        lines.emplace_back(*entry);
    ZC_MessageBoxLines(nullptr, lines, kParseErrorsCaption, ZC_ICON_ERROR);
    ZC_FreeMenuBarErrors();
}

static MenuDefinition* _ZC_ParseBuiltin(int mode)
{
    std::vector<const char*> lines;
    ZC_GetBuiltinMenuLines(mode, lines);
    std::string text;
    for (const char* line : lines) {
        // The parser gets one joined text, so the newline keeps the end of one line from running
        // into the next.
        text += line;
        text += '\n';
    }
    MenuDefinition* definition = ZC_ParseMenuBarFromString(text.data(), text.size(), nullptr);
    if (!definition)
        _ZC_ShowParseErrors();
    return definition;
}

MenuDefinition* LoadMenuBarConfig(int mode)
{
    if (mode != 2 && mode != 3)
        return nullptr;
    std::string path;
    int usedOlderName = 0;
    MenuDefinition* definition = nullptr;
    if (ZC_FindMenuBarFile(mode, &path, &usedOlderName)) {
        if (usedOlderName) {
            std::string notice = std::string("Still using ") + MENU_RUNTIME_OLD_FILE +
                                 " which is obsolete.  The new filename is " + MENU_RUNTIME_FILE + ".";
            ZC_MessageBox(nullptr, notice.c_str(), kObsoleteCaption, ZC_ICON_ERROR);
        }
        definition = ZC_ParseMenuBar(path.c_str(), nullptr);
        if (!definition)
            _ZC_ShowParseErrors();
    }
    if (!definition)
        definition = _ZC_ParseBuiltin(mode);
    if (definition)
        SetHelpMenuCondition(definition->helpMenu);
    return definition;
}

void SetHelpMenuCondition(MenuRecord* help)
{
    if (!help)
        return;
    // The record owns its condition tree, so the old one is freed before the pointer is
    // overwritten.
    ZC_FreeCondition(help->condition);
    help->condition = BuildStockCondition(MENU_STOCK_NO_MAGNIFIER);
}

ConditionNode* BuildStockCondition(uint32_t selector)
{
    if (selector != MENU_STOCK_NO_MAGNIFIER)
        return nullptr;
    ConditionNode* leaf = ZC_CondLeaf(ZC_CondMagnifierOpen);
    // On success the negation holds the leaf; on failure the leaf still belongs to this function
    // and has to be freed here.
    ConditionNode* negation = ZC_CondNot(leaf);
    if (!negation)
        ZC_FreeCondition(leaf);
    return negation;
}
