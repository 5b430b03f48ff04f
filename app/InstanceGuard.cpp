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

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

// What taking one key came to.
enum class TKeyResult {
  krHeld,        // this process holds it until it ends
  krTaken,       // another copy of this user holds it
  krPassedOver,  // nothing to hold: no X server answers, or another user holds the name
  krFailed,      // it could not be made
};

// What a copy holds while it takes its keys: the sockets bound at its names and its connection to
// the X server that carries its selection.
struct THeldKeys {
  std::vector<int> sockets;
  xcb_connection_t* display = nullptr;
};

// Lets go of everything in HELD: the system frees the names and the server the selection.
void Release(THeldKeys& held) {
  for (const int socket : held.sockets) close(socket);
  held.sockets.clear();
  if (held.display) xcb_disconnect(held.display);
  held.display = nullptr;
}

// The value of the environment variable NAME, empty when it is unset.
std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// True when a key taken already, by a socket or an X client of the user OWNERID, is held by a
// copy of the user USERID. A key that another user holds says nothing of this user's copies: it
// is passed over, so nobody else can keep the program from starting.
bool IsKeyOfARunningCopy(long ownerId, unsigned long userId) {
  return static_cast<unsigned long>(ownerId) == userId;
}

// The atom named NAME on CONNECTION's server, made when missing; XCB_NONE when the server does
// not answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, const std::string& name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.c_str()), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : XCB_NONE;
  std::free(reply);
  return atom;
}

// The window that owns SELECTION on CONNECTION's server; XCB_NONE when none does, or when the
// server does not answer.
xcb_window_t SelectionOwner(xcb_connection_t* connection, xcb_atom_t selection) {
  xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
      connection, xcb_get_selection_owner(connection, selection), nullptr);
  const xcb_window_t owner = reply ? reply->owner : XCB_NONE;
  std::free(reply);
  return owner;
}

// The process of the client of CONNECTION's server that owns RESOURCE (a window, say), as the
// server's X Resource extension knows it; -1 when it does not: a client over TCP, a server
// without the extension or older than its version 1.2, a resource gone meanwhile.
long ClientProcess(xcb_connection_t* connection, uint32_t resource) {
  const xcb_res_client_id_spec_t spec = {resource, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
  xcb_res_query_client_ids_reply_t* reply = xcb_res_query_client_ids_reply(
      connection, xcb_res_query_client_ids(connection, 1, &spec), nullptr);
  long process = -1;
  if (reply) {
    for (auto id = xcb_res_query_client_ids_ids_iterator(reply); id.rem > 0;
         xcb_res_client_id_value_next(&id)) {
      if ((id.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) != 0 &&
          xcb_res_client_id_value_value_length(id.data) == 1)
        process = long(*xcb_res_client_id_value_value(id.data));
    }
  }
  std::free(reply);
  return process;
}

// The effective user of the process PROCESS, as /proc tells it; -1 when it cannot be read.
long ProcessUser(long process) {
  std::ifstream status("/proc/" + std::to_string(process) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("Uid:", 0) != 0) continue;
    std::istringstream ids(line.substr(4));
    long real = -1;
    long effective = -1;
    return ids >> real >> effective ? effective : -1;
  }
  return -1;
}

// True when CONNECTION's server has the X Resource extension at version 1.2 or later, which
// tells the process of a local client.
bool HasClientProcesses(xcb_connection_t* connection) {
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_res_id);
  if (!extension || !extension->present) return false;
  xcb_res_query_version_reply_t* version =
      xcb_res_query_version_reply(connection, xcb_res_query_version(connection, 1, 2), nullptr);
  const bool hasThem = version && (version->server_major > 1 ||
                                   (version->server_major == 1 && version->server_minor >= 2));
  std::free(version);
  return hasThem;
}

