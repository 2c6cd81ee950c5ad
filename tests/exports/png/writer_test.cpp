// The PNG writer: settings, text slots, pixel forms and failures, each file read back by
// pngcheck and by PIL.
#include "exports/png.h"
#include "png_reader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace pngtest;
using Pixels = std::vector<std::vector<int>>;

namespace {

// Resetting before and after each test keeps settings and text slots from one test out of the
// next.
class PngWriter : public ::testing::Test {
 protected:
  void SetUp() override { resetPngModule(); }
  void TearDown() override { resetPngModule(); }
};

// A width x height buffer of `bpp`-byte pixels whose bytes count up from `first`.
std::vector<unsigned char> counting(int width, int height, int bpp, int first = 1) {
  // The bytes wrap modulo 256 through the cast. For example, first 10 gives 10, 11, 12, and so on,
  // and 1 with 768 bytes wraps three times.
  std::vector<unsigned char> b(static_cast<std::size_t>(width * height * bpp));
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<unsigned char>(first + i);
  return b;
}

// Saves a one-pixel-by-one 24-bit image and decodes it: for settings and text tests.
nlohmann::json saveTiny(const std::string& name) {
  std::vector<unsigned char> px{10, 20, 30};
  const std::string path = freshPath(name);
  // These are EXPECTs rather than ASSERTs because the helper returns a value. On failure, decode
  // reports and returns null, which each caller checks.
  EXPECT_EQ(Png_SaveBitmapToFile(px.data(), 3, 24, 1, 1, path.c_str()), 0);
  EXPECT_TRUE(pngcheck(path).ok) << pngcheck(path).text;
  return decode(path);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Settings.

TEST_F(PngWriter, ParameterRules) {
  // Each row holds the inputs to Png_SetParameters and the module state expected after the call.
  struct Row {
    double gamma;
    int interlace;
    double resolution;
    int level, keepAlpha;
    double wantGamma, wantPpm;
    int wantLevel;
  };
  // Gamma 0 becomes 0.5 and resolution 0 becomes 2800. Otherwise pixels per metre is the
  // resolution times 100, so 1.5 gives 150. Levels 0 to 9 are kept, while 10 and -5 become -1.
  const Row rows[] = {
      {0, 0, 0, 5, 0, 0.5, 2800, 5},      {1.0, 0, 96.0, 1, 0, 1.0, 9600, 1},
      {2.2, 1, 1.5, 10, 1, 2.2, 150, -1}, {0.45, 0, 28.35, -5, 0, 0.45, 2835, -1},
      {1.0, 0, 96.0, 9, 0, 1.0, 9600, 9}, {1.0, 0, 96.0, 0, 0, 1.0, 9600, 0},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    Png_SetParameters(r.gamma, r.interlace, r.resolution, r.level, r.keepAlpha);
    EXPECT_DOUBLE_EQ(pngModule.pngGamma, r.wantGamma) << "row " << i;
    EXPECT_NEAR(pngModule.pngPixelsPerMetre, r.wantPpm, 1e-9) << "row " << i;
    EXPECT_EQ(pngModule.pngCompressionLevel, r.wantLevel) << "row " << i;
    // Interlace and keepAlpha are stored exactly as given.
    EXPECT_EQ(pngModule.pngInterlace, r.interlace) << "row " << i;
    EXPECT_EQ(pngModule.pngKeepAlpha, r.keepAlpha) << "row " << i;
  }
}

TEST_F(PngWriter, DefaultsWithoutParameters) {
  EXPECT_DOUBLE_EQ(pngModule.pngGamma, 0.5);
  // Before any call the resolution is 72 per inch expressed per metre, 72/0.0254, and the level is
  // -1 for default compression.
  EXPECT_DOUBLE_EQ(pngModule.pngPixelsPerMetre, 2834.6456692913384);
  EXPECT_EQ(pngModule.pngCompressionLevel, -1);

  // A 32-bit image: the alpha byte is dropped by default.
  std::vector<unsigned char> px{10, 20, 30, 40};
  const std::string path = freshPath("defaults.png");
  ASSERT_EQ(Png_SaveBitmapToFile(px.data(), 4, 32, 1, 1, path.c_str()), 0);
  Check c = pngcheck(path);
  EXPECT_TRUE(c.ok) << c.text;
  EXPECT_NE(c.text.find("default compression"), std::string::npos) << c.text;
  nlohmann::json j = decode(path);
  ASSERT_FALSE(j.is_null());
  // gAMA stores gamma times 100000, so 0.5 becomes 50000. pHYs keeps only the whole part, 2834.
  EXPECT_EQ(j["gamma"], 50000);
  EXPECT_EQ(j["phys"], nlohmann::json({2834, 2834, 1}));
  EXPECT_EQ(j["interlace"], 0);
  EXPECT_EQ(j["colour_type"], 2);
  // In the zlib header, FLEVEL 2 marks default compression, which matches level -1.
  EXPECT_EQ(j["zlib_flevel"], 2);
  // The bytes {10, 20, 30, 40} are blue, green, red and alpha. Alpha is dropped and the order
  // reversed, giving {30, 20, 10}.
  EXPECT_EQ(pixels(j), (Pixels{{30, 20, 10}}));
}

TEST_F(PngWriter, ChunksOfTheScreenImageSettings) {
  // Gamma 0.45455 is written as 45455 and 37.8 per centimetre as 3780 per metre. Level 1 is what
  // pngcheck reports as superfast.
  Png_SetParameters(0.45455, 0, 37.8, 1, 0);
  std::vector<unsigned char> px = counting(4, 2, 4);
  const std::string path = freshPath("screen.png");
  // Four 32-bit pixels make 16 bytes per row.
  ASSERT_EQ(Png_SaveBitmapToFile(px.data(), 16, 32, 4, 2, path.c_str()), 0);
  Check c = pngcheck(path);
  EXPECT_TRUE(c.ok) << c.text;
  EXPECT_NE(c.text.find("superfast compression"), std::string::npos) << c.text;
  nlohmann::json j = decode(path);
  ASSERT_FALSE(j.is_null());
  EXPECT_TRUE(j["crc_ok"].get<bool>());
  // No text slot is set, so no tEXt chunk sits between pHYs and IDAT.
  EXPECT_EQ(j["chunks"], nlohmann::json({"IHDR", "gAMA", "sBIT", "oFFs", "pHYs", "IDAT", "IEND"}));
  EXPECT_EQ(j["bit_depth"], 8);
  EXPECT_EQ(j["gamma"], 45455);
  EXPECT_EQ(j["sbit"], nlohmann::json({8, 8, 8}));
  EXPECT_EQ(j["offs"], nlohmann::json({0, 0, 0}));
  EXPECT_EQ(j["phys"], nlohmann::json({3780, 3780, 1}));
}

// pHYs takes the whole pixels of the setting; a resolution with decimals times 100 that
// misses its whole number only by the binary representation's hair counts as that number.
TEST_F(PngWriter, PixelsPerMetreAreCutToWholeNumbers) {
  struct Row {
    double resolution;  // pixels per centimetre
    int want;
  };
  const Row rows[] = {
      {37.8, 3780},     // 3779.9999999999995 in binary
      {0.57, 57},       // 56.99999999999999
      {96.0, 9600},     {28.35, 2835}, {0.3, 30},
      {37.795, 3779},   // 3779.5: cut, not rounded
      {37.79999, 3779}, // a real fraction below the whole number stays cut
      {0.004, 0},
  };
  // Each row saves a new one-pixel file and reads pHYs back. Both axes carry the same value, with
  // unit 1, the metre.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.resolution);
    Png_SetParameters(1.0, 0, r.resolution, 1, 0);
    nlohmann::json j = saveTiny("phys.png");
    ASSERT_FALSE(j.is_null());
    EXPECT_EQ(j["phys"], nlohmann::json({r.want, r.want, 1}));
  }
  // The reset restores the default resolution, which has a fraction that must also be cut.
  resetPngModule();
  nlohmann::json j = saveTiny("phys-default.png");
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["phys"], nlohmann::json({2834, 2834, 1})) << "72 per inch, 2834.6456692913384, is cut";
}

