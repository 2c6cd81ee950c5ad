// The data table while it follows the live samples: it holds the live store's records and
// no other source's, oldest first, numbered from 1; once the store has wrapped each sample
// moves the rows up one and takes the last row.
#pragma once

// The table row (and record number shown) of the sample about to be stored. When the
// table holds another source's rows (a logger download, an opened file), it first takes
// the live store's records; once the store has wrapped, the rows move up one, so that the
// oldest record, which this sample replaces, leaves the table and the last row is free.
int liveTableRowForSample();

// Fills the data table with the live store's records in the order they were taken, for
// the meter kind of the latest reading (the store is taken to hold one kind).
void showHeldLiveRecords();
