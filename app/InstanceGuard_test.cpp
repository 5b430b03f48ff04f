#include "InstanceGuard.h"
#include "PrivateXServer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(InstanceGuard, PlainKeys) {
  const struct {
    std::string text;
    bool plain;
  } cases[] = {
      {"3", true},
      {"c2", true},
      {"wayland-0", true},
      {"a.b_c-D9", true},
      {std::string(64, 'k'), true},
      {"", false},
      {std::string(65, 'k'), false},
      {"../x", false},
      {"a/b", false},
      {":0", false},
      {"a b", false},
      {"tab\t", false},
      {"line\n", false},
      {"\xc3\xa9", false},
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainKey(c.text), c.plain) << '"' << c.text << '"';
}

// The Wayland socket's key comes before the session's; the X display is no socket key.
TEST(InstanceGuard, GuardKeysNameTheWaylandSocketAndTheSession) {
  using Keys = std::vector<std::string>;
  const struct {
    TGuardEnvironment environment;
    Keys keys;
  } cases[] = {
      {{"3", "41-7", ":0"}, {"wayland-41-7", "session-3"}},
      {{"", "41-7", ":0"}, {"wayland-41-7"}},
      {{"3", "", ""}, {"session-3"}},
      {{"", "", ":0"}, {}},
      // Values that are not plain are passed over.
      {{"../../etc", "41-8", ""}, {"wayland-41-8"}},
      {{"", "/run/user/1000/wayland-0", ":1"}, {}},
      {{"a b", "", "/tmp/x:0"}, {}},
      {{"", "", ""}, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GuardKeys(c.environment), c.keys)
        << c.environment.sessionId << " | " << c.environment.waylandSocket << " | "
        << c.environment.display;
  }
}

// A name in WAYLAND_DISPLAY lies in the runtime folder, which the user's own stands in for when
// XDG_RUNTIME_DIR is missing or relative.
TEST(InstanceGuard, WaylandSocketPathFindsTheSocketAsTheClientLibraryDoes) {
  const struct {
    std::string waylandDisplay;
    std::string runtimeDir;
    std::string path;
  } cases[] = {
      {"wayland-0", "/run/user/7", "/run/user/7/wayland-0"},
      {"wayland-0", "/elsewhere", "/elsewhere/wayland-0"},
      {"wayland-0", "", "/run/user/7/wayland-0"},
      {"wayland-0", "relative", "/run/user/7/wayland-0"},
      {"/run/user/7/wayland-0", "/somewhere", "/run/user/7/wayland-0"},
      {"/tmp/nested/wayland-1", "", "/tmp/nested/wayland-1"},
      {"", "/run/user/7", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WaylandSocketPath(c.waylandDisplay, c.runtimeDir, 7), c.path)
        << c.waylandDisplay << " | " << c.runtimeDir;
  }
}

