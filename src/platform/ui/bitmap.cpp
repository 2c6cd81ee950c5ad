// Panel and control bitmaps: the backend renders, the core keeps the pixels under a small
// positive id until the program discards them.
//
// A capture is 32 bits a pixel, memory order blue, green, red, unused, rows back to back
// (bytes per row = width x 4), with no colour table and no mask.
#include "platform/ui/bitmap.h"

#include "platform/ui/backend.h"
#include "platform/ui/core.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

namespace {

struct Bitmap {
  int bytesPerRow = 0, depth = 0, width = 0, height = 0;
  std::vector<unsigned char> bits;
  std::vector<int> colourTable;      // empty: none
  std::vector<unsigned char> mask;   // empty: none
};

struct BitmapStore {
  std::map<int, Bitmap> bitmaps;
};
BitmapStore bitmapStore;

int maskRowBytes(int width) { return (width + 15) / 16 * 2; }

// Keeps `b` under the smallest free id; ids stay small however many come and go.
int keep(Bitmap b) {
  int id = 1;
  for (const auto& [k, v] : bitmapStore.bitmaps) {
    if (k != id) break;
    ++id;
  }
  bitmapStore.bitmaps.emplace(id, std::move(b));
  return id;
}

Bitmap* find(int id) {
  auto it = bitmapStore.bitmaps.find(id);
  return it == bitmapStore.bitmaps.end() ? nullptr : &it->second;
}

// A rendered image as a bitmap, cut to `area` (top, left, height, width; -1 or -2 for a
// size runs to the image's edge). false when the image or the area is empty or malformed.
bool fromImage(const vp::PanelImage& img, Rect area, Bitmap& out) {
  if (img.width <= 0 || img.height <= 0) return false;
  const std::size_t row = static_cast<std::size_t>(img.width) * 4;
  if (img.pixels.size() != row * static_cast<std::size_t>(img.height)) return false;
  if (area.top < 0 || area.left < 0 || area.top >= img.height || area.left >= img.width)
    return false;
  auto extent = [](int want, int start, int full) {
    if (want == rectSize::keepSame || want == rectSize::toEdge) return full - start;
    return std::min(want, full - start);
  };
  const int h = extent(area.height, area.top, img.height);
  const int w = extent(area.width, area.left, img.width);
  if (h <= 0 || w <= 0) return false;
  out.depth = 32;
  out.width = w;
  out.height = h;
  out.bytesPerRow = w * 4;
  out.bits.resize(static_cast<std::size_t>(out.bytesPerRow) * static_cast<std::size_t>(h));
  for (int r = 0; r < h; ++r)
    std::memcpy(out.bits.data() + static_cast<std::size_t>(r) * out.bytesPerRow,
                img.pixels.data() + static_cast<std::size_t>(r + area.top) * row +
                    static_cast<std::size_t>(area.left) * 4,
                static_cast<std::size_t>(out.bytesPerRow));
  return true;
}

}  // namespace

int GetPanelDisplayBitmap(int panel, int scope, Rect area, int* bitmapId) {
  if (vp::findPanel(panel) == nullptr) return uiErr::invalidPanel;
  if (bitmapId == nullptr) return uiErr::invalidBitmap;
  // The visible area and the full panel are both the client area as shown.
  if (scope != bitmapScope::visibleArea && scope != bitmapScope::fullPanel)
    return uiErr::invalidAttribute;
  vp::PanelImage img;
  if (!vp::backend().renderPanel(panel, img)) return uiErr::notSupported;
  Bitmap b;
  if (!fromImage(img, area, b)) return uiErr::invalidBitmap;
  *bitmapId = keep(std::move(b));
  return 0;
}

int GetCtrlDisplayBitmap(int panel, int control, int includeLabel, int* bitmapId) {
  if (vp::findPanel(panel) == nullptr) return uiErr::invalidPanel;
  if (vp::findControl(panel, control) == nullptr) return uiErr::invalidControl;
  if (bitmapId == nullptr) return uiErr::invalidBitmap;
  vp::PanelImage img;
  if (!vp::backend().renderControl(panel, control, includeLabel != 0, img))
    return uiErr::notSupported;
  Bitmap b;
  if (!fromImage(img, Rect{0, 0, rectSize::keepSame, rectSize::keepSame}, b))
    return uiErr::invalidBitmap;
  *bitmapId = keep(std::move(b));
  return 0;
}

