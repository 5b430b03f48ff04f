#include "InstanceGuard.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace {

TEST(InstanceGuard, PlainKeys) {
  const struct { std::string text; bool plain; } cases[] = {
      {"3", true},          {"c2", true},          {"wayland-0", true},
      {"a.b_c-D9", true},   {std::string(64, 'k'), true},
      {"", false},          {std::string(65, 'k'), false},
      {"../x", false},      {"a/b", false},        {":0", false},
      {"a b", false},       {"tab\t", false},      {"line\n", false},
      {"\xc3\xa9", false},  {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsPlainKey(c.text), c.plain) << '"' << c.text << '"';
}

TEST(InstanceGuard, SessionKeyPrefersSessionThenWaylandThenDisplay) {
  const struct { TGuardEnvironment environment; std::string key; } cases[] = {
      {{"", "3", "wayland-0", ":0"}, "session-3"},
      {{"", "", "wayland-0", ":0"}, "wayland-wayland-0"},
      {{"", "", "", ":0"}, "display-_0"},
      {{"", "", "", "localhost:10.0"}, "display-localhost_10.0"},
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

TEST(InstanceGuard, LockFileNameCarriesTitleAndKey) {
  EXPECT_EQ(LockFileName("Veskaro", {"/run/user/1000", "3", "", ""}), "Veskaro-session-3.lock");
  EXPECT_EQ(LockFileName("Veskaro", {"", "", "", ":0"}), "Veskaro-display-_0.lock");
  EXPECT_EQ(LockFileName("Veskaro", {"/run/user/1000", "", "", ""}), "Veskaro.lock");
  EXPECT_EQ(FallbackRuntimeFolder("Veskaro", 1000), "/tmp/Veskaro-1000");
}

TEST(InstanceGuard, PrivateFolderIsOursAndWritableOnlyByUs) {
  const struct { bool isDirectory; unsigned long owner; unsigned long mode; bool isPrivate; } cases[] = {
      {true, 1000, S_IFDIR | 0700, true},
      {true, 1000, S_IFDIR | 0755, true},
      {true, 1000, S_IFDIR | 0775, false},
      {true, 1000, S_IFDIR | 0757, false},
      {true, 1000, S_IFDIR | 01777, false},
      {true, 0, S_IFDIR | 0700, false},
      {false, 1000, S_IFREG | 0600, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsPrivateFolder(c.isDirectory, c.owner, c.mode, 1000), c.isPrivate)
        << "owner " << c.owner << " mode " << std::oct << c.mode;
  }
}

}  // namespace
