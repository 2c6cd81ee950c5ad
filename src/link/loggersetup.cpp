/*
 * Defines the program's single LoggerSetup and a reset to its defaults.
 */
#include "link/loggersetup.h"

LoggerSetup loggerSetup;

void resetLoggerSetup() { loggerSetup = LoggerSetup{}; }