int NewBitmap(int bytesPerRow, int pixelDepth, int width, int height, const int* colorTable,
              const unsigned char* bits, const unsigned char* mask, int* bitmapId) {
  if (bitmapId == nullptr || bits == nullptr || pixelDepth < 1 || pixelDepth > 32 || width <= 0 ||
      height <= 0)
    return uiErr::invalidBitmap;
  const long long rowBits = static_cast<long long>(width) * pixelDepth;
  if (bytesPerRow < (rowBits + 7) / 8) return uiErr::invalidBitmap;
  const long long total = static_cast<long long>(bytesPerRow) * height;
  if (total > (1LL << 31)) return uiErr::outOfMemory;
  Bitmap b;
  b.bytesPerRow = bytesPerRow;
  b.depth = pixelDepth;
  b.width = width;
  b.height = height;
  b.bits.assign(bits, bits + total);
  if (colorTable != nullptr && pixelDepth <= 8)
    b.colourTable.assign(colorTable, colorTable + (std::size_t{1} << pixelDepth));
  if (mask != nullptr)
    b.mask.assign(mask, mask + static_cast<std::size_t>(maskRowBytes(width)) * height);
  *bitmapId = keep(std::move(b));
  return 0;
}

int AllocBitmapData_WithAlloc(int bitmapId, int** colorTable, unsigned char** bits,
                              unsigned char** mask, BitmapAllocFn alloc, BitmapFreeFn release) {
  const Bitmap* b = find(bitmapId);
  if (b == nullptr) return uiErr::invalidBitmap;
  if (alloc == nullptr || release == nullptr) return uiErr::invalidAttribute;
  // Outputs read null until the allocation succeeds, so a failed call leaves nothing to free.
  if (colorTable != nullptr) *colorTable = nullptr;
  if (bits != nullptr) *bits = nullptr;
  if (mask != nullptr) *mask = nullptr;
  int* table = nullptr;
  unsigned char* px = nullptr;
  unsigned char* m = nullptr;
  // Whatever was allocated goes back through `release` when a later allocation fails.
  auto fail = [&] {
    if (table) release(table);
    if (px) release(px);
    if (m) release(m);
    return uiErr::outOfMemory;
  };
  if (colorTable != nullptr && !b->colourTable.empty()) {
    table = static_cast<int*>(alloc(b->colourTable.size() * sizeof(int)));
    if (table == nullptr) return fail();
  }
  if (bits != nullptr) {
    px = static_cast<unsigned char*>(alloc(b->bits.size()));
    if (px == nullptr) return fail();
  }
  if (mask != nullptr && !b->mask.empty()) {
    m = static_cast<unsigned char*>(alloc(b->mask.size()));
    if (m == nullptr) return fail();
  }
  if (colorTable != nullptr) *colorTable = table;
  if (bits != nullptr) *bits = px;
  if (mask != nullptr) *mask = m;
  return 0;
}

int GetBitmapData(int bitmapId, int* bytesPerRow, int* pixelDepth, int* width, int* height,
                  int* colorTable, unsigned char* bits, unsigned char* mask) {
  const Bitmap* b = find(bitmapId);
  if (b == nullptr) return uiErr::invalidBitmap;
  if (bytesPerRow) *bytesPerRow = b->bytesPerRow;
  if (pixelDepth) *pixelDepth = b->depth;
  if (width) *width = b->width;
  if (height) *height = b->height;
  if (colorTable && !b->colourTable.empty())
    std::memcpy(colorTable, b->colourTable.data(), b->colourTable.size() * sizeof(int));
  if (bits) std::memcpy(bits, b->bits.data(), b->bits.size());
  if (mask && !b->mask.empty()) std::memcpy(mask, b->mask.data(), b->mask.size());
  return 0;
}

int DiscardBitmap(int bitmapId) {
  return bitmapStore.bitmaps.erase(bitmapId) == 1 ? 0 : uiErr::invalidBitmap;
}

namespace vp {
int bitmapCount() { return static_cast<int>(bitmapStore.bitmaps.size()); }
void resetBitmaps() { bitmapStore = BitmapStore{}; }
}  // namespace vp
