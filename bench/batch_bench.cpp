// The whole batch tool as a user runs it: tovrand-lookup --batch over a file of a million lines of
// the realistic mix, as JSON, as TSV and with the progress display, standard output and error to
// the null device; reports lines per second, and, where valgrind is installed, the instructions
// per line that callgrind counts in one run of each form. The same over 20 M lines on 1, 2 and 8
// threads, on two cores, and by the GNU parallel recipe. And the tool's peak memory for one line
// of 1 GiB and for ten million lines, fed through a pipe.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#ifdef _WIN32
#include <cstdlib>
#else
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "ChildProcess.h"
#endif

#include "number_mix.h"
#include "utf8.h"

namespace {

constexpr std::size_t kLineCount = 1'000'000;

// kLineCount lines of the realistic mix as UTF-8, each ended by LF.
const std::string& MixBytes() {
  static const std::string bytes = [] {
    std::string all;
    for (const std::u16string& text : numbermix::RealisticMix(kLineCount)) {
      all += unicode::EncodeUtf8(text);
      all += '\n';
    }
    return all;
  }();
  return bytes;
}

// A temporary file of the mix's lines, copies times over, removed at the end of the run.
class TMixFile {
 public:
  explicit TMixFile(int copies = 1) {
    path_ = std::filesystem::temp_directory_path() /
            ("tovrand-batch-bench-" + std::to_string(std::random_device{}()) + ".txt");
    const std::string& bytes = MixBytes();
    std::FILE* file = std::fopen(path_.string().c_str(), "wb");
    if (file != nullptr) {
      written_ = true;
      for (int i = 0; i < copies; ++i)
        written_ = written_ && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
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

// Runs tovrand-lookup --batch with the given options on the file, standard output and error to
// the null device, and returns its exit status (-1 when it could not run; on POSIX 128 + the
// signal that ended it). runner: the words of a program that runs the tool, e.g. valgrind's.
int RunBatch(const std::vector<std::string>& options, const std::filesystem::path& input,
             const std::vector<std::string>& runner = {}) {
  std::vector<std::string> words = runner;
  words.insert(words.end(), {TOVRAND_LOOKUP_PATH, "--batch"});
  words.insert(words.end(), options.begin(), options.end());
  words.push_back(input.string());
#ifdef _WIN32
  std::string command = "\"";
  for (const std::string& word : words) command += "\"" + word + "\" ";
  command += "> NUL 2> NUL\"";
  return std::system(command.c_str());
#else
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int status = WaitForExit(StartProcess(words, {-1, nowhere, nowhere}));
  close(nowhere);
  return status;
#endif
}

// CPU seconds (user and system) of all children waited for so far; 0 where not known.
double ChildrenCpuSeconds() {
#ifdef _WIN32
  return 0;
#else
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
  };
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
// The display is drawn at most four times a second, so it should cost nothing to speak of.
void BM_BatchJsonMillionLinesWithProgress(benchmark::State& state) {
  RunMillionLines(state, {"--json", "--progress"});
}

BENCHMARK(BM_BatchJsonMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BatchTsvMillionLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BatchJsonMillionLinesWithProgress)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

#ifndef _WIN32
// The path of the program name when it is installed on PATH; empty when not.
std::filesystem::path ProgramPath(const std::string& name) {
  const char* const path = std::getenv("PATH");
  std::string_view rest = path == nullptr ? "" : path;
  while (!rest.empty()) {
    const std::size_t colon = std::min(rest.find(':'), rest.size());
    const std::filesystem::path candidate = std::filesystem::path(rest.substr(0, colon)) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
    rest.remove_prefix(std::min(colon + 1, rest.size()));
  }
  return {};
}

std::filesystem::path ValgrindPath() { return ProgramPath("valgrind"); }

// Twenty copies of the million lines in one file: 20 M lines, 367 MB.
constexpr int kBigCopies = 20;

// Times run over the file of 20 M lines, once per iteration: run returns the exit status.
template <class Run>
void RunTwentyMillionLines(benchmark::State& state, Run run) {
  static const TMixFile bigFile(kBigCopies);
  if (!bigFile.Written()) {
    state.SkipWithError("cannot write the input file");
    return;
  }
  for (auto _ : state) {
    if (run(bigFile.Path()) != 0) {
      state.SkipWithError("the run did not exit with status 0");
      return;
    }
  }
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kBigCopies * kLineCount),
                         benchmark::Counter::kIsRate);
}

// One run on state.range(0) threads, TSV to the null device.
void BM_BatchTwentyMillionLines(benchmark::State& state) {
  const std::string jobs = std::to_string(state.range(0));
  RunTwentyMillionLines(state, [&jobs](const std::filesystem::path& input) {
    return RunBatch({"--no-progress", "--jobs", jobs}, input);
  });
}

// The same on the first two cores alone, by the process's affinity: one thread, or by default
// one a core (the goal: 1.8 times one thread).
void BM_BatchTwentyMillionLinesOnTwoCores(benchmark::State& state) {
  const std::filesystem::path taskset = ProgramPath("taskset");
  if (taskset.empty()) {
    state.SkipWithError("taskset is not installed");
    return;
  }
  const bool oneThread = state.range(0) == 1;
  RunTwentyMillionLines(state, [&](const std::filesystem::path& input) {
    return RunBatch(oneThread ? std::vector<std::string>{"--no-progress", "--jobs", "1"}
                              : std::vector<std::string>{"--no-progress"},
                    input, {taskset.string(), "-c", "0,1"});
  });
}

// The docs' GNU parallel recipe for the same records: a part of 10 MB a job, one job a core, each
// part's records into a file of its own, the files then joined in order (to the null device, as
// the runs above write).
void BM_BatchTwentyMillionLinesGnuParallel(benchmark::State& state) {
  const std::filesystem::path parallel = ProgramPath("parallel");
  if (parallel.empty()) {
    state.SkipWithError("GNU parallel is not installed");
    return;
  }
  const std::filesystem::path parts =
      std::filesystem::temp_directory_path() /
      ("tovrand-batch-bench-parts-" + std::to_string(std::random_device{}()));
  RunTwentyMillionLines(state, [&](const std::filesystem::path& input) {
    std::filesystem::remove_all(parts);
    std::filesystem::create_directory(parts);
    const std::string script =
        "\"$1\" --pipepart -a \"$2\" --block 10M \"'$3' --batch --no-progress --part {#} > "
        "'$4'/{#}.tsv\" && ls \"$4\"/*.tsv | sort -V | xargs cat > /dev/null";
    const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const int status =
        WaitForExit(StartProcess({"/bin/sh", "-c", script, "sh", parallel.string(), input.string(),
                                  TOVRAND_LOOKUP_PATH, parts.string()},
                                 {-1, nowhere, nowhere}));
    close(nowhere);
    return status;
  });
  std::filesystem::remove_all(parts);
}

BENCHMARK(BM_BatchTwentyMillionLines)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(2)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_BatchTwentyMillionLinesOnTwoCores)
    ->ArgName("one_thread")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_BatchTwentyMillionLinesGnuParallel)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The instructions that callgrind counted in its output file, or -1 when it holds no count.