TEST_F(PngWriter, LevelZeroStoresTheRowsUncompressed) {
  Png_SetParameters(1.0, 0, 96.0, 0, 0);
  std::vector<unsigned char> px(64 * 64, 7);  // very compressible
  const std::string path = freshPath("level0.png");
  ASSERT_EQ(Png_SaveBitmapToFile(px.data(), 64, 8, 64, 64, path.c_str()), 0);
  nlohmann::json j = decode(path);
  ASSERT_FALSE(j.is_null());
  // 64 rows of 64 bytes, each with one filter byte, come to 4160 bytes. Stored data cannot be
  // smaller than that, while compressing the run of sevens would make it far smaller.
  EXPECT_GE(j["idat_bytes"].get<int>(), 64 * 65);  // rows and their filter bytes, stored
  // Index 100 is row 1, column 36.
  EXPECT_EQ(pixels(j)[100], std::vector<int>{7});
}

TEST_F(PngWriter, SettingsHoldForLaterSaves) {
  Png_SetParameters(2.0, 0, 10.0, 3, 0);
  Png_SetTextAuthor("me", 0);
  // The first save must leave both the parameters and the Author slot in place for the second
  // save.
  saveTiny("first.png");
  nlohmann::json j = saveTiny("second.png");
  ASSERT_FALSE(j.is_null());
  // Gamma 2.0 is written as 200000, and 10 per centimetre as 1000 per metre.
  EXPECT_EQ(j["gamma"], 200000);
  EXPECT_EQ(j["phys"], nlohmann::json({1000, 1000, 1}));
  EXPECT_EQ(textKeys(j), std::vector<std::string>{"Author"});
}

