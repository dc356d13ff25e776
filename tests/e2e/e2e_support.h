// e2e_support.h: printing as a user does: a drawing and a configuration in
// a directory of the test's own, `vntdot DRAWING -b` run there, and the
// files it wrote.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/util/program_run.h"
#include "tests/util/scratch_dir.h"

// One print set-up: a catalogue printer at one row of its resolution menu.
struct PrintSetup {
  int printer = 8;
  int row = 0;
  int orientation = 0;  // 0 portrait, 1 landscape
  int to_scale = 0;
  int xpages = 1;
  int ypages = 1;
  int ticks = 1;
  // A driver of the test's own in place of the shipped one (written under
  // the shipped driver's name into the directory), or empty.
  std::string driver_text;
};

// "printer 8 (HP LaserJet) row 2 (150 x 150 dpi) landscape": for messages.
std::string describe(const PrintSetup& setup);

// The configuration file of the set-up, with the row's resolution, page
// size and strip height as the resolution menu sets them.
std::string configuration_text(const PrintSetup& setup);

// The text of a shipped kernel file (data/).
std::string shipped_file(const std::string& name);
// The value of `key` in a driver's text ("format", "output"); empty when
// the key is missing.
std::string driver_value(const std::string& driver, const std::string& key);
// The driver with its format and output lines replaced.
std::string driver_as(const std::string& driver, const std::string& format,
                      const std::string& output);

// What one batch print left behind.
struct BatchPrint {
  ProgramOutcome outcome;
  std::vector<std::string> files;  // names of the files it made, sorted
};

// Writes `drawing` (the file's bytes) as "drawing.dwg" and the set-up's
// configuration as vntdot.cnf into `dir`, runs `vntdot drawing.dwg -b`
// there with the environment given, and lists the new files.
BatchPrint print_drawing(const ScratchDir& dir, const std::string& drawing, const PrintSetup& setup,
                         const std::vector<std::pair<std::string, std::string>>& environment = {});

// The example drawing's bytes, as the drawing writer writes it.
const std::string& example_drawing();
