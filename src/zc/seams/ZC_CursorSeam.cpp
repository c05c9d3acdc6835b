// Stand-in for the cursor follow-up of interactive prompts.
#include "zc/seams/ZC_CursorSeam.h"

int ZC_CursorFollowUp(EventSource*, ToolkitEvent*, void*) { return 0; }
