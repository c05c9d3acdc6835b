// What the platform kernel keeps for the whole process, in one block: the last-error word, the
// clock hook, the open directory searches and the termination signal's pipe. Not part of the
// interface.
#pragma once

#include <signal.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/KRN_Time.h"
#include "platform/kernel/KRN_Types.h"

// One directory search (FindFirstFileA until FindClose).
struct KrnSearch {
    std::string folder;              // mapped folder
    std::vector<std::string> names;  // matching entries, in folder order
    size_t next = 0;                 // the next entry to hand out
};

struct KrnState {
    // One word for the whole program: the system is single-threaded, like the platform it was
    // written for, so no per-thread copy is kept.
    DWORD lastError = ERROR_SUCCESS;
    // The clock a test or the input driver installs in place of the system's (all null: none).
    KrnClockNow clockNow = nullptr;
    KrnClockSleep clockSleep = nullptr;
    void* clockData = nullptr;
    // Searches by handle number; numbers are never reused, so a closed or invented handle is
    // recognised as stale.
    std::map<uintptr_t, std::unique_ptr<KrnSearch>> searches;
    uintptr_t nextSearch = 0x4B000;
    // The termination signal caught last (0 none) and the pipe its handler writes a byte to.
    volatile sig_atomic_t caughtSignal = 0;
    int terminationPipe[2] = {-1, -1};
};

// The one state, made on first use and never destroyed (a signal or an exit handler may still
// reach it while the process ends).
KrnState& KRN_State();
