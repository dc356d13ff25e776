// Helpers of the print tests: a clean state of every layer the print engine
// drives, a drawing built in memory, and pages read back as ASCII pictures.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "drawing/drawing.h"

// The next keys the program reads; the input ends after them.
void feed_keys(const std::string& keys);

// What `run` wrote on standard output. Nothing inside `run` may assert.
template <class Run>
std::string output_of(Run run) {
  ::testing::internal::CaptureStdout();
  run();
  return ::testing::internal::GetCapturedStdout();
}

// A line of the drawing's visible list, pen 0, line type 0.
void add_line(double x1, double y1, double x2, double y2, int pen = 0, int line_type = 0);

// Every test starts from the built-in settings, an empty drawing marked as
// loaded with a 1:1 scale, a fresh kernel, plenty of free memory, and the
// error stream captured.
class PrintTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The error stream since SetUp or the last call.
  std::string errors();

 private:
  bool capturing_ = false;
};