double CountedInstructions(const std::filesystem::path& callgrindFile) {
  std::ifstream in(callgrindFile);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("summary: ", 0) == 0) return std::stod(line.substr(9));
  }
  return -1;
}

// The instructions of one run over the million-line file, counted exactly by callgrind: the
// tool's own measure, which a loaded machine does not disturb. Runs once; skipped without
// valgrind.
void RunMillionLinesUnderCallgrind(benchmark::State& state,
                                   const std::vector<std::string>& options) {
  static const TMixFile mixFile;
  const std::filesystem::path valgrind = ValgrindPath();
  if (valgrind.empty()) {
    state.SkipWithError("valgrind is not installed");
    return;
  }
  const std::filesystem::path countFile = mixFile.Path().string() + ".callgrind";
  double instructions = -1;
  for (auto _ : state) {
    const int status = RunBatch(options, mixFile.Path(),
                                {valgrind.string(), "--tool=callgrind", "--quiet",
                                 "--callgrind-out-file=" + countFile.string()});
    instructions = status == 0 ? CountedInstructions(countFile) : -1;
  }
  std::filesystem::remove(countFile);
  if (!mixFile.Written() || instructions < 0) {
    state.SkipWithError("tovrand-lookup did not run under callgrind");
    return;
  }
  state.counters["instructions_per_line"] = instructions / kLineCount;
}

// On one thread, which callgrind runs one at a time anyway: the count of the work itself.
void BM_BatchJsonInstructionsPerLine(benchmark::State& state) {
  RunMillionLinesUnderCallgrind(state, {"--json", "--no-progress", "--jobs", "1"});
}
void BM_BatchTsvInstructionsPerLine(benchmark::State& state) {
  RunMillionLinesUnderCallgrind(state, {"--no-progress", "--jobs", "1"});
}
// Three fields of the sixteen: the work for the others is left out.
void BM_BatchTsvThreeFieldsInstructionsPerLine(benchmark::State& state) {
  RunMillionLinesUnderCallgrind(state,
                                {"--no-progress", "--jobs", "1", "--fields", "text,valid,region"});
}

