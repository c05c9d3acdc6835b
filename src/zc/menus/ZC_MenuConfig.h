// Menu configuration: finds the menu-bar definition file of a window's mode, parses it, tells
// the user about a file that does not parse, and falls back to the definition compiled into the
// program. The file is looked up in the installation's "runtime" folder ("$DROVANE/runtime")
// first and only then in the working folder, so that a file left in the working folder cannot
// replace the installed menus and the commands they run.
//
// Every call searches, parses and builds afresh; the caller owns the result.
#pragma once

#include <cstdint>
#include <string>

struct ConditionNode;
struct MenuDefinition;
struct MenuRecord;

constexpr const char* MENU_RUNTIME_FILE = "runtime.men";          // mode 2
constexpr const char* MENU_RUNTIME_OLD_FILE = "runtime_mbar";     // mode 2, read with a notice
constexpr const char* MENU_REDLINE_FILE = "runtredl.men";         // mode 3
constexpr const char* MENU_INSTALL_VARIABLE = "DROVANE";          // names the installation folder
constexpr const char* MENU_FOLDER = "runtime";
constexpr uint32_t MENU_STOCK_NO_MAGNIFIER = 0x1000;              // BuildStockCondition: NOT(magnifier open)

// The definition for mode 2 (runtime window) or 3 (window with redlining); null for any other
// mode, or when not even the built-in text parses. Free it with ZC_FreeMenuDefinition.
MenuDefinition* LoadMenuBarConfig(int mode);
// Gives the generated Help pull-down record the condition NOT(magnifier open).
void SetHelpMenuCondition(MenuRecord* help);
// A built-in condition tree: 0x1000 gives NOT(magnifier open); any other selector null.
ConditionNode* BuildStockCondition(uint32_t selector);
// The first readable definition file of the mode in the search order, trying the older name of
// mode 2 when the new one is nowhere (usedOlderName then 1): 1 found, 0 not.
int ZC_FindMenuBarFile(int mode, std::string* path, int* usedOlderName);
