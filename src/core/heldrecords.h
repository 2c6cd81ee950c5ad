// The records the live store holds, in the order they were taken. Until the store has
// wrapped, element i holds the i-th record; once it holds 64,000 records the writing goes
// round again from element 0, so the oldest record is the one the next sample overwrites.
#pragma once

#include "core/store.h"

// The element of the i-th oldest (from 0) of `count` records held, `writeIndex` being the
// element the next record goes to. i must be below count.
constexpr int heldRecordElement(int count, int writeIndex, int i) {
  if (count < liveStoreSize) return i;
  const int e = writeIndex % liveStoreSize + i;
  return e < liveStoreSize ? e : e - liveStoreSize;
}

// The same for the program's store.
inline int heldRecordElement(int i) {
  return heldRecordElement(liveStore.recCount, liveStore.recWriteIndex, i);
}
