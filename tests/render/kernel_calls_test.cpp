// The kernel calls that arcs and markers make, recorded through the kernel's
// call trace (the calls still draw).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tests/render/render_test_support.h"

namespace {

std::vector<std::string> calls;
bool recording = false;

void record(const char* format, double a, double b = 0, double c = 0) {
  if (!recording) return;
  char text[96];
  std::snprintf(text, sizeof text, format, a, b, c);
  calls.push_back(text);
}

int count_of(const char* prefix) {
  int n = 0;
  for (const std::string& call : calls) n += call.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

std::string joined() {
  std::string text;
  for (const std::string& call : calls) text += call + "; ";
  return text;
}

// The calls as the kernel's call trace reports them.
void trace(GkOperation operation, const double* a, int) {
  switch (operation) {
    case GK_OP_MOVE_ABS: record("move %.4g %.4g", a[0], a[1]); break;
    case GK_OP_LINE_ABS: record("line %.4g %.4g", a[0], a[1]); break;
    case GK_OP_CIRCLE: record("circle %.4g", a[0]); break;
    case GK_OP_ARC: record("arc %.4g %.4f %.4f", a[0], a[1], a[2]); break;
    case GK_OP_SET_COLOR: record("colour %g", a[0]); break;
    case GK_OP_SET_LINE_STYLE: record("style %g", a[0]); break;
    default: break;
  }
}

// The font file the test pretends is missing: the kernel-file lookup
// does not find it.
const char* missing_font_file = nullptr;
int font_filter(const char* name) {
  return missing_font_file == nullptr || std::strcmp(name, missing_font_file) != 0;
}

class KernelCallsTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    // 200 x 200 drawing units, one sixteenth a drawing unit.
    raster(200, 200);
    sixteenth = 1.0;
    calls.clear();
    gk_set_call_trace(trace);
    platform_set_kernel_file_filter(font_filter);
  }
  void TearDown() override {
    recording = false;
    missing_font_file = nullptr;
    platform_set_kernel_file_filter(nullptr);
    gk_set_call_trace(nullptr);
    RenderTest::TearDown();
  }
  // The calls of one redraw of the visible list, colour and style left out.
  std::vector<std::string> drawing_calls() {
    gk_set_color(0);
    gk_erase();
    recording = true;
    disp_redraw();
    recording = false;
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
      if (call.rfind("colour", 0) != 0 && call.rfind("style", 0) != 0) kept.push_back(call);
    }
    return kept;
  }
  static Placement at(float x, float y, float sx = 1, float sy = 1) {
    return Placement{x, y, sx, sy, 0, 0};
  }
};

// While a trace listens, every line makes its style and colour calls, even
// in a run of lines of one pen.
TEST_F(KernelCallsTest, EveryLineSetsItsPenWhileATraceListens) {
  pen_colour[1] = 1;
  add_line(&cell.visible, 10, 10, 20, 10, pen(1));
  add_line(&cell.visible, 10, 20, 20, 20, pen(1));
  recording = true;
  disp_redraw();
  recording = false;
  EXPECT_EQ(joined(), "style 1; colour 1; move 10 10; line 20 10; "
                      "style 1; colour 1; move 10 20; line 20 20; ");
}

// The trace of the test below: records, and types a key while the line at
// y = 50 is drawn.
void trace_typing_at_50(GkOperation operation, const double* a, int count) {
  trace(operation, a, count);
  if (operation == GK_OP_LINE_ABS && a[1] == 50) console_script_input("x", "");
}

// A key that arrives while a symbol's members are drawn stops their walk
// after the member being drawn, and the walk of the list round the symbol at
// once: the line after the symbol is not drawn.
TEST_F(KernelCallsTest, AKeyDuringASymbolStopsTheListAroundIt) {
  EntityNode* members = nullptr;
  add_line(&members, 10, 50, 20, 50);
  add_line(&members, 10, 60, 20, 60);
  EntityNode* symbol = add_symbol("rule", members);
  add_line(&cell.visible, 10, 10, 20, 10);
  add_instance(&cell.visible, symbol, at(0, 0));
  add_line(&cell.visible, 10, 30, 20, 30);
  gk_set_call_trace(trace_typing_at_50);
  const std::vector<std::string> drawn = drawing_calls();
  EXPECT_EQ(print_aborted, 1);
  EXPECT_EQ(drawn, (std::vector<std::string>{"move 10 10", "line 20 10", "move 10 50", "line 20 50"}))
      << joined();
}

TEST_F(KernelCallsTest, ASmallCircleIsOneKernelCircle) {
  add_arc(&cell.visible, 100, 100, 10, 0, 6.2831855f);
  EXPECT_EQ(drawing_calls(), (std::vector<std::string>{"move 100 100", "circle 10"}));
}

