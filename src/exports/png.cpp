// The PNG writer over libpng: module settings, the ten text slots, and the save.
//
// libpng reports errors by longjmp to the point set with setjmp on its write structure.
// The function that sets that point (saveWithRecovery) keeps no C++ object with a
// destructor alive, and what its recovery branch reads after the jump is either volatile
// or module data (the open file and the row table), so nothing it relies on is clobbered.
#include "exports/png.h"

#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

PngModule pngModule;

namespace {

constexpr int slotCount = 10;
constexpr std::array<const char*, slotCount> slotKeywords = {
    "Title",    "Author",     "Description", "Copyright", "CreationTime",
    "Software", "Disclaimer", "Warning",     "Source",    "Comment"};

void setSlotText(int slot, const char* text, int compress) {
  png_text& s = pngModule.pngTextSlots[static_cast<std::size_t>(slot)];
  s.compression = compress != 0 ? PNG_TEXT_COMPRESSION_zTXt : PNG_TEXT_COMPRESSION_NONE;
  if (text == nullptr || text[0] == '\0') {
    s.key = nullptr;  // the old copy stays until the slot's next text replaces it
    return;
  }
  const std::size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(std::malloc(n));
  if (copy == nullptr) {
    // No room for the new text: better no chunk than a stale one under this keyword.
    s.key = nullptr;
    return;
  }
  std::memcpy(copy, text, n);
  std::free(s.text);
  s.text = copy;
  s.key = const_cast<char*>(slotKeywords[static_cast<std::size_t>(slot)]);
}

// Smallest row, in bytes, that holds `width` pixels of `depth`; 0 for depths not written.
long long minimumRowBytes(int depth, int width) {
  switch (depth) {
    case 1: return (static_cast<long long>(width) + 7) / 8;
    case 8: return width;
    case 16: return 2LL * width;
    case 24: return 3LL * width;
    case 32: return 4LL * width;
    default: return 0;
  }
}

// A geometry the save may read: a buffer, positive sizes, rows that hold their pixels.
// Depths the writer does not take pass here; the save itself refuses them.
bool geometryUsable(const unsigned char* pixels, int bytesPerRow, int depth, int width,
                    int height) {
  if (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32) return true;
  const long long need = minimumRowBytes(depth, width);
  return pixels != nullptr && width > 0 && height > 0 && bytesPerRow > 0 && bytesPerRow >= need;
}

// 16-bit grey+alpha to 8-bit grey, in place. Rows are taken at their own starts, so rows
// longer than their pixels come out right too; packed rows give the plain one-run result.
// Every output byte lies at or before the input byte it comes from, so a forward pass
// never overwrites input it still needs.
void reduce16to8(unsigned char* px, int& bytesPerRow, int width, int height) {
  const std::size_t inRow = static_cast<std::size_t>(bytesPerRow);
  const std::size_t outRow = inRow / 2;
  for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
    const unsigned char* in = px + r * inRow;
    unsigned char* out = px + r * outRow;
    for (int c = 0; c < width; ++c) out[c] = in[2 * c];
  }
  bytesPerRow = static_cast<int>(outRow);
}

// 32-bit blue, green, red, unused to 24-bit red, green, blue, in place (same reasoning).
// The first pixels' output overlaps their own input: all three bytes are read first.
void reduce32to24(unsigned char* px, int& bytesPerRow, int width, int height) {
  const std::size_t inRow = static_cast<std::size_t>(bytesPerRow);
  const std::size_t outRow = (3 * inRow) / 4;
  for (std::size_t r = 0; r < static_cast<std::size_t>(height); ++r) {
    const unsigned char* in = px + r * inRow;
    unsigned char* out = px + r * outRow;
    for (int c = 0; c < width; ++c) {
      const unsigned char b = in[4 * c], g = in[4 * c + 1], red = in[4 * c + 2];
      out[3 * c] = red;
      out[3 * c + 1] = g;
      out[3 * c + 2] = b;
    }
  }
  bytesPerRow = static_cast<int>(outRow);
}

