#include "InstanceGuard.h"

#ifdef _WIN32

#include <windows.h>

#include <cstring>

TGuardResult AcquireInstanceGuard(const char* title) {
  const std::wstring name(title, title + std::strlen(title));
  HANDLE guard = CreateMutexW(nullptr, TRUE, name.c_str());
  if (guard == nullptr) return TGuardResult::grCannotCreate;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(guard);
    return TGuardResult::grTakenByAnother;
  }
  // The handle stays open: the system closes it, and frees the name, when the process ends.
  return TGuardResult::grHeld;
}

#else

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {

// The value of the environment variable NAME, empty when it is unset.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The home folder: $HOME, else the one of the user's account; empty when neither is known.
std::string HomeFolder() {
  std::string home = EnvironmentValue("HOME");
  if (!home.empty()) return home;
  const passwd* account = getpwuid(geteuid());
  return account && account->pw_dir ? account->pw_dir : "";
}

// The machine's name, empty when it cannot be read.
std::string HostName() {
  char name[HOST_NAME_MAX + 1] = {};  // a name of HOST_NAME_MAX characters and its NUL
  if (gethostname(name, sizeof name) != 0) return "";
  name[HOST_NAME_MAX] = '\0';
  return name;
}

// Opens the folder at the absolute PATH when, with every symlink on the way resolved, it is
// private to this user. Returns the folder's descriptor, or -1.
int OpenPrivateFolder(const std::string& path) {
  if (path.empty() || path.front() != '/') return -1;
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::canonical(path, error);
  if (error) return -1;
  // Should the place change after it was resolved, a symlink there is refused, not followed.
  const int folder = open(resolved.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return -1;
  struct stat info;
  if (fstat(folder, &info) != 0 ||
      !IsPrivateFolder(S_ISDIR(info.st_mode), info.st_uid, info.st_mode, geteuid())) {
    close(folder);
    return -1;
  }
  return folder;
}

// Makes the folder at the absolute PATH and the folders above it that are missing, each with
// mode 0700. What already stands there is left as it is; OpenPrivateFolder judges it.
void MakeFolders(const std::string& path) {
  for (std::size_t end = path.find('/', 1); end != std::string::npos; end = path.find('/', end + 1))
    mkdir(path.substr(0, end).c_str(), 0700);
  mkdir(path.c_str(), 0700);
}

// Opens the folder for the lock file: XDG_RUNTIME_DIR when it is private, else the user's
// runtime folder when it is private, else the fallback folder, made first when it is missing.
// Returns the folder's descriptor, or -1 when none will do.
int OpenRuntimeFolder(const std::string& title, const TGuardEnvironment& environment) {
  for (const std::string& path : {environment.runtimeDir, UserRuntimeFolder(geteuid())}) {
    const int folder = OpenPrivateFolder(path);
    if (folder >= 0) return folder;
  }
  const std::string fallback = FallbackRuntimeFolder(title, environment);
  if (fallback.empty()) return -1;
  MakeFolders(fallback);
  return OpenPrivateFolder(fallback);
}

// Opens or creates the lock file NAME in FOLDER: a regular file of this user, never a symlink,
// FIFO or device. Returns its descriptor, or -1.
int OpenLockFile(int folder, const std::string& name) {
  const int file = openat(folder, name.c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
  if (file < 0) return -1;
  struct stat info;
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    close(file);
    return -1;
  }
  return file;
}

// Takes, without waiting, a write lock on the whole of FILE, owned by its open file description:
// it conflicts with every other opening of the file and ends when the process does.
TGuardResult LockWholeFile(int file) {
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  if (fcntl(file, F_OFD_SETLK, &whole) == 0) return TGuardResult::grHeld;
  return (errno == EAGAIN || errno == EACCES) ? TGuardResult::grTakenByAnother
                                              : TGuardResult::grCannotCreate;
}

}  // namespace

TGuardEnvironment ReadGuardEnvironment() {
  const std::string runtimeDir = EnvironmentValue("XDG_RUNTIME_DIR");
  const std::string waylandSocket =
      WaylandSocketPath(EnvironmentValue("WAYLAND_DISPLAY"), runtimeDir, geteuid());
  return {runtimeDir,
          EnvironmentValue("XDG_SESSION_ID"),
          SocketIdentity(waylandSocket),
          EnvironmentValue("DISPLAY"),
          EnvironmentValue("XDG_STATE_HOME"),
          HomeFolder(),
          HostName()};
}

bool IsPlainKey(std::string_view text) {
  const auto isPlain = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  };
  return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), isPlain);
}

