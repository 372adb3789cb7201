#pragma once
// fleetforge's entry: reads the command line, then runs the window or the headless host.
#include "host/session.h"

namespace ff::host {

// Exit codes: 0 fine, 1 no display or cannot start, 2 bad command line or unreadable script,
// 3 a script line failed, 4 a screenshot could not be saved, 5 content check failed, 6 a replay
// refused: the content folder is not the one the recording was made with (or cannot be read).
// An unreadable recording, or one the command line contradicts, is a bad command line: 2.
int Main(int argc, char** argv, const GameSetup& setup);

}  // namespace ff::host
