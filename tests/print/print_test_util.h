// Helpers of the print tests: a clean state of every layer the print engine
// drives and a drawing built in memory.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "drawing/drawing.h"
#include "tests/config/config_test_util.h"  // feed_keys, output_of, ConfigTest

// A line of the drawing's visible list.
void add_line(double x1, double y1, double x2, double y2, int pen = 0, int line_type = 0);

// Every test starts as a settings test does, and also with an empty drawing
// marked as loaded at a 1:1 scale, a fresh kernel and renderer, plenty of
// free memory, and batch mode (no information screen before a print).
class PrintTest : public ConfigTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};