// ---------------------------------------------------------------------------------------
// Text slots.

TEST_F(PngWriter, EveryKeywordInSlotOrderWhateverTheCallOrder) {
  Png_SetTextComment("c", 0);
  Png_SetTextSource("s", 0);
  Png_SetTextWarning("w", 0);
  Png_SetTextDisclaimer("d", 0);
  Png_SetTextSoftware("sw", 0);
  Png_SetTextCreationTime("12-16-2026", 0);
  Png_SetTextCopyright("cr", 0);
  Png_SetTextDescription("de", 0);
  Png_SetTextAuthor("a", 0);
  Png_SetTextTitle("t", 0);
  nlohmann::json j = saveTiny("allslots.png");
  ASSERT_FALSE(j.is_null());
  // The texts come out in fixed slot positions 0 to 9, Title first and Comment last, not in the
  // order the setters were called.
  EXPECT_EQ(textKeys(j),
            (std::vector<std::string>{"Title", "Author", "Description", "Copyright", "CreationTime",
                                      "Software", "Disclaimer", "Warning", "Source", "Comment"}));
  EXPECT_EQ(j["texts"][4], nlohmann::json({"tEXt", "CreationTime", "12-16-2026"}));
  // pngTextCount is the number of enabled slots gathered when the save built the text list.
  EXPECT_EQ(pngModule.pngTextCount, 10);
}

TEST_F(PngWriter, ThreeTextsComeInSlotOrder) {
  Png_SetTextComment("note", 0);
  Png_SetTextTitle("ID42", 0);
  Png_SetTextCreationTime("01-02-2026", 0);
  nlohmann::json j = saveTiny("three.png");
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["texts"], nlohmann::json({{"tEXt", "Title", "ID42"},
                                        {"tEXt", "CreationTime", "01-02-2026"},
                                        {"tEXt", "Comment", "note"}}));
  // The text chunks come after pHYs and before the image data.
  const auto chunks = j["chunks"].get<std::vector<std::string>>();
  // IHDR, gAMA, sBIT and oFFs come first, so index 4 is pHYs and the three texts follow it
  // directly.
  EXPECT_EQ(std::vector<std::string>(chunks.begin() + 4, chunks.begin() + 8),
            (std::vector<std::string>{"pHYs", "tEXt", "tEXt", "tEXt"}));
}

