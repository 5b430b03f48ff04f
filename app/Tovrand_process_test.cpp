// The single-instance guard and the program's end, through real copies of the program: on Qt's
// offscreen platform, or on a private Xvfb where a window manager's close box is needed; each
// test has a private runtime folder of its own.

#include "ChildProcess.h"
#include "InstanceGuard.h"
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

const char Title[] = "Veskaro";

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

// The fixture: a private runtime folder and state folder, and the copies started, which end with
// the test.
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
    stateHome_ = root_ / "state";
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

  // The lock file of the session KEY in this test's runtime folder.
  fs::path LockPath(const std::string& key) const {
    return runtimeDir_ / LockFileName(Title, "session-" + key);
  }

  // The lock file of the session KEY in the fallback folder, which lies in this test's state
  // folder.
  fs::path FallbackLockPath(const std::string& key) const {
    TGuardEnvironment environment = {"", key, "", ""};
    environment.stateHome = stateHome_.string();
    environment.hostName = ReadGuardEnvironment().hostName;
    return fs::path(FallbackRuntimeFolder(Title, environment)) /
           LockFileName(Title, "session-" + key);
  }

  // Starts a copy of the program in the logon session KEY, on no display, with this test's
  // runtime folder and the further variables EXTRA ("NAME=value") and the command-line ARGUMENTS.
  // Returns its index in copies_.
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
    std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + runtimeDir_.string(),
                                          "XDG_STATE_HOME=" + stateHome_.string(),
                                          "XDG_SESSION_ID=" + key,
                                          "WAYLAND_DISPLAY=",
                                          "DISPLAY=",
                                          "QT_QPA_PLATFORM=offscreen"};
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
  fs::path stateHome_;   // the copies' XDG_STATE_HOME, made by the guard when it needs it
  fs::path system_;  // /run for StartWithOwnRun; its user/ folder is empty unless a test fills it
  std::vector<Copy> copies_;
};

TEST_F(TovrandProcess, SecondCopyEndsAtOnceWithoutWindowOrWord) {
  const size_t first = Start("s1");
  ASSERT_TRUE(WaitFor([&] { return IsLockHeld(LockPath("s1")); }));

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
  ASSERT_TRUE(WaitFor([&] { return IsLockHeld(LockPath("s1")); }));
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
  std::vector<size_t> copies;
  for (std::ptrdiff_t i = 0; i < Crowd; ++i)
    copies.push_back(Start("s1", {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + server.display()}));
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
  EXPECT_TRUE(IsLockHeld(LockPath("s1")));
}

TEST_F(TovrandProcess, KilledCopyFreesTheGuard) {
  const size_t first = Start("s1");
  ASSERT_TRUE(WaitFor([&] { return IsLockHeld(LockPath("s1")); }));
  Kill(first);
  EXPECT_FALSE(IsLockHeld(LockPath("s1")));

  const size_t next = Start("s1");
  ASSERT_TRUE(WaitFor([&] { return IsLockHeld(LockPath("s1")); }));
  EXPECT_TRUE(IsRunning(next));
}

TEST_F(TovrandProcess, TwoLogonSessionsRunSideBySide) {
  const size_t first = Start("s1");
  const size_t second = Start("s2");
  EXPECT_TRUE(WaitFor([&] { return IsLockHeld(LockPath("s1")) && IsLockHeld(LockPath("s2")); }));
  EXPECT_TRUE(IsRunning(first));
  EXPECT_TRUE(IsRunning(second));
}

TEST_F(TovrandProcess, NameThatCannotBeLockedEndsSilently) {
  const fs::path target = runtimeDir_ / "target";
  std::ofstream(target) << "not a lock\n";
  const struct {
    const char* what;
    void (*make)(const fs::path& at, const fs::path& target);
  } obstacles[] = {
      {"directory", [](const fs::path& at, const fs::path&) { fs::create_directory(at); }},
      {"FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); }},
      {"symlink to a file",
       [](const fs::path& at, const fs::path& to) { fs::create_symlink(to, at); }},
      {"dangling symlink",
       [](const fs::path& at, const fs::path& to) {
         fs::create_symlink(to.string() + ".none", at);
       }},
  };
  for (const auto& obstacle : obstacles) {
    SCOPED_TRACE(obstacle.what);
    const std::string key = std::string("obstacle-") + std::to_string(&obstacle - obstacles);
    obstacle.make(LockPath(key), target);
    const size_t copy = Start(key);
    EXPECT_EQ(ExitCode(copy), 0);
    EXPECT_EQ(Output(copy), "");
    EXPECT_FALSE(IsLockHeld(target));
    EXPECT_FALSE(fs::exists(target.string() + ".none"));
    std::ifstream kept(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()),
              "not a lock\n");
  }
}

