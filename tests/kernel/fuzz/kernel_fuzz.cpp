// libFuzzer target for the graphics kernel: the input is a program of gk_
// calls with hostile arguments (NaN, infinities, +-1e300, out-of-range
// integers, tiny and huge windows and bands, every raster depth and kind,
// strips), drawn into a program block that sits between guard bytes. After
// every call the guards must be intact, and the kernel must never trap,
// overflow or read outside what it was given (AddressSanitizer, UBSan).
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "gfx/gfx.h"

namespace {

constexpr std::size_t BLOCK_SIZE = 1 << 16;
constexpr std::size_t GUARD_SIZE = 256;
constexpr uint8_t GUARD = 0xA5;
constexpr int MAX_POINTS = 24;

// The input as a cursor: every read past the end answers 0.
struct Input {
  const uint8_t* data = nullptr;
  std::size_t size = 0, at = 0;
};

uint8_t byte(Input* in) { return in->at < in->size ? in->data[in->at++] : 0; }

uint32_t word(Input* in) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | byte(in);
  return value;
}

constexpr double INF = std::numeric_limits<double>::infinity();

// Reals: a hostile value from the table, any bit pattern, or a value near
// the page in eighths of a unit.
double real(Input* in) {
  static const double HOSTILE[] = {
      NAN, INF, -INF, 1e300, -1e300, 1e200, -1e200, 1.7e299, 1e20, -1e17, 2e8, -134217729.0,
      0.0, -0.0, 1e-300, -1e-300, 4.9e-324, 2147483648.0, -2147483649.0, 9.3e18, 0.1, 0.3,
      6.283185307179586, -6.283185307179586, 1e15, 32767.5, -0.5, 0.5, 1.0, 2550.0, 3300.0, 300.0};
  const uint8_t kind = byte(in);
  if (kind < 64) return HOSTILE[kind % (sizeof HOSTILE / sizeof HOSTILE[0])];
  if (kind < 80) {
    uint64_t bits = static_cast<uint64_t>(word(in)) << 32 | word(in);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  return static_cast<int16_t>(static_cast<uint16_t>(byte(in) << 8 | byte(in))) / 8.0;
}

// Integers: hostile values or small ones.
int integer(Input* in) {
  static const int HOSTILE[] = {std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), -1, 0, 1,
                                2, 3, 15, 16, 255, 256, 1023, 1024, 32767, 32768, 65535, -32768, 10, 11};
  const uint8_t kind = byte(in);
  if (kind < 48) return HOSTILE[kind % (sizeof HOSTILE / sizeof HOSTILE[0])];
  if (kind < 56) return static_cast<int>(word(in));
  return kind - 56 + (byte(in) & 0x3F);
}

// A size that keeps a kernel-owned page within reach of the fuzzer's memory.
int page_size(Input* in, int program_block) {
  const int value = integer(in);
  return program_block ? value : std::abs(value % 1200);
}

struct Fuzz {
  std::vector<uint8_t> memory;  // guard, block, guard
  int program_block = 1;        // the device draws into the program's block
  uint8_t* block() { return memory.data() + GUARD_SIZE; }
};

void check_guards(Fuzz& f, int operation) {
  for (std::size_t i = 0; i < GUARD_SIZE; ++i) {
    if (f.memory[i] != GUARD || f.memory[GUARD_SIZE + BLOCK_SIZE + i] != GUARD) {
      std::fprintf(stderr, "kernel_fuzz: operation %d wrote outside the block (guard byte %zu)\n", operation, i);
      std::abort();
    }
  }
}

void points(Input* in, float* x, float* y, int n) {
  for (int i = 0; i < n; ++i) {
    x[i] = static_cast<float>(real(in));
    y[i] = static_cast<float>(real(in));
  }
}

