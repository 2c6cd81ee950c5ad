// Every program module's state back to its start values, in one list: start-up runs it
// before it loads anything, and the tests and benchmarks run it to start clean. A module
// that gains state adds its reset here, and nowhere else.
#pragma once

void resetProgramState();

// Fills the table of calls that go up the module order (base/hooks.h). resetProgramState
// ends with it, so start-up and every test see the modules wired.
void connectModules();
