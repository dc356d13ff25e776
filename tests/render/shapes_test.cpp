// Pictures of markers, groups and nested symbols, arcs and splines.
#include <cmath>

#include "tests/render/render_test_support.h"

namespace {

// Entities are drawn into a raster of a few pixels, and the picture is compared with rows of text,
// top row first, or with a second drawing. A test calls `raster` to set the window, builds its
// entities with the fixture's helpers, placed through `at`, and lets `draw` erase the raster and
// redraw `cell.visible`. That list is shared by the whole test, so a second picture needs
// `reset_drawing` first or the earlier entities appear again. One spline test calls `draw_spline`
// itself, without a redraw.
Placement at(float x, float y, float sx = 1, float sy = 1, float angle = 0) {
  return Placement{x, y, sx, sy, angle, 0};
}

TEST_F(RenderTest, MarkerShapeFamilies) {
  struct Case {
    int style;
    std::string picture;
  };
  // Size 8 about 5.5 spans 1.5 to 9.5, so a marker that fills its box reaches columns and rows 1
  // to 9 and leaves a blank border. Style 14 stays in the right half, columns 5 to 9, and style 20
  // leaves rows 1 and 9 empty.
  const Case cases[] = {
      {0, rows({"...........", ".....#.....", ".....#.....", ".....#.....", ".....#.....",
                ".#########.", ".....#.....", ".....#.....", ".....#.....", ".....#.....",
                "..........."})},
      {2, rows({"...........", ".#########.", ".#.......#.", ".#.......#.", ".#.......#.",
                ".#.......#.", ".#.......#.", ".#.......#.", ".#.......#.", ".#########.",
                "..........."})},
      {3, rows({"...........", ".....#.....", "....#.#....", "...#...#...", "..#.....#..",
                ".#.......#.", "..#.....#..", "...#...#...", "....#.#....", ".....#.....",
                "..........."})},
      {4, rows({"...........", "...#####...", "..##...##..", ".##.....##.", ".#.......#.",
                ".#.......#.", ".#.......#.", ".##.....##.", "..##...##..", "...#####...",
                "..........."})},
      {14, rows({"...........", ".........#.", "........#..", ".......#...", "......#....",
                 ".....#.....", "......#....", ".......#...", "........#..", ".........#.",
                 "..........."})},
      {20, rows({"...........", "...........", "...#####...", "..#.....#..", "..#.....#..",
                 ".#.......#.", "..#.....#..", "..#.....#..", "...#####...", "...........",
                 "..........."})},
  };
  for (const Case& c : cases) {
    reset_drawing();
    raster(11, 11);
    add_marker(&cell.visible, c.style, at(5.5f, 5.5f, 8, 8));
    EXPECT_EQ(draw(), c.picture) << "marker style " << c.style;
  }
}

TEST_F(RenderTest, MarkerStylesThreeAndSixteenAreOneDiamondAndAbove22DrawNothing) {
  raster(11, 11);
  add_marker(&cell.visible, 3, at(5.5f, 5.5f, 8, 8));
  const std::string three = draw();
  reset_drawing();
  add_marker(&cell.visible, 16, at(5.5f, 5.5f, 8, 8));
  EXPECT_EQ(draw(), three);
  reset_drawing();
  add_marker(&cell.visible, 23, at(5.5f, 5.5f, 8, 8));
  // 255 is the largest style the header's byte can hold, so 23 and 255 are the two ends of the
  // range that draws nothing.
  add_marker(&cell.visible, 255, at(5.5f, 5.5f, 8, 8));
  EXPECT_EQ(draw().find('#'), std::string::npos);
}

// Placements must combine from the inside out. The tick runs from 0 to 2; the first pair doubles
// it and moves it by 1.5, giving 1.5 to 5.5, which is columns 1 to 5 on row 8, and its turned copy
// fills column 1 on rows 4 to 8. Scaling by -1 on both axes acts as a half turn, so the second
// pair runs left and down from (11.5, 8.5).
TEST_F(RenderTest, NestedSymbolsStackTheirPlacements) {
  raster(12, 10);
  // "pair" holds two instances of "tick", the second turned a quarter; it
  // is placed twice scaled and turned, and once right of the window.
  EntityNode* tick = nullptr;
  add_line(&tick, 0, 0, 2, 0);
  EntityNode* tick_symbol = add_symbol("tick", tick);
  EntityNode* pair = nullptr;
  add_instance(&pair, tick_symbol, at(0, 0));
  add_instance(&pair, tick_symbol, at(0, 0, 1, 1, static_cast<float>(GEOM_HALF_PI)));
  EntityNode* pair_symbol = add_symbol("pair", pair);
  add_instance(&cell.visible, pair_symbol, at(1.5f, 1.5f, 2, 2));
  add_instance(&cell.visible, pair_symbol, at(11.5f, 8.5f, -1, -1));
  add_instance(&cell.visible, pair_symbol, at(20, 8));
  EXPECT_EQ(draw(), rows({"............",
                          ".........###",
                          "...........#",
                          "...........#",
                          ".#..........",
                          ".#..........",
                          ".#..........",
                          ".#..........",
                          ".#####......",
                          "............"}));
}

TEST_F(RenderTest, APlainGroupDrawsItsMembersWithoutATransform) {
  raster(6, 3);
  EntityNode* members = nullptr;
  add_line(&members, 0.5f, 1.5f, 5.5f, 1.5f);
  GroupData group;
  // Were it applied, the line would run from x 102.5 to 127.5 at y 107.5, far outside the window,
  // and the picture would be empty.
  group.placement = at(100, 100, 5, 5);  // not used by a plain group
  // The target is the head of the member list itself, whereas `add_instance` passes a symbol's
  // node and sets the style `GROUP_SYMBOL`.
  group.target = members;
  group.name = const_cast<char*>("plain");
  ASSERT_TRUE(ent_new_group(&cell.visible, &group));
  EXPECT_EQ(draw(), rows({"......", "######", "......"}));
}

// Mirroring must reverse the sweep as well as move the start. The mirrored arc starts at (8.5,
// 0.5) and has to climb to (13.5, 5.5); with the sweep left as it was it would drop below the
// window.
TEST_F(RenderTest, AMirroredArcTurnsTheOtherWay) {
  // A quarter circle placed upright at the left and mirrored at the right,
  // by the kernel's arc (large sixteenth) and as chords (small sixteenth).
  for (double units : {1.0, 0.05}) {
    reset_drawing();
    raster(14, 7);
    sixteenth = units;
    EntityNode* quarter = nullptr;
    add_arc(&quarter, 0, 0, 5, 0, static_cast<float>(GEOM_HALF_PI));
    EntityNode* symbol = add_symbol("quarter", quarter);
    add_instance(&cell.visible, symbol, at(0.5f, 0.5f));
    add_instance(&cell.visible, symbol, at(13.5f, 0.5f, -1, 1));
    const std::string drawn = draw();
    // Both quarters rise from the bottom row towards the outer corners.
    EXPECT_EQ(drawn.substr(6 * 15, 15), ".....#..#.....\n") << "sixteenth " << units << "\n"
                                                           << drawn;
    EXPECT_EQ(drawn.substr(15, 2), "##") << "sixteenth " << units << "\n" << drawn;
    // The centres 0.5 and 13.5 add up to the width 14, so column c mirrors column 13 - c and every
    // row must read the same backwards.
    for (std::size_t row = 0; row < 7; ++row) {
      const std::string line = drawn.substr(row * 15, 14);
      EXPECT_EQ(line, std::string(line.rbegin(), line.rend())) << "row " << row << "\n" << drawn;
    }
  }
}

// The points lie on pixel centres of the diagonal, so a spline that strayed sideways or overshot
// an end by a pixel would differ from the line.
TEST_F(RenderTest, ASplineThroughCollinearPointsIsTheirLine) {
  raster(10, 10);
  add_curve(&cell.visible, {{0.5f, 0.5f}, {4.5f, 4.5f}, {8.5f, 8.5f}}, CURVE_SMOOTH);
  const std::string spline = draw();
  reset_drawing();
  add_line(&cell.visible, 0.5f, 0.5f, 8.5f, 8.5f);
  EXPECT_EQ(spline, draw());
}

// The curve still passes through its four points, which show at columns 2 and 9 of rows 2 and 9.
TEST_F(RenderTest, AClosedSplineReturnsToItsFirstPoint) {
  raster(12, 12);
  add_curve(&cell.visible, {{2.5f, 2.5f}, {9.5f, 2.5f}, {9.5f, 9.5f}, {2.5f, 9.5f}},
            CURVE_SMOOTH | CURVE_CLOSED);
  const std::string closed = draw();
  // Four spans, each bulging out between the corners by 1.24 (columns and
  // rows 1 to 10); the last closes the loop on the left.
  EXPECT_EQ(closed, rows({"............",
                          ".....###....",
                          "..###...##..",
                          "..#......#..",
                          ".#.......#..",
                          ".#........#.",
                          ".#........#.",
                          ".#........#.",
                          "..#......#..",
                          "..##....##..",
                          "....####....",
                          "............"}));
}

// The marks are 3 x 3 dots around the points in columns 1 and 7, so they reach columns 0 and 8,
// beyond the ends of the curve.
TEST_F(RenderTest, VertexMarksAndTwoPointSplines) {
  raster(9, 5);
  add_curve(&cell.visible, {{1.5f, 2.5f}, {7.5f, 2.5f}}, CURVE_SMOOTH | CURVE_MARK_POINTS);
  EXPECT_EQ(draw(), rows({".........", "###...###", "#########", "###...###", "........."}));
  // A wide pen draws the curve wide and the marks one dot wide.
  reset_drawing();
  // Marks drawn with this width would spread into rows 0 and 4, which must stay blank.
  pen_width[0] = 3;
  add_curve(&cell.visible, {{1.5f, 2.5f}, {7.5f, 2.5f}}, CURVE_SMOOTH | CURVE_MARK_POINTS);
  EXPECT_EQ(draw(), rows({".........", "#########", "#########", "#########", "........."}));
  // `reset_drawing` is not relied on to restore pen widths; a width left at 3 would thicken the
  // polyline below.
  pen_width[0] = 1;
  // A polyline with the flag shows no marks.
  reset_drawing();
  add_curve(&cell.visible, {{1.5f, 2.5f}, {7.5f, 2.5f}}, CURVE_MARK_POINTS);
  EXPECT_EQ(draw(), rows({".........", ".........", ".#######.", ".........", "........."}));
}

// The fixture has reset the renderer and no redraw has run since. The points lie inside the
// window, so anything drawn would show.
TEST_F(RenderTest, ASplineBeforeAnySetupDrawsNothing) {
  raster(10, 4);
  Point points[3] = {{0.5f, 0.5f}, {4.5f, 2.5f}, {8.5f, 0.5f}};
  CurveData curve;
  curve.count = 3;
  curve.points = points;
  // The direct call needs the world window that `disp_redraw` would otherwise provide, and
  // `gk_reset_world` ends it before the picture is read.
  enter_world_window();
  draw_spline(&curve);
  gk_reset_world();
  EXPECT_EQ(picture().find('#'), std::string::npos);
}

}  // namespace

namespace {

TEST_F(RenderTest, SymbolsNestedAsDeepAsTheReaderAllows) {
  raster(8, 3);
  // Level 0 holds a line; every further level one instance of the level
  // below, shifted by a hundredth. The reader keeps at most 100 levels.
  EntityNode* members = nullptr;
  add_line(&members, 0.5f, 1.5f, 6.5f, 1.5f);
  EntityNode* symbol = add_symbol("level", members);
  // With level 0 this makes 100 symbols and 99 shifts, 0.99 in all. The line moves from 0.5..6.5
  // to 1.49..7.49, so column 0 is empty and column 7 is lit.
  for (int level = 1; level < 100; ++level) {
    EntityNode* holder = nullptr;
    add_instance(&holder, symbol, at(0.01f, 0));
    symbol = add_symbol("level", holder);
  }
  add_instance(&cell.visible, symbol, at(0, 0));
  EXPECT_EQ(draw(), rows({"........", ".#######", "........"}));
  EXPECT_EQ(matrix_stack, nullptr) << "every level popped its placement";
}

}  // namespace
