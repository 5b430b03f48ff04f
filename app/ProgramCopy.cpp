/*
 * Starts copies of the program as child processes, checks a lock file from outside, runs a private
 * Xvfb and watches its screen. StartProgramCopy merges the caller's variables into the inherited
 * environment through ChildEnvironment and spawns the program with its output sent to a file.
 * PrivateXServer learns its display from Xvfb over a pipe before its constructor returns.
 * ScreenWatcher connects to that display, repaints the root and selects map notifications in its
 * constructor, so Discard, WaitForMap and WaitForPaint only see maps made after it exists.
 */
#include "ProgramCopy.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>

extern char** environ;

namespace {

// The name part of "NAME=value".
std::string VariableName(const std::string& variable) {
  // A string without '=' makes find return npos, so the whole string is taken as the name.
  return variable.substr(0, variable.find('='));
}

// This process's environment with VARIABLES put in place of the inherited ones of the same name;
// of two VARIABLES with one name, the later counts.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& variables) {
  const auto isSetIn = [](auto first, auto last, const std::string& name) {
    return std::any_of(first, last,
                       [&](const std::string& variable) { return VariableName(variable) == name; });
  };
  std::vector<std::string> environment;
  // Inherited variables whose name appears anywhere in VARIABLES are left out, so each overridden
  // name appears once.
  for (char** inherited = environ; *inherited; ++inherited) {
    if (!isSetIn(variables.begin(), variables.end(), VariableName(*inherited)))
      environment.emplace_back(*inherited);
  }
  for (auto variable = variables.begin(); variable != variables.end(); ++variable) {
    // A variable is kept only when no later one has its name: for {"A=1", "A=2"} the first is
    // skipped and only "A=2" is added, after the inherited ones.
    if (!isSetIn(variable + 1, variables.end(), VariableName(*variable)))
      environment.push_back(*variable);
  }
  return environment;
}

// The display number that Xvfb writes to FD once it accepts clients, as ":N"; empty on failure.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  pollfd ready = {fd, POLLIN, 0};
  char c = 0;
  // The limit applies to each character, not to the whole read; reading stops at a newline, end of
  // file, an error or a timeout. Xvfb writing "1\n" gives ":1".
  while (poll(&ready, 1, int(std::chrono::milliseconds(XWaitLimit).count())) == 1 &&
         read(fd, &c, 1) == 1 && c != '\n')
    number += c;
  return number.empty() ? "" : ":" + number;
}

}  // namespace

pid_t StartProgramCopy(const std::string& program, const std::vector<std::string>& variables,
                       const std::string& output, const std::vector<std::string>& arguments) {
  std::vector<std::string> environment = ChildEnvironment(variables);
  std::vector<char*> environmentPointers;
  // posix_spawn takes char* arrays, so the pointers point into these local copies, which must
  // outlive the spawn call.
  for (std::string& variable : environment) environmentPointers.push_back(variable.data());
  environmentPointers.push_back(nullptr);
  std::string programPath = program;
  std::vector<std::string> argumentTexts = arguments;
  std::vector<char*> argumentPointers = {programPath.data()};
  for (std::string& argument : argumentTexts) argumentPointers.push_back(argument.data());
  argumentPointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The dup2 is added after the open of descriptor 1, so standard error goes to the same file as
  // standard output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = -1;
  const int failure = posix_spawn(&child, programPath.c_str(), &actions, nullptr,
                                  argumentPointers.data(), environmentPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns an error number rather than -1, so the result is mapped here.
  return failure == 0 ? child : -1;
}

bool IsLockHeld(const std::string& path) {
  // A missing file or a symbolic link makes the open fail, and both count as not held.
  const int file = open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return false;
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  // A zeroed l_start and l_len ask about the whole file; F_OFD_GETLK leaves l_type as F_UNLCK only
  // when no lock would conflict with a write lock there.
  const bool held = fcntl(file, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  close(file);
  return held;
}

PrivateXServer::PrivateXServer() {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // Xvfb is told by -displayfd 3 to write its display number to descriptor 3, the write end of the
  // pipe.
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
  const char* arguments[] = {"Xvfb", "-displayfd",   "3",    "-nolisten", "tcp", "-screen",
                             "0",    "1280x1024x24", nullptr};
  if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  // Closing the parent's write end lets the read see end of file if Xvfb exits without writing,
  // instead of waiting for the limit.
  close(pipeEnds[1]);
  display_ = ReadDisplayNumber(pipeEnds[0]);
  close(pipeEnds[0]);
}

PrivateXServer::~PrivateXServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaping the child keeps it from staying a zombie.
    waitpid(pid_, nullptr, 0);
  }
}

ScreenWatcher::ScreenWatcher(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
  if (xcb_connection_has_error(connection_)) return;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  // XCB takes values in ascending order of their mask bits, and the back pixel bit comes before
  // the event mask bit.
  const uint32_t values[] = {UnpaintedColour, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
  xcb_generic_error_t* error = xcb_request_check(
      connection_, xcb_change_window_attributes_checked(
                       connection_, root_, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values));
  // A zero width and height clear the whole root, so it is shown in the new colour at once.
  xcb_clear_area(connection_, 0, root_, 0, 0, 0, 0);
  xcb_flush(connection_);
  ready_ = error == nullptr;
  std::free(error);
}

ScreenWatcher::~ScreenWatcher() { xcb_disconnect(connection_); }

int ScreenWatcher::Discard() {
  // A round trip first, so that every event the server sent before now has arrived.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  int mapped = 0;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // The 0x7f mask drops the bit that marks events sent with SendEvent.
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) ++mapped;
    std::free(event);
  }
  return mapped;
}

xcb_window_t ScreenWatcher::WaitForMap() {
  const auto deadline = std::chrono::steady_clock::now() + XWaitLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      xcb_window_t mapped = 0;
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
        mapped = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
      std::free(event);
      if (mapped) return mapped;
    }
    pollfd ready = {xcb_get_file_descriptor(connection_), POLLIN, 0};
    // The 100 ms poll wakes the loop up often enough to check the deadline again.
    poll(&ready, 1, 100);
  }
  return 0;
}

bool ScreenWatcher::WaitForPaint(xcb_window_t window) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
  if (!geometry) return false;
  // The pixel in the middle of the window is the one sampled.
  const int16_t x = int16_t(geometry->width / 2);
  const int16_t y = int16_t(geometry->height / 2);
  std::free(geometry);
  const auto deadline = std::chrono::steady_clock::now() + XWaitLimit;
  while (std::chrono::steady_clock::now() < deadline) {
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        connection_, xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 1, 1, ~0u),
        nullptr);
    if (!image) return false;
    uint32_t pixel = 0;
    std::memcpy(&pixel, xcb_get_image_data(image),
                std::min<size_t>(sizeof pixel, size_t(xcb_get_image_data_length(image))));
    std::free(image);
    // Only the low 24 bits are compared with the unpainted colour, and each check costs a round
    // trip to the server.
    if ((pixel & 0xffffff) != UnpaintedColour) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

xcb_atom_t ScreenWatcher::Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : 0;
  std::free(reply);
  return atom;
}

void ScreenWatcher::RequestClose(xcb_window_t window) {
  xcb_client_message_event_t message = {};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom("WM_PROTOCOLS");
  message.data.data32[0] = Atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  // An empty event mask sends the event to the client that created the window.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection_);
}