std::string CanonicalDisplay(std::string_view display) {
  const auto isDigits = [](std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::size_t colon = display.rfind(':');
  if (colon == std::string_view::npos) return "";
  std::string_view host = display.substr(0, colon);
  std::string_view number = display.substr(colon + 1);
  const std::size_t dot = number.find('.');
  if (dot != std::string_view::npos) {
    if (!isDigits(number.substr(dot + 1))) return "";
    number = number.substr(0, dot);
  }
  if (!isDigits(number)) return "";
  number.remove_prefix(
      std::min(number.find_first_not_of('0'), number.size() - 1));  // "072" -> "72", "00" -> "0"
  if (host == "unix") host = {};
  return std::string(host) + ":" + std::string(number);
}

std::string UserRuntimeFolder(unsigned long userId) {
  return "/run/user/" + std::to_string(userId);
}

std::string WaylandSocketPath(const std::string& waylandDisplay, const std::string& runtimeDir,
                              unsigned long userId) {
  if (waylandDisplay.empty() || waylandDisplay.front() == '/') return waylandDisplay;
  const bool isAbsolute = !runtimeDir.empty() && runtimeDir.front() == '/';
  return (isAbsolute ? runtimeDir : UserRuntimeFolder(userId)) + "/" + waylandDisplay;
}

std::string SocketIdentity(const std::string& path) {
  struct stat info;
  if (path.empty() || stat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return "";
  return std::to_string(info.st_dev) + "-" + std::to_string(info.st_ino);
}

std::vector<std::string> GuardKeys(const TGuardEnvironment& environment) {
  std::vector<std::string> keys;
  if (IsPlainKey(environment.waylandSocket)) keys.push_back("wayland-" + environment.waylandSocket);
  std::string display = CanonicalDisplay(environment.display);
  std::replace(display.begin(), display.end(), ':', '_');
  if (IsPlainKey(display)) keys.push_back("display-" + display);
  if (IsPlainKey(environment.sessionId)) keys.push_back("session-" + environment.sessionId);
  return keys;
}

std::string LockFileName(const std::string& title, const std::string& key) {
  return key.empty() ? title + ".lock" : title + "-" + key + ".lock";
}

std::string FallbackRuntimeFolder(const std::string& title, const TGuardEnvironment& environment) {
  const auto isAbsolute = [](const std::string& path) {
    return !path.empty() && path.front() == '/';
  };
  std::string stateFolder;
  if (isAbsolute(environment.stateHome))
    stateFolder = environment.stateHome;
  else if (isAbsolute(environment.home))
    stateFolder = environment.home + "/.local/state";
  else
    return "";
  const std::string name =
      IsPlainKey(environment.hostName) ? title + "-" + environment.hostName : title;
  return stateFolder + "/" + name;
}

bool IsPrivateFolder(bool isDirectory, unsigned long ownerId, unsigned long mode,
                     unsigned long userId) {
  return isDirectory && ownerId == userId && (mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The keys are locked in the one order of GuardKeys, so of copies that share a key one always gets
// all of its own: a copy that fails on a key lets go of the ones it got, and ends.
TGuardResult AcquireInstanceGuardIn(const std::string& title,
                                    const TGuardEnvironment& environment) {
  const int folder = OpenRuntimeFolder(title, environment);
  if (folder < 0) return TGuardResult::grCannotCreate;
  std::vector<std::string> keys = GuardKeys(environment);
  if (keys.empty()) keys.emplace_back();
  std::vector<int> held;
  TGuardResult result = TGuardResult::grHeld;
  for (const std::string& key : keys) {
    const int file = OpenLockFile(folder, LockFileName(title, key));
    if (file < 0) {
      result = TGuardResult::grCannotCreate;
      break;
    }
    held.push_back(file);
    result = LockWholeFile(file);
    if (result != TGuardResult::grHeld) break;
  }
  close(folder);
  // Held locks keep their descriptors open until the process ends; the system then drops them.
  if (result != TGuardResult::grHeld)
    for (const int file : held) close(file);
  return result;
}

TGuardResult AcquireInstanceGuard(const char* title) {
  return AcquireInstanceGuardIn(title, ReadGuardEnvironment());
}

#endif
