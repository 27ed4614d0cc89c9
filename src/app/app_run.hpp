// The program entry's two ways of running: the windowed run (the start
// routine, which returns when the program is told to stop) and the headless
// backup run of "--run-backup".
#pragma once

#include <span>

namespace pos::app {

// True when one argument after the program path is exactly "--run-backup".
bool wants_headless_backup(std::span<char* const> arguments);

// The exit code of the headless backup run.
int headless_backup_main();

// The start routine: opens everything, serves the page, runs the set-up step,
// then waits for SIGINT or SIGTERM and runs the exit handling. Raises a
// StartFault for a failure that ends the start. SIGINT and SIGTERM must be
// blocked in every thread before it is called.
void run();

// The program entry (exit code).
int program_main(int argc, char** argv);

}  // namespace pos::app
