// Capturing panels and controls into PNG files, the refused formats, the save command and
// the two pixel reductions.
#include "exports/png.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/core.h"
#include "capture_fixture.h"
#include "png_reader.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <vector>

using namespace pngtest;
using Pixels = std::vector<std::vector<int>>;


TEST_F(PngCapture, WholePanelAsRgb) {
  // The settings are gamma 1.0, no interlace, 96 per centimetre, level 1 and alpha dropped, so the
  // 32-bit capture comes out as three-channel RGB.
  Png_SetParameters(1.0, 0, 96.0, 1, 0);
  const std::string path = freshPath("panel.png");
  ASSERT_EQ(Png_SavePanelControlToFile(panel, 0, path.c_str()), 0);
  EXPECT_TRUE(pngcheck(path).ok) << pngcheck(path).text;
  nlohmann::json j = decode(path);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["width"], 24);
  EXPECT_EQ(j["height"], 16);
  EXPECT_EQ(j["mode"], "RGB");
  const Pixels got = pixels(j);
  EXPECT_EQ(got, platformPixels(0));
  EXPECT_EQ(got[0], (std::vector<int>{0xF0, 0xF0, 0xF0}));  // background
  // Index 3*24+4 is row 3, column 4, which lies inside button 5, so that pixel must differ from
  // the background.
  EXPECT_NE(got[3 * 24 + 4], got[0]);                         // inside control 5
  EXPECT_TRUE(ui->popups.empty());
}

TEST_F(PngCapture, OneControlWithoutItsLabel) {
  const std::string path = freshPath("control.png");
  // Only the control's own 10 by 5 rectangle is saved, so its "N" label, which is drawn outside
  // that rectangle, is absent.
  ASSERT_EQ(Png_SavePanelControlToFile(panel, 9, path.c_str()), 0);
  nlohmann::json j = decode(path);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["width"], 10);
  EXPECT_EQ(j["height"], 5);
  EXPECT_EQ(pixels(j), platformPixels(9));
}

TEST_F(PngCapture, FailedCaptureWritesNothingAndSaysNothing) {
  const std::string path = freshPath("nocapture.png");
  // panel+100 names no loaded panel and control 77 does not exist. Both fail with 1 before
  // anything is written.
  EXPECT_EQ(Png_SavePanelControlToFile(panel + 100, 0, path.c_str()), 1);
  EXPECT_EQ(Png_SavePanelControlToFile(panel, 77, path.c_str()), 1);
  // With rendering forced to fail, both a whole-panel capture and a capture of an existing control
  // return 1. The path is never created and no popup appears.
  ui->renderFails = true;
  EXPECT_EQ(Png_SavePanelControlToFile(panel, 0, path.c_str()), 1);
  EXPECT_EQ(Png_SavePanelControlToFile(panel, 5, path.c_str()), 1);
  EXPECT_FALSE(exists(path));
  EXPECT_TRUE(ui->popups.empty());
}

TEST_F(PngCapture, BadFolderIsOneAndSilent) {
  // The folder does not exist, so the file cannot be opened. The result is 1 with no popup.
  const std::string path = (std::filesystem::current_path() / "missing" / "x.png").string();
  EXPECT_EQ(Png_SavePanelControlToFile(panel, 0, path.c_str()), 1);
  EXPECT_FALSE(exists(path));
  EXPECT_TRUE(ui->popups.empty());
}

