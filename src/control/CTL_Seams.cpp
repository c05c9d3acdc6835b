// The control module's test seam: the shared size back to its default. Built into test programs only.
#include "control/CTL_State.h"

void CTL_ResetSharedSize() { CTL_State().sharedWidth = CTL_State().sharedHeight = CTL_DEFAULT_SIDE; }
