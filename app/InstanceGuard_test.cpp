#include "InstanceGuard.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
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

// Every key a copy can see is locked, the display's before the session's.
TEST(InstanceGuard, GuardKeysNameTheDisplayAndTheSession) {
  using Keys = std::vector<std::string>;
  const struct {
    TGuardEnvironment environment;
    Keys keys;
  } cases[] = {
      {{"", "3", "41-7", ":0"}, {"wayland-41-7", "display-_0", "session-3"}},
      {{"", "", "41-7", ":0"}, {"wayland-41-7", "display-_0"}},
      {{"", "3", "", ""}, {"session-3"}},
      {{"", "", "", ":0"}, {"display-_0"}},
      {{"", "", "", ":0.0"}, {"display-_0"}},
      {{"", "", "", "unix:0"}, {"display-_0"}},
      {{"", "", "", "localhost:10.0"}, {"display-localhost_10"}},
      // Values that are not plain are passed over.
      {{"", "../../etc", "41-8", ""}, {"wayland-41-8"}},
      {{"", "", "/run/user/1000/wayland-0", ":1"}, {"display-_1"}},
      {{"", "a b", "", "/tmp/x:0"}, {}},
      {{"", "", "", ""}, {}},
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

// Linux allows host names of 64 characters; the fallback folder carries them whole. The name is
// set in a UTS namespace of a child process of its own.
TEST(InstanceGuard, HostNameOfSixtyFourCharactersIsRead) {
  const std::string name(64, 'h');
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const bool isolated = unshare(CLONE_NEWUTS) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWUTS) == 0;
    if (!isolated || sethostname(name.data(), name.size()) != 0) _exit(77);
    _exit(ReadGuardEnvironment().hostName == name ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "cannot set a host name in a namespace";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the 64-character host name was not read";
}

// Every spelling of one X display gives one key; other displays and hosts give others.
TEST(InstanceGuard, CanonicalDisplayNamesTheDisplayItself) {
  const struct {
    std::string display;
    std::string canonical;
  } cases[] = {
      {":72", ":72"},
      {":72.0", ":72"},
      {":72.1", ":72"},
      {"unix:72", ":72"},
      {"unix:72.0", ":72"},
      {":072", ":72"},
      {":0", ":0"},
      {":00.0", ":0"},
      {":7", ":7"},
      {"localhost:10.0", "localhost:10"},
      {"example.org:3", "example.org:3"},
      {"", ""},
      {"wayland-0", ""},
      {":", ""},
      {":x", ""},
      {":72.", ""},
      {":72.a", ""},
      {"host:", ""},
      {":-1", ""},
      {":72 ", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CanonicalDisplay(c.display), c.canonical) << '"' << c.display << '"';
}

TEST(InstanceGuard, LockFileNameCarriesTitleAndKey) {
  EXPECT_EQ(LockFileName("Veskaro", "session-3"), "Veskaro-session-3.lock");
  EXPECT_EQ(LockFileName("Veskaro", "display-_0"), "Veskaro-display-_0.lock");
  EXPECT_EQ(LockFileName("Veskaro", ""), "Veskaro.lock");
  EXPECT_EQ(UserRuntimeFolder(1000), "/run/user/1000");
}

// The fallback lies in the user's own state folder, never in a folder that others share.
TEST(InstanceGuard, FallbackFolderIsInTheUsersStateFolder) {
  const struct {
    TGuardEnvironment environment;
    std::string folder;
  } cases[] = {
      {{"", "", "", "", "/home/u/state", "/home/u", "pc"}, "/home/u/state/Veskaro-pc"},
      {{"", "", "", "", "", "/home/u", "pc"}, "/home/u/.local/state/Veskaro-pc"},
      {{"", "", "", "", "relative/state", "/home/u", "pc"}, "/home/u/.local/state/Veskaro-pc"},
      {{"", "", "", "", "", "/home/u", "pc/../x"}, "/home/u/.local/state/Veskaro"},
      {{"", "", "", "", "", "/home/u", ""}, "/home/u/.local/state/Veskaro"},
      {{"", "", "", "", "/s", "", "pc"}, "/s/Veskaro-pc"},
      {{"", "", "", "", "", "relative-home", "pc"}, ""},
      {{"", "", "", "", "", "", "pc"}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FallbackRuntimeFolder("Veskaro", c.environment), c.folder)
        << c.environment.stateHome << " | " << c.environment.home << " | "
        << c.environment.hostName;
  }
}

TEST(InstanceGuard, PrivateFolderIsOursAndWritableOnlyByUs) {
  const struct {
    bool isDirectory;
    unsigned long owner;
    unsigned long mode;
    bool isPrivate;
  } cases[] = {
      {true, 1000, S_IFDIR | 0700, true},   {true, 1000, S_IFDIR | 0755, true},
      {true, 1000, S_IFDIR | 0775, false},  {true, 1000, S_IFDIR | 0757, false},
      {true, 1000, S_IFDIR | 01777, false}, {true, 0, S_IFDIR | 0700, false},
      {false, 1000, S_IFREG | 0600, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPrivateFolder(c.isDirectory, c.owner, c.mode, 1000), c.isPrivate)
        << "owner " << c.owner << " mode " << std::oct << c.mode;
  }
}

}  // namespace
