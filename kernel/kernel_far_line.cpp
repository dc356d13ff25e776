// kernel_far_line.cpp: the one-pixel walk of a segment whose end pixels lie
// beyond the reach of 64-bit integers (more than 2^60 pixels from the
// page's origin), worked out exactly with integers of any size.
//
// It is the very walk of kernel_line.cpp: the steps whose pixels lie in the
// clipping rectangle are found by solving for the first and last of them,
// and the error term is carried step by step from there. Only its numbers
// are wider; a double holds whole numbers up to 2^1024, so the set-up needs
// about 2100 bits and the steps about 1030. Such segments are rare; the
// walk favours plainness over speed.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "kernel/kernel_internal.h"

namespace {

KernelState& k = kernel_state;

// An integer of any size: sign and magnitude, 32-bit limbs, least
// significant first, no leading zero limbs; zero has sign 0 and no limbs.
struct Big {
  int sign = 0;
  std::vector<uint32_t> limbs;
};

void trim(Big* a) {
  while (!a->limbs.empty() && a->limbs.back() == 0) a->limbs.pop_back();
  if (a->limbs.empty()) a->sign = 0;
}

Big from_int(int64_t value) {
  Big a;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  a.sign = value < 0 ? -1 : value > 0 ? 1 : 0;
  while (magnitude) {
    a.limbs.push_back(static_cast<uint32_t>(magnitude));
    magnitude >>= 32;
  }
  return a;
}

// A finite double that holds a whole number, exactly.
Big from_whole(double value) {
  if (std::fabs(value) < 9223372036854775808.0) return from_int(static_cast<int64_t>(value));  // 2^63
  int exponent = 0;
  const double fraction = std::frexp(std::fabs(value), &exponent);  // 0.5 <= fraction < 1
  uint64_t mantissa = static_cast<uint64_t>(std::ldexp(fraction, 64));
  // value = mantissa x 2^(exponent - 64), exponent >= 64 here.
  const int shift = exponent - 64;
  Big a;
  a.sign = value < 0 ? -1 : 1;
  a.limbs.assign(static_cast<std::size_t>(shift / 32) + 3, 0);
  const int bits = shift % 32;
  unsigned __int128 wide = static_cast<unsigned __int128>(mantissa) << bits;
  for (std::size_t i = static_cast<std::size_t>(shift / 32); wide; ++i) {
    a.limbs[i] = static_cast<uint32_t>(wide);
    wide >>= 32;
  }
  trim(&a);
  return a;
}

int compare_magnitude(const Big& a, const Big& b) {
  if (a.limbs.size() != b.limbs.size()) return a.limbs.size() < b.limbs.size() ? -1 : 1;
  for (std::size_t i = a.limbs.size(); i-- > 0;)
    if (a.limbs[i] != b.limbs[i]) return a.limbs[i] < b.limbs[i] ? -1 : 1;
  return 0;
}

int compare(const Big& a, const Big& b) {
  if (a.sign != b.sign) return a.sign < b.sign ? -1 : 1;
  const int m = compare_magnitude(a, b);
  return a.sign >= 0 ? m : -m;
}

// |a| + |b|, and |a| - |b| for |a| >= |b|, with the sign given.
Big add_magnitudes(const Big& a, const Big& b, int sign) {
  Big out;
  out.sign = sign;
  out.limbs.resize(std::max(a.limbs.size(), b.limbs.size()) + 1, 0);
  uint64_t carry = 0;
  for (std::size_t i = 0; i < out.limbs.size(); ++i) {
    const uint64_t sum = carry + (i < a.limbs.size() ? a.limbs[i] : 0) + (i < b.limbs.size() ? b.limbs[i] : 0);
    out.limbs[i] = static_cast<uint32_t>(sum);
    carry = sum >> 32;
  }
  trim(&out);
  return out;
}

Big subtract_magnitudes(const Big& a, const Big& b, int sign) {
  Big out;
  out.sign = sign;
  out.limbs.resize(a.limbs.size(), 0);
  int64_t borrow = 0;
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    int64_t difference = static_cast<int64_t>(a.limbs[i]) - borrow - (i < b.limbs.size() ? b.limbs[i] : 0);
    borrow = difference < 0;
    if (borrow) difference += int64_t(1) << 32;
    out.limbs[i] = static_cast<uint32_t>(difference);
  }
  trim(&out);
  return out;
}

