#pragma once
// The single-instance guard: one running copy of the program per display and logon session.
//
// On Windows the guard is the named mutex of the display title. Elsewhere it is a set of names
// that the system keeps for the process and frees when it ends, by a crash too: the selection of
// the program and the user on the X display's server, and Linux abstract socket names for the
// Wayland compositor's socket and the logon session. Each is held where every copy that shares
// the thing finds it, however it is named to the copy and whatever else the copy sees.

#include <string>
#include <string_view>
#include <vector>

// What taking the guard came to.
enum class TGuardResult {
  grHeld,            // this process holds the guard until it ends
  grTakenByAnother,  // another copy in this logon session holds it
  grCannotCreate,    // the guard could not be made; the program ends as if another copy ran
};

// Takes the guard named TITLE (plain ASCII) for this logon session (and, on Linux, this display)
// and, when it gets it, keeps it until the process ends. Writes nothing, shows nothing.
TGuardResult AcquireInstanceGuard(const char* title);

#ifndef _WIN32

// What the guard reads from its surroundings; an empty text stands for an unset value.
struct TGuardEnvironment {
  std::string sessionId;      // XDG_SESSION_ID
  std::string waylandSocket;  // the identity of the socket WAYLAND_DISPLAY names (SocketIdentity)
  std::string display;        // DISPLAY, as the X client library reads it
};

// The process's own values of what TGuardEnvironment holds.
TGuardEnvironment ReadGuardEnvironment();

// True when TEXT may stand in a name as it is: 1 to 64 characters of [A-Za-z0-9._-].
// IsPlainKey("c2") == true; IsPlainKey("../x") == false; IsPlainKey("") == false.
bool IsPlainKey(std::string_view text);

// The runtime folder that the system's session manager gives user USERID, whether or not
// XDG_RUNTIME_DIR names it. UserRuntimeFolder(1000) == "/run/user/1000".
std::string UserRuntimeFolder(unsigned long userId);

// Where the Wayland socket of WAYLAND_DISPLAY lies, as the Wayland client library finds it: an
// absolute name is the path itself, any other lies in XDG_RUNTIME_DIR, or in the user's
// UserRuntimeFolder when XDG_RUNTIME_DIR is unset or relative. Empty for an empty WAYLAND_DISPLAY.
// WaylandSocketPath("wayland-0", "/run/user/7", 7) == "/run/user/7/wayland-0".
std::string WaylandSocketPath(const std::string& waylandDisplay, const std::string& runtimeDir,
                              unsigned long userId);

// The socket at PATH as "DEVICE-INODE", the same for every path that leads to it (through
// symlinks, or a folder's other names); empty when PATH is no socket.
std::string SocketIdentity(const std::string& path);

// The keys held as socket names, in the order the guard takes them: "wayland-" and the Wayland
// socket's identity, then "session-" and XDG_SESSION_ID; a value that is not plain is passed over.
// The X display is held apart from these, as a selection on its server (SelectionName).
// Examples: {"3", "41-7", ":0"} -> {"wayland-41-7", "session-3"}; {"a b", "", ":0"} -> {}.
std::vector<std::string> GuardKeys(const TGuardEnvironment& environment);

// The abstract socket name of KEY for user USERID, without the leading NUL that makes it
// abstract: TITLE, "-", USERID, then "-" and KEY; the empty key stands for all of the user's
// sessions, when a copy has no key at all.
// GuardSocketName("Veskaro", 1000, "session-3") == "Veskaro-1000-session-3";
// GuardSocketName("Veskaro", 1000, "") == "Veskaro-1000".
std::string GuardSocketName(const std::string& title, unsigned long userId, const std::string& key);

// The X selection that a copy of user USERID owns on its display's server: "_", TITLE in capital
// letters, "_" and USERID. SelectionName("Veskaro", 1000) == "_VESKARO_1000".
std::string SelectionName(const std::string& title, unsigned long userId);

// The guard for TITLE with explicit environment values; AcquireInstanceGuard uses the process's
// own.
TGuardResult AcquireInstanceGuardIn(const std::string& title, const TGuardEnvironment& environment);

#endif