// The user of the process whose client owns the window OWNER on CONNECTION's server, where the
// server tells the process (HasClientProcesses) and sees this process as it is here: the server
// names OWNWINDOW's client, this process's own, by this process's number, so the two share one
// view of the processes (no other process namespace lies between). -1 when it cannot tell.
long WindowOwnerUser(xcb_connection_t* connection, xcb_window_t owner, xcb_window_t ownWindow) {
  if (!HasClientProcesses(connection) || ClientProcess(connection, ownWindow) != long(getpid()))
    return -1;
  const long process = ClientProcess(connection, owner);
  return process > 0 ? ProcessUser(process) : -1;
}

// Makes a window of CONNECTION that is never shown, to own the selection; XCB_NONE when the
// server has no screen.
xcb_window_t MakeOwnerWindow(xcb_connection_t* connection) {
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  if (!screen) return XCB_NONE;
  const xcb_window_t window = xcb_generate_id(connection);
  xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  return window;
}

// Takes SELECTION on the X server that DISPLAY names, whatever the spelling: the server itself
// says whether a copy holds it. The look and the claim are made under a server grab, as window
// managers claim a screen, so no other client comes in between. The selection belongs to a
// window of a connection of this process's own, which stays open in HELD; the server frees the
// selection when that connection closes, as it does when the process ends, by a crash too. (The
// X library closes the connection in a program this copy starts, such as the web browser.)
TKeyResult TakeDisplaySelection(const std::string& display, const std::string& selection,
                                THeldKeys& held) {
  if (display.empty()) return TKeyResult::krPassedOver;
  xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
  if (xcb_connection_has_error(connection)) {
    xcb_disconnect(connection);
    return TKeyResult::krPassedOver;  // no window can appear there either
  }
  const xcb_window_t window = MakeOwnerWindow(connection);
  const xcb_atom_t atom = InternAtom(connection, selection);
  if (window == XCB_NONE || atom == XCB_NONE) {
    xcb_disconnect(connection);
    return TKeyResult::krFailed;
  }
  xcb_grab_server(connection);
  const xcb_window_t owner = SelectionOwner(connection, atom);
  if (owner == XCB_NONE) xcb_set_selection_owner(connection, window, atom, XCB_CURRENT_TIME);
  const bool isOurs = owner == XCB_NONE && SelectionOwner(connection, atom) == window;
  xcb_ungrab_server(connection);
  xcb_flush(connection);
  if (isOurs) {
    held.display = connection;
    return TKeyResult::krHeld;
  }
  // Any client may own any selection: one of another user's process says nothing of this user's
  // copies, and is passed over where the server tells whose it is.
  const long ownerUser = owner == XCB_NONE ? -1 : WindowOwnerUser(connection, owner, window);
  const bool serverAnswered = !xcb_connection_has_error(connection);
  xcb_disconnect(connection);
  if (!serverAnswered) return TKeyResult::krPassedOver;
  return ownerUser < 0 || IsKeyOfARunningCopy(ownerUser, geteuid()) ? TKeyResult::krTaken
                                                                    : TKeyResult::krPassedOver;
}

