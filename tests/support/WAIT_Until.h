// Waiting in a test for something another thread, process or peer does: the condition is asked
// again every few milliseconds until it holds or the bound is reached, so a fast machine goes on
// at once and a loaded one gets the time it needs, while a fault still ends the wait.
#pragma once

#include <chrono>
#include <thread>

// True as soon as condition() holds; false when it still does not after the bound.
template <class Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10))
{
    const auto deadline = std::chrono::steady_clock::now() + bound;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}