// pHYs holds 31-bit whole numbers; out-of-range settings are clamped, never cast blindly.
// The fraction is cut off, except the hair by which a resolution with decimals times 100
// misses its whole number in binary (37.8 x 100 is 3779.9999999999995): that is 3780.
png_uint_32 pixelsPerMetreField(double ppm) {
  if (!(ppm > 0)) return 0;  // also NaN
  if (ppm >= static_cast<double>(PNG_UINT_31_MAX)) return PNG_UINT_31_MAX;
  const double whole = std::round(ppm);
  if (std::fabs(ppm - whole) < 1e-6) return static_cast<png_uint_32>(whole);
  return static_cast<png_uint_32>(ppm);
}

// Closes the save's file; false when the close showed that data did not reach the disk.
bool closeFile() {
  if (pngModule.pngFile == nullptr) return true;
  const bool ok = std::ferror(pngModule.pngFile) == 0;
  const bool closed = std::fclose(pngModule.pngFile) == 0;
  pngModule.pngFile = nullptr;
  return ok && closed;
}

struct SaveArgs {
  unsigned char* pixels;
  int bytesPerRow, depth, width, height;
};

// Steps from handing over the file to the end of the image. Runs under the recovery point.
int writeSteps(png_structp png, png_infop info, SaveArgs a) {
  png_init_io(png, pngModule.pngFile);
  png_set_write_status_fn(png, nullptr);
  png_set_oFFs(png, info, 0, 0, PNG_OFFSET_PIXEL);

  int bitDepth = 8, colourType = 0;
  png_color_8 sig{};
  switch (a.depth) {
    case 1:
      bitDepth = 1;
      colourType = PNG_COLOR_TYPE_PALETTE;
      sig.gray = 1;
      break;
    case 8:
      colourType = PNG_COLOR_TYPE_GRAY;
      sig.gray = 8;
      break;
    case 16:
      if (pngModule.pngKeepAlpha != 0) {
        colourType = PNG_COLOR_TYPE_GRAY_ALPHA;
        sig.gray = 8;
        sig.alpha = 8;
      } else {
        reduce16to8(a.pixels, a.bytesPerRow, a.width, a.height);
        a.depth = 8;
        colourType = PNG_COLOR_TYPE_GRAY;
        sig.gray = 8;
      }
      break;
    case 24:
      colourType = PNG_COLOR_TYPE_RGB;
      sig.red = sig.green = sig.blue = 8;
      break;
    case 32:
      sig.red = sig.green = sig.blue = 8;
      if (pngModule.pngKeepAlpha != 0) {
        colourType = PNG_COLOR_TYPE_RGB_ALPHA;
        sig.alpha = 8;
      } else {
        reduce32to24(a.pixels, a.bytesPerRow, a.width, a.height);
        a.depth = 24;
        colourType = PNG_COLOR_TYPE_RGB;
      }
      break;
    default: {
      png_destroy_write_struct(&png, &info);
      closeFile();
      return 1;
    }
  }

  png_set_sBIT(png, info, &sig);  // a palette image's sBIT is refused by a dropped warning
  png_set_compression_level(png, pngModule.pngCompressionLevel);
  png_set_gAMA(png, info, pngModule.pngGamma);
  png_set_IHDR(png, info, static_cast<png_uint_32>(a.width), static_cast<png_uint_32>(a.height),
               bitDepth, colourType,
               pngModule.pngInterlace != 0 ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  if (a.depth == 1) png_set_PLTE(png, info, pngModule.pngBwPalette.data(), 2);
  const png_uint_32 ppm = pixelsPerMetreField(pngModule.pngPixelsPerMetre);
  png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  Png_BuildTextList();
  if (pngModule.pngTextCount > 0)
    png_set_text(png, info, pngModule.pngTextList.data(), pngModule.pngTextCount);
  png_write_info(png, info);

  pngModule.pngRowTable = static_cast<png_bytep*>(
      std::calloc(static_cast<std::size_t>(a.height), sizeof(png_bytep)));
  if (pngModule.pngRowTable == nullptr) png_error(png, "no memory for the row table");
  for (std::size_t i = 0; i < static_cast<std::size_t>(a.height); ++i)
    pngModule.pngRowTable[i] = a.pixels + i * static_cast<std::size_t>(a.bytesPerRow);

  png_write_image(png, pngModule.pngRowTable);
  std::free(pngModule.pngRowTable);
  pngModule.pngRowTable = nullptr;
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return closeFile() ? 0 : 1;
}

int saveWithRecovery(png_structp png, png_infop info, const SaveArgs& args) {
  png_structp volatile keptPng = png;
  png_infop volatile keptInfo = info;
  if (setjmp(png_jmpbuf(png))) {
    png_structp p = keptPng;
    png_infop i = keptInfo;
    png_destroy_write_struct(&p, &i);
    std::free(pngModule.pngRowTable);
    pngModule.pngRowTable = nullptr;
    closeFile();
    return 1;
  }
  return writeSteps(png, info, args);
}

}  // namespace