// The address of the abstract socket name NAME in ADDRESS: a NUL, then NAME, with no NUL at the
// end. Returns the address's length, or 0 when NAME does not fit.
socklen_t AbstractAddress(const std::string& name, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  if (name.size() + 1 > sizeof address.sun_path) return 0;
  name.copy(address.sun_path + 1, name.size());
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

// The user of the stream socket that the kernel's diagnostics record SOCKETINFO describes (LENGTH
// bytes with its attributes) when it is bound at the address BOUNDNAME; -1 when it is not. A
// socket of another type may bear the same name: each type has names of its own.
long OwnerIfBoundAt(const unix_diag_msg* socketInfo, std::size_t length,
                    const std::string& boundName) {
  if (socketInfo->udiag_type != SOCK_STREAM) return -1;
  const char* record = reinterpret_cast<const char*>(socketInfo);
  bool isBoundThere = false;
  long user = -1;
  for (std::size_t offset = NLMSG_ALIGN(sizeof *socketInfo); offset + sizeof(rtattr) <= length;) {
    const auto* attribute = reinterpret_cast<const rtattr*>(record + offset);
    if (attribute->rta_len < sizeof(rtattr) || attribute->rta_len > length - offset) break;
    const char* data = record + offset + RTA_LENGTH(0);
    const std::size_t size = attribute->rta_len - RTA_LENGTH(0);
    uint32_t id = 0;
    if (attribute->rta_type == UNIX_DIAG_NAME) isBoundThere = std::string(data, size) == boundName;
    if (attribute->rta_type == UNIX_DIAG_UID && size >= sizeof id) {
      std::memcpy(&id, data, sizeof id);
      user = long(id);
    }
    offset += RTA_ALIGN(attribute->rta_len);
  }
  return isBoundThere ? user : -1;
}

// The user of the stream socket bound at the abstract name NAME, when the LENGTH bytes of the
// kernel's answer in MESSAGES describe it; -1 when they do not. Sets DONE when the answer ends
// with them, or cannot be read on.
long OwnerInDiagnostics(const char* messages, std::size_t length, const std::string& name,
                        bool& done) {
  const std::string boundName = '\0' + name;
  const std::size_t headerLength = NLMSG_ALIGN(sizeof(nlmsghdr));
  long owner = -1;
  for (std::size_t offset = 0; offset + sizeof(nlmsghdr) <= length;) {
    const auto* header = reinterpret_cast<const nlmsghdr*>(messages + offset);
    if (header->nlmsg_len < sizeof(nlmsghdr) || header->nlmsg_len > length - offset ||
        header->nlmsg_type == NLMSG_DONE || header->nlmsg_type == NLMSG_ERROR) {
      done = true;
      break;
    }
    if (header->nlmsg_len >= headerLength + sizeof(unix_diag_msg)) {
      const long user =
          OwnerIfBoundAt(reinterpret_cast<const unix_diag_msg*>(messages + offset + headerLength),
                         header->nlmsg_len - headerLength, boundName);
      if (user >= 0) owner = user;
    }
    offset += NLMSG_ALIGN(header->nlmsg_len);
  }
  return owner;
}

// The user whose socket is bound at the abstract name NAME, as the kernel's socket diagnostics
// tell it; -1 when they cannot tell (no such socket any more, or no diagnostics in this kernel).
long AbstractSocketOwner(const std::string& name) {
  const int query = socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
  if (query < 0) return -1;
  struct {
    nlmsghdr header;
    unix_diag_req request;
  } message = {};
  message.header.nlmsg_len = sizeof message;
  message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  message.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  message.request.sdiag_family = AF_UNIX;
  message.request.udiag_states = ~0u;
  message.request.udiag_show = UDIAG_SHOW_NAME | UDIAG_SHOW_UID;
  long owner = -1;
  bool done = send(query, &message, sizeof message, 0) != ssize_t(sizeof message);
  alignas(nlmsghdr) char answer[16384];
  while (!done) {
    const ssize_t length = recv(query, answer, sizeof answer, 0);
    if (length <= 0) break;
    const long found = OwnerInDiagnostics(answer, std::size_t(length), name, done);
    if (found >= 0) owner = found;
  }
  close(query);
  return owner;
}

// How a taken name whose owner cannot be read is tried again: at least kLeastTries times in all,
// and on until kRetryWindow has passed since the first, kRetryPause apart. A running copy's
// socket stays and is read at once; only a socket gone before the kernel was asked (bound and
// closed by a passer-by, perhaps another user's process doing so on purpose) or a kernel without
// socket diagnostics leaves the owner unknown.
constexpr int kLeastTries = 5;
constexpr auto kRetryWindow = std::chrono::milliseconds(5);
constexpr auto kRetryPause = std::chrono::microseconds(200);

// Takes the abstract socket name NAME: binds a socket of this process at it, which stays open in
// HELD. The kernel frees the name when the socket closes, as it does when the process ends. A
// name taken by a socket whose owner cannot be read is tried again (kLeastTries, kRetryWindow);
// when it stays so, it counts as a running copy's.
TKeyResult TakeSocketName(const std::string& name, THeldKeys& held) {
  sockaddr_un address;
  const socklen_t addressLength = AbstractAddress(name, address);
  if (addressLength == 0) return TKeyResult::krFailed;
  const int bound = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (bound < 0) return TKeyResult::krFailed;
  const auto giveUpAfter = std::chrono::steady_clock::now() + kRetryWindow;
  TKeyResult result = TKeyResult::krTaken;
  for (int tries = 1;; ++tries) {
    if (bind(bound, reinterpret_cast<const sockaddr*>(&address), addressLength) == 0) {
      held.sockets.push_back(bound);
      return TKeyResult::krHeld;
    }
    if (errno != EADDRINUSE) {
      result = TKeyResult::krFailed;
      break;
    }
    const long ownerId = AbstractSocketOwner(name);
    if (ownerId >= 0) {
      result =
          IsKeyOfARunningCopy(ownerId, geteuid()) ? TKeyResult::krTaken : TKeyResult::krPassedOver;
      break;
    }
    if (tries >= kLeastTries && std::chrono::steady_clock::now() >= giveUpAfter) break;
    std::this_thread::sleep_for(kRetryPause);
  }
  close(bound);
  return result;
}

}  // namespace

