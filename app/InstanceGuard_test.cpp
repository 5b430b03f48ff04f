#include "InstanceGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace {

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

TEST(InstanceGuard, SessionKeyPrefersSessionThenWaylandThenDisplay) {
  const struct {
    TGuardEnvironment environment;
    std::string key;
  } cases[] = {
      {{"", "3", "wayland-0", ":0"}, "session-3"},
      {{"", "", "wayland-0", ":0"}, "wayland-wayland-0"},
      {{"", "", "", ":0"}, "display-_0"},
      {{"", "", "", ":0.0"}, "display-_0"},
      {{"", "", "", "unix:0"}, "display-_0"},
      {{"", "", "", "localhost:10.0"}, "display-localhost_10"},
      // Values that are not plain are passed over.
      {{"", "../../etc", "wayland-1", ""}, "wayland-wayland-1"},
      {{"", "", "/run/user/1000/wayland-0", ":1"}, "display-_1"},
      {{"", "a b", "", "/tmp/x:0"}, ""},
      {{"", "", "", ""}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SessionKey(c.environment), c.key)
        << c.environment.sessionId << " | " << c.environment.waylandDisplay << " | "
        << c.environment.display;
  }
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
  EXPECT_EQ(LockFileName("Veskaro", {"/run/user/1000", "3", "", ""}), "Veskaro-session-3.lock");
  EXPECT_EQ(LockFileName("Veskaro", {"", "", "", ":0"}), "Veskaro-display-_0.lock");
  EXPECT_EQ(LockFileName("Veskaro", {"", "", "", "unix:0.0"}), "Veskaro-display-_0.lock");
  EXPECT_EQ(LockFileName("Veskaro", {"/run/user/1000", "", "", ""}), "Veskaro.lock");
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
