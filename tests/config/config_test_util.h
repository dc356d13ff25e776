// Helpers of the config tests: a clean settings state, scripted keys, and
// the text the program wrote.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/util/scratch_dir.h"  // read_file

// The next keys the program reads, without echo or as typed lines; the input
// ends after them.
void feed_keys(const std::string& keys);

// What `run` wrote on standard output (as raw code page 437 bytes). Nothing
// inside `run` may assert: the test's own report would be captured too.
template <class Run>
std::string output_of(Run run) {
  ::testing::internal::CaptureStdout();
  run();
  return ::testing::internal::GetCapturedStdout();
}
// The result of `call`, with its screen output left out of the test log.
template <class Call>
auto quietly(Call call) {
  decltype(call()) result{};
  output_of([&] { result = call(); });
  return result;
}

void write_file(const std::string& path, const std::string& text);

// Every test starts from the built-in settings, with the start directory
// remembered and the messages of the error stream captured.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The error stream since SetUp or the last call.
  std::string errors();

 private:
  bool capturing_ = false;
};
