// The message queue of the one user-interface thread.
//
// Retrieval order: posted messages, then input messages (pointer and keys), then WM_QUIT once
// PostQuitMessage was called, then WM_PAINT for a visible window whose update area is not empty.
// When the queue is empty the pump first asks its sources: watched descriptors (poll) whose
// readiness a callback turns into posted messages, and the input script (USR_Script.h). When the
// input script has run out, or nothing could ever arrive (no script, no descriptor), a waiting
// call posts the event wait's abort (WM_USER + 2000) and then the quit, so no loop waits for ever.
#pragma once

#include "platform/user/USR_Types.h"

// ---- sending and posting ------------------------------------------------------------------------
// Calls the window's procedure at once and answers its result (0 for the desktop, a destroyed
// window or no window); HWND_BROADCAST sends to every top-level window and answers 0.
LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Appends a message to the queue (NULL hwnd: a thread message); FALSE for a destroyed window.
BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);                      // WM_QUIT comes once the posted and input messages are taken

// ---- retrieving ---------------------------------------------------------------------------------
// The next message matching the window (NULL: any; (HWND)-1: thread messages) and the range
// (0, 0: any); PM_REMOVE takes it out. WM_PAINT stays until the area is validated. FALSE when none.
BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
// Waits for and takes the next matching message; FALSE for WM_QUIT, -1 for a bad argument.
BOOL GetMessageA(MSG* msg, HWND hwnd, UINT first, UINT last);
// Hands a message to its window's procedure; nothing for a thread message or a destroyed window.
LRESULT DispatchMessageA(const MSG* msg);
// Returns once a message is waiting; blocks in poll() on the watched descriptors meanwhile.
BOOL WaitMessage();
BOOL GetInputState();                                    // TRUE when an input message is waiting
DWORD GetMessagePos();                                   // screen position of the last message taken (x low word, y high word)
LONG GetMessageTime();                                   // tick time of the last message taken
DWORD GetTickCount();                                    // milliseconds from the clock (virtual when asked)
void Sleep(DWORD milliseconds);                          // sleeps (advances the virtual clock when it runs)

// ---- other event sources ------------------------------------------------------------------------
// Called by the pump when a watched descriptor is ready (revents as poll() gives them); the
// callback usually posts a message. Readiness is level-triggered: a callback that does not
// consume the data should unwatch the descriptor until it does.
typedef void (*USR_ReadyProc)(int fd, short revents, void* data);
constexpr short USR_WATCH_READ = 0x001;                  // the poll() event of a descriptor with data (POLLIN)
// Watches a descriptor for poll() events (POLLIN, POLLOUT); replaces an earlier watch of it; 0 ok, 1 bad.
int USR_WatchDescriptor(int fd, short events, USR_ReadyProc ready, void* data);
int USR_UnwatchDescriptor(int fd);                       // stops watching; 0 ok, 1 when it was not watched

// ---- tests --------------------------------------------------------------------------------------
#ifdef KARVELIN_TEST_SEAMS
int USR_PendingMessages(MSG* out, int capacity);         // copies the posted and input messages in order; answers how many there are
void USR_FlushQueue();                                   // forgets every queued message and the pending quit
bool USR_QuitPending(int* exitCode);                     // PostQuitMessage was called and its WM_QUIT not yet taken
#endif
