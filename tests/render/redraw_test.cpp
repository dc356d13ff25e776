// The redraw and the traversal: sweep order, the key that stops a walk,
// clipping, dash colours, curves and their limits, bad entities.
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>

#include "tests/render/render_test_support.h"

namespace {

TEST(ClipLine, CohenSutherlandAgainstTheWindow) {
  struct Case {
    const char* what;
    Point p1, p2;
    int result;
    Point q1, q2;  // not checked where the result is 0 after a move
  };
  const Case cases[] = {
      {"inside", {1, 1}, {9, 9}, 1, {1, 1}, {9, 9}},
      {"on the edges", {0, 0}, {10, 10}, 1, {0, 0}, {10, 10}},
      {"both left", {-5, 1}, {-1, 9}, 0, {-5, 1}, {-1, 9}},
      {"both above", {1, 11}, {9, 12}, 0, {1, 11}, {9, 12}},
      {"inside to the right", {5, 5}, {15, 5}, 2, {5, 5}, {10, 5}},
      {"across both sides", {-10, 2}, {20, 2}, 2, {0, 2}, {10, 2}},
      {"through a corner region", {-5, 5}, {5, -5}, 2, {0, 0}, {0, 0}},
      {"diagonal out of two sides", {5, 5}, {20, 12.5f}, 2, {5, 5}, {10, 7.5f}},
      {"past a corner", {-3, 8}, {3, 14}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    Point p1 = c.p1, p2 = c.p2;
    EXPECT_EQ(clip_line(&p1, &p2, 0, 0, 10, 10), c.result) << c.what;
    if (c.result == 0 && c.q1.x == 0 && c.q2.x == 0) continue;
    EXPECT_FLOAT_EQ(p1.x, c.q1.x) << c.what;
    EXPECT_FLOAT_EQ(p1.y, c.q1.y) << c.what;
    EXPECT_FLOAT_EQ(p2.x, c.q2.x) << c.what;
    EXPECT_FLOAT_EQ(p2.y, c.q2.y) << c.what;
  }
  EXPECT_EQ(outcode(Point{0, 5}, 0, 0, 10, 10), 0) << "a point on xmin is inside";
  EXPECT_EQ(outcode(Point{-1, 11}, 0, 0, 10, 10), 1 | 4);
  EXPECT_EQ(outcode(Point{11, -1}, 0, 0, 10, 10), 2 | 8);
}

// A clip window narrower than the pass window shortens the lines that
// cross it, whether their ends lie inside the pass window or not; a line on
// its edges is drawn whole, one beyond them not at all.
TEST_F(RenderTest, LinesAreClippedByTheClipWindowInsideThePassWindow) {
  struct Case {
    const char* what;
    float x1, x2;
    const char* row;
  };
  const Case cases[] = {
      {"inside", 3, 7, "...#####.."},
      {"across both edges", 0, 10, "..#######."},
      {"from beyond the pass window", -4, 5, "..####...."},
      {"on the edges", 2, 8, "..#######."},
      {"beyond the clip window", 8.5f, 10, ".........."},
  };
  for (const Case& c : cases) {
    reset_drawing();
    raster(10, 1);
    RenderWindow w;
    w.band = GkWorldBand{0, 0, 10, 1, 10, 1, 0, 0};
    w.clip_xmin = 2, w.clip_ymin = -1, w.clip_xmax = 8, w.clip_ymax = 2;
    set_render_window(w);
    add_line(&cell.visible, c.x1, 0.5f, c.x2, 0.5f);
    EXPECT_EQ(draw(), rows({c.row})) << c.what;
  }
}

TEST_F(RenderTest, CurvesLieBeneathTheOtherEntitiesOfTheirList) {
  raster(8, 6, 3);
  pen_colour[1] = 2;
  // The line comes first in the list, the filled square after it.
  add_line(&cell.visible, 0, 3.5f, 8, 3.5f);
  add_curve(&cell.visible, {{1, 1}, {7, 1}, {7, 5}, {1, 5}}, CURVE_FILLED | CURVE_CLOSED, pen(1));
  EXPECT_EQ(draw(), rows({"........",
                          ".222222.",
                          "11111111",
                          ".222222.",
                          ".222222.",
                          "........"}));
}

TEST_F(RenderTest, AKeyStopsTheWalkBeforeTheNextEntityAndStaysPending) {
  raster(6, 4);
  add_curve(&cell.visible, {{0, 0.5f}, {6, 0.5f}}, 0);
  add_line(&cell.visible, 0, 3.5f, 6, 3.5f);
  add_curve(&cell.visible, {{0, 1.5f}, {6, 1.5f}}, 0);
  pen_width[0] = 3;
  console_script_input("x", "");
  enter_world_window();
  walk_entity_list(cell.visible, 1);
  EXPECT_EQ(print_aborted, 1);
  EXPECT_EQ(key_waiting(), 1) << "the key is left for the page loop";
  // The first sweep drew its first curve (3 dots wide) and stopped: neither
  // the second curve nor the line was drawn. The pen is back to width 1: a
  // line drawn after the walk is one dot wide.
  gk_move_abs(0, 2.5);
  gk_line_abs(6, 2.5);
  EXPECT_EQ(picture(), rows({"......", "######", "######", "######"}));
  gk_reset_world();
}

TEST_F(RenderTest, AListOfOneEntityIsDrawnWithoutAKeyPoll) {
  raster(4, 2);
  add_line(&cell.visible, 0, 0.5f, 4, 0.5f);
  console_script_input("x", "");
  EXPECT_EQ(draw(), rows({"....", "####"}));
  EXPECT_EQ(print_aborted, 0);
}

TEST_F(RenderTest, DashesTakeThePenColourAndGapsPaintThePaper) {
  raster(20, 3, 3);
  pen_colour[1] = 3;
  pen_colour[2] = 2;
  pen_colour[3] = 1;
  // A filled band of colour 3 beneath two dashed lines of line type 1 (runs
  // of 4 and 4) in two pens: the kernel gets each pen's colours.
  add_curve(&cell.visible, {{0, 0}, {20, 0}, {20, 3}, {0, 3}}, CURVE_FILLED | CURVE_CLOSED,
            pen(1));
  add_line(&cell.visible, 0.5f, 2.5f, 19.5f, 2.5f, pen(2, 1));
  add_line(&cell.visible, 0.5f, 0.5f, 19.5f, 0.5f, pen(3, 1));
  EXPECT_EQ(draw(), rows({"2222....2222....2222",
                          "33333333333333333333",
                          "1111....1111....1111"}));
  EXPECT_EQ(dash_pattern[1][1], 1) << "the record keeps the last entity's colours";
  EXPECT_EQ(dash_pattern[1][3], 0);
}

// A run of lines of one pen sets the pen once; whatever is drawn between
// two lines of the run (here a symbol whose line has another pen, and whose
// walk ends with the pen width 1) makes the next line set its pen again.
TEST_F(RenderTest, ALineAfterAnotherEntityTakesItsPenAgain) {
  raster(10, 9, 3);
  pen_colour[1] = 2;
  pen_width[1] = 3;
  pen_colour[2] = 3;
  EntityNode* members = nullptr;
  add_line(&members, 0, 4.5f, 10, 4.5f, pen(2));
  EntityNode* symbol = add_symbol("rule", members);
  add_line(&cell.visible, 0, 7.5f, 10, 7.5f, pen(1));
  add_line(&cell.visible, 0, 7.5f, 10, 7.5f, pen(1));
  add_instance(&cell.visible, symbol, Placement{0, 0, 1, 1, 0, 0});
  add_line(&cell.visible, 0, 1.5f, 10, 1.5f, pen(1));
  EXPECT_EQ(draw(), rows({"2222222222",
                          "2222222222",
                          "2222222222",
                          "..........",
                          "3333333333",
                          "..........",
                          "2222222222",
                          "2222222222",
                          "2222222222"}));
}

// A line drawn on its own, after a walk, sets its pen whatever the kernel
// was told since the walk's last line.
TEST_F(RenderTest, ALineDrawnAloneSetsItsPen) {
  raster(4, 2, 3);
  pen_colour[1] = 2;
  add_line(&cell.visible, 0, 0.5f, 4, 0.5f, pen(1));
  EXPECT_EQ(draw(), rows({"....", "2222"}));
  LineData line;
  line.header = pen(1);
  line.x1 = 0, line.y1 = 1.5f, line.x2 = 4, line.y2 = 1.5f;
  gk_set_color(3);
  enter_world_window();
  draw_line(&line, 1);
  gk_reset_world();
  EXPECT_EQ(picture(), rows({"2222", "2222"}));
}

TEST_F(RenderTest, RecolouringLeavesSolidLineTypesAlone) {
  raster(4, 4);
  int16_t before[LINE_TYPE_COUNT][DASH_PATTERN_WORDS];
  std::memcpy(before, dash_pattern, sizeof before);
  recolour_dash_pattern(0, 5, 6);
  recolour_dash_pattern(5, 5, 6);
  recolour_dash_pattern(8, 5, 6);
  EXPECT_EQ(std::memcmp(before, dash_pattern, sizeof before), 0);
  recolour_dash_pattern(3, 5, 6);
  EXPECT_EQ(dash_pattern[3][1], 5);
  EXPECT_EQ(dash_pattern[3][3], 6);
  EXPECT_EQ(dash_pattern[3][5], 5);
  EXPECT_EQ(dash_pattern[3][7], 6);
  EXPECT_EQ(dash_pattern[3][2], 24) << "run lengths stay";
  std::memcpy(dash_pattern, before, sizeof before);
}

TEST_F(RenderTest, PolylinesAndTheirLimits) {
  struct Case {
    const char* what;
    std::vector<Point> points;
    uint16_t flags;
    double sixteenth_units;
    std::string picture;
  };
  const Case cases[] = {
      {"open polyline", {{0.5f, 0.5f}, {4.5f, 0.5f}, {4.5f, 2.5f}}, 0, 0.0625,
       rows({"....#", "....#", "#####"})},
      {"closed outline", {{0.5f, 0.5f}, {4.5f, 0.5f}, {4.5f, 2.5f}}, CURVE_CLOSED, 0.0625,
       rows({"....#", "..###", "#####"})},
      {"wider than 2000 sixteenths, across the window", {{-200, 1.5f}, {200, 1.5f}}, 0, 0.0625,
       rows({".....", ".....", "....."})},
      {"the same under a larger sixteenth", {{-200, 1.5f}, {200, 1.5f}}, 0, 1.0,
       rows({".....", "#####", "....."})},
      {"wholly right of the window", {{6, 0}, {9, 3}}, CURVE_FILLED, 0.0625,
       rows({".....", ".....", "....."})},
      {"one point", {{2.5f, 1.5f}}, CURVE_CLOSED, 0.0625, rows({".....", "..#..", "....."})},
  };
  for (const Case& c : cases) {
    reset_drawing();
    raster(5, 3);
    sixteenth = c.sixteenth_units;
    add_curve(&cell.visible, c.points, c.flags);
    EXPECT_EQ(draw(), c.picture) << c.what;
  }
}

TEST_F(RenderTest, BadEntitiesDrawNothingAndTheNextIsDrawn) {
  raster(6, 4);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  add_line(&cell.visible, nan, 1, 3, 2);
  add_line(&cell.visible, -inf, 1, inf, 1);
  add_line(&cell.visible, 1e30f, 1e30f, 2e30f, 2e30f);
  add_curve(&cell.visible, {{nan, nan}, {1, 1}, {nan, 2}}, CURVE_FILLED);
  add_curve(&cell.visible, {{1, 1}, {nan, 2}, {3, 1}, {inf, 0}}, CURVE_SMOOTH);
  add_curve(&cell.visible, {{1, 1}}, CURVE_SMOOTH | CURVE_CLOSED);
  add_arc(&cell.visible, nan, 2, 1, 0, 1);
  add_arc(&cell.visible, 3, 2, nan, 0, 1);
  add_arc(&cell.visible, 3, 2, 1e30f, 0, 6.2831855f);
  add_arc(&cell.visible, 3, 2, 1, 0, inf);
  add_marker(&cell.visible, 99, Placement{3, 2, 1, 1, 0, 0});
  add_marker(&cell.visible, 0, Placement{nan, 2, 1, 1, 0, 0});
  add_line(&cell.visible, -1e38f, 3.5f, 1e38f, 3.5f);  // huge, but across the window
  EXPECT_EQ(draw(), rows({"######", "......", "......", "......"}));
}

}  // namespace

namespace {

// Drawings of random entities with hostile numbers (not finite, huge,
// tiny, zero, negative) and any header bytes, flat and inside symbols: each
// is drawn whole and in strips, and the line drawn after them is always
// there. Under the sanitizers this also shows that nothing reads or writes
// out of bounds.
TEST_F(RenderTest, RandomHostileEntitiesNeverStopTheNextOne) {
  const float pool[] = {0.5f, 3.25f, 7.0f, -2.0f, 0.0f, 1e-30f, 1e30f, -1e30f, 3e38f,
                        std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN()};
  const char* texts[] = {"L AB", "C \r\r", "R x\ny\nz", "", "L", "\xFF\xFF\xFF"};
  for (unsigned seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    auto number = [&] {
      return random() % 3 == 0 ? pool[random() % std::size(pool)]
                               : static_cast<float>(random() % 1600) / 100.0f - 4.0f;
    };
    auto head = [&] {
      EntityHeader h;
      h.pen = static_cast<uint8_t>(random());
      h.style = static_cast<uint8_t>(random() % 4 == 0 ? random() : random() % 8);
      return h;
    };
    auto fill = [&](EntityNode** list, int count) {
      for (int i = 0; i < count; ++i) {
        switch (random() % 6) {
          case 0:
            add_line(list, number(), number(), number(), number(), head());
            break;
          case 1:
            add_arc(list, number(), number(), number(), number(), number(), head());
            break;
          case 2: {
            MarkerData marker;
            marker.header = head();
            marker.placement = Placement{number(), number(), number(), number(), number(),
                                         number()};
            ASSERT_TRUE(ent_new_marker(list, &marker));
            break;
          }
          case 3: {
            TextData text;
            text.header = head();
            text.placement = Placement{number(), number(), number(), number(), number(), 0};
            text.text = const_cast<char*>(texts[random() % std::size(texts)]);
            ASSERT_TRUE(ent_new_text(list, &text));
            break;
          }
          default: {
            std::vector<Point> points(1 + random() % 5);
            for (Point& p : points) p = Point{number(), number()};
            add_curve(list, points, static_cast<uint16_t>(random() & 0xFF), head());
            break;
          }
        }
      }
    };
    reset_drawing();
    EntityNode* members = nullptr;
    fill(&members, 6);
    EntityNode* symbol = add_symbol("hostile", members);
    fill(&cell.visible, 12);
    add_instance(&cell.visible, symbol,
                 Placement{number(), number(), number(), number(), number(), number()});
    add_instance(&cell.visible, symbol, Placement{1, 1, 1, 1, 0, 0});
    for (int16_t& width : pen_width) width = static_cast<int16_t>(1 + 2 * (random() % 3));
    add_line(&cell.visible, -1, 7.5f, 17, 7.5f);
    // The page 16 x 8 in one pass, then in two bands of four rows.
    auto pass = [&](int first, int rows) {
      raster(16, rows);
      for (int16_t& width : pen_width) width = static_cast<int16_t>(1 + 2 * (seed % 3));
      RenderWindow w;
      w.banded = 1;
      w.band = GkWorldBand{0, 0, 16, 8, 16, 8, 0, first};
      w.clip_xmin = -3, w.clip_ymin = -3, w.clip_xmax = 19, w.clip_ymax = 11;
      wymin = static_cast<float>(8 - first - rows);
      wymax = static_cast<float>(8 - first);
      sixteenth = 0.0625;
      set_render_window(w);
      return draw();
    };
    const std::string whole = pass(0, 8);
    EXPECT_EQ(whole.substr(0, 17), "################\n") << "seed " << seed;
    EXPECT_EQ(pass(0, 4) + pass(4, 4), whole) << "seed " << seed;
  }
}

}  // namespace
