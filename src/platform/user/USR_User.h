// The user module in one include: windows, messages, input, and driving it without a person.
#pragma once

#include "platform/user/USR_Dialog.h"
#include "platform/user/USR_Input.h"
#include "platform/user/USR_Message.h"
#include "platform/user/USR_Script.h"
#include "platform/user/USR_Types.h"
#include "platform/user/USR_Window.h"
