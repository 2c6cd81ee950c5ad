// Start/Pause, the cursor read-out and the chart's callbacks.
#pragma once

struct LiveChartState {
  int cursorIndex = 0;  // series position under graph cursor 1 at the last read-out
};
extern LiveChartState liveChart;
void resetLiveChart();

// Shows the date, time and readings of the live record under graph cursor 1.
void showCursorValues();

// Callbacks of the resource file (bound by name in shell/callbacks.cpp).
int cStartCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int tTitle1CallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sChartGainCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int mDataChartCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int call_back_initial_chart(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int sChartOffsetCallBack(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