// Formats of bitmaps a capture could bring: the refusals come in their order, and nothing
// is written (an existing file stays as it was).
TEST_F(PngCapture, RefusedFormatsAndTheirOrder) {
  // Each row gives the bitmap depth, whether it has a colour table and a mask, the expected return
  // value, the expected popup text, and whether the old file gets truncated.
  struct Row {
    int depth;
    bool table, mask;
    int want;
    const char* popup;  // null: none
    bool fileWritten;
  };
  const Row rows[] = {
      {8, true, true, 1, kFormatRefusal, false},   // colour table first, mask or not
      {8, false, false, 1, kFormatRefusal, false}, // 8 bits without a table
      {1, true, false, 1, kFormatRefusal, false},
      {15, false, false, 1, kFormatRefusal, false},
      {32, false, true, 1, kMaskRefusal, false},
      {24, false, true, 1, kMaskRefusal, false},
      {20, false, false, 1, nullptr, true},        // passes both, the writer refuses it
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const int w = 4, h = 2;
    // Bytes per row are rounded up to whole bytes. For 4 pixels this gives 1 byte at depth 1, 4 at
    // depth 8, 8 at depth 15 and 10 at depth 20.
    const int bpr = (w * r.depth + 7) / 8;
    std::vector<unsigned char> bits(static_cast<std::size_t>(bpr) * h, 0x55);
    // The colour table has 2^depth entries for depths up to 8: 2 at depth 1 and 256 at depth 8.
    // For deeper bitmaps it is empty.
    std::vector<int> table(r.depth <= 8 ? (1u << r.depth) : 0, 0x123456);
    // Mask rows are padded to 16 pixels, two bytes per 16: (4+15)/16*2 gives 2 bytes per row here.
    std::vector<unsigned char> mask(static_cast<std::size_t>((w + 15) / 16 * 2) * h, 0xFF);
    int bmp = 0;
    ASSERT_EQ(NewBitmap(bpr, r.depth, w, h, r.table ? table.data() : nullptr, bits.data(),
                        r.mask ? mask.data() : nullptr, &bmp),
              0)
        << "row " << i;
    const std::string path = freshPath("refused" + std::to_string(i) + ".png");
    { std::ofstream(path) << "old"; }
    ui->popups.clear();
    EXPECT_EQ(pngSaveCapturedBitmap(bmp, path.c_str()), r.want) << "row " << i;
    if (r.popup) {
      ASSERT_EQ(ui->popups.size(), 1u) << "row " << i;
      EXPECT_EQ(ui->popups[0].kind, vt::PopupKind::message);
      EXPECT_EQ(ui->popups[0].title, "PNG Error");
      EXPECT_EQ(ui->popups[0].text, r.popup) << "row " << i;
    } else {
      EXPECT_TRUE(ui->popups.empty()) << "row " << i;
    }
    // Refused rows keep the 3 old bytes. The depth-20 row passes both checks, so the file is
    // opened and emptied before the writer refuses the depth.
    EXPECT_EQ(fileSize(path), r.fileWritten ? 0u : 3u) << "row " << i;
    // pngSaveCapturedBitmap discards the bitmap on every outcome, so a second discard reports
    // invalidBitmap.
    EXPECT_EQ(DiscardBitmap(bmp), uiErr::invalidBitmap) << "row " << i << ": already discarded";
  }
}

TEST_F(PngCapture, SixteenBitCaptureIsWrittenAsGrey) {
  Png_SetParameters(1.0, 0, 96.0, 1, 0);
  // Each 16-bit pixel is a grey byte followed by an alpha byte, giving greys 200, 100, 0 and 255.
  std::vector<unsigned char> bits{200, 17, 100, 1, 0, 2, 255, 3};  // 2 x 2, grey then alpha
  int bmp = 0;
  ASSERT_EQ(NewBitmap(4, 16, 2, 2, nullptr, bits.data(), nullptr, &bmp), 0);
  const std::string path = freshPath("capture16.png");
  ASSERT_EQ(pngSaveCapturedBitmap(bmp, path.c_str()), 0);
  nlohmann::json j = decode(path);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["mode"], "L");
  // keepAlpha is 0, so alpha is dropped and one 8-bit grey channel is left.
  EXPECT_EQ(j["sbit"], nlohmann::json({8}));
  EXPECT_EQ(pixels(j), (Pixels{{200}, {100}, {0}, {255}}));
  EXPECT_TRUE(ui->popups.empty());
}

// ---------------------------------------------------------------------------------------
// The reductions.

namespace {

// `width` x `height` pixels of `bpp` bytes whose byte 1 is values[i]; the other bytes are
// the opposite of it, so reading the wrong byte shows.
std::vector<unsigned char> selected(const std::vector<int>& values, int bpp) {
  // For example, values {40} with bpp 3 give {215, 40, 215}. Reading any byte but byte 1 would
  // then show the wrong grey or threshold result.
  std::vector<unsigned char> s;
  for (int v : values) {
    for (int b = 0; b < bpp; ++b)
      s.push_back(static_cast<unsigned char>(b == 1 ? v : 255 - v));
  }
  return s;
}

}  // namespace

