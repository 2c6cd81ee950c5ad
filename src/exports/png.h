// The PNG module: writes a buffer of 1-, 8-, 16-, 24- or 32-bit pixels as a PNG file through
// libpng, with a few settings that hold for every file (gamma, resolution, interlacing,
// alpha, compression level) and ten fixed text slots that become tEXt or zTXt chunks.
// Also the capture of a panel or control into a file and two pixel reductions.
//
// Every save answers 0 (file written) or 1 (failed) and shows nothing; the caller reports.
#pragma once

#include <png.h>

#include <array>
#include <cstdio>

// Module data: settings, text slots and the per-save file, one instance.
struct PngModule {
  double pngGamma = 0.5;                            // gAMA
  double pngPixelsPerMetre = 2834.6456692913384;    // pHYs, both axes (72 per inch)
  int pngInterlace = 0;                             // nonzero: Adam7
  int pngKeepAlpha = 0;                             // nonzero: alpha of 16/32-bit input kept
  int pngCompressionLevel = -1;                     // zlib level; -1 the library's default

  // Slot i is enabled exactly when its key is set; text is the module's own heap copy.
  std::array<png_text, 10> pngTextSlots{};
  // Rebuilt from the enabled slots at every save; points into the slots, owns nothing.
  std::array<png_text, 10> pngTextList{};
  int pngTextCount = 0;

  std::array<png_color, 2> pngBwPalette{{{0, 0, 0}, {255, 255, 255}}};  // 0 black, 1 white

  FILE* pngFile = nullptr;           // open only during one save
  png_bytep* pngRowTable = nullptr;  // row pointers of the save under way
};
extern PngModule pngModule;

// Tests: frees the text copies and brings every setting back to its start value.
void resetPngModule();

// gamma 0 -> 0.5; resolution in pixels per centimetre (0 -> 28); level outside 0..9 -> -1.
void Png_SetParameters(double gamma, int interlace, double resolution, int compressionLevel,
                       int keepAlpha);

// A null or empty text disables the slot; compress nonzero makes it a zTXt chunk.
void Png_SetTextTitle(const char* text, int compress);
void Png_SetTextAuthor(const char* text, int compress);
void Png_SetTextDescription(const char* text, int compress);
void Png_SetTextCopyright(const char* text, int compress);
void Png_SetTextCreationTime(const char* text, int compress);
void Png_SetTextSoftware(const char* text, int compress);
void Png_SetTextDisclaimer(const char* text, int compress);
void Png_SetTextWarning(const char* text, int compress);
void Png_SetTextSource(const char* text, int compress);
void Png_SetTextComment(const char* text, int compress);

// Writes height rows of the buffer (top row first, bytesPerRow apart) to fileName. 16- and
// 32-bit input with the alpha dropped is reduced in place to 8 and 24 bits first: the
// buffer is left reduced. Returns 0 written, 1 failed.
int Png_SaveBitmapToFile(unsigned char* pixels, int bytesPerRow, int depth, int width,
                         int height, const char* fileName);

// libpng callbacks.
// No-op on purpose: both drop what they are given; the library's warnings never stop a
// save, and no save hands the error callback to the library.
void user_warning_fn(png_structp png, png_const_charp message);
void user_error_fn(png_structp png, png_const_charp message);

// Rebuilds pngTextList / pngTextCount from the enabled slots, in slot order.
void Png_BuildTextList();

// ---- capture and reductions

// Captures the panel (control 0) or one control without its label and saves it.
// Refuses colour-table, below-16-bit and masked images with a popup. 0 written, 1 not.
int Png_SavePanelControlToFile(int panel, int control, const char* fileName);

// Steps after the capture: takes over `bitmap` (always discarded) and saves its pixels.
int pngSaveCapturedBitmap(int bitmap, const char* fileName);

// Pixels of bytesPerPixel (2 or more) bytes, rows back to back; each uses its byte 1.
// To 1 bit a pixel, (width + 7) / 8 bytes a row, set when byte 1 >= threshold.
void Png_CopyRGBtoBW(unsigned char* destination, const unsigned char* source, int bytesPerPixel,
                     int width, int height, int threshold);
// To one byte a pixel.
void Png_CopyRGBtoGray(unsigned char* destination, const unsigned char* source, int count,
                       int bytesPerPixel);