Big add(const Big& a, const Big& b) {
  if (a.sign == 0) return b;
  if (b.sign == 0) return a;
  if (a.sign == b.sign) return add_magnitudes(a, b, a.sign);
  const int m = compare_magnitude(a, b);
  if (m == 0) return Big{};
  return m > 0 ? subtract_magnitudes(a, b, a.sign) : subtract_magnitudes(b, a, b.sign);
}

Big negate(Big a) {
  a.sign = -a.sign;
  return a;
}

Big subtract(const Big& a, const Big& b) { return add(a, negate(b)); }

Big multiply(const Big& a, const Big& b) {
  Big out;
  if (a.sign == 0 || b.sign == 0) return out;
  out.sign = a.sign * b.sign;
  out.limbs.assign(a.limbs.size() + b.limbs.size(), 0);
  for (std::size_t i = 0; i < a.limbs.size(); ++i) {
    uint64_t carry = 0;
    for (std::size_t j = 0; j < b.limbs.size(); ++j) {
      const uint64_t product = static_cast<uint64_t>(a.limbs[i]) * b.limbs[j] + out.limbs[i + j] + carry;
      out.limbs[i + j] = static_cast<uint32_t>(product);
      carry = product >> 32;
    }
    out.limbs[i + b.limbs.size()] = static_cast<uint32_t>(carry);
  }
  trim(&out);
  return out;
}

// floor(a / b) for b > 0, by long division of the magnitudes.
Big floor_divide(const Big& a, const Big& b) {
  Big quotient, remainder;
  if (a.sign == 0) return quotient;
  quotient.sign = 1;
  quotient.limbs.assign(a.limbs.size(), 0);
  remainder.sign = 0;
  const Big divisor{1, b.limbs};
  for (std::size_t bit = a.limbs.size() * 32; bit-- > 0;) {
    // remainder = 2 remainder + the next bit of |a|
    remainder = add_magnitudes(remainder, remainder, 1);
    if ((a.limbs[bit / 32] >> (bit % 32)) & 1) remainder = add_magnitudes(remainder, from_int(1), 1);
    if (remainder.sign && compare_magnitude(remainder, divisor) >= 0) {
      remainder = subtract_magnitudes(remainder, divisor, 1);
      quotient.limbs[bit / 32] |= uint32_t(1) << (bit % 32);
    }
  }
  trim(&quotient);
  if (a.sign < 0) {
    quotient = negate(quotient);
    if (remainder.sign) quotient = subtract(quotient, from_int(1));
  }
  return quotient;
}

Big ceil_divide(const Big& a, const Big& b) { return negate(floor_divide(negate(a), b)); }

// a modulo m (m > 0), from 0 to m - 1.
int64_t modulo(const Big& a, int64_t m) {
  uint64_t r = 0;
  for (std::size_t i = a.limbs.size(); i-- > 0;) r = ((r << 32) | a.limbs[i]) % static_cast<uint64_t>(m);
  const int64_t value = static_cast<int64_t>(r);
  return a.sign < 0 && value ? m - value : value;
}

// A value known to fit in 64 bits.
int64_t to_int(const Big& a) {
  uint64_t magnitude = 0;
  for (std::size_t i = a.limbs.size(); i-- > 0;) magnitude = (magnitude << 32) | a.limbs[i];
  return a.sign < 0 ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

const Big& max(const Big& a, const Big& b) { return compare(a, b) >= 0 ? a : b; }
const Big& min(const Big& a, const Big& b) { return compare(a, b) <= 0 ? a : b; }

// The colour of pattern position `position` (0 <= position < period).
int style_color(const StrokePen& pen, int64_t position) {
  const LineStyle* style = pen.style;
  return style && style->run_count > 0 ? kernel_style_color(*style, position, pen.color) : pen.color;
}

}  // namespace