// One socket has one identity by whichever path it is reached; what is no socket has none.
TEST(InstanceGuard, SocketIdentityIsTheSocketItself) {
  std::string pattern = (fs::temp_directory_path() / "guard-socket-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const fs::path socketPath = folder / "wayland-0";
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
  socketPath.string().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink(socketPath, folder / "link");
  fs::create_directory_symlink(folder, folder / "folder-link");
  std::ofstream(folder / "file") << "no socket\n";

  const std::string identity = SocketIdentity(socketPath.string());
  EXPECT_FALSE(identity.empty());
  EXPECT_TRUE(IsPlainKey(identity)) << identity;
  EXPECT_EQ(SocketIdentity((folder / "link").string()), identity);
  EXPECT_EQ(SocketIdentity((folder / "folder-link" / "wayland-0").string()), identity);
  EXPECT_EQ(SocketIdentity((folder / "." / "wayland-0").string()), identity);
  EXPECT_EQ(SocketIdentity((folder / "file").string()), "");
  EXPECT_EQ(SocketIdentity(folder.string()), "");
  EXPECT_EQ(SocketIdentity((folder / "none").string()), "");
  EXPECT_EQ(SocketIdentity(""), "");
  close(listener);
  fs::remove_all(folder);
}

// The names that copies of one user meet on: every copy, of any version, must make the same.
TEST(InstanceGuard, NamesCarryTitleUserAndKey) {
  EXPECT_EQ(GuardSocketName("Veskaro", 1000, "session-3"), "Veskaro-1000-session-3");
  EXPECT_EQ(GuardSocketName("Veskaro", 1000, "wayland-41-7"), "Veskaro-1000-wayland-41-7");
  EXPECT_EQ(GuardSocketName("Veskaro", 1000, ""), "Veskaro-1000");
  EXPECT_EQ(SelectionName("Veskaro", 1000), "_VESKARO_1000");
  EXPECT_EQ(UserRuntimeFolder(1000), "/run/user/1000");
}

// How a NameHolder holds its name.
enum class THolding {
  steadily,  // bound once, until the holder is killed
  flapping,  // bound and closed again and again, as fast as it goes
};

// A child process that binds a socket at the abstract name NAME as user USERID, as HOLDING says,
// until it is killed; ended with the object.
class NameHolder {
 public:
  NameHolder(const std::string& name, uid_t userId, THolding holding = THolding::steadily) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      name.copy(address.sun_path + 1, sizeof address.sun_path - 1);
      const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
      const auto bindOnce = [&] {
        const int socketOfName = socket(AF_UNIX, SOCK_STREAM, 0);
        const bool bound =
            bind(socketOfName, reinterpret_cast<const sockaddr*>(&address), length) == 0;
        if (holding == THolding::flapping) close(socketOfName);
        return bound;
      };
      const bool held = setresuid(userId, userId, userId) == 0 && bindOnce();
      const char answer = held ? 'y' : 'n';
      if (write(ready[1], &answer, 1) != 1 || !held) _exit(1);
      if (holding == THolding::flapping)
        for (;;) bindOnce();
      pause();
      _exit(0);
    }
    close(ready[1]);
    char answer = 'n';
    held_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~NameHolder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  NameHolder(const NameHolder&) = delete;
  NameHolder& operator=(const NameHolder&) = delete;

  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

// What AcquireInstanceGuardIn(TITLE, ENVIRONMENT) gives in a child process of its own, which
// ends at once and so frees whatever it took; nothing when the child did not end by itself.
std::optional<TGuardResult> GuardInAChild(const std::string& title,
                                          const TGuardEnvironment& environment) {
  const pid_t child = fork();
  if (child == 0) _exit(int(AcquireInstanceGuardIn(title, environment)));
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return {};
  return TGuardResult(WEXITSTATUS(status));
}

// A name held by a socket of this user is a running copy; one that another user holds says
// nothing of this user's copies and is passed over, so nobody else can keep the program from
// starting.
TEST(InstanceGuard, NameHeldByAnotherUserIsPassedOver) {
  const std::string title = "VeskaroTest" + std::to_string(getpid());
  const TGuardEnvironment inSession = {"s1", "", ""};
  const std::string name = GuardSocketName(title, geteuid(), "session-s1");
  {
    const NameHolder ours(name, geteuid());
    ASSERT_TRUE(ours.held());
    EXPECT_EQ(GuardInAChild(title, inSession), TGuardResult::grTakenByAnother);
  }
  EXPECT_EQ(GuardInAChild(title, inSession), TGuardResult::grHeld);
  if (geteuid() != 0) GTEST_SKIP() << "needs root to bind a socket as another user";
  const NameHolder squatter(name, 65534);
  ASSERT_TRUE(squatter.held());
  EXPECT_EQ(GuardInAChild(title, inSession), TGuardResult::grHeld);
}

// Another user's process that binds the name and closes it again in a tight loop leaves a taken
// name whose owner is often gone by the time the guard asks the kernel: that is no running copy,
// and no start may be refused for it.
TEST(InstanceGuard, NameFlappingUnderAnotherUserRefusesNoStart) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to bind a socket as another user";
  const std::string title = "VeskaroTest" + std::to_string(getpid());
  const TGuardEnvironment inSession = {"s1", "", ""};
  const NameHolder squatter(GuardSocketName(title, geteuid(), "session-s1"), 65534,
                            THolding::flapping);
  ASSERT_TRUE(squatter.held());
  for (int start = 0; start < 100; ++start)
    ASSERT_EQ(GuardInAChild(title, inSession), TGuardResult::grHeld) << "start " << start;
}

