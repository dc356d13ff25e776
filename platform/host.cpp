// The clock, the memory estimate and the host allocator.
#include "platform/platform.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Parses bytes, or kilobytes / megabytes with a K or M suffix (either case);
// a value too large for 63 bits is capped. 0 when the text is not of that
// form.
int parse_memory_value(const char* text, int64_t* bytes) {
  const char* p = text;
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  int64_t value = 0;
  const int64_t cap = INT64_MAX / (1024 * 1024);
  for (; std::isdigit(static_cast<unsigned char>(*p)); ++p) {
    if (value < cap) value = value * 10 + (*p - '0');
  }
  if (value > cap) value = cap;
  if (*p == 'K' || *p == 'k') {
    value *= 1024;
    ++p;
  } else if (*p == 'M' || *p == 'm') {
    value *= 1024 * 1024;
    ++p;
  }
  if (*p != '\0') return 0;
  *bytes = value;
  return 1;
}

// MemAvailable of /proc/meminfo in bytes, or the free physical pages when the
// file has no such line; -1 when neither is known.
int64_t host_available_memory() {
  std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
  if (meminfo != nullptr) {
    char line[256];
    while (std::fgets(line, sizeof line, meminfo) != nullptr) {
      long long kilobytes = 0;
      if (std::sscanf(line, "MemAvailable: %lld kB", &kilobytes) == 1) {
        std::fclose(meminfo);
        return kilobytes < 0 ? -1 : static_cast<int64_t>(kilobytes) * 1024;
      }
    }
    std::fclose(meminfo);
  }
  long pages = sysconf(_SC_AVPHYS_PAGES);
  long page_size = sysconf(_SC_PAGESIZE);
  if (pages < 0 || page_size <= 0) return -1;
  return static_cast<int64_t>(pages) * page_size;
}

}  // namespace

HostTime platform_local_time() {
  return platform_local_time_of(static_cast<int64_t>(std::time(nullptr)));
}

HostTime platform_local_time_of(int64_t seconds) {
  std::time_t stamp = static_cast<std::time_t>(seconds);
  std::tm local = {};
  localtime_r(&stamp, &local);
  HostTime when;
  when.year = local.tm_year + 1900;
  when.month = local.tm_mon + 1;
  when.day = local.tm_mday;
  when.hour = local.tm_hour;
  when.minute = local.tm_min;
  when.second = local.tm_sec;
  return when;
}

int64_t platform_memory_estimate() {
  int64_t bytes = -1;
  const char* setting = std::getenv("VNTDOT_MEMORY");
  if (setting != nullptr) {
    if (!parse_memory_value(setting, &bytes)) {
      std::string message = "VNTDOT_MEMORY: cannot read \"";
      message += setting;
      message += "\" as bytes or a K or M figure; the host estimate is used.\n";
      console_write_error(message.c_str());
      bytes = -1;
    }
  }
  if (bytes < 0) bytes = host_available_memory();
  if (bytes < 0) return 0;
  return bytes > INT32_MAX ? INT32_MAX : bytes;
}

void* platform_alloc_zeroed(std::size_t size) {
  return std::calloc(1, size);
}

void platform_release(void* block) {
  std::free(block);
}

namespace {

constexpr std::size_t LARGE_PAGE = std::size_t{2} << 20;

}  // namespace

void* platform_map_pages(std::size_t size, std::size_t alignment) {
  // Maps the size with room to slide to the alignment, then gives back the
  // pages before and after the aligned part.
  const std::size_t span = size + alignment;
  void* mapped = mmap(nullptr, span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const uintptr_t start = reinterpret_cast<uintptr_t>(mapped);
  const uintptr_t aligned = (start + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
  if (aligned > start) munmap(mapped, aligned - start);
  const uintptr_t end = start + span;
  if (end > aligned + size) munmap(reinterpret_cast<void*>(aligned + size), end - (aligned + size));
  // Whole large pages (2 MiB): one fault then backs 2 MiB instead of 4 KiB.
  if (alignment % LARGE_PAGE == 0 && size % LARGE_PAGE == 0)
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(aligned);
}

// Under AddressSanitizer a buffer is a block of the host allocator, whose
// ends the sanitizer watches.
#ifdef VNTDOT_ASAN
void* platform_map_buffer(std::size_t size) { return std::calloc(1, size == 0 ? 1 : size); }

void platform_unmap_buffer(void* pages, std::size_t) { std::free(pages); }
#else
namespace {

constexpr std::size_t SMALL_PAGE = 4096;

// The pages a buffer of `size` bytes takes, and their alignment.
std::size_t buffer_unit(std::size_t size) { return size >= LARGE_PAGE / 4 ? LARGE_PAGE : SMALL_PAGE; }

std::size_t buffer_span(std::size_t size) {
  const std::size_t unit = buffer_unit(size);
  return size == 0 ? unit : (size + unit - 1) / unit * unit;
}

}  // namespace

void* platform_map_buffer(std::size_t size) {
  return platform_map_pages(buffer_span(size), buffer_unit(size));
}

void platform_unmap_buffer(void* pages, std::size_t size) {
  if (pages != nullptr) munmap(pages, buffer_span(size));
}
#endif
