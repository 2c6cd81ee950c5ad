// Every test program runs with the modules wired as start-up wires them, also the tests that
// reset only the modules they use instead of the whole program state.
#include "shell/programstate.h"

namespace {
const bool wired = (connectModules(), true);
}  // namespace