TEST_F(KernelCallsTest, ALargeCircleIsChords) {
  // s = 1 - 0.1 / 40, step = 2 acos(s) = 0.14145: 44 chords.
  add_arc(&cell.visible, 100, 100, 40, 0, 6.2831855f);
  const std::vector<std::string> drawn = drawing_calls();
  EXPECT_EQ(count_of("move"), 1) << joined();
  EXPECT_EQ(count_of("line"), 44) << joined();
  EXPECT_EQ(drawn.front(), "move 140 100");
  EXPECT_EQ(drawn.back(), "line 140 100");
}

TEST_F(KernelCallsTest, AShortChordedArcHasFourChords) {
  add_arc(&cell.visible, 100, 100, 40, 0, static_cast<float>(GEOM_PI / 6));
  drawing_calls();
  EXPECT_EQ(count_of("line"), 4) << joined();
}

TEST_F(KernelCallsTest, AMirroredPlacementSwapsTheArcsAngles) {
  struct Case {
    const char* what;
    float sy;
    const char* arc;
  };
  const Case cases[] = {
      {"mirrored", -1, "arc 5 0.0000 1.5708"},
      {"upright", 1, "arc 5 -1.5708 0.0000"},
  };
  for (const Case& c : cases) {
    reset_drawing();
    EntityNode* members = nullptr;
    add_arc(&members, 0, 0, 5, 0, static_cast<float>(-GEOM_HALF_PI));
    EntityNode* symbol = add_symbol("quarter", members);
    add_instance(&cell.visible, symbol, at(100, 100, 1, c.sy));
    calls.clear();
    EXPECT_EQ(drawing_calls(), (std::vector<std::string>{"move 100 100", c.arc})) << c.what;
  }
}

TEST_F(KernelCallsTest, AnArcUnderAGeneralTransformIsChords) {
  EntityNode* members = nullptr;
  add_arc(&members, 0, 0, 5, 0, 6.2831855f);
  EntityNode* symbol = add_symbol("ellipse", members);
  add_instance(&cell.visible, symbol, at(100, 100, 1, 2));
  drawing_calls();
  EXPECT_EQ(count_of("circle"), 0) << joined();
  // R = 10 under the larger scale: 2 pi / (2 acos(1 - 0.1 / 10)) = 22 chords.
  EXPECT_EQ(count_of("line"), 22) << joined();
}

TEST_F(KernelCallsTest, AnArcOutsideTheWindowChangesNothing) {
  add_arc(&cell.visible, 300, 100, 10, 0, 1, pen(3, 2));
  EXPECT_TRUE(drawing_calls().empty()) << joined();
}

TEST_F(KernelCallsTest, MarkerGlyphsFollowTheirPlacement) {
  add_marker(&cell.visible, 0, at(10, 10, 2, 2));
  add_marker(&cell.visible, 4, at(50, 50, 2, 2));
  EXPECT_EQ(drawing_calls(), (std::vector<std::string>{"move 10 11", "line 10 9", "move 11 10",
                                                       "line 9 10", "move 50 50", "circle 1"}));
}

TEST_F(KernelCallsTest, AMarkerIsCulledByTheReachOfItsLargerSize) {
  // sx 1, sy 3: a glyph reaches 2.5 x 3 from its position. About x 208.4
  // that reaches into the window (0..200, widened by the pen's reach of 1.5
  // dots); about 209.6 it does not.
  add_marker(&cell.visible, 19, at(209.6f, 100, 1, 3));
  add_marker(&cell.visible, 19, at(208.4f, 100, 1, 3));
  drawing_calls();
  EXPECT_EQ(count_of("move"), 1) << joined();
}

TEST_F(KernelCallsTest, AMissingFontIsReportedForEveryTextThatNeedsIt) {
  add_text(&cell.visible, "L AB", at(20, 20, 5, 7), 0);
  add_text(&cell.visible, "L CD", at(20, 60, 5, 7), 5);
  add_text(&cell.visible, "L EF", at(20, 100, 5, 7), 5);
  missing_font_file = font_files[5];
  console_script_input("", "  ");  // the keys the two messages wait for
  ::testing::internal::CaptureStderr();
  drawing_calls();
  const std::string shown = ::testing::internal::GetCapturedStderr();
  missing_font_file = nullptr;
  EXPECT_EQ(shown, "Unable to load font file: vntf109.fnt\n"
                   "Unable to load font file: vntf109.fnt\n");
  EXPECT_EQ(loaded_font, 0) << "the font loaded before stays";
}

TEST_F(KernelCallsTest, ATextOutsideTheWindowLeavesTheColoursAlone) {
  add_text(&cell.visible, "L AB", at(260, 20, 5, 7), 0);
  add_text(&cell.visible, "L AB", at(20, -30, 5, 7), 0);
  EXPECT_TRUE(drawing_calls().empty()) << joined();
}

}  // namespace