TEST_F(TovrandProcess, FileOfAnotherUserEndsSilently) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const fs::path lock = LockPath("s1");
  std::ofstream(lock).close();
  ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
  const size_t copy = Start("s1");
  EXPECT_EQ(ExitCode(copy), 0);
  EXPECT_EQ(Output(copy), "");
}

TEST_F(TovrandProcess, RuntimeFolderWritableByOthersIsNotUsed) {
  if (!NamespacesWork()) GTEST_SKIP() << "needs user and mount namespaces";
  fs::permissions(runtimeDir_, fs::perms::all);
  const size_t copy = StartWithOwnRun("s1");
  EXPECT_TRUE(WaitFor([&] { return IsLockHeld(FallbackLockPath("s1")); }));
  EXPECT_TRUE(IsRunning(copy));
  EXPECT_FALSE(fs::exists(LockPath("s1")));
  EXPECT_EQ(fs::status(FallbackLockPath("s1").parent_path()).permissions(), fs::perms::owner_all);
}

// Without a session ID the display is the key: every spelling of one display is one guard.
TEST_F(TovrandProcess, SpellingsOfOneDisplayShareTheGuard) {
  const auto onDisplay = [](const std::string& display) {
    return std::vector<std::string>{"WAYLAND_DISPLAY=", "DISPLAY=" + display};
  };
  const size_t first = Start("", onDisplay(":72"));
  ASSERT_TRUE(
      WaitFor([&] { return IsLockHeld(runtimeDir_ / LockFileName(Title, "display-_72")); }));
  for (const char* spelling : {":72.0", "unix:72", "unix:72.0", ":072"}) {
    SCOPED_TRACE(spelling);
    const size_t copy = Start("", onDisplay(spelling));
    EXPECT_EQ(ExitCode(copy), 0);
    EXPECT_EQ(Output(copy), "");
  }
  EXPECT_TRUE(IsRunning(first));

  // Another display is another guard.
  const size_t other = Start("", onDisplay(":73.0"));
  EXPECT_TRUE(
      WaitFor([&] { return IsLockHeld(runtimeDir_ / LockFileName(Title, "display-_73")); }));
  EXPECT_TRUE(IsRunning(other));
}

// A runtime folder reached through a symlink is the folder itself: its lock, not the fallback's.
TEST_F(TovrandProcess, RuntimeFolderThroughASymlinkIsTheSameFolder) {
  const fs::path link = root_ / "run-link";
  fs::create_directory_symlink(runtimeDir_, link);
  const size_t first = Start("s1", {"XDG_RUNTIME_DIR=" + link.string()});
  ASSERT_TRUE(WaitFor([&] { return IsLockHeld(LockPath("s1")); }));
  const size_t second = Start("s1");
  EXPECT_EQ(ExitCode(second), 0);
  EXPECT_EQ(Output(second), "");
  EXPECT_TRUE(IsRunning(first));
  EXPECT_FALSE(fs::exists(stateHome_));
}

// With no runtime folder, named or the user's own, the guard goes to the user's state folder;
// whatever another user put at the old shared place in /tmp does not matter. A place that is taken
// already is left as it is.
TEST_F(TovrandProcess, SquattedPlaceInTmpDoesNotStopTheStart) {
  if (!NamespacesWork()) GTEST_SKIP() << "needs user and mount namespaces";
  const fs::path squat = "/tmp/" + std::string(Title) + "-" + std::to_string(geteuid());
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directory(elsewhere);
  const struct {
    const char* what;
    void (*make)(const fs::path& at, const fs::path& target);
  } squats[] = {
      {"folder open to all",
       [](const fs::path& at, const fs::path&) {
         fs::create_directory(at);
         fs::permissions(at, fs::perms::all);
       }},
      {"file", [](const fs::path& at, const fs::path&) { std::ofstream(at) << "taken\n"; }},
      {"symlink",
       [](const fs::path& at, const fs::path& to) { fs::create_directory_symlink(to, at); }},
      {"FIFO", [](const fs::path& at, const fs::path&) { ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); }},
  };
  for (const auto& squatting : squats) {
    SCOPED_TRACE(squatting.what);
    std::error_code error;
    const bool made = !fs::exists(fs::symlink_status(squat, error));
    if (made) {
      squatting.make(squat, elsewhere);
      if (geteuid() == 0) {
        EXPECT_EQ(lchown(squat.c_str(), 65534, 65534), 0);  // another user's
      }
    }
    const std::string key = std::string("squat-") + std::to_string(&squatting - squats);
    const size_t copy = StartWithOwnRun(key, {"XDG_RUNTIME_DIR="});
    EXPECT_TRUE(WaitFor([&] { return IsLockHeld(FallbackLockPath(key)); }));
    EXPECT_TRUE(IsRunning(copy)) << Output(copy);
    Kill(copy);
    if (!made) break;  // the same place again would test nothing new
    fs::remove(squat, error);
  }
}

}  // namespace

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
  EXPECT_FALSE(IsLockHeld(LockPath("s1")));
}

