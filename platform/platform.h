// platform.h: the host stand-ins for the old platform: console and keyboard,
// screen, clock, files and paths, the memory estimate, the printer byte sink,
// the speaker, the directory listing. The only part of the program that calls
// POSIX.
//
// Functions that succeed or fail return 1 on success and 0 on failure.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Kernel files
// ---------------------------------------------------------------------------

// Finds a kernel file (*.prn, *.dev, *.fnt, readme.dot) by its bare name: in
// the current directory, then in $VNTDOT_HOME, then in the installed data
// directory. Writes the host path into `out`; 0 when it is not found or the
// path does not fit.
int platform_find_kernel_file(const char* name, char* out, std::size_t out_size);

// ---------------------------------------------------------------------------
// Mapped scratch files (whole-page rasters larger than memory)
// ---------------------------------------------------------------------------

struct MappedScratch {
  uint8_t* bytes = nullptr;
  std::size_t size = 0;
  int descriptor = -1;
};

// A zero-filled temporary file of `size` bytes mapped into memory; it is
// unlinked at once, so it vanishes when unmapped or when the process ends.
int platform_map_scratch(MappedScratch* scratch, std::size_t size);
void platform_unmap_scratch(MappedScratch* scratch);