TEST_F(PngWriter, EmptyOrNullTitleLeavesNoTitleUntilANewOne) {
  Png_SetTextTitle("first", 0);
  // An empty string disables the Title slot, so the earlier "first" is not written.
  Png_SetTextTitle("", 0);
  Png_SetTextCreationTime("date", 0);
  nlohmann::json j = saveTiny("notitle1.png");
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(textKeys(j), std::vector<std::string>{"CreationTime"});

  Png_SetTextTitle("again", 0);
  // A null pointer disables the slot in the same way as an empty string.
  Png_SetTextTitle(nullptr, 0);
  j = saveTiny("notitle2.png");
  EXPECT_EQ(textKeys(j), std::vector<std::string>{"CreationTime"});

  Png_SetTextTitle("back", 0);
  j = saveTiny("titleback.png");
  EXPECT_EQ(j["texts"][0], nlohmann::json({"tEXt", "Title", "back"}));
}

TEST_F(PngWriter, TitleSetTwiceWritesTheSecondAndOwnsItsCopy) {
  std::string first = "one", second = "two";
  Png_SetTextTitle(first.c_str(), 0);
  Png_SetTextTitle(second.c_str(), 0);
  // The saved text stays "two" after the caller's string changes.
  second = "changed by the caller";  // the module keeps its own copy
  nlohmann::json j = saveTiny("twice.png");
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["texts"], nlohmann::json({{"tEXt", "Title", "two"}}));
  // (LeakSanitizer would flag the first copy if it had not been freed.)
}

TEST_F(PngWriter, CompressFlagChoosesZtxtAndIsRecordedOnDisable) {
  // Flag 1 makes the Title a zTXt chunk, while flag 0 keeps the Comment as tEXt.
  Png_SetTextTitle("squeezed title text", 1);
  Png_SetTextComment("plain", 0);
  nlohmann::json j = saveTiny("ztxt.png");
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["texts"], nlohmann::json({{"zTXt", "Title", "squeezed title text"},
                                        {"tEXt", "Comment", "plain"}}));

  // Disabling keeps the old copy but records the new compress value.
  const char* kept = pngModule.pngTextSlots[0].text;
  Png_SetTextTitle("", 0);
  EXPECT_EQ(pngModule.pngTextSlots[0].key, nullptr);
  EXPECT_EQ(pngModule.pngTextSlots[0].text, kept);
  // Flag 0 in the disabling call sets the slot's compression to none.
  EXPECT_EQ(pngModule.pngTextSlots[0].compression, PNG_TEXT_COMPRESSION_NONE);
  Png_SetTextComment(nullptr, 1);
  // A null text with flag 1 still records zTXt on slot 9, the Comment slot, while leaving the slot
  // disabled.
  EXPECT_EQ(pngModule.pngTextSlots[9].compression, PNG_TEXT_COMPRESSION_zTXt);
  Png_BuildTextList();
  // With every key null, rebuilding the list counts none.
  EXPECT_EQ(pngModule.pngTextCount, 0);
}

TEST_F(PngWriter, SlotsStartDisabled) {
  for (const png_text& s : pngModule.pngTextSlots) {
    // Before any setter, each of the slots has a null key and text and a compression of 0.
    EXPECT_EQ(s.key, nullptr);
    EXPECT_EQ(s.text, nullptr);
    EXPECT_EQ(s.compression, 0);
  }
  nlohmann::json j = saveTiny("notext.png");
  ASSERT_FALSE(j.is_null());
  EXPECT_TRUE(j["texts"].empty());
}

// ---------------------------------------------------------------------------------------
// Pixel forms.

