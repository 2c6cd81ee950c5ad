// The live Excel row: once an export has opened a worksheet, each sample writes its row
// there; before that a sample only updates the header titles the next export writes.
#pragma once

#include "core/sample.h"

// Called by the sample with the sample and the sheet row of the record being written.
void liveExcelRow(const LiveSample& sample, int sheetRow);
