// The single-instance guard and the program's end, through real copies of the program: on Qt's
// offscreen platform, or on a private Xvfb where a window manager's close box is needed; each
// test has a private runtime folder of its own.

#include "ChildProcess.h"
#include "InstanceGuard.h"
#include "PrivateXServer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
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
    ASSERT_EQ(mkdir(runtimeDir_.c_str(), 0700), 0);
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
    return runtimeDir_ / LockFileName(Title, {runtimeDir_.string(), key, "", ""});
  }

  // The lock file of ENVIRONMENT's session in the fallback folder, which lies in this test's
  // state folder.
  fs::path FallbackLockPath(TGuardEnvironment environment) const {
    environment.stateHome = stateHome_.string();
    environment.hostName = ReadGuardEnvironment().hostName;
    return fs::path(FallbackRuntimeFolder(Title, environment)) / LockFileName(Title, environment);
  }

  // Starts a copy of the program in the logon session KEY, with this test's runtime folder and
  // the further variables EXTRA ("NAME=value") and the command-line ARGUMENTS. Returns its index
  // in copies_.
  size_t Start(const std::string& key, const std::vector<std::string>& extra = {},
               const std::vector<std::string>& arguments = {}) {
    std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + runtimeDir_.string(),
                                          "XDG_STATE_HOME=" + stateHome_.string(),
                                          "XDG_SESSION_ID=" + key, "QT_QPA_PLATFORM=offscreen"};
    variables.insert(variables.end(), extra.begin(), extra.end());  // later ones win
    Copy copy;
    copy.output = root_ / ("output-" + std::to_string(copies_.size()));
    std::vector<std::string> command = {TOVRAND_PROGRAM};
    command.insert(command.end(), arguments.begin(), arguments.end());
    copy.pid = StartProcessIntoFile(command, copy.output, variables);
    EXPECT_GT(copy.pid, 0) << "cannot start " << TOVRAND_PROGRAM;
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
  fs::permissions(runtimeDir_, fs::perms::all);
  const size_t copy = Start("s1");
  EXPECT_TRUE(WaitFor([&] { return IsLockHeld(FallbackLockPath({"", "s1", "", ""})); }));
  EXPECT_TRUE(IsRunning(copy));
  EXPECT_FALSE(fs::exists(LockPath("s1")));
  EXPECT_EQ(fs::status(FallbackLockPath({"", "s1", "", ""}).parent_path()).permissions(),
            fs::perms::owner_all);
}

// Without a session ID the display is the key: every spelling of one display is one guard.
TEST_F(TovrandProcess, SpellingsOfOneDisplayShareTheGuard) {
  const auto onDisplay = [](const std::string& display) {
    return std::vector<std::string>{"WAYLAND_DISPLAY=", "DISPLAY=" + display};
  };
  const size_t first = Start("", onDisplay(":72"));
  ASSERT_TRUE(WaitFor([&] {
    return IsLockHeld(runtimeDir_ / LockFileName(Title, {"", "", "", ":72"}));
  }));
  for (const char* spelling : {":72.0", "unix:72", "unix:72.0", ":072"}) {
    SCOPED_TRACE(spelling);
    const size_t copy = Start("", onDisplay(spelling));
    EXPECT_EQ(ExitCode(copy), 0);
    EXPECT_EQ(Output(copy), "");
  }
  EXPECT_TRUE(IsRunning(first));

  // Another display is another guard.
  const size_t other = Start("", onDisplay(":73.0"));
  EXPECT_TRUE(WaitFor([&] {
    return IsLockHeld(runtimeDir_ / LockFileName(Title, {"", "", "", ":73"}));
  }));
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

// With no runtime folder the guard goes to the user's state folder; whatever another user put at
// the old shared place in /tmp does not matter. A place that is taken already is left as it is.
TEST_F(TovrandProcess, SquattedPlaceInTmpDoesNotStopTheStart) {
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
    const size_t copy = Start(key, {"XDG_RUNTIME_DIR="});
    EXPECT_TRUE(WaitFor([&] { return IsLockHeld(FallbackLockPath({"", key, "", ""})); }));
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
