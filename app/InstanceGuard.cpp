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
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

// The value of the environment variable NAME, empty when it is unset.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Opens the folder at the absolute PATH, not through a symlink, when it is private to this user.
// Returns the folder's descriptor, or -1.
int OpenPrivateFolder(const std::string& path) {
  if (path.empty() || path.front() != '/') return -1;
  const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder < 0) return -1;
  struct stat info;
  if (fstat(folder, &info) != 0 ||
      !IsPrivateFolder(S_ISDIR(info.st_mode), info.st_uid, info.st_mode, geteuid())) {
    close(folder);
    return -1;
  }
  return folder;
}

// Opens the folder for the lock file: RUNTIMEDIR when it is private, else the fallback folder,
// made first when it is missing. Returns the folder's descriptor, or -1 when neither will do.
int OpenRuntimeFolder(const std::string& title, const std::string& runtimeDir) {
  const int folder = OpenPrivateFolder(runtimeDir);
  if (folder >= 0) return folder;
  const std::string fallback = FallbackRuntimeFolder(title, geteuid());
  mkdir(fallback.c_str(), 0700);  // fails when it exists; what is there is checked on opening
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
  return {EnvironmentValue("XDG_RUNTIME_DIR"), EnvironmentValue("XDG_SESSION_ID"),
          EnvironmentValue("WAYLAND_DISPLAY"), EnvironmentValue("DISPLAY")};
}

bool IsPlainKey(std::string_view text) {
  const auto isPlain = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '.' || c == '_' || c == '-';
  };
  return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), isPlain);
}

std::string SessionKey(const TGuardEnvironment& environment) {
  if (IsPlainKey(environment.sessionId)) return "session-" + environment.sessionId;
  if (IsPlainKey(environment.waylandDisplay)) return "wayland-" + environment.waylandDisplay;
  std::string display = environment.display;
  std::replace(display.begin(), display.end(), ':', '_');
  if (IsPlainKey(display)) return "display-" + display;
  return "";
}

std::string LockFileName(const std::string& title, const TGuardEnvironment& environment) {
  const std::string key = SessionKey(environment);
  return key.empty() ? title + ".lock" : title + "-" + key + ".lock";
}

std::string FallbackRuntimeFolder(const std::string& title, unsigned long userId) {
  return "/tmp/" + title + "-" + std::to_string(userId);
}

bool IsPrivateFolder(bool isDirectory, unsigned long ownerId, unsigned long mode,
                     unsigned long userId) {
  return isDirectory && ownerId == userId && (mode & (S_IWGRP | S_IWOTH)) == 0;
}

TGuardResult AcquireInstanceGuardIn(const std::string& title,
                                    const TGuardEnvironment& environment) {
  const int folder = OpenRuntimeFolder(title, environment.runtimeDir);
  if (folder < 0) return TGuardResult::grCannotCreate;
  const int file = OpenLockFile(folder, LockFileName(title, environment));
  close(folder);
  if (file < 0) return TGuardResult::grCannotCreate;
  const TGuardResult result = LockWholeFile(file);
  // A held lock keeps its descriptor open until the process ends; the system then drops the lock.
  if (result != TGuardResult::grHeld) close(file);
  return result;
}

TGuardResult AcquireInstanceGuard(const char* title) {
  return AcquireInstanceGuardIn(title, ReadGuardEnvironment());
}

#endif
