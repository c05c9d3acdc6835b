// Processes and pipes: "|command" streams (a command run through the shell with its standard
// input or output as a stdio stream) and child programs talking over two pipes (the companion
// command-line program); and the requests to end this process (SIGINT, SIGTERM) caught so that it
// can end cleanly. Only trusted, built-in command texts may reach KRN_PipeOpen: the text
// is run by /bin/sh as it stands.
#pragma once

#include <cstdio>

FILE* KRN_PipeOpen(const char* command, const char* mode);  // popen: mode "r"/"rb" reads its output, "w"/"wb" feeds its input
int KRN_PipeClose(FILE* pipe);                               // pclose: the command's exit status, -1 on failure

// A child program with its standard input and output on pipes.
struct KrnProcess {
    int pid = -1;        // the child's process id, -1 when none runs
    int toChild = -1;    // descriptor writing the child's standard input
    int fromChild = -1;  // descriptor reading the child's standard output
};
// Starts program (a path, not run through a shell) with the null-terminated argv; 0, or the errno.
// A given handedInput (a descriptor of this process) is the child's descriptor 3 as well.
int KRN_Spawn(const char* program, char* const argv[], KrnProcess* process, int handedInput = -1);
constexpr int KRN_HANDED_INPUT = 3;  // where the child finds the descriptor handed to it
int KRN_ProcessWait(KrnProcess* process, bool block);  // reaps the child: its exit status, -1 still running (block false) or error
void KRN_ProcessClose(KrnProcess* process);            // closes both pipes (the child sees end of input)
// Waits up to millis of real time for the child to end: its exit status, or -1 while it runs on.
int KRN_ProcessWaitFor(KrnProcess* process, int millis);
int KRN_ProcessKill(KrnProcess* process);              // asks the child to end (SIGTERM): 0, or the errno

// Catches SIGINT and SIGTERM instead of ending at once: each one is kept for KRN_TerminationSignal
// and announced by a byte on the descriptor answered (readable from then on), for a loop that
// waits on descriptors. The same descriptor on later calls; -1 when it cannot be set up.
int KRN_CatchTermination();
int KRN_TerminationSignal();                           // the number of the last caught signal, 0 when none came