int64_t kernel_walk_far(const FarWalk& walk, const StrokePen& pen) {
  const Big x0 = from_whole(walk.x0), y0 = from_whole(walk.y0), x1 = from_whole(walk.x1), y1 = from_whole(walk.y1);
  const Big dx = subtract(x1, x0), dy = subtract(y1, y0);
  const Big adx{dx.sign ? 1 : 0, dx.limbs}, ady{dy.sign ? 1 : 0, dy.limbs};
  const int sx = dx.sign < 0 ? -1 : 1, sy = dy.sign < 0 ? -1 : 1;
  const bool x_major = compare(adx, ady) >= 0;
  const Big& major = x_major ? adx : ady;
  const Big& minor = x_major ? ady : adx;
  const int64_t steps = modulo(major, walk.wrap);
  if (!k.raster.pixels || k.clip_x1 > k.clip_x2 || k.clip_y1 > k.clip_y2) return steps;
  const Big& major0 = x_major ? x0 : y0;
  const Big& minor0 = x_major ? y0 : x0;
  const int major_sign = x_major ? sx : sy, minor_sign = x_major ? sy : sx;
  const Big major_lo = from_int(x_major ? k.clip_x1 : k.clip_y1), major_hi = from_int(x_major ? k.clip_x2 : k.clip_y2);
  const Big minor_lo = from_int(x_major ? k.clip_y1 : k.clip_x1), minor_hi = from_int(x_major ? k.clip_y2 : k.clip_x2);

  // Steps whose major coordinate is inside, then those whose minor offset
  // m(i) = floor((2 minor i + major) / (2 major)) is inside.
  Big i_lo = max(major_sign > 0 ? subtract(major_lo, major0) : subtract(major0, major_hi), from_int(walk.first));
  Big i_hi = min(major_sign > 0 ? subtract(major_hi, major0) : subtract(major0, major_lo), major);
  const Big m_lo = minor_sign > 0 ? subtract(minor_lo, minor0) : subtract(minor0, minor_hi);
  const Big m_hi = minor_sign > 0 ? subtract(minor_hi, minor0) : subtract(minor0, minor_lo);
  const Big two = from_int(2);
  const Big twice_major = multiply(two, major), twice_minor = multiply(two, minor);
  if (minor.sign == 0) {
    if (m_lo.sign > 0 || m_hi.sign < 0) return steps;
  } else {
    i_lo = max(i_lo, ceil_divide(subtract(multiply(twice_major, m_lo), major), twice_minor));
    i_hi = min(i_hi, subtract(ceil_divide(subtract(multiply(twice_major, add(m_hi, from_int(1))), major), twice_minor),
                              from_int(1)));
  }
  if (compare(i_lo, i_hi) > 0) return steps;

  const Big numerator = add(multiply(twice_minor, i_lo), major);
  const Big m0 = major.sign ? floor_divide(numerator, twice_major) : Big{};
  Big error = subtract(numerator, multiply(twice_major, m0));
  // The first step set lies in the clipping rectangle: its pixel and the
  // number of steps are small.
  const Big first_major = add(major0, multiply(from_int(major_sign), i_lo));
  const Big first_minor = add(minor0, multiply(from_int(minor_sign), m0));
  int64_t x = to_int(x_major ? first_major : first_minor), y = to_int(x_major ? first_minor : first_major);
  const int64_t count = to_int(subtract(i_hi, i_lo)) + 1;
  int64_t position = (walk.base + modulo(subtract(i_lo, from_int(walk.first)), walk.wrap)) % walk.wrap;
  // The steps, with the error term, its increment and its limit as limbs of
  // one length, worked in place.
  const std::size_t n = twice_major.limbs.size() + 1;
  std::vector<uint32_t> e(n, 0), increment(n, 0), limit(n, 0);
  std::copy(error.limbs.begin(), error.limbs.end(), e.begin());
  std::copy(twice_minor.limbs.begin(), twice_minor.limbs.end(), increment.begin());
  std::copy(twice_major.limbs.begin(), twice_major.limbs.end(), limit.begin());
  for (int64_t i = 0; i < count; ++i) {
    kernel_put_pixel(static_cast<int>(x), static_cast<int>(y), style_color(pen, position));
    position = position + 1 == walk.wrap ? 0 : position + 1;
    uint64_t sum = 0;
    for (std::size_t j = 0; j < n; ++j) {
      sum += static_cast<uint64_t>(e[j]) + increment[j];
      e[j] = static_cast<uint32_t>(sum);
      sum >>= 32;
    }
    bool carry = true;  // e >= limit
    for (std::size_t j = n; j-- > 0;) {
      if (e[j] != limit[j]) {
        carry = e[j] > limit[j];
        break;
      }
    }
    if (carry) {
      int64_t borrow = 0;
      for (std::size_t j = 0; j < n; ++j) {
        int64_t difference = static_cast<int64_t>(e[j]) - limit[j] - borrow;
        borrow = difference < 0;
        if (borrow) difference += int64_t(1) << 32;
        e[j] = static_cast<uint32_t>(difference);
      }
    }
    if (x_major) {
      x += sx;
      if (carry) y += sy;
    } else {
      y += sy;
      if (carry) x += sx;
    }
  }
  return steps;
}
