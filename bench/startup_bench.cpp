// Start-up of the program until its window is shown, and the memory of the running window.
//
// BM_WindowShown: inside this process, on Qt's offscreen platform: building the main window,
//   showing it and handling events until it is exposed (closing it is not timed).
// BM_ProgramStartToWindowPainted: whole copies of the real program on a private Xvfb server: from
//   starting the process until its window's first frame is on the screen; the counter mapped_ms
//   is the time until the server mapped the window, cpu_ms the processor time the copy used
//   until its first frame (the part that does not grow when other work shares the machine).
//   Each copy is killed afterwards.
// BM_RunningWindowMemory: the resident memory (VmRSS) of a running copy, on offscreen and on Xvfb.

#include <QApplication>
#include <QDeadlineTimer>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "PrivateXServer.h"
#include "Unit1.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every wait for a copy is cut off after this.
constexpr auto WaitLimit = 10s;

// How long a copy runs before its memory is read, so that its window is built and painted.
constexpr auto SettleTime = 1s;

// True once the window that holds FORM (the form itself, or the skin's frame around it) is
// exposed on the screen.
bool IsExposed(const QWidget& form) {
  const QWindow* handle = form.window()->windowHandle();
  return handle && handle->isExposed();
}

void BM_WindowShown(benchmark::State& state) {
  for (auto _ : state) {
    auto form = std::make_unique<TForm1>();
    form->show();
    const QDeadlineTimer deadline(10000);
    while (!IsExposed(*form) && !deadline.hasExpired()) QCoreApplication::processEvents();
    if (!IsExposed(*form)) return state.SkipWithError("the window was never exposed");
    state.PauseTiming();
    form.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond);

// A copy of the real program with its own runtime folder and logon session, ended by SIGKILL
// when it goes.
class RunningCopy {
 public:
  // Starts the program on the Qt platform PLATFORM, on DISPLAY when that is not empty.
  RunningCopy(const std::string& platform, const std::string& display) {
    std::string pattern = (fs::temp_directory_path() / "tovrand-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    runtimeDir_ = pattern;
    // A logon session of its own too: the guard's names are shared by all of the user's processes.
    std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + runtimeDir_.string(),
                                          "XDG_SESSION_ID=" + runtimeDir_.filename().string(),
                                          "QT_QPA_PLATFORM=" + platform};
    if (!display.empty()) variables.push_back("DISPLAY=" + display);
    pid_ = StartProcessIntoFile({TOVRAND_PROGRAM}, (runtimeDir_ / "output").string(), variables);
  }
  ~RunningCopy() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    if (!runtimeDir_.empty()) fs::remove_all(runtimeDir_, ignored);
  }
  RunningCopy(const RunningCopy&) = delete;
  RunningCopy& operator=(const RunningCopy&) = delete;

  bool started() const { return pid_ > 0; }

  // True once the copy is past its single-instance guard, waiting at most WaitLimit.
  bool WaitForGuard() const {
    const auto deadline = Clock::now() + WaitLimit;
    while (!HasLoadedQtPlatform(pid_)) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // The processor time that the copy's threads have used so far, in seconds.
  double ProcessorSeconds() const { return ::ProcessorSeconds(pid_); }

  // The copy's resident memory in MiB; 0 when it cannot be read.
  double ResidentMiB() const { return std::max(0L, ProcessStatusKiB(pid_, "VmRSS")) / 1024.0; }

 private:
  fs::path runtimeDir_;
  pid_t pid_ = -1;
};

void BM_ProgramStartToWindowPainted(benchmark::State& state) {
  const TPrivateXServer server;
  if (server.display().empty()) return state.SkipWithError("Xvfb did not start");
  TScreenWatcher watcher(server.display());
  if (!watcher.ready()) return state.SkipWithError("cannot watch the X server");
  double mappedSeconds = 0;
  double processorSeconds = 0;
  for (auto _ : state) {
    watcher.Discard();
    const auto start = Clock::now();
    const RunningCopy copy("xcb", server.display());
    const xcb_window_t window = copy.started() ? watcher.WaitForMap() : 0;
    if (!window) return state.SkipWithError("no window was mapped");
    mappedSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (!watcher.WaitForPaint(window)) return state.SkipWithError("the window was never painted");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    processorSeconds += copy.ProcessorSeconds();
  }
  state.counters["mapped_ms"] =
      benchmark::Counter(mappedSeconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["cpu_ms"] =
      benchmark::Counter(processorSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ProgramStartToWindowPainted)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_RunningWindowMemory(benchmark::State& state) {
  const TPrivateXServer server;
  for (auto _ : state) {
    const RunningCopy offscreen("offscreen", "");
    if (!offscreen.started() || !offscreen.WaitForGuard())
      return state.SkipWithError("the offscreen copy did not start");
    std::this_thread::sleep_for(SettleTime);
    state.counters["offscreen_MiB"] = offscreen.ResidentMiB();
    if (server.display().empty()) continue;
    TScreenWatcher watcher(server.display());
    const RunningCopy onX("xcb", server.display());
    if (!watcher.ready() || !onX.started() || !watcher.WaitForMap())
      return state.SkipWithError("no window on Xvfb");
    std::this_thread::sleep_for(SettleTime);
    state.counters["xvfb_MiB"] = onX.ResidentMiB();
  }
}
BENCHMARK(BM_RunningWindowMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
