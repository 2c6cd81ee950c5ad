// Bitmaps of the user interface library beyond the capture calls of userint.h: making a
// bitmap from pixel data (any depth, with an optional colour table and mask), and the
// store's hooks for tests.
#pragma once

#include "platform/ui/userint.h"

// Makes a bitmap from caller data, copied. pixelDepth 1 to 32 bits; bytesPerRow at least
// the row's bits rounded up to bytes; colorTable (2^depth entries, depth 8 or less) and
// mask (rows of (width + 15) / 16 * 2 bytes, a set bit shows the pixel) may be null.
// Returns 0 and the new id, or uiErr::invalidBitmap for a geometry that does not add up.
int NewBitmap(int bytesPerRow, int pixelDepth, int width, int height, const int* colorTable,
              const unsigned char* bits, const unsigned char* mask, int* bitmapId);

namespace vp {
// Bitmaps currently held (not yet discarded).
int bitmapCount();
// Discards every bitmap (tests start clean with it).
void resetBitmaps();
}  // namespace vp