TEST(PngReductions, BlackAndWhiteLayouts) {
  struct Row {
    int width, height, bpp, threshold;
    std::vector<int> values;               // byte 1 of each pixel, rows back to back
    std::vector<unsigned char> want;       // destination bytes
  };
  // These values straddle the threshold of 128: 128 sets a bit and 127 does not. With the most
  // significant bit first, eight gives 0,1,1,0,1,0,1,0, which is 0b01101010.
  const std::vector<int> eight{0, 255, 128, 127, 200, 10, 128, 90};
  std::vector<int> ten = eight;
  ten.push_back(130);
  ten.push_back(250);
  // Row 2 adds eight reversed: 90, 128, 10, 200, 127, 128, 255, 0 gives 0b01010110. Row 3's extra
  // 130 and 250 set the top two bits of a second byte, and the rest is padded with zeros. Row 4
  // starts each image row on a new byte: 100, 99, 255 gives 101 and 0, 101, 100 gives 011.
  const Row rows[] = {
      {8, 1, 3, 128, eight, {0b01101010}},
      {8, 2, 4, 128, [&] { auto v = eight; v.insert(v.end(), eight.rbegin(), eight.rend()); return v; }(),
       {0b01101010, 0b01010110}},
      {10, 1, 3, 128, ten, {0b01101010, 0b11000000}},
      {3, 2, 4, 100, {100, 99, 255, 0, 101, 100}, {0b10100000, 0b01100000}},
      {10, 1, 3, 0, ten, {0xFF, 0b11000000}},      // threshold 0 sets every bit
      {10, 1, 3, 256, ten, {0x00, 0x00}},          // above 255 clears every bit
      {3, 1, 2, 255, {255, 254, 255}, {0b10100000}},  // equal to the threshold sets it
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    const std::vector<unsigned char> src = selected(r.values, r.bpp);
    // Four spare 0xAB bytes after the expected length catch any write past the last row's final
    // byte.
    std::vector<unsigned char> dst(r.want.size() + 4, 0xAB);
    Png_CopyRGBtoBW(dst.data(), src.data(), r.bpp, r.width, r.height, r.threshold);
    EXPECT_EQ(std::vector<unsigned char>(dst.begin(), dst.begin() + r.want.size()), r.want)
        << "row " << i;
    for (std::size_t k = r.want.size(); k < dst.size(); ++k)
      EXPECT_EQ(dst[k], 0xAB) << "row " << i << ": wrote past the image";
  }
}

TEST(PngReductions, NothingWrittenForEmptyOrUnusableShapes) {
  const std::vector<unsigned char> src(64, 200);
  std::vector<unsigned char> dst(16, 0xAB);
  // Zero or negative width or height, and one-byte pixels with no byte 1, must leave the
  // destination untouched.
  Png_CopyRGBtoBW(dst.data(), src.data(), 3, 0, 4, 1);
  Png_CopyRGBtoBW(dst.data(), src.data(), 3, 4, 0, 1);
  Png_CopyRGBtoBW(dst.data(), src.data(), 3, -2, 4, 1);
  Png_CopyRGBtoBW(dst.data(), src.data(), 1, 4, 1, 1);  // no byte 1 to test
  // A grey count of 0 or -5, or a bpp of 1, also writes nothing.
  Png_CopyRGBtoGray(dst.data(), src.data(), 0, 3);
  Png_CopyRGBtoGray(dst.data(), src.data(), -5, 3);
  Png_CopyRGBtoGray(dst.data(), src.data(), 4, 1);
  EXPECT_EQ(dst, std::vector<unsigned char>(16, 0xAB));
}

TEST(PngReductions, GreyTakesByteOneOfEachPixel) {
  for (int bpp : {2, 3, 4}) {
    const std::vector<int> values{0, 17, 200, 255, 99};
    const std::vector<unsigned char> src = selected(values, bpp);
    std::vector<unsigned char> dst(values.size() + 2, 0xAB);
    Png_CopyRGBtoGray(dst.data(), src.data(), static_cast<int>(values.size()), bpp);
    // For bpp 2, 3 and 4 alike, dst[i] is byte 1 of pixel i. The byte after the last pixel stays
    // 0xAB.
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(dst[i], values[i]) << bpp << " " << i;
    EXPECT_EQ(dst[values.size()], 0xAB);
  }
}

// A reduced image goes through the writer at depths 1 and 8 and reads back as expected.
TEST(PngReductions, ReducedImagesSaveAtDepthsOneAndEight) {
  // This test has no fixture, so it clears the module state itself before and after.
  resetPngModule();
  const std::vector<int> values{0, 255, 128, 127, 200, 10, 128, 90, 130, 250};  // 10 x 1
  const std::vector<unsigned char> src = selected(values, 4);
  std::vector<unsigned char> bw(2), grey(values.size());
  // Ten pixels at 1 bit fit in 2 bytes. The grey form needs one byte per pixel.
  Png_CopyRGBtoBW(bw.data(), src.data(), 4, 10, 1, 128);
  Png_CopyRGBtoGray(grey.data(), src.data(), 10, 4);
  const std::string a = freshPath("reduced-bw.png"), b = freshPath("reduced-grey.png");
  // The bytes per row are 2 at depth 1 and 10 at depth 8. The black-and-white file reads back as 1
  // where the value is 128 or more.
  ASSERT_EQ(Png_SaveBitmapToFile(bw.data(), 2, 1, 10, 1, a.c_str()), 0);
  ASSERT_EQ(Png_SaveBitmapToFile(grey.data(), 10, 8, 10, 1, b.c_str()), 0);
  nlohmann::json ja = decode(a), jb = decode(b);
  ASSERT_FALSE(ja.is_null());
  ASSERT_FALSE(jb.is_null());
  Pixels wantBw, wantGrey;
  for (int v : values) {
    wantBw.push_back({v >= 128 ? 1 : 0});
    wantGrey.push_back({v});
  }
  EXPECT_EQ(pixels(ja), wantBw);
  EXPECT_EQ(pixels(jb), wantGrey);
  resetPngModule();
}
