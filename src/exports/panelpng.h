// The save-as-PNG command of the main window: the menu command, the save key on the chart
// and the save key on the data-table window call it with the panel to save.
#pragma once

#include "exports/png.h"

// Asks for a file name and saves the whole panel as a PNG image with the logger
// identifier and today's date as text chunks. Reports nothing when the write fails.
void savePanelPng(int panel);
