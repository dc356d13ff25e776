// Loading a drawing of a million entities: seconds per load and megabytes
// per second of drawing file read into the database.
#include <benchmark/benchmark.h>

#include "drawing/drawing.h"
#include "tools/drawing_writer/example_drawing.h"

namespace {

const DrawingBytes& large_drawing(int16_t version) {
  static DrawingBytes drawings[3];
  DrawingBytes& out = drawings[version / 100 - 1];
  if (out.bytes.empty()) {
    out.version = version;
    write_large_drawing(&out, 1000000);
  }
  return out;
}

void load_million_entities(benchmark::State& state) {
  static bool initialised = mem_init();
  (void)initialised;
  const DrawingBytes& drawing = large_drawing(static_cast<int16_t>(state.range(0)));
  DrawingFile* file = new DrawingFile;
  for (auto _ : state) {
    drawing_file_from_memory(file, drawing.bytes.data(), drawing.bytes.size());
    if (!read_logo_and_version(file) || !read_drawing_sections(file)) {
      state.SkipWithError("the drawing did not load");
      break;
    }
    state.PauseTiming();
    reset_drawing();
    state.ResumeTiming();
  }
  delete file;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(drawing.bytes.size()));
  state.counters["entities"] = 1000000;
}

// Freeing the loaded drawing entity by entity, as the next load does.
void free_million_entities(benchmark::State& state) {
  static bool initialised = mem_init();
  (void)initialised;
  const DrawingBytes& drawing = large_drawing(300);
  DrawingFile* file = new DrawingFile;
  for (auto _ : state) {
    state.PauseTiming();
    drawing_file_from_memory(file, drawing.bytes.data(), drawing.bytes.size());
    read_logo_and_version(file);
    read_drawing_sections(file);
    state.ResumeTiming();
    reset_drawing();
  }
  delete file;
}

}  // namespace

BENCHMARK(load_million_entities)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(free_million_entities)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
