// Start/Pause, the cursor read-out and the chart's callbacks.
#pragma once

struct LiveChartState {
  int cursorIndex = 0;  // series position under graph cursor 1 at the last read-out
};
extern LiveChartState liveChart;
void resetLiveChart();

// Shows the date, time and readings of the live record under graph cursor 1.
void showCursorValues();
