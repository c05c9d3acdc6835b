// The NGP commands' work on the groups of a sheet: adding a copy of a stored template, changing
// the value of an NGP and deleting it, for one group, the groups of a named list or every group.
// The whole set of target groups is checked before any of them changes; a refusal leaves its
// reason in LastErrorCode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/ngp/NGP_Value.h"

struct ZI_Sheet;
struct ZI_Window;

// Refusals left in LastErrorCode.
constexpr int32_t ZC_NGP_ERR_NOT_HELD = 12000;       // a target group lacks the NGP, or no group holds it
constexpr int32_t ZC_NGP_ERR_ALREADY_HELD = 12001;   // a target group holds an NGP of that name already
constexpr int32_t ZC_NGP_ERR_TYPE_CONFLICT = 12002;  // an NGP of that name in the sheet has another value type
constexpr int32_t ZC_NGP_ERR_NOT_IN_SHEET = 12003;   // a target group is not a group of the sheet
constexpr int32_t ZC_NGP_ERR_NO_GROUP = 12004;       // no group of that name
constexpr int32_t ZC_NGP_ERR_BAD_VALUE = 12005;      // the value is outside an NGP's type or constraint

// The refusal lines the commands share.
constexpr const char* ZC_NGP_TEXT_NOT_IN_SHEET = "One of the groups entered is not in the active sheet\n";
constexpr const char* ZC_NGP_TEXT_BAD_VALUE =
    "The value entered is not within the constraint of an NGP contained in one of the groups entered\n";

enum NgpTargetKind : int32_t {
    NGP_TARGET_GROUP = 0,  // one group
    NGP_TARGET_LIST = 1,   // the groups named by a named list's members
    NGP_TARGET_ALL = 2,    // every group of the sheet
};

// The arguments of one NGP command.
struct NgpCommand {
    std::string groupName;             // target kind 0
    NgpTargetKind targetKind = NGP_TARGET_GROUP;
    std::string listName;              // target kind 1
    std::string templateName;          // "addngp"
    std::string ngpName;               // empty: the template's own name
    NgpValue value{};                  // own copy; no data when no value was given
};

void ZC_NgpInitCommand(NgpCommand* command);
void ZC_NgpFreeCommand(NgpCommand* command);
// Fill a command; kind 0 keeps the group name and no list, kind 1 the list name and no group,
// kind 2 neither. 1, or 0 when the value cannot be copied.
int ZC_NgpSetAddCommand(const char* templateName, const char* ngpName, const NgpValue* value, const char* groupName,
                        const char* listName, NgpTargetKind kind, NgpCommand* command);
int ZC_NgpSetChangeCommand(const char* ngpName, const NgpValue* value, const char* groupName, const char* listName,
                           NgpTargetKind kind, NgpCommand* command);
int ZC_NgpSetDeleteCommand(const char* ngpName, const char* groupName, const char* listName, NgpTargetKind kind,
                           NgpCommand* command);

// Carry a command out: 1 done, 0 refused (LastErrorCode set where a code applies). A failure
// inside the toolkit after the checks leaves the groups before it changed.
int ZC_NgpAdd(ZI_Sheet* sheet, const NgpCommand* command);
int ZC_NgpChange(ZI_Sheet* sheet, const NgpCommand* command);
int ZC_NgpDelete(ZI_Sheet* sheet, const NgpCommand* command);

// The names of the groups a command aims at, in order; 0 when the list is missing.
int ZC_NgpTargetGroups(ZI_Sheet* sheet, const char* groupName, NgpTargetKind kind, const char* listName,
                       std::vector<std::string>* names);
// The checks: 1 passed, 0 refused with the code.
int ZC_NgpGroupsInSheet(ZI_Sheet* sheet, const std::vector<std::string>& names);        // 12003
int ZC_NgpGroupHasNgp(ZI_Sheet* sheet, const char* groupName, const char* ngpName);     // 12004, 12000
int ZC_NgpTypeConsistent(ZI_Sheet* sheet, const char* ngpName, int32_t valueType);       // 12002
int ZC_NgpFindType(ZI_Sheet* sheet, const char* ngpName, int32_t* valueType);           // 12000
// Copies of the names of every group of the sheet, in the sheet's order; 1, 0 failure.
int ZC_SheetGroupNames(ZI_Sheet* sheet, std::vector<std::string>* names);

// What the three handlers share. The start: the current window must be a drawing window, the
// sheet is named by "sheet" or is the sheet of the window's active object, the last edit command
// is forgotten and "menu" hands over to the (declining) NGP dialog. False ends the command with 0.
bool ZC_NgpCommandStart(const char* handler, int* count, char** words, ZI_Sheet** sheet);
// The target: "group", else a "list" with members, else "all"; false when none applies.
bool ZC_NgpCommandTarget(int* count, char** words, NgpTargetKind* kind, std::string* group, std::string* list);
// The "value" option, one or two words, parsed as the type: 1 parsed, 0 absent, -1 not of the type.
int ZC_NgpReadValue(int* count, char** words, int32_t valueType, NgpValue* value);
