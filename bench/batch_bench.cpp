// The whole batch tool as a user runs it: tovrand-lookup --batch over a file of a million lines of
// the realistic mix, as JSON and as TSV, standard output to the null device. Reports lines per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#ifdef _WIN32
#include <cstdlib>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

#include "number_mix.h"
#include "utf8.h"

namespace {

constexpr std::size_t kLineCount = 1'000'000;

// A temporary file of kLineCount lines of the realistic mix, removed at the end of the run.
class TMixFile {
 public:
  TMixFile() {
    path_ = std::filesystem::temp_directory_path() /
            ("tovrand-batch-bench-" + std::to_string(std::random_device{}()) + ".txt");
    std::string bytes;
    for (const std::u16string& text : numbermix::RealisticMix(kLineCount)) {
      bytes += unicode::EncodeUtf8(text);
      bytes += '\n';
    }
    std::FILE* file = std::fopen(path_.string().c_str(), "wb");
    if (file != nullptr) {
      written_ = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
      written_ = std::fclose(file) == 0 && written_;
    }
  }
  ~TMixFile() { std::filesystem::remove(path_); }

  const std::filesystem::path& Path() const { return path_; }
  bool Written() const { return written_; }

 private:
  std::filesystem::path path_;
  bool written_ = false;
};

// Runs tovrand-lookup --batch with the given options on the file, standard output to the null
// device, and returns its exit status (-1 when it could not run).
int RunBatch(const std::vector<std::string>& options, const std::filesystem::path& input) {
  std::vector<std::string> words = {TOVRAND_LOOKUP_PATH, "--batch"};
  words.insert(words.end(), options.begin(), options.end());
  words.push_back(input.string());
#ifdef _WIN32
  std::string command = "\"";
  for (const std::string& word : words) command += "\"" + word + "\" ";
  command += "> NUL\"";
  return std::system(command.c_str());
#else
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
#endif
}

// CPU seconds (user and system) of all children waited for so far; 0 where not known.
double ChildrenCpuSeconds() {
#ifdef _WIN32
  return 0;
#else
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
#endif
}

// Checks the million-line file with the given options, once per iteration.
void RunMillionLines(benchmark::State& state, const std::vector<std::string>& options) {
  static const TMixFile mixFile;
  if (!mixFile.Written()) {
    state.SkipWithError("cannot write the input file");
    return;
  }
  const double cpuBefore = ChildrenCpuSeconds();
  for (auto _ : state) {
    if (RunBatch(options, mixFile.Path()) != 0) {
      state.SkipWithError("tovrand-lookup did not exit with status 0");
      return;
    }
  }
  const double lines = static_cast<double>(state.iterations() * kLineCount);
  state.counters["lines_per_second"] = benchmark::Counter(lines, benchmark::Counter::kIsRate);
  // The same per second of the tool's own CPU time: what a machine shared with others still shows.
  const double cpuSeconds = ChildrenCpuSeconds() - cpuBefore;
  if (cpuSeconds > 0) state.counters["lines_per_cpu_second"] = lines / cpuSeconds;
}

void BM_BatchJsonMillionLines(benchmark::State& state) { RunMillionLines(state, {"--json"}); }
void BM_BatchTsvMillionLines(benchmark::State& state) { RunMillionLines(state, {}); }

BENCHMARK(BM_BatchJsonMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BatchTsvMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
