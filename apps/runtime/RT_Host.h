// The stand-alone runtime: starts the runtime with the start-up options of its command line
// ("-server PORT", "-client PORT", "-host NAME", "-stdin", "-nowindow", "-verbose", "-maxcolors N",
// "-demo", "-version"), and its host window runs what the links and the companion bring until
// the runtime is shut down ("exitdrovane") or nothing is left that could bring a command.
#pragma once

// The program's exit status: 0 after a normal end; 1 when the runtime, a link it was asked for
// (a port in use, no server to connect to) or its companion could not start; 2 when the
// command line gives it nothing that could bring a command (each failure says why on standard
// error); 128 plus the signal's number after SIGINT or SIGTERM (a clean end all the same).
int RT_RunRuntime(int argc, char** argv);
