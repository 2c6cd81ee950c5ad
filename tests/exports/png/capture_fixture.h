// A small panel loaded through the test backend, for capture tests.
#pragma once

#include "exports/png.h"
#include "platform/ui/bitmap.h"
#include "platform/ui/core.h"
#include "../../support/test_backend.h"

#include <gtest/gtest.h>

#include <vector>

namespace pngtest {

// Panel 1 is 24 by 16. Button 5 covers rows 2 to 5 and columns 3 to 8. Numeric 9 covers rows 9 to
// 13 and columns 12 to 21, a 10 by 5 rectangle. The capture tests check these sizes and positions
// in the decoded files.
inline constexpr const char* kPanelJson = R"({
  "panels": [ { "id": 1, "title": "Capture", "width": 24, "height": 16,
    "controls": [
      { "id": 5, "kind": "button", "label": "Go", "top": 2, "left": 3, "width": 6, "height": 4 },
      { "id": 9, "kind": "numeric", "label": "N", "top": 9, "left": 12, "width": 10, "height": 5,
        "dataType": "int", "value": 0 } ] } ],
  "menubars": []
})";

// The tests compare popup text with these strings in full, so a change in the wording must be made
// here as well.
inline const char* const kFormatRefusal =
    "SaveAsPng can handle only 16/24 or 32 bits colors.\n"
    "Change you color setting with [Control Panel][Display][Settings][Colors]\n"
    "Sorry...";
inline const char* const kMaskRefusal = "SaveAsPng can handle only unmasked 24-bits bitmaps.\nSorry...";

class PngCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    // The module and bitmap state are cleared first. The backend is installed before the resource
    // fixture is written and the panel is loaded, so LoadPanel reads this panel through the test
    // backend.
    resetPngModule();
    vp::resetBitmaps();
    ui = &vt::installTestBackend();
    vt::writeResourceFixture(kPanelJson);
    panel = LoadPanel(0, "Vetra.uir", 1);
    ASSERT_GT(panel, 0);
  }
  void TearDown() override {
    // This holds only if every capture made during the test, including the one taken by
    // platformPixels, has been discarded again.
    EXPECT_EQ(vp::bitmapCount(), 0) << "every capture is discarded";
    resetPngModule();
    vp::resetUserInterface();
  }

  // What the platform itself captures, as the red, green, blue pixels a file should hold.
  std::vector<std::vector<int>> platformPixels(int control) {
    int bmp = 0;
    const int got = control == 0
                        ? GetPanelDisplayBitmap(panel, 0, MakeRect(0, 0, -1, -1), &bmp)
                        : GetCtrlDisplayBitmap(panel, control, 0, &bmp);
    EXPECT_EQ(got, 0);
    int bpr = 0, depth = 0, w = 0, h = 0;
    // The first call asks only for the sizes, so the buffer can be sized bpr times h before the
    // second call fills it with the pixel bits.
    GetBitmapData(bmp, &bpr, &depth, &w, &h, nullptr, nullptr, nullptr);
    std::vector<unsigned char> bits(static_cast<std::size_t>(bpr) * h);
    GetBitmapData(bmp, nullptr, nullptr, nullptr, nullptr, nullptr, bits.data(), nullptr);
    DiscardBitmap(bmp);
    std::vector<std::vector<int>> out;
    // Each pixel is read as four bytes in the order blue, green, red, spare, with rows taken back
    // to back and bpr ignored. For example, bytes {10, 20, 30, x} become {30, 20, 10}.
    for (int i = 0; i < w * h; ++i) out.push_back({bits[i * 4 + 2], bits[i * 4 + 1], bits[i * 4]});
    return out;
  }

  vt::TestBackend* ui = nullptr;
  int panel = 0;
};

}  // namespace pngtest
