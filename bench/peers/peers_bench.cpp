// peers_bench.cpp: VNTDOT against its peers on the same vector content, in
// one run. For every workload (M: 100,000 random segments, L: 1,000,000,
// X: a mix of lines, dashed and wide lines, arcs, filled polygons and texts)
// it writes a drawing, HP-GL and PostScript of the same content and times,
// side by side, each program making a 300 dpi PBM page of it:
//
//   vntdot  vntdot DRAWING -b -cCONFIG (with the PBM printer driver)
//   hp2xx   hp2xx -m pbm -d 300 on the HP-GL
//   gs      gs -sDEVICE=pbmraw -r300 on the PostScript
//   floor   this benchmark's one-pixel Bresenham program (segments only)
//
// Wall time and the child's peak resident size (from wait4) are measured
// per run; loading and writing the page are part of the time. After the
// Google Benchmark report, a table gives the median times, the ratios the
// targets are stated in, and the peak memory against its budget.
//
//   peers_bench [--workdir=DIR] [--workloads=MLX] [--runs=N] [benchmark flags]
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/peers/workload.h"

namespace fs = std::filesystem;

namespace {

enum Tool { VNTDOT, HP2XX, GS, FLOOR, TOOL_COUNT };
constexpr const char* TOOL_NAMES[TOOL_COUNT] = {"vntdot", "hp2xx", "gs", "floor"};

struct Run {
  double seconds = 0;
  long max_rss_kb = 0;
  bool ok = false;
  std::string why;  // when not ok
};

struct Result {
  std::vector<double> seconds;
  long max_rss_kb = 0;
  bool ran = false;
  std::string failure;
  double median() const {
    if (seconds.empty()) return 0;
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

struct Input {
  std::string name;
  std::string summary;
  bool segments_only = true;
  fs::path drawing, hpgl, postscript, segments;
};

fs::path workdir;
std::vector<Input> inputs;
std::map<std::pair<std::string, int>, Result> results;

bool have_program(const char* name) {
  std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// Runs argv in `directory` with no input and its output in run.log; the
// time is from the spawn to the child's end. posix_spawn does not copy this
// process's pages into the child, so the child's peak resident size is its
// own.
Run run_child(const std::vector<std::string>& argv, const fs::path& directory) {
  Run run;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const std::string log = (directory / "run.log").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    run.why = std::string("cannot start ") + argv[0];
    return run;
  }
  int status = 0;
  struct rusage usage {};
  wait4(child, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.max_rss_kb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    run.why = argv[0] + std::string(" failed (see ") + log + ")";
    return run;
  }
  run.ok = true;
  return run;
}

// The PBM page the run left in `directory` (a file that starts "P4"): 1
// when there is one.
int found_page(const fs::path& directory) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (!entry.is_regular_file() || entry.file_size() < 8) continue;
    std::FILE* f = std::fopen(entry.path().c_str(), "rb");
    char magic[2] = {};
    bool p4 = f != nullptr && std::fread(magic, 1, 2, f) == 2 && magic[0] == 'P' && magic[1] == '4';
    if (f != nullptr) std::fclose(f);
    if (p4) return 1;
  }
  return 0;
}

std::vector<std::string> command_of(Tool tool, const Input& input) {
  const std::string page_size = std::to_string(static_cast<int>(PAGE_WIDTH * PAGE_DPI)) + "x" +
                                std::to_string(static_cast<int>(PAGE_HEIGHT * PAGE_DPI));
  switch (tool) {
    case VNTDOT:
      return {VNTDOT_BINARY, input.drawing.string(), "-b", std::string("-c") + PEERS_CONFIG};
    case HP2XX: {
      // Pen 1 0.1 mm (hp2xx's thinnest), pen 2 0.6 mm (the wide pen's 7 dots).
      char width[32], height[32];
      std::snprintf(width, sizeof width, "%.1f", PAGE_WIDTH * 25.4);
      std::snprintf(height, sizeof height, "%.1f", PAGE_HEIGHT * 25.4);
      return {"hp2xx", "-q", "-m", "pbm", "-d", std::to_string(PAGE_DPI), "-p", "16",
              "-x", "0", "-X", std::to_string(static_cast<long>(PAGE_WIDTH * 1016)),
              "-y", "0", "-Y", std::to_string(static_cast<long>(PAGE_HEIGHT * 1016)),
              "-w", width, "-h", height, "-f", "page.pbm", input.hpgl.string()};
    }
    case GS:
      return {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pbmraw",
              "-r" + std::to_string(PAGE_DPI), "-g" + page_size, "-dFIXEDMEDIA",
              "-sOutputFile=page.pbm", input.postscript.string()};
    case FLOOR:
    default:
      return {FLOOR_BINARY, input.segments.string(), "page.pbm"};
  }
}

void measure(benchmark::State& state, const Input* input, Tool tool) {
  Result& result = results[{input->name, tool}];
  result.ran = true;
  const fs::path directory = workdir / (input->name + "-" + TOOL_NAMES[tool]);
  for (auto _ : state) {
    fs::remove_all(directory);
    fs::create_directories(directory);
    Run run = run_child(command_of(tool, *input), directory);
    if (run.ok && !found_page(directory)) run.ok = false, run.why = "no PBM page in " + directory.string();
    if (!run.ok) {
      result.failure = run.why;
      state.SkipWithError(run.why.c_str());
      break;
    }
    state.SetIterationTime(run.seconds);
    result.seconds.push_back(run.seconds);
    result.max_rss_kb = std::max(result.max_rss_kb, run.max_rss_kb);
  }
  state.counters["max_rss_MB"] = static_cast<double>(result.max_rss_kb) / 1024.0;
}

// Writes the four inputs of workload `name` and a line that describes it
// into the work directory: 1 when all were written.
int write_inputs(char name) {
  Workload w;
  if (name == 'M') {
    w = segment_workload("M", 100000, 0x4D4D4D4D);
  } else if (name == 'L') {
    w = segment_workload("L", 1000000, 0x4C4C4C4C);
  } else if (name == 'X') {
    w = mixed_workload(0x58585858);
  } else {
    std::fprintf(stderr, "peers_bench: no workload %c (M, L, X)\n", name);
    return 0;
  }
  const fs::path base = workdir / w.name;
  std::FILE* about = std::fopen((base.string() + ".about").c_str(), "w");
  if (about == nullptr) return 0;
  std::fprintf(about, "%d %s\n", w.segments_only ? 1 : 0, w.summary.c_str());
  std::fclose(about);
  return write_drawing_input(w, base.string() + ".dwg") && write_hpgl_input(w, base.string() + ".hpgl") &&
         write_postscript_input(w, base.string() + ".ps") &&
         (!w.segments_only || write_floor_input(w, base.string() + ".seg"));
}

// The inputs are made by a child process of their own: the shapes of the
// large workload take far more memory than this process needs, and a child
// started later would be charged this process's peak as its own.
int make_inputs(const std::string& which) {
  fs::create_directories(workdir);
  for (char name : which) {
    const pid_t child = fork();
    if (child < 0) return 0;
    if (child == 0) _exit(write_inputs(name) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "peers_bench: cannot write the inputs of %c in %s\n", name, workdir.c_str());
      return 0;
    }
    Input input;
    input.name = std::string(1, name);
    const fs::path base = workdir / input.name;
    input.drawing = base.string() + ".dwg";
    input.hpgl = base.string() + ".hpgl";
    input.postscript = base.string() + ".ps";
    input.segments = base.string() + ".seg";
    std::FILE* about = std::fopen((base.string() + ".about").c_str(), "r");
    char line[512] = {};
    if (about == nullptr || std::fgets(line, sizeof line, about) == nullptr) return 0;
    std::fclose(about);
    input.segments_only = line[0] == '1';
    input.summary = line + 2;
    if (!input.summary.empty() && input.summary.back() == '\n') input.summary.pop_back();
    inputs.push_back(input);
  }
  return 1;
}

