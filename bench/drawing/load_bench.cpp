// Loading large drawings into the database: seconds per load and megabytes
// per second of drawing file read. A drawing of a million entities, one of
// 100,000 symbols each used once, and one of a symbol holding 50,000
// instances of another, itself used 50,000 times.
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

const DrawingBytes& symbol_drawing() {
  static DrawingBytes out;
  if (out.bytes.empty()) write_symbol_drawing(&out, 100000);
  return out;
}

const DrawingBytes& nested_symbol_drawing() {
  static DrawingBytes out;
  if (out.bytes.empty()) write_nested_symbol_drawing(&out, 50000, 50000);
  return out;
}

// Loads `drawing` once per iteration; the drawing is freed outside the
// timing.
void measure_load(benchmark::State& state, const DrawingBytes& drawing) {
  static bool initialised = mem_init();
  (void)initialised;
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
}

void load_million_entities(benchmark::State& state) {
  measure_load(state, large_drawing(static_cast<int16_t>(state.range(0))));
  state.counters["entities"] = 1000000;
}

void load_100k_symbols_used_once(benchmark::State& state) {
  measure_load(state, symbol_drawing());
}

void load_50k_nested_instances_used_50k_times(benchmark::State& state) {
  measure_load(state, nested_symbol_drawing());
}

// Freeing a loaded drawing entity by entity, as the next load does.
void measure_free(benchmark::State& state, const DrawingBytes& drawing) {
  static bool initialised = mem_init();
  (void)initialised;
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

void free_million_entities(benchmark::State& state) { measure_free(state, large_drawing(300)); }

void free_50k_nested_instances_used_50k_times(benchmark::State& state) {
  measure_free(state, nested_symbol_drawing());
}

}  // namespace

BENCHMARK(load_million_entities)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(load_100k_symbols_used_once)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(load_50k_nested_instances_used_50k_times)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(free_million_entities)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(free_50k_nested_instances_used_50k_times)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
