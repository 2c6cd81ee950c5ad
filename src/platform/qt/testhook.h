// The test hook of the Qt backend: lets an end-to-end test drive the real program from
// outside (press buttons, pick menu items, set fields, read controls back) and answer its
// popups from a script. Users never see it: it does nothing unless the environment variable
// VETRA_TEST_HOOK is set.
//
// VETRA_TEST_HOOK=<path>: the program listens on a Unix-domain stream socket at <path>
// (made at start-up, an old file of that name replaced). One client at a time sends lines
// of text; each line is one command and gets exactly one reply line, "ok[ <payload>]" or
// "err <reason>". Commands run on the UI thread, inside the event loop, between events.
// In payloads a backslash, tab, line feed and carriage return inside a field are written
// \\ \t \n \r; fields of a list are separated by tabs.
//
// While the hook is on, popups are not shown: a message popup is recorded; a confirm,
// prompt or file popup takes the next scripted answer of its kind (none left: No, Cancel,
// no file) and is recorded with that answer. The record of each popup is four fields:
// kind (message, confirm, prompt, file), title, text, answer.
//
// A panel is named by its resource number (the newest loaded panel of that number, pages
// of tab controls included), or by its handle written "#<handle>". Rows and columns of a
// table count from 1.
//
//   ping                          ok
//   panels                        every loaded panel: "<handle> <resource> <shown 0|1> <title>"
//   press <panel> <control>       clicks a button (through its widget when it has one), else
//                                 delivers a commit event; err when dimmed or missing
//   set <panel> <control> <value> a user edit: the value in, then value-changed and commit
//                                 (rings: an item's value or label)
//   menu <item>                   picks a menu item of the menu bars, by item number
//   value <panel> <control>       the control's value as text   (also: dump)
//   label <panel> <control>       its label or caption
//   dimmed <panel> <control>      0 or 1
//   shown <panel>                 0 or 1: the panel is loaded and shown
//   geometry <panel>              "<left> <top> <width> <height>" of its client area
//   table <panel> <control>       "<rows> <columns>"
//   row <panel> <control> <row>   the cells' texts of one row
//   titles <panel> <control>      the column titles
//   graph <panel> <control>       "<series> <points>"
//   tick [n]                      n timer periods (default 1), as the timer would; with
//                                 VETRA_TICK_MS=0 each also looks for a vanished serial device
//   popups [from]                 "<count>" then the records of popups number from.. (0-based)
//   answer-file <path>            the next file popup chooses <path> (existing or new file)
//   answer-file-cancel            the next file popup is cancelled
//   answer-confirm <0|1>          the next confirm popup answers No or Yes
//   answer-prompt <text>          the next prompt popup answers <text> (the rest of the line)
//   answer-prompt-cancel          the next prompt popup is cancelled
//   answer-print <path>           every later print goes to the PDF file <path> (empty: ends it)
//   hold-messages <0|1>           1: a message that does not wait (ShowMessagePopup) stays
//                                 open until close-messages; 0 (the start): closed at once
//   close-messages                closes every message held open
//   open-messages                 how many messages are held open
//
// VETRA_TICK_MS=<n> (for tests): a timer's second lasts n milliseconds instead of 1000; the
// program still counts each tick as a second. 0 stops the timers: they tick only on the
// hook's "tick" command.
#pragma once

#include "platform/ui/backend.h"

#include <memory>

namespace vpqt {

// The desktop backend with the hook around it when VETRA_TEST_HOOK is set, else `inner`
// itself. Call once the QApplication exists.
std::unique_ptr<vp::Backend> withTestHook(std::unique_ptr<vp::Backend> inner);

// Milliseconds of one timer second: 1000, or VETRA_TICK_MS when set (0: timers stopped).
double timerSecondMs();

}  // namespace vpqt
