// The sheet writer's test seam: a save that fails at a chosen element. Built into test programs only.
#include "toolkit/cgmout/CGMOUT_Internal.h"
#include "toolkit/cgmout/CGMOUT_Writer.h"

void CGMOUT_InjectFailure(int32_t element)
{
    CgmoutModuleState& module = _CGMOUT_Module();
    module.failAt = element > 0 ? element : 0;
    module.counted = 0;
}
