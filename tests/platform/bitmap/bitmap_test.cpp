// Panel and control bitmaps through the test backend: the 32-bit form, ids, the
// allocation and copy calls, and bad handles.
#include "platform/ui/bitmap.h"
#include "platform/ui/core.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Panel 1 is 20 by 12, and control 7 is 8 by 4. The capture tests below check exactly these sizes.
constexpr const char* kJson = R"({
  "panels": [ { "id": 1, "title": "B", "width": 20, "height": 12,
    "controls": [
      { "id": 4, "kind": "button", "label": "Go", "top": 1, "left": 2, "width": 5, "height": 3 },
      { "id": 7, "kind": "textmsg", "label": "T", "top": 6, "left": 10, "width": 8, "height": 4 } ] } ],
  "menubars": []
})";

// Counts the live allocations made through countingAlloc. TearDown requires it to be back at zero,
// so every buffer AllocBitmapData_WithAlloc hands out must be released with countingFree.
int allocations = 0;
void* countingAlloc(std::size_t n) { ++allocations; return std::malloc(n); }
void countingFree(void* p) { --allocations; std::free(p); }
// Every request fails, which drives AllocBitmapData_WithAlloc into its outOfMemory path.
void* failingAlloc(std::size_t) { return nullptr; }

// Holds the sizes GetBitmapData reports and a copy of the pixel bytes. The three pointers are
// freed before read returns, so afterwards they only serve as null checks.
struct Data {
  int bytesPerRow = 0, depth = 0, width = 0, height = 0;
  int* table = nullptr;
  unsigned char* bits = nullptr;
  unsigned char* mask = nullptr;
  std::vector<unsigned char> copy;
};

// Allocates and reads a bitmap as the PNG module does; frees what it got.
Data read(int bmp) {
  Data d;
  // Allocation must come first, because GetBitmapData only fills buffers the caller already holds.
  EXPECT_EQ(AllocBitmapData_WithAlloc(bmp, &d.table, &d.bits, &d.mask, countingAlloc, countingFree), 0);
  EXPECT_EQ(GetBitmapData(bmp, &d.bytesPerRow, &d.depth, &d.width, &d.height, d.table, d.bits, d.mask), 0);
  // Copies bytesPerRow times height bytes before the buffer is freed. For a whole panel that is 80
  // * 12 = 960.
  if (d.bits) d.copy.assign(d.bits, d.bits + static_cast<std::size_t>(d.bytesPerRow) * d.height);
  if (d.table) countingFree(d.table);
  if (d.bits) countingFree(d.bits);
  if (d.mask) countingFree(d.mask);
  return d;
}

class Bitmaps : public ::testing::Test {
 protected:
  // The bitmaps are cleared before the panel is loaded, so ids start afresh in every test.
  void SetUp() override {
    vp::resetBitmaps();
    ui = &vt::installTestBackend();
    vt::writeResourceFixture(kJson);
    panel = LoadPanel(0, "Vetra.uir", 1);
    ASSERT_GT(panel, 0);
    // Set to zero after the panel load, so only the test's own allocations are counted.
    allocations = 0;
  }
  void TearDown() override {
    // Any buffer from read or a test left without countingFree fails here.
    EXPECT_EQ(allocations, 0);
    vp::resetBitmaps();
    vp::resetUserInterface();
  }
  vt::TestBackend* ui = nullptr;
  int panel = 0;
};

}  // namespace

// A 32-bit capture has no palette or mask. Its rows have no padding: 20 pixels times 4 bytes gives
// exactly 80 bytes per row.
TEST_F(Bitmaps, PanelCaptureIs32BitBlueGreenRedWithoutGaps) {
  int bmp = 0;
  // With both extents at -1, the capture covers the whole 20 by 12 panel, as the width and height
  // checks below show.
  ASSERT_EQ(GetPanelDisplayBitmap(panel, bitmapScope::visibleArea, MakeRect(0, 0, -1, -1), &bmp), 0);
  EXPECT_GT(bmp, 0);
  Data d = read(bmp);
  EXPECT_EQ(d.depth, 32);
  EXPECT_EQ(d.width, 20);
  EXPECT_EQ(d.height, 12);
  EXPECT_EQ(d.bytesPerRow, 80);
  EXPECT_EQ(d.table, nullptr);
  EXPECT_EQ(d.mask, nullptr);
  // Compare with the backend's own rendering, byte for byte.
  vp::PanelImage img;
  ASSERT_TRUE(ui->renderPanel(panel, img));
  EXPECT_EQ(d.copy, img.pixels);
  EXPECT_EQ(d.copy[0], 0xF0);  // background, blue first
  EXPECT_EQ(DiscardBitmap(bmp), 0);
  // A count of zero shows the discard removed the only bitmap.
  EXPECT_EQ(vp::bitmapCount(), 0);
}

