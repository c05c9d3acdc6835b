// The registry's one block of program-wide state and the steps its test seams share with the
// Win32 calls. Not part of the interface.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/registry/REG_Registry.h"
#include "platform/registry/REG_Store.h"

// One open key handle.
struct RegHandle {
    std::shared_ptr<RegNode> node;  // null when the slot is free
    REGSAM access = 0;
    uint32_t generation = 1;        // bumped on close, so stale handles are refused
};

// Everything the registry holds: the one place of its program-wide state.
struct RegState {
    bool loaded = false;
    bool damaged = false;
    std::string path;
    std::vector<std::shared_ptr<RegNode>> roots;  // classes root, current user, local machine
    std::vector<RegHandle> handles;
    REG_FailurePoint failPoint = REG_FAIL_NONE;
    std::string failFunction;
    LONG failCode = 0;
};

RegState& _REG_State();                            // the one state, made on first use
void _REG_ReleaseHandle(RegHandle& handle);        // frees the slot; the handle goes stale
void _REG_SetDeleted(RegNode& node, bool deleted);  // marks the node and everything below it
