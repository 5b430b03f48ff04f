#pragma once
// The single-instance guard: one running copy of the program per display and logon session.
//
// On Windows the guard is the named mutex of the display title. Elsewhere it is an
// open-file-description lock on a file named after the display title in the user's private
// runtime folder, keyed by the display and the logon session. Either way the operating system drops
// the guard when the process ends, by a crash too.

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
  std::string runtimeDir;      // XDG_RUNTIME_DIR
  std::string sessionId;       // XDG_SESSION_ID
  std::string waylandSocket;   // the identity of the socket WAYLAND_DISPLAY names (SocketIdentity)
  std::string display;         // DISPLAY
  std::string stateHome = {};  // XDG_STATE_HOME
  std::string home = {};       // HOME, else the home folder of the user's account
  std::string hostName = {};   // the machine's name
};

// The process's own values of what TGuardEnvironment holds.
TGuardEnvironment ReadGuardEnvironment();

// True when TEXT may stand in a file name as it is: 1 to 64 characters of [A-Za-z0-9._-].
// IsPlainKey("c2") == true; IsPlainKey("../x") == false; IsPlainKey("") == false.
bool IsPlainKey(std::string_view text);

// The X display that DISPLAY names, as HOST ":" NUMBER: the screen number and leading zeros
// dropped, and HOST empty for a local display (no host, or "unix"). Empty when DISPLAY is not of
// the form [HOST]:NUMBER[.SCREEN]. Examples: ":72.0" -> ":72"; "unix:72" -> ":72";
// "example.org:10.1" -> "example.org:10"; "wayland-0" -> "".
std::string CanonicalDisplay(std::string_view display);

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

// What a copy shares with the copies that must not run beside it, each as a key, in the order the
// guard locks them: "wayland-" and the Wayland socket's identity, "display-" and the
// CanonicalDisplay of DISPLAY with each ':' written as '_', and "session-" and XDG_SESSION_ID. A
// copy runs only when it gets them all, so copies on one display keep out each other whatever
// else they see, and so do copies in one logon session. A value that is not plain is passed
// over. Examples: {display ":0.0"} -> {"display-_0"}; {sessionId "3", display "unix:0"} ->
// {"display-_0", "session-3"}.
std::vector<std::string> GuardKeys(const TGuardEnvironment& environment);

// The lock file of KEY: TITLE, "-" and KEY, then ".lock"; TITLE ".lock" for the empty key, which
// stands for all of the user's sessions when a copy has no key at all.
// LockFileName("Veskaro", "session-3") == "Veskaro-session-3.lock".
std::string LockFileName(const std::string& title, const std::string& key);

// The folder used when neither XDG_RUNTIME_DIR nor the UserRuntimeFolder is usable: TITLE, "-" and
// the host name in the user's state folder ($XDG_STATE_HOME, else ~/.local/state), which the guard
// creates with mode 0700 when missing. The host name keeps apart machines that share one home
// folder; one that is not plain is left out, with its "-". Relative folders do not count; empty
// when no folder is known. FallbackRuntimeFolder("Veskaro", {home "/home/u", hostName "pc"}) ==
// "/home/u/.local/state/Veskaro-pc".
std::string FallbackRuntimeFolder(const std::string& title, const TGuardEnvironment& environment);

// True when a folder with these properties is private to USERID: a directory owned by USERID
// that neither its group nor others may write to.
bool IsPrivateFolder(bool isDirectory, unsigned long ownerId, unsigned long mode,
                     unsigned long userId);

// The guard for TITLE with explicit environment values; AcquireInstanceGuard uses the process's
// own.
TGuardResult AcquireInstanceGuardIn(const std::string& title, const TGuardEnvironment& environment);

#endif