// A child process that connects to the X server of DISPLAY as user USERID and owns the
// selection SELECTION with a window of its own until it is killed; ended with the object.
class SelectionHolder {
 public:
  SelectionHolder(const std::string& display, const std::string& selection, uid_t userId) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      const bool held = setresuid(userId, userId, userId) == 0 && Own(display, selection);
      const char answer = held ? 'y' : 'n';
      if (write(ready[1], &answer, 1) != 1 || !held) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char answer = 'n';
    held_ = pid_ > 0 && read(ready[0], &answer, 1) == 1 && answer == 'y';
    close(ready[0]);
  }
  ~SelectionHolder() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  SelectionHolder(const SelectionHolder&) = delete;
  SelectionHolder& operator=(const SelectionHolder&) = delete;

  bool held() const { return held_; }

 private:
  // Owns SELECTION on DISPLAY's server over a connection left open: whether it does.
  static bool Own(const std::string& display, const std::string& selection) {
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(connection)) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(selection.size()), selection.c_str()),
        nullptr);
    if (!atom) return false;
    xcb_set_selection_owner(connection, window, atom->atom, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    std::free(atom);
    return owns;
  }

  pid_t pid_ = -1;
  bool held_ = false;
};

// On an X server that every local user may connect to, the selection of this user's copies may
// be owned by another user's client. Where the server's X Resource extension tells the owner's
// process, such a selection is passed over, while this user's own copy still keeps a second one
// out; a server without the extension cannot tell, and the selection counts as a running copy.
TEST(InstanceGuard, SelectionOfAnotherUsersClientIsPassedOverWhereTheServerTellsIt) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  const std::string title = "VeskaroTest" + std::to_string(getpid());
  const std::string selection = SelectionName(title, geteuid());
  const struct {
    std::vector<std::string> options;
    TGuardResult besideAnotherUser;
  } cases[] = {
      {{}, TGuardResult::grHeld},
      {{"-extension", "X-Resource"}, TGuardResult::grTakenByAnother},
  };
  for (const auto& c : cases) {
    const TPrivateXServer server(TXServerAccess::xaTcpForAll, c.options);
    if (server.display().empty()) GTEST_SKIP() << "needs Xvfb";
    const TGuardEnvironment onDisplay = {"", "", server.display()};
    {
      const SelectionHolder ours(server.display(), selection, geteuid());
      ASSERT_TRUE(ours.held());
      EXPECT_EQ(GuardInAChild(title, onDisplay), TGuardResult::grTakenByAnother);
    }
    const SelectionHolder squatter(server.display(), selection, 65534);
    ASSERT_TRUE(squatter.held());
    EXPECT_EQ(GuardInAChild(title, onDisplay), c.besideAnotherUser) << c.options.size();
  }
}

// What the guard holds is the process's own: a program it starts (the web browser, when a link is
// clicked) does not carry it on. The copy here takes the guard and then becomes another program.
TEST(InstanceGuard, ProgramsStartedByTheHolderDoNotHoldTheGuard) {
  const TPrivateXServer server;
  if (server.display().empty()) GTEST_SKIP() << "needs Xvfb";
  const std::string title = "VeskaroTest" + std::to_string(getpid());
  const TGuardEnvironment environment = {"s1", "", server.display()};
  int report[2];
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    const char result = char(AcquireInstanceGuardIn(title, environment));
    if (write(report[1], &result, 1) != 1) _exit(1);
    execl("/bin/sleep", "sleep", "60", nullptr);
    _exit(1);
  }
  close(report[1]);
  char result = -1;
  EXPECT_EQ(read(report[0], &result, 1), 1);
  EXPECT_EQ(result, char(TGuardResult::grHeld));
  char more = 0;
  EXPECT_EQ(read(report[0], &more, 1), 0);  // the end comes when the holder becomes sleep
  close(report[0]);
  EXPECT_EQ(GuardInAChild(title, environment), TGuardResult::grHeld);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
}

}  // namespace