BENCHMARK(BM_BatchJsonInstructionsPerLine)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BatchTsvInstructionsPerLine)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_BatchTsvThreeFieldsInstructionsPerLine)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// Runs tovrand-lookup --batch --json and the options with standard input from a pipe into which
// feed writes, and reads its output until records lines have come: the tool then waits for more
// input, and its peak memory is what it needed. Returns that peak in KiB, or -1 when the run went
// wrong.
long PeakKiBOverPipe(void (*feed)(int fd), std::size_t records,
                     const std::vector<std::string>& options = {}) {
  int input[2];
  int output[2];
  if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) return -1;
  std::vector<std::string> command = {TOVRAND_LOOKUP_PATH, "--batch", "--json"};
  command.insert(command.end(), options.begin(), options.end());
  const pid_t pid = StartProcess(command, {input[0], output[1], -1});
  close(input[0]);
  close(output[1]);
  long peakKiB = -1;
  if (pid > 0) {
    std::thread feeder(feed, input[1]);
    std::vector<char> buffer(std::size_t{1} << 16);
    std::size_t lineEnds = 0;
    while (lineEnds < records) {
      const ssize_t count = read(output[0], buffer.data(), buffer.size());
      if (count <= 0) break;
      lineEnds += static_cast<std::size_t>(std::count(buffer.data(), buffer.data() + count, '\n'));
    }
    if (lineEnds == records) peakKiB = ProcessStatusKiB(pid, "VmHWM");
    feeder.join();
  }
  close(input[1]);
  close(output[0]);
  return WaitForExit(pid) == 0 ? peakKiB : -1;
}

// Writes all of bytes to fd; false when the reader has gone.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = write(fd, bytes.data(), bytes.size());
    if (count <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

// One line of 1 GiB of the given byte.
void FeedOneLineOf1GiBOf(int fd, char byte) {
  const std::string block(std::size_t{1} << 20, byte);
  for (int i = 0; i < 1024 && WriteAll(fd, block); ++i) {
  }
  WriteAll(fd, "\n");
}

void FeedOneLineOf1GiB(int fd) { FeedOneLineOf1GiBOf(fd, '7'); }

// A control byte takes six bytes in a JSON string: the record is six times the line.
void FeedOneLineOf1GiBOfControlBytes(int fd) { FeedOneLineOf1GiBOf(fd, '\x01'); }

// One line of 256 MiB of a control byte.
void FeedOneLineOf256MiBOfControlBytes(int fd) {
  const std::string block(std::size_t{1} << 20, '\x01');
  for (int i = 0; i < 256 && WriteAll(fd, block); ++i) {
  }
  WriteAll(fd, "\n");
}

void FeedTenMillionLines(int fd) {
  for (int i = 0; i < 10 && WriteAll(fd, MixBytes()); ++i) {
  }
}

// The goal is the same for all on one thread: under 32 MiB, whatever the input. Each thread of
// --jobs adds two chunks of input and their records.
void BM_BatchPeakMemory(benchmark::State& state, void (*feed)(int fd), std::size_t records,
                        const char* jobs = "1") {
  MixBytes();  // made before the clock runs
  long peakKiB = -1;
  for (auto _ : state) peakKiB = PeakKiBOverPipe(feed, records, {"--jobs", jobs});
  if (peakKiB < 0) {
    state.SkipWithError("tovrand-lookup did not exit with status 0");
    return;
  }
  state.counters["peak_rss_mib"] = static_cast<double>(peakKiB) / 1024;
}

BENCHMARK_CAPTURE(BM_BatchPeakMemory, one_line_of_1_GiB, FeedOneLineOf1GiB, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_BatchPeakMemory, one_line_of_1_GiB_of_control_bytes,
                  FeedOneLineOf1GiBOfControlBytes, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
// With reason before text, a line too long to be a number is kept until its end, as it came: the
// goal is its size and a few MiB, however much its record grows by escapes.
void BM_BatchPeakMemoryOfAKeptLine(benchmark::State& state) {
  long peakKiB = -1;
  for (auto _ : state) {
    peakKiB = PeakKiBOverPipe(FeedOneLineOf256MiBOfControlBytes, 1,
                              {"--fields", "reason,text", "--jobs", "1"});
  }
  if (peakKiB < 0) {
    state.SkipWithError("tovrand-lookup did not exit with status 0");
    return;
  }
  state.counters["peak_rss_mib"] = static_cast<double>(peakKiB) / 1024;
  state.counters["over_the_line_mib"] = static_cast<double>(peakKiB) / 1024 - 256;
}

BENCHMARK(BM_BatchPeakMemoryOfAKeptLine)
    ->Name("BM_BatchPeakMemory/one_line_of_256_MiB_of_control_bytes_reason_before_text")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_BatchPeakMemory, ten_million_lines, FeedTenMillionLines, 10 * kLineCount)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_BatchPeakMemory, ten_million_lines_on_8_threads, FeedTenMillionLines,
                  10 * kLineCount, "8")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_BatchPeakMemory, one_line_of_1_GiB_on_8_threads, FeedOneLineOf1GiB, 1, "8")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
#endif

}  // namespace

BENCHMARK_MAIN();