TEST_F(PngWriter, ThirtyTwoBitsAlphaDroppedOrKept) {
  // 5 x 2 pixels: the first three overlap their own output in the reduction.
  const int w = 5, h = 2;
  std::vector<unsigned char> src = counting(w, h, 4, 10);
  // Pixel 0 becomes blue 10, green 20, red 30, alpha 40. The remaining pixels keep the counting
  // bytes.
  src[0] = 10, src[1] = 20, src[2] = 30, src[3] = 40;
  Pixels dropped, kept;
  for (int i = 0; i < w * h; ++i) {
    const unsigned char* p = &src[static_cast<std::size_t>(i) * 4];
    dropped.push_back({p[2], p[1], p[0]});
    // With alpha dropped, blue and red swap and alpha goes. With alpha kept, the four bytes go out
    // in the order they are stored.
    kept.push_back({p[0], p[1], p[2], p[3]});
  }

  std::vector<unsigned char> px = src;
  const std::string a = freshPath("bgr.png");
  // Five 32-bit pixels make 20 bytes per row, with no gap.
  ASSERT_EQ(Png_SaveBitmapToFile(px.data(), w * 4, 32, w, h, a.c_str()), 0);
  nlohmann::json j = decode(a);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["mode"], "RGB");
  EXPECT_EQ(pixels(j), dropped);
  EXPECT_EQ(pixels(j)[0], (std::vector<int>{30, 20, 10}));
  // The buffer is left reduced: red, green, blue, three bytes a pixel, rows back to back.
  for (int i = 0; i < w * h; ++i)
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(px[static_cast<std::size_t>(i * 3 + c)], dropped[i][c]) << "pixel " << i;
  // Reduction fills only the first 30 of the 40 bytes. Bytes 30 to 39 must still match the source.
  EXPECT_EQ(std::memcmp(px.data() + w * h * 3, src.data() + w * h * 3, w * h), 0);  // tail untouched

  // Gamma 0 gives the default, level -1 gives default compression, and keepAlpha 1 keeps the
  // fourth byte.
  Png_SetParameters(0, 0, 0, -1, 1);
  px = src;
  const std::string b = freshPath("rgba.png");
  ASSERT_EQ(Png_SaveBitmapToFile(px.data(), w * 4, 32, w, h, b.c_str()), 0);
  EXPECT_TRUE(pngcheck(b).ok) << pngcheck(b).text;
  j = decode(b);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["mode"], "RGBA");
  EXPECT_EQ(j["sbit"], nlohmann::json({8, 8, 8, 8}));
  EXPECT_EQ(pixels(j), kept);
  // With alpha kept, the caller's buffer is not modified.
  EXPECT_EQ(px, src);  // nothing reduced
}

TEST_F(PngWriter, SixteenBitsAlphaDroppedOrKept) {
  // The grey and alpha pairs are (200,17), (5,6), (7,8) and (9,10), two pixels in each 4-byte row.
  std::vector<unsigned char> src{200, 17, 5, 6, 7, 8, 9, 10};  // 2 x 2
  std::vector<unsigned char> px = src;
  const std::string a = freshPath("grey.png");
  ASSERT_EQ(Png_SaveBitmapToFile(px.data(), 4, 16, 2, 2, a.c_str()), 0);
  nlohmann::json j = decode(a);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["mode"], "L");
  EXPECT_EQ(j["sbit"], nlohmann::json({8}));
  EXPECT_EQ(pixels(j), (Pixels{{200}, {5}, {7}, {9}}));
  // After alpha is dropped, the four grey values sit packed at the start of the buffer.
  EXPECT_EQ(std::vector<unsigned char>(px.begin(), px.begin() + 4),
            (std::vector<unsigned char>{200, 5, 7, 9}));

  Png_SetParameters(0, 0, 0, -1, 1);
  px = src;
  const std::string b = freshPath("greyalpha.png");
  ASSERT_EQ(Png_SaveBitmapToFile(px.data(), 4, 16, 2, 2, b.c_str()), 0);
  j = decode(b);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["mode"], "LA");
  EXPECT_EQ(j["sbit"], nlohmann::json({8, 8}));
  EXPECT_EQ(pixels(j), (Pixels{{200, 17}, {5, 6}, {7, 8}, {9, 10}}));
}

TEST_F(PngWriter, TwentyFourAndEightBitsGoOutUnchanged) {
  // Rows longer than their pixels: only the row starts count.
  std::vector<unsigned char> rgb{10, 20, 30, 40, 50, 60, 0xEE, 0xEE,  //
                                 70, 80, 90, 1, 2, 3, 0xEE, 0xEE};
  const std::string a = freshPath("rgb.png");
  // Rows are 8 bytes long with 6 bytes of pixels. The 0xEE padding bytes never reach the file.
  ASSERT_EQ(Png_SaveBitmapToFile(rgb.data(), 8, 24, 2, 2, a.c_str()), 0);
  nlohmann::json j = decode(a);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["mode"], "RGB");
  EXPECT_EQ(j["sbit"], nlohmann::json({8, 8, 8}));
  EXPECT_EQ(pixels(j), (Pixels{{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {1, 2, 3}}));

  std::vector<unsigned char> grey{0, 128, 255, 0xEE, 1, 2, 3, 0xEE};
  const std::string b = freshPath("grey8.png");
  // Three grey pixels sit in 4-byte rows. An 8-bit image is written as colour type 0, with no
  // palette.
  ASSERT_EQ(Png_SaveBitmapToFile(grey.data(), 4, 8, 3, 2, b.c_str()), 0);
  j = decode(b);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["mode"], "L");
  EXPECT_EQ(j["colour_type"], 0);
  EXPECT_EQ(j["sbit"], nlohmann::json({8}));
  EXPECT_FALSE(j.contains("palette"));
  EXPECT_EQ(pixels(j), (Pixels{{0}, {128}, {255}, {1}, {2}, {3}}));
}