void run_one(Fuzz& f, Input* in, int operation) {
  static const char* const DEVICES[] = {"gkvint.dev", "gkvdin.dev", "gkvdem.dev", "gkvcda.dev",
                                        "gkvjrm.dev", "no-such.dev", ""};
  float x[MAX_POINTS], y[MAX_POINTS];
  switch (operation) {
    case 0: {
      const int which = byte(in) % 7;
      // A device that keeps its own page of the program's range would take
      // gigabytes for the largest one; the fuzzer keeps to pages it can hold.
      if (which >= 1 && which <= 4) {
        int rx = 0, ry = 0;
        gk_inq_drange(&rx, &ry);
        gk_set_drange(rx % 1200, ry % 1200);
      }
      gk_set_device(DEVICES[which]);
      if (which < 5) f.program_block = which == 0;
      break;
    }
    case 1: initgraphics(integer(in)); break;
    case 2: gk_close_graphics(); break;
    case 3: {
      const int width = page_size(in, f.program_block);
      gk_set_drange(width, page_size(in, f.program_block));
      break;
    }
    case 4: gk_set_max_color(integer(in)); break;
    case 5: {
      // Any size up to the block's: too small ones are refused.
      const std::size_t size = word(in) % (BLOCK_SIZE + 1);
      gk_set_raster_segment(f.block(), size);
      break;
    }
    case 6: gk_erase(); break;
    case 7: {
      const double x1 = real(in), y1 = real(in), x2 = real(in);
      gk_set_world(x1, y1, x2, real(in));
      break;
    }
    case 8: {
      GkWorldBand band;
      band.x1 = real(in);
      band.y1 = real(in);
      band.x2 = real(in);
      band.y2 = real(in);
      band.page_width = integer(in);
      band.page_height = integer(in);
      band.first_column = integer(in);
      band.first_row = integer(in);
      gk_set_world_band(band);
      break;
    }
    case 9: gk_reset_world(); break;
    case 10: {
      int px, py;
      double wx, wy;
      const double a = real(in);
      gk_world_to_device(a, real(in), &px, &py);
      const int b = integer(in);
      gk_device_to_world(b, integer(in), &wx, &wy);
      break;
    }
    case 11: {
      const int x1 = integer(in), y1 = integer(in), x2 = integer(in);
      gk_set_viewport(x1, y1, x2, integer(in));
      break;
    }
    case 12: gk_set_aspect(real(in)); break;
    case 13: gk_set_color(integer(in)); break;
    case 14: gk_set_line_style(integer(in)); break;
    case 15: {
      int16_t pattern[13];
      for (int16_t& w : pattern) w = static_cast<int16_t>(integer(in));
      const int style = integer(in);
      gk_define_line_style(style, pattern);
      break;
    }
    case 16: gk_set_line_width(integer(in)); break;
    case 17: {
      const double a = real(in);
      gk_move_abs(a, real(in));
      break;
    }
    case 18: {
      const double a = real(in);
      gk_line_abs(a, real(in));
      break;
    }
    case 19: {
      const double a = real(in);
      gk_dot_abs(a, real(in));
      break;
    }
    case 20: {
      const double a = real(in);
      gk_thick_dot(a, real(in));
      break;
    }
    case 21: gk_circle(real(in)); break;
    case 22: {
      const double r = real(in), a1 = real(in);
      gk_arc(r, a1, real(in));
      break;
    }
    case 23:
    case 24:
    case 25: {
      const int n = byte(in) % (MAX_POINTS + 1);
      points(in, x, y, n);
      if (operation == 23) gk_polyline_abs(x, y, n);
      else if (operation == 24) gk_polyline_rel(x, y, n);
      else gk_fill_polygon(x, y, n, integer(in));
      break;
    }
    case 26: gk_load_font(byte(in) & 1 ? "vntf301.fnt" : "no-such.fnt"); break;
    case 27: {
      const double h = real(in), w = real(in);
      gk_set_text_size(h, w, real(in));
      break;
    }
    case 28: gk_set_text_angle(real(in)); break;
    case 29: {
      char text[9];
      for (int i = 0; i < 8; ++i) text[i] = static_cast<char>(byte(in));
      text[8] = '\0';
      const double a = real(in);
      gk_move_text_cursor(a, real(in));
      gk_text(text);
      double h, w, d;
      gk_inq_text_extent(text, &h, &w, &d);
      break;
    }
    case 30: {
      int function, error;
      gk_inq_error(&function, &error);
      break;
    }
    default: {
      gk_reset();
      f.program_block = 1;
      break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static Fuzz f;
  f.memory.assign(GUARD_SIZE * 2 + BLOCK_SIZE, GUARD);
  std::memset(f.block(), 0, BLOCK_SIZE);
  f.program_block = 1;
  gk_reset();
  // A working start: a strip raster in the block, so that most inputs draw.
  gk_set_drange(199, 149);
  gk_set_raster_segment(f.block(), BLOCK_SIZE);
  initgraphics(0);
  Input in{data, size, 0};
  for (int calls = 0; in.at < in.size && calls < 256; ++calls) {
    const int operation = byte(&in) % 32;
    run_one(f, &in, operation);
    check_guards(f, operation);
  }
  gk_reset();
  return 0;
}
