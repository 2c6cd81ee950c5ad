/*
 * The shared hook table; each entry starts null and does nothing.
 */
#include "base/hooks.h"

ModuleHooks moduleHooks;
