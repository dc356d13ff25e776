// The print view (default, extent and stored views; fitted and to scale)
// and the page tiling.
#include <gtest/gtest.h>

#include "config/config.h"
#include "drawing/drawing.h"
#include "print/print.h"
#include "print_test_util.h"
#include "render/render.h"
#include "support/support.h"

namespace {

using ViewTest = PrintTest;

// An 8 x 10 inch portrait sheet: 960 x 720 dots at 120 x 72 dpi.
void portrait_sheet() {
  prt.orientation = 0;
  prt.xmax = 960;
  prt.ymax = 720;
  prt.xdpi = 120;
  prt.ydpi = 72;
  // Has to follow the changes to prt, as it works out values that depend on them.
  set_viewdep_params();
}

Box box(float xmin, float ymin, float xmax, float ymax) { return Box{xmin, ymin, xmax, ymax}; }

// The edges are floats that went through several calculations, so they are compared within a
// tolerance.
void expect_box(const Box& got, const Box& want, const char* what) {
  EXPECT_NEAR(got.xmin, want.xmin, 1e-4) << what;
  EXPECT_NEAR(got.ymin, want.ymin, 1e-4) << what;
  EXPECT_NEAR(got.xmax, want.xmax, 1e-4) << what;
  EXPECT_NEAR(got.ymax, want.ymax, 1e-4) << what;
}

// Sheet counts are rounded up and the sheets centred on the wanted view. A view from 1 to 5 has
// its centre at 3, so a sheet 8 wide runs from -1 to 7. At 2.01 sheets the width is 16.08, which
// takes 3 sheets or 24 units; around the centre 8.04 that is -3.96 to 20.04.
TEST_F(ViewTest, ToScaleCountsWholeSheets) {
  struct Case {
    const char* what;
    Box wanted;
    int xpages, ypages;
    Box print;
  } cases[] = {
      {"exactly one sheet", box(0, 0, 8, 10), 1, 1, box(0, 0, 8, 10)},
      {"inside one sheet, centred", box(1, 1, 5, 5), 1, 1, box(-1, -2, 7, 8)},
      {"2.01 sheets across", box(0, 0, 8 * 2.01f, 10), 3, 1, box(-3.96f, 0, 20.04f, 10)},
      {"just over one sheet up", box(0, 0, 8, 10.001f), 1, 2, box(0, -4.9995f, 8, 15.0005f)},
  };
  portrait_sheet();
  prt.to_scale = 1;
  for (const Case& c : cases) {
    // Starting from 7, a count that adjust_view failed to set would show up.
    prt.xpages = prt.ypages = 7;
    Box out;
    EXPECT_EQ(adjust_view(&c.wanted, &out), 1) << c.what;
    EXPECT_EQ(prt.xpages, c.xpages) << c.what;
    EXPECT_EQ(prt.ypages, c.ypages) << c.what;
    expect_box(out, c.print, c.what);
  }
}

TEST_F(ViewTest, ToScaleFollowsTheDrawingScale) {
  portrait_sheet();
  prt.to_scale = 1;
  drawing_header.drawing_scale = 0.5f;  // a unit is half an inch: a sheet is 16 x 20 units
  Box in = box(0, 0, 16, 20), out;
  adjust_view(&in, &out);
  EXPECT_EQ(prt.xpages, 1);
  EXPECT_EQ(prt.ypages, 1);
  expect_box(out, in, "16 x 20 units at half an inch");
}

// One side of the view decides and the other follows from the paper. A width of 100 needs a height
// of 100 x 1.25 = 125, so 62.5 each way from the centre; a height of 100 needs a width of 100 /
// 1.25 = 80, so 40 each way. The larger of the two margins is applied to both axes, which keeps
// the proportions.
TEST_F(ViewTest, FittedKeepsThePaperProportions) {
  portrait_sheet();  // 8 x 10 inches: height over width 1.25
  prt.to_scale = 0;
  // A dot of paper on every side: the wanted size over 958 of 960 dots
  // across, or 718 of 720 down, whichever leaves more.
  const double margin = 720.0 / 718.0;
  Box wide = box(0, 0, 100, 1), tall = box(0, 0, 1, 100), out;
  adjust_view(&wide, &out);
  expect_box(out, box(static_cast<float>(50 - 50 * margin), static_cast<float>(0.5 - 62.5 * margin),
                      static_cast<float>(50 + 50 * margin), static_cast<float>(0.5 + 62.5 * margin)),
             "a wide view keeps its width");
  adjust_view(&tall, &out);
  expect_box(out, box(static_cast<float>(0.5 - 40 * margin), static_cast<float>(50 - 50 * margin),
                      static_cast<float>(0.5 + 40 * margin), static_cast<float>(50 + 50 * margin)),
             "a tall view keeps its height");
  // Height over width is now 10 / 16 = 0.625, so a width of 100 goes with a height of 62.5, or
  // 31.25 each way.
  prt.xpages = 2;  // two sheets across: 16 x 10 inches
  set_viewdep_params();
  adjust_view(&wide, &out);
  expect_box(out, box(static_cast<float>(50 - 50 * margin), static_cast<float>(0.5 - 31.25 * margin),
                      static_cast<float>(50 + 50 * margin), static_cast<float>(0.5 + 31.25 * margin)),
             "two sheets across");
  EXPECT_EQ(prt.xpages, 2);
}

TEST_F(ViewTest, DefaultViewIsTheDrawingLimits) {
  portrait_sheet();
  prt.to_scale = 1;
  view = VIEW_DEFAULT;
  // These limits are 8 x 10 units, exactly one sheet, so the view comes back unchanged. The cull
  // window then reaches 1.5 x 8 = 12 units further to the sides and 1.5 x 10 = 15 up and down.
  drawing_header.drawing_limits = box(2, 3, 10, 13);
  Box out;
  ASSERT_EQ(calc_view(&out), 1);
  expect_box(out, box(2, 3, 10, 13), "default view");
  // The cull window: 1.5 view sizes around the view.
  EXPECT_FLOAT_EQ(cull_window.x_from, 2 - 12.0f);
  EXPECT_FLOAT_EQ(cull_window.x_to, 10 + 12.0f);
  EXPECT_FLOAT_EQ(cull_window.y_from, 3 - 15.0f);
  EXPECT_FLOAT_EQ(cull_window.y_to, 13 + 15.0f);
}

TEST_F(ViewTest, ExtentViewOfALineStandingUpright) {
  portrait_sheet();
  view = VIEW_EXTENT;
  add_line(2, 0, 2, 5);
  Box out;
  ASSERT_EQ(calc_view(&out), 1) << "a vertical line has an empty x range but is printable";
  // 2 dots of margin on 720 dots of height: 5 x 2 / 720 each way.
  const float margin = 5.0f * 2 / 720;
  // The extent gets its own margin first, and the fit to the paper then adds the factor 720 / 718.
  // The width comes from the height alone, at 8 / 10 = 0.8.
  EXPECT_NEAR(out.ymax - out.ymin, (5 + 2 * margin) * 720 / 718, 1e-4);
  EXPECT_NEAR((out.xmax - out.xmin) / (out.ymax - out.ymin), 0.8, 1e-5);
  EXPECT_EQ(errors(), "");
}

// An empty drawing has no extent, and calc_view returns 0 without a message, unlike a default view
// of no size.
TEST_F(ViewTest, ExtentViewOfNothingPrintsNothingSilently) {
  portrait_sheet();
  view = VIEW_EXTENT;
  Box out;
  EXPECT_EQ(calc_view(&out), 0);
  EXPECT_EQ(errors(), "");
}

// The message pads the number to two places, hence the space before 3 but not before 16 or -3. A
// rejected view is replaced by view_fallback, so both are set anew for each case.
TEST_F(ViewTest, InvalidViewsAreNamedAndFallBack) {
  struct Case {
    int view;
    const char* message;
  } cases[] = {
      {3, " View # 3 is not valid.\n"},   // stored view 3 is empty
      {16, " View #16 is not valid.\n"},  // past the table
      {-3, " View #-3 is not valid.\n"},
  };
  portrait_sheet();
  for (const Case& c : cases) {
    view = static_cast<int16_t>(c.view);
    view_fallback = VIEW_DEFAULT;
    Box out;
    EXPECT_EQ(calc_view(&out), 0) << "view " << c.view;
    EXPECT_EQ(errors(), c.message) << "view " << c.view;
    EXPECT_EQ(view, VIEW_DEFAULT) << "view " << c.view;
  }
}

TEST_F(ViewTest, StoredViewWithOneEmptyRangeIsValid) {
  portrait_sheet();
  // The x range is empty but y spans 5 units; one range with a size is enough for a valid view.
  drawing_globals.views[5] = box(1, 1, 1, 6);
  view = 5;
  Box out;
  EXPECT_EQ(calc_view(&out), 1);
  EXPECT_NEAR(out.ymax - out.ymin, 5.0 * 720 / 718, 1e-5);
}

// Here both ranges are empty, so there is nothing to derive a scale from.
TEST_F(ViewTest, AViewOfNoSizeStopsWithAMessage) {
  portrait_sheet();
  view = VIEW_DEFAULT;
  drawing_header.drawing_limits = box(0, 0, 0, 0);
  Box out;
  EXPECT_EQ(calc_view(&out), 0);
  EXPECT_EQ(errors(), " Default view is not valid.\n");
}

// 99.5 sheets round up to 100 and are refused, while exactly 99 is still accepted.
TEST_F(ViewTest, ToScaleRefusesMoreThan99Sheets) {
  portrait_sheet();
  prt.to_scale = 1;
  view = VIEW_DEFAULT;
  drawing_header.drawing_limits = box(0, 0, 8 * 99.5f, 10);
  Box out;
  EXPECT_EQ(calc_view(&out), 0);
  EXPECT_EQ(errors(), "!!!! The view needs more than 99 pages across or up at this scale.\n");
  drawing_header.drawing_limits = box(0, 0, 8 * 99, 10);
  EXPECT_EQ(calc_view(&out), 1);
  EXPECT_EQ(prt.xpages, 99);
}

// The view is split evenly, 30 / 3 = 10 by 20 / 2 = 10 units a page. Indexes count from 0, so page
// (2, 1) covers x from 20 to 30 and y from 10 to 20.
TEST_F(ViewTest, PagesRunFromTheLeftAndFromTheBottom) {
  prt.xpages = 3;
  prt.ypages = 2;
  const Box view_box = box(0, 0, 30, 20);
  const PageBounds first = page_bounds(view_box, 0, 0);
  const PageBounds above = page_bounds(view_box, 0, 1);
  const PageBounds last = page_bounds(view_box, 2, 1);
  EXPECT_DOUBLE_EQ(first.pxmin, 0);
  EXPECT_DOUBLE_EQ(first.pymin, 0);
  EXPECT_DOUBLE_EQ(first.pxmax, 10);
  EXPECT_DOUBLE_EQ(first.pymax, 10);
  EXPECT_DOUBLE_EQ(above.pymin, 10);
  EXPECT_DOUBLE_EQ(last.pxmin, 20);
  EXPECT_DOUBLE_EQ(last.pymax, 20);
}

TEST_F(ViewTest, PageWindowSetsTheSixteenth) {
  drawing_header.drawing_scale = 0.25f;
  set_page_window(1, 2, 3, 4);
  EXPECT_FLOAT_EQ(wxmin, 1);
  EXPECT_FLOAT_EQ(wymax, 4);
  EXPECT_DOUBLE_EQ(sixteenth, 0.25);
}

}  // namespace
