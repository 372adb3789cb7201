#pragma once
// SIGTERM (a desktop logging out, a service manager) and SIGINT (Ctrl+C in a terminal) ask for
// the same orderly quit as closing the window: the quit hooks run and the save is complete. The
// handler only sets a flag; each host's frame loop reads it and quits from there.
namespace ff::host {

// Installs the handlers, whatever the signals' inherited settings (a shell's background job
// ignores SIGINT). The same signal a second time ends the process outright, for a quit that hangs.
void CatchStopSignals();
// A stop signal has arrived.
bool StopSignalled();

}  // namespace ff::host
