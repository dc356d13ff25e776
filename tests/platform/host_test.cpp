// The memory estimate, mapped buffers and the clock.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

TEST(MemoryEstimate, SettingGivesBytesKilobytesOrMegabytes) {
  struct Case {
    const char* setting;
    int64_t bytes;
  };
  // K and M are powers of 1024: 64K is 64 * 1024 = 65536 and 2M is 2 * 1048576 = 2097152. Values
  // above INT32_MAX are held at it, as with 4096M, which is 2^32. Zero is a valid setting, not a
  // missing one.
  const Case cases[] = {
      {"1000", 1000},       {"64K", 65536},        {"64k", 65536},   {"2M", 2097152},
      {"0", 0},             {"99999999999", INT32_MAX}, {"4096M", INT32_MAX},
  };
  for (const Case& c : cases) {
    setenv("VNTDOT_MEMORY", c.setting, 1);
    ::testing::internal::CaptureStderr();
    int64_t bytes = platform_memory_estimate();
    // An accepted setting, even a clamped one, must produce no message.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "VNTDOT_MEMORY=" << c.setting;
    EXPECT_EQ(bytes, c.bytes) << "VNTDOT_MEMORY=" << c.setting;
  }
  unsetenv("VNTDOT_MEMORY");
}

TEST(MemoryEstimate, UnreadableSettingIsReportedAndIgnored) {
  // With the variable unset the estimate comes from the host, and it obeys the same upper limit.
  unsetenv("VNTDOT_MEMORY");
  int64_t host = platform_memory_estimate();
  EXPECT_GT(host, 0);
  EXPECT_LE(host, INT32_MAX);
  // A set but empty variable counts as unreadable, unlike an unset one. A sign, a fraction or a
  // space before the suffix is refused too.
  for (const char* setting : {"lots", "12Q", "-5", "", "64 K", "1.5M"}) {
    setenv("VNTDOT_MEMORY", setting, 1);
    ::testing::internal::CaptureStderr();
    int64_t bytes = platform_memory_estimate();
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(errors.find("VNTDOT_MEMORY"), std::string::npos) << "VNTDOT_MEMORY=" << setting;
    EXPECT_NE(errors.find(std::string("\"") + setting + "\""), std::string::npos) << errors;
    EXPECT_GT(bytes, 0) << "VNTDOT_MEMORY=" << setting;
  }
  unsetenv("VNTDOT_MEMORY");
}

// A buffer is zero-filled and writable to its last byte. Outside
// AddressSanitizer (where a buffer is an allocator block the sanitizer
// watches) it starts on a page, or on a large page from 512 KiB, and every
// page it took, up to its last whole page or large page, is gone once it
// is unmapped with the size it was mapped for.
TEST(MappedBuffer, IsZeroWritableAndGivenBackWhole) {
  constexpr std::size_t KIB = 1024, LARGE_PAGE = 2048 * KIB;
  // The sizes sit on both sides of each boundary: one page of 4096 bytes, the 512 KiB threshold
  // and one large page.
  const std::size_t sizes[] = {1, 4095, 4096, 4097, 512 * KIB - 1, 512 * KIB, 900 * KIB, LARGE_PAGE,
                               LARGE_PAGE + 1};
  for (std::size_t size : sizes) {
    uint8_t* buffer = static_cast<uint8_t*>(platform_map_buffer(size));
    ASSERT_NE(buffer, nullptr) << size << " bytes";
    std::size_t set = 0;
    // Counting first gives one failure per size instead of one per byte.
    for (std::size_t i = 0; i < size; ++i) set += buffer[i] != 0;
    EXPECT_EQ(set, 0u) << size << " bytes: bytes not zero";
    buffer[0] = 1;
    buffer[size - 1] = 1;
#ifndef VNTDOT_ASAN
    // The address is kept as a number because the pointer must not be used once the buffer is
    // unmapped.
    const uintptr_t start = reinterpret_cast<uintptr_t>(buffer);
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t unit = size >= 512 * KIB ? LARGE_PAGE : page;
    EXPECT_EQ(start % unit, 0u) << size << " bytes";
    // Rounds up to whole units: with 4096-byte pages, 4097 bytes span 8192, 900 KiB spans one
    // large page of 2 MiB, and LARGE_PAGE + 1 spans 4 MiB.
    const std::size_t span = (size + unit - 1) / unit * unit;
#endif
    platform_unmap_buffer(buffer, size);
#ifndef VNTDOT_ASAN
    std::size_t kept = 0;
    unsigned char resident = 0;
    for (std::size_t at = 0; at < span; at += page) {
      errno = 0;
      // `mincore` asks about a page without touching it, so a page that is gone cannot crash the
      // test. ENOMEM means nothing is mapped there; success or another error counts the page as
      // kept. The residency byte itself is not used.
      if (mincore(reinterpret_cast<void*>(start + at), page, &resident) == 0 || errno != ENOMEM) ++kept;
    }
    EXPECT_EQ(kept, 0u) << size << " bytes: pages of the buffer still mapped";
#endif
  }
}

TEST(Clock, TimeStampsInTheLocalZone) {
  const char* zone = std::getenv("TZ");
  // Copied before the first `setenv`, which may invalidate the string that `getenv` returned.
  std::string zone_before = zone != nullptr ? zone : "";
  struct Case {
    const char* zone;
    int64_t seconds;
    HostTime when;
  };
  // 365 days cover 1970, and 3661 seconds are 1 h 1 min 1 s, giving 1 January 1971, 01:01:01.
  // "EST5" lies five hours behind UTC, so second 0 falls on the evening before. Years are full and
  // months count from 1, unlike in `struct tm`.
  const Case cases[] = {
      {"UTC0", 0, {1970, 1, 1, 0, 0, 0}},
      {"UTC0", 365 * 86400 + 3661, {1971, 1, 1, 1, 1, 1}},
      {"EST5", 0, {1969, 12, 31, 19, 0, 0}},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    // Makes the C library read the changed TZ; a conversion need not do so by itself.
    tzset();
    HostTime when = platform_local_time_of(c.seconds);
    const HostTime& e = c.when;
    EXPECT_EQ((std::vector<int>{when.year, when.month, when.day, when.hour, when.minute, when.second}),
              (std::vector<int>{e.year, e.month, e.day, e.hour, e.minute, e.second}))
        << c.zone << " " << c.seconds;
  }
  // Unset and empty are different settings of TZ, so an unset variable is removed again rather
  // than set to "".
  if (zone != nullptr) {
    setenv("TZ", zone_before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(Clock, LocalTimeIsInRange) {
  HostTime now = platform_local_time();
  // Assumes that the host's clock has been set.
  EXPECT_GE(now.year, 2020);
  EXPECT_GE(now.month, 1);
  EXPECT_LE(now.month, 12);
  EXPECT_GE(now.day, 1);
  EXPECT_LE(now.day, 31);
  EXPECT_GE(now.hour, 0);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.minute, 59);
}

}  // namespace
