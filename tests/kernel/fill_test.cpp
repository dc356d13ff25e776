// Polygon fill: even-odd rule on pixel centres.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel_test_support.h"

namespace {

// In the world start_raster sets up, whole coordinates fall on pixel centres. The slanted edge
// crosses row y at x = 8 - 2y, and a centre lying on the right edge stays out: row 1 has its edge
// at 6 and fills pixels 0 to 5.
TEST(Fill, TriangleCoversThePixelCentresInside) {
  std::vector<uint8_t> block;
  start_raster(&block, 9, 5);
  const float x[] = {0, 8, 0};
  const float y[] = {0, 0, 4};
  gk_fill_polygon(x, y, 3, 1);
  EXPECT_EQ(picture(), rows({"########.",
                             "######...",
                             "####.....",
                             "##.......",
                             "........."}));
}

TEST(Fill, EvenOddLeavesTheDoublyEnclosedHoleInEitherWinding) {
  // Both rectangles form one point list. The step from (0,0) to (2,2) and the closing edge back
  // run along the same line, so their crossings cancel. A row through the hole meets edges at 0,
  // 2, 6 and 8 and is filled between the first and the last pair.
  const float x[] = {0, 8, 8, 0, 0, 2, 6, 6, 2, 2};
  const float y[] = {0, 0, 6, 6, 0, 2, 2, 4, 4, 2};
  const std::string ring = rows({"########", "########", "##....##", "##....##", "########", "########"});
  for (int reversed = 0; reversed < 2; ++reversed) {
    std::vector<float> px(x, x + 10), py(y, y + 10);
    if (reversed) {
      std::reverse(px.begin(), px.end());
      std::reverse(py.begin(), py.end());
    }
    std::vector<uint8_t> block;
    start_raster(&block, 8, 6);
    gk_set_world(0, 0, 8, 6);
    gk_fill_polygon(px.data(), py.data(), 10, 1);
    EXPECT_EQ(picture(), ring) << (reversed ? "reversed" : "forward");
  }
}

TEST(Fill, SharedEdgesAreFilledOnce) {
  // Two triangles sharing a diagonal, filled in colours 1 and 2: every pixel
  // of the square is taken by exactly one of them.
  std::vector<uint8_t> block;
  start_raster(&block, 6, 6, 3);
  gk_set_world(0, 0, 6, 6);
  const float ax[] = {0, 6, 6}, ay[] = {0, 0, 6};
  const float bx[] = {0, 6, 0}, by[] = {0, 6, 6};
  gk_fill_polygon(ax, ay, 3, 1);
  gk_fill_polygon(bx, by, 3, 2);
  // Kept for comparison with the opposite drawing order: a pixel taken by both triangles would
  // show the later colour and differ.
  std::vector<uint8_t> first = block;
  start_raster(&block, 6, 6, 3);
  gk_set_world(0, 0, 6, 6);
  gk_fill_polygon(bx, by, 3, 2);
  gk_fill_polygon(ax, ay, 3, 1);
  EXPECT_EQ(block, first) << picture();
  // World y runs upwards, so the top row has its centres at y = 5.5. Pixel 5, centred on the
  // diagonal, goes to colour 1, the triangle that has the diagonal as its left edge.
  EXPECT_EQ(picture(), rows({"222221", "222211", "222111", "221111", "211111", "111111"}));
}

TEST(Fill, TooFewPointsOrBadPointsFillNothing) {
  const float x[] = {0, 3, 3, NAN};
  const float y[] = {0, 0, 2, 1};
  for (int n : {0, 1, 2}) {
    std::vector<uint8_t> block;
    start_raster(&block, 4, 3);
    gk_fill_polygon(x, y, n, 1);
    EXPECT_EQ(picture(), rows({"....", "....", "...."})) << n << " points";
    EXPECT_EQ(take_error(), GK_ERR_NONE) << n << " points";
  }
  std::vector<uint8_t> block;
  start_raster(&block, 4, 3);
  // The first three points alone would make a valid triangle, so the empty picture shows that one
  // NaN point drops the whole polygon.
  gk_fill_polygon(x, y, 4, 1);
  EXPECT_EQ(picture(), rows({"....", "....", "...."})) << "a NaN point";
}

TEST(Fill, HugePolygonFillsTheWholeRaster) {
  std::vector<uint8_t> block;
  start_raster(&block, 5, 2);
  gk_set_world(0, 0, 5, 2);
  // These coordinates are far beyond the range of an int, where a direct conversion is undefined,
  // so spans must be limited to the raster first.
  const float x[] = {-1e30f, 1e30f, 0};
  const float y[] = {-1e30f, -1e30f, 1e30f};
  gk_fill_polygon(x, y, 3, 1);
  EXPECT_EQ(picture(), rows({"#####", "#####"}));
}

TEST(Fill, FillColourIsClampedToTheDepth) {
  std::vector<uint8_t> block;
  start_raster(&block, 3, 1, 3);
  gk_set_world(0, 0, 3, 1);
  const float x[] = {0, 3, 3, 0};
  const float y[] = {-1, -1, 1, 1};
  // Colour 7 is above the raster's highest, 3. The call reports the error and still fills, using
  // 3.
  gk_fill_polygon(x, y, 4, 7);
  EXPECT_EQ(take_error(), GK_ERR_PARAMETER);
  EXPECT_EQ(picture(), rows({"333"}));
}

}  // namespace
