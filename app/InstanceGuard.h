#pragma once
// The single-instance guard: one running copy of the program per logon session.
//
// On Windows the guard is the named mutex of the display title. Elsewhere it is an
// open-file-description lock on a file named after the display title in the user's private
// runtime folder, keyed by the logon session. Either way the operating system drops the guard
// when the process ends, by a crash too.

#include <string>
#include <string_view>

// What taking the guard came to.
enum class TGuardResult {
  grHeld,            // this process holds the guard until it ends
  grTakenByAnother,  // another copy in this logon session holds it
  grCannotCreate,    // the guard could not be made; the program ends as if another copy ran
};

// Takes the guard named TITLE (plain ASCII) for this logon session and, when it gets it, keeps it
// until the process ends. Writes nothing, shows nothing.
TGuardResult AcquireInstanceGuard(const char* title);

#ifndef _WIN32

// The environment values the guard reads; an empty text stands for an unset variable.
struct TGuardEnvironment {
  std::string runtimeDir;      // XDG_RUNTIME_DIR
  std::string sessionId;       // XDG_SESSION_ID
  std::string waylandDisplay;  // WAYLAND_DISPLAY
  std::string display;         // DISPLAY
};

// The process's own values of the variables in TGuardEnvironment.
TGuardEnvironment ReadGuardEnvironment();

// True when TEXT may stand in a file name as it is: 1 to 64 characters of [A-Za-z0-9._-].
// IsPlainKey("c2") == true; IsPlainKey("../x") == false; IsPlainKey("") == false.
bool IsPlainKey(std::string_view text);

// The key of the logon session: "session-" and XDG_SESSION_ID, else "wayland-" and
// WAYLAND_DISPLAY, else "display-" and DISPLAY with each ':' written as '_'; a value that is not
// plain is passed over. Empty when none is usable, which makes one guard for all of the user's
// sessions. Examples: {sessionId "3"} -> "session-3"; {display ":0.0"} -> "display-_0.0".
std::string SessionKey(const TGuardEnvironment& environment);

// The lock file's name: TITLE, "-" and the session key, then ".lock"; TITLE ".lock" without a key.
// LockFileName("Veskaro", {sessionId "3"}) == "Veskaro-session-3.lock".
std::string LockFileName(const std::string& title, const TGuardEnvironment& environment);

// The folder used when XDG_RUNTIME_DIR is unset or unusable: TITLE and the user ID under /tmp,
// which the guard creates with mode 0700. FallbackRuntimeFolder("Veskaro", 1000) == "/tmp/Veskaro-1000".
std::string FallbackRuntimeFolder(const std::string& title, unsigned long userId);

// True when a folder with these properties is private to USERID: a directory owned by USERID
// that neither its group nor others may write to.
bool IsPrivateFolder(bool isDirectory, unsigned long ownerId, unsigned long mode, unsigned long userId);

// The guard for TITLE with explicit environment values; AcquireInstanceGuard uses the process's own.
TGuardResult AcquireInstanceGuardIn(const std::string& title, const TGuardEnvironment& environment);

#endif
