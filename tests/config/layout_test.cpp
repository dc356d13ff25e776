// The layout menus: orientation, scaling with the page counts, the view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config.h"
#include "config_test_util.h"
#include "drawing/drawing.h"
#include "platform/platform.h"

namespace {

// Adds a fresh drawing and computed view values to the clean settings, because these menus change
// viewdep and view as well as prt. The base SetUp runs first, so the view values are worked out
// from the built-in settings.
class LayoutTest : public ConfigTest {
 protected:
  void SetUp() override {
    ConfigTest::SetUp();
    reset_drawing();
    init_misc();
    set_viewdep_params();
  }
  void TearDown() override {
    reset_drawing();
    ConfigTest::TearDown();
  }
};

TEST_F(LayoutTest, OrientationRecomputesThePageOnlyWhenItChanges) {
  feed_keys("p");
  EXPECT_EQ(quietly([] { return choose_orientation(); }), 1);
  EXPECT_EQ(prt.orientation, 0);
  EXPECT_EQ(viewdep.width, 960);

  viewdep.width = 1;  // a recomputation would put it back
  feed_keys("\r");    // Enter takes the marked current orientation
  EXPECT_EQ(quietly([] { return choose_orientation(); }), 1);
  EXPECT_EQ(viewdep.width, 1);

  feed_keys("\x1b");
  EXPECT_EQ(quietly([] { return choose_orientation(); }), 0);
  EXPECT_EQ(prt.orientation, 0);
}

TEST_F(LayoutTest, FittedAsksForBothPageCounts) {
  // Starts from Scaled, so that the 0 expected below can only come from the choice of Fitted.
  prt.to_scale = 1;
  feed_keys("f0a34");  // 0 and letters are not page counts
  int chosen = 0;
  std::string shown = output_of([&] { chosen = choose_scaling(); });
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(prt.to_scale, 0);
  EXPECT_EQ(prt.xpages, 3);
  EXPECT_EQ(prt.ypages, 4);
  // The page shape is stretched by the counts: 960 / 720 is 1.333, and 4 pages up over 3 across
  // make it about 1.778.
  EXPECT_DOUBLE_EQ(viewdep.area_aspect, (960.0 / 720.0) * 4.0 / 3.0);
  const std::string prompts =
      "\nNumber of pages across (horizontally) : 3\nNumber of pages up (vertically) : 4";
  // Shorter output would make the unsigned subtraction below wrap around and substr throw, so the
  // test stops here instead.
  ASSERT_GE(shown.size(), prompts.size()) << shown;
  EXPECT_EQ(shown.substr(shown.size() - prompts.size()), prompts);

  feed_keys("s");
  EXPECT_EQ(quietly([] { return choose_scaling(); }), 1);
  EXPECT_EQ(prt.to_scale, 1);
  EXPECT_EQ(prt.xpages, 3);

  feed_keys("\r");  // the menu keeps the last choice, Scaled
  EXPECT_EQ(quietly([] { return choose_scaling(); }), 1);
  EXPECT_EQ(prt.to_scale, 1);
}

TEST_F(LayoutTest, PageCountsKeepTheirValueWhenTheInputEnds) {
  prt.xpages = 2;
  prt.ypages = 2;
  // One digit for two prompts: the first takes 5, the second meets the end of the input and has to
  // leave 2 in place.
  feed_keys("5");
  output_of([] { ask_page_counts(); });
  EXPECT_EQ(prt.xpages, 5);
  EXPECT_EQ(prt.ypages, 2);
}

// A digit is its own view number and letters go on from 10, but D and E are taken by the default
// and extent views. So C is 12 and F is 13, not 15.
TEST_F(LayoutTest, ViewKeys) {
  struct ViewCase {
    const char* keys;
    int view;
  } cases[] = {{"d", -2}, {"E", -1}, {"0", 0}, {"9", 9}, {"a", 10}, {"C", 12},
               {"f", 13}, {"h", 15}, {"\r", 4}};
  for (const ViewCase& c : cases) {
    // Each case starts again from view 4, which Enter keeps and which view_fallback must hold
    // afterwards, whichever view was picked.
    view = 4;
    feed_keys(c.keys);
    EXPECT_EQ(quietly([] { return choose_view(); }), 1) << c.keys;
    EXPECT_EQ(view, c.view) << c.keys;
    EXPECT_EQ(view_fallback, 4) << c.keys;
  }
  view = 4;
  feed_keys("\x1b");
  EXPECT_EQ(quietly([] { return choose_view(); }), 0);
  EXPECT_EQ(view, 4);
}

TEST_F(LayoutTest, LayoutMenuRunsUntilExit) {
  // O opens the orientation menu and L answers it; V opens the view menu and F picks view 13; the
  // last E is read by the layout menu again and leaves it.
  feed_keys("olvfe");
  EXPECT_EQ(quietly([] { return layout_menu(); }), 1);
  EXPECT_EQ(prt.orientation, 1);
  EXPECT_EQ(view, 13);
  feed_keys("\r\x1b");  // nothing marked: Enter does nothing
  EXPECT_EQ(quietly([] { return layout_menu(); }), 0);
}


// Each menu's title, its entries with their keys, the preselected entry, and
// whether the information box is shown under the banner.
TEST_F(LayoutTest, MenuScreens) {
  struct ScreenCase {
    const char* name;
    int (*handler)();
    std::vector<std::string> lines;  // in the order shown
    bool info_box;
  } cases[] = {
      {"layout", layout_menu,
       {"LAYOUT OPTIONS:", "     O - Orientation", "     S - Scaling Mode", "     V - View to Plot",
        "     E - Exit Layout Menu"},
       true},
      {"orientation", choose_orientation,
       {"SELECT DRAWING ORIENTATION", "     P - Portrait", "   * L - Landscape"}, true},
      {"scaling", choose_scaling, {"SELECT OUTPUT SCALING", "   * F - Fitted", "     S - Scaled"}, true},
      {"view", choose_view,
       {"SELECT VIEW TO PRINT:", "   * D -  Default view", "E -  Extent view", "     0 -  View # 0",
        "C -  View #12", "F -  View #13", "     G -  View #14", "H -  View #15"},
       false},
  };
  // The hook is global, so it is replaced by a marker text that can be searched for and put back
  // after the loop.
  InfoScreenHook installed = info_screen_hook;
  info_screen_hook = [] { console_write("<info box>\n"); };
  for (const ScreenCase& c : cases) {
    feed_keys("\x1b");
    // Starts at 1 so that the 0 expected after Escape must come from the handler.
    int result = 1;
    std::string shown = output_of([&] { result = c.handler(); });
    EXPECT_EQ(result, 0) << c.name;
    // Each search begins behind the previous match, which checks the order too. A line that is not
    // found leaves the position alone, so the later lines are still tested.
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      std::size_t found = shown.find(line, at);
      EXPECT_NE(found, std::string::npos) << c.name << " menu: \"" << line << "\" in\n" << shown;
      if (found != std::string::npos) at = found + line.size();
    }
    EXPECT_EQ(shown.find("<info box>") != std::string::npos, c.info_box) << c.name << " menu";
  }
  info_screen_hook = installed;
}

}  // namespace
