// Zero-filled scratch files mapped into memory, for rasters larger than the
// memory the program may take.
#include "platform/platform.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

// Backs a large zeroed buffer with a temporary file instead of anonymous memory; the caller keeps
// bytes, size and descriptor together in the struct, which the unmap call needs to release both.
int platform_map_scratch(MappedScratch* scratch, std::size_t size) {
  *scratch = MappedScratch{};
  if (size == 0) return 0;
  const char* tmp = std::getenv("TMPDIR");
  char pattern[4096];
  int n = std::snprintf(pattern, sizeof pattern, "%s/vntdot-raster-XXXXXX",
                   (tmp != nullptr && *tmp != '\0') ? tmp : "/tmp");
  // snprintf returns the length it wanted, so 4096 or more means the path was cut.
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof pattern) return 0;
  int fd = mkstemp(pattern);
  if (fd < 0) return 0;
  // The nameless file lives on through the descriptor and mapping, and vanishes even after a
  // crash.
  unlink(pattern);
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return 0;
  }
  void* bytes = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (bytes == MAP_FAILED) {
    close(fd);
    return 0;
  }
  scratch->bytes = static_cast<uint8_t*>(bytes);
  scratch->size = size;
  scratch->descriptor = fd;
  return 1;
}

void platform_unmap_scratch(MappedScratch* scratch) {
  if (scratch->bytes != nullptr) munmap(scratch->bytes, scratch->size);
  if (scratch->descriptor >= 0) close(scratch->descriptor);
  *scratch = MappedScratch{};
}