TEST_F(Bitmaps, AreaCutsThePanelImage) {
  vp::PanelImage img;
  ASSERT_TRUE(ui->renderPanel(panel, img));
  int bmp = 0;
  // Top 2, left 3, height 4, and width -1 running to the right edge. That gives 20 - 3 = 17
  // columns and rows 2 to 5.
  ASSERT_EQ(GetPanelDisplayBitmap(panel, 0, MakeRect(2, 3, 4, -1), &bmp), 0);
  Data d = read(bmp);
  EXPECT_EQ(d.width, 17);
  EXPECT_EQ(d.height, 4);
  // Each cut row is 17 * 4 = 68 bytes. In the panel image, row r + 2 starts at (r + 2) * 80, and
  // column 3 starts 3 * 4 = 12 bytes into that row.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 17 * 4; ++c)
      ASSERT_EQ(d.copy[static_cast<std::size_t>(r * 68 + c)], img.pixels[static_cast<std::size_t>((r + 2) * 80 + 12 + c)]);
  DiscardBitmap(bmp);
  // An area past the image is refused.
  EXPECT_LT(GetPanelDisplayBitmap(panel, 0, MakeRect(12, 0, -1, -1), &bmp), 0);
  // A height of zero is refused as well.
  EXPECT_LT(GetPanelDisplayBitmap(panel, 0, MakeRect(0, 0, 0, 5), &bmp), 0);
}

TEST_F(Bitmaps, ControlCaptureIsTheControlsSize) {
  int bmp = 0;
  ASSERT_EQ(GetCtrlDisplayBitmap(panel, 7, 0, &bmp), 0);
  Data d = read(bmp);
  EXPECT_EQ(d.width, 8);
  EXPECT_EQ(d.height, 4);
  // 8 pixels at 4 bytes each gives 32 bytes per row, again with no padding.
  EXPECT_EQ(d.bytesPerRow, 32);
  EXPECT_EQ(d.depth, 32);
  DiscardBitmap(bmp);
}

// Ids count up from 1, and a discarded id is handed out again.
TEST_F(Bitmaps, IdsAreSmallPositiveAndReused) {
  int a = 0, b = 0, c = 0;
  ASSERT_EQ(GetPanelDisplayBitmap(panel, 0, MakeRect(0, 0, -1, -1), &a), 0);
  ASSERT_EQ(GetCtrlDisplayBitmap(panel, 4, 1, &b), 0);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(DiscardBitmap(a), 0);
  ASSERT_EQ(GetCtrlDisplayBitmap(panel, 4, 0, &c), 0);
  // c takes the id 1 that discarding a freed, rather than 3.
  EXPECT_EQ(c, 1);
  // The two live bitmaps are b and c.
  EXPECT_EQ(vp::bitmapCount(), 2);
  DiscardBitmap(b);
  DiscardBitmap(c);
}

TEST_F(Bitmaps, BadHandlesAreNegative) {
  int bmp = 0;
  // panel + 50 names no loaded panel, and both capture calls report it as invalidPanel.
  EXPECT_EQ(GetPanelDisplayBitmap(panel + 50, 0, MakeRect(0, 0, -1, -1), &bmp), uiErr::invalidPanel);
  EXPECT_EQ(GetCtrlDisplayBitmap(panel + 50, 4, 0, &bmp), uiErr::invalidPanel);
  EXPECT_EQ(GetCtrlDisplayBitmap(panel, 99, 0, &bmp), uiErr::invalidControl);
  // A null output pointer is refused.
  EXPECT_LT(GetPanelDisplayBitmap(panel, 0, MakeRect(0, 0, -1, -1), nullptr), 0);
  int* t = nullptr;
  unsigned char *b = nullptr, *m = nullptr;
  // Id 1 is invalid here because SetUp cleared all bitmaps and no capture has been made yet in
  // this test.
  for (int id : {0, -1, 1, 12345}) {
    EXPECT_EQ(AllocBitmapData_WithAlloc(id, &t, &b, &m, countingAlloc, countingFree), uiErr::invalidBitmap) << id;
    EXPECT_EQ(GetBitmapData(id, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), uiErr::invalidBitmap) << id;
    EXPECT_EQ(DiscardBitmap(id), uiErr::invalidBitmap) << id;
  }
  ASSERT_EQ(GetCtrlDisplayBitmap(panel, 4, 0, &bmp), 0);
  EXPECT_EQ(DiscardBitmap(bmp), 0);
  // Discarding an id a second time finds nothing to discard.
  EXPECT_EQ(DiscardBitmap(bmp), uiErr::invalidBitmap);  // twice
  EXPECT_EQ(vp::bitmapCount(), 0);
}

