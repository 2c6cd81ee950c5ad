// The live Excel row: once an export has opened a worksheet, each sample writes its row
// there; before that a sample only updates the header titles the next export writes.
#pragma once

// Called by the sample with the sheet row of the record being written.
void liveExcelRow(int sheetRow);
