// The memory estimate and the clock.
#include <gtest/gtest.h>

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
  const Case cases[] = {
      {"1000", 1000},       {"64K", 65536},        {"64k", 65536},   {"2M", 2097152},
      {"0", 0},             {"99999999999", INT32_MAX}, {"4096M", INT32_MAX},
  };
  for (const Case& c : cases) {
    setenv("VNTDOT_MEMORY", c.setting, 1);
    ::testing::internal::CaptureStderr();
    int64_t bytes = platform_memory_estimate();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "VNTDOT_MEMORY=" << c.setting;
    EXPECT_EQ(bytes, c.bytes) << "VNTDOT_MEMORY=" << c.setting;
  }
  unsetenv("VNTDOT_MEMORY");
}

TEST(MemoryEstimate, UnreadableSettingIsReportedAndIgnored) {
  unsetenv("VNTDOT_MEMORY");
  int64_t host = platform_memory_estimate();
  EXPECT_GT(host, 0);
  EXPECT_LE(host, INT32_MAX);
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

TEST(Clock, TimeStampsInTheLocalZone) {
  const char* zone = std::getenv("TZ");
  std::string zone_before = zone != nullptr ? zone : "";
  struct Case {
    const char* zone;
    int64_t seconds;
    HostTime when;
  };
  const Case cases[] = {
      {"UTC0", 0, {1970, 1, 1, 0, 0, 0}},
      {"UTC0", 365 * 86400 + 3661, {1971, 1, 1, 1, 1, 1}},
      {"EST5", 0, {1969, 12, 31, 19, 0, 0}},
  };
  for (const Case& c : cases) {
    setenv("TZ", c.zone, 1);
    tzset();
    HostTime when = platform_local_time_of(c.seconds);
    const HostTime& e = c.when;
    EXPECT_EQ((std::vector<int>{when.year, when.month, when.day, when.hour, when.minute, when.second}),
              (std::vector<int>{e.year, e.month, e.day, e.hour, e.minute, e.second}))
        << c.zone << " " << c.seconds;
  }
  if (zone != nullptr) {
    setenv("TZ", zone_before.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

TEST(Clock, LocalTimeIsInRange) {
  HostTime now = platform_local_time();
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