TEST_F(Bitmaps, RenderFailureAndAllocationFailure) {
  int bmp = 0;
  // While this flag is set, the backend's rendering fails. Neither capture call may leave a bitmap
  // behind.
  ui->renderFails = true;
  EXPECT_LT(GetPanelDisplayBitmap(panel, 0, MakeRect(0, 0, -1, -1), &bmp), 0);
  EXPECT_LT(GetCtrlDisplayBitmap(panel, 4, 0, &bmp), 0);
  EXPECT_EQ(vp::bitmapCount(), 0);
  ui->renderFails = false;
  ASSERT_EQ(GetCtrlDisplayBitmap(panel, 4, 0, &bmp), 0);
  // Starts non-null so that the check below shows the failing call itself wrote nullptr.
  int* t = reinterpret_cast<int*>(1);
  unsigned char *b = nullptr, *m = nullptr;
  EXPECT_EQ(AllocBitmapData_WithAlloc(bmp, &t, &b, &m, failingAlloc, countingFree), uiErr::outOfMemory);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(b, nullptr);
  DiscardBitmap(bmp);
}

// NewBitmap takes bytes per row, depth, width and height, then table, bits and mask. Here that is
// 4 pixels of 8 bits over 2 rows, 8 bytes in all.
TEST_F(Bitmaps, NewBitmapKeepsTableAndMask) {
  const std::vector<unsigned char> bits{1, 2, 3, 4, 5, 6, 7, 8};
  std::vector<int> table(256);
  for (int i = 0; i < 256; ++i) table[i] = i * 3;
  const std::vector<unsigned char> mask{0xF0, 0x00, 0x0F, 0x00};  // 2 rows of 2 bytes
  int bmp = 0;
  ASSERT_EQ(NewBitmap(4, 8, 4, 2, table.data(), bits.data(), mask.data(), &bmp), 0);
  int* t = nullptr;
  unsigned char *b = nullptr, *m = nullptr;
  ASSERT_EQ(AllocBitmapData_WithAlloc(bmp, &t, &b, &m, countingAlloc, countingFree), 0);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(m, nullptr);
  int bpr = 0, depth = 0, w = 0, h = 0;
  ASSERT_EQ(GetBitmapData(bmp, &bpr, &depth, &w, &h, t, b, m), 0);
  EXPECT_EQ(depth, 8);
  // 255 * 3 = 765, which shows the whole 256-entry table was copied, up to its last entry.
  EXPECT_EQ(t[255], 765);
  EXPECT_EQ(std::vector<unsigned char>(b, b + 8), bits);
  EXPECT_EQ(std::vector<unsigned char>(m, m + 4), mask);
  countingFree(t);
  countingFree(b);
  countingFree(m);
  DiscardBitmap(bmp);

  // Each row changes one size field of the accepted call above, and all rows pass no table and no
  // mask.
  struct Row { int bpr, depth, w, h; };
  // Rows 1 to 6: fewer bytes per row than 4 pixels need; depth 0; depth 33; width 0; negative
  // height; 1 byte for three 4-bit pixels, which need 12 bits.
  for (Row r : {Row{3, 8, 4, 2}, Row{4, 0, 4, 2}, Row{4, 33, 1, 1}, Row{4, 8, 0, 2}, Row{4, 8, 4, -1}, Row{1, 4, 3, 1}})
    EXPECT_EQ(NewBitmap(r.bpr, r.depth, r.w, r.h, nullptr, bits.data(), nullptr, &bmp), uiErr::invalidBitmap)
        << r.bpr << " " << r.depth << " " << r.w << " " << r.h;
  // Zero shows that no refused call kept a bitmap, and that the bitmap made above was discarded.
  EXPECT_EQ(vp::bitmapCount(), 0);
}