void resetPngModule() {
  for (png_text& s : pngModule.pngTextSlots) std::free(s.text);
  std::free(pngModule.pngRowTable);
  if (pngModule.pngFile != nullptr) std::fclose(pngModule.pngFile);
  pngModule = PngModule{};
}

void Png_SetParameters(double gamma, int interlace, double resolution, int compressionLevel,
                       int keepAlpha) {
  pngModule.pngGamma = gamma == 0 ? 0.5 : gamma;
  pngModule.pngInterlace = interlace;
  pngModule.pngPixelsPerMetre = resolution == 0 ? 2800.0 : resolution * 100.0;
  pngModule.pngCompressionLevel =
      compressionLevel >= 0 && compressionLevel <= 9 ? compressionLevel : -1;
  pngModule.pngKeepAlpha = keepAlpha;
}

void Png_SetTextTitle(const char* text, int compress) { setSlotText(0, text, compress); }
void Png_SetTextAuthor(const char* text, int compress) { setSlotText(1, text, compress); }
void Png_SetTextDescription(const char* text, int compress) { setSlotText(2, text, compress); }
void Png_SetTextCopyright(const char* text, int compress) { setSlotText(3, text, compress); }
void Png_SetTextCreationTime(const char* text, int compress) { setSlotText(4, text, compress); }
void Png_SetTextSoftware(const char* text, int compress) { setSlotText(5, text, compress); }
void Png_SetTextDisclaimer(const char* text, int compress) { setSlotText(6, text, compress); }
void Png_SetTextWarning(const char* text, int compress) { setSlotText(7, text, compress); }
void Png_SetTextSource(const char* text, int compress) { setSlotText(8, text, compress); }
void Png_SetTextComment(const char* text, int compress) { setSlotText(9, text, compress); }

void Png_BuildTextList() {
  pngModule.pngTextCount = 0;
  for (const png_text& s : pngModule.pngTextSlots) {
    if (s.key == nullptr) continue;
    png_text& e = pngModule.pngTextList[static_cast<std::size_t>(pngModule.pngTextCount)];
    e.key = s.key;
    e.text = s.text;
    e.compression = s.compression;
    ++pngModule.pngTextCount;
  }
}

// No-op on purpose: a warning of the library never stops a save.
void user_warning_fn(png_structp, png_const_charp) {}
// No-op on purpose: no save hands it to the library, which keeps its own error handling.
void user_error_fn(png_structp, png_const_charp) {}

int Png_SaveBitmapToFile(unsigned char* pixels, int bytesPerRow, int depth, int width,
                         int height, const char* fileName) {
  // A geometry that does not add up is refused before the file is touched.
  if (fileName == nullptr || !geometryUsable(pixels, bytesPerRow, depth, width, height))
    return 1;

  pngModule.pngFile = std::fopen(fileName, "wb");
  if (pngModule.pngFile == nullptr) return 1;

  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, user_warning_fn);
  if (png == nullptr) {
    closeFile();
    return 1;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    closeFile();
    return 1;
  }
  return saveWithRecovery(png, info, SaveArgs{pixels, bytesPerRow, depth, width, height});
}
