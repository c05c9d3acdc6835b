// What the control module keeps for the whole process, in one block. Not part of the interface.
#pragma once

#include "control/CTL_KarvelinCtrl.h"

struct CtlModuleState {
    bool started = false;                 // CTL_ModuleInit ran and CTL_ModuleExit did not yet
    BOOL startAnswer = FALSE;             // what the start answered
    int sharedWidth = CTL_DEFAULT_SIDE;   // the size every control made from now on starts with
    int sharedHeight = CTL_DEFAULT_SIDE;
};

CtlModuleState& CTL_State();
