// The cursor follow-up that every window device registers for pointer motion, before the prompt
// module builds it: the stand-in leaves the cursor as it is. The prompt module replaces this file.
#pragma once

struct EventSource;
struct ToolkitEvent;

int ZC_CursorFollowUp(EventSource* source, ToolkitEvent* event, void* clientData);  // 0
