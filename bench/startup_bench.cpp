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
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "InstanceGuard.h"
#include "ProgramCopy.h"
#include "Unit1.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Every wait for a copy or the server is cut off after this.
constexpr auto WaitLimit = 10s;

// How long a copy runs before its memory is read, so that its window is built and painted.
constexpr auto SettleTime = 1s;

void BM_WindowShown(benchmark::State& state) {
  for (auto _ : state) {
    auto form = std::make_unique<TForm1>();
    form->show();
    const QDeadlineTimer deadline(10000);
    while (!(form->windowHandle() && form->windowHandle()->isExposed()) && !deadline.hasExpired())
      QCoreApplication::processEvents();
    if (deadline.hasExpired()) state.SkipWithError("the window was never exposed");
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WindowShown)->Unit(benchmark::kMillisecond);

// A private X server for the copies: Xvfb on a display number it picks itself.
class PrivateXServer {
 public:
  PrivateXServer() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    const char* arguments[] = {"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0",
                               "1280x1024x24", nullptr};
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ) != 0)
      pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    display_ = ReadDisplayNumber(pipeEnds[0]);
    close(pipeEnds[0]);
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // The server's display, as ":N"; empty when it did not start.
  const std::string& display() const { return display_; }

 private:
  // The display number that Xvfb writes to FD once it accepts clients, as ":N"; empty on failure.
  static std::string ReadDisplayNumber(int fd) {
    std::string number;
    pollfd ready = {fd, POLLIN, 0};
    char c = 0;
    while (poll(&ready, 1, int(std::chrono::milliseconds(WaitLimit).count())) == 1 &&
           read(fd, &c, 1) == 1 && c != '\n')
      number += c;
    return number.empty() ? "" : ":" + number;
  }

  pid_t pid_ = -1;
  std::string display_;
};

// A copy of the real program with its own runtime folder, ended by SIGKILL when it goes.
class RunningCopy {
 public:
  // Starts the program on the Qt platform PLATFORM, on DISPLAY when that is not empty.
  RunningCopy(const std::string& platform, const std::string& display) {
    std::string pattern = (fs::temp_directory_path() / "tovrand-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;
    runtimeDir_ = pattern;
    std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + runtimeDir_.string(),
                                          "XDG_SESSION_ID=bench", "QT_QPA_PLATFORM=" + platform};
    if (!display.empty()) variables.push_back("DISPLAY=" + display);
    pid_ = StartProgramCopy(TOVRAND_PROGRAM, variables, (runtimeDir_ / "output").string());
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

  // True once the copy holds its single-instance guard, waiting at most WaitLimit.
  bool WaitForGuard() const {
    const std::string lock = (runtimeDir_ / LockFileName("Veskaro", {"", "bench", "", ""})).string();
    const auto deadline = Clock::now() + WaitLimit;
    while (!IsLockHeld(lock)) {
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  // The processor time that the copy's threads have used so far, in seconds, from /proc.
  double ProcessorSeconds() const {
    double nanoseconds = 0;
    std::error_code ignored;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ignored)) {
      std::ifstream schedstat(task.path() / "schedstat");
      double onProcessor = 0;
      if (schedstat >> onProcessor) nanoseconds += onProcessor;
    }
    return nanoseconds / 1e9;
  }

  // The copy's resident memory in MiB, from /proc; 0 when it cannot be read.
  double ResidentMiB() const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string field;
    while (status >> field) {
      if (field == "VmRSS:") {
        double kiB = 0;
        status >> kiB;
        return kiB / 1024.0;
      }
    }
    return 0;
  }

 private:
  fs::path runtimeDir_;
  pid_t pid_ = -1;
};

// A client of the X server that sees top-level windows being mapped and their first frame
// arriving. It paints the root window in a colour that the program never uses, so that a mapped
// window that still shows that colour has not been painted yet (the program's windows have no
// background of their own).
class ScreenWatcher {
 public:
  explicit ScreenWatcher(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_)) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t values[] = {UnpaintedColour, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_generic_error_t* error = xcb_request_check(
        connection_, xcb_change_window_attributes_checked(connection_, root_, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values));
    xcb_clear_area(connection_, 0, root_, 0, 0, 0, 0);
    xcb_flush(connection_);
    ready_ = error == nullptr;
    std::free(error);
  }
  ~ScreenWatcher() { xcb_disconnect(connection_); }
  ScreenWatcher(const ScreenWatcher&) = delete;
  ScreenWatcher& operator=(const ScreenWatcher&) = delete;

  bool ready() const { return ready_; }

  // Drops the events received so far.
  void Discard() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
  }

  // Waits until a top-level window is mapped, at most WaitLimit. Returns the window, or 0.
  xcb_window_t WaitForMap() {
    const auto deadline = Clock::now() + WaitLimit;
    while (Clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        xcb_window_t mapped = 0;
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
          mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
        std::free(event);
        if (mapped) return mapped;
      }
      pollfd ready = {xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&ready, 1, 100);
    }
    return 0;
  }

  // Waits until the middle of WINDOW no longer shows the root's colour, at most WaitLimit;
  // returns whether it was painted.
  bool WaitForPaint(xcb_window_t window) {
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
    if (!geometry) return false;
    const int16_t x = int16_t(geometry->width / 2);
    const int16_t y = int16_t(geometry->height / 2);
    std::free(geometry);
    const auto deadline = Clock::now() + WaitLimit;
    while (Clock::now() < deadline) {
      xcb_get_image_reply_t* image = xcb_get_image_reply(
          connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u), nullptr);
      if (!image) return false;
      uint32_t pixel = 0;
      std::memcpy(&pixel, xcb_get_image_data(image), std::min<int>(sizeof pixel, xcb_get_image_data_length(image)));
      std::free(image);
      if ((pixel & 0xffffff) != UnpaintedColour) return true;
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }

 private:
  static constexpr uint32_t UnpaintedColour = 0xff00ff;  // magenta on the 24-bit screen

  xcb_connection_t* connection_;
  xcb_window_t root_ = 0;
  bool ready_ = false;
};

void BM_ProgramStartToWindowPainted(benchmark::State& state) {
  const PrivateXServer server;
  if (server.display().empty()) return state.SkipWithError("Xvfb did not start");
  ScreenWatcher watcher(server.display());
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
  state.counters["mapped_ms"] = benchmark::Counter(mappedSeconds * 1000, benchmark::Counter::kAvgIterations);
  state.counters["cpu_ms"] = benchmark::Counter(processorSeconds * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ProgramStartToWindowPainted)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_RunningWindowMemory(benchmark::State& state) {
  const PrivateXServer server;
  for (auto _ : state) {
    const RunningCopy offscreen("offscreen", "");
    if (!offscreen.started() || !offscreen.WaitForGuard()) return state.SkipWithError("the offscreen copy did not start");
    std::this_thread::sleep_for(SettleTime);
    state.counters["offscreen_MiB"] = offscreen.ResidentMiB();
    if (server.display().empty()) continue;
    ScreenWatcher watcher(server.display());
    const RunningCopy onX("xcb", server.display());
    if (!watcher.ready() || !onX.started() || !watcher.WaitForMap()) return state.SkipWithError("no window on Xvfb");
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
