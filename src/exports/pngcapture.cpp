// The PNG module's capture of a panel or control, and its two pixel reductions.
#include "exports/png.h"

#include "platform/ui/userint.h"

#include <cstddef>
#include <cstdlib>

namespace {

// Both helpers are handed to AllocBitmapData_WithAlloc, so the buffers it fills come from malloc
// and the std::free calls at the end of pngSaveCapturedBitmap match them.
void* allocBytes(std::size_t n) { return std::malloc(n); }
void freeBytes(void* p) { std::free(p); }

}  // namespace

// result starts at 1 and only the save branch changes it, so a failed fetch or a refused image
// answers 1; every path then frees whatever buffers exist and discards the bitmap.
int pngSaveCapturedBitmap(int bitmap, const char* fileName) {
  int* colourTable = nullptr;
  unsigned char* bits = nullptr;
  unsigned char* mask = nullptr;
  int bytesPerRow = 0, depth = 0, width = 0, height = 0;
  int result = 1;

  if (AllocBitmapData_WithAlloc(bitmap, &colourTable, &bits, &mask, allocBytes, freeBytes) >= 0 &&
      GetBitmapData(bitmap, &bytesPerRow, &depth, &width, &height, colourTable, bits, mask) >= 0) {
    // A colour table or a depth under 16 is refused with a popup and result stays 1.
    if (colourTable != nullptr || depth < 16) {
      MessagePopup("PNG Error",
                   "SaveAsPng can handle only 16/24 or 32 bits colors.\n"
                   "Change you color setting with [Control Panel][Display][Settings][Colors]\n"
                   "Sorry...");
    } else if (mask != nullptr) {
      MessagePopup("PNG Error", "SaveAsPng can handle only unmasked 24-bits bitmaps.\nSorry...");
    } else {
      // The save may reduce the bits in place; that is harmless because the buffer is freed right
      // after.
      result = Png_SaveBitmapToFile(bits, bytesPerRow, depth, width, height, fileName);
    }
  }

  // The buffers are freed even when GetBitmapData failed, since the allocation step may already
  // have filled some of them.
  if (colourTable != nullptr) std::free(colourTable);
  if (bits != nullptr) std::free(bits);
  if (mask != nullptr) std::free(mask);
  DiscardBitmap(bitmap);
  return result;
}

int Png_SavePanelControlToFile(int panel, int control, const char* fileName) {
  int bitmap = 0;
  const int got = control == 0
                      ? GetPanelDisplayBitmap(panel, bitmapScope::visibleArea,
                                              MakeRect(0, 0, rectSize::keepSame, rectSize::keepSame),
                                              &bitmap)
                      : GetCtrlDisplayBitmap(panel, control, 0, &bitmap);
  // No bitmap was obtained, so there is nothing to discard.
  if (got < 0) return 1;
  return pngSaveCapturedBitmap(bitmap, fileName);
}

void Png_CopyRGBtoBW(unsigned char* destination, const unsigned char* source, int bytesPerPixel,
                     int width, int height, int threshold) {
  // Byte 1 of each pixel is the one tested, so a pixel needs at least two bytes.
  if (destination == nullptr || source == nullptr || bytesPerPixel < 2 || width <= 0 || height <= 0)
    return;
  const std::size_t px = static_cast<std::size_t>(bytesPerPixel);
  const std::size_t w = static_cast<std::size_t>(width);
  const std::size_t srcRow = px * w;
  // Example: width 10 gives 2 destination bytes a row, with groups 1 and rest 2.
  const std::size_t dstRow = (w + 7) / 8;
  const std::size_t groups = w / 8;
  const std::size_t rest = w % 8;
  // Offsets of the eight pixels of a group, and the step to the next group.
  const std::size_t o1 = 1 + px, o2 = 1 + 2 * px, o3 = 1 + 3 * px, o4 = 1 + 4 * px,
                    o5 = 1 + 5 * px, o6 = 1 + 6 * px, o7 = 1 + 7 * px, step = 8 * px;
  auto on = [threshold](unsigned char v) { return static_cast<int>(v) >= threshold; };

  for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
    const unsigned char* s = source + r * srcRow;
    unsigned char* d = destination + r * dstRow;
    // Each group packs eight pixels into one byte, the leftmost pixel in bit 7; s then advances
    // eight pixels.
    for (std::size_t g = 0; g < groups; ++g, s += step) {
      *d++ = static_cast<unsigned char>((on(s[1]) << 7) | (on(s[o1]) << 6) | (on(s[o2]) << 5) |
                                        (on(s[o3]) << 4) | (on(s[o4]) << 3) | (on(s[o5]) << 2) |
                                        (on(s[o6]) << 1) | static_cast<int>(on(s[o7])));
    }
    // After the groups, s points at the leftover pixels, which fill bits from 7 down; the unused
    // low bits stay 0 (width 10 sets only bits 7 and 6).
    if (rest != 0) {
      unsigned int byte = 0;
      for (std::size_t k = 0; k < rest; ++k)
        if (on(s[k * px + 1])) byte |= 0x80u >> k;
      *d = static_cast<unsigned char>(byte);
    }
  }
}

void Png_CopyRGBtoGray(unsigned char* destination, const unsigned char* source, int count,
                       int bytesPerPixel) {
  if (destination == nullptr || source == nullptr || bytesPerPixel < 2 || count <= 0) return;
  const std::size_t px = static_cast<std::size_t>(bytesPerPixel);
  // s starts at byte 1 of the first pixel; with 4 bytes a pixel it reads bytes 1, 5, 9 and so on.
  const unsigned char* s = source + 1;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i, s += px) destination[i] = *s;
}