std::string seconds_cell(const Result* r) {
  if (r == nullptr || !r->ran) return "-";
  if (!r->failure.empty() || r->seconds.empty()) return "failed";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", r->median());
  return text;
}

std::string ratio_cell(const Result* top, const Result* bottom) {
  if (top == nullptr || bottom == nullptr || top->seconds.empty() || bottom->seconds.empty()) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", top->median() / bottom->median());
  return text;
}

const Result* result_of(const Input& input, Tool tool) {
  auto found = results.find({input.name, tool});
  return found == results.end() ? nullptr : &found->second;
}

void print_table() {
  std::printf("\nMedian wall time in seconds of each program making the 300 dpi page (%g x %g in):\n\n",
              PAGE_WIDTH, PAGE_HEIGHT);
  std::printf("| workload | vntdot | hp2xx | gs | floor | hp2xx / vntdot | vntdot / floor | gs / vntdot |"
              " vntdot peak MB | budget MB |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  const double raster_mb = PAGE_WIDTH * PAGE_DPI * PAGE_HEIGHT * PAGE_DPI / 8 / (1024.0 * 1024.0);
  for (const Input& input : inputs) {
    const Result* v = result_of(input, VNTDOT);
    const Result* h = result_of(input, HP2XX);
    const Result* g = result_of(input, GS);
    const Result* f = result_of(input, FLOOR);
    double file_mb = static_cast<double>(fs::file_size(input.drawing)) / (1024.0 * 1024.0);
    char peak[32] = "-", budget[32];
    if (v != nullptr && !v->seconds.empty()) std::snprintf(peak, sizeof peak, "%.1f", v->max_rss_kb / 1024.0);
    std::snprintf(budget, sizeof budget, "%.1f", raster_mb + 2 * file_mb + 20);
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n", input.name.c_str(),
                seconds_cell(v).c_str(), seconds_cell(h).c_str(), seconds_cell(g).c_str(),
                seconds_cell(f).c_str(), ratio_cell(h, v).c_str(), ratio_cell(v, f).c_str(),
                ratio_cell(g, v).c_str(), peak, budget);
  }
  std::printf("\n");
  for (const Input& input : inputs) std::printf("- %s: %s\n", input.name.c_str(), input.summary.c_str());
  std::printf("\nPeak memory budget: the page raster (%.2f MB) + twice the drawing file + 20 MB.\n",
              raster_mb);
  for (auto& [key, result] : results) {
    if (!result.failure.empty()) std::printf("%s on %s: %s\n", TOOL_NAMES[key.second], key.first.c_str(),
                                             result.failure.c_str());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  std::string which = "MLX";
  int runs = 3;
  workdir = fs::temp_directory_path() / "vntdot-peers";
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--workdir=", 0) == 0) {
      workdir = arg.substr(10);
    } else if (arg.rfind("--workloads=", 0) == 0) {
      which = arg.substr(12);
    } else if (arg.rfind("--runs=", 0) == 0) {
      runs = std::max(1, std::atoi(arg.c_str() + 7));
    } else {
      std::fprintf(stderr, "usage: peers_bench [--workdir=DIR] [--workloads=MLX] [--runs=N]\n");
      return 2;
    }
  }
  if (!make_inputs(which)) return 1;
  bool peers[TOOL_COUNT] = {true, have_program("hp2xx"), have_program("gs"), true};
  for (int tool = 0; tool < TOOL_COUNT; ++tool) {
    if (!peers[tool]) std::fprintf(stderr, "peers_bench: %s is not installed; left out\n", TOOL_NAMES[tool]);
  }
  for (const Input& input : inputs) {
    for (int tool = 0; tool < TOOL_COUNT; ++tool) {
      if (!peers[tool] || (tool == FLOOR && !input.segments_only)) continue;
      std::string name = "peers/" + input.name + "/" + TOOL_NAMES[tool];
      benchmark::RegisterBenchmark(name.c_str(), measure, &input, static_cast<Tool>(tool))
          ->Iterations(runs)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_table();
  return 0;
}
