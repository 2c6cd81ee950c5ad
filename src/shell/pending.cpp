// Stand-ins for callbacks whose jobs are not built yet: each does nothing and returns 0.
// Each line goes when the real callback lands in its module.
#include "shell/callbacks.h"

