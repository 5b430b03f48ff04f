/*
 * Starts a private Xvfb server and connects a watcher client to it. The server's constructor hands
 * Xvfb the write end of a pipe and reads its display number from the read end, up to XWaitLimit
 * for each byte. The destructor ends Xvfb and reaps it. TScreenWatcher connects to such a display
 * and paints the root in UnpaintedColour. It then subscribes to the root's substructure events, so
 * every top-level map reaches it as a MapNotify event that Discard and WaitForMap read.
 * WaitForPaint samples a window's middle pixel until it differs from that colour.
 */
#include "PrivateXServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "ChildProcess.h"

namespace {

// The display number that Xvfb writes to FD once it accepts clients, as ":N"; empty on failure.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  // Each byte gets its own poll with the full limit. The loop stops on a timeout, end of file, a
  // read error or the newline. For example, "1\n" gives ":1", and nothing written gives "".
  pollfd ready = {fd, POLLIN, 0};
  char c = 0;
  while (poll(&ready, 1, int(std::chrono::milliseconds(XWaitLimit).count())) == 1 &&
         read(fd, &c, 1) == 1 && c != '\n')
    number += c;
  return number.empty() ? "" : ":" + number;
}

}  // namespace

TPrivateXServer::TPrivateXServer(TXServerAccess access, const std::vector<std::string>& options) {
  // Xvfb writes its display number to the write end, which it inherits, once it accepts clients.
  // It never resets: a reset when the last client leaves would refuse one that comes meanwhile.
  int pipeEnds[2];
  // Without a pipe, pid_ stays -1 and display_ stays empty, so the destructor does nothing.
  if (pipe(pipeEnds) != 0) return;
  std::vector<std::string> command = {"Xvfb",        "-displayfd", std::to_string(pipeEnds[1]),
                                      "-noreset",    "-screen",    "0",
                                      "1280x1024x24"};
  if (access == TXServerAccess::xaTcpForAll)
    command.insert(command.end(), {"-listen", "tcp", "-ac"});
  else
    command.insert(command.end(), {"-nolisten", "tcp"});
  command.insert(command.end(), options.begin(), options.end());
  const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
  pid_ = StartProcess(command, {quiet, quiet, quiet});
  // If /dev/null cannot be opened, -1 goes into all three streams, and the child keeps this
  // process's own.
  if (quiet >= 0) close(quiet);
  // The parent must drop its copy of the write end. Otherwise a child that dies without writing
  // would leave the read waiting out the whole limit instead of seeing end of file.
  close(pipeEnds[1]);
  display_ = pid_ > 0 ? ReadDisplayNumber(pipeEnds[0]) : "";
  close(pipeEnds[0]);
}

TPrivateXServer::~TPrivateXServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Reaping the child keeps it from lingering as a zombie after SIGTERM.
    waitpid(pid_, nullptr, 0);
  }
}

TScreenWatcher::TScreenWatcher(const std::string& display)
    : connection_(xcb_connect(display.c_str(), nullptr)) {
  // A failed connection leaves ready_ false. The destructor still disconnects, as xcb requires
  // even for an errored connection.
  if (xcb_connection_has_error(connection_)) return;
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  // The X protocol takes the values in ascending order of their mask bits. XCB_CW_BACK_PIXEL is
  // the lower bit, so it comes before XCB_CW_EVENT_MASK.
  const uint32_t values[] = {UnpaintedColour, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
  xcb_generic_error_t* error = xcb_request_check(
      connection_, xcb_change_window_attributes_checked(
                       connection_, root_, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values));
  // A zero width and height clear the whole root, so it repaints in the new background at once.
  xcb_clear_area(connection_, 0, root_, 0, 0, 0, 0);
  xcb_flush(connection_);
  // xcb_request_check has already waited for the server's answer, so a refused change shows here.
  ready_ = error == nullptr;
  std::free(error);
}

TScreenWatcher::~TScreenWatcher() { xcb_disconnect(connection_); }

int TScreenWatcher::Discard() {
  // A round trip first, so that every event the server sent before now has arrived.
  std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
  int mapped = 0;
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
    // Masking with 0x7f clears the bit that marks an event sent by a client, so synthetic
    // MapNotify events count too.
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) ++mapped;
    std::free(event);
  }
  return mapped;
}

xcb_window_t TScreenWatcher::WaitForMap() {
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
    // The 100 ms cap lets the loop recheck the deadline even when no event arrives.
    poll(&ready, 1, 100);
  }
  return 0;
}

bool TScreenWatcher::WaitForPaint(xcb_window_t window) {
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
  if (!geometry) return false;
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
    // Only the low 24 bits are compared, because the top byte of a 24-bit pixel is padding.
    if ((pixel & 0xffffff) != UnpaintedColour) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

xcb_atom_t TScreenWatcher::Atom(const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : 0;
  std::free(reply);
  return atom;
}

void TScreenWatcher::RequestClose(xcb_window_t window) {
  xcb_client_message_event_t message = {};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = Atom("WM_PROTOCOLS");
  message.data.data32[0] = Atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  // With no propagation and an empty event mask, the X server delivers the message to the client
  // that created the window. The flush is needed because xcb_send_event only queues it.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection_);
}
