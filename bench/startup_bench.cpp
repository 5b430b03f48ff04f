// Start-up of the program until its window is shown, and the memory of the running window.
//
// BM_WindowShown: inside this process, on Qt's offscreen platform: building the main window,
//   showing it and handling events until it is exposed.
// BM_ProgramStartToWindowMapped: whole copies of the real program on a private Xvfb server: from
//   starting the process until the server maps its window. Each copy is killed afterwards.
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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
    TForm1 form;
    form.show();
    const QDeadlineTimer deadline(10000);
    while (!(form.windowHandle() && form.windowHandle()->isExposed()) && !deadline.hasExpired())
      QCoreApplication::processEvents();
    if (deadline.hasExpired()) state.SkipWithError("the window was never exposed");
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

// A client of the X server that sees every top-level window being mapped.
class MapWatcher {
 public:
  explicit MapWatcher(const std::string& display) : connection_(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(connection_)) return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_change_window_attributes_checked(connection_, root, XCB_CW_EVENT_MASK, &mask));
    ready_ = error == nullptr;
    std::free(error);
  }
  ~MapWatcher() { xcb_disconnect(connection_); }
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  bool ready() const { return ready_; }

  // Drops the events received so far.
  void Discard() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) std::free(event);
  }

  // Waits until a top-level window is mapped, at most WaitLimit; returns whether one was.
  bool WaitForMap() {
    const auto deadline = Clock::now() + WaitLimit;
    while (Clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
        std::free(event);
        if (mapped) return true;
      }
      pollfd ready = {xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&ready, 1, 100);
    }
    return false;
  }

 private:
  xcb_connection_t* connection_;
  bool ready_ = false;
};

void BM_ProgramStartToWindowMapped(benchmark::State& state) {
  const PrivateXServer server;
  if (server.display().empty()) return state.SkipWithError("Xvfb did not start");
  MapWatcher watcher(server.display());
  if (!watcher.ready()) return state.SkipWithError("cannot watch the X server");
  for (auto _ : state) {
    watcher.Discard();
    const auto start = Clock::now();
    const RunningCopy copy("xcb", server.display());
    if (!copy.started() || !watcher.WaitForMap()) return state.SkipWithError("no window was mapped");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}
BENCHMARK(BM_ProgramStartToWindowMapped)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_RunningWindowMemory(benchmark::State& state) {
  const PrivateXServer server;
  for (auto _ : state) {
    const RunningCopy offscreen("offscreen", "");
    if (!offscreen.started() || !offscreen.WaitForGuard()) return state.SkipWithError("the offscreen copy did not start");
    std::this_thread::sleep_for(SettleTime);
    state.counters["offscreen_MiB"] = offscreen.ResidentMiB();
    if (server.display().empty()) continue;
    MapWatcher watcher(server.display());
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
