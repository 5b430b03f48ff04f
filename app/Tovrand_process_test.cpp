// The single-instance guard and the program's end, through real copies of the program: on Qt's
// offscreen platform, or on a private Xvfb where a window manager's close box is needed; each
// test has a private runtime folder of its own. A copy on the offscreen platform whose DISPLAY
// names a private Xvfb takes the guard there all the same, and shows no window.

#include "ChildProcess.h"
#include "PrivateXServer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every wait for a copy is cut off after this; it only keeps a broken build from hanging.
constexpr auto WaitLimit = 5s;

// Waits until CONDITION holds, at most WaitLimit; returns whether it held.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + WaitLimit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The fixture: a private runtime folder, and the copies started, which end with the test.
class TovrandProcess : public ::testing::Test {
 protected:
  struct Copy {
    pid_t pid = -1;
    fs::path output;  // standard output and standard error together
    std::optional<int> status;
  };

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tovrand-guard-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    runtimeDir_ = root_ / "run";
    system_ = root_ / "system-run";
    ASSERT_EQ(mkdir(runtimeDir_.c_str(), 0700), 0);
    fs::create_directories(system_ / "user");
  }

  void TearDown() override {
    for (Copy& copy : copies_) {
      if (!copy.status) {
        kill(copy.pid, SIGKILL);
        waitpid(copy.pid, nullptr, 0);
      }
    }
    std::error_code ignored;
    fs::permissions(runtimeDir_, fs::perms::owner_all, ignored);
    fs::remove_all(root_, ignored);
  }

  // Starts a copy of the program in the logon session KEY (none when empty), on no display, with
  // this test's runtime folder and the further variables EXTRA ("NAME=value") and the
  // command-line ARGUMENTS. Returns its index in copies_. The session ID the copy sees is KEY and
  // this test's own ending: the names the guard holds are shared by every process of the user on
  // the machine, so tests that run at the same time must not meet on them.
  size_t Start(const std::string& key, const std::vector<std::string>& extra = {},
               const std::vector<std::string>& arguments = {}) {
    return StartProgram(TOVRAND_PROGRAM, key, extra, arguments);
  }

  // True when copies can be started in namespaces of their own (StartWithOwnRun).
  static bool NamespacesWork() {
    return std::system("unshare --user --map-root-user --mount true >/dev/null 2>&1") == 0;
  }

  // Starts a copy as Start does, in a user and a mount namespace of its own, where it is user 0
  // and this test's folder system_ stands for /run: the copy's /run/user/0 is this test's, not the
  // machine's. Needs NamespacesWork().
  size_t StartWithOwnRun(const std::string& key, const std::vector<std::string>& extra = {}) {
    return StartProgram(
        "/usr/bin/unshare", key, extra,
        {"--user", "--map-root-user", "--mount", "/bin/sh", "-c",
         "mount --bind \"$0\" /run && exec \"$1\"", system_.string(), TOVRAND_PROGRAM});
  }

  // Starts PROGRAM with ARGUMENTS as Start describes.
  size_t StartProgram(const std::string& program, const std::string& key,
                      const std::vector<std::string>& extra,
                      const std::vector<std::string>& arguments) {
    std::vector<std::string> variables = {
        "XDG_RUNTIME_DIR=" + runtimeDir_.string(),
        "XDG_SESSION_ID=" + (key.empty() ? key : key + "-" + root_.filename().string()),
        "WAYLAND_DISPLAY=", "DISPLAY=", "QT_QPA_PLATFORM=offscreen"};
    variables.insert(variables.end(), extra.begin(), extra.end());  // later ones win
    Copy copy;
    copy.output = root_ / ("output-" + std::to_string(copies_.size()));
    std::vector<std::string> command = {program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    copy.pid = StartProcessIntoFile(command, copy.output, variables);
    EXPECT_GT(copy.pid, 0) << "cannot start " << program;
    if (copy.pid <= 0) copy.status = -1;  // never started: counts as ended, never signalled
    copies_.push_back(copy);
    return copies_.size() - 1;
  }

  // True while copy INDEX has not ended; collects its exit status when it has.
  bool IsRunning(size_t index) {
    Copy& copy = copies_[index];
    int status = 0;
    if (!copy.status && waitpid(copy.pid, &status, WNOHANG) == copy.pid) copy.status = status;
    return !copy.status;
  }

  // Waits until copy INDEX is past its single-instance guard; false when it ended instead, or
  // WaitLimit passed.
  bool WaitPastTheGuard(size_t index) {
    return WaitFor([&] { return !IsRunning(index) || HasLoadedQtPlatform(copies_[index].pid); }) &&
           IsRunning(index);
  }

  // Waits for copy INDEX to end; its exit code, or nothing when it still runs or was killed.
  std::optional<int> ExitCode(size_t index) {
    if (!WaitFor([&] { return !IsRunning(index); })) return std::nullopt;
    const int status = *copies_[index].status;
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
  }

  // Ends copy INDEX as a crash would: SIGKILL, no chance to clean up.
  void Kill(size_t index) {
    Copy& copy = copies_[index];
    if (copy.status) return;
    kill(copy.pid, SIGKILL);
    int status = 0;
    waitpid(copy.pid, &status, 0);
    copy.status = status;
  }

  // What copy INDEX wrote to its standard output and standard error.
  std::string Output(size_t index) const {
    std::ifstream file(copies_[index].output);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  fs::path root_;        // holds everything below, and the copies' output
  fs::path runtimeDir_;  // the copies' XDG_RUNTIME_DIR
  fs::path system_;  // /run for StartWithOwnRun; its user/ folder is empty unless a test fills it
  std::vector<Copy> copies_;
};

// A Unix socket bound at PATH, as a Wayland compositor's; removed with the object.
class BoundSocket {
 public:
  explicit BoundSocket(fs::path path)
      : path_(std::move(path)), fd_(socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path_.string().size() >= sizeof address.sun_path) return;
    path_.string().copy(address.sun_path, sizeof address.sun_path - 1);
    bound_ =
        fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~BoundSocket() {
    if (fd_ >= 0) close(fd_);
    if (bound_) unlink(path_.c_str());
  }
  BoundSocket(const BoundSocket&) = delete;
  BoundSocket& operator=(const BoundSocket&) = delete;

  bool bound() const { return bound_; }

 private:
  fs::path path_;
  int fd_;
  bool bound_ = false;
};

// True when a client can connect to the X server at DISPLAY from here.
bool CanConnect(const std::string& display) {
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  const bool connected = !xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  return connected;
}

// The machine's name; empty when it cannot be read.
std::string HostName() {
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 ? name : "";
}

TEST_F(TovrandProcess, SecondCopyEndsAtOnceWithoutWindowOrWord) {
  const size_t first = Start("s1");
  ASSERT_TRUE(WaitPastTheGuard(first));

  // With plugin tracing on, a copy that got as far as the window system would say so.
  const size_t second = Start("s1", {"QT_DEBUG_PLUGINS=1"});
  EXPECT_EQ(ExitCode(second), 0);
  EXPECT_EQ(Output(second), "");
  EXPECT_TRUE(IsRunning(first));
}

TEST_F(TovrandProcess, CommandLineChangesNothing) {
  // Qt would end at once on an unknown platform, or load a style sheet, if it saw these.
  const size_t copy =
      Start("s1", {}, {"-platform", "no-such-platform", "-stylesheet", "/nonexistent"});
  ASSERT_TRUE(WaitPastTheGuard(copy)) << Output(copy);
  std::this_thread::sleep_for(300ms);  // time enough for Qt to fail on the platform, had it read it
  EXPECT_TRUE(IsRunning(copy)) << Output(copy);
}

// Twenty copies started together on one X display: one window, and nineteen copies that end with
// 0 without a word. Each copy loads its libraries before it reaches the guard, so copies started
// back to back meet there at about the same time.
TEST_F(TovrandProcess, CopiesStartedTogetherLeaveExactlyOne) {
  const TPrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "needs Xvfb";
  TScreenWatcher watcher(server.display());
  ASSERT_TRUE(watcher.ready());
  constexpr std::ptrdiff_t Crowd = 20;
  const std::vector<std::string> onX = {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display()};
  std::vector<size_t> copies;
  for (std::ptrdiff_t i = 0; i < Crowd; ++i) copies.push_back(Start("s1", onX));
  const auto ended = [&] {
    return std::count_if(copies.begin(), copies.end(),
                         [&](size_t copy) { return !IsRunning(copy); });
  };
  ASSERT_TRUE(WaitFor([&] { return ended() == Crowd - 1; })) << ended() << " ended";
  const xcb_window_t window = watcher.WaitForMap();
  ASSERT_NE(window, 0u);
  EXPECT_TRUE(watcher.WaitForPaint(window));
  EXPECT_EQ(watcher.Discard(), 0) << "more than one window was mapped";
  for (const size_t copy : copies) {
    if (!IsRunning(copy)) {
      EXPECT_EQ(ExitCode(copy), 0);
      EXPECT_EQ(Output(copy), "");
    }
  }
  EXPECT_EQ(ended(), Crowd - 1);
  EXPECT_EQ(ExitCode(Start("s1", onX)), 0) << "the one that runs no longer holds the guard";
}

// Whatever the guard is held by, the system frees it when the holder is killed.
TEST_F(TovrandProcess, KilledCopyFreesTheGuard) {
  const TPrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "needs Xvfb";
  const BoundSocket socket(runtimeDir_ / "wayland-0");
  ASSERT_TRUE(socket.bound());
  const struct {
    const char* what;
    std::string key;
    std::string variable;
  } holds[] = {
      {"the logon session", "s1", "DISPLAY="},
      {"the X display", "", "DISPLAY=" + server.display()},
      {"the Wayland socket", "", "WAYLAND_DISPLAY=wayland-0"},
  };
  for (const auto& hold : holds) {
    SCOPED_TRACE(hold.what);
    const size_t first = Start(hold.key, {hold.variable});
    ASSERT_TRUE(WaitPastTheGuard(first));
    EXPECT_EQ(ExitCode(Start(hold.key, {hold.variable})), 0);
    Kill(first);
    const size_t next = Start(hold.key, {hold.variable});
    EXPECT_TRUE(WaitPastTheGuard(next)) << Output(next);
    Kill(next);
  }
}

TEST_F(TovrandProcess, TwoLogonSessionsRunSideBySide) {
  const size_t first = Start("s1");
  const size_t second = Start("s2");
  EXPECT_TRUE(WaitPastTheGuard(first));
  EXPECT_TRUE(WaitPastTheGuard(second));
}

// The X server itself says whether a copy runs on it: every way of naming one server is one
// guard, over its Unix socket or over TCP, and another server is another guard.
TEST_F(TovrandProcess, SpellingsOfOneXDisplayShareTheGuard) {
  const TPrivateXServer server(TXServerAccess::xaTcpForAll);
  if (server.display().empty()) GTEST_SKIP() << "needs Xvfb";
  const std::string number = server.display().substr(1);
  const struct {
    std::string first;
    std::string second;
  } pairs[] = {
      {":" + number, "localhost:" + number},
      {":" + number, "127.0.0.1:" + number},
      {":" + number, HostName() + ":" + number},
      {":" + number, "tcp/localhost:" + number},
      {":" + number, "[::1]:" + number},
      {"localhost:" + number, "127.0.0.1:" + number},
      {":" + number, "unix/:" + number},
      {":" + number, ":" + number + ".0"},
      {":" + number, "unix:" + number},
      {":" + number, "unix:" + number + ".0"},
      {":" + number, ":0" + number},
  };
  for (const auto& pair : pairs) {
    SCOPED_TRACE(pair.first + " and then " + pair.second);
    if (!CanConnect(pair.first) || !CanConnect(pair.second)) {
      std::cerr << "skipped: this machine does not reach " << pair.first << " and " << pair.second
                << "\n";
      continue;
    }
    const size_t first = Start("", {"DISPLAY=" + pair.first});
    ASSERT_TRUE(WaitPastTheGuard(first));
    const size_t second = Start("", {"DISPLAY=" + pair.second});
    EXPECT_EQ(ExitCode(second), 0);
    EXPECT_EQ(Output(second), "");
    EXPECT_TRUE(IsRunning(first));
    Kill(first);
    Kill(second);
  }

  const size_t onFirst = Start("", {"DISPLAY=localhost:" + number});
  ASSERT_TRUE(WaitPastTheGuard(onFirst));
  const TPrivateXServer other;
  ASSERT_FALSE(other.display().empty());
  const size_t onOther = Start("", {"DISPLAY=" + other.display()});
  EXPECT_TRUE(WaitPastTheGuard(onOther)) << Output(onOther);
}

// Copies that share a display or a logon session meet whatever runtime folder they see, or none:
// what they meet on is held by the display's server or the kernel, not in a folder.
TEST_F(TovrandProcess, CopiesMeetWhateverRuntimeFolderTheySee) {
  const TPrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "needs Xvfb";
  const fs::path socketPath = root_ / "compositor" / "wayland-0";
  fs::create_directory(socketPath.parent_path());
  const BoundSocket socket(socketPath);
  ASSERT_TRUE(socket.bound());
  const fs::path otherFolder = root_ / "other-run";
  ASSERT_EQ(mkdir(otherFolder.c_str(), 0700), 0);
  const fs::path openFolder = root_ / "open-run";
  fs::create_directory(openFolder);
  fs::permissions(openFolder, fs::perms::all);
  fs::create_directory_symlink(runtimeDir_, root_ / "run-link");
  const struct {
    const char* what;
    std::string key;
    std::string variable;
  } shared[] = {
      {"one logon session", "s1", "DISPLAY="},
      {"one X display", "", "DISPLAY=" + server.display()},
      {"one Wayland socket by its absolute path", "", "WAYLAND_DISPLAY=" + socketPath.string()},
  };
  const struct {
    const char* what;
    std::string runtimeDir;  // the second copy's XDG_RUNTIME_DIR
  } folders[] = {
      {"another private folder", otherFolder.string()},
      {"no XDG_RUNTIME_DIR", ""},
      {"a relative XDG_RUNTIME_DIR", "run"},
      {"an XDG_RUNTIME_DIR that others may write to", openFolder.string()},
      {"the folder through a symlink", (root_ / "run-link").string()},
  };
  for (const auto& thing : shared) {
    for (const auto& folder : folders) {
      SCOPED_TRACE(std::string(thing.what) + ", the second copy with " + folder.what);
      const size_t first = Start(thing.key, {thing.variable});
      ASSERT_TRUE(WaitPastTheGuard(first));
      const size_t second =
          Start(thing.key, {thing.variable, "XDG_RUNTIME_DIR=" + folder.runtimeDir});
      EXPECT_EQ(ExitCode(second), 0);
      EXPECT_EQ(Output(second), "");
      EXPECT_TRUE(IsRunning(first));
      Kill(first);
      Kill(second);
    }
  }
}

// A window manager's close box, on a private X server: the copy ends with code 0 and frees the
// guard for the next one.
TEST_F(TovrandProcess, ClosingTheWindowEndsWithZero) {
  const TPrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "needs Xvfb";
  TScreenWatcher watcher(server.display());
  ASSERT_TRUE(watcher.ready());
  const size_t copy = Start("s1", {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display()});
  const xcb_window_t window = watcher.WaitForMap();
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(watcher.WaitForPaint(window));
  watcher.RequestClose(window);
  EXPECT_EQ(ExitCode(copy), 0);
  const size_t next = Start("s1", {"DISPLAY=" + server.display()});
  EXPECT_TRUE(WaitPastTheGuard(next)) << Output(next);
}

// WAYLAND_DISPLAY names one socket in many ways; each is one guard, and another socket is another.
TEST_F(TovrandProcess, SpellingsOfOneWaylandSocketShareTheGuard) {
  const BoundSocket socket(runtimeDir_ / "wayland-0");
  ASSERT_TRUE(socket.bound());
  fs::create_symlink(runtimeDir_ / "wayland-0", root_ / "socket-link");
  fs::create_directory_symlink(runtimeDir_, root_ / "run-link");
  const size_t first = Start("", {"WAYLAND_DISPLAY=wayland-0"});
  ASSERT_TRUE(WaitPastTheGuard(first));
  const struct {
    const char* what;
    std::vector<std::string> variables;
  } spellings[] = {
      {"absolute", {"WAYLAND_DISPLAY=" + (runtimeDir_ / "wayland-0").string()}},
      {"through a symlink", {"WAYLAND_DISPLAY=" + (root_ / "socket-link").string()}},
      {"in a folder's other name",
       {"WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR=" + (root_ / "run-link").string()}},
  };
  for (const auto& spelling : spellings) {
    SCOPED_TRACE(spelling.what);
    const size_t copy = Start("", spelling.variables);
    EXPECT_EQ(ExitCode(copy), 0);
    EXPECT_EQ(Output(copy), "");
  }
  EXPECT_TRUE(IsRunning(first));

  const BoundSocket other(runtimeDir_ / "wayland-1");
  ASSERT_TRUE(other.bound());
  const size_t second = Start("", {"WAYLAND_DISPLAY=wayland-1"});
  EXPECT_TRUE(WaitPastTheGuard(second));
}

// A copy started from the desktop's service manager sees no session ID, one started from a
// terminal does: on one display they are one guard, whichever starts first.
TEST_F(TovrandProcess, CopiesOnOneDisplayMeetWhetherOrNotTheySeeTheSession) {
  const TPrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "needs Xvfb";
  const BoundSocket socket(runtimeDir_ / "wayland-0");
  ASSERT_TRUE(socket.bound());
  const struct {
    const char* what;
    std::string variable;
  } displays[] = {
      {"Wayland", "WAYLAND_DISPLAY=wayland-0"},
      {"X", "DISPLAY=" + server.display()},
  };
  const struct {
    const char* first;
    const char* second;
  } sessions[] = {{"3", ""}, {"", "3"}};
  for (const auto& display : displays) {
    for (const auto& session : sessions) {
      SCOPED_TRACE(std::string(display.what) + ", session \"" + session.first + "\" first");
      const size_t first = Start(session.first, {display.variable});
      ASSERT_TRUE(WaitPastTheGuard(first));
      const size_t second = Start(session.second, {display.variable});
      EXPECT_EQ(ExitCode(second), 0);
      EXPECT_EQ(Output(second), "");
      EXPECT_TRUE(IsRunning(first));
      Kill(first);
    }
  }
}

// A copy that sees no usable XDG_RUNTIME_DIR finds a Wayland socket named by its name alone in
// the user's runtime folder, /run/user/<uid>, which is where the other copies' XDG_RUNTIME_DIR
// points. Both copies run in namespaces of their own, so both are the user 0 whose /run/user/0
// is this test's runtime folder.
TEST_F(TovrandProcess, CopyWithoutTheRuntimeFolderVariableFindsTheWaylandSocket) {
  if (!NamespacesWork()) GTEST_SKIP() << "needs user and mount namespaces";
  fs::create_directory_symlink(runtimeDir_, system_ / "user" / "0");
  const BoundSocket socket(runtimeDir_ / "wayland-0");
  ASSERT_TRUE(socket.bound());
  for (const char* runtimeDir : {"", "run"}) {
    SCOPED_TRACE(std::string("the second copy's XDG_RUNTIME_DIR \"") + runtimeDir + "\"");
    const size_t first = StartWithOwnRun("", {"WAYLAND_DISPLAY=wayland-0"});
    ASSERT_TRUE(WaitPastTheGuard(first));
    const size_t second = StartWithOwnRun(
        "", {"WAYLAND_DISPLAY=wayland-0", std::string("XDG_RUNTIME_DIR=") + runtimeDir});
    EXPECT_EQ(ExitCode(second), 0);
    EXPECT_EQ(Output(second), "");
    EXPECT_TRUE(IsRunning(first));
    Kill(first);
    Kill(second);
  }
}

}  // namespace
