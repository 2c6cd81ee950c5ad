#include "live/excelrow.h"

// No workbook yet: nothing to write.
void liveExcelRow(int) {}