TGuardEnvironment ReadGuardEnvironment() {
  const std::string waylandSocket = WaylandSocketPath(
      EnvironmentValue("WAYLAND_DISPLAY"), EnvironmentValue("XDG_RUNTIME_DIR"), geteuid());
  return {EnvironmentValue("XDG_SESSION_ID"), SocketIdentity(waylandSocket),
          EnvironmentValue("DISPLAY")};
}

bool IsPlainKey(std::string_view text) {
  const auto isPlain = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-';
  };
  return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), isPlain);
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
  if (IsPlainKey(environment.sessionId)) keys.push_back("session-" + environment.sessionId);
  return keys;
}

std::string GuardSocketName(const std::string& title, unsigned long userId,
                            const std::string& key) {
  const std::string name = title + "-" + std::to_string(userId);
  return key.empty() ? name : name + "-" + key;
}

std::string SelectionName(const std::string& title, unsigned long userId) {
  std::string name = "_" + title + "_" + std::to_string(userId);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; });
  return name;
}

// The X display's selection first, then the socket names in the order of GuardKeys, so of copies
// that share a key one always gets all of its own: a copy that finds a key taken lets go of the
// ones it got, and ends. A copy with no key at all takes the user's name for all sessions.
TGuardResult AcquireInstanceGuardIn(const std::string& title,
                                    const TGuardEnvironment& environment) {
  const unsigned long userId = geteuid();
  THeldKeys held;
  TKeyResult result = TakeDisplaySelection(environment.display, SelectionName(title, userId), held);
  std::vector<std::string> keys = GuardKeys(environment);
  if (keys.empty() && result != TKeyResult::krHeld) keys.emplace_back();
  for (const std::string& key : keys) {
    if (result == TKeyResult::krTaken || result == TKeyResult::krFailed) break;
    result = TakeSocketName(GuardSocketName(title, userId, key), held);
  }
  switch (result) {
    case TKeyResult::krTaken: Release(held); return TGuardResult::grTakenByAnother;
    case TKeyResult::krFailed: Release(held); return TGuardResult::grCannotCreate;
    case TKeyResult::krHeld:
    case TKeyResult::krPassedOver: break;
  }
  // What is held stays open until the process ends; the system then frees it.
  return TGuardResult::grHeld;
}

TGuardResult AcquireInstanceGuard(const char* title) {
  return AcquireInstanceGuardIn(title, ReadGuardEnvironment());
}

#endif