TEST_F(PngWriter, OneBitUsesTheBlackAndWhitePaletteWithoutSbit) {
  // Width 10: two bytes a row; 1 is white.
  std::vector<unsigned char> px{0xA5, 0x40, 0x00, 0x80};
  const std::string path = freshPath("bw.png");
  ASSERT_EQ(Png_SaveBitmapToFile(px.data(), 2, 1, 10, 2, path.c_str()), 0);
  EXPECT_TRUE(pngcheck(path).ok) << pngcheck(path).text;
  nlohmann::json j = decode(path);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["colour_type"], 3);
  EXPECT_EQ(j["bit_depth"], 1);
  EXPECT_EQ(j["palette"], nlohmann::json({0, 0, 0, 255, 255, 255}));
  EXPECT_FALSE(j.contains("sbit"));
  const std::vector<int> row0{1, 0, 1, 0, 0, 1, 0, 1, 0, 1}, row1{0, 0, 0, 0, 0, 0, 0, 0, 1, 0};
  std::vector<int> want;
  for (int v : row0) want.push_back(v);
  for (int v : row1) want.push_back(v);
  const Pixels got = pixels(j);
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i][0], want[i]) << "pixel " << i;
  // Pixel 0 holds 1 and shows white, while pixel 1 holds 0 and shows black, matching the two-entry
  // palette.
  EXPECT_EQ(j["rgb"][0], nlohmann::json({255, 255, 255}));
  EXPECT_EQ(j["rgb"][1], nlohmann::json({0, 0, 0}));
}

TEST_F(PngWriter, InterlacedFileHasTheSamePixels) {
  // Odd sizes leave the Adam7 passes with partial blocks. The counting bytes wrap, since 351 bytes
  // exceed 256.
  const int w = 13, h = 9;
  std::vector<unsigned char> src = counting(w, h, 3, 0);
  std::vector<unsigned char> px = src;
  const std::string plain = freshPath("plain.png");
  ASSERT_EQ(Png_SaveBitmapToFile(px.data(), w * 3, 24, w, h, plain.c_str()), 0);
  Png_SetParameters(1.0, 1, 96.0, 1, 0);
  px = src;
  const std::string adam = freshPath("adam7.png");
  // The caller's buffer is copied again before the second save, so both files start from the same
  // pixels.
  ASSERT_EQ(Png_SaveBitmapToFile(px.data(), w * 3, 24, w, h, adam.c_str()), 0);
  Check c = pngcheck(adam);
  EXPECT_TRUE(c.ok) << c.text;
  EXPECT_NE(c.text.find("interlaced"), std::string::npos);
  nlohmann::json a = decode(plain), b = decode(adam);
  ASSERT_FALSE(a.is_null());
  ASSERT_FALSE(b.is_null());
  EXPECT_EQ(b["interlace"], 1);
  EXPECT_EQ(pixels(a), pixels(b));
}

