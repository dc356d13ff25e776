// program_run.h: runs a program to its end in a directory, with standard
// input from /dev/null (or closed) and LC_ALL=C, and gives back its exit
// code and what it wrote.
#pragma once

#include <string>
#include <utility>
#include <vector>

struct ProgramOutcome {
  int exit_code = -1;  // -1 when it did not end by itself within the limit
  std::string out;     // standard output
  std::string errors;  // standard error
};

// What the program's standard input is.
enum class ProgramInput {
  null_device,  // /dev/null: every read is at its end
  closed,       // no standard input at all
};

// Runs `binary` (looked up on PATH when it holds no slash) with `arguments`
// in `directory` (which must exist), with the variables of `environment`
// set as well. A run that has not ended after `limit_ms` is killed. The
// output goes through .out and .err files in the directory.
ProgramOutcome run_program(const std::string& binary, const std::vector<std::string>& arguments,
                           const std::string& directory,
                           const std::vector<std::pair<std::string, std::string>>& environment = {},
                           int limit_ms = 60000, ProgramInput input = ProgramInput::null_device);
