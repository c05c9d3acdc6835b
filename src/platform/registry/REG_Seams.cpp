// The registry's test seams: reading the store again and making the next call fail. Built into
// test programs only.
#include "platform/registry/REG_Module.h"

void REG_Reload()
{
    RegState& state = _REG_State();
    for (auto& handle : state.handles)
        if (handle.node)
            _REG_ReleaseHandle(handle);
    for (const auto& root : state.roots)
        _REG_SetDeleted(*root, true);
    state.roots.clear();
    state.loaded = false;
}

void REG_InjectFailure(REG_FailurePoint point, const char* function, LONG code)
{
    RegState& state = _REG_State();
    state.failPoint = point;
    state.failFunction = function ? function : "";
    state.failCode = code;
}