namespace {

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

  // The name of the lock file of the copies on this socket.
  std::string LockName() const {
    return LockFileName(Title, "wayland-" + SocketIdentity(path_.string()));
  }

 private:
  fs::path path_;
  int fd_;
  bool bound_ = false;
};

// WAYLAND_DISPLAY names one socket in many ways; each is one guard, and another socket is another.
TEST_F(TovrandProcess, SpellingsOfOneWaylandSocketShareTheGuard) {
  const BoundSocket socket(runtimeDir_ / "wayland-0");
  ASSERT_TRUE(socket.bound());
  fs::create_symlink(runtimeDir_ / "wayland-0", root_ / "socket-link");
  fs::create_directory_symlink(runtimeDir_, root_ / "run-link");
  const size_t first = Start("", {"WAYLAND_DISPLAY=wayland-0"});
  ASSERT_TRUE(WaitFor([&] { return IsLockHeld(runtimeDir_ / socket.LockName()); }));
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
  EXPECT_TRUE(WaitFor([&] { return IsLockHeld(runtimeDir_ / other.LockName()); }));
  EXPECT_TRUE(IsRunning(second));
}

// A copy started from the desktop's service manager sees no session ID, one started from a
// terminal does: on one display they are one guard, whichever starts first.
TEST_F(TovrandProcess, CopiesOnOneDisplayMeetWhetherOrNotTheySeeTheSession) {
  const BoundSocket socket(runtimeDir_ / "wayland-0");
  ASSERT_TRUE(socket.bound());
  const struct {
    const char* what;
    std::string variable;
    fs::path lock;
  } displays[] = {
      {"Wayland", "WAYLAND_DISPLAY=wayland-0", runtimeDir_ / socket.LockName()},
      {"X", "DISPLAY=:72", runtimeDir_ / LockFileName(Title, "display-_72")},
  };
  const struct {
    const char* first;
    const char* second;
  } sessions[] = {{"3", ""}, {"", "3"}};
  for (const auto& display : displays) {
    for (const auto& session : sessions) {
      SCOPED_TRACE(std::string(display.what) + ", session \"" + session.first + "\" first");
      const size_t first = Start(session.first, {display.variable});
      ASSERT_TRUE(WaitFor([&] { return IsLockHeld(display.lock); }));
      const size_t second = Start(session.second, {display.variable});
      EXPECT_EQ(ExitCode(second), 0);
      EXPECT_EQ(Output(second), "");
      EXPECT_TRUE(IsRunning(first));
      Kill(first);
    }
  }
}

// A copy that sees no usable XDG_RUNTIME_DIR locks in the user's runtime folder, /run/user/<uid>,
// which is where the other copies' XDG_RUNTIME_DIR points; it never goes to the state folder
// while that folder is there.
TEST_F(TovrandProcess, CopyWithoutTheRuntimeFolderVariableFindsTheSameFolder) {
  if (!NamespacesWork()) GTEST_SKIP() << "needs user and mount namespaces";
  fs::create_directory_symlink(runtimeDir_, system_ / "user" / "0");
  const BoundSocket socket(runtimeDir_ / "wayland-0");
  ASSERT_TRUE(socket.bound());
  const fs::path shared = root_ / "shared";
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  const struct {
    const char* what;
    std::string key;
    std::string display;     // for both copies; "DISPLAY=" is none
    std::string runtimeDir;  // the second copy's XDG_RUNTIME_DIR
    fs::path lock;
  } cases[] = {
      {"no XDG_RUNTIME_DIR", "s1", "DISPLAY=", "", LockPath("s1")},
      {"a relative XDG_RUNTIME_DIR", "s1", "DISPLAY=", "run", LockPath("s1")},
      {"an XDG_RUNTIME_DIR that others may write to", "s1", "DISPLAY=", shared.string(),
       LockPath("s1")},
      {"no XDG_RUNTIME_DIR, a Wayland socket by name", "", "WAYLAND_DISPLAY=wayland-0", "",
       runtimeDir_ / socket.LockName()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const size_t first = Start(c.key, {c.display});
    ASSERT_TRUE(WaitFor([&] { return IsLockHeld(c.lock); }));
    const size_t second = StartWithOwnRun(c.key, {c.display, "XDG_RUNTIME_DIR=" + c.runtimeDir});
    EXPECT_EQ(ExitCode(second), 0);
    EXPECT_EQ(Output(second), "");
    EXPECT_TRUE(IsRunning(first));
    Kill(first);
  }
  EXPECT_FALSE(fs::exists(stateHome_));
}

}  // namespace