// Rows longer than their pixels for the reduced forms: each row is reduced at its own
// start, so the picture comes out right instead of sheared.
TEST_F(PngWriter, ReducedFormsWithRowGaps) {
  // Each 12-byte row holds two 4-byte pixels and 4 padding bytes. Every row is reduced from its
  // own start, so BGR becomes RGB.
  std::vector<unsigned char> bgrx{1, 2, 3, 0, 4, 5, 6, 0, 0xEE, 0xEE, 0xEE, 0xEE,
                                  7, 8, 9, 0, 10, 11, 12, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  const std::string a = freshPath("gap32.png");
  ASSERT_EQ(Png_SaveBitmapToFile(bgrx.data(), 12, 32, 2, 2, a.c_str()), 0);
  nlohmann::json j = decode(a);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(pixels(j), (Pixels{{3, 2, 1}, {6, 5, 4}, {9, 8, 7}, {12, 11, 10}}));

  // Each 6-byte row holds two grey and alpha pairs and 2 padding bytes.
  std::vector<unsigned char> ga{50, 1, 60, 2, 0xEE, 0xEE, 70, 3, 80, 4, 0xEE, 0xEE};
  const std::string b = freshPath("gap16.png");
  ASSERT_EQ(Png_SaveBitmapToFile(ga.data(), 6, 16, 2, 2, b.c_str()), 0);
  j = decode(b);
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(pixels(j), (Pixels{{50}, {60}, {70}, {80}}));
}

// ---------------------------------------------------------------------------------------
// Failures.

TEST_F(PngWriter, DepthsItDoesNotTakeLeaveAnEmptyFile) {
  for (int depth : {4, 15, 0, -8, 48}) {
    std::vector<unsigned char> px(64, 1);
    // The names are offset by 100 so that -8 gives a usable name.
    const std::string path = freshPath("depth" + std::to_string(depth + 100) + ".png");
    // An existing empty file afterwards shows that the file is opened before the depth is refused.
    // The buffer is left unchanged.
    EXPECT_EQ(Png_SaveBitmapToFile(px.data(), 8, depth, 4, 4, path.c_str()), 1) << depth;
    ASSERT_TRUE(exists(path)) << depth;
    EXPECT_EQ(fileSize(path), 0u) << depth;
    EXPECT_EQ(px, std::vector<unsigned char>(64, 1)) << depth;
  }
  // The file handle is released after every refused depth.
  EXPECT_EQ(pngModule.pngFile, nullptr);
}

// Geometries that do not add up are refused before a pixel is read or the file touched.
// Each buffer is exactly what the geometry claims, so a read past it would trip ASan.
TEST_F(PngWriter, GeometriesThatDoNotAddUp) {
  struct Row {
    int bytesPerRow, depth, width, height;
  };
  // The first five rows need 12, 6, 4, 2 and 2 bytes per row but are given fewer. For example, 9
  // pixels at 1 bit need 2 bytes. The next rows have zero or negative sizes. The last row, 8 bytes
  // for two 32-bit pixels, is exact.
  const Row rows[] = {
      {11, 32, 3, 2}, {5, 24, 2, 2}, {3, 16, 2, 2}, {1, 8, 2, 2},  {1, 1, 9, 2},
      {0, 24, 1, 1},  {-4, 32, 1, 1}, {4, 32, 0, 1}, {4, 32, 1, 0}, {4, 32, -1, 1},
      {4, 32, 1, -3}, {8, 32, 2, 1},  // the last one is fine: control row
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Row& r = rows[i];
    // The buffer is exactly bytes per row times height when both are positive. Otherwise it is one
    // byte, so data() stays valid.
    const std::size_t n = r.bytesPerRow > 0 && r.height > 0 ? std::size_t(r.bytesPerRow) * r.height : 1;
    std::vector<unsigned char> px(n, 9);
    const std::string path = freshPath("geom" + std::to_string(i) + ".png");
    { std::ofstream(path) << "keep"; }
    // Only the last row is expected to succeed.
    const int want = i + 1 == std::size(rows) ? 0 : 1;
    EXPECT_EQ(Png_SaveBitmapToFile(px.data(), r.bytesPerRow, r.depth, r.width, r.height, path.c_str()), want)
        << "row " << i;
    if (want == 1) {
      // "keep" is 4 bytes, so a size of 4 shows the file was never opened for writing.
      EXPECT_EQ(fileSize(path), 4u) << "row " << i << ": an existing file stays as it was";
      EXPECT_EQ(px, std::vector<unsigned char>(n, 9)) << "row " << i;
    }
  }
  // Null pixel data is refused before the path is touched, so no file is created.
  EXPECT_EQ(Png_SaveBitmapToFile(nullptr, 4, 32, 1, 1, freshPath("null.png").c_str()), 1);
  EXPECT_FALSE(exists(freshPath("null.png")));
  std::vector<unsigned char> px(4);
  EXPECT_EQ(Png_SaveBitmapToFile(px.data(), 4, 32, 1, 1, nullptr), 1);
}

TEST_F(PngWriter, FoldersThatCannotTakeTheFile) {
  std::vector<unsigned char> px{1, 2, 3};
  const std::string plainFile = freshPath("iamafile");
  { std::ofstream(plainFile) << "x"; }
  const std::string dir = freshPath("iamadir");
  std::filesystem::create_directory(dir);
  // Each path fails at opening: a missing folder, a file used as a folder, a folder as the file
  // name, an unwritable system folder, and an empty name.
  const std::string paths[] = {
      (std::filesystem::current_path() / "no-such-folder" / "x.png").string(),
      plainFile + "/x.png",   // the folder is a file
      dir,                    // the name is a folder
      "/proc/vetra-x.png",    // not writable, even for root
      "",
  };
  for (const std::string& p : paths) {
    EXPECT_EQ(Png_SaveBitmapToFile(px.data(), 3, 24, 1, 1, p.c_str()), 1) << p;
    // The file pointer is null after each failed open.
    EXPECT_EQ(pngModule.pngFile, nullptr);
  }
  // A failed save does not create the missing folder.
  EXPECT_FALSE(exists(std::filesystem::current_path() / "no-such-folder"));
}

TEST_F(PngWriter, AFullDiskIsAFailure) {
  // Every write to /dev/full fails; the save must not answer 0.
  std::vector<unsigned char> px = counting(64, 64, 3);
  // 64 by 64 RGB pixels give enough data for the library's writes to reach the device and fail.
  EXPECT_EQ(Png_SaveBitmapToFile(px.data(), 64 * 3, 24, 64, 64, "/dev/full"), 1);
  EXPECT_EQ(pngModule.pngFile, nullptr);
  // After the failure, the row table is freed as well as the file.
  EXPECT_EQ(pngModule.pngRowTable, nullptr);
}

TEST_F(PngWriter, ALibraryErrorComesBackThroughTheRecoveryPoint) {
  // Wider than the library's one-million-pixel limit: it refuses the header.
  const int w = 1'000'001;
  // 4,000,004 bytes, which still fits an int for bytes per row.
  std::vector<unsigned char> px(static_cast<std::size_t>(w) * 4, 5);
  const std::string path = freshPath("toowide.png");
  EXPECT_EQ(Png_SaveBitmapToFile(px.data(), w * 4, 32, w, 1, path.c_str()), 1);
  // The file exists because it is opened before the library refuses the header.
  EXPECT_TRUE(exists(path));
  EXPECT_EQ(pngModule.pngFile, nullptr);
  EXPECT_EQ(pngModule.pngRowTable, nullptr);
  EXPECT_EQ(px[0], 5);  // the first pixel's blue byte ...
  EXPECT_EQ(px[2], 5);  // ... reduced buffer stays reduced (all bytes equal here)

  // A gamma the library cannot express fails the same way; the next save works again.
  Png_SetParameters(-1.0, 0, 96.0, 1, 0);
  std::vector<unsigned char> one{1, 2, 3};
  EXPECT_EQ(Png_SaveBitmapToFile(one.data(), 3, 24, 1, 1, freshPath("badgamma.png").c_str()), 1);
  Png_SetParameters(1.0, 0, 96.0, 1, 0);
  // After two failures in a row, the next save with valid settings still succeeds.
  EXPECT_EQ(Png_SaveBitmapToFile(one.data(), 3, 24, 1, 1, freshPath("goodagain.png").c_str()), 0);
}

TEST_F(PngWriter, ResolutionsOutsideTheChunkRangeAreClamped) {
  // 1e12 per centimetre is clamped to the largest value pHYs can hold, 2147483647. A negative
  // resolution is clamped to 0.
  Png_SetParameters(1.0, 0, 1e12, 1, 0);
  nlohmann::json j = saveTiny("hugeres.png");
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["phys"], nlohmann::json({2147483647, 2147483647, 1}));
  Png_SetParameters(1.0, 0, -5.0, 1, 0);
  j = saveTiny("negres.png");
  ASSERT_FALSE(j.is_null());
  EXPECT_EQ(j["phys"], nlohmann::json({0, 0, 1}));
}
