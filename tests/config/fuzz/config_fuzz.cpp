// libFuzzer target for the configuration file: any bytes, read as a
// configuration file, leave every keyed setting at its built-in value or
// within its range and every pen width odd, and give back every block of memory they took once the
// settings are reset.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "config/config.h"
#include "platform/platform.h"
#include "support/support.h"
#include "tests/util/fuzz_scratch.h"

namespace {

// Messages are counted, not shown: the fuzzer's log stays readable.
void ignore(const char*) {}

// The input is written to "fuzz.cnf" in a directory of this process's own,
// which is the start directory the configuration name is completed against.
constexpr const char* SCRATCH_NAME = "fuzz.cnf";

// A broken rule names its line on the error stream and ends the run.
#define CHECK(holds)                                                         \
  do {                                                                       \
    if (!(holds)) {                                                          \
      std::fprintf(stderr, "config_fuzz: line %d: %s\n", __LINE__, #holds); \
      std::abort();                                                          \
    }                                                                        \
  } while (0)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const int ready = [] {
    fuzz_enter_scratch_directory("config-fuzz", {SCRATCH_NAME});
    mem_init();
    remember_start_directory();
    msg_error_hook = ignore;
    msg_info_hook = ignore;
    return 1;
  }();
  (void)ready;
  if (!fuzz_write_file(SCRATCH_NAME, data, size)) return 0;

  // Every key wait of an error message reads the end of the input at once.
  console_script_input("", "");
  const std::size_t live = mem_live_blocks();
  reset_settings();
  int16_t built_in[CONFIG_KEY_COUNT];
  for (int i = 0; i < CONFIG_KEY_COUNT; ++i) built_in[i] = *config_key_table[i].target;
  CHECK(read_config(SCRATCH_NAME) == 1);
  // A keyed setting keeps its built-in value (bold's -1, the driver's
  // default, is below the file's range) or takes one within the range.
  for (int i = 0; i < CONFIG_KEY_COUNT; ++i) {
    const ConfigKey& key = config_key_table[i];
    CHECK(*key.target == built_in[i] ||
          (*key.target >= key.min && (key.max == -1 || *key.target <= key.max)));
  }
  for (int pen = 0; pen < PEN_COUNT; ++pen) CHECK(pen_width[pen] % 2 != 0);
  reset_settings();
  CHECK(mem_live_blocks() == live);
  console_script_end();
  return 0;
}
